// The xmlc back end: the layout of codec_tables.xml from template contexts,
// the containers file (reading, editing ids in place, replacing it on disk)
// and the generator's configuration and ROOT handling.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

#include "command_line.h"
#include "fixture.h"
#include "pipeline.h"
#include "test_env.h"
#include "tessar-log/debug.h"
#include "xcompiler/render.h"
#include "xcompiler/try_compile.h"
#include "xcompiler/xmlc.h"

namespace {

namespace fs = std::filesystem;
using namespace tessar_cli::xmlc;
using tessar::json::Array;
using tessar::json::Object;
using tessar::json::Value;

// A per-test scratch folder named by process id, current test name and the suffix use. The suffix
// lets expect_well_formed make its own folder while a test's TempDir exists. Leftovers from an
// earlier run are removed before creation, and the whole tree is removed on destruction.
struct TempDir {
    fs::path path;
    explicit TempDir(const std::string& use = "")
        : path(fs::temp_directory_path() / ("tessar-xmlc-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name() + use)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Binary mode writes the bytes exactly as given, which matters for the byte-order mark and CR LF
// cases.
void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Whether the strict reader of libxml2 finds the text well-formed; pugixml
// accepts a "<" inside an attribute value, which no other reader does.
void expect_well_formed(const std::string& text) {
    TempDir dir("-xmllint");
    write(dir.path / "t.xml", text);
    // Runs the external xmllint. A status of -1 means it could not be started; 0 means the text is
    // well-formed.
    const int status = tessar_cli::cc::run_program({"xmllint", "--noout", (dir.path / "t.xml").string()});
    if (status == -1) {
        // Inside CI a missing xmllint counts as a failure; elsewhere the check is skipped.
        if (tessar_test::in_ci()) ADD_FAILURE() << "xmllint is missing";
        return;  // not installed: only pugixml's lenient check remains
    }
    EXPECT_EQ(status, 0) << text;
}

// --- codec_tables.xml ------------------------------------------------------

Value empty_context() {
    // Every key the template reads, with zero or empty values; the expected skeleton shows that
    // bufsize 131070 does not come from the context.
    return Object{{"method", 0},          {"root_id", 0},          {"descriptors", Array{}},
                  {"member_idx", Array{}}, {"cm_members", Array{}}, {"ot_members", Array{}},
                  {"tag_members", Array{}}, {"expres", Array{}},    {"vars", Object{}}};
}

// On failure the error is recorded and an empty string returned, so later find checks fail and
// print the text.
std::string render_tables(const Value& context) {
    auto text = tessar_cli::cc::render(context, "xmlc-tab.j2");
    EXPECT_TRUE(text.ok()) << text.error();
    return text.ok() ? text.value() : std::string();
}

TEST(XmlcTables, EmptySpecificationSkeleton) {
    // Empty tables render as self-closing elements, while AsnDescriptor keeps an open and close
    // pair after a blank line.
    EXPECT_EQ(render_tables(empty_context()),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Codec method=\"0\" root=\"0\" bufsize=\"131070\">\n"
              " <AsnCmMemberDesc/>\n"
              " <AsnOtMemberDesc/>\n"
              " <AsnTagMemberDesc/>\n"
              " <AsnExprDescriptor/>\n"
              "\n"
              " <AsnDescriptor></AsnDescriptor>\n"
              "</Codec>\n");
}

// The fixture with one record of every member table, expressions with the
// operators XML reserves, an imported bound, and members in the ft and ber
// tables.
Value enriched_fixture() {
    using namespace fixture;
    auto descs = descriptors();
    // kMany's upper bound is imported from the variable max-names, whose value 3 is set in vars
    // below; DescriptorAttributes expects ub="3" for kMany.
    descs[kMany].ub_import = "max-names";
    Value ctx = context(descs, {}, tessar::context::EncodeMethod::Aper, "fixture");
    Object& root = ctx.as_object();
    root.set("root_id", static_cast<int>(kRecord));
    root.set("vars", Object{{"max-names", 3}, {"len", 0}});
    // One variable reference, one value and three operators that XML reserves. The expected lines
    // show them written escaped, as &lt;, &amp;&amp; and &gt;&gt;.
    root.set("expres", Array{Object{{"VarId", Array{0, "len"}}}, Object{{"Value", 2}},
                             Object{{"Op", Array{"<", "<"}}}, Object{{"Op", Array{"&&", "&amp;&amp;"}}},
                             Object{{"Op", Array{">>", ">>"}}}});
    root.set("ot_members", Array{Object{{"name", "ie"}, {"display", "ie"}, {"parentid", 3}, {"refid", 5},
                                        {"attrs", 1}, {"pridx", 0}, {"ieid", 77}, {"critic", 1},
                                        {"mandatory", 1}, {"mand_mask", 7}}});
    // Three tag members share all fields but their expression counts. The expected lines show that
    // an index is written only when its count is nonzero, and -1 otherwise. For example, cond has
    // when_num 2 and idx_when 1, giving when="1"; plain keeps idx_when 1 but has when_num 0,
    // giving when="-1".
    Object tag{{"name", "len"},       {"display", "len"}, {"parentid", 18}, {"refid", 0},     {"attrs", 0},
               {"pridx", 255},        {"tag_attrs", 3},   {"tag", 200},     {"taglen", 8},    {"lenlen", 1},
               {"vallen", 0},         {"export_num", 1},  {"when_num", 0},  {"exec_num", 3},  {"idx_export", 2},
               {"idx_when", 0},       {"idx_exec", 4}};
    Object cond = tag;
    cond.set("name", "cond");
    cond.set("export_num", 0);
    cond.set("when_num", 2);
    cond.set("idx_when", 1);
    cond.set("exec_num", 0);
    Object plain = cond;
    plain.set("name", "plain");
    plain.set("when_num", 0);
    root.set("tag_members", Array{tag, cond, plain});
    // The key of each member_idx entry picks the member table a descriptor uses.
    // DescriptorAttributes expects ft and ber to give mtype "", ot to give "ot", and tag to give
    // "tag" with midx 1.
    Array& idx = root.find("member_idx")->as_array();
    idx[kItems] = Object{{"MembIdxFt", 3}};
    idx[kMany] = Object{{"MembIdxBer", 2}};
    idx[kPick] = Object{{"MembIdxOt", 0}};
    idx[kEmpty] = Object{{"MembIdxTag", 1}};
    return ctx;
}

TEST(XmlcTables, LinesOfTheFixture) {
    const std::string xml = render_tables(enriched_fixture());
    // Each fragment is searched on its own, so only the text inside a fragment, including the
    // double blanks before exprt and exec, is checked, not the order between fragments.
    for (const char* line : {
             "<Codec method=\"1\" root=\"18\" bufsize=\"131070\">\n <AsnCmMemberDesc>\n",
             "  <Member ref=\"13\" attrs=\"0\" prIdx=\"255\" offset=\"32\" name=\"a\"/>\n",
             // The protocol-IE fields the loaders do not take are written as 0.
             " <AsnOtMemberDesc>\n  <Member ref=\"5\" attrs=\"1\" ieId=\"77\" critic=\"0\" mandatory=\"0\" "
             "optIdx=\"0\" "
             "pduMask=\"0\" offset=\"32\" name=\"ie\"/>\n </AsnOtMemberDesc>\n",
             "  <Member ref=\"0\" attrs=\"0\" prIdx=\"255\" offset=\"32\" name=\"len\" tagVal=\"200\" tagAttrs=\"3\" "
             "tagLen=\"8\" lenLen=\"1\" valLen=\"0\" whenExprNum=\"0\" execExprNum=\"3\"  exprt=\"2\" when=\"-1\"  "
             "exec=\"4\"/>\n",
             "name=\"cond\" tagVal=\"200\" tagAttrs=\"3\" tagLen=\"8\" lenLen=\"1\" valLen=\"0\" whenExprNum=\"2\" "
             "execExprNum=\"0\"  exprt=\"-1\" when=\"1\"  exec=\"-1\"/>\n",
             "name=\"plain\" tagVal=\"200\" tagAttrs=\"3\" tagLen=\"8\" lenLen=\"1\" valLen=\"0\" whenExprNum=\"0\" "
             "execExprNum=\"0\"  exprt=\"-1\" when=\"-1\"  exec=\"-1\"/>\n </AsnTagMemberDesc>\n",
             " <AsnExprDescriptor>\n  <Desc type=\"0\" varId=\"0\"/>\n  <Desc type=\"1\" value=\"2\"/>\n"
             "  <Desc type=\"2\" op=\"&lt;\"/>\n  <Desc type=\"2\" op=\"&amp;&amp;\"/>\n"
             "  <Desc type=\"2\" op=\"&gt;&gt;\"/>\n </AsnExprDescriptor>\n\n <AsnDescriptor>\n",
             "  <Desc id=\"0\" attrs=\"512\" limit=\"65535\" nmem=\"0\" extNum=\"0\" info=\"256\" size=\"65535\" "
             "mtype=\"\" midx=\"0\" lb=\"0\" ub=\"255\" builtin=\"6\" name=\"Small\" namedvalues=\"\" "
             "type=\"AsnPerDecodeIntAperByte\"/>\n",
             "  <Desc id=\"1\" attrs=\"512\" limit=\"65535\" nmem=\"0\" extNum=\"0\" info=\"513\" size=\"0\" "
             "mtype=\"\" "
             "midx=\"0\" lb=\"-100\" ub=\"30000\" builtin=\"6\" name=\"Int16\" "
             "namedvalues=\"low(-100),high-end(30000)\" type=\"AsnPerDecodeIntAperWordMore\"/>\n",
             "type=\"AsnPerDecodeSequence\"/>\n </AsnDescriptor>\n</Codec>\n",
         }) {
        EXPECT_NE(xml.find(line), std::string::npos) << line << "\n" << xml;
    }
    // pugixml would accept a raw "<" in an attribute, so the strict reader checks the whole output
    // as well.
    expect_well_formed(xml);
}

TEST(XmlcTables, DescriptorAttributes) {
    using namespace fixture;
    const std::string xml = render_tables(enriched_fixture());
    // Desc nodes are gathered in document order. The count is asserted first so that indexing by
    // an Id such as kColour stays in range.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    std::vector<pugi::xml_node> descs;
    for (auto d : doc.child("Codec").child("AsnDescriptor").children("Desc")) descs.push_back(d);
    ASSERT_EQ(descs.size(), static_cast<std::size_t>(kCount));
    struct Row {
        Id id;
        const char* attribute;
        const char* expected;
    };
    // The kBig and kNeg bounds are the extremes of the unsigned and signed 64-bit ranges (2^64-1
    // and -2^63), written in full without truncation.
    const Row rows[] = {
        {kInt16, "size", "0"},  // only the first descriptor has 65535
        {kBig, "info", "2048"},
        {kBig, "ub", "18446744073709551615"},
        {kNeg, "info", "2048"},
        {kNeg, "lb", "-9223372036854775808"},
        {kRatio, "info", "0"},
        {kRatio, "lb", "0"},  // absent bounds
        {kRatio, "ub", "0"},
        {kColour, "info", "512"},
        {kColour, "namedvalues", "red(0),green(5),light-blue(9)"},
        {kFlags, "info", "512"},
        {kBits, "info", "2"},
        {kOctets, "info", "2"},
        {kWord, "info", "512"},
        {kName, "info", "1280"},
        {kBool, "info", "0"},
        {kNull, "builtin", "0"},
        {kItems, "info", "0"},
        {kItems, "mtype", ""},  // ft members
        {kItems, "midx", "0"},
        {kMany, "mtype", ""},  // ber members
        {kMany, "ub", "3"},    // the variable's value, not its name
        {kPick, "info", "512"},
        {kPick, "mtype", "ot"},
        {kPick, "nmem", "3"},
        {kPick, "extNum", "1"},
        {kPick, "builtin", "7"},
        {kRecord, "info", "512"},
        {kRecord, "mtype", "cm"},
        {kRecord, "builtin", "10"},
        {kItems, "builtin", "11"},
        {kAlias, "info", "0"},
        {kEmpty, "mtype", "tag"},
        {kEmpty, "midx", "1"},
        {kEmpty, "nmem", "0"},
    };
    for (const Row& row : rows) {
        // The trace names the descriptor and attribute, such as the colour descriptor's
        // namedvalues, when a row fails.
        SCOPED_TRACE(std::string(descs[row.id].attribute("name").value()) + "." + row.attribute);
        EXPECT_STREQ(descs[row.id].attribute(row.attribute).value(), row.expected);
    }
}

TEST(XmlcTables, ReservedCharactersRoundTrip) {
    using namespace fixture;
    // Holds all five characters XML reserves plus a blank. It goes into a descriptor name, its
    // first named value and the first cm member name; "dec" fills the type attribute.
    const std::string odd = "A<&>\"' b";
    Value ctx = context(descriptors(), {}, tessar::context::EncodeMethod::Aper, "fixture");
    Object& colour_desc = ctx.as_object().find("descriptors")->as_array()[kColour].as_object();
    colour_desc.set("name", odd);
    colour_desc.find("named_values")->as_array()[0].as_object().set("name", odd);
    colour_desc.set("dec", "Asn<Decode>");
    ctx.as_object().find("cm_members")->as_array()[0].as_object().set("name", odd);
    const std::string xml = render_tables(ctx);
    expect_well_formed(xml);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    // The Desc with id 6 is expected to be the colour descriptor changed above.
    const pugi::xml_node colour = doc.child("Codec").child("AsnDescriptor").find_child_by_attribute("Desc", "id", "6");
    // pugixml unescapes on reading, so an exact match proves the template escaped each reserved
    // character once.
    EXPECT_EQ(colour.attribute("name").value(), odd);
    EXPECT_EQ(colour.attribute("namedvalues").value(), odd + "(0),green(5),light-blue(9)");
    EXPECT_STREQ(colour.attribute("type").value(), "Asn<Decode>");
    EXPECT_EQ(doc.child("Codec").child("AsnCmMemberDesc").child("Member").attribute("name").value(), odd);
}

TEST(XmlcTables, RenderFailures) {
    struct Row {
        const char* what;
        std::function<void(Object& root, Object& desc)> change;
        const char* message;
    };
    const Row rows[] = {
        {"a kind the tables do not carry", [](Object&, Object& d) { d.set("info", "Vpdustru"); },
         "Invalid information"},
        {"an imported bound no expression sets", [](Object&, Object& d) { d.set("lb_import", "nowhere"); },
         "the bound variable nowhere is set by no expression"},
    };
    // Each row changes the kRecord descriptor of a fresh context, and rendering must fail with the
    // row's message.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Value ctx = fixture::context(fixture::descriptors(), {}, tessar::context::EncodeMethod::Aper, "fixture");
        Object& root = ctx.as_object();
        row.change(root, root.find("descriptors")->as_array()[fixture::kRecord].as_object());
        auto text = tessar_cli::cc::render(ctx, "xmlc-tab.j2");
        ASSERT_FALSE(text.ok());
        // The error is turned into its debug text before searching for the message.
        EXPECT_NE(tessar_log::debug_text(text.error()).find(row.message), std::string::npos)
            << tessar_log::debug_text(text.error());
    }
}

// --- the containers file ----------------------------------------------------

TEST(ContainersFile, Reading) {
    // A nonempty model means the text must parse to exactly that debug text; otherwise parsing
    // must fail with an error containing error.
    struct Row {
        const char* what;
        const char* text;
        const char* model;  // debug text, or "" for an error
        const char* error;  // a part of the error text
    };
    // Ids must be decimal 0..65535 and values decimal 0..4294967295. A field may be an attribute
    // or a child element, but not both. Element text is trimmed, so " 7 " gives 7, and &amp; is
    // decoded. The document element's name and any unknown elements or attributes are ignored.
    // Containers are counted from 1 in errors and must follow one another, since a foreign element
    // between them gives a duplicate `Container`. Declared general entities are rejected, while a
    // parameter entity of the same name leaves &co; undeclared.
    const Row rows[] = {
        {"attributes", "<Containers><Container><Src protocol=\"p\" id=\"1\" name=\"A\"/>"
                       "<Dst protocol=\"q\" id=\"65535\" name=\"B\" value=\"4294967295\"/></Container></Containers>",
         "Containers { list: [Container { src: TypeDesc { protocol: \"p\", id: 1, name: \"A\", value: None }, "
         "dst: TypeDesc { protocol: \"q\", id: 65535, name: \"B\", value: Some(4294967295) }, condition: None }] }",
         ""},
        {"child elements, another document element name, other names ignored",
         "<?xml version=\"1.0\"?>\n<List x=\"1\">\n <!-- c -->\n <Other/>\n"
         " <Container extra=\"e\"><Note/><Src><protocol>p</protocol><id> 7 </id><name>A&amp;B</name></Src>"
         "<Dst protocol=\"p\" id=\"0\" name=\"C\" colour=\"red\"/>"
         "<Condition protocol=\"p\" name=\"D\"><id>3</id><value>9</value></Condition></Container>\n</List>\n",
         "Containers { list: [Container { src: TypeDesc { protocol: \"p\", id: 7, name: \"A&B\", value: None }, "
         "dst: TypeDesc { protocol: \"p\", id: 0, name: \"C\", value: None }, "
         "condition: Some(TypeDesc { protocol: \"p\", id: 3, name: \"D\", value: Some(9) }) }] }",
         ""},
        {"no container", "<Containers><Other/></Containers>", "", "missing field `Container` (line 1, column 2)"},
        {"no Dst", "<Containers>\n<Container><Src protocol=\"p\" id=\"1\" name=\"A\"/></Container></Containers>", "",
         "Container 1: missing field `Dst` (line 2, column 2)"},
        {"no id",
         "<C><Container><Src protocol=\"p\" name=\"A\"/><Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "Container 1: Src: missing field `id`"},
        {"two Src", "<C><Container><Src protocol=\"p\" id=\"1\" name=\"A\"/><Src protocol=\"p\" id=\"1\" name=\"A\"/>"
                    "<Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "Container 1: duplicate field `Src`"},
        {"a field as attribute and element",
         "<C><Container><Src protocol=\"p\" id=\"1\" name=\"A\"><id>2</id></Src>"
         "<Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "Container 1: Src: duplicate field `id`"},
        {"containers broken by another element",
         "<C><Container><Src protocol=\"p\" id=\"1\" name=\"A\"/><Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container>"
         "<Other/><Container><Src protocol=\"p\" id=\"1\" name=\"A\"/><Dst protocol=\"p\" id=\"1\" name=\"A\"/>"
         "</Container></C>",
         "", "duplicate field `Container`"},
        {"id above 16 bits", "<C><Container><Src protocol=\"p\" id=\"65536\" name=\"A\"/>"
                             "<Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "Src: id \"65536\" is no decimal number from 0 to 65535"},
        {"negative id", "<C><Container><Src protocol=\"p\" id=\"-1\" name=\"A\"/>"
                        "<Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "id \"-1\" is no decimal number"},
        {"hexadecimal id", "<C><Container><Src protocol=\"p\" id=\"0x1\" name=\"A\"/>"
                           "<Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "id \"0x1\" is no decimal number"},
        {"empty value", "<C><Container><Src protocol=\"p\" id=\"1\" name=\"A\"/>"
                        "<Dst protocol=\"p\" id=\"1\" name=\"A\" value=\"\"/></Container></C>",
         "", "Dst: value \"\" is no decimal number from 0 to 4294967295"},
        {"value above 32 bits", "<C><Container><Src protocol=\"p\" id=\"1\" name=\"A\" value=\"4294967296\"/>"
                                "<Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "value \"4294967296\" is no decimal number"},
        {"a field holding an element", "<C><Container><Src protocol=\"p\" name=\"A\"><id><x/></id></Src>"
                                       "<Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "field `id` must be a text"},
        {"Src as an attribute", "<C><Container Src=\"x\"><Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>", "",
         "`Src` is an attribute; it must be an element"},
        {"not well-formed", "<C><Container></C>", "", "(line 1, column "},
        {"empty file", "", "", "No document element found"},
        {"an entity of the document type (the reader does not expand them)",
         "<!DOCTYPE C [<!ENTITY co \"x\">]><C><Container><Src protocol=\"&co;\" id=\"1\" name=\"A\"/>"
         "<Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "DTD entities are not supported: &co; (line 1, column 61)"},
        {"a parameter entity of that name is no entity of the content",
         "<!DOCTYPE C [<!ENTITY % co \"x\">]><C><Container><Src protocol=\"&co;\" id=\"1\" name=\"A\"/>"
         "<Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "undeclared entity &co; (line 1, column 63)"},
        {"an undeclared entity",
         "<C><Container><Src protocol=\"&co;\" id=\"1\" name=\"A\"/>"
         "<Dst protocol=\"p\" id=\"1\" name=\"A\"/></Container></C>",
         "", "undeclared entity &co; (line 1, column 30)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto parsed = ContainersFile::parse(row.text);
        // An empty model string selects the error branch.
        if (*row.model) {
            ASSERT_TRUE(parsed.ok()) << parsed.error();
            EXPECT_EQ(tessar_log::debug_text(parsed->containers()), row.model);
        } else {
            ASSERT_FALSE(parsed.ok());
            EXPECT_NE(parsed.error().find(row.error), std::string::npos) << parsed.error();
        }
    }
}

// Only the id changes: the declaration, comments, other attributes and
// elements, layout and line ends stay.
TEST(ContainersFile, EditingKeepsEverythingElse) {
    // Each row sets one id of the first container and compares the exact text. An attribute id
    // changes in place (2 to 42). Element text loses its blanks (" 1 " becomes "9"). In "1<!-- two
    // -->2" the text pieces are replaced while the comment stays, giving "<!-- two -->5". The
    // expected text shows that single-quoted attributes come out double-quoted.
    struct Row {
        const char* what;
        const char* before;
        End end;
        std::uint16_t id;
        const char* after;
    };
    const Row rows[] = {
        {"attribute id, declaration, comment, unknown element, custom attributes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n<Containers owner=\"me\">\n"
         "  <Container>\n    <Src protocol=\"p\" id=\"1\" name=\"A\" value=\"5\" note=\"x &amp; y\"/>\n"
         "    <Dst protocol=\"p\" id=\"2\" name=\"B\"/>\n    <Extra a='1'>text</Extra>\n  </Container>\n"
         "</Containers>\n",
         End::Dst, 42,
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept -->\n<Containers owner=\"me\">\n"
         "  <Container>\n    <Src protocol=\"p\" id=\"1\" name=\"A\" value=\"5\" note=\"x &amp; y\"/>\n"
         "    <Dst protocol=\"p\" id=\"42\" name=\"B\"/>\n    <Extra a=\"1\">text</Extra>\n  </Container>\n"
         "</Containers>\n"},
        {"element id, byte-order mark, CR LF line ends",
         "\xEF\xBB\xBF<C>\r\n<Container><Src protocol=\"p\" name=\"A\"><id> 1 </id></Src>"
         "<Dst protocol=\"p\" id=\"2\" name=\"B\"/></Container>\r\n</C>\r\n",
         End::Src, 9,
         "\xEF\xBB\xBF<C>\r\n<Container><Src protocol=\"p\" name=\"A\"><id>9</id></Src>"
         "<Dst protocol=\"p\" id=\"2\" name=\"B\"/></Container>\r\n</C>\r\n"},
        {"an element id in pieces",
         "<C><Container><Src protocol=\"p\" id=\"1\" name=\"A\"/><Dst protocol=\"p\" name=\"B\">"
         "<id>1<!-- two -->2</id></Dst></Container></C>\n",
         End::Dst, 5,
         "<C><Container><Src protocol=\"p\" id=\"1\" name=\"A\"/><Dst protocol=\"p\" name=\"B\">"
         "<id><!-- two -->5</id></Dst></Container></C>\n"},
        {"condition with id 0 and a value stays",
         "<C><Container><Src protocol=\"p\" id=\"1\" name=\"A\"/><Dst protocol=\"p\" id=\"2\" name=\"B\"/>"
         "<Condition protocol=\"p\" id=\"0\" name=\"C\" value=\"8\"/></Container></C>\n",
         End::Condition, 3,
         "<C><Container><Src protocol=\"p\" id=\"1\" name=\"A\"/><Dst protocol=\"p\" id=\"2\" name=\"B\"/>"
         "<Condition protocol=\"p\" id=\"3\" name=\"C\" value=\"8\"/></Container></C>\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto file = ContainersFile::parse(row.before);
        ASSERT_TRUE(file.ok()) << file.error();
        // Containers are indexed from 0 here, though errors count them from 1.
        file->set_id(0, row.end, row.id);
        const std::string after = file->text();
        EXPECT_EQ(after, row.after);
        // What was written reads back to the changed model.
        auto again = ContainersFile::parse(after);
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(tessar_log::debug_text(again->containers()), tessar_log::debug_text(file->containers()));
    }
}

TEST(ContainersFile, ReplacingOnDisk) {
    TempDir dir;
    const fs::path target = dir.path / "c.xml";
    write(target, "old");
    ::chmod(target.c_str(), 0640);
    // replace_file returns nullopt on success and the error text otherwise. The mode set before
    // the call must survive the replacement.
    ASSERT_EQ(replace_file(target.string(), "new"), std::nullopt);
    EXPECT_EQ(pipeline::slurp(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The 07777 mask drops the file-type bits and keeps only the permission and special bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A link stays a link; the file it names is replaced.
    fs::create_symlink("c.xml", dir.path / "link.xml");
    ASSERT_EQ(replace_file((dir.path / "link.xml").string(), "newer"), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.xml"));
    EXPECT_EQ(pipeline::slurp(target), "newer");

    // A file without any write bit is not replaced, though its folder would
    // allow the rename, also for root (whom access() lets write it).
    ::chmod(target.c_str(), 0444);
    EXPECT_EQ(replace_file(target.string(), "x"), std::optional<std::string>("Permission denied"));
    EXPECT_EQ(pipeline::slurp(target), "newer");
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    ::chmod(target.c_str(), 0640);

    // Failures leave the old file, and no temporary file, behind.
    fs::create_directory(dir.path / "a-directory");
    // A folder as target and a target in a missing folder must both fail. The listing that follows
    // must then hold exactly the three expected names, so no temporary file is left.
    EXPECT_NE(replace_file((dir.path / "a-directory").string(), "x"), std::nullopt);
    EXPECT_TRUE(fs::is_directory(dir.path / "a-directory"));
    EXPECT_NE(replace_file((dir.path / "missing" / "c.xml").string(), "x"), std::nullopt);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a-directory", "c.xml", "link.xml"}));
}

// --- configuration and generator --------------------------------------------

std::unique_ptr<Config> xmlc_config(std::vector<std::string> args) {
    // Fixed input and method options and the xmlc subcommand come first, then the test's own
    // arguments. A set exit_status means parsing failed, and the config is built from the
    // subcommand's matches.
    std::vector<std::string> all{"-i", "a.asn", "-m", "aper", "xmlc"};
    all.insert(all.end(), args.begin(), args.end());
    auto parsed = tessar_cli::parse_command_line(all);
    EXPECT_FALSE(parsed.exit_status) << parsed.err;
    return Config::from_matches(*parsed.matches.subcommand);
}

TEST(XmlcConfig, DebugTexts) {
    // Without -c every field is None. With -c the file is read and parsed when the config is
    // built, so its model appears in the description.
    EXPECT_EQ(xmlc_config({})->describe(), "Config { containers_xml_path: None, containers: None, root_name: None }");
    TempDir dir;
    write(dir.path / "c.xml", "<C><Container><Src protocol=\"p\" id=\"1\" name=\"A\"/>"
                              "<Dst protocol=\"q\" id=\"2\" name=\"B\" value=\"3\"/></Container></C>");
    const std::string path = (dir.path / "c.xml").string();
    EXPECT_EQ(xmlc_config({"-c", path})->describe(),
              "Config { containers_xml_path: Some(\"" + path +
                  "\"), containers: Some(Containers { list: [Container { src: TypeDesc { protocol: \"p\", id: 1, "
                  "name: \"A\", value: None }, dst: TypeDesc { protocol: \"q\", id: 2, name: \"B\", value: Some(3) }, "
                  "condition: None }] }), root_name: None }");
}

TEST(XmlcGenerator, RootComesOnlyFromTheControlWords) {
    const auto config = xmlc_config({});
    tessar::context::ExportContext ctx("m", "exports/m", tessar::context::EncodeMethod::Aper);
    auto generator = config->create_generator(ctx);
    // A reference dynamic_cast throws std::bad_cast if the generator is of another type.
    auto& xmlc = dynamic_cast<XmlcGenerator&>(*generator);
    EXPECT_EQ(xmlc.root_name(), std::nullopt);
    tessar::ControllerResult controls;
    controls.root = "Pair";
    xmlc.apply_controls(controls);
    EXPECT_EQ(xmlc.root_name(), std::optional<std::string>("Pair"));
    // Applying controls without a root clears the earlier root, so each call replaces the root
    // rather than keeping the last one set.
    xmlc.apply_controls(tessar::ControllerResult{});
    EXPECT_EQ(xmlc.root_name(), std::nullopt);
}

}  // namespace
