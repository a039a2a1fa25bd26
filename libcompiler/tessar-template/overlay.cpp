// Loads the template directory: every "*.j2" regular file below it, links
// followed. The only part of the engine that touches files.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "tessar-template/template.h"

namespace tessar::tmpl {
namespace {

namespace fs = std::filesystem;

// Identifies a directory by device and inode, so the same directory reached through different
// links compares equal.
struct DirId {
  dev_t dev;
  ino_t ino;
  bool operator==(const DirId& o) const { return dev == o.dev && ino == o.ino; }
};

bool ends_with_j2(const std::string& name) { return name.size() >= 3 && name.compare(name.size() - 3, 3, ".j2") == 0; }

// Reads the whole file in binary mode. A failure becomes an Error whose message carries the path
// and errno's text; the template name is the slash-joined path relative to the root.
std::optional<Error> read_file(const fs::path& path, const std::string& name, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buf;
  if (in) buf << in.rdbuf();
  if (!in || in.bad()) {
    Error e;
    e.template_name = name;
    e.message = "Cannot read template file \"" + path.string() + "\": " + std::strerror(errno);
    return e;
  }
  text = std::move(buf).str();
  return std::nullopt;
}

// Walks `dir`; `ancestors` holds the directories on the way down, so a link
// back to one of them is not followed again.
std::optional<Error> walk(const fs::path& dir, const std::string& prefix, std::vector<DirId>& ancestors,
                          std::vector<Source>& out) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    Error e;
    e.template_name = prefix;
    e.message = "Cannot read template directory \"" + dir.string() + "\": " + ec.message();
    return e;
  }
  std::vector<std::string> names;
  // An error while advancing ends the listing early and keeps the entries gathered so far; it is
  // not reported.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    names.push_back(it->path().filename().string());
  }
  // Entries are visited in sorted order, so the order of files and the first error met do not
  // depend on how the file system lists them.
  std::sort(names.begin(), names.end());
  for (const std::string& entry : names) {
    const fs::path path = dir / entry;
    struct stat st;
    // stat follows symbolic links, so a link counts as whatever it points to, and a link that
    // resolves to nothing is skipped.
    if (::stat(path.c_str(), &st) != 0) continue;   // a dangling link is no file
    const std::string name = prefix.empty() ? entry : prefix + "/" + entry;
    if (S_ISDIR(st.st_mode)) {
      const DirId id{st.st_dev, st.st_ino};
      // A directory already on the current path down is skipped, which ends link cycles. The same
      // directory reached again through a sibling branch is still walked.
      if (std::find(ancestors.begin(), ancestors.end(), id) != ancestors.end()) continue;
      ancestors.push_back(id);
      if (auto e = walk(path, name, ancestors, out)) return e;
      // Leaving the directory removes it from the path, so sibling branches see only their own
      // ancestors.
      ancestors.pop_back();
    } else if (S_ISREG(st.st_mode) && ends_with_j2(entry)) {
      Source s;
      s.name = name;
      if (auto e = read_file(path, name, s.text)) return e;
      out.push_back(std::move(s));
    }
  }
  return std::nullopt;
}

}  // namespace

Result<std::vector<Source>> load_directory(const std::filesystem::path& dir) {
  std::vector<Source> out;
  struct stat st;
  // A missing root or one that is not a directory is not an error; the result is then an empty
  // list.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return out;
  // The root itself starts the ancestor list, so a link back to it is not followed.
  std::vector<DirId> ancestors{{st.st_dev, st.st_ino}};
  if (auto e = walk(dir, "", ancestors, out)) return *e;
  // Sorted again by full name because the walk orders entries within each directory. Directory "a"
  // is entered before the file "a.j2" (since "a" < "a.j2"), but "a.j2" sorts before "a/x.j2"
  // because '.' precedes '/'.
  std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.name < b.name; });
  return out;
}

}  // namespace tessar::tmpl
