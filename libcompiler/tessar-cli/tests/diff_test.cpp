// The version comparison in process: every rule on a minimal old/new module
// pair with the exact report line it gives, the extension thresholds, the
// order of groups and findings, the ignore list, and a real module against
// itself and against an edited copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "compiler.h"
#include "tessar/parser.h"
#include "xcompiler/diff.h"
#include "test_env.h"

namespace {

namespace diff = tessar_cli::diff;
namespace fs = std::filesystem;
using diff::DiffKind;

// Every expected report starts with this header row, which opens with a UTF-8 byte-order mark and
// names seven columns. As the rows below show, each finding follows as a seven-field record:
// severity (info, warning or error), change kind, type name, member, detail text, rule code and
// hint. Code-less findings leave the last two fields empty.
const std::string kHeader = "\xEF\xBB\xBF预警级别,修改类型,类型名,成员名,详细信息,检查规则,错误提示\n";

// The compile model of a module text, or null after a test failure.
std::unique_ptr<tessar_cli::CodecMeta> compile_text(const std::string& text) {
    // Runs three stages in turn: parse the text as a whole ASN file, group it into a module set,
    // then compile it into the comparison model. A failure at any stage adds a non-fatal failure
    // carrying that stage's message and returns null. Callers therefore have to assert on the
    // pointer before using it.
    auto parsed = tessar::parser::parse(tessar::Rule::AsnFile, text);
    if (!parsed) {
        ADD_FAILURE() << "does not parse:\n" << text;
        return nullptr;
    }
    auto file = parsed.value().next();
    auto set = tessar_cli::ModuleSet::from_file(*file);
    if (!set) {
        ADD_FAILURE() << set.error();
        return nullptr;
    }
    // Every version in these tests is compiled for Aper, so the two sides of each comparison
    // always share one encoding method.
    auto meta = diff::compile_version(*set, tessar::context::EncodeMethod::Aper);
    if (!meta) {
        ADD_FAILURE() << meta.error();
        return nullptr;
    }
    return std::move(meta).value();
}

// Wraps type assignments in a module M with AUTOMATIC TAGS, so a row only has to list its types. A
// module-level error in either version then surfaces through compile_text's failure path.
std::unique_ptr<tessar_cli::CodecMeta> compile_types(const std::string& types) {
    return compile_text("M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n" + types + "\nEND\n");
}

// `count` members named <prefix>0, <prefix>1, ... of type I, each ", "-led.
std::string members(const char* prefix, int count, const char* attrs = "") {
    // Each member is ", " followed by the numbered name, " I" and the attributes. For example,
    // members("e", 2, " OPTIONAL") gives ", e0 I OPTIONAL, e1 I OPTIONAL", and a count of 0 gives
    // an empty string.
    std::string out;
    for (int i = 0; i < count; ++i) out += ", " + std::string(prefix) + std::to_string(i) + " I" + attrs;
    return out;
}

// Builds one root member r and then count optional extension additions e0, e1 and so on. The 31,
// 32 and 33 rows use it to sit just under, on and past the SEQUENCE extension warning and error
// limits.
std::string sequence_with_extensions(int count) {
    return "I ::= BOOLEAN\nT ::= SEQUENCE { r I, ..." + members("e", count, " OPTIONAL") + " }";
}

// root counts r itself, so root - 1 further root alternatives a0 and onward are added.
// choice_with(2, 63) therefore has r, a0 and 63 extensions, 65 alternatives in all.
// choice_with(200, 56) has 200 + 56 = 256, one past the 255 limit, while choice_with(200, 55)
// stays at 255 and reports nothing.
std::string choice_with(int root, int extensions) {
    return "I ::= BOOLEAN\nT ::= CHOICE { r I" + members("a", root - 1) + ", ..." + members("e", extensions) + " }";
}

// One rule case: an old and a new set of type assignments, and the exact report lines their
// comparison must give.
struct RuleRow {
    const char* name;
    std::string old_types;
    std::string new_types;
    std::vector<std::string> lines;  // the report without its header
};

const char* const kTwoTypes = "I ::= BOOLEAN\nJ ::= NULL\n";

// Lists the rows by type kind. Each row's lines are the whole report for its pair, in report
// order, so any extra or missing finding fails the row.
std::vector<RuleRow> rule_rows() {
    // Held as std::string so ij + "..." concatenates; adding a string literal to a const char*
    // does not compile.
    const std::string ij = kTwoTypes;
    // Within one type, findings come in member-name order with the empty member first, and one
    // member's findings keep detection order. In the reordered SEQUENCE row, a's type, index and
    // OPTIONAL findings all precede b's. Absent INTEGER bounds count as 0 on both sides, so
    // gaining (0..7) reports a 0-to-0 lower bound as well. Detail text holding a comma or quote is
    // quoted by the CSV writer. ENUMERATED and character-string changes yield nothing.
    return {
        // Any type.
        {"type added", "A ::= BOOLEAN", "A ::= BOOLEAN\nB ::= NULL",
         {"info,新增,B,B,新增了自定义信元类型B,R.ALL.W.01,自定义信元类型新增"}},
        {"type removed", "A ::= BOOLEAN\nB ::= NULL", "A ::= BOOLEAN",
         {"error,删除,B,B,删除了自定义信元类型B,R.ALL.E.02,自定义信元类型禁止删除"}},
        {"INTEGER becomes OCTET STRING: only the type word", "T ::= INTEGER (0..7)", "T ::= OCTET STRING (SIZE(1..2))",
         {"error,修改,T,T,自定义信元类型T的ASN类型从ASN1_TYPE_INTEGER变为了ASN1_TYPE_OSTRING,R.ALL.E.03,"
          "自定义信元类型所属的ASN类型发生变化"}},
        {"member becomes OPTIONAL", ij + "T ::= SEQUENCE { a I, b I }", ij + "T ::= SEQUENCE { a I, b I OPTIONAL }",
         {"error,修改,T,b,信元b的OPTIONAL属性变为了true,R.OPTIONAL.E.01,成员的可选/必选属性禁止修改"}},

        // INTEGER.
        {"INTEGER gains its first named number", "T ::= INTEGER (0..7)", "T ::= INTEGER { one(1) } (0..7)",
         {"error,修改,T,,当前信元变成了枚举INTEGER,R.INT.E.07,同一信元必须一直是枚举型INTEGER或普通INTEGER"}},
        {"INTEGER loses its named numbers", "T ::= INTEGER { one(1) }", "T ::= INTEGER",
         {"error,修改,T,,当前信元变成了普通INTEGER,R.INT.E.07,同一信元必须一直是枚举型INTEGER或普通INTEGER"}},
        {"INTEGER upper bound", "T ::= INTEGER (0..255)", "T ::= INTEGER (0..65535)",
         {"error,修改,T,,INTEGER 的取值范围上界从255变为65535,R.INT.E.01,INTEGER约束不允许变化"}},
        {"INTEGER negative lower bound", "T ::= INTEGER (-5..5)", "T ::= INTEGER (-6..5)",
         {"error,修改,T,,INTEGER 的取值范围下界从-5变为-6,R.INT.E.01,INTEGER约束不允许变化"}},
        {"INTEGER gains a range: absent bounds are 0", "T ::= INTEGER", "T ::= INTEGER (0..7)",
         {"error,修改,T,,INTEGER 的取值范围下界从0变为0,R.INT.E.01,INTEGER约束不允许变化",
          "error,修改,T,,INTEGER 的取值范围上界从0变为7,R.INT.E.01,INTEGER约束不允许变化"}},
        {"named number added", "T ::= INTEGER { a(1) }", "T ::= INTEGER { a(1), b(2) }",
         {"error,修改,T,,枚举型INTEGER 新增枚举值2,R.INT.E.03,枚举型INTEGER扩展了新的枚举，约束变化，请检查兼容性",
          "error,修改,T,b,枚举型INTEGER 新增枚举名b,R.INT.E.03,枚举型INTEGER扩展了新的枚举，约束变化，请检查兼容性"}},
        {"named number renamed", "T ::= INTEGER { a(1) }", "T ::= INTEGER { b(1) }",
         {"error,修改,T,,\"枚举型INTEGER 的枚举值1对应的枚举名从[\"\"a\"\"]变为了[\"\"b\"\"]\",R.INT.E.05,"
          "枚举值对应的枚举名不允许发生变化",
          "error,修改,T,a,枚举型INTEGER 删除了枚举名a,R.INT.E.06,禁止删除枚举名或枚举值",
          "error,修改,T,b,枚举型INTEGER 新增枚举名b,R.INT.E.03,枚举型INTEGER扩展了新的枚举，约束变化，请检查兼容性"}},
        {"named number's value changed", "T ::= INTEGER { a(1), b(2) }", "T ::= INTEGER { a(3), b(2) }",
         {"error,修改,T,,枚举型INTEGER 删除了枚举值1,R.INT.E.06,禁止删除枚举名或枚举值",
          "error,修改,T,,枚举型INTEGER 新增枚举值3,R.INT.E.03,枚举型INTEGER扩展了新的枚举，约束变化，请检查兼容性",
          "error,修改,T,a,枚举型INTEGER 的枚举名a对应的枚举值从[1]变为了[3],R.INT.E.04,"
          "枚举名对应的枚举值不允许发生变化"}},
        {"name bound to a second value: not also removed", "T ::= INTEGER { a(1) }", "T ::= INTEGER { a(1), a(2) }",
         {"error,修改,T,,枚举型INTEGER 新增枚举值2,R.INT.E.03,枚举型INTEGER扩展了新的枚举，约束变化，请检查兼容性",
          "error,修改,T,a,\"枚举型INTEGER 的枚举名a对应的枚举值从[1]变为了[1, 2]\",R.INT.E.04,"
          "枚举名对应的枚举值不允许发生变化"}},
        {"value given a second name", "T ::= INTEGER { a(1) }", "T ::= INTEGER { a(1), b(1) }",
         {"error,修改,T,,\"枚举型INTEGER 的枚举值1对应的枚举名从[\"\"a\"\"]变为了[\"\"a\"\", \"\"b\"\"]\",R.INT.E.05,"
          "枚举值对应的枚举名不允许发生变化",
          "error,修改,T,b,枚举型INTEGER 新增枚举名b,R.INT.E.03,枚举型INTEGER扩展了新的枚举，约束变化，请检查兼容性"}},
        {"named numbers reordered: nothing", "T ::= INTEGER { a(1), b(1) }", "T ::= INTEGER { b(1), a(1) }", {}},

        // BIT STRING.
        {"BIT STRING loses its named bits", "T ::= BIT STRING { x(0) }", "T ::= BIT STRING",
         {"error,修改,T,,当前信元类型变为了BIT STRING,R.BITSTRING.E.04,同一信元必须一直是普通BIT STRING或一直是位域型BIT STRING"}},
        {"BIT STRING gains named bits", "T ::= BIT STRING", "T ::= BIT STRING { x(0) }",
         {"error,修改,T,,当前信元类型变为了BIT MAP,R.BITSTRING.E.04,同一信元必须一直是普通BIT STRING或一直是位域型BIT STRING"}},
        {"BIT STRING size", "T ::= BIT STRING (SIZE(1..8))", "T ::= BIT STRING (SIZE(2..16))",
         {"error,修改,T,,BIT STRING 的SIZE下限从1变为2,R.BITSTRING.E.01,BIT STRING的SIZE约束不允许变化",
          "error,修改,T,,BIT STRING 的SIZE上限从8变为16,R.BITSTRING.E.01,BIT STRING的SIZE约束不允许变化"}},
        {"named bit added: two warnings without code", "T ::= BIT STRING { x(0) }", "T ::= BIT STRING { x(0), y(1) }",
         {"warning,修改,T,,BIT MAP 新增bit field值1 ,,", "warning,修改,T,y,BIT MAP 新增bit field名y ,,"}},
        {"named bit moved", "T ::= BIT STRING { x(0), y(1) }", "T ::= BIT STRING { x(2), y(1) }",
         {"error,修改,T,,BIT MAP 的bit field值0被删除 ,R.BITSTRING.E.03,BIT STRING 中的bit field名与值都不允许删除",
          "warning,修改,T,,BIT MAP 新增bit field值2 ,,",
          "error,修改,T,x,BIT MAP 的bit field名x的值从[0]变为[2] ,R.BITSTRING.E.02,"
          "BIT STRING中bit field名与值的映射关系禁止发生变化"}},
        {"named bit renamed", "T ::= BIT STRING { x(0) }", "T ::= BIT STRING { z(0) }",
         {"error,修改,T,,\"BIT MAP 的bit field值0的名从[\"\"x\"\"]变为[\"\"z\"\"] \",R.BITSTRING.E.02,"
          "BIT STRING中bit field名与值的映射关系禁止发生变化",
          "error,修改,T,x,BIT MAP 的bit field名x被删除 ,R.BITSTRING.E.03,BIT STRING 中的bit field名与值都不允许删除",
          "warning,修改,T,z,BIT MAP 新增bit field名z ,,"}},

        // OCTET STRING.
        {"OCTET STRING size", "T ::= OCTET STRING (SIZE(1..8))", "T ::= OCTET STRING (SIZE(2..16))",
         {"error,修改,T,,OCTET STRING 的SIZE下限从1变为2,R.OCT.E.01,OCTET STRING约束不允许变化",
          "error,修改,T,,OCTET STRING 的SIZE上限从8变为16,R.OCT.E.01,OCTET STRING约束不允许变化"}},

        // SEQUENCE OF.
        {"fixed-size list becomes variable", ij + "T ::= SEQUENCE (SIZE(4)) OF I",
         ij + "T ::= SEQUENCE (SIZE(1..4)) OF I",
         {"error,修改,T,,SEQUENCE OF变为了变长数组,R.LIST.E.06,"
          "\"同一信元不能从定长数组变成变长数组,也不能从变长数组变为定长数组\""}},
        {"variable-size list becomes fixed", ij + "T ::= SEQUENCE (SIZE(1..4)) OF I", ij + "T ::= SEQUENCE (SIZE(4)) OF I",
         {"error,修改,T,,SEQUENCE OF变为了定长数组,R.LIST.E.06,"
          "\"同一信元不能从定长数组变成变长数组,也不能从变长数组变为定长数组\""}},
        {"fixed size changed", ij + "T ::= SEQUENCE (SIZE(4)) OF I", ij + "T ::= SEQUENCE (SIZE(5)) OF I",
         {"error,修改,T,,SEQUENCE OF 定长数组的SIZE从4变为5,R.LIST.E.01,定长/变长数组的约束不允许发生变化"}},
        {"variable size changed", ij + "T ::= SEQUENCE (SIZE(1..4)) OF I", ij + "T ::= SEQUENCE (SIZE(2..8)) OF I",
         {"error,修改,T,,SEQUENCE OF 变长数组的SIZE下限从1变为2,R.LIST.E.01,定长/变长数组的约束不允许发生变化",
          "error,修改,T,,SEQUENCE OF 变长数组的SIZE上限从4变为8,R.LIST.E.01,定长/变长数组的约束不允许发生变化"}},
        {"element type changed", ij + "T ::= SEQUENCE (SIZE(4)) OF I", ij + "T ::= SEQUENCE (SIZE(4)) OF J",
         {"error,修改,T,,SEQUENCE OF的成员类型从I变为J,R.LIST.E.05,数组的成员类型不允许发生变化"}},

        // SEQUENCE.
        {"member added to a closed SEQUENCE", ij + "T ::= SEQUENCE { a I }", ij + "T ::= SEQUENCE { a I, b I }",
         {"error,修改,T,b,不允许扩展的SEQUENCE增加了新成员b,R.SEQ.E.06,无扩展点的SEQUENCE不允许新增成员"}},
        {"member added in the root", ij + "T ::= SEQUENCE { a I, ... }", ij + "T ::= SEQUENCE { a I, b I, ... }",
         {"error,修改,T,b,SEQUENCE 在root项中新增了成员b,R.SEQ.E.09,SEQUENCE只能在扩展项末尾新增成员"}},
        {"extension added in the middle", ij + "T ::= SEQUENCE { a I, ..., b I }",
         ij + "T ::= SEQUENCE { a I, ..., c I, b I }",
         {"error,修改,T,b,\"SEQUENCE的成员b顺序变化,索引从1变为2\",R.SEQ.E.02,SEQUENCE成员顺序禁止变化",
          "error,修改,T,c,SEQUENCE 在中间新增了成员c,R.SEQ.E.04,SEQUENCE禁止在中间插入信元"}},
        {"extension added at the end", ij + "T ::= SEQUENCE { a I, ..., b I }",
         ij + "T ::= SEQUENCE { a I, ..., b I, c I }", {"warning,修改,T,c,SEQUENCE 在尾部增加了新成员c,,"}},
        {"SEQUENCE becomes extensible", ij + "T ::= SEQUENCE { a I }", ij + "T ::= SEQUENCE { a I, ... }",
         {"error,修改,T,,SEQUENCE的可扩展性变为了可扩展,R.SEQ.E.01,SEQUENCE的扩展标记禁止发生变化"}},
        {"member type changed", ij + "T ::= SEQUENCE { a I }", ij + "T ::= SEQUENCE { a J }",
         {"error,修改,T,a,\"SEQUENCE的成员a类型变化,从I变为J\",R.SEQ.E.03,SEQUENCE成员的类型禁止发生变化"}},
        {"member removed", ij + "T ::= SEQUENCE { a I, b I }", ij + "T ::= SEQUENCE { a I }",
         {"error,修改,T,b,SEQUENCE删除了成员b,R.SEQ.E.07,SEQUENCE不允许删除成员"}},
        {"one member, three findings in detection order", ij + "T ::= SEQUENCE { a I, b I }",
         ij + "T ::= SEQUENCE { b I, a J OPTIONAL }",
         {"error,修改,T,a,\"SEQUENCE的成员a类型变化,从I变为J\",R.SEQ.E.03,SEQUENCE成员的类型禁止发生变化",
          "error,修改,T,a,\"SEQUENCE的成员a顺序变化,索引从0变为1\",R.SEQ.E.02,SEQUENCE成员顺序禁止变化",
          "error,修改,T,a,信元a的OPTIONAL属性变为了true,R.OPTIONAL.E.01,成员的可选/必选属性禁止修改",
          "error,修改,T,b,\"SEQUENCE的成员b顺序变化,索引从1变为0\",R.SEQ.E.02,SEQUENCE成员顺序禁止变化"}},
        {"31 extension additions", sequence_with_extensions(31), sequence_with_extensions(31), {}},
        {"32 extension additions", sequence_with_extensions(32), sequence_with_extensions(32),
         {"warning,修改,T,,SEQUENCE扩展项数量32超过预警数量31,R.SEQ.W.08,SEQUENCE的扩展字段数量超过31个"}},
        {"33 extension additions", sequence_with_extensions(33), sequence_with_extensions(33),
         {"error,修改,T,,SEQUENCE扩展项数量33超过报错阈值32,R.SEQ.E.05,SEQUENCE的扩展字段不允许超过32个"}},

        // CHOICE.
        {"alternative added to a closed CHOICE", ij + "T ::= CHOICE { a I }", ij + "T ::= CHOICE { a I, b I }",
         {"error,修改,T,b,不允许扩展的CHOICE新增了成员b,R.CHOICE.E.09,无扩展点的CHOICE禁止在任何位置新增成员"}},
        {"alternative added in the root", ij + "T ::= CHOICE { a I, ... }", ij + "T ::= CHOICE { a I, b I, ... }",
         {"error,修改,T,b,CHOICE 在root项中新增了成员b,R.CHOICE.E.11,CHOICE禁止在root项中新增成员"}},
        {"alternative added in the middle", ij + "T ::= CHOICE { a I, ..., b I }",
         ij + "T ::= CHOICE { a I, ..., c I, b I }",
         {"error,修改,T,b,\"CHOICE 成员b顺序变化,索引由1变为2\",R.CHOICE.E.02,CHOICE成员顺序禁止变化",
          "error,修改,T,c,CHOICE 在中间新增了成员c,R.CHOICE.E.07,CHOICE禁止在中间新增成员"}},
        {"alternative added at the end", ij + "T ::= CHOICE { a I, ..., b I }", ij + "T ::= CHOICE { a I, ..., b I, c I }",
         {"warning,修改,T,c,CHOICE 在末尾新增了成员c,R.CHOICE.W.06,\"CHOICE扩展新的成员,业务需要考虑兼容性\""}},
        {"CHOICE no longer extensible", ij + "T ::= CHOICE { a I, ... }", ij + "T ::= CHOICE { a I }",
         {"error,修改,T,,CHOICE 可扩展性变为了不可扩展,R.CHOICE.E.01,CHOICE的扩展标记禁止发生变化"}},
        {"alternative type changed", ij + "T ::= CHOICE { a I }", ij + "T ::= CHOICE { a J }",
         {"error,修改,T,a,\"CHOICE 成员a类型变化,由I变为了J\",R.CHOICE.E.03,CHOICE成员的类型禁止变化"}},
        {"alternative removed", ij + "T ::= CHOICE { a I, b I }", ij + "T ::= CHOICE { a I }",
         {"error,修改,T,b,CHOICE 删除了成员b,R.CHOICE.E.10,CHOICE禁止删除成员"}},
        {"63 extension alternatives", choice_with(2, 63), choice_with(2, 63), {}},
        {"64 extension alternatives", choice_with(2, 64), choice_with(2, 64),
         {"warning,修改,T,,CHOICE 扩展项成员数量64超过了预警阈值63,R.CHOICE.W.08,\"警告,CHOICE的扩展成员数超过63个\""}},
        {"65 extension alternatives", choice_with(2, 65), choice_with(2, 65),
         {"error,修改,T,,CHOICE 扩展项成员数量65超过了报错阈值64,R.CHOICE.E.04,CHOICE的扩展成员不允许超过64个"}},
        {"255 alternatives", choice_with(200, 55), choice_with(200, 55), {}},
        {"256 alternatives", choice_with(200, 56), choice_with(200, 56),
         {"error,修改,T,,\"CHOICE 成员有256个,允许的最大数量为255\",R.CHOICE.E.05,CHOICE的成员个数不能超过255个"}},

        // Kinds that are not compared.
        {"ENUMERATED gains an item", "T ::= ENUMERATED { a, b, ... }", "T ::= ENUMERATED { a, b, ..., c }", {}},
        {"character string size", "T ::= IA5String (SIZE(1..8))", "T ::= IA5String (SIZE(1..9))", {}},
    };
}

// Appends each line with an LF after the header. An empty list gives the header alone, which is
// the expected report for a pair with no findings.
std::string joined(const std::vector<std::string>& lines) {
    std::string out = kHeader;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Besides checking each row's exact report, this collects every kind that fired. The final loop
// then fails for any DiffKind that no row produces.
TEST(DiffRules, EveryRuleOnAMinimalPair) {
    std::set<DiffKind> fired;
    for (const RuleRow& r : rule_rows()) {
        SCOPED_TRACE(r.name);
        // Each side is compiled separately from its own text. Identical text on both sides, as in
        // the threshold rows, still yields two independent models.
        auto old_meta = compile_types(r.old_types);
        auto new_meta = compile_types(r.new_types);
        ASSERT_TRUE(old_meta && new_meta);
        const auto groups = diff::compare_sets(old_meta->descs(), new_meta->descs());
        // An empty ignore set is passed, so every finding is written.
        EXPECT_EQ(diff::report_text(groups, {}), joined(r.lines));
        for (const auto& g : groups) {
            for (const auto& f : g.findings) fired.insert(f.kind);
        }
    }
    // A kind added to the rule list needs a row here.
    for (std::size_t k = 0; k < diff::kDiffKindCount; ++k) {
        const auto kind = static_cast<DiffKind>(k);
        EXPECT_TRUE(fired.count(kind)) << diff::rule_of(kind).kind_name << " fires in no row";
    }
}

// Compares one model with itself. A type present in both versions forms a Modified group even when
// nothing changed, so each group must be Modified with no findings, and the report is the header
// alone.
TEST(DiffRules, IdenticalVersionsGiveOnlyTheHeader) {
    const std::string types = std::string(kTwoTypes) + "S ::= SEQUENCE { a I, b J OPTIONAL, ..., c I }\n" +
                              "C ::= CHOICE { x I, ... }\nL ::= SEQUENCE (SIZE(1..4)) OF S\n" +
                              "N ::= INTEGER { a(1), b(1) } (0..7)\nB ::= BIT STRING { x(0) } (SIZE(8))\n";
    auto meta = compile_types(types);
    ASSERT_TRUE(meta);
    const auto groups = diff::compare_sets(meta->descs(), meta->descs());
    for (const auto& g : groups) {
        EXPECT_EQ(g.change, diff::DiffChange::Modified) << g.name;
        EXPECT_TRUE(g.findings.empty()) << g.name;
    }
    EXPECT_EQ(diff::report_text(groups, {}), kHeader);
}

// Names are ordered by raw bytes, without case folding. Because '-' (0x2D) < 'B' (0x42) < 'b'
// (0x62), the order is A, A-b, AB, Ab. B, present only in the new version, falls into place by
// name, and Z comes last.
TEST(DiffReport, GroupsInBytewiseNameOrder) {
    // Model order differs between the versions; the report does not.
    auto old_meta = compile_types("Ab ::= BOOLEAN\nA-b ::= BOOLEAN\nAB ::= NULL\nA ::= NULL\nZ ::= NULL");
    auto new_meta = compile_types("Z ::= NULL\nA ::= NULL\nB ::= NULL\nAB ::= NULL\nA-b ::= BOOLEAN\nAb ::= BOOLEAN");
    ASSERT_TRUE(old_meta && new_meta);
    std::vector<std::string> names;
    for (const auto& g : diff::compare_sets(old_meta->descs(), new_meta->descs())) names.push_back(g.name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "A-b", "AB", "Ab", "B", "Z"}));
}

// An IgnoreKey is a type, member and code triple compared field by field. Glued together,
// {"Ta","b",code} and {"T","ab",code} would both read "Tab"+code, yet only the key that matches
// all three fields of a finding removes it.
TEST(DiffReport, IgnoreKeysMatchTheTripleNotTheGluedText) {
    // Old T { ab I, c I } becomes T { a I }: removals of ab and c, an added
    // member a, and the added type "ab" (the glued text of a key "a"+"b").
    auto old_meta = compile_types(std::string(kTwoTypes) + "T ::= SEQUENCE { ab I, c I, ... }");
    auto new_meta = compile_types(std::string(kTwoTypes) + "T ::= SEQUENCE { a I, ... }\nTab ::= NULL");
    ASSERT_TRUE(old_meta && new_meta);
    const auto groups = diff::compare_sets(old_meta->descs(), new_meta->descs());
    const std::string added_a = "error,修改,T,a,SEQUENCE 在root项中新增了成员a,R.SEQ.E.09,SEQUENCE只能在扩展项末尾新增成员\n";
    const std::string removed_ab = "error,修改,T,ab,SEQUENCE删除了成员ab,R.SEQ.E.07,SEQUENCE不允许删除成员\n";
    const std::string removed_c = "error,修改,T,c,SEQUENCE删除了成员c,R.SEQ.E.07,SEQUENCE不允许删除成员\n";
    const std::string added_tab = "info,新增,Tab,Tab,新增了自定义信元类型Tab,R.ALL.W.01,自定义信元类型新增\n";
    // This assertion fixes the full report first, so each row below can be read as the lines its
    // keys remove. T's findings appear in member order a, ab, c, ahead of the Tab group.
    ASSERT_EQ(diff::report_text(groups, {}), kHeader + added_a + removed_ab + removed_c + added_tab);

    struct Row {
        const char* name;
        std::vector<diff::IgnoreKey> keys;
        std::string report;
    };
    // A type-level finding carries the type name in its member column, so only {"Tab","Tab",...}
    // suppresses the added type. An empty member acts as no wildcard, either for T's removals or
    // for Tab.
    const Row rows[] = {
        {"one member's removal", {{"T", "ab", "R.SEQ.E.07"}}, added_a + removed_c + added_tab},
        {"the same text split otherwise", {{"Ta", "b", "R.SEQ.E.07"}, {"T", "a", "bR.SEQ.E.07"}},
         added_a + removed_ab + removed_c + added_tab},
        {"empty member is no wildcard", {{"T", "", "R.SEQ.E.07"}}, added_a + removed_ab + removed_c + added_tab},
        {"type-level finding: the type name twice", {{"Tab", "Tab", "R.ALL.W.01"}}, added_a + removed_ab + removed_c},
        {"type-level finding: an empty member does not match", {{"Tab", "", "R.ALL.W.01"}},
         added_a + removed_ab + removed_c + added_tab},
        {"everything", {{"T", "a", "R.SEQ.E.09"}, {"T", "ab", "R.SEQ.E.07"}, {"T", "c", "R.SEQ.E.07"}, {"Tab", "Tab", "R.ALL.W.01"}},
         ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const diff::IgnoreSet ignore(r.keys.begin(), r.keys.end());
        EXPECT_EQ(diff::report_text(groups, ignore), kHeader + r.report);
    }
}

TEST(DiffReport, IgnoreKeysOfCodeLessAndValueFindings) {
    auto old_meta = compile_types("B ::= BIT STRING { x(0) }\nN ::= INTEGER { a(1) }");
    auto new_meta = compile_types("B ::= BIT STRING { x(0), y(1) }\nN ::= INTEGER { a(1) } (0..7)");
    ASSERT_TRUE(old_meta && new_meta);
    const auto groups = diff::compare_sets(old_meta->descs(), new_meta->descs());
    // A code-less finding's key ends with its member, or is the type name
    // alone for a value finding; a finding without member has an empty one.
    const diff::IgnoreSet ignore{{"B", "y", ""}, {"B", "", ""}, {"N", "", "R.INT.E.01"}};
    EXPECT_EQ(diff::report_text(groups, ignore), kHeader);
}

// The ignore file's first row is a header and is skipped. A quoted field keeps its comma ("A,B"),
// and the repeated T,ab row collapses into one set entry. A row of two columns makes the whole
// parse fail instead of being skipped.
TEST(DiffConfig, IgnoreFileAndDescription) {
    const std::string text = "类型名,成员名,检验规则\nT,ab,R.SEQ.E.07\n\"A,B\",,R.ALL.E.02\nT,ab,R.SEQ.E.07\n";
    auto keys = diff::parse_ignore_file(text);
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, (diff::IgnoreSet{{"T", "ab", "R.SEQ.E.07"}, {"A,B", "", "R.ALL.E.02"}}));
    EXPECT_FALSE(diff::parse_ignore_file("类型名,成员名,检验规则\nT,R.SEQ.E.07\n"));

    diff::Config config;
    config.asn_files = {"new/a.asn", "new/b.asn"};
    config.banned_types = *keys;
    // banned_types are listed in the set's order, "A,B" before "T", not in file order.
    EXPECT_EQ(config.describe(),
              "Config { asn_files: [\"new/a.asn\", \"new/b.asn\"], banned_types: [[\"A,B\", \"\", \"R.ALL.E.02\"], "
              "[\"T\", \"ab\", \"R.SEQ.E.07\"]] }");
}

// --- a real module ----------------------------------------------------------

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first occurrence is replaced. If the text is missing, a failure is recorded and the
    // text comes back unchanged, so the later report comparison also fails.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(DiffCorpus, S1apAgainstItselfAndAnEditedCopy) {
    TESSAR_NEED_CORPUS_FILE("s1ap_14_4_0.asn");
    const fs::path original = tessar_test::corpus_file("s1ap_14_4_0.asn");
    auto decoded = tessar_cli::read_asn1_file(original.string());
    ASSERT_TRUE(decoded) << decoded.error();
    std::string text = *decoded;
    // A narrowed range, a removed optional member, a new extension addition.
    text = replaced(text, "HFN ::= INTEGER (0..1048575)", "HFN ::= INTEGER (0..65535)");
    text = replaced(text,
                    "    hFN             HFN,\n"
                    "    iE-Extensions   ProtocolExtensionContainer { {COUNTvalue-ExtIEs} } OPTIONAL,\n",
                    "    hFN             HFN,\n");
    text = replaced(text,
                    "    iE-Extensions      ProtocolExtensionContainer { {TAI-ExtIEs} } OPTIONAL,\n    ...\n",
                    "    iE-Extensions      ProtocolExtensionContainer { {TAI-ExtIEs} } OPTIONAL,\n    ...,\n"
                    "    tAC-Extended       TAC OPTIONAL\n");
    // The edited copy goes through the file reader as the new version does.
    const fs::path copy = fs::path(testing::TempDir()) / "diff-test-s1ap-copy.asn";
    // The file is written in binary mode so no newline translation happens. It is then read back
    // through read_asn1_file, so the edited version goes through the same reading step as the
    // unedited one.
    std::ofstream(copy, std::ios::binary) << text;
    auto copied = tessar_cli::read_asn1_file(copy.string());
    // The copy is removed right after reading, before any assertion can end the test early.
    fs::remove(copy);
    ASSERT_TRUE(copied) << copied.error();

    auto old_meta = compile_text(*decoded);
    auto new_meta = compile_text(*copied);
    ASSERT_TRUE(old_meta && new_meta);

    // The unedited module compared with itself must give the header line alone.
    EXPECT_EQ(diff::report_text(diff::compare_sets(old_meta->descs(), old_meta->descs()), {}), kHeader);
    // Removing iE-Extensions gives a member removal on COUNTvalue, plus type removals for three
    // nested entries named with "::" paths. The groups follow byte order, COUNTvalue <
    // COUNTvalue::... < HFN < TAI. The new TAI member at the end of the extensions is a warning
    // without a code.
    EXPECT_EQ(diff::report_text(diff::compare_sets(old_meta->descs(), new_meta->descs()), {}),
              kHeader +
                  "error,修改,COUNTvalue,iE-Extensions,SEQUENCE删除了成员iE-Extensions,R.SEQ.E.07,SEQUENCE不允许删除成员\n"
                  "error,删除,COUNTvalue::iE-Extensions,COUNTvalue::iE-Extensions,"
                  "删除了自定义信元类型COUNTvalue::iE-Extensions,R.ALL.E.02,自定义信元类型禁止删除\n"
                  "error,删除,COUNTvalue::iE-Extensions::SEQUENCE,COUNTvalue::iE-Extensions::SEQUENCE,"
                  "删除了自定义信元类型COUNTvalue::iE-Extensions::SEQUENCE,R.ALL.E.02,自定义信元类型禁止删除\n"
                  "error,删除,COUNTvalue::iE-Extensions::SEQUENCE::extensionValue,"
                  "COUNTvalue::iE-Extensions::SEQUENCE::extensionValue,"
                  "删除了自定义信元类型COUNTvalue::iE-Extensions::SEQUENCE::extensionValue,R.ALL.E.02,"
                  "自定义信元类型禁止删除\n"
                  "error,修改,HFN,,INTEGER 的取值范围上界从1048575变为65535,R.INT.E.01,INTEGER约束不允许变化\n"
                  "warning,修改,TAI,tAC-Extended,SEQUENCE 在尾部增加了新成员tAC-Extended,,\n");
}

}  // namespace
