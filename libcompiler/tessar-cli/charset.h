// Character-set detection and decoding of ASN.1 input files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessar_cli::charset {

// Outcome of decoding one file's bytes. On success `text` holds UTF-8 and
// `failure` is empty; otherwise `failure` is "Encode failed" (no decoder for
// the detected character set) or "Decode failed" (the decoder gave up).
struct Decoded {
    std::string text;
    std::string failure;

    bool ok() const { return failure.empty(); }
};

// True when `bytes` is well-formed UTF-8 (no overlongs, no surrogates, nothing
// above U+10FFFF).
bool is_utf8(std::string_view bytes);

// The name of the character set that statistical detection over the whole
// content finds, or an empty text when nothing matches.
std::string detect(std::string_view bytes);

// The encoding that a byte-order mark at the start of `bytes` names (an ICU
// converter name: "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE")
// and the mark's length in bytes, or none.
struct ByteOrderMark {
    std::string_view label;
    std::size_t length;
};
std::optional<ByteOrderMark> byte_order_mark(std::string_view bytes);

// A byte-order mark is dropped and names the encoding of the rest. Well-formed
// UTF-8 is returned unchanged. Anything else is run through the detector and
// converted from the detected set; malformed byte sequences are dropped, not
// replaced.
Decoded decode(std::string_view bytes);

}  // namespace tessar_cli::charset
