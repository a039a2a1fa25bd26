/*
 * Reads a containers XML file into a list of Container entries, each with Src, Dst and an optional
 * Condition type description. It keeps the parsed document so that ids can be rewritten in place,
 * and it can write the file back. ContainersFile::parse refuses entity references the reader
 * cannot keep, parses with pugixml, and then uses Reader to check the Container elements and each
 * end's protocol, id, name and value fields. While reading, it records where each id stands, in
 * slots indexed container*3 + end. XmlcGenerator collects types and values into CodecMeta. Its
 * export_ step updates container ids from the codec descriptions, renders codec_tables.xml, and
 * only then replaces the containers file if an id changed.
 */
#include "xcompiler/xmlc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>

#include "charset.h"
#include "fatal.h"
#include "tessar-log/debug.h"
#include "tessar-log/log.h"
#include "tessar/renderer.h"
#include "xcompiler/render.h"

namespace tessar_cli::xmlc {

namespace fs = std::filesystem;

// Used by Config::describe; the three overloads nest, so a Containers record prints its list of
// Container records, and each of those prints its TypeDesc records.
void debug_fmt(tessar_log::DebugWriter& w, const TypeDesc& t) {
    w.begin_record("TypeDesc");
    w.field("protocol", t.protocol);
    w.field("id", t.id);
    w.field("name", t.name);
    w.field("value", t.value);
    w.end_record();
}

void debug_fmt(tessar_log::DebugWriter& w, const Container& c) {
    w.begin_record("Container");
    w.field("src", c.src);
    w.field("dst", c.dst);
    w.field("condition", c.condition);
    w.end_record();
}

void debug_fmt(tessar_log::DebugWriter& w, const Containers& c) {
    w.begin_record("Containers");
    w.field("list", c.list);
    w.end_record();
}

// --- reading ----------------------------------------------------------------

// Where an entry's id stands in the document: an attribute, or the text of
// a child element.
struct ContainersFile::Place {
    // For an entry that was read, exactly one of the two is set: the attribute when the id was
    // given as an attribute, otherwise the element.
    pugi::xml_attribute attribute;
    pugi::xml_node element;
};

namespace {

// The places_ slots of a container follow this order, and set_id indexes them by the End value, so
// Src, Dst and Condition map to 0, 1 and 2.
constexpr std::array<const char*, 3> kEndNames = {"Src", "Dst", "Condition"};

// The entry at one end of a container; none for an absent Condition.
template <class C>
auto entry_at(C& c, End end) -> decltype(&c.src) {
    // For a const container, decltype(&c.src) is a pointer to const, so one template serves both
    // the reading and the writing callers.
    if (end == End::Src) return &c.src;
    if (end == End::Dst) return &c.dst;
    return c.condition ? &*c.condition : nullptr;
}
enum Field : std::size_t { kProtocol, kId, kName, kValue, kFieldCount };
constexpr std::array<const char*, kFieldCount> kFieldNames = {"protocol", "id", "name", "value"};

// Everything the reader sees; only the line ends stay as they are, so that a
// file written with CR LF is written back with them.
constexpr unsigned kParseFlags = (pugi::parse_full | pugi::parse_ws_pcdata) & ~pugi::parse_eol;

std::string position_text(std::string_view text, std::ptrdiff_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; offset >= 0 && i < static_cast<std::size_t>(offset) && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool starts_with_at(std::string_view text, std::size_t pos, std::string_view what) {
    // pos must not exceed text.size(), or substr throws; a match cut off by the end of the text
    // compares unequal.
    return text.substr(pos, what.size()) == what;
}

// An entity reference the reader cannot keep: where it starts, and whether
// the document type declares it.
struct UnkeptEntity {
    std::size_t offset;
    bool declared;
};

// The names the internal subset `dtd` declares as general entities
// (<!ENTITY name ...>; parameter entities, <!ENTITY % name ...>, are not
// referenced in the content).
std::vector<std::string_view> declared_entities(std::string_view dtd) {
    std::vector<std::string_view> names;
    for (std::size_t at = dtd.find("<!ENTITY"); at != std::string_view::npos; at = dtd.find("<!ENTITY", at + 1)) {
        // 8 is the length of "<!ENTITY"; the name starts after any white space.
        std::size_t i = at + 8;
        while (i < dtd.size() && std::isspace(static_cast<unsigned char>(dtd[i]))) ++i;
        if (i < dtd.size() && dtd[i] == '%') continue;
        const std::size_t start = i;
        while (i < dtd.size() && !std::isspace(static_cast<unsigned char>(dtd[i])) && dtd[i] != '>') ++i;
        // The name runs up to white space or '>', so a declaration with no name adds an empty
        // name.
        names.push_back(dtd.substr(start, i - start));
    }
    return names;
}

// The first entity reference that is neither one of the five the XML
// standard declares nor a character reference, outside comments, CDATA
// sections, processing instructions and the document type. The XML reader
// does not expand entities of the document type either: it would keep such
// a reference as text and escape its ampersand when the file is written
// back, so such a file is refused instead.
std::optional<UnkeptEntity> unkept_entity(std::string_view text) {
    std::vector<std::string_view> declared;
    std::size_t i = 0;
    // Moves i just past the next occurrence of `end` at or after i, or to the end of the text if
    // there is none, so an unclosed comment ends the scan.
    auto skip_past = [&](std::string_view end) {
        const std::size_t at = text.find(end, i);
        i = at == std::string_view::npos ? text.size() : at + end.size();
    };
    while (i < text.size()) {
        if (starts_with_at(text, i, "<!--")) {
            skip_past("-->");
        } else if (starts_with_at(text, i, "<![CDATA[")) {
            skip_past("]]>");
        } else if (starts_with_at(text, i, "<?")) {
            skip_past("?>");
        } else if (starts_with_at(text, i, "<!DOCTYPE")) {
            // An internal subset exists only when a '[' comes before the DOCTYPE's first '>'. Its
            // names are collected before any later content is scanned, so `declared` is complete
            // when the references are checked.
            const std::size_t bracket = text.find('[', i);
            const std::size_t close = text.find('>', i);
            if (bracket < close) {
                i = bracket;
                // The subset runs up to the first ']'. The following skip_past(">") then moves i
                // past the end of the DOCTYPE.
                skip_past("]");
                const auto subset = text.substr(bracket, i - bracket);
                for (std::string_view name : declared_entities(subset)) declared.push_back(name);
            }
            skip_past(">");
        } else if (text[i] == '&') {
            std::size_t end = i + 1;
            // A name may hold letters, digits, '_', ':', '-' and '.'. A character reference such
            // as "&#38;" stops at '#', leaves the name empty and passes, as does a bare '&'.
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                         text[end] == ':' || text[end] == '-' || text[end] == '.')) {
                ++end;
            }
            const std::string_view name = text.substr(i + 1, end - i - 1);
            if (end < text.size() && text[end] == ';' && !name.empty() && name != "amp" && name != "lt" &&
                name != "gt" && name != "quot" && name != "apos") {
                return UnkeptEntity{i, std::find(declared.begin(), declared.end(), name) != declared.end()};
            }
            // Only the ampersand is stepped over, so the scan carries on through the name.
            ++i;
        } else {
            ++i;
        }
    }
    return std::nullopt;
}

// A decimal number in the range of T, digits only.
template <class T>
std::optional<T> decimal(std::string_view text) {
    T out{};
    // Requiring a leading digit and a full consumption by from_chars refuses "", " 5", "+5" and
    // "5x". A value outside T, such as "65536" for uint16_t, fails with result_out_of_range.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return out;
}

std::string_view trimmed(std::string_view s) {
    // Strips blanks, tabs, CR and LF from both ends; text made only of white space gives an empty
    // view.
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

template <std::size_t N>
int index_of(const std::array<const char*, N>& names, const char* name) {
    // Compares with strcmp, so case matters; returns -1 when the name is not in the list.
    for (std::size_t i = 0; i < N; ++i) {
        if (std::strcmp(names[i], name) == 0) return static_cast<int>(i);
    }
    return -1;
}

// Builds the model from the parsed document; the first fault ends it.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::string error;

    bool fail(pugi::xml_node at, const std::string& what) {
        // Returns false so that callers can write `return fail(...)`; only the latest message is
        // kept.
        error = what + " (" + position_text(text_, at.offset_debug()) + ")";
        return false;
    }

    bool read_root(pugi::xml_node root, Containers& out, std::vector<pugi::xml_node>& end_nodes) {
        if (root.attribute("Container")) return fail(root, "`Container` is an attribute; it must be an element");
        // Container elements must form one unbroken run. Other elements before the first Container
        // are allowed, because run_ended stays false while the list is empty. An element after a
        // Container sets run_ended, and a later Container then fails.
        bool run_ended = false;
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element) continue;
            if (std::strcmp(child.name(), "Container") != 0) {
                run_ended = !out.list.empty();
                continue;
            }
            if (run_ended) {
                return fail(child, "duplicate field `Container`: Container elements broken by another element");
            }
            std::array<pugi::xml_node, 3> ends;
            // number is 1-based and only labels messages; ends stays null for fields that are
            // absent.
            if (!read_container(child, out.list.size() + 1, ends)) return false;
            // Only an empty Container is added here. parse fills it later from end_nodes, which
            // holds three nodes per container in Src, Dst, Condition order, with a null node for
            // an absent Condition.
            out.list.emplace_back();
            end_nodes.insert(end_nodes.end(), ends.begin(), ends.end());
        }
        if (out.list.empty()) return fail(root, "missing field `Container`");
        return true;
    }

    bool read_container(pugi::xml_node node, std::size_t number, std::array<pugi::xml_node, 3>& ends) {
        const std::string label = "Container " + std::to_string(number) + ": ";
        for (pugi::xml_attribute a : node.attributes()) {
            if (index_of(kEndNames, a.name()) >= 0) {
                return fail(node, label + "`" + a.name() + "` is an attribute; it must be an element");
            }
        }
        // Unknown child elements are ignored; each end may appear at most once.
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            const int end = index_of(kEndNames, child.name());
            if (end < 0) continue;
            if (ends[end]) return fail(child, label + "duplicate field `" + child.name() + "`");
            ends[end] = child;
        }
        // Only Src and Dst are required; Condition may be left null.
        for (int end : {0, 1}) {
            if (!ends[end]) return fail(node, label + "missing field `" + kEndNames[end] + "`");
        }
        return true;
    }

    bool read_type_desc(pugi::xml_node node, const std::string& label, TypeDesc& out,
                        ContainersFile::Place& place) {
        std::array<pugi::xml_attribute, kFieldCount> attributes;
        std::array<pugi::xml_node, kFieldCount> elements;
        auto duplicate = [&](const char* name) { return fail(node, label + "duplicate field `" + name + "`"); };
        // A field may be given as an attribute or as a child element, but not twice and not both
        // ways.
        for (pugi::xml_attribute a : node.attributes()) {
            const int f = index_of(kFieldNames, a.name());
            if (f < 0) continue;
            if (attributes[f]) return duplicate(a.name());
            attributes[f] = a;
        }
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element) continue;
            const int f = index_of(kFieldNames, child.name());
            if (f < 0) continue;
            if (attributes[f] || elements[f]) return duplicate(child.name());
            elements[f] = child;
        }
        std::array<std::string, kFieldCount> texts;
        for (std::size_t f = 0; f < kFieldCount; ++f) {
            if (attributes[f]) {
                texts[f] = attributes[f].value();
            } else if (elements[f]) {
                std::string text;
                // The element's text is its text and CDATA pieces joined, with comments and
                // processing instructions skipped, and then trimmed. For example,
                // <id>1<!--c-->2</id> reads as "12".
                for (pugi::xml_node part : elements[f].children()) {
                    if (part.type() == pugi::node_element) {
                        return fail(part, label + "field `" + kFieldNames[f] + "` must be a text");
                    }
                    if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) text += part.value();
                }
                texts[f] = trimmed(text);
            } else if (f != kValue) {
                return fail(node, label + "missing field `" + kFieldNames[f] + "`");
            }
        }
        // Attribute values are not trimmed, so id=" 7" is refused, while <id> 7 </id> reads as 7.
        const auto id = decimal<std::uint16_t>(texts[kId]);
        if (!id) return fail(node, label + "id \"" + texts[kId] + "\" is no decimal number from 0 to 65535");
        out.protocol = texts[kProtocol];
        out.id = *id;
        out.name = texts[kName];
        // Whether value is present decides this, not its text, so an empty <value/> gives "" and
        // is refused.
        if (attributes[kValue] || elements[kValue]) {
            out.value = decimal<std::uint32_t>(texts[kValue]);
            if (!out.value) {
                return fail(node, label + "value \"" + texts[kValue] + "\" is no decimal number from 0 to 4294967295");
            }
        }
        // Records where the id stands, so that set_id can rewrite it in the document.
        place.attribute = attributes[kId];
        place.element = elements[kId];
        return true;
    }

private:
    std::string_view text_;
};

}  // namespace

// The document sits behind a pointer, so moving a ContainersFile leaves the document in place and
// the node handles in places_ stay usable.
ContainersFile::ContainersFile() : doc_(std::make_unique<pugi::xml_document>()) {}
ContainersFile::~ContainersFile() = default;
ContainersFile::ContainersFile(ContainersFile&&) noexcept = default;
ContainersFile& ContainersFile::operator=(ContainersFile&&) noexcept = default;

tessar::Result<ContainersFile, std::string> ContainersFile::parse(std::string_view text) {
    ContainersFile file;
    if (const auto entity = unkept_entity(text)) {
        const std::size_t at = entity->offset;
        // The message quotes the reference from '&' through the ';' that the scan found, such as
        // "&foo;".
        const std::string reference(text.substr(at, text.find(';', at) - at + 1));
        return tessar::Err{(entity->declared ? "DTD entities are not supported: " + reference
                                             : "undeclared entity " + reference) +
                           " (" + position_text(text, static_cast<std::ptrdiff_t>(at)) + ")"};
    }
    const pugi::xml_parse_result parsed =
        file.doc_->load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
    if (!parsed) {
        return tessar::Err{std::string(parsed.description()) + " (" + position_text(text, parsed.offset) + ")"};
    }
    file.bom_ = text.substr(0, 3) == "\xEF\xBB\xBF";
    // Any CR LF anywhere in the text makes text() end its top-level lines with CR LF.
    file.crlf_ = text.find("\r\n") != std::string_view::npos;

    Reader reader(text);
    std::vector<pugi::xml_node> ends;
    // If there is no root element, document_element gives a null node, and read_root reports a
    // missing Container.
    if (!reader.read_root(file.doc_->document_element(), file.model_, ends)) return tessar::Err{reader.error};
    // Three slots per container, matching ends; the slot of an absent Condition stays empty.
    file.places_.resize(ends.size());
    for (std::size_t i = 0; i < file.model_.list.size(); ++i) {
        Container& c = file.model_.list[i];
        const std::string label = "Container " + std::to_string(i + 1) + ": ";
        TypeDesc* targets[3] = {&c.src, &c.dst, nullptr};
        // condition is filled only when a Condition element exists, so the model keeps absent
        // conditions as none.
        if (ends[i * 3 + 2]) targets[2] = &c.condition.emplace();
        for (std::size_t e = 0; e < 3; ++e) {
            if (!targets[e]) continue;
            if (!reader.read_type_desc(ends[i * 3 + e], label + kEndNames[e] + ": ", *targets[e],
                                       file.places_[i * 3 + e])) {
                return tessar::Err{reader.error};
            }
        }
    }
    return file;
}

void ContainersFile::set_id(std::size_t container, End end, std::uint16_t id) {
    // An out-of-range container throws through at(), and a container without a Condition ignores a
    // Condition update. The model and the document are both updated, so text() writes the new id.
    TypeDesc* target = entry_at(model_.list.at(container), end);
    if (!target) return;
    target->id = id;
    Place& place = places_[container * 3 + static_cast<std::size_t>(end)];
    if (place.attribute) {
        // Writes the id in decimal, replacing the attribute value.
        place.attribute.set_value(static_cast<unsigned>(id));
    } else {
        // The reader joined every text piece of the element; the new id
        // replaces them all.
        std::vector<pugi::xml_node> pieces;
        for (pugi::xml_node part : place.element.children()) {
            if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata) pieces.push_back(part);
        }
        for (pugi::xml_node part : pieces) place.element.remove_child(part);
        // For example, <id>1<!--c-->2</id> set to 7 becomes <id><!--c-->7</id>: comments stay, and
        // the new text comes last.
        place.element.append_child(pugi::node_pcdata).set_value(std::to_string(id).c_str());
    }
}

std::string ContainersFile::text() const {
    std::ostringstream out;
    if (bom_) out << "\xEF\xBB\xBF";
    // The reader keeps no white space between the top-level nodes; one line
    // end each stands in for it.
    for (pugi::xml_node node : doc_->children()) {
        // format_raw adds no indentation or line ends, so the content keeps the white space that
        // the parser kept.
        node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
        out << (crlf_ ? "\r\n" : "\n");
    }
    return out.str();
}

// --- writing ----------------------------------------------------------------

std::optional<std::string> replace_file(const std::string& path, std::string_view bytes) {
    // Writes the bytes to a temporary file in the target's folder, syncs it and renames it over
    // the target; returns the error text, or nothing on success. A symbolic link is resolved
    // first, so the file it points to is replaced, not the link.
    fs::path target(path);
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        target = fs::canonical(target, ec);
        if (ec) return ec.message();
    }
    fs::path dir = target.parent_path();
    // The temporary file is made in the same folder, so that rename stays within one file system.
    if (dir.empty()) dir = ".";

    // The rename would replace a file that may not be written as long as its
    // folder may be: such a file stays. A file without any write bit counts
    // as read-only also for root, whom access() lets write anything.
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        return std::string(std::strerror(EACCES));
    }

    // For example, "/a/b.xml" gives "/a/.b.xml.XXXXXX", and mkostemp replaces the X's with a
    // unique suffix.
    std::string temp = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return std::string(std::strerror(errno));

    // Closes the descriptor if it is still open and removes the temporary file, so a failed call
    // leaves the target as it was.
    auto fail = [&](int err) -> std::optional<std::string> {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return std::string(std::strerror(err));
    };

    // The new file gets the old one's permission bits (mkstemp makes 0600).
    mode_t mode;
    if (exists) {
        // Copies the permission bits together with the set-id and sticky bits; the owner is not
        // copied.
        mode = st.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is restored at once; a mask of 022 gives
        // 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(errno);

    std::size_t done = 0;
    // Handles short writes by looping. An interrupted write is retried, and a write of zero bytes
    // is treated as EIO.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(n < 0 ? errno : EIO);
        done += static_cast<std::size_t>(n);
    }
    // The data reaches the disk before the name points to it.
    if (::fsync(fd) != 0) return fail(errno);
    const int closed = ::close(fd);
    // fd is cleared before checking the result, so fail does not close the descriptor a second
    // time.
    fd = -1;
    if (closed != 0) return fail(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);

    // The rename reaches the disk with the directory. Some file systems
    // refuse to sync a directory; the file is in place by then either way.
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return std::nullopt;
}

// --- back end ---------------------------------------------------------------

namespace {

// The whole file, or the system's error text.
tessar::Result<std::string, std::string> read_file(const std::string& path) {
    // Binary mode keeps CR LF and a BOM as they are, for parse to detect.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return tessar::Err{std::string(std::strerror(errno))};
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    // errno is read right after the failed fread, before fclose can change it.
    const int err = std::ferror(f) ? errno : 0;
    std::fclose(f);
    if (err != 0) return tessar::Err{std::string(std::strerror(err))};
    return text;
}

}  // namespace

std::unique_ptr<Config> Config::from_matches(const Matches& m) {
    // Without a containers option, the Config has no containers. Read errors, text that is not
    // UTF-8 and parse errors each end the run through TESSAR_FATAL, in that order.
    auto c = std::make_unique<Config>();
    const auto path = m.value_of("containers");
    if (!path) return c;
    auto text = read_file(*path);
    if (!text) TESSAR_FATAL("Failed to open container file " + *path + ": " + text.error());
    if (!charset::is_utf8(text.value())) {
        TESSAR_FATAL("Failed to open container file " + *path + ": stream did not contain valid UTF-8");
    }
    auto file = ContainersFile::parse(text.value());
    if (!file) TESSAR_FATAL("Failed to parse container file " + file.error());
    // The path and the file are set together; export_ relies on the path whenever containers is
    // set.
    c->containers_xml_path = path;
    c->containers = std::make_shared<ContainersFile>(std::move(file).value());
    return c;
}

std::string Config::describe() const {
    std::string out;
    tessar_log::DebugWriter w(out);
    w.begin_record("Config");
    w.field("containers_xml_path", containers_xml_path);
    w.field("containers");
    // Prints Some(...) with the container list, or None.
    if (containers) {
        w.begin_tuple("Some");
        w.element(containers->containers());
        w.end_tuple();
    } else {
        w.raw("None");
    }
    w.field("root_name", root_name);
    w.end_record();
    return out;
}

std::unique_ptr<Generator> Config::create_generator(const ExportContext& ctx) const {
    return std::make_unique<XmlcGenerator>(*this, ctx);
}

XmlcGenerator::XmlcGenerator(const Config& c, const ExportContext& ctx)
    : export_name_(ctx.name),
      containers_xml_path_(c.containers_xml_path),
      containers_(c.containers),
      root_name_(c.root_name),
      meta_(CodecMeta::create()) {}

tessar::Result<void> XmlcGenerator::add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) {
    return meta_->run_type_passes(types, ctx.method);
}

tessar::Result<void> XmlcGenerator::add_values(const std::vector<SpawnedValue>& values, const ExportContext&) {
    return meta_->build_values(values);
}

bool update_container_ids(ContainersFile& file, const CodecMeta& meta, const std::string& export_name) {
    // Only ends whose protocol equals the export name are checked. A name missing from the codec
    // descriptions is fatal. For example, an entry with id 5 whose description has id 9 logs "5 ->
    // 9" and is rewritten.
    bool changed = false;
    for (std::size_t i = 0; i < file.containers().list.size(); ++i) {
        for (End end : {End::Src, End::Dst, End::Condition}) {
            const TypeDesc* entry = entry_at(file.containers().list[i], end);
            if (!entry || entry->protocol != export_name) continue;
            const tessar::meta::CodecDesc* desc = meta.find_desc(entry->name);
            if (!desc) TESSAR_FATAL("Container type " + entry->name + " not found.");
            if (desc->id == entry->id) continue;
            TESSAR_LOG(Info, "Container type's id changes: " + std::to_string(entry->id) + " -> " +
                                 std::to_string(desc->id) + ". Name: " + desc->name);
            file.set_id(i, end, desc->id);
            changed = true;
        }
    }
    return changed;
}

tessar::Result<void> XmlcGenerator::export_(const ExportContext& ctx) {
    // Before any file: a container naming a type that is gone stops the run.
    const bool ids_changed = containers_ && update_container_ids(*containers_, *meta_, export_name_);

    auto renderer = tessar::Renderer::create(tessar::method_code(ctx.method), export_name_, *meta_);
    if (!renderer) return tessar::Err{std::move(renderer).error()};
    if (root_name_) {
        // The root is set only when the type is among the renderer's known types; otherwise a
        // warning is logged.
        if (renderer->ordered_map().count(*root_name_) != 0) {
            renderer->set_root(*root_name_);
        } else {
            TESSAR_LOG(Warn, "ROOT type " + *root_name_ + " not found; the root id stays 0");
        }
    }
    tessar::json::Value context = renderer->to_json();
    // A render failure returns here, before the containers file is touched.
    if (auto written = cc::render_to_file(context, ctx, "xmlc-tab.j2", "codec_tables.xml"); !written) {
        return written;
    }

    // Only after the tables are written, and only when an id changed.
    if (ids_changed) {
        // A failed replacement stops the run after the tables were written; replace_file has
        // already removed its temporary file.
        if (auto failure = replace_file(*containers_xml_path_, containers_->text())) {
            TESSAR_LOG(Error, "Failed to write container file " + *containers_xml_path_ + ": " + *failure);
            unrecoverable_stop("Failed to update containers.");
        }
    }
    return {};
}

}  // namespace tessar_cli::xmlc
