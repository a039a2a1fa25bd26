// The renderer: walks a template tree over a JSON context.
//
// Scopes: the context's keys are the outermost variables; above them sit
// the globals (top-level `set` and every `set_global`), then a stack of
// frames: one per loop, block, include and macro call. `set` writes to the
// innermost frame (to the globals when there is none); a macro call hides
// its caller's frames, an include sees them.
#include <algorithm>
#include <cstdint>

#include "registry.h"
#include "tessar-template/template.h"
#include "values.h"

namespace tessar::tmpl::detail {
namespace {

using json::Int;
using json::Value;

constexpr unsigned kMaxCallDepth = 200;               // nested includes and macro calls
// 3 MiB, measured down from the frame address taken in the Renderer constructor.
constexpr std::uintptr_t kStackBudget = 3u << 20;     // bytes of stack a render may use

// Shared by address with the `loop` binding; index0 is the zero-based position and length the item
// count.
struct LoopState {
  Int index0 = 0;
  Int length = 0;
};

// One named variable; names view strings held by the template tree or literals, so the tree must
// outlive the render.
struct Binding {
  std::string_view name;
  const Value* ref = nullptr;          // borrowed value
  std::unique_ptr<Value> owned;        // or a value of its own
  // True when ref points at data that no `set` during the render can replace, such as the context
  // or a literal; only such values are kept by reference.
  bool stable = false;
  const LoopState* loop = nullptr;     // the `loop` variable of a for loop

  const Value& value() const {
    static const Value kNull;
    return ref ? *ref : owned ? *owned : kNull;
  }
  // Clearing loop turns a `set` of `loop` into a plain variable. An unstable value is copied,
  // since its source may be another binding's owned value that a later assign overwrites; an
  // existing owned allocation is reused.
  void assign(Val v) {
    loop = nullptr;
    if (v.ref && v.stable) {
      ref = v.ref;
      owned.reset();
      stable = true;
      return;
    }
    Value x = std::move(v).take();
    ref = nullptr;
    if (owned)
      *owned = std::move(x);
    else
      owned = std::make_unique<Value>(std::move(x));
    stable = false;
  }
};

// Continue unwinds through render_nodes and enclosing `if` branches to the nearest loop, which
// moves on to its next item.
enum class Flow { Normal, Continue };

class Renderer {
public:
  Renderer(const Registry& registry, const json::Object& context, const RenderOptions& options, std::string& out)
      : registry_(registry), context_(context), out_(&out) {
    env_.clock = &options.clock;
    stack_top_ = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  }

  // Draws the root ancestor's body, whose blocks then find overrides through chain_; both fields
  // are restored so an include returns to its caller's chain.
  void render_unit(const Template& t) {
    const std::vector<const Template*>* saved_chain = chain_;
    const Template* saved_tpl = tpl_;
    chain_ = &t.chain;
    tpl_ = t.chain.back();
    render_nodes(tpl_->body);
    chain_ = saved_chain;
    tpl_ = saved_tpl;
  }

  const Template* current() const { return tpl_; }

private:
  // ---- scopes --------------------------------------------------------
  const Binding* lookup_binding(std::string_view name) const {
    // Searches frames above barrier_ newest first, so an inner binding hides an outer one, then
    // the globals; null sends the caller on to the context.
    for (std::size_t i = stack_.size(); i > barrier_; --i)
      if (stack_[i - 1].name == name) return &stack_[i - 1];
    for (std::size_t i = globals_.size(); i > 0; --i)
      if (globals_[i - 1].name == name) return &globals_[i - 1];
    return nullptr;
  }

  // A frame records the stack size at entry; popping truncates to it, destroying every binding
  // made inside.
  void push_frame() { frames_.push_back(stack_.size()); }
  void pop_frame() {
    stack_.resize(frames_.back());
    frames_.pop_back();
  }

  // Reuses a binding of that name at index `from` or above, else appends one, so a name bound only
  // below `from` gets a new shadowing binding.
  Binding& bind_in(std::vector<Binding>& vec, std::size_t from, std::string_view name) {
    for (std::size_t i = vec.size(); i > from; --i)
      if (vec[i - 1].name == name) return vec[i - 1];
    vec.emplace_back();
    vec.back().name = name;
    return vec.back();
  }

  void set_local(std::string_view name, Val v) {
    // A binding made here vanishes at pop_frame, so a `set` in a loop body lasts across its
    // iterations but not past the loop.
    if (!frames_.empty() && frames_.back() >= barrier_)
      bind_in(stack_, frames_.back(), name).assign(std::move(v));
    else
      set_global(name, std::move(v));
  }
  void set_global(std::string_view name, Val v) { bind_in(globals_, 0, name).assign(std::move(v)); }

  // ---- statements ----------------------------------------------------
  Flow render_nodes(const std::vector<Node>& nodes) {
    for (const Node& n : nodes)
      if (render_node(n) == Flow::Continue) return Flow::Continue;
    return Flow::Normal;
  }

  Flow render_node(const Node& n) {
    switch (n.kind) {
      case NodeKind::Text: out_->append(n.text); break;
      case NodeKind::Output:
        if (n.expr->kind == ExprKind::MacroCall) {
          call_macro(*n.expr, *out_);
        } else {
          const Value* v = nullptr;
          bool stable = false;
          // The path route prints the value in place without copying it; an unresolved path goes
          // through defined like any other undefined value.
          if (path(*n.expr, v, stable)) {
            if (!v) defined(Val::undefined(*n.expr), n.line);
            print(*out_, *v);
          } else {
            Val x = eval(*n.expr);
            print(*out_, defined(x, n.line));
          }
        }
        break;
      case NodeKind::If:
        // Takes the first branch with no condition or a truthy one and returns its Flow, so a
        // `continue` inside an `if` still reaches the loop.
        for (const Branch& b : n.branches)
          if (!b.cond || truthy(eval(*b.cond))) return render_nodes(b.body);
        break;
      case NodeKind::For: render_for(n); break;
      case NodeKind::Set: set_local(n.text, keep(eval(*n.expr), n.line)); break;
      case NodeKind::SetGlobal: set_global(n.text, keep(eval(*n.expr), n.line)); break;
      case NodeKind::Include: render_include(n); break;
      case NodeKind::Block: render_block(n); break;
      case NodeKind::Continue: return Flow::Continue;
    }
    return Flow::Normal;
  }

  // A value about to be stored: must be defined.
  static Val keep(Val v, unsigned line) {
    defined(v, line);
    return v;
  }

  // Searches the chain from the rendered template toward its root, so the most derived override
  // wins: with chain [child, base] both defining `content`, child's body is drawn; with none, the
  // node's own body is used.
  void render_block(const Node& n) {
    const Template* owner = tpl_;
    const Node* body = &n;
    for (const Template* t : *chain_) {
      auto it = t->blocks.find(n.text);
      if (it != t->blocks.end()) {
        owner = t;
        body = it->second;
        break;
      }
    }
    const Template* saved = tpl_;
    // Failures inside then name the template the block body came from.
    tpl_ = owner;
    push_frame();
    render_nodes(body->body);
    pop_frame();
    tpl_ = saved;
  }

  // Bounds the recursion of includes and macro calls, by count and by the
  // stack it has used (expressions between two calls are bounded by the
  // parser, so checking here is enough).
  void enter(unsigned line) {
    // Assumes a stack growing downward: the distance from `here` up to stack_top_ is the stack
    // used since the render began.
    const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (++depth_ > kMaxCallDepth || (here < stack_top_ && stack_top_ - here > kStackBudget))
      fail("Includes or macro calls nested too deeply", line);
  }

  // Shares the caller's frames, with no barrier, so the included template sees its locals; a
  // missing target fails before enter, leaving depth_ unchanged.
  void render_include(const Node& n) {
    const Template* target = registry_.find(n.text);
    if (!target) fail("Template \"" + n.text + "\" not found", n.line);
    enter(n.line);
    push_frame();
    const Template* caller = tpl_;
    try {
      render_unit(*target);
    } catch (Error& e) {
      e.trace.push_back({caller->name, n.line});
      throw;
    } catch (RenderFailure& f) {
      throw located(f, caller->name, n.line);
    }
    pop_frame();
    --depth_;
  }

  // A failure inside an include or macro becomes an Error naming the
  // template it arose in (still `tpl_`: nothing restores it on the way
  // out), with the caller's place on its trace.
  Error located(const RenderFailure& f, const std::string& caller, unsigned line) const {
    Error e = at_current(f);
    e.trace.push_back({caller, line});
    return e;
  }

public:
  // Public so render_template can locate a failure escaping the outermost template.
  Error at_current(const RenderFailure& f) const {
    Error e;
    e.message = f.message;
    e.template_name = tpl_ ? tpl_->name : std::string();
    e.line = f.line;
    return e;
  }

private:

  void render_for(const Node& n) {
    const Expr& src = *n.expr;
    if (src.kind == ExprKind::Call && static_cast<Builtin>(src.builtin) == Builtin::Range) {
      range_loop(n);
      return;
    }
    Val it = eval(src);
    const Value& seq = defined(it, n.line);
    // Hold a copy of anything that a `set` in the body could replace.
    Value holder;
    const Value* items = &seq;
    // Only a stable borrowed sequence is walked in place, and its elements inherit that stability.
    bool stable = it.ref && it.stable;
    if (!stable) {
      holder = std::move(it).take();
      items = &holder;
    }
    LoopState state;
    push_frame();
    // Bindings are addressed by index from base (loop, then value or key, then value), because a
    // `set` in the body can append to stack_ and move its storage.
    const std::size_t base = stack_.size();
    stack_.emplace_back();
    stack_.back().name = "loop";
    stack_.back().loop = &state;
    if (const json::Array* arr = items->if_array()) {
      if (!n.key_var.empty()) fail("A list is iterated with one loop variable", n.line);
      stack_.emplace_back();
      stack_.back().name = n.value_var;
      state.length = static_cast<Int>(arr->size());
      for (std::size_t i = 0; i < arr->size(); ++i) {
        // Each pass rebinds the element by reference and clears owned and loop, undoing a `set` of
        // the loop variable from the previous pass.
        Binding& b = stack_[base + 1];
        b.ref = &(*arr)[i];
        b.owned.reset();
        b.stable = stable;
        b.loop = nullptr;
        state.index0 = static_cast<Int>(i);
        render_nodes(n.body);
      }
    } else if (const json::Object* obj = items->if_object()) {
      if (n.key_var.empty()) fail("A map is iterated with two loop variables: key, value", n.line);
      stack_.emplace_back();
      stack_.back().name = n.key_var;
      stack_.emplace_back();
      stack_.back().name = n.value_var;
      state.length = static_cast<Int>(obj->size());
      Int i = 0;
      for (const json::Member& m : *obj) {
        // The key is copied into a new string value each pass; the member value is borrowed like
        // list elements.
        stack_[base + 1].assign(Val::make(m.first));
        Binding& v = stack_[base + 2];
        v.ref = &m.second;
        v.owned.reset();
        v.stable = stable;
        v.loop = nullptr;
        state.index0 = i++;
        render_nodes(n.body);
      }
    } else {
      fail(std::string("Cannot iterate over ") + kind_name(*items), n.line);
    }
    pop_frame();
  }

  // args[0] is the end and args[1] the optional start, defaulting to 0: with start 2 and end 5 the
  // variable takes 2, 3, 4 and length is 3; an end at or below start gives no passes.
  void range_loop(const Node& n) {
    const Expr& src = *n.expr;
    Val end_v = eval(*src.args[0].value);
    const Value& end_x = defined(end_v, n.line);
    Int start = 0;
    if (src.args[1].value) {
      Val s = eval(*src.args[1].value);
      const Value& sx = defined(s, n.line);
      if (!sx.is_int()) fail("`range` needs an integer as `start`", n.line);
      start = sx.as_int();
    }
    if (!end_x.is_int()) fail("`range` needs an integer as `end`", n.line);
    if (!n.key_var.empty()) fail("A range is iterated with one loop variable", n.line);
    const Int end = end_x.as_int();
    LoopState state;
    Int span = 0;
    // Fails when end - start overflows Int; otherwise start + i stays below end and cannot
    // overflow.
    if (end > start && __builtin_sub_overflow(end, start, &span)) fail("`range` too long", n.line);
    state.length = end > start ? span : 0;
    push_frame();
    const std::size_t base = stack_.size();
    stack_.emplace_back();
    stack_.back().name = "loop";
    stack_.back().loop = &state;
    stack_.emplace_back();
    stack_.back().name = n.value_var;
    for (Int i = 0; i < state.length; ++i) {
      stack_[base + 1].assign(Val::make(start + i));
      state.index0 = i;
      render_nodes(n.body);
    }
    pop_frame();
  }

  // ---- macros --------------------------------------------------------
  void call_macro(const Expr& e, std::string& out) {
    // Up to six parameters use arrays on the C++ stack, more use vectors; char is used for the
    // flags because vector<bool> has no data().
    const Macro& m = *e.macro;
    constexpr std::size_t kInline = 6;
    Val inline_args[kInline];
    bool inline_given[kInline] = {};
    std::vector<Val> more_args;
    std::vector<char> more_given;
    Val* args = inline_args;
    bool* given = inline_given;
    if (m.params.size() > kInline) {
      more_args.resize(m.params.size());
      more_given.assign(m.params.size(), 0);
      args = more_args.data();
      given = reinterpret_cast<bool*>(more_given.data());
    }
    // Positional arguments fill slots from 0 in order; named ones find their slot by name, and
    // naming a slot already filled fails, as in m(1, a=2) when `a` is the first parameter.
    std::size_t positional = 0;
    for (const Arg& a : e.args) {
      std::size_t slot;
      if (a.name.empty()) {
        slot = positional++;
        if (slot >= m.params.size())
          fail("Macro `" + m.name + "` takes " + std::to_string(m.params.size()) + " argument(s)", e.line);
      } else {
        slot = m.params.size();
        for (std::size_t i = 0; i < m.params.size(); ++i)
          if (m.params[i].name == a.name) slot = i;
        if (slot == m.params.size()) fail("Macro `" + m.name + "` has no parameter `" + a.name + "`", e.line);
        if (given[slot]) fail("Argument `" + a.name + "` given twice", e.line);
      }
      given[slot] = true;
      args[slot] = keep(eval(*a.value), e.line);
    }
    // Defaults are evaluated after all arguments and still in the caller's scope, since the
    // macro's frame is not pushed yet.
    for (std::size_t i = 0; i < m.params.size(); ++i) {
      if (given[i]) continue;
      if (!m.params[i].fallback)
        fail("Missing argument `" + m.params[i].name + "` of macro `" + m.name + "`", e.line);
      args[i] = keep(eval(*m.params[i].fallback), e.line);
    }
    enter(e.line);
    const std::size_t saved_barrier = barrier_;
    const Template* caller = tpl_;
    // A barrier at the current stack size hides every caller binding; the globals and the context
    // stay visible.
    barrier_ = stack_.size();
    push_frame();
    for (std::size_t i = 0; i < m.params.size(); ++i) {
      stack_.emplace_back();
      stack_.back().name = m.params[i].name;
      stack_.back().assign(std::move(args[i]));
    }
    std::string* saved_out = out_;
    // The caller's stream for an output node, or a fresh string when the call is used as an
    // expression.
    out_ = &out;
    tpl_ = m.owner;
    try {
      render_nodes(m.body);
    } catch (Error& err) {
      err.trace.push_back({caller->name, e.line});
      throw;
    } catch (RenderFailure& f) {
      throw located(f, caller->name, e.line);
    }
    tpl_ = caller;
    out_ = saved_out;
    pop_frame();
    barrier_ = saved_barrier;
    --depth_;
  }

  // ---- expressions ---------------------------------------------------
  Val eval(const Expr& e) {
    // Borrows tree, context or binding data where it can and owns a new Value otherwise; a failed
    // lookup yields an undefined Val rather than an error.
    switch (e.kind) {
      case ExprKind::Literal: return Val::borrow(e.literal, true);
      case ExprKind::Var:
      case ExprKind::Attr: {
        const Value* v = nullptr;
        bool stable = false;
        if (path(e, v, stable)) return v ? Val::borrow(*v, stable) : Val::undefined(e);
        // For a Var, path fails only on a `loop` binding, so b is that binding, turned here into
        // an object with index, index0, first and last.
        if (e.kind == ExprKind::Var) {   // the `loop` variable itself
          const Binding* b = lookup_binding(e.name);
          return Val::make(loop_object(*b->loop));
        }
        // `loop.index` and the like are answered from the LoopState without building that object.
        if (e.lhs->kind == ExprKind::Var) {
          const Binding* b = lookup_binding(e.lhs->name);
          if (b && b->loop) return loop_attr(e, *b->loop);
        }
        Val base = eval(*e.lhs);
        if (base.is_undefined()) return Val::undefined(e);
        const json::Object* o = base.get().if_object();
        v = o ? find_hinted(*o, e.name, e) : nullptr;
        if (!v) return Val::undefined(e);
        return member(std::move(base), *v);
      }
      case ExprKind::Index: {
        Val base = eval(*e.lhs);
        if (base.is_undefined()) return Val::undefined(e);
        Val key = eval(*e.rhs);
        const Value& k = defined(key, e.line);
        const Value& container = base.get();
        const Value* v = nullptr;
        if (const json::Array* a = container.if_array()) {
          // Out-of-range or negative list indexes and non-string map keys give undefined, not a
          // failure: for a list of 3, both 3 and -1 are undefined.
          if (k.is_int() && k.as_int() >= 0 && k.as_int() < static_cast<Int>(a->size()))
            v = &(*a)[static_cast<std::size_t>(k.as_int())];
        } else if (const json::Object* o = container.if_object()) {
          if (k.is_string()) v = find_hinted(*o, k.as_string(), e);
        }
        if (!v) return Val::undefined(e);
        return member(std::move(base), *v);
      }
      case ExprKind::Unary: {
        // Unary minus computes 0 - x through arithmetic, so its type rules apply.
        if (e.op == Op::Not) return Val::make(!truthy(eval(*e.lhs)));
        Val x = eval(*e.lhs);
        const Value& v = defined(x, e.line);
        return Val::make(arithmetic(Op::Sub, Value(0), v, e.line));
      }
      case ExprKind::Binary: return binary(e);
      case ExprKind::Filter: {
        Val input = eval(*e.lhs);
        Val args[2];
        for (std::size_t i = 0; i < e.args.size() && i < 2; ++i)
          if (e.args[i].value) args[i] = eval(*e.args[i].value);
        return apply_filter(e, std::move(input), args, env_);
      }
      case ExprKind::Call: {
        Val args[2];
        for (std::size_t i = 0; i < e.args.size() && i < 2; ++i)
          if (e.args[i].value) args[i] = eval(*e.args[i].value);
        return call_function(e, args, env_);
      }
      case ExprKind::MacroCall: {
        std::string text;
        call_macro(e, text);
        return Val::make(std::move(text));
      }
      case ExprKind::Array: {
        json::Array list;
        list.reserve(e.args.size());
        for (const Arg& a : e.args) list.push_back(std::move(keep(eval(*a.value), e.line)).take());
        return Val::make(std::move(list));
      }
    }
    return Val::undefined(e);
  }

  // The fast path for variables and attribute chains (`desc.info.Vint`):
  // resolves to a pointer without building values. Returns false when the
  // chain needs the general path (the `loop` variable, or a base that is
  // no plain path); otherwise `out` is the value or null when undefined.
  bool path(const Expr& e, const Value*& out, bool& stable) {
    if (e.kind == ExprKind::Var) {
      if (const Binding* b = lookup_binding(e.name)) {
        if (b->loop) return false;
        out = &b->value();
        stable = b->stable;
        return true;
      }
      out = find_hinted(context_, e.name, e);
      stable = true;
      return true;
    }
    if (e.kind != ExprKind::Attr) return false;
    const Value* base = nullptr;
    // The base resolves recursively and its stable flag carries up the chain; a base that is
    // undefined or no object makes the whole path undefined.
    if (!path(*e.lhs, base, stable)) return false;
    const json::Object* o = base ? base->if_object() : nullptr;
    out = o ? find_hinted(*o, e.name, e) : nullptr;
    return true;
  }

  static const Value* find_hinted(const json::Object& o, std::string_view key, const Expr& e) {
    // The hint from an earlier lookup is passed to Object::find and written back only when it
    // changed, so repeated lookups leave the shared tree untouched.
    std::uint32_t hint = e.hint.load(std::memory_order_relaxed);
    const std::uint32_t before = hint;
    const Value* v = o.find(key, hint);
    if (hint != before) e.hint.store(hint, std::memory_order_relaxed);
    return v;
  }

  // A part of `base`: borrowed when base is borrowed, else copied out.
  static Val member(Val base, const Value& part) {
    // An owning base would free its part on return, so the part is copied.
    if (base.ref) return Val::borrow(part, base.stable);
    return Val::make(part);
  }

  // For the second of three items: index 2, index0 1, first false, last false.
  static Value loop_object(const LoopState& s) {
    json::Object o;
    o.set("index", s.index0 + 1);
    o.set("index0", s.index0);
    o.set("first", s.index0 == 0);
    o.set("last", s.index0 + 1 == s.length);
    return o;
  }

  Val loop_attr(const Expr& e, const LoopState& s) {
    if (e.name == "index") return Val::make(s.index0 + 1);
    if (e.name == "index0") return Val::make(s.index0);
    if (e.name == "first") return Val::make(s.index0 == 0);
    if (e.name == "last") return Val::make(s.index0 + 1 == s.length);
    return Val::undefined(e);
  }

  Val binary(const Expr& e) {
    switch (e.op) {
      // `and` and `or` short-circuit on truthiness; every other operator evaluates both sides,
      // then requires both to be defined.
      case Op::And: return Val::make(truthy(eval(*e.lhs)) && truthy(eval(*e.rhs)));
      case Op::Or: return Val::make(truthy(eval(*e.lhs)) || truthy(eval(*e.rhs)));
      default: break;
    }
    Val l = eval(*e.lhs);
    Val r = eval(*e.rhs);
    const Value& a = defined(l, e.line);
    const Value& b = defined(r, e.line);
    switch (e.op) {
      case Op::Eq: return Val::make(equal(a, b));
      case Op::Ne: return Val::make(!equal(a, b));
      case Op::Lt: return Val::make(order(a, b, "<", e.line) < 0);
      case Op::Gt: return Val::make(order(a, b, ">", e.line) > 0);
      case Op::Le: return Val::make(order(a, b, "<=", e.line) <= 0);
      case Op::Ge: return Val::make(order(a, b, ">=", e.line) >= 0);
      // The container is the right operand: `a in b` asks contains(b, a).
      case Op::In: return Val::make(contains(b, a, e.line));
      case Op::NotIn: return Val::make(!contains(b, a, e.line));
      case Op::Concat: {
        std::string s;
        // Joins the printed forms of both operands, so non-string operands are allowed.
        print(s, a);
        print(s, b);
        return Val::make(std::move(s));
      }
      default: return Val::make(arithmetic(e.op, a, b, e.line));
    }
  }

  const Registry& registry_;
  const json::Object& context_;
  std::string* out_;
  BuiltinEnv env_{};
  const Template* tpl_ = nullptr;
  const std::vector<const Template*>* chain_ = nullptr;
  std::vector<Binding> stack_;
  std::vector<std::size_t> frames_;
  std::vector<Binding> globals_;
  // Index into stack_ below which bindings are hidden; raised for each macro call and restored
  // after.
  std::size_t barrier_ = 0;
  unsigned depth_ = 0;
  std::uintptr_t stack_top_ = 0;
};

}  // namespace

std::optional<Error> render_template(const Registry& registry, std::string& out, std::string_view name,
                                     const json::Value& context, const RenderOptions& options) {
  const Template* t = registry.find(name);
  if (!t) return Error{"Template \"" + std::string(name) + "\" not found", std::string(name), 0, {}};
  const json::Object* ctx = context.if_object();
  if (!ctx) return Error{"The render context must be a map", std::string(name), 0, {}};
  Renderer r(registry, *ctx, options, out);
  try {
    r.render_unit(*t);
  } catch (Error& e) {
    return std::move(e);
  } catch (RenderFailure& f) {
    return r.at_current(f);
  }
  return std::nullopt;
}

}  // namespace tessar::tmpl::detail
