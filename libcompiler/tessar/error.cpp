/*
 * Gives Error its names and debug text and implements the logging helpers behind TESSAR_RAISE.
 * kind_name and payload both expand TESSAR_ERROR_KINDS, so a kind added there reaches both
 * switches. debug_fmt chooses the text layout from the kind's payload. log_error_at and log_error
 * write that text at level Error and return the error unchanged.
 */
#include "tessar/error.h"

#include <ostream>

#include "tessar-log/debug.h"
#include "tessar-log/log.h"

namespace tessar {

std::string_view int_error_name(IntErrorKind kind) {
    switch (kind) {
        case IntErrorKind::Empty: return "Empty";
        case IntErrorKind::InvalidDigit: return "InvalidDigit";
        case IntErrorKind::PosOverflow: return "PosOverflow";
        case IntErrorKind::NegOverflow: return "NegOverflow";
        case IntErrorKind::Zero: return "Zero";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

std::string_view Error::kind_name(Kind kind) {
    switch (kind) {
#define TESSAR_ERROR_NAME(name, payload) \
    case Kind::name: return #name;
        TESSAR_ERROR_KINDS(TESSAR_ERROR_NAME)
#undef TESSAR_ERROR_NAME
    }
    return "?";
}

Error::Payload Error::payload(Kind kind) {
    switch (kind) {
#define TESSAR_ERROR_PAYLOAD(name, payload) \
    case Kind::name: return Payload::payload;
        TESSAR_ERROR_KINDS(TESSAR_ERROR_PAYLOAD)
#undef TESSAR_ERROR_PAYLOAD
    }
    return Payload::None;
}

void debug_fmt(tessar_log::DebugWriter& w, const Error& e) {
    std::string_view name = Error::kind_name(e.kind());
    switch (Error::payload(e.kind())) {
        case Error::Payload::None:
            w.raw(name);
            return;
        case Error::Payload::Text:
        case Error::Payload::Static:
            w.begin_tuple(name);
            w.element(e.text());
            break;
        case Error::Payload::Text2:
            w.begin_tuple(name);
            w.element(e.text());
            w.element(e.text2());
            break;
        case Error::Payload::Int:
            w.begin_tuple(name);
            // An Int payload prints as a one-element tuple holding a nested record, e.g.
            // ParseInt(ParseIntError { kind: InvalidDigit }).
            w.element();
            w.begin_record("ParseIntError");
            w.field("kind");
            w.raw(int_error_name(e.int_kind()));
            w.end_record();
            break;
        case Error::Payload::TextLine:
            w.begin_tuple(name);
            w.element(e.text());
            w.element(e.line());
            break;
    }
    w.end_tuple();
}

std::string debug_text(const Error& e) { return tessar_log::debug_text(e); }

std::ostream& operator<<(std::ostream& os, const Error& e) { return os << debug_text(e); }

namespace error {

Error log_error_at(Error e, std::string_view file, std::uint32_t line) {
    // The bracketed raise site comes before the text, and TESSAR_LOG appends its own location in
    // this file, so the line shows both: "[dir/raiser.cpp:41] SyntaxTypeNotFound("T")
    // (error.cpp:...)".
    std::string msg = "[";
    msg.append(file);
    msg.push_back(':');
    msg.append(std::to_string(line));
    msg.append("] ");
    msg.append(debug_text(e));
    TESSAR_LOG(Error, msg);
    return e;
}

Error log_error(Error e) {
    TESSAR_LOG(Error, debug_text(e));
    return e;
}

}  // namespace error
}  // namespace tessar
