/*
 * Converts a C-like expression text into a postfix list of ExprItem values. to_postfix parses with
 * the CExpression rule, rejects trailing non-blank text and hands the tree to a Builder. In the
 * Builder, primary reads operands, nested expressions, calls and "!", and climb orders binary
 * operators by the precedence table; both append to shared token and entry pools. write then walks
 * the finished chain once to make the items. append_statement joins such lists with ";"
 * separators.
 */
#include "tessar/expression.h"

#include <string>
#include <utility>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar-log/log.h"
#include "tessar/integer.h"
#include "tessar/parser.h"
#include "tessar/tessar-parser-peg/prec.h"

namespace tessar {

std::string to_string(const ExprItem& item) {
    // A number prints in decimal whatever base it was written in, so 0x10 shows as 16.
    if (item.kind == ExprItem::Kind::Number) return tessar_log::to_decimal(item.number);
    return item.text;
}

std::ostream& operator<<(std::ostream& os, const ExprItem& item) { return os << to_string(item); }

void debug_fmt(tessar_log::DebugWriter& w, const ExprItem& item) { w.raw(to_string(item)); }

namespace expression {
namespace {

// The log sites, as the log shows them.
constexpr std::uint32_t kUnsupportLine = 106;
constexpr std::uint32_t kFoundTokenLine = 62;
constexpr std::uint32_t kUnexpectedRuleLine = 63;
constexpr std::uint32_t kUnexpectedInExprLine = 168;

constexpr std::uint8_t kLeft = 0;
constexpr std::uint8_t kRight = 1;

struct OperatorSpec {
    Rule rule;
    std::size_t precedence;
    std::uint8_t assoc;
};

// Below equality the levels are not C's: the bitwise and logical operators
// and the assignment share the lowest level, which generated tables rely on.
constexpr OperatorSpec kOperators[] = {
    {Rule::OP_ASSIGN, 10, kRight},    {Rule::OP_OROR, 10, kLeft},      {Rule::OP_ANDAND, 10, kLeft},
    {Rule::OP_OR, 10, kRight},        {Rule::OP_AND, 10, kRight},      {Rule::OP_EQUAL, 20, kLeft},
    {Rule::OP_NOT_EQUAL, 20, kLeft},  {Rule::OP_GT, 30, kLeft},        {Rule::OP_LT, 30, kLeft},
    {Rule::OP_GE, 30, kLeft},         {Rule::OP_LE, 30, kLeft},        {Rule::OP_SHIFT_L, 35, kLeft},
    {Rule::OP_SHIFT_R, 35, kLeft},    {Rule::OP_PLUS, 40, kLeft},      {Rule::OP_MINUS, 40, kLeft},
    {Rule::OP_TIMES, 50, kLeft},      {Rule::OP_DEVIDE, 50, kLeft},    {Rule::OP_MOD, 50, kLeft},
};

prec::OperatorTable operator_table() {
    prec::OperatorTable table;
    for (const OperatorSpec& s : kOperators)
        table.emplace(rule::index(s.rule), prec::OperatorEntry{rule::index(s.rule), s.precedence, s.assoc});
    return table;
}

// The operator tree is kept directly in postfix order: every subtree is a
// chain of entries in a pool, so joining two subtrees under an operator
// costs one link, and nothing recurses over the depth of the tree.
struct Entry {
    std::size_t token;  // index into the token store; kNegation for "!"
    std::size_t next;   // next entry of the chain, or kEnd
};
// Both sentinels are SIZE_MAX, but kEnd lives only in next and kNegation only in token, so they
// never clash.
constexpr std::size_t kEnd = static_cast<std::size_t>(-1);
constexpr std::size_t kNegation = static_cast<std::size_t>(-1);

// last is kept so join can link two chains in constant time.
struct Chain {
    std::size_t first;
    std::size_t last;
};
using BuildResult = tessar::Result<Chain, peg::PegError>;

class Builder {
public:
    explicit Builder(const prec::OperatorTable& table) : table_(table) {}

    BuildResult build(peg::Token expression);

    // Writes a chain out as items; the first failure stops the walk.
    Result<std::vector<ExprItem>> write(Chain chain) const;

private:
    Chain single(peg::Token token) {
        tokens_.push_back(std::move(token));
        return single_index(tokens_.size() - 1);
    }
    Chain single_index(std::size_t token) {
        entries_.push_back({token, kEnd});
        return {entries_.size() - 1, entries_.size() - 1};
    }
    // The join overwrites a.last's link, so a chain may be the left part of only one join. Joining
    // one-entry chains 0 and 1 gives 0→1 with first 0 and last 1.
    Chain join(Chain a, Chain b) {
        entries_[a.last].next = b.first;
        return {a.first, b.last};
    }

    BuildResult primary(peg::Token token);
    BuildResult climb(Chain left, prec::PeekableTokens& rest);

    const prec::OperatorTable& table_;
    std::vector<peg::Token> tokens_;
    std::vector<Entry> entries_;
};

peg::PegError unexpect() { return peg::PegError::unexpect_rule(); }

BuildResult Builder::build(peg::Token expression) {
    prec::PeekableTokens rest(std::move(expression).into_inner());
    std::optional<peg::Token> first = rest.next();
    if (!first) return Err{unexpect()};
    BuildResult left = primary(std::move(*first));
    if (!left) return left;
    return climb(*left, rest);
}

BuildResult Builder::primary(peg::Token token) {
    // The "!" is found in the primary's own text, not among its children, so it is checked before
    // the token is split.
    const bool negated = !token.as_str().empty() && token.as_str().front() == '!';
    peg::Tokens children = std::move(token).into_inner();
    std::optional<peg::Token> first = children.next();
    if (!first || !first->rule) return Err{unexpect()};
    Chain chain;
    switch (rule::from_index(*first->rule)) {
    case Rule::COperand: {
        peg::Tokens operand = std::move(*first).into_inner();
        std::optional<peg::Token> leaf = operand.next();
        if (!leaf) return Err{unexpect()};
        chain = single(std::move(*leaf));
        break;
    }
    case Rule::CExpression: {
        BuildResult inner = build(std::move(*first));
        if (!inner) return inner;
        chain = *inner;
        break;
    }
    case Rule::CFunction: {
        peg::Tokens call = std::move(*first).into_inner();
        std::optional<peg::Token> name = call.next();
        std::optional<peg::Token> argument = call.next();
        if (!name || !argument) return Err{unexpect()};
        BuildResult arg = build(std::move(*argument));
        if (!arg) return arg;
        // The argument comes first and the function name after it, so a call on x becomes x
        // followed by HI, LO or BS.
        chain = join(*arg, single(std::move(*name)));
        break;
    }
    default:
        tessar_log::log(__FILE__, kUnexpectedInExprLine, tessar_log::Level::Error,
                        "Unexpected rule in expression: " + tessar_log::debug_pretty(*first));
        return Err{unexpect()};
    }
    // The negation of a primary applies after its operand.
    if (negated) chain = join(chain, single_index(kNegation));
    return chain;
}

// Precedence climbing. Each level of the recursive formulation is a frame on
// an explicit stack, so a long chain of right-associative operators cannot
// exhaust the call stack.
BuildResult Builder::climb(Chain start, prec::PeekableTokens& rest) {
    // One frame per precedence level. left is the operand built so far, min is the lowest
    // precedence this level accepts, and op is the operator still waiting for its right operand.
    struct Frame {
        Chain left;
        std::size_t min;
        std::optional<prec::NextOperator> op;
        Chain right{};
    };
    std::vector<Frame> frames;
    frames.push_back({start, 0, std::nullopt});
    std::optional<Chain> returned;
    for (;;) {
        // The reference is taken again on each pass, because pushing a frame can move the vector's
        // storage.
        Frame& f = frames.back();
        // A finished inner frame hands its chain up as the right operand of the operator waiting
        // here.
        if (returned) {
            f.right = *returned;
            returned.reset();
        } else if (!f.op) {
            f.op = prec::next_operator(table_, rest, f.min);
            // With no operator for this level, the frame ends and its left chain goes to the
            // parent frame, or is returned from the outermost one.
            if (!f.op) {
                Chain result = f.left;
                frames.pop_back();
                if (frames.empty()) return result;
                returned = result;
                continue;
            }
            std::optional<peg::Token> operand = rest.next();
            if (!operand) return Err{unexpect()};
            BuildResult right = primary(std::move(*operand));
            if (!right) return right;
            f.right = *right;
        }
        // A following operator that binds tighter, or as tight and to the
        // right, takes the right operand first. Its own associativity decides.
        std::optional<prec::OperatorEntry> following = prec::peek_operator(table_, rest);
        const std::size_t p = f.op->precedence;
        // A tighter operator opens a frame with minimum p + 1, and an equally tight
        // right-associative one a frame with minimum p. For a + b * c, * at 50 beats + at 40, the
        // inner frame builds b c *, and the result is a b c * +.
        if (following && (following->precedence > p || (following->precedence == p && following->assoc == kRight))) {
            const std::size_t m = following->precedence > p ? p + 1 : p;
            Chain right = f.right;
            frames.push_back({right, m, std::nullopt});
            continue;
        }
        // Left, right, operator is postfix order: a - b - c, left-associative at 40, folds to a b
        // - and then a b - c -.
        Chain joined = join(join(f.left, f.right), single(std::move(f.op->token)));
        f.left = joined;
        f.op.reset();
    }
}

Result<std::vector<ExprItem>> Builder::write(Chain chain) const {
    std::vector<ExprItem> items;
    // Chain order is postfix order, and the first bad token ends the walk with an error.
    for (std::size_t e = chain.first; e != kEnd; e = entries_[e].next) {
        if (entries_[e].token == kNegation) {
            items.push_back(ExprItem::make_operator("!"));
            continue;
        }
        const peg::Token& token = tokens_[entries_[e].token];
        const Rule r = token.rule ? rule::from_index(*token.rule) : Rule::Never;
        switch (r) {
        case Rule::CIdentifier: items.push_back(ExprItem::make_identifier(std::string(token.as_str()))); break;
        case Rule::CConstant: {
            auto n = integer::parse_number(token.as_str());
            // A rejected constant becomes a ParseInt error with its failure kind, unlike the
            // default branch, without a log line.
            if (!n) return Err{Error::ParseInt(n.error())};
            items.push_back(ExprItem::make_number(*n));
            break;
        }
        case Rule::CFunctionNameHigh: items.push_back(ExprItem::make_operator("HI")); break;
        case Rule::CFunctionNameLow: items.push_back(ExprItem::make_operator("LO")); break;
        case Rule::CFunctionNameBitSpare: items.push_back(ExprItem::make_operator("BS")); break;
        case Rule::OP_PLUS:
        case Rule::OP_MINUS:
        case Rule::OP_TIMES:
        case Rule::OP_DEVIDE:
        case Rule::OP_MOD:
        case Rule::OP_ANDAND:
        case Rule::OP_OROR:
        case Rule::OP_AND:
        case Rule::OP_OR:
        case Rule::OP_SHIFT_L:
        case Rule::OP_SHIFT_R:
        case Rule::OP_GT:
        case Rule::OP_LT:
        case Rule::OP_GE:
        case Rule::OP_LE:
        case Rule::OP_NOT_EQUAL:
        case Rule::OP_EQUAL:
        // Binary operators keep their source spelling, such as "<<" or "&&".
        case Rule::OP_ASSIGN: items.push_back(ExprItem::make_operator(std::string(token.as_str()))); break;
        default:
            tessar_log::log(__FILE__, kFoundTokenLine, tessar_log::Level::Error,
                            "Found token: " + tessar_log::debug_pretty(token));
            // The log line and the raise both report the fixed site constants above instead of
            // __LINE__.
            return Err{error::log_error_at(Error::UnexpectedRule(), __FILE__, kUnexpectedRuleLine)};
        }
    }
    return items;
}

Error unsupported(std::string_view text, const peg::PegError& why) {
    // Logged only at Warn; the returned UnsupportExpression error is not logged again here.
    tessar_log::log(__FILE__, kUnsupportLine, tessar_log::Level::Warn,
                    "Unsupport expression: " + std::string(text) + ". Result: " + tessar_log::debug_pretty(why));
    return Error::UnsupportExpression(std::string(text));
}

}  // namespace

Result<std::vector<ExprItem>> to_postfix(std::string_view text) {
    // The table must outlive the Builder, which holds only a reference to it.
    const prec::OperatorTable table = operator_table();
    parser::ParseResult parsed = parser::parse(Rule::CExpression, text);
    if (!parsed) return Err{unsupported(text, parsed.error())};

    // Only white space and comments may follow the expression.
    peg::ParseContext after{text, parsed->span.end, true};
    // Anything after the parsed span other than white space or comments is reported as not end of
    // input at its first position.
    if (after.skip_all() && after.position != text.size())
        return Err{unsupported(text, peg::PegError::not_end_of_input(after.position))};

    Result<peg::Token> expression = parser::next_node(*parsed);
    if (!expression) return Err{std::move(expression).error()};

    Builder builder(table);
    BuildResult chain = builder.build(std::move(*expression));
    // A build failure is a PegError, wrapped into PrecParserError with its pretty debug text.
    if (!chain) return Err{Error::PrecParserError(tessar_log::debug_pretty(chain.error()))};
    return builder.write(*chain);
}

void append_statement(std::vector<ExprItem>& list, std::vector<ExprItem>& statement) {
    // One extra slot for the closing ";", which is added even for an empty statement.
    list.reserve(list.size() + statement.size() + 1);
    for (ExprItem& item : statement) list.push_back(std::move(item));
    // The moved-from items are cleared so the caller can fill statement again.
    statement.clear();
    list.push_back(ExprItem::make_operator(";"));
}

}  // namespace expression
}  // namespace tessar
