// Building and linking a template set, and its render entry points.
#include <mutex>
#include <unordered_set>

#include "parser.h"
#include "registry.h"
#include "tessar-template/template.h"

namespace tessar::tmpl {

namespace detail {
// Renders the named template into `out` and returns the located, traced failure, or nothing on
// success; TemplateSet::render_append forwards to it.
std::optional<Error> render_template(const Registry& registry, std::string& out, std::string_view name,
                                     const json::Value& context, const RenderOptions& options);
}

using detail::Registry;
using detail::Template;

std::string Error::describe() const {
  std::string s = "template \"" + template_name + "\"";
  if (line) s += ", line " + std::to_string(line);
  s += ": " + message;
  // With 11 trace entries, 8 are printed and the rest collapse to `(and 3 more)`.
  constexpr std::size_t kShown = 8;   // a runaway recursion has a long trace
  for (std::size_t i = 0; i < trace.size() && i < kShown; ++i)
    s += " (from \"" + trace[i].template_name + "\", line " + std::to_string(trace[i].line) + ")";
  if (trace.size() > kShown) s += " (and " + std::to_string(trace.size() - kShown) + " more)";
  return s;
}

std::string failure_text(const Error& error) { return std::string(kEngineName) + ": " + error.describe(); }

namespace {

Error error_at(const std::string& name, unsigned line, std::string message) {
  Error e;
  e.message = std::move(message);
  e.template_name = name;
  e.line = line;
  return e;
}

// Parses every source into `into`, replacing templates of the same name.
std::optional<Error> parse_all(std::vector<Source>& sources, Registry& into) {
  // Stops at the first parse error, and templates parsed before it stay in `into`; assigning by
  // name lets a later source replace an earlier tree of the same name.
  for (Source& s : sources) {
    try {
      into.templates[s.name] = detail::parse_template(s.name, s.text);
    } catch (const detail::ParseError& e) {
      return error_at(s.name, e.line, e.message);
    }
  }
  return std::nullopt;
}

// Checks only that each named parent exists in `r` as it stands; the map iterates in name order,
// so the missing parent reported is the one whose template name sorts first.
std::optional<Error> check_parents(const Registry& r) {
  for (const auto& [name, t] : r.templates)
    if (!t->parent.empty() && !r.find(t->parent))
      return error_at(name, t->parent_line, "Parent template \"" + t->parent + "\" not found");
  return std::nullopt;
}

// Three passes whose order matters: parent and import pointers for every template, then each
// chain, which follows other templates' parent_ptr and needs them all set, then each macro call's
// target.
std::optional<Error> link(Registry& r) {
  if (auto e = check_parents(r)) return e;
  for (auto& [name, t] : r.templates) {
    t->parent_ptr = t->parent.empty() ? nullptr : r.find(t->parent);
    for (detail::Import& im : t->imports) {
      im.target = r.find(im.template_name);
      if (!im.target) return error_at(name, im.line, "Imported template \"" + im.template_name + "\" not found");
    }
  }
  for (auto& [name, t] : r.templates) {
    t->chain.clear();
    for (const Template* p = t.get(); p; p = p->parent_ptr) {
      // A chain longer than the template count must repeat a template: with a extending b and b
      // extending a, the chain grows a, b, a and the next step sees 3 > 2.
      if (t->chain.size() > r.templates.size())
        return error_at(name, t->parent_line, "Templates extend each other in a cycle");
      // chain[0] is the template itself and chain.back() its root ancestor, whose body the
      // renderer draws.
      t->chain.push_back(p);
    }
  }
  for (auto& [name, t] : r.templates) {
    for (detail::Expr* call : t->macro_calls) {
      const Template* lib = t.get();
      // An empty namespace or `self` resolves in the calling template's own macros; otherwise the
      // import alias decides, and the last import with that alias wins.
      if (!call->ns.empty() && call->ns != "self") {
        lib = nullptr;
        for (const detail::Import& im : t->imports)
          if (im.alias == call->ns) lib = im.target;
        if (!lib) return error_at(name, call->line, "Unknown namespace \"" + call->ns + "\"");
      }
      auto it = lib->macros.find(call->name);
      if (it == lib->macros.end()) {
        std::string full = call->ns.empty() ? call->name : call->ns + "::" + call->name;
        return error_at(name, call->line,
                        call->ns.empty() ? "Unknown function or macro \"" + full + "\""
                                         : "Macro \"" + full + "\" not found");
      }
      // The renderer follows call->macro without a check, so only a set whose link succeeded can
      // be rendered.
      call->macro = it->second.get();
    }
  }
  return std::nullopt;
}

}  // namespace

TemplateSet::TemplateSet() : impl_(std::make_shared<Registry>()) {}

// A builtin sharing a name with a directory template replaces it, and the new registry is
// installed only after every step succeeds.
Result<TemplateSet> TemplateSet::build(std::vector<Source> directory, std::vector<Source> builtins) {
  auto reg = std::make_shared<Registry>();
  if (auto e = parse_all(directory, *reg)) return *e;
  // Directory templates may extend only one another.
  if (auto e = check_parents(*reg)) return *e;
  if (auto e = parse_all(builtins, *reg)) return *e;
  if (auto e = link(*reg)) return *e;
  TemplateSet set;
  set.impl_ = std::move(reg);
  return set;
}

bool TemplateSet::contains(std::string_view name) const { return impl_->find(name) != nullptr; }

std::vector<std::string> TemplateSet::names() const {
  std::vector<std::string> out;
  for (const auto& [name, t] : impl_->templates) out.push_back(name);
  return out;
}

// Text rendered before a failure stays in `out`.
std::optional<Error> TemplateSet::render_append(std::string& out, std::string_view name, const json::Value& context,
                                                const RenderOptions& options) const {
  return detail::render_template(*impl_, out, name, context, options);
}

Result<std::string> TemplateSet::render(std::string_view name, const json::Value& context,
                                        const RenderOptions& options) const {
  std::string out;
  if (auto e = render_append(out, name, context, options)) return *e;
  return out;
}

namespace {

// Function-local statics with thread-safe first-use initialization, shared by register_builtin and
// builtin_templates.
std::mutex& builtin_mutex() {
  static std::mutex m;
  return m;
}
std::vector<Source>& builtin_list() {
  static std::vector<Source> list;
  return list;
}

}  // namespace

// An existing name keeps its place in the list and takes the new text; a new name is appended.
void register_builtin(std::string name, std::string text) {
  std::lock_guard<std::mutex> lock(builtin_mutex());
  for (Source& s : builtin_list()) {
    if (s.name == name) {
      s.text = std::move(text);
      return;
    }
  }
  builtin_list().push_back({std::move(name), std::move(text)});
}

std::vector<Source> builtin_templates() {
  std::lock_guard<std::mutex> lock(builtin_mutex());
  return builtin_list();
}

// Built once, on the first call; the result, an error included, is kept for the process, so
// builtins registered after that call are not in it.
const Result<TemplateSet>& process_templates() {
  static const Result<TemplateSet> set = []() -> Result<TemplateSet> {
    Result<std::vector<Source>> dir = load_directory("templates");
    if (!dir) return dir.error();
    return TemplateSet::build(std::move(dir.value()), builtin_templates());
  }();
  return set;
}

}  // namespace tessar::tmpl
