/*
 * Gives the printable names of both encoding enumerations, turns a command-line word into an
 * EncodeMethod, and lets an ExportContext write files under its directory. Each path is first
 * checked as strict UTF-8: `write` refuses a failing path with a logged InvalidPathString, and
 * `path_text` and `dir_text` return an empty string for it.
 */
#include "tessar/context.h"

#include <fstream>

#include "tessar-log/log.h"

namespace tessar::context {

namespace {

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            // Stray continuation bytes (10xxxxxx) and lead bytes from 0xF8 upward start no
            // sequence.
            return false;
        }
        // A lead needing `n` continuation bytes needs `n + 1` bytes left, so a sequence cut off by
        // the end fails.
        if (s.size() - i <= n) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Each length has a smallest code point it may carry, so an overlong form such as a
        // two-byte encoding of a value below 0x80 fails, as do surrogates and values past
        // 0x10FFFF.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

const char* transfer_syntax_name(TransferSyntax t) {
    switch (t) {
    case TransferSyntax::IsoItuTAsn1PerBasicAligned: return "IsoItuTAsn1PerBasicAligned";
    case TransferSyntax::IsoItuTAsn1PerBasicUnaligned: return "IsoItuTAsn1PerBasicUnaligned";
    case TransferSyntax::ZentorTlv: return "ZentorTlv";
    case TransferSyntax::ZentorEper: return "ZentorEper";
    case TransferSyntax::IsoItuTAsn1Ber: return "IsoItuTAsn1Ber";
    }
    return "?";
}

const char* encode_method_name(EncodeMethod m) {
    switch (m) {
    case EncodeMethod::Aper: return "Aper";
    case EncodeMethod::Uper: return "Uper";
    case EncodeMethod::Eper: return "Eper";
    case EncodeMethod::Ber: return "Ber";
    }
    return "?";
}

std::optional<EncodeMethod> method_from_name(std::string_view word) {
    if (word == "aper") return EncodeMethod::Aper;
    if (word == "uper") return EncodeMethod::Uper;
    if (word == "eper") return EncodeMethod::Eper;
    if (word == "ber") return EncodeMethod::Ber;
    // Matching is case- and space-sensitive, so "BER" or "aper " are logged and refused; the tests
    // check this log text exactly.
    tessar_log::log(__FILE__, 69, tessar_log::Level::Error,
                    "Unsupported transfer syntax: \"" + std::string(word) + "\"");
    return std::nullopt;
}

Result<void, Error> ExportContext::write(const std::string& file, std::string_view data) const {
    std::filesystem::path path = dir / file;
    const std::string text = path.string();
    // Only the invalid-path error is logged here, and no file is touched when it is returned.
    if (!valid_utf8(text)) return Err{error::log_error_at(Error::InvalidPathString(), __FILE__, 112)};
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Each step runs only while the stream is still good, and close flushes, so an open, write or
    // flush failure all end in FileNotOpened with the full path.
    if (out) out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (out) out.close();
    if (!out) return Err{Error::FileNotOpened(text, "write context to file failed")};
    return {};
}

std::string ExportContext::path_text(const std::string& file) const {
    std::string text = (dir / file).string();
    return valid_utf8(text) ? text : std::string();
}

std::string ExportContext::dir_text() const {
    std::string text = dir.string();
    return valid_utf8(text) ? text : std::string();
}

}  // namespace tessar::context
