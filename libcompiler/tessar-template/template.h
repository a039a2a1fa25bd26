// The template engine: a set of named templates, parsed once when the set is
// built, rendered over a JSON value context.
//
// Logging is the caller's business: the engine returns errors as values.
// The compiler's render glue turns a render failure into its own error with
// the text failure_text(error) ("tessar-template: " and Error::describe()),
// logs that error once at Error where it raises it, and passes it up
// unchanged (the back end's caller and main log it once more each). A set
// that fails to build is a fatal stop for the caller.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessar-json/value.h"
#include "tessar-template/error.h"

namespace tessar::tmpl {

namespace detail {
struct Registry;
}

// A template text under its name.
struct Source {
  std::string name;
  std::string text;
};

struct RenderOptions {
  // Local date and time for `now()`; the system's local time when empty.
  std::function<std::tm()> clock;
};

class TemplateSet {
public:
  TemplateSet();   // an empty set

  // Parses and links a set. Directory templates come first and may extend
  // only each other; built-ins then replace directory templates of the same
  // name. Every `extends` parent, every imported template and every macro
  // called through an import must exist. `include` is resolved when
  // rendered.
  static Result<TemplateSet> build(std::vector<Source> directory, std::vector<Source> builtins);

  bool contains(std::string_view name) const;
  std::vector<std::string> names() const;   // sorted

  // Renders `name` with `context`, a map whose keys become the variables.
  Result<std::string> render(std::string_view name, const json::Value& context,
                             const RenderOptions& options = {}) const;
  // As render, appending to `out` (which keeps what was appended before a
  // failure).
  std::optional<Error> render_append(std::string& out, std::string_view name, const json::Value& context,
                                     const RenderOptions& options = {}) const;

private:
  std::shared_ptr<const detail::Registry> impl_;
};

// The built-in templates that back ends register by name, in the order
// registered; a later registration of a name replaces the earlier text.
void register_builtin(std::string name, std::string text);
std::vector<Source> builtin_templates();

// Every regular file whose name ends in ".j2" anywhere below `dir`, links
// followed (a link back to an enclosing directory is not entered again),
// named by its path relative to `dir` with "/" separators, sorted by name.
// A missing directory gives no templates; a file that cannot be read is an
// error.
Result<std::vector<Source>> load_directory(const std::filesystem::path& dir);

// The process-wide set: "templates" below the working directory, then the
// registered built-ins; built once on first use (thread-safe), kept for the
// life of the process. A failure is kept too, for the caller to stop on.
const Result<TemplateSet>& process_templates();

}  // namespace tessar::tmpl
