// The `xmlc` back end: the codec tables as codec_tables.xml, and the user's
// containers file kept in step with the descriptor ids of each compilation.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
#include "command_line.h"
#include "tessar-log/result.h"

namespace tessar_log {
class DebugWriter;
}

namespace pugi {
class xml_document;
}

namespace tessar_cli::xmlc {

// One end of a container: a type of one protocol, by descriptor id and name.
struct TypeDesc {
    std::string protocol;  // compared with export names
    std::uint16_t id = 0;
    std::string name;      // the ASN.1 type name
    std::optional<std::uint32_t> value;
};

struct Container {
    TypeDesc src;
    TypeDesc dst;
    std::optional<TypeDesc> condition;
};

struct Containers {
    std::vector<Container> list;  // document order, never empty
};

void debug_fmt(tessar_log::DebugWriter& w, const TypeDesc& t);
void debug_fmt(tessar_log::DebugWriter& w, const Container& c);
void debug_fmt(tessar_log::DebugWriter& w, const Containers& c);

// Which end of a container an entry is.
enum class End : std::uint8_t { Src, Dst, Condition };

// The containers file as read: the model above, and the parsed document it
// came from. Ids are changed in both, so that writing the document back
// keeps everything the model does not hold (the declaration, comments,
// other attributes and elements, their order).
//
// The document element holds the Container elements (its own name is not
// compared); in each, the elements Src, Dst and optionally Condition hold
// the fields protocol, id, name and optionally value, each as an attribute
// or as a child element. Other attributes and elements are ignored. A field
// given twice, a run of Container elements broken by another element, a
// missing field, an id that is no decimal 16-bit number and a value that is
// no decimal 32-bit number are errors.
class ContainersFile {
public:
    ~ContainersFile();
    ContainersFile(ContainersFile&&) noexcept;
    ContainersFile& operator=(ContainersFile&&) noexcept;

    // The file's text (UTF-8); the error says what is wrong and where.
    static tessar::Result<ContainersFile, std::string> parse(std::string_view text);

    const Containers& containers() const { return model_; }
    // Sets the id of one entry in the model and in the document.
    void set_id(std::size_t container, End end, std::uint16_t id);
    // The document with the ids as they are now.
    std::string text() const;

    struct Place;  // where an entry's id stands in the document

private:
    ContainersFile();

    Containers model_;
    std::unique_ptr<pugi::xml_document> doc_;
    std::vector<Place> places_;  // where each entry's id is written, three per container
    bool bom_ = false;   // written back with the byte-order mark it had
    bool crlf_ = false;  // and with its line ends
};

// Writes `bytes` to a temporary file next to `path`, flushes it to the
// disk and renames it over `path` (the target of `path` when that is a
// symbolic link), keeping the old file's permission bits. A file that the
// user may not write, or that has no write bit at all (also for root), is
// not replaced. On failure the old file is untouched, the temporary file is
// gone and the system's error text is returned.
std::optional<std::string> replace_file(const std::string& path, std::string_view bytes);

struct Config final : Backend {
    std::optional<std::string> containers_xml_path;
    // Shared with every generator of the run, so that the ids one
    // compilation updates are the ones the next compilation starts from.
    std::shared_ptr<ContainersFile> containers;
    std::optional<std::string> root_name;  // always absent here

    // Reads and parses the containers file named by --containers; a file
    // that cannot be read or parsed is fatal.
    static std::unique_ptr<Config> from_matches(const Matches& m);

    std::string describe() const override;
    std::unique_ptr<Generator> create_generator(const ExportContext& ctx) const override;
};

class XmlcGenerator final : public Generator {
public:
    XmlcGenerator(const Config& config, const ExportContext& ctx);

    CodecMeta& meta_mut() override { return *meta_; }
    const CodecMeta& meta() const override { return *meta_; }
    tessar::Result<void> add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) override;
    tessar::Result<void> add_values(const std::vector<SpawnedValue>& values, const ExportContext& ctx) override;
    // Keeps the ROOT type name, or forgets it when the file has none.
    void apply_controls(const tessar::ControllerResult& controls) override { root_name_ = controls.root; }
    tessar::Result<void> pre_export() override { return {}; }
    // Updates the container ids of this protocol (a type that no longer
    // exists is fatal), writes codec_tables.xml, and only then rewrites the
    // containers file, when an id changed.
    tessar::Result<void> export_(const ExportContext& ctx) override;

    const std::optional<std::string>& root_name() const { return root_name_; }

private:
    std::string export_name_;
    std::optional<std::string> containers_xml_path_;
    std::shared_ptr<ContainersFile> containers_;
    std::optional<std::string> root_name_;
    std::unique_ptr<CodecMeta> meta_;
};

// Brings the ids of the entries whose protocol is `export_name` up to the
// descriptor ids of `meta`, in document order (Src, Dst, Condition of each
// container), with an Info line per change. An entry naming a type that
// `meta` does not have is fatal. Returns whether an id changed.
bool update_container_ids(ContainersFile& file, const CodecMeta& meta, const std::string& export_name);

}  // namespace tessar_cli::xmlc
