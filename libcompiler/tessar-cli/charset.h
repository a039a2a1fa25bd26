// Character-set detection and decoding of ASN.1 input files.
#pragma once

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

// Well-formed UTF-8 is returned unchanged. Anything else is run through the
// detector and converted from the detected set; malformed byte sequences are
// dropped, not replaced.
Decoded decode(std::string_view bytes);

}  // namespace tessar_cli::charset
