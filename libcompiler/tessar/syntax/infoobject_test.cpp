// Classes, objects, object sets and the table constraints resolved through them.
#include <gtest/gtest.h>

#include "tessar/syntax/builtin/objectsetchoice.h"
#include "tessar/syntax/class.h"
#include "tessar/syntax/objectdef.h"
#include "tessar/syntax/test_util.h"

namespace tessar::syntax {
namespace {

using namespace test;

// Indexes over the merged lists of a resolved set.
ModuleIndexes indexes_of(const ModuleSet& set) {
    // Builds every kind, types included, over the merged lists. Those lists must not be moved
    // while the indexes are in use.
    ModuleIndexes idx;
    idx.param_types = index_by_name(set.merged.param_types);
    idx.objects = index_by_name(set.merged.objects);
    idx.object_sets = index_by_name(set.merged.object_sets);
    idx.classes = index_by_name(set.merged.classes);
    idx.values = index_by_name(set.merged.values);
    idx.types = index_by_name(set.merged.types);
    return idx;
}

// CLS has full syntax words and NOSYN has none. HALF leaves &Type without a word, and in PROC one
// word is the tail of another, SUCCESSFUL OUTCOME inside UNSUCCESSFUL OUTCOME.
const char* const kClass =
    "CLS ::= CLASS { &id INTEGER UNIQUE, &Type } WITH SYNTAX { ID &id TYPE &Type }\n"
    "NOSYN ::= CLASS { &id INTEGER, &Type }\n"
    "HALF ::= CLASS { &id INTEGER, &Type } WITH SYNTAX { ID &id }\n"
    "PROC ::= CLASS { &Ok, &Bad, &code INTEGER } "
    "WITH SYNTAX { SUCCESSFUL OUTCOME &Ok UNSUCCESSFUL OUTCOME &Bad CODE &code }\n";

TEST(ObjectClass, ParseObjectBySyntaxWords) {
    auto set = build(module(kClass));
    ASSERT_TRUE(set.resolve().ok());
    auto idx = indexes_of(set);
    struct Case {
        const char* cls;
        std::vector<std::string> settings;
        std::vector<SettingPair> want;
    };
    // In the expected lists, words not found (marked "--") come ahead of the found ones, which
    // follow the syntax order. The last case checks that values beginning with a syntax word,
    // IDENT and TYPES, still stay values.
    const Case cases[] = {
        {"CLS", {"ID", "1", "TYPE", "MyType"}, {{"ID", "1"}, {"TYPE", "MyType"}}},
        // TYPE stands before ID, so it is searched for only after ID.
        {"CLS", {"TYPE", "MyType", "ID", "1"}, {{"TYPE", "--"}, {"ID", "1"}}},
        {"CLS", {"ID", "7"}, {{"TYPE", "--"}, {"ID", "7"}}},
        // Words match whole words only.
        {"PROC",
         {"UNSUCCESSFUL OUTCOME", "Fail", "CODE", "3"},
         {{"SUCCESSFUL OUTCOME", "--"}, {"UNSUCCESSFUL OUTCOME", "Fail"}, {"CODE", "3"}}},
        {"PROC",
         {"SUCCESSFUL OUTCOME", "Ok", "UNSUCCESSFUL OUTCOME", "Fail", "CODE", "3"},
         {{"SUCCESSFUL OUTCOME", "Ok"}, {"UNSUCCESSFUL OUTCOME", "Fail"}, {"CODE", "3"}}},
        {"CLS", {"ID", "IDENT", "TYPE", "TYPES"}, {{"ID", "IDENT"}, {"TYPE", "TYPES"}}},
    };
    for (const auto& c : cases) {
        // Every class named in the cases exists in kClass, so the direct dereference of get is
        // sound here.
        auto r = ObjectClass::parse_object(*idx.classes->get(c.cls), c.settings);
        ASSERT_TRUE(r.ok()) << c.cls;
        EXPECT_EQ(*r, c.want) << c.cls << " " << c.settings.size();
    }
    // HALF has no word for &Type, so even settings that fit its syntax fail, and the failure is
    // also written to the log.
    std::string log = logged([&] {
        auto r = ObjectClass::parse_object(*idx.classes->get("HALF"), {"ID", "1"});
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), Error::ClassFieldParse("HALF"));
    });
    EXPECT_TRUE(contains(log, "ClassFieldParse")) << log;
    // field_type gives the declared type of a value field and nothing for a type field.
    auto t = ObjectClass::field_type(*idx.classes->get("CLS"), "&id");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->builtin.builtin().type_name(), "INTEGER");
    EXPECT_FALSE(ObjectClass::field_type(*idx.classes->get("CLS"), "&Type"));
}

TEST(ObjectSet, ExpandField) {
    // The sets cover nesting (Other inside Mixed), a repeated object, a value reference inside an
    // object, and unresolvable lowercase references. They also cover an empty set, a class without
    // syntax, a missing class and a two-set cycle.
    auto set = build(module(std::string(kClass) +
                            "maxKey INTEGER ::= 9\n"
                            "obj1 CLS ::= { ID 1 TYPE One }\n"
                            "loopA CLS ::= loopB\nloopB CLS ::= loopA\n"
                            "Other CLS ::= { { ID 2 TYPE Two } | { ID 3 TYPE Three } }\n"
                            "Mixed CLS ::= { obj1 | Other | obj1 | { ID maxKey TYPE Nine }, ... }\n"
                            "Missing CLS ::= { Nowhere }\n"
                            "OnlyGhosts CLS ::= { ghost | loopA }\n"
                            "Empty CLS ::= { ... }\n"
                            "NoSyntax NOSYN ::= { { ID 1 TYPE One } }\n"
                            "NoClass GHOST ::= { ... }\n"
                            "Self CLS ::= { obj1 | Self2 }\nSelf2 CLS ::= { Self }\n"));
    ASSERT_TRUE(set.resolve().ok());
    auto idx = indexes_of(set);
    // Renders each expanded entry as its value, plus ":" and the builtin type name when the entry
    // carries a type. A failed expansion gives an empty list after the failed check.
    auto values = [&](const char* name, const char* field) {
        std::vector<std::string> out;
        auto r = ObjectSetAssignment::expand_field(*idx.object_sets->get(name), field, idx);
        EXPECT_TRUE(r.ok()) << name;
        if (r)
            for (const auto& v : *r) out.push_back(v.value + (v.type ? ":" + v.type->builtin.builtin().type_name() : ""));
        return out;
    };
    using V = std::vector<std::string>;
    // Expansion keeps order and duplicates: obj1, then Other's 2 and 3, obj1 again, then the
    // inline object. The value reference stays as written, maxKey rather than 9, and the extension
    // marker adds nothing.
    EXPECT_EQ(values("Mixed", "&id"), (V{"1:INTEGER", "2:INTEGER", "3:INTEGER", "1:INTEGER", "maxKey:INTEGER"}));
    EXPECT_EQ(values("Mixed", "&Type"), (V{"One", "Two", "Three", "One", "Nine"}));
    {
        // Written as text, `a CLS ::= b` reads as a value; a reference cycle
        // among object assignments is built by hand.
        auto ref = [](const char* n) { return Box<ObjectDef>::make(ObjectDef{ObjectDef::Reference{n}}); };
        std::vector<ObjectAssignment> objs;
        objs.push_back(ObjectAssignment{"loopA", "CLS", ref("loopB")});
        objs.push_back(ObjectAssignment{"loopB", "CLS", ref("loopA")});
        // A copy of the indexes with only the object index swapped for the hand-built cycle; objs
        // must stay alive while loop is used.
        ModuleIndexes loop = idx;
        loop.objects = index_by_name(objs);
        EXPECT_FALSE(objectdef::field_value(*ref("loopA"), "CLS", "&id", loop).has_value())
            << "a cycle of object references counts as a missing object";
    }
    // A set that yields no value still gives one entry with an empty value. That entry is typed by
    // the field when the field has a type: INTEGER for &id, nothing for &Type.
    EXPECT_EQ(values("OnlyGhosts", "&id"), (V{":INTEGER"}));
    EXPECT_EQ(values("Empty", "&Type"), (V{""}));
    EXPECT_EQ(values("NoSyntax", "&id"), (V{":INTEGER"})) << "a class without WITH SYNTAX gives nothing";

    struct Fail {
        const char* set;
        Error err;
    };
    // By these expectations, a capitalised reference that resolves to nothing is an error, while
    // the lowercase ghost above is dropped. The Self/Self2 cycle is reported as a missing set.
    const Fail fails[] = {
        {"Missing", Error::SyntaxObjectSetNotFound("Nowhere")},
        {"NoClass", Error::SyntaxClassNotFound("GHOST")},
        {"Self", Error::SyntaxObjectSetNotFound("Self")},
    };
    for (const auto& f : fails) {
        std::string log = logged([&] {
            auto r = ObjectSetAssignment::expand_field(*idx.object_sets->get(f.set), "&id", idx);
            ASSERT_FALSE(r.ok()) << f.set;
            EXPECT_EQ(r.error(), f.err) << f.set;
        });
        // Only the cycle case checks its log line.
        if (std::string(f.set) == "Self") { EXPECT_TRUE(contains(log, "Object set \"Self\" contains itself")) << log; }
    }

    TypeDef ty = *ObjectClass::field_type(*idx.classes->get("CLS"), "&id");
    // from_reference keeps the written name and looks the value up, so maxKey becomes 9. A literal
    // 5 is both name and value and takes its type from the field.
    auto named = ValueAssignment::from_reference("maxKey", ty, idx);
    EXPECT_EQ(named.name, "maxKey");
    EXPECT_EQ(named.value, "9");
    auto lit = ValueAssignment::from_reference("5", ty, idx);
    EXPECT_EQ(lit.name, "5");
    EXPECT_EQ(lit.value, "5");
    EXPECT_EQ(lit.def->builtin.builtin().type_name(), "INTEGER");
}

// A small module as 3GPP writes its protocol IEs.
const char* const k3gpp = R"(
ProtocolIE-ID ::= INTEGER (0..65535)
Criticality ::= ENUMERATED { reject, ignore, notify }
Presence ::= ENUMERATED { optional, conditional, mandatory }
maxProtocolIEs INTEGER ::= 65535
id-MME-UE-ID ProtocolIE-ID ::= 0
id-Cause ProtocolIE-ID ::= 2
id-ENB-UE-ID ProtocolIE-ID ::= 8

TEST-PROTOCOL-IES ::= CLASS {
    &id             ProtocolIE-ID UNIQUE,
    &criticality    Criticality,
    &Value,
    &presence       Presence
}
WITH SYNTAX {
    ID              &id
    CRITICALITY     &criticality
    TYPE            &Value
    PRESENCE        &presence
}

ProtocolIE-Container {TEST-PROTOCOL-IES : IEsSetParam} ::=
    SEQUENCE (SIZE (0..maxProtocolIEs)) OF ProtocolIE-Field {{IEsSetParam}}

ProtocolIE-Field {TEST-PROTOCOL-IES : IEsSetParam} ::= SEQUENCE {
    id              TEST-PROTOCOL-IES.&id               ({IEsSetParam}),
    criticality     TEST-PROTOCOL-IES.&criticality      ({IEsSetParam}{@id}),
    value           TEST-PROTOCOL-IES.&Value            ({IEsSetParam}{@id})
}

MME-UE-ID ::= INTEGER (0..4294967295)
ENB-UE-ID ::= INTEGER (0..16777215)
Cause ::= ENUMERATED { radio, transport, ... }

causeIE TEST-PROTOCOL-IES ::= { ID id-Cause CRITICALITY ignore TYPE Cause PRESENCE optional }

CommonIEs TEST-PROTOCOL-IES ::= {
    { ID id-MME-UE-ID CRITICALITY reject TYPE MME-UE-ID PRESENCE mandatory } }

ReleaseIEs TEST-PROTOCOL-IES ::= {
    CommonIEs |
    { ID id-ENB-UE-ID CRITICALITY reject TYPE ENB-UE-ID PRESENCE mandatory } |
    causeIE,
    ...
}

Release ::= SEQUENCE {
    protocolIEs     ProtocolIE-Container { {ReleaseIEs} },
    ...
}

value-1 Cause ::= radio
)";

// Flattens constraint entries to (name, number) pairs, with "" and -1 standing for a missing name
// or number.
std::vector<std::pair<std::string, i128>> key_list(const node::TypeNodeObjCstr::ValueCstr& v) {
    std::vector<std::pair<std::string, i128>> out;
    for (const auto& x : v.values) out.emplace_back(x.name.value_or(""), x.number.value_or(-1));
    return out;
}

TEST(TableConstraint, ThreeGppContainerResolvesThroughTheObjectSet) {
    auto set = build(module(k3gpp, "AUTOMATIC TAGS"));
    ASSERT_TRUE(set.resolve().ok());
    std::vector<node::SpawnedType> types;
    ASSERT_TRUE(set.spawn_types(types).ok());
    std::vector<SpawnedValueRecord> values;
    ASSERT_TRUE(set.spawn_values(values).ok());
    const node::TypeNode* release = nullptr;
    for (const auto& t : types)
        if (t.name == "Release") release = &t.node;
    ASSERT_TRUE(release);
    // Release's first member is protocolIEs. Its parameterized container spawns as a SEQUENCE OF
    // whose element holds the three ProtocolIE-Field members.
    const auto& ies = release->sub.builtin()->members.at(0).refer;
    ASSERT_TRUE(ies.sub.builtin()) << tessar_log::debug_pretty(ies);
    EXPECT_EQ(ies.sub.builtin()->asn1type, node::BuiltinKind::SequenceOf);
    const auto& field = ies.sub.builtin()->members.at(0).refer;
    ASSERT_TRUE(field.sub.builtin()) << tessar_log::debug_pretty(field);
    const auto& m = field.sub.builtin()->members;
    ASSERT_EQ(m.size(), 3u);

    // After flagging a missing constraint, returns a shared empty one so the later checks fail
    // instead of reading through an empty optional.
    auto obj = [&](std::size_t i) -> const node::TypeNodeObjCstr& {
        const auto& c = m[i].refer.constraint.obj_cstr;
        EXPECT_TRUE(c.has_value()) << tessar_log::debug_pretty(m[i].refer);
        static const node::TypeNodeObjCstr none;
        return c ? *c : none;
    };
    using K = std::vector<std::pair<std::string, i128>>;
    const auto* id = std::get_if<node::TypeNodeObjCstr::ValueCstr>(&obj(0).kind);
    ASSERT_TRUE(id);
    // Keys follow ReleaseIEs after expansion: CommonIEs' id-MME-UE-ID (0), then id-ENB-UE-ID (8),
    // then causeIE's id-Cause (2).
    EXPECT_EQ(key_list(*id), (K{{"id-MME-UE-ID", 0}, {"id-ENB-UE-ID", 8}, {"id-Cause", 2}}));
    EXPECT_TRUE(id->is_key);
    ASSERT_TRUE(m[0].refer.sub.ref_name());
    EXPECT_EQ(*m[0].refer.sub.ref_name(), "ProtocolIE-ID");

    const auto* crit = std::get_if<node::TypeNodeObjCstr::ValueCstr>(&obj(1).kind);
    ASSERT_TRUE(crit);
    // Criticality is listed per object with duplicates kept. The numbers are positions in
    // Criticality, reject 0 and ignore 1.
    EXPECT_EQ(key_list(*crit), (K{{"reject", 0}, {"reject", 0}, {"ignore", 1}}));
    EXPECT_FALSE(crit->is_key);

    // The open type member maps each key to its type name, and its own type reference becomes "*".
    const auto* open = std::get_if<node::TypeNodeObjCstr::TypeCstr>(&obj(2).kind);
    ASSERT_TRUE(open);
    std::vector<std::tuple<std::string, i128, std::string>> got;
    for (const auto& [k, t] : open->objects) got.emplace_back(k.name.value_or(""), k.number.value_or(-1), t);
    EXPECT_EQ(got, (std::vector<std::tuple<std::string, i128, std::string>>{
                       {"id-MME-UE-ID", 0, "MME-UE-ID"}, {"id-ENB-UE-ID", 8, "ENB-UE-ID"}, {"id-Cause", 2, "Cause"}}));
    ASSERT_TRUE(m[2].refer.sub.ref_name());
    EXPECT_EQ(*m[2].refer.sub.ref_name(), "*");
}

TEST(TableConstraint, ResolutionErrors) {
    struct Case {
        const char* body;
        Error err;
    };
    const std::string head = std::string(kClass) + "Set CLS ::= { { ID 1 TYPE One } | { ID 2 TYPE Two } }\n";
    // The cases are an open type field with no table constraint, a constraint naming an absent
    // set, and an open type constrained by the set without {@id}.
    const Case cases[] = {
        {"T ::= SEQUENCE { v CLS.&Type }", Error::ClassFieldTypeWithoutConstraint("CLS", "&Type")},
        {"T ::= SEQUENCE { v CLS.&Type ({Nowhere}{@id}) }", Error::SyntaxObjectSetNotFound("Nowhere")},
        {"T ::= SEQUENCE { id CLS.&id ({Set}), v CLS.&Type ({Set}) }",
         Error::OpenTypeConstraintIsNotTypeConstraint("&Type")},
    };
    for (const auto& c : cases) {
        auto set = build(module(head + c.body));
        Done r;
        // The log is captured so a failing check shows what resolution printed.
        std::string log = logged([&] { r = set.resolve(); });
        ASSERT_FALSE(r.ok()) << c.body;
        EXPECT_EQ(r.error(), c.err) << c.body << log;
    }
}

// A value field whose type is a class is an object field: the module is
// refused at resolution, used or not, and the Error line gives the field's
// place. A type written in capitals stays a type, also when a class has the
// same name.
TEST(ObjectClass, AnObjectFieldIsRefusedWhereItStands) {
    struct Case {
        const char* body;
        const char* line;  // "" for a module that resolves
    };
    // Only the first case holds an object field, &obj of class D; the other two modules must
    // resolve.
    const Case cases[] = {
        {"D ::= CLASS { &code INTEGER } WITH SYNTAX { CODE &code }\n"
         "C ::= CLASS { &id INTEGER UNIQUE, &obj D } WITH SYNTAX { ID &id OBJ &obj }\n"
         "d1 D ::= { CODE 5 }\nc1 C ::= { ID 1 OBJ d1 }",
         "Class \"C\": the field &obj at \"row[3], col[34]\" is an object of class D; object fields are not supported"},
        {"ID-TYPE ::= INTEGER\nC ::= CLASS { &id ID-TYPE UNIQUE } WITH SYNTAX { ID &id }", ""},
        {"D ::= INTEGER\nD ::= CLASS { &code INTEGER }\nC ::= CLASS { &id D }", ""},
    };
    for (const auto& c : cases) {
        auto set = build(module(c.body));
        Done r;
        std::string log = logged([&] { r = set.resolve(); });
        if (*c.line == '\0') {
            EXPECT_TRUE(r.ok()) << c.body << log;
            continue;
        }
        ASSERT_FALSE(r.ok()) << c.body;
        EXPECT_EQ(r.error(), Error::ClassFieldParse("C")) << c.body;
        EXPECT_TRUE(contains(log, c.line)) << log;
    }
}

TEST(ObjectSetChoice, ValueIsAChoiceOfTheValueType) {
    auto set = build(module(k3gpp, "AUTOMATIC TAGS"));
    ASSERT_TRUE(set.resolve().ok());
    auto idx = indexes_of(set);
    ObjectSetChoice choice;
    // value-1 is of type Cause, so the choice has one member, named after that type.
    auto v = choice.parse_value("value-1", idx);
    ASSERT_TRUE(v.has_value());
    const auto* members = v->data() ? v->data()->members() : nullptr;
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 1u);
    EXPECT_EQ((*members)[0].name, std::optional<std::string>("Cause"));
    EXPECT_FALSE(choice.parse_value("maxProtocolIEs", idx).has_value()) << "a built-in value type gives none";
    EXPECT_FALSE(choice.parse_value("nothing", idx).has_value());
}

}  // namespace
}  // namespace tessar::syntax
