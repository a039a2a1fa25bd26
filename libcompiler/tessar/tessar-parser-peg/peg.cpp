// The matcher. Attempts return a bool and a span instead of a token: named
// results go onto one flat post-order list (`nodes_`) that a failed or dropped
// attempt truncates back to its mark, so backtracking allocates nothing and
// anonymous results never exist. The token tree is built once at the end.
#include "tessar/tessar-parser-peg/peg.h"

#include <algorithm>

#include "tessar-log/debug.h"

namespace tessar::peg {

namespace {

// Character classes of the one-character terminals, one bit per class.
constexpr std::uint8_t class_bit(TerminalKind k) {
    switch (k) {
        case TerminalKind::DIGIT: return 1;
        case TerminalKind::HEXDIGIT: return 2;
        case TerminalKind::ALPHA: return 4;
        case TerminalKind::LOWER: return 8;
        case TerminalKind::UPPER: return 16;
        case TerminalKind::ALNUM: return 32;
        default: return 0;
    }
}

struct ClassTable {
    std::uint8_t t[256] = {};
    constexpr ClassTable() {
        for (int c = '0'; c <= '9'; ++c) t[c] = 1 | 2 | 32;
        for (int c = 'a'; c <= 'z'; ++c) t[c] = 4 | 8 | 32;
        for (int c = 'A'; c <= 'Z'; ++c) t[c] = 4 | 16 | 32;
        for (int c = 'a'; c <= 'f'; ++c) t[c] |= 2;
        for (int c = 'A'; c <= 'F'; ++c) t[c] |= 2;
    }
};
constexpr ClassTable kClasses;

// A named result in post-order: the node follows its descendants, and `size`
// counts the node and all its descendants.
struct Node {
    const RuleDef* rule;
    std::size_t size;
    std::size_t start;
    std::size_t end;
};

// The node list of the previous run on this thread, kept so that a run
// starts with warm memory instead of growing a fresh list.
thread_local std::vector<Node> t_spare_nodes;
constexpr std::size_t kSpareNodesMax = std::size_t{1} << 18;

class Engine {
public:
    Engine(const Grammar& g, std::string_view text, Track& track)
        : g_(g), text_(text), n_(text.size()), track_(track), nodes_(std::move(t_spare_nodes)) {
        nodes_.clear();
        nodes_.reserve(std::max<std::size_t>(64, text.size() / 8));
    }
    ~Engine() {
        if (nodes_.capacity() <= kSpareNodesMax) {
            t_spare_nodes = std::move(nodes_);
        }
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    bool rule(const RuleDef& r, std::size_t pos, bool skip, Span& out);
    bool repeat(const Expr& e, std::size_t pos, bool skip, Span& out);
    bool expr(const Expr& e, std::size_t pos, bool skip, Span& out);

    std::size_t mark() const { return nodes_.size(); }
    // Children of a result made since `from`: the top-level nodes in order.
    std::vector<Token> forest(std::size_t from, std::size_t to) const;
    Token node_token(std::size_t i) const;
    Token anonymous(Span span, std::size_t from) const;
    PegError error() const;

private:
    bool is_boundary(std::size_t p) const {
        return p == n_ || (p < n_ && (static_cast<unsigned char>(text_[p]) & 0xC0) != 0x80);
    }
    bool fail(PegError::Kind k, std::size_t idx) {
        err_kind_ = k;
        err_idx_ = idx;
        return false;
    }
    // Ends the whole run: every attempt from now on fails at once.
    bool stop(PegError::Kind k, std::size_t pos) {
        stopped_ = true;
        track_.stop_at(pos);
        return fail(k, pos);
    }
    bool skip_at(std::size_t& pos) {
        ParseContext c{text_, pos, true};
        if (!c.skip_all()) {
            pos = c.position;
            return stop(PegError::Kind::BrokenComments, pos);
        }
        pos = c.position;
        return true;
    }
    bool end_ok(std::size_t end, std::size_t from) const { return end <= n_ && end >= from; }
    bool builtin(TerminalKind k, std::size_t p, Span& out);

    const Grammar& g_;
    std::string_view text_;
    std::size_t n_;
    Track& track_;
    std::vector<Node> nodes_;
    std::size_t depth_ = 0;
    bool stopped_ = false;
    PegError::Kind err_kind_ = PegError::Kind::NotMatched;
    std::size_t err_idx_ = 0;
    const Expr* err_broken_ = nullptr;
};

bool Engine::rule(const RuleDef& r, std::size_t pos, bool skip, Span& out) {
    if (stopped_) {
        return false;
    }
    bool tracked = !r.atomic && !r.silent;
    if (r.atomic) {
        skip = false;
    }
    if (tracked) {
        track_.push_attempt(r.name, pos);
    }
    std::size_t m = nodes_.size();
    Span sp;
    if (!repeat(r.expr, pos, skip, sp)) {
        if (tracked) {
            track_.record(r.name, 0, 0, false);
            track_.pop_attempt();
        }
        return false;
    }
    if (tracked) {
        track_.record(r.name, sp.start, sp.end, true);
        track_.save_snapshot();
        track_.pop_attempt();
    }
    if (!r.silent) {
        nodes_.push_back(Node{&r, nodes_.size() - m + 1, sp.start, sp.end});
    }
    out = sp;
    return true;
}

bool Engine::repeat(const Expr& e, std::size_t pos, bool skip, Span& out) {
    if (stopped_) {
        return false;
    }
    if (depth_ >= kMaxDepth) {
        return stop(PegError::Kind::NotMatched, pos);
    }
    struct Guard {
        std::size_t& d;
        explicit Guard(std::size_t& d) : d(d) { ++d; }
        ~Guard() { --d; }
    } guard(depth_);

    if (skip && !skip_at(pos)) {
        return false;
    }
    const std::size_t s = pos;
    const std::size_t m = nodes_.size();
    Span sp;
    switch (e.modifier) {
        case Modifier::Once:
            if (!expr(e, s, skip, sp)) return false;
            if (!end_ok(sp.end, s)) return fail(PegError::Kind::BufferOverflow, s);
            out = Span{s, sp.end};
            return true;
        case Modifier::Optional:
            if (!expr(e, s, skip, sp)) {
                if (stopped_) return false;
                nodes_.resize(m);
                out = Span{s, s};
                return true;
            }
            if (!end_ok(sp.end, s)) return fail(PegError::Kind::BufferOverflow, s);
            out = Span{s, sp.end};
            return true;
        case Modifier::PositiveLookahead:
            if (!expr(e, s, skip, sp)) return false;
            nodes_.resize(m);
            out = Span{s, s};
            return true;
        case Modifier::NegativeLookahead:
            if (expr(e, s, skip, sp)) {
                nodes_.resize(m);
                return fail(PegError::Kind::NotPredict, s);
            }
            if (stopped_) return false;
            nodes_.resize(m);
            out = Span{s, s};
            return true;
        case Modifier::OneOrMore:
        case Modifier::ZeroOrMore: {
            if (!expr(e, s, skip, sp)) {
                if (e.modifier == Modifier::OneOrMore || stopped_) return false;
                nodes_.resize(m);
                out = Span{s, s};
                return true;
            }
            if (!end_ok(sp.end, s)) return fail(PegError::Kind::BufferOverflow, s);
            std::size_t p = sp.end;
            for (;;) {
                if (skip && !skip_at(p)) return false;
                std::size_t mi = nodes_.size();
                if (!expr(e, p, skip, sp)) {
                    if (stopped_) return false;
                    nodes_.resize(mi);
                    out = Span{s, p};
                    return true;
                }
                if (!end_ok(sp.end, p)) return fail(PegError::Kind::BufferOverflow, p);
                p = sp.end;
            }
        }
    }
    return fail(PegError::Kind::NotMatched, s);
}

bool Engine::expr(const Expr& e, std::size_t pos, bool skip, Span& out) {
    switch (e.kind) {
        case ExprKind::Seq: {
            std::size_t p = pos;
            Span sp;
            for (const Expr& item : e.items) {
                if (!repeat(item, p, skip, sp)) return false;
                if (!end_ok(sp.end, p)) return fail(PegError::Kind::BufferOverflow, p);
                p = sp.end;
            }
            out = Span{pos, p};
            return true;
        }
        case ExprKind::Alt: {
            std::size_t m = nodes_.size();
            Span sp;
            for (const Expr& item : e.items) {
                if (repeat(item, pos, skip, sp)) {
                    if (!end_ok(sp.end, pos)) return fail(PegError::Kind::BufferOverflow, pos);
                    out = Span{pos, sp.end};
                    return true;
                }
                if (stopped_) return false;
                nodes_.resize(m);
            }
            return fail(PegError::Kind::NotMatched, pos);
        }
        case ExprKind::Terminal:
            return builtin(e.terminal, pos, out);
        case ExprKind::Broken:
            err_broken_ = &e;
            return fail(PegError::Kind::NodeBroken, pos);
        case ExprKind::RuleRef:
            if (e.rule >= g_.size()) return fail(PegError::Kind::InvalidRule, e.rule);
            return rule(g_[e.rule], pos, skip, out);
        case ExprKind::Lit: {
            if (pos != 0 && !is_boundary(pos)) return fail(PegError::Kind::BufferOverflow, pos);
            if (pos > n_) return fail(PegError::Kind::BufferOverflow, pos);
            const std::string& t = e.text;
            std::size_t len = t.size();
            if (n_ - pos < len) return fail(PegError::Kind::NotMatched, pos);
            if (len != 0 && (text_[pos] != t[0] || text_.compare(pos, len, t) != 0)) {
                return fail(PegError::Kind::NotMatched, pos);
            }
            out = Span{pos, pos + len};
            return true;
        }
    }
    return fail(PegError::Kind::NotMatched, pos);
}

bool Engine::builtin(TerminalKind k, std::size_t p, Span& out) {
    switch (k) {
        case TerminalKind::QUOTED1:
        case TerminalKind::QUOTED2: {
            ParseContext c{text_, p, false};
            if (!c.scan_quoted(k == TerminalKind::QUOTED1 ? '\'' : '"')) {
                return fail(PegError::Kind::NotMatched, p);
            }
            out = Span{p, c.position};
            return true;
        }
        case TerminalKind::EOI:
            if (p != n_) return fail(PegError::Kind::NotEndOfInput, p);
            out = Span{p, p};
            return true;
        default: {
            if (!is_boundary(p)) return fail(PegError::Kind::BufferOverflow, p);
            if (p == n_) return fail(PegError::Kind::NotMatched, p);
            if ((kClasses.t[static_cast<unsigned char>(text_[p])] & class_bit(k)) == 0) {
                return fail(PegError::Kind::NotMatched, p);
            }
            out = Span{p, p + 1};
            return true;
        }
    }
}

Token Engine::node_token(std::size_t i) const {
    const Node& nd = nodes_[i];
    Token t;
    t.rule = nd.rule->id;
    t.name = nd.rule->name;
    t.input = text_;
    t.span = Span{nd.start, nd.end};
    t.children = forest(i + 1 - nd.size, i);
    return t;
}

std::vector<Token> Engine::forest(std::size_t from, std::size_t to) const {
    // Roots of the post-order range [from, to), found from the back.
    std::size_t roots = 0;
    for (std::size_t i = to; i > from; i -= nodes_[i - 1].size) {
        ++roots;
    }
    std::vector<Token> out(roots);
    std::size_t k = roots;
    for (std::size_t i = to; i > from; i -= nodes_[i - 1].size) {
        out[--k] = node_token(i - 1);
    }
    return out;
}

Token Engine::anonymous(Span span, std::size_t from) const {
    Token t;
    t.input = text_;
    t.span = span;
    t.children = forest(from, nodes_.size());
    return t;
}

PegError Engine::error() const {
    switch (err_kind_) {
        case PegError::Kind::BufferOverflow: return PegError::buffer_overflow(err_idx_);
        case PegError::Kind::BrokenComments: return PegError::broken_comments(err_idx_);
        case PegError::Kind::NotEndOfInput: return PegError::not_end_of_input(err_idx_);
        case PegError::Kind::NotPredict: return PegError::not_predict(err_idx_);
        case PegError::Kind::InvalidRule: return PegError::invalid_rule(err_idx_);
        case PegError::Kind::NodeBroken:
            return PegError::node_broken(err_broken_ ? err_broken_->text : std::string());
        case PegError::Kind::UnexpectRule: return PegError::unexpect_rule();
        default: return PegError::not_matched(err_idx_);
    }
}

}  // namespace

PegError PegError::node_broken(std::string name) {
    PegError e(Kind::NodeBroken, 0);
    e.name_ = std::move(name);
    return e;
}

PegError PegError::parse_failed(std::unique_ptr<Track> track) {
    PegError e(Kind::ParseFailed, 0);
    e.track_ = std::move(track);
    return e;
}

std::string_view PegError::kind_name(Kind kind) {
    switch (kind) {
        case Kind::BufferOverflow: return "BufferOverflow";
        case Kind::BrokenComments: return "BrokenComments";
        case Kind::NotEndOfInput: return "NotEndOfInput";
        case Kind::NotMatched: return "NotMatched";
        case Kind::NotPredict: return "NotPredict";
        case Kind::InvalidRule: return "InvalidRule";
        case Kind::NodeBroken: return "NodeBroken";
        case Kind::UnexpectRule: return "UnexpectRule";
        case Kind::ParseFailed: return "ParseFailed";
    }
    return "?";
}

void debug_fmt(tessar_log::DebugWriter& w, const PegError& e) {
    auto k = e.kind();
    if (k == PegError::Kind::UnexpectRule) {
        w.raw("UnexpectRule");
        return;
    }
    w.begin_record(PegError::kind_name(k));
    switch (k) {
        case PegError::Kind::InvalidRule: w.field("id", e.id()); break;
        case PegError::Kind::NodeBroken: w.field("name", e.name()); break;
        case PegError::Kind::ParseFailed:
            w.field("track");
            if (e.track()) {
                w.value(*e.track());
            } else {
                w.raw("None");
            }
            break;
        default: w.field("idx", e.idx()); break;
    }
    w.end_record();
}

TokenResult run_rule(const Grammar& grammar, std::size_t index, std::string_view text) {
    if (index >= grammar.size()) {
        return Err(PegError::invalid_rule(index));
    }
    std::unique_ptr<Track> track = Track::create();
    Engine engine(grammar, text, *track);
    Span sp;
    const RuleDef& r = grammar[index];
    if (!engine.rule(r, 0, true, sp)) {
        return Err(PegError::parse_failed(std::move(track)));
    }
    if (r.silent) {
        return engine.anonymous(sp, 0);
    }
    return engine.node_token(engine.mark() - 1);
}

TokenResult match_rule(const RuleDef& rule, ParseContext& context, const Grammar& grammar,
                       Track& track) {
    Engine engine(grammar, context.input, track);
    Span sp;
    if (!engine.rule(rule, context.position, context.skip, sp)) {
        return Err(engine.error());
    }
    context.position = sp.end;
    if (rule.silent) {
        return engine.anonymous(sp, 0);
    }
    return engine.node_token(engine.mark() - 1);
}

TokenResult match_repeat(const Expr& expr, ParseContext& context, const Grammar& grammar,
                         Track& track) {
    Engine engine(grammar, context.input, track);
    Span sp;
    if (!engine.repeat(expr, context.position, context.skip, sp)) {
        return Err(engine.error());
    }
    context.position = sp.end;
    return engine.anonymous(sp, 0);
}

TokenResult match_expr(const Expr& expr, ParseContext& context, const Grammar& grammar,
                       Track& track) {
    Engine engine(grammar, context.input, track);
    Span sp;
    if (!engine.expr(expr, context.position, context.skip, sp)) {
        return Err(engine.error());
    }
    context.position = sp.end;
    return engine.anonymous(sp, 0);
}

void append_token(std::vector<Token>& list, Token token) {
    if (token.rule) {
        list.push_back(std::move(token));
        return;
    }
    for (Token& child : token.children) {
        append_token(list, std::move(child));
    }
}

}  // namespace tessar::peg
