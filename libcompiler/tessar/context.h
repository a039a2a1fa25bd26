#pragma once
// Where one generation writes its files, and the two enumerations that name
// encodings: the command line's method and a descriptor's transfer syntax.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tessar/error.h"

namespace tessar::context {

// The method named by -m/--method.
enum class EncodeMethod : std::uint8_t { Aper = 0, Uper = 1, Eper = 2, Ber = 3 };

// Stored value that stands for "no method".
inline constexpr std::uint8_t kNoEncodeMethod = 4;

// The encoding of one descriptor. Numbered differently from EncodeMethod.
enum class TransferSyntax : std::uint8_t {
    IsoItuTAsn1PerBasicAligned = 0,
    IsoItuTAsn1PerBasicUnaligned = 1,
    ZentorTlv = 2,
    ZentorEper = 3,
    IsoItuTAsn1Ber = 4,
};

const char* transfer_syntax_name(TransferSyntax t);
const char* encode_method_name(EncodeMethod m);

// "aper", "uper", "eper", "ber" exactly; any other word is logged at Error
// and yields none.
std::optional<EncodeMethod> method_from_name(std::string_view word);

class ExportContext {
public:
    ExportContext(std::string name, std::filesystem::path dir, EncodeMethod method)
        : name(std::move(name)), dir(std::move(dir)), method(method) {}

    std::string name;
    std::filesystem::path dir;
    EncodeMethod method;

    // Writes `data` to `file` inside `dir`, creating or truncating it.
    Result<void, Error> write(const std::string& file, std::string_view data) const;
    // `dir` joined with `file`; empty when the path is not valid UTF-8.
    std::string path_text(const std::string& file) const;
    // `dir` as text; empty when it is not valid UTF-8.
    std::string dir_text() const;
};

}  // namespace tessar::context
