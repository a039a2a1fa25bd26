// Decoding of input files in other character sets. The non-UTF-8 inputs are
// produced with the C library's iconv, independently of the decoder under test.
#include "charset.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// Produces test input independently of the decoder. An empty result means iconv could not open or
// convert, and the tests reject that with ASSERT_FALSE on empty.
std::string convert_with_libc(const std::string& utf8, const char* to) {
    iconv_t cd = iconv_open(to, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    // Four bytes per input byte plus 16 leaves room for one iconv call to finish, so no loop over
    // E2BIG is needed.
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inleft = utf8.size();
    char* o = out.data();
    size_t oleft = out.size();
    const size_t r = iconv(cd, &in, &inleft, &o, &oleft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return {};
    // Shrinks the buffer to the bytes written, since oleft is what stayed unused.
    out.resize(out.size() - oleft);
    return out;
}

// Non-ASCII text appears only in comments; the module lines themselves are ASCII.
const std::string kChineseModule =
    "-- 这是一个中文注释，说明消息的结构和用途。\n"
    "Test DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
    "-- 整数类型的取值范围，用于测试字符集的检测与转换\n"
    "A ::= INTEGER (0..255) -- 取值范围\n"
    "END\n";

const std::string kFrenchModule =
    "-- Données générales du protocole: café, naïve, déjà vu, élève, à bientôt\n"
    "Test DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
    "-- Séquence réservée à l'équipe, définie pour les tests de décodage\n"
    "A ::= INTEGER -- première valeur déclarée\n"
    "END\n";

// Valid UTF-8, the empty text included, comes back byte for byte.
TEST(Charset, ValidUtf8IsTakenAsIs) {
    for (const std::string& s : {std::string{}, std::string("A ::= INTEGER\n"), kChineseModule, kFrenchModule}) {
        const auto d = tessar_cli::charset::decode(s);
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(d.text, s);
    }
}

// iconv converts the body with an encoding name that writes no mark, and each case's mark is then
// prefixed by hand. byte_order_mark must name that encoding and report the mark's length, and
// decode must return the original UTF-8 text without the mark.
TEST(Charset, AByteOrderMarkNamesTheEncodingAndIsDropped) {
    struct Case {
        const char* encoding;  // iconv's name, without a mark of its own
        const char* mark;
        std::size_t mark_length;
    };
    // Lengths are given explicitly because some marks contain zero bytes, which would end a C
    // string early.
    const Case cases[] = {
        {"UTF-8", "\xEF\xBB\xBF", 3},        {"UTF-16LE", "\xFF\xFE", 2},         {"UTF-16BE", "\xFE\xFF", 2},
        {"UTF-32LE", "\xFF\xFE\0\0", 4},    {"UTF-32BE", "\0\0\xFE\xFF", 4},
    };
    for (const auto& c : cases) {
        for (const std::string& text : {std::string("A ::= INTEGER\n"), kChineseModule, kFrenchModule}) {
            SCOPED_TRACE(std::string(c.encoding) + ": " + text.substr(0, 20));
            const std::string body = convert_with_libc(text, c.encoding);
            ASSERT_FALSE(body.empty());
            const std::string bytes = std::string(c.mark, c.mark_length) + body;
            const auto mark = tessar_cli::charset::byte_order_mark(bytes);
            ASSERT_TRUE(mark.has_value());
            EXPECT_EQ(mark->label, c.encoding);
            EXPECT_EQ(mark->length, c.mark_length);
            const auto d = tessar_cli::charset::decode(bytes);
            ASSERT_TRUE(d.ok()) << d.failure;
            EXPECT_EQ(d.text, text);
        }
    }
    // Text with no mark gives no match.
    EXPECT_FALSE(tessar_cli::charset::byte_order_mark("A ::= INTEGER\n").has_value());
}

TEST(Charset, Gb18030IsDetectedAndConverted) {
    const std::string bytes = convert_with_libc(kChineseModule, "GB18030");
    ASSERT_FALSE(bytes.empty());
    // The bytes are first shown not to be UTF-8, so decode has to go through detection.
    ASSERT_FALSE(tessar_cli::charset::is_utf8(bytes));
    EXPECT_EQ(tessar_cli::charset::detect(bytes), "GB18030");
    const auto d = tessar_cli::charset::decode(bytes);
    ASSERT_TRUE(d.ok()) << d.failure;
    EXPECT_EQ(d.text, kChineseModule);
}

TEST(Charset, Latin1IsDetectedAndConverted) {
    // Only the round trip is checked here, not the name that detect gives.
    const std::string bytes = convert_with_libc(kFrenchModule, "ISO-8859-1");
    ASSERT_FALSE(bytes.empty());
    ASSERT_FALSE(tessar_cli::charset::is_utf8(bytes));
    const auto d = tessar_cli::charset::decode(bytes);
    ASSERT_TRUE(d.ok()) << d.failure;
    EXPECT_EQ(d.text, kFrenchModule);
}

TEST(Charset, MalformedSequencesAreDropped) {
    // A GB18030 text with a truncated double-byte sequence spliced in: the
    // broken lead byte disappears and the rest survives.
    std::string bytes = convert_with_libc(kChineseModule, "GB18030");
    ASSERT_FALSE(bytes.empty());
    const std::string marker = "A ::= INTEGER";
    const auto at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    bytes.insert(at, "\x81\x0a");  // lead byte followed by a line feed: no valid trail
    const auto d = tessar_cli::charset::decode(bytes);
    ASSERT_TRUE(d.ok()) << d.failure;
    std::string expected = kChineseModule;
    expected.insert(expected.find(marker), "\n");  // only the broken lead byte is gone
    EXPECT_EQ(d.text, expected);
}

TEST(Charset, Utf8Validation) {
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain ascii", true},
        {"\xc3\xa9", true},            // é
        {"\xe4\xb8\xad", true},        // 中
        {"\xf0\x9f\x98\x80", true},    // U+1F600
        {"\xc0\xaf", false},           // overlong '/'
        {"\xe0\x80\xaf", false},       // overlong
        {"\xed\xa0\x80", false},       // surrogate
        {"\xf4\x90\x80\x80", false},   // above U+10FFFF
        {"\xe4\xb8", false},           // truncated at the end
        {"\x80", false},               // stray continuation byte
        {"\xff", false},
    };
    // Each literal ends at its first zero byte; none of these cases contains one.
    for (const auto& c : cases) {
        EXPECT_EQ(tessar_cli::charset::is_utf8(c.bytes), c.valid) << c.bytes;
    }
}

TEST(Charset, ResultIsAlwaysUtf8ForArbitraryBytes) {
    // Whatever the detector makes of random bytes, a successful decode yields
    // well-formed UTF-8 and never reads outside the input.
    unsigned seed = 12345;
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 0 to 299 in steps of 7 modulo 300: round 0 is empty, and round 43 gives
        // 301 % 300 = 1 byte.
        std::string bytes(static_cast<size_t>(round * 7 % 300), '\0');
        for (auto& b : bytes) {
            // The fixed seed makes every run see the same bytes.
            seed = seed * 1103515245u + 12345u;
            // Takes the high bits of the state; the cast keeps their low eight.
            b = static_cast<char>(seed >> 16);
        }
        const auto d = tessar_cli::charset::decode(bytes);
        if (d.ok()) {
            EXPECT_TRUE(tessar_cli::charset::is_utf8(d.text));
        } else {
            // A failed decode may report only these two messages.
            EXPECT_TRUE(d.failure == "Encode failed" || d.failure == "Decode failed") << d.failure;
        }
    }
}

}  // namespace
