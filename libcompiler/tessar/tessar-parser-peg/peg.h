// The PEG engine: interprets a `Grammar` over a text and yields a token tree,
// or on failure the parse track of the run.
//
// White space, "--" and "/*" comments are skipped before every node outside
// atomic rules; choices are ordered, repetitions greedy, and there is no
// memoisation. Only named (non-silent) rules make tokens; everything else is
// spliced into the enclosing token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tessar-log/result.h"
#include "tessar/tessar-parser-peg/grammar.h"
#include "tessar/tessar-parser-peg/iter.h"
#include "tessar/tessar-parser-peg/pctx.h"
#include "tessar/tessar-parser-peg/track.h"

namespace tessar_log {
class DebugWriter;
}

namespace tessar::peg {

// Nesting bound: a run that nests deeper than this many expression nodes stops
// with a parse failure instead of exhausting the stack.
inline constexpr std::size_t kMaxDepth = 1500;

class PegError {
public:
    enum class Kind : std::uint8_t {
        BufferOverflow = 0,  // idx
        BrokenComments = 1,  // idx
        NotEndOfInput = 2,   // idx
        NotMatched = 3,      // idx
        NotPredict = 4,      // idx
        InvalidRule = 5,     // id
        NodeBroken = 6,      // name
        UnexpectRule = 7,    // no fields
        ParseFailed = 8,     // track
    };

    static PegError buffer_overflow(std::size_t idx) { return PegError(Kind::BufferOverflow, idx); }
    static PegError broken_comments(std::size_t idx) { return PegError(Kind::BrokenComments, idx); }
    static PegError not_end_of_input(std::size_t idx) { return PegError(Kind::NotEndOfInput, idx); }
    static PegError not_matched(std::size_t idx) { return PegError(Kind::NotMatched, idx); }
    static PegError not_predict(std::size_t idx) { return PegError(Kind::NotPredict, idx); }
    static PegError invalid_rule(std::size_t id) { return PegError(Kind::InvalidRule, id); }
    static PegError node_broken(std::string name);
    static PegError unexpect_rule() { return PegError(Kind::UnexpectRule, 0); }
    static PegError parse_failed(std::unique_ptr<Track> track);

    Kind kind() const { return kind_; }
    // idx of the index variants, id of InvalidRule.
    std::size_t idx() const { return idx_; }
    std::size_t id() const { return idx_; }
    const std::string& name() const { return name_; }
    // The track of ParseFailed, else null.
    Track* track() const { return track_.get(); }
    std::unique_ptr<Track> take_track() { return std::move(track_); }

    static std::string_view kind_name(Kind kind);

private:
    PegError(Kind kind, std::size_t idx) : kind_(kind), idx_(idx) {}
    Kind kind_;
    std::size_t idx_ = 0;
    std::string name_;
    std::unique_ptr<Track> track_;
};

void debug_fmt(tessar_log::DebugWriter& w, const PegError& e);

using TokenResult = Result<Token, PegError>;

// Parses `text` from the rule at `index`: the engine's entry. Need not consume
// the whole text; a start rule that must ends in EOI. Fails with
// InvalidRule { id } for a bad index (no track), else with ParseFailed.
TokenResult run_rule(const Grammar& grammar, std::size_t index, std::string_view text);

// Single attempts, for tests and tools. `context` moves to the end of a
// success; the result of match_repeat/match_expr is an anonymous token whose
// children are the named tokens made inside it.
TokenResult match_rule(const RuleDef& rule, ParseContext& context, const Grammar& grammar,
                       Track& track);
TokenResult match_repeat(const Expr& expr, ParseContext& context, const Grammar& grammar,
                         Track& track);
TokenResult match_expr(const Expr& expr, ParseContext& context, const Grammar& grammar,
                       Track& track);

// Adds a finished token to a child list: a named token as it is, an anonymous
// one by appending its children in its place.
void append_token(std::vector<Token>& list, Token token);

}  // namespace tessar::peg
