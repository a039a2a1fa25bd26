/*
 * Turns the raw bytes of an input file into UTF-8 text with ICU. decode strips a byte-order mark
 * found by byte_order_mark and returns well-formed UTF-8 as it is, checked by is_utf8. Any other
 * text gets a character-set name from detect and goes through an ICU converter to UTF-16 and then
 * to UTF-8. ICU handles sit in unique_ptr with closers, and failures come back as one of two fixed
 * texts rather than as exceptions.
 */
#include "charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucsdet.h>
#include <unicode/ustring.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace tessar_cli::charset {

namespace {

constexpr const char* kEncodeFailed = "Encode failed";
constexpr const char* kDecodeFailed = "Decode failed";

// Deleters for std::unique_ptr, so that each early return below closes the ICU detector or
// converter it opened.
struct DetectorCloser {
    void operator()(UCharsetDetector* d) const { ucsdet_close(d); }
};
struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

// Works through one sequence at a time. An ASCII byte stands alone; a lead byte fixes the length
// and the allowed range of the second byte; each later byte must match 10xxxxxx. For example, E0
// 80 80 fails because after E0 the second byte must lie in A0..BF. C0, C1 and F5..FF are never
// lead bytes, and empty input gives true.
bool is_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;       // no overlongs
            if (c == 0xED) hi = 0x9F;       // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;       // no overlongs
            if (c == 0xF4) hi = 0x8F;       // nothing above U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is rejected; since i < n here, n - i cannot
        // wrap.
        if (n - i < len) return false;
        if (p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

std::string detect(std::string_view bytes) {
    // ICU takes the length as int32_t, so longer input gets the empty name, which decode treats as
    // a failure.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> det(ucsdet_open(&status));
    if (U_FAILURE(status)) return {};
    ucsdet_setText(det.get(), bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return {};
    const UCharsetMatch* match = ucsdet_detect(det.get(), &status);
    if (U_FAILURE(status) || match == nullptr) return {};
    const char* name = ucsdet_getName(match, &status);
    if (U_FAILURE(status) || name == nullptr) return {};
    return name;
}

std::optional<ByteOrderMark> byte_order_mark(std::string_view bytes) {
    using namespace std::string_view_literals;
    // UTF-32LE before UTF-16LE: its mark begins with the other's.
    static constexpr struct {
        std::string_view mark;
        std::string_view label;
    } kMarks[] = {
        {"\xEF\xBB\xBF"sv, "UTF-8"},     {"\xFF\xFE\0\0"sv, "UTF-32LE"}, {"\0\0\xFE\xFF"sv, "UTF-32BE"},
        {"\xFF\xFE"sv, "UTF-16LE"}, {"\xFE\xFF"sv, "UTF-16BE"},
    };
    for (const auto& m : kMarks) {
        if (bytes.substr(0, m.mark.size()) == m.mark) return ByteOrderMark{m.label, m.mark.size()};
    }
    return std::nullopt;
}

Decoded decode(std::string_view bytes) {
    // A byte-order mark names the encoding and is no part of the text.
    std::string label;
    if (const auto mark = byte_order_mark(bytes)) {
        bytes.remove_prefix(mark->length);
        label = mark->label;
    }
    // A UTF-16 or UTF-32 mark skips both the UTF-8 check and detection and opens that converter
    // directly; a UTF-8 mark over invalid bytes falls through to detection of the rest.
    if ((label.empty() || label == "UTF-8") && is_utf8(bytes)) return Decoded{std::string(bytes), {}};

    if (label.empty() || label == "UTF-8") label = detect(bytes);
    if (label.empty()) return Decoded{{}, kEncodeFailed};

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open(label.c_str(), &status));
    if (U_FAILURE(status) || !conv) return Decoded{{}, kEncodeFailed};

    // Malformed and unmappable input is skipped rather than replaced.
    ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_SKIP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return Decoded{{}, kDecodeFailed};

    // Every input byte yields at most two UTF-16 units; convert in one pass
    // into a buffer of that bound, then to UTF-8.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX / 2 - 1)) return Decoded{{}, kDecodeFailed};
    // The limit above keeps the buffer size within int32_t: at most INT32_MAX / 2 - 1 bytes gives
    // at most INT32_MAX - 1 units. For 10 bytes the buffer holds 22 units.
    std::vector<UChar> wide(bytes.size() * 2 + 2);
    const int32_t wlen = ucnv_toUChars(conv.get(), wide.data(), static_cast<int32_t>(wide.size()), bytes.data(),
                                       static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return Decoded{{}, kDecodeFailed};

    int32_t ulen = 0;
    status = U_ZERO_ERROR;
    // This preflight call has no buffer and only measures the UTF-8 length, so its
    // U_BUFFER_OVERFLOW_ERROR is expected. The status is reset before the next call.
    u_strToUTF8(nullptr, 0, &ulen, wide.data(), wlen, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return Decoded{{}, kDecodeFailed};
    std::string out(static_cast<std::size_t>(ulen), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), ulen, &ulen, wide.data(), wlen, &status);
    if (U_FAILURE(status)) return Decoded{{}, kDecodeFailed};
    // The second call fills exactly ulen bytes and leaves no room for a terminator, which ICU
    // reports as a warning, not a failure.
    out.resize(static_cast<std::size_t>(ulen));
    return Decoded{std::move(out), {}};
}

}  // namespace tessar_cli::charset
