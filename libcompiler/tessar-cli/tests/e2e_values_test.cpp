// String values that fill their array, through `cc --values --testcases`
// in every method, one CTest entry per run. A string literal that fills its
// array leaves no room for its NUL: C drops the NUL, C++ refuses the
// literal. Every file written must compile (generated_files.h: C11 and
// C++20 with -Wall -Wextra -Werror), and a program built from the values,
// once in each language, must find the counts and octets the module gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated_files.h"
#include "process.h"
#include "test_env.h"
#include "xcompiler/try_compile.h"

namespace {

namespace fs = std::filesystem;
using tessar_cli::cc::run_program;
using tessar_cli::test::builds;
using tessar_cli::test::expect_compiles;
using tessar_cli::test::run_cli;
using tessar_cli::test::TempDir;
using tessar_cli::test::write_file;

// The 255 octets of the array of a string type without bound.
const std::string kLongText(255, 'u');

// Every string kind the values template writes into an array, filled: fixed
// and ranged sizes, a size of 0, an unbounded type, a BIT STRING whose bits
// end inside an octet, members of a SEQUENCE (one that leaves an optional
// member out, whose C++ initialiser then lacks fields). ia5-short and utf8
// leave room (a UTF8String's size counts characters, so its array has 255
// octets).
const std::string kModule = R"(BOUND DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Ia5Fixed ::= IA5String (SIZE (3))
Ia5Range ::= IA5String (SIZE (0..4))
Ia5None ::= IA5String (SIZE (0))
Visible ::= VisibleString (SIZE (0..4))
Printable ::= PrintableString (SIZE (3))
Utf8 ::= UTF8String (SIZE (0..4))
Text ::= UTF8String
OctFixed ::= OCTET STRING (SIZE (8))
OctRange ::= OCTET STRING (SIZE (0..4))
BitFixed ::= BIT STRING (SIZE (64))
BitRange ::= BIT STRING (SIZE (0..12))
Pair ::= SEQUENCE { a Ia5Fixed, b OCTET STRING (SIZE (5)) }
Rec ::= SEQUENCE { a Ia5Fixed, b INTEGER (0..7) OPTIONAL, c BOOLEAN }
ia5-fixed Ia5Fixed ::= "ABC"
ia5-range Ia5Range ::= "ABCD"
ia5-short Ia5Range ::= "AB"
ia5-none Ia5None ::= ""
visible Visible ::= "WXYZ"
printable Printable ::= "P Q"
utf8 Utf8 ::= "abcd"
text Text ::= ")" + kLongText + R"("
oct-fixed OctFixed ::= '0102030405060708'H
oct-range OctRange ::= '0A0B0C0D'H
bit-fixed BitFixed ::= '0100000101000010010000110100010001000101010001100100011101001000'B
bit-range BitRange ::= '010000010100'B
pair Pair ::= { a "XYZ", b '0102030405'H }
rec Rec ::= { a "RST", c TRUE }
END
)";

// A value object as the values file holds it: its count member (none for a
// fixed size) and its whole array, the value's octets and then zeros.
struct Octets {
    const char* object;
    const char* count;
    int count_value;
    std::string item;
};

const std::vector<Octets> kOctets = {
    {"g_bound_ia5_fixed", "len", 3, "ABC"},
    {"g_bound_ia5_range", "len", 4, "ABCD"},
    {"g_bound_ia5_short", "len", 2, std::string("AB\0\0", 4)},
    {"g_bound_ia5_none", "len", 0, ""},
    {"g_bound_visible", "len", 4, "WXYZ"},
    {"g_bound_printable", "len", 3, "P Q"},
    {"g_bound_utf8", "len", 4, "abcd" + std::string(251, '\0')},
    {"g_bound_text", "len", 255, kLongText},
    {"g_bound_oct_fixed", nullptr, 0, "\x01\x02\x03\x04\x05\x06\x07\x08"},
    {"g_bound_oct_range", "len", 4, "\x0a\x0b\x0c\x0d"},
    {"g_bound_bit_fixed", nullptr, 0, "ABCDEFGH"},
    {"g_bound_bit_range", "bitCnt", 12, "\x41\x40"},
    {"g_bound_pair.a", "len", 3, "XYZ"},
    {"g_bound_pair.b", nullptr, 0, "\x01\x02\x03\x04\x05"},
    {"g_bound_rec.a", "len", 3, "RST"},
};

// A C program that returns the 1-based row of kOctets whose array size,
// count or octets differ, 0 when none does.
std::string check_program() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string p = "#include <string.h>\n#include \"codec_values.h\"\n\nint main(void)\n{\n";
    for (std::size_t i = 0; i < kOctets.size(); ++i) {
        const Octets& o = kOctets[i];
        const std::string v = o.object;
        const std::string n = std::to_string(o.item.size());
        std::string bytes;
        for (unsigned char c : o.item) bytes += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
        p += "    if (sizeof " + v + ".item != " + n;
        if (o.count) p += " || " + v + "." + o.count + " != " + std::to_string(o.count_value);
        p += " || memcmp(" + v + ".item, \"" + bytes + "\", " + n + ") != 0) return " + std::to_string(i + 1) + ";\n";
    }
    return p + "    return 0;\n}\n";
}

struct Run {
    const char* name;
    std::vector<std::string> args;  // after "-i bound.asn"
};

const Run kRuns[] = {
    {"aper", {"-m", "aper", "cc", "-m", "full", "--values", "--testcases"}},
    {"uper", {"-m", "uper", "cc", "-m", "full", "--values", "--testcases"}},
    {"ber", {"-m", "ber", "cc", "-m", "full", "--values", "--testcases"}},
    {"eper", {"-m", "eper", "cc", "-m", "full", "--values", "--testcases"}},
    // The values file in the Rust extension's names.
    {"rust", {"-m", "aper", "cc", "-m", "full", "--values", "--testcases", "-e", "rust"}},
    // Ia5Range's array sized by a macro whose value only the C compiler knows.
    {"limits_macro", {"-m", "aper", "cc", "-m", "full", "--values", "--testcases", "--limits", "limits.json"}},
};

void PrintTo(const Run& r, std::ostream* os) { *os << r.name; }

const char* const kLimits = R"({"names": {"Ia5Range": "IA5_RANGE_MAX"}, "includes": ["bound_limits.h"]})";

class ValuesEndToEnd : public testing::TestWithParam<Run> {};

TEST_P(ValuesEndToEnd, FilledArraysCompileAndKeepTheirOctets) {
    TESSAR_NEED_PROGRAM("rustc", "rustc");
    TempDir dir;
    write_file(dir / "bound.asn", kModule);
    write_file(dir / "limits.json", kLimits);
    std::vector<std::string> args{"-i", "bound.asn"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto r = run_cli(args, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;

    const fs::path out = dir / "exports" / "bound";
    // The header the limits file names (unused by the other runs).
    write_file(out / "bound_limits.h", "#define IA5_RANGE_MAX 4\n");
    expect_compiles(out, false);
    write_file(dir / "check.c", check_program());
    for (bool cxx : {false, true}) {
        SCOPED_TRACE(cxx ? "C++20" : "C11");
        const fs::path exe = dir / "check";
        ASSERT_TRUE(builds(out, {dir / "check.c", out / "codec_values.c"}, cxx, exe));
        const int row = run_program({exe.string()});
        EXPECT_EQ(row, 0) << (row > 0 && row <= static_cast<int>(kOctets.size()) ? kOctets[row - 1].object : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ValuesEndToEnd, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

}  // namespace
