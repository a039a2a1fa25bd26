// Recursive-descent parser from tokens to the template tree.
#include "parser.h"

#include <algorithm>
#include <initializer_list>

#include "lexer.h"

namespace tessar::tmpl::detail {

// Maps a filter name to its Builtin id, or -1 when the name is not a filter, which the parser
// reports as an error.
int find_filter(std::string_view name) {
  if (name == "default") return static_cast<int>(Builtin::Default);
  if (name == "replace") return static_cast<int>(Builtin::Replace);
  if (name == "upper") return static_cast<int>(Builtin::Upper);
  if (name == "length") return static_cast<int>(Builtin::Length);
  if (name == "date") return static_cast<int>(Builtin::Date);
  if (name == "abs") return static_cast<int>(Builtin::Abs);
  if (name == "escape_xml") return static_cast<int>(Builtin::EscapeXml);
  return -1;
}

// A result of -1 here is not an error: primary() then treats the call as a macro of the calling
// template.
int find_function(std::string_view name) {
  if (name == "now") return static_cast<int>(Builtin::Now);
  if (name == "range") return static_cast<int>(Builtin::Range);
  if (name == "throw") return static_cast<int>(Builtin::Throw);
  return -1;
}

namespace {

// Parameter names in positional order; the first `required` of them must be given.
struct BuiltinSpec {
  Builtin id;
  std::initializer_list<const char*> params;
  std::size_t required;
};

// bind_builtin finds a builtin's spec by scanning for its id. A filter's piped input is not a
// parameter, so `default` takes one argument besides the value it is applied to.
const BuiltinSpec kSpecs[] = {
    {Builtin::Default, {"value"}, 1},
    {Builtin::Replace, {"from", "to"}, 2},
    {Builtin::Upper, {}, 0},
    {Builtin::Length, {}, 0},
    {Builtin::Date, {"format"}, 0},
    {Builtin::Abs, {}, 0},
    {Builtin::EscapeXml, {}, 0},
    {Builtin::Now, {}, 0},
    {Builtin::Range, {"end", "start"}, 1},
    {Builtin::Throw, {"message"}, 1},
};

class Parser {
public:
  // Fills `tpl` in place rather than returning a tree, and each parsed macro stores a pointer back
  // to it as its owner.
  Parser(std::vector<Token> tokens, Template& tpl) : toks_(std::move(tokens)), tpl_(tpl) {}

  // Parses the whole template as one top-level body, then indexes the blocks. The block map points
  // into `tpl_.body`, so the body must not be changed after this.
  void run() {
    std::string end = body(tpl_.body, {}, true);
    (void)end;
    collect_blocks(tpl_.body);
  }

private:
  // ---- token helpers -------------------------------------------------
  const Token& peek(std::size_t ahead = 0) const {
    // Past the end, peek keeps returning the final End token, so lookahead never reads outside the
    // vector.
    return toks_[std::min(pos_ + ahead, toks_.size() - 1)];
  }
  const Token& next() {
    const Token& t = peek();
    // The position never moves beyond the End token, so repeated next() calls at the end keep
    // returning it.
    if (pos_ < toks_.size() - 1) ++pos_;
    return t;
  }
  bool is_punct(const char* p, std::size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == Tok::Punct && t.text == p;
  }
  bool is_ident(const char* word, std::size_t ahead = 0) const {
    const Token& t = peek(ahead);
    return t.kind == Tok::Ident && t.text == word;
  }
  [[noreturn]] void fail(std::string message, unsigned line) const { throw ParseError{std::move(message), line}; }
  // Builds the "Expected X, found Y" message from the current token, describing tag delimiters,
  // numbers and strings by kind rather than by raw text.
  [[noreturn]] void unexpected(const char* wanted) const {
    const Token& t = peek();
    std::string got;
    switch (t.kind) {
      case Tok::End: got = "end of template"; break;
      case Tok::Text: got = "text"; break;
      case Tok::VarOpen: got = "\"{{\""; break;
      case Tok::StmtOpen: got = "\"{%\""; break;
      case Tok::VarClose: got = "\"}}\""; break;
      case Tok::StmtClose: got = "\"%}\""; break;
      case Tok::Int: got = "a number"; break;
      case Tok::Str: got = "a string"; break;
      default: got = "\"" + t.text + "\""; break;
    }
    fail(std::string("Expected ") + wanted + ", found " + got, t.line);
  }
  void expect_punct(const char* p) {
    if (!is_punct(p)) unexpected((std::string("\"") + p + "\"").c_str());
    next();
  }
  std::string expect_ident(const char* what = "a name") {
    if (peek().kind != Tok::Ident) unexpected(what);
    return next().text;
  }
  std::string expect_string(const char* what = "a template name in quotes") {
    if (peek().kind != Tok::Str) unexpected(what);
    return next().text;
  }
  void expect_stmt_close() {
    if (peek().kind != Tok::StmtClose) unexpected("\"%}\"");
    next();
  }

  // ---- statements ----------------------------------------------------
  // Parses nodes into `out` until a statement whose keyword is one of
  // `ends`; returns that keyword (its tag is consumed up to the keyword).
  // At the top level (`ends` empty) runs to the end of the template.
  std::string body(std::vector<Node>& out, std::initializer_list<const char*> ends, bool top = false) {
    // Bounds the statement recursion. The counter is decremented on both exits, the returned end
    // keyword and the top-level end.
    if (++nesting_ > kMaxNesting) fail("Statements nested too deeply", peek().line);
    for (;;) {
      const Token& t = peek();
      if (t.kind == Tok::End) {
        // Running out of tokens is normal only at the top level; inside a statement it means the
        // end tag is missing.
        if (ends.size() == 0) break;
        std::string names;
        // Joins the expected keywords, for example: Missing "elif" or "else" or "endif".
        for (const char* e : ends) names += std::string(names.empty() ? "" : " or ") + "\"" + e + "\"";
        fail("Missing " + names + " before the end of the template", t.line);
      }
      if (t.kind == Tok::Text) {
        Node n;
        n.kind = NodeKind::Text;
        n.line = t.line;
        n.text = next().text;
        out.push_back(std::move(n));
        continue;
      }
      if (t.kind == Tok::VarOpen) {
        Node n;
        n.kind = NodeKind::Output;
        n.line = next().line;
        n.expr = expr();
        if (peek().kind != Tok::VarClose) unexpected("\"}}\"");
        next();
        out.push_back(std::move(n));
        continue;
      }
      if (t.kind != Tok::StmtOpen) unexpected("text or a tag");
      next();
      const Token& kw = peek();
      if (kw.kind != Tok::Ident) unexpected("a statement keyword");
      // A matching end keyword is consumed, but the rest of its tag is not. The caller can then
      // read what follows, such as the condition after "elif" or the name after "endblock".
      for (const char* e : ends) {
        if (kw.text == e) {
          next();
          --nesting_;
          return kw.text;
        }
      }
      statement(out, top);
    }
    --nesting_;
    return {};
  }

  void statement(std::vector<Node>& out, bool top) {
    const Token& kw = next();
    const std::string word = kw.text;
    const unsigned line = kw.line;
    Node n;
    n.line = line;
    if (word == "if") {
      n.kind = NodeKind::If;
      // Only the first condition is read here. Each later one is read when "elif" ends a branch
      // and moves into the next Branch on the following pass.
      ExprPtr cond = expr();
      expect_stmt_close();
      for (;;) {
        Branch b;
        b.cond = std::move(cond);
        std::string end = body(b.body, {"elif", "else", "endif"});
        n.branches.push_back(std::move(b));
        if (end == "elif") {
          cond = expr();
          expect_stmt_close();
        } else if (end == "else") {
          expect_stmt_close();
          // The else branch keeps a null `cond` and is always last, because its body can only end
          // with "endif".
          Branch e;
          body(e.body, {"endif"});
          expect_stmt_close();
          n.branches.push_back(std::move(e));
          break;
        } else {
          expect_stmt_close();
          break;
        }
      }
    } else if (word == "for") {
      n.kind = NodeKind::For;
      n.value_var = expect_ident("a loop variable");
      // With "for k, v in m" the first name moves to key_var and the second becomes the value
      // variable; a single name stays in value_var.
      if (is_punct(",")) {
        next();
        n.key_var = std::move(n.value_var);
        n.value_var = expect_ident("a loop variable");
      }
      if (!is_ident("in")) unexpected("\"in\"");
      next();
      n.expr = expr();
      expect_stmt_close();
      // loops_ counts the enclosing for loops, which "continue" needs to be nonzero.
      ++loops_;
      body(n.body, {"endfor"});
      --loops_;
      expect_stmt_close();
    } else if (word == "set" || word == "set_global") {
      n.kind = word == "set" ? NodeKind::Set : NodeKind::SetGlobal;
      n.text = expect_ident("a variable name");
      expect_punct("=");
      n.expr = expr();
      expect_stmt_close();
    } else if (word == "include") {
      n.kind = NodeKind::Include;
      n.text = expect_string();
      expect_stmt_close();
    } else if (word == "block") {
      if (in_macro_) fail("A block cannot be defined inside a macro", line);
      n.kind = NodeKind::Block;
      n.text = expect_ident("a block name");
      expect_stmt_close();
      const unsigned saved = loops_;
      loops_ = 0;   // `continue` does not reach through a block
      body(n.body, {"endblock"});
      loops_ = saved;
      // The name after "endblock" is optional; when present it must repeat the block's own name.
      if (peek().kind == Tok::Ident) {
        if (next().text != n.text) fail("\"endblock\" names another block than \"" + n.text + "\"", line);
      }
      expect_stmt_close();
    } else if (word == "macro") {
      if (!top) fail("Macros must be defined at the top level of a template", line);
      macro(line);
      return;
    } else if (word == "import") {
      if (!top) fail("\"import\" must be at the top level of a template", line);
      Import im;
      im.line = line;
      im.template_name = expect_string();
      if (!is_ident("as")) unexpected("\"as\"");
      next();
      im.alias = expect_ident("a namespace name");
      expect_stmt_close();
      // Aliases must be unique within a template, but the same template may be imported twice
      // under different aliases.
      for (const Import& other : tpl_.imports)
        if (other.alias == im.alias) fail("Namespace \"" + im.alias + "\" is imported twice", line);
      tpl_.imports.push_back(std::move(im));
      return;
    } else if (word == "extends") {
      if (!top) fail("\"extends\" must be at the top level of a template", line);
      // A second "extends" fails; the statement adds no node, as with "macro" and "import".
      if (!tpl_.parent.empty()) fail("A template can extend only one template", line);
      tpl_.parent = expect_string();
      tpl_.parent_line = line;
      expect_stmt_close();
      return;
    } else if (word == "continue") {
      if (loops_ == 0) fail("\"continue\" outside a loop", line);
      n.kind = NodeKind::Continue;
      expect_stmt_close();
    } else {
      fail("Unknown statement \"" + word + "\"", line);
    }
    out.push_back(std::move(n));
  }

  void macro(unsigned line) {
    auto m = std::make_unique<Macro>();
    m->line = line;
    m->name = expect_ident("a macro name");
    expect_punct("(");
    while (!is_punct(")")) {
      Param p;
      p.name = expect_ident("a parameter name");
      // Duplicate parameter names are rejected as each one is read, and the error is reported at
      // the macro's opening line.
      for (const Param& q : m->params)
        if (q.name == p.name) fail("Parameter \"" + p.name + "\" appears twice", line);
      // A default value is any expression, parsed now and kept for later evaluation.
      if (is_punct("=")) {
        next();
        p.fallback = expr();
      }
      m->params.push_back(std::move(p));
      if (!is_punct(",")) break;
      next();
    }
    expect_punct(")");
    expect_stmt_close();
    const unsigned saved = loops_;
    // Inside a macro body, "continue" cannot reach an outer loop and a block cannot be defined;
    // both settings are restored afterwards.
    loops_ = 0;
    in_macro_ = true;
    body(m->body, {"endmacro"});
    in_macro_ = false;
    loops_ = saved;
    // The name after "endmacro" is optional; next() runs only when an identifier is there, thanks
    // to the short-circuit.
    if (peek().kind == Tok::Ident && next().text != m->name)
      fail("\"endmacro\" names another macro than \"" + m->name + "\"", line);
    expect_stmt_close();
    // The duplicate check happens only after the whole macro has parsed, so its errors come first;
    // the message uses the macro's opening line.
    if (tpl_.macros.count(m->name)) fail("Macro \"" + m->name + "\" is defined twice", line);
    m->owner = &tpl_;
    tpl_.macros.emplace(m->name, std::move(m));
  }

  // Walks into blocks, loops and if branches to find nested blocks. Block names must be unique
  // across the whole template, however deeply they are nested.
  void collect_blocks(const std::vector<Node>& nodes) {
    for (const Node& n : nodes) {
      if (n.kind == NodeKind::Block) {
        if (!tpl_.blocks.emplace(n.text, &n).second) fail("Block \"" + n.text + "\" is defined twice", n.line);
        collect_blocks(n.body);
      } else if (n.kind == NodeKind::For) {
        collect_blocks(n.body);
      } else if (n.kind == NodeKind::If) {
        for (const Branch& b : n.branches) collect_blocks(b.body);
      }
    }
  }

  // ---- expressions ---------------------------------------------------
  ExprPtr make(ExprKind kind, unsigned line) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    e->line = line;
    return e;
  }
  // A node's depth is one more than its deepest child. In `a + b * c`, `b * c` has depth 2 and the
  // sum has depth 3; a tree taller than kMaxExprDepth is rejected.
  void settle_depth(Expr& e) {
    unsigned d = 0;
    if (e.lhs) d = std::max(d, e.lhs->depth);
    if (e.rhs) d = std::max(d, e.rhs->depth);
    for (const Arg& a : e.args)
      if (a.value) d = std::max(d, a.value->depth);
    e.depth = d + 1;
    if (e.depth > kMaxExprDepth) fail("Expression nested too deeply", e.line);
  }
  ExprPtr binary(Op op, ExprPtr l, ExprPtr r, unsigned line) {
    ExprPtr e = make(ExprKind::Binary, line);
    e->op = op;
    e->lhs = std::move(l);
    e->rhs = std::move(r);
    settle_depth(*e);
    return e;
  }
  ExprPtr unary(Op op, ExprPtr operand, unsigned line) {
    ExprPtr e = make(ExprKind::Unary, line);
    e->op = op;
    e->lhs = std::move(operand);
    settle_depth(*e);
    return e;
  }
  // Guards the recursion through parentheses, brackets and prefixes.
  struct Depth {
    Parser& p;
    explicit Depth(Parser& parser) : p(parser) {
      if (++p.expr_nesting_ > kMaxNesting) p.fail("Expression nested too deeply", p.peek().line);
    }
    ~Depth() { --p.expr_nesting_; }
  };

  ExprPtr expr() {
    Depth guard(*this);
    return or_expr();
  }
  // The precedence levels, loosest first, are: or, and, not, comparisons, ~, + and -, * and %,
  // unary minus, then postfix. Each binary level folds left, so "a or b or c" becomes (a or b) or
  // c.
  ExprPtr or_expr() {
    ExprPtr l = and_expr();
    while (is_ident("or")) {
      unsigned line = next().line;
      l = binary(Op::Or, std::move(l), and_expr(), line);
    }
    return l;
  }
  ExprPtr and_expr() {
    ExprPtr l = not_expr();
    while (is_ident("and")) {
      unsigned line = next().line;
      l = binary(Op::And, std::move(l), not_expr(), line);
    }
    return l;
  }
  ExprPtr not_expr() {
    if (is_ident("not")) {
      Depth guard(*this);
      unsigned line = next().line;
      // Each "not" in "not not x" adds its own guard, so a long chain of them hits the nesting
      // limit.
      return unary(Op::Not, not_expr(), line);
    }
    return compare();
  }
  ExprPtr compare() {
    ExprPtr l = concat();
    for (;;) {
      Op op;
      const Token& t = peek();
      // Comparisons also fold left, so a < b < c parses as (a < b) < c.
      if (t.kind == Tok::Punct && t.text == "==") op = Op::Eq;
      else if (t.kind == Tok::Punct && t.text == "!=") op = Op::Ne;
      else if (t.kind == Tok::Punct && t.text == "<") op = Op::Lt;
      else if (t.kind == Tok::Punct && t.text == ">") op = Op::Gt;
      else if (t.kind == Tok::Punct && t.text == "<=") op = Op::Le;
      else if (t.kind == Tok::Punct && t.text == ">=") op = Op::Ge;
      else if (is_ident("in")) op = Op::In;
      else if (is_ident("not") && is_ident("in", 1)) {
        next();
        op = Op::NotIn;
      } else
        return l;
      unsigned line = next().line;
      l = binary(op, std::move(l), concat(), line);
    }
  }
  ExprPtr concat() {
    ExprPtr l = additive();
    while (is_punct("~")) {
      unsigned line = next().line;
      l = binary(Op::Concat, std::move(l), additive(), line);
    }
    return l;
  }
  ExprPtr additive() {
    ExprPtr l = multiplicative();
    while (is_punct("+") || is_punct("-")) {
      Op op = peek().text == "+" ? Op::Add : Op::Sub;
      unsigned line = next().line;
      l = binary(op, std::move(l), multiplicative(), line);
    }
    return l;
  }
  ExprPtr multiplicative() {
    ExprPtr l = prefix();
    while (is_punct("*") || is_punct("%")) {
      Op op = peek().text == "*" ? Op::Mul : Op::Mod;
      unsigned line = next().line;
      l = binary(op, std::move(l), prefix(), line);
    }
    return l;
  }
  ExprPtr prefix() {
    if (is_punct("-")) {
      Depth guard(*this);
      unsigned line = next().line;
      // A negative literal such as -5 becomes Neg applied to the literal 5, because the lexer
      // produces no signed numbers.
      return unary(Op::Neg, prefix(), line);
    }
    return postfix();
  }
  ExprPtr postfix() {
    ExprPtr e = primary();
    for (;;) {
      if (is_punct(".")) {
        unsigned line = next().line;
        ExprPtr a;
        // A number after a dot indexes the value, so "a.0" builds the same Index node as "a[0]".
        if (peek().kind == Tok::Int) {
          a = make(ExprKind::Index, line);
          a->rhs = make(ExprKind::Literal, line);
          a->rhs->literal = next().number;
        } else {
          a = make(ExprKind::Attr, line);
          a->name = expect_ident("an attribute name");
        }
        a->lhs = std::move(e);
        settle_depth(*a);
        e = std::move(a);
      } else if (is_punct("[")) {
        unsigned line = next().line;
        ExprPtr a = make(ExprKind::Index, line);
        a->lhs = std::move(e);
        a->rhs = expr();
        expect_punct("]");
        settle_depth(*a);
        e = std::move(a);
      } else if (is_punct("|")) {
        unsigned line = next().line;
        ExprPtr f = make(ExprKind::Filter, line);
        f->name = expect_ident("a filter name");
        // Filter names are resolved here at parse time, so an unknown filter fails before any
        // rendering.
        f->builtin = find_filter(f->name);
        if (f->builtin < 0) fail("Unknown filter \"" + f->name + "\"", line);
        f->lhs = std::move(e);
        // The parentheses are optional, so "x | upper" takes no arguments.
        if (is_punct("(")) args(f->args);
        bind_builtin(*f, "Filter");
        settle_depth(*f);
        e = std::move(f);
      } else {
        return e;
      }
    }
  }
  void args(std::vector<Arg>& out) {
    expect_punct("(");
    bool named = false;
    while (!is_punct(")")) {
      Arg a;
      // An identifier followed by "=" starts a named argument. "==" is a separate token, so "f(a
      // == b)" stays positional.
      if (peek().kind == Tok::Ident && is_punct("=", 1)) {
        a.name = next().text;
        next();
        named = true;
        // Duplicate names are rejected here; a clash between a named and a positional argument is
        // caught later in bind_builtin.
        for (const Arg& b : out)
          if (b.name == a.name) fail("Argument \"" + a.name + "\" given twice", peek().line);
      } else if (named) {
        fail("A positional argument cannot follow a named one", peek().line);
      }
      a.value = expr();
      out.push_back(std::move(a));
      if (!is_punct(",")) break;
      next();
    }
    expect_punct(")");
  }
  // Puts the arguments of a filter or function call into parameter order;
  // a missing optional argument is left null.
  void bind_builtin(Expr& e, const char* what) {
    // This assumes the builtin id was already checked by find_filter or find_function.
    const BuiltinSpec* spec = nullptr;
    for (const BuiltinSpec& s : kSpecs)
      if (static_cast<int>(s.id) == e.builtin) spec = &s;
    std::vector<Arg> bound(spec->params.size());
    std::size_t i = 0;
    for (const char* p : spec->params) bound[i++].name = p;
    for (std::size_t k = 0; k < e.args.size(); ++k) {
      Arg& a = e.args[k];
      // A positional argument k fills parameter slot k, and a named one fills the slot with its
      // name.
      std::size_t slot = k;
      if (!a.name.empty()) {
        slot = bound.size();
        for (std::size_t j = 0; j < bound.size(); ++j)
          if (bound[j].name == a.name) slot = j;
        if (slot == bound.size())
          fail(std::string(what) + " \"" + e.name + "\" has no argument \"" + a.name + "\"", e.line);
      } else if (slot >= bound.size()) {
        fail(std::string(what) + " \"" + e.name + "\" takes " + std::to_string(bound.size()) + " argument(s)",
             e.line);
      }
      // replace("a", from="b") fails here, because the positional "a" already filled the `from`
      // slot.
      if (bound[slot].value) fail("Argument \"" + bound[slot].name + "\" given twice", e.line);
      bound[slot].value = std::move(a.value);
    }
    // The required parameters are always the leading ones, so only the first `required` slots are
    // checked.
    for (std::size_t j = 0; j < spec->required; ++j)
      if (!bound[j].value)
        fail(std::string(what) + " \"" + e.name + "\" needs the argument \"" + bound[j].name + "\"", e.line);
    // After this, `args` has exactly one entry per parameter, with null values for omitted ones,
    // which filters.cpp tests before reading them.
    e.args = std::move(bound);
  }

  ExprPtr primary() {
    const Token& t = peek();
    const unsigned line = t.line;
    if (t.kind == Tok::Int) {
      ExprPtr e = make(ExprKind::Literal, line);
      e->literal = next().number;
      return e;
    }
    if (t.kind == Tok::Str) {
      ExprPtr e = make(ExprKind::Literal, line);
      e->literal = next().text;
      return e;
    }
    if (is_punct("(")) {
      Depth guard(*this);
      next();
      // This guard takes the place of the one expr() would add, so each pair of parentheses counts
      // once toward the nesting limit.
      ExprPtr e = or_expr();
      expect_punct(")");
      return e;
    }
    if (is_punct("[")) {
      Depth guard(*this);
      next();
      ExprPtr e = make(ExprKind::Array, line);
      while (!is_punct("]")) {
        // List items are positional Args without names; a trailing comma before "]" is accepted.
        e->args.push_back(Arg{{}, or_expr()});
        if (!is_punct(",")) break;
        next();
      }
      expect_punct("]");
      settle_depth(*e);
      return e;
    }
    if (t.kind != Tok::Ident) unexpected("an expression");
    const std::string word = next().text;
    if (word == "true" || word == "false") {
      ExprPtr e = make(ExprKind::Literal, line);
      e->literal = word == "true";
      return e;
    }
    // "none" gives a Literal holding a default-constructed json::Value.
    if (word == "none") return make(ExprKind::Literal, line);
    // ns::name(...) is always a macro call. Its namespace is resolved when the template set is
    // linked, through macro_calls.
    if (is_punct("::")) {
      next();
      ExprPtr e = make(ExprKind::MacroCall, line);
      e->ns = word;
      e->name = expect_ident("a macro name");
      args(e->args);
      settle_depth(*e);
      tpl_.macro_calls.push_back(e.get());
      return e;
    }
    if (is_punct("(")) {
      ExprPtr e = make(ExprKind::Call, line);
      e->name = word;
      e->builtin = find_function(word);
      // Such a call keeps an empty `ns` and is not bound against any spec; its arguments stay in
      // call order.
      if (e->builtin < 0) {   // a macro of this template
        e->kind = ExprKind::MacroCall;
        tpl_.macro_calls.push_back(e.get());
      }
      args(e->args);
      if (e->kind == ExprKind::Call) bind_builtin(*e, "Function");
      settle_depth(*e);
      return e;
    }
    // The operator words cannot be used as variables; true, false and none are already handled
    // above.
    static constexpr const char* kReserved[] = {"and", "or", "not", "in"};
    for (const char* r : kReserved)
      if (word == r) fail("Unexpected \"" + word + "\"", line);
    ExprPtr e = make(ExprKind::Var, line);
    e->name = word;
    return e;
  }

  std::vector<Token> toks_;
  std::size_t pos_ = 0;
  Template& tpl_;
  unsigned nesting_ = 0;
  unsigned expr_nesting_ = 0;
  unsigned loops_ = 0;
  bool in_macro_ = false;
};

}  // namespace

// Lexer errors are rethrown as ParseError, so callers handle a single exception type for both
// stages; errors thrown by the parser propagate unchanged.
std::unique_ptr<Template> parse_template(std::string name, std::string_view source) {
  auto tpl = std::make_unique<Template>();
  tpl->name = std::move(name);
  std::vector<Token> tokens;
  try {
    tokens = lex(source);
  } catch (const LexError& e) {
    throw ParseError{e.message, e.line};
  }
  Parser(std::move(tokens), *tpl).run();
  return tpl;
}

}  // namespace tessar::tmpl::detail
