/*
 * Turns comment texts into control settings. parse tries each comment against the controller
 * grammar and skips texts that do not match. It hands the one control word inside a match to
 * read_root, read_per_align or read_limit. All three readers fill the same ControllerResult, so
 * comment order matters: the last PERALIGN wins, LIMIT entries pile up in order, and a second ROOT
 * aborts the whole parse. The debug_fmt overloads give these results the record text seen in logs
 * and tests.
 */
#include "tessar/controller.h"

#include <string>
#include <utility>

#include "tessar-log/log.h"
#include "tessar/integer.h"
#include "tessar/parser.h"

namespace tessar {

void debug_fmt(tessar_log::DebugWriter& w, PerAlign a) {
    switch (a) {
    case PerAlign::Align: w.raw("Align"); break;
    case PerAlign::NoAlign: w.raw("NoAlign"); break;
    case PerAlign::ExtAlign: w.raw("ExtAlign"); break;
    }
}

void debug_fmt(tessar_log::DebugWriter& w, const LimitControl& l) {
    w.begin_record("LimitControl");
    w.field("type_name", l.type_name);
    w.field("var_name", l.var_name);
    w.field("value", l.value);
    w.end_record();
}

void debug_fmt(tessar_log::DebugWriter& w, const ControllerResult& r) {
    w.begin_record("ControllerResult");
    w.field("limits", r.limits);
    w.field("root", r.root);
    w.field("per_align", r.per_align);
    w.end_record();
}

namespace controller {
namespace {

// The debug text of an integer-reading failure: ParseIntError { kind: Empty }.
std::string int_error_text(IntErrorKind kind) {
    std::string out;
    tessar_log::DebugWriter w(out);
    w.begin_record("ParseIntError");
    // Builds the same ParseIntError record as the Int payload in Error's debug_fmt, so this
    // warning reads like a ParseInt error.
    w.field("kind");
    w.raw(int_error_name(kind));
    w.end_record();
    return out;
}

Result<void> read_root(peg::Token word, ControllerResult& out) {
    // A ROOT word carries a module name and then a type name; only the type name is kept, so
    // "ROOT: M.T" stores "T".
    peg::Tokens names = std::move(word).into_inner();
    Result<peg::Token> module = parser::next_node(names);
    if (!module) return Err{std::move(module).error()};
    Result<peg::Token> type = parser::next_node(names);
    if (!type) return Err{std::move(type).error()};
    std::string name(type->as_str());
    // Any earlier ROOT counts as a repeat, even one naming the same type; this logs two lines, the
    // message with both names and the raise from log_error_at.
    if (out.root) {
        TESSAR_LOG(Error, "Repeat ROOT controller: " + tessar_log::debug_text(out.root) + " <=> " +
                              tessar_log::debug_text(name));
        return Err{error::log_error_at(Error::RepeatRootController(), __FILE__, __LINE__)};
    }
    out.root = std::move(name);
    return {};
}

Result<void> read_per_align(peg::Token word, ControllerResult& out) {
    peg::Tokens children = std::move(word).into_inner();
    Result<peg::Token> attr = parser::next_node(children);
    if (!attr) return Err{std::move(attr).error()};
    std::string_view text = attr->as_str();
    // Matching is exact and case-sensitive, and a later PERALIGN simply overwrites an earlier one.
    if (text == "ALIGN") {
        out.per_align = PerAlign::Align;
    } else if (text == "NOALIGN") {
        out.per_align = PerAlign::NoAlign;
    } else if (text == "EXTALIGN") {
        out.per_align = PerAlign::ExtAlign;
    } else {
        TESSAR_LOG(Error, "Unsupport controller PERALIGN attribute: " + tessar_log::debug_text(text));
        return Err{error::log_error_at(Error::UnsupportController(), __FILE__, __LINE__)};
    }
    return {};
}

Result<void> read_limit(peg::Token word, ControllerResult& out) {
    peg::Tokens children = std::move(word).into_inner();
    Result<peg::Token> type = parser::next_node(children);
    if (!type) return Err{std::move(type).error()};
    Result<peg::Token> var = parser::next_node(children);
    if (!var) return Err{std::move(var).error()};
    Result<peg::Token> number = parser::next_node(children);
    if (!number) return Err{std::move(number).error()};
    // 0x10 and -0x10 read as 16 and -16; a value with a bad digit or out of range only draws a
    // warning and drops this LIMIT, while the parse still succeeds.
    auto value = integer::parse_number(number->as_str());
    if (!value) {
        TESSAR_LOG(Warn, "Failed to parse limit value: " + int_error_text(value.error()) +
                             ". Ignore this config");
        return {};
    }
    out.limits.push_back({std::string(type->as_str()), std::string(var->as_str()), *value});
    return {};
}

}  // namespace

Result<ControllerResult> parse(const std::vector<Comment>& comments) {
    ControllerResult out;
    for (const Comment& c : comments) {
        parser::ParseResult parsed = parser::parse(Rule::ZentorController, c.text);
        // A comment the controller grammar does not match passes without a log line.
        if (!parsed) continue;
        Result<peg::Token> controller = parser::next_node(*parsed);
        if (!controller) return Err{std::move(controller).error()};
        peg::Tokens words = std::move(*controller).into_inner();
        std::optional<peg::Token> word = words.next();
        if (!word) continue;  // an empty match: no control word
        Result<void> read;
        // A word without a rule index falls to the default branch through Rule::Never.
        switch (word->rule ? rule::from_index(*word->rule) : Rule::Never) {
        case Rule::ZentorControllerRoot: read = read_root(std::move(*word), out); break;
        case Rule::ZentorControllerPerAlign: read = read_per_align(std::move(*word), out); break;
        case Rule::ZentorControllerLimit: read = read_limit(std::move(*word), out); break;
        // An unknown word is logged, but read keeps its default success state, so the loop goes on
        // to the next comment.
        default: TESSAR_LOG(Error, "Unexpected controller " + tessar_log::debug_pretty(*word)); break;
        }
        // The first failing reader ends the parse, and everything gathered so far is dropped with
        // out.
        if (!read) return Err{std::move(read).error()};
    }
    return out;
}

}  // namespace controller
}  // namespace tessar
