/*
 * Builds information objects and object sets from parse tokens, then reads one field's value from
 * every object in a set. ObjectSetAssignment::parse hands each ElementSetSpec to parse_elements,
 * which turns each element into an object reference, an inline definition or a reference to
 * another set. expand_field walks those elements, follows object references through ModuleIndexes
 * and matches the field by its class syntax word in the object's settings. It descends into
 * referenced sets under a ReentryGuard, so a set that loops back on itself gives an error instead
 * of endless recursion. ValueAssignment::from_reference looks up a named value or else wraps the
 * text as its own value.
 */
#include "tessar/syntax/objectdef.h"

#include "tessar/syntax/class.h"
#include "tessar/syntax/indexes.h"
#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

Res<ObjectDef> ObjectDef::parse(const Token& token) {
    TESSAR_TRY(child, need(token, 0));
    // A DefinedObject child becomes a Reference by its text. Any other child is a definition whose
    // children each give one setting as raw text, read only later by field_value.
    if (rule_of(**child) == Rule::DefinedObject) return ObjectDef{Reference{std::string(text_of(**child))}};
    Definition d;
    for (const Token& s : kids(**child)) d.settings.emplace_back(text_of(s));
    return ObjectDef{std::move(d)};
}

Res<ObjectAssignment> ObjectAssignment::parse(const Token& token) {
    TESSAR_TRY(name, need(token, 0));
    TESSAR_TRY(cls, need(token, 1));
    TESSAR_TRY(obj, need(token, 2));
    TESSAR_TRY(def, ObjectDef::parse(**obj));
    return ObjectAssignment{std::string(text_of(**name)), std::string(text_of(**cls)),
                            Box<ObjectDef>::make(std::move(*def))};
}

Res<ObjectSetAssignment> ObjectSetAssignment::parse(const Token& token) {
    TESSAR_TRY(name, need(token, 0));
    TESSAR_TRY(cls, need(token, 1));
    TESSAR_TRY(set, need(token, 2));
    TESSAR_TRY(spec, need(**set, 0));
    TESSAR_TRY(specs, need(**spec, 0));
    ObjectSetAssignment a;
    a.name = std::string(text_of(**name));
    a.class_ = std::string(text_of(**cls));
    for (const Token& part : kids(**specs)) {
        TESSAR_TRY(ess, need(part, 0));
        TESSAR_TRY(r, objectdef::parse_elements(a, **ess));
        // root_count is the element count once the root spec has been read. For "{ A, B, ..., C }"
        // it is 2, and extension elements follow those two.
        if (rule_of(part) == Rule::RootElementSetSpec) a.root_count = a.elements.size();
    }
    return a;
}

namespace objectdef {

Done parse_elements(ObjectSetAssignment& set, const Token& spec) {
    for (const Token& el : kids(spec)) {
        TESSAR_TRY(x, need(el, 0));
        // An element that is not ObjectSetElements is taken as a reference to a single object by
        // its text.
        if (rule_of(**x) != Rule::ObjectSetElements) {
            set.elements.push_back(
                ObjectSetElement{Box<ObjectDef>::make(ObjectDef{ObjectDef::Reference{std::string(text_of(**x))}})});
            continue;
        }
        TESSAR_TRY(y, need(**x, 0));
        if (rule_of(**y) == Rule::DefinedObjectSet) {
            TESSAR_TRY(r, need(**y, 0));
            set.elements.push_back(ObjectSetElement{ObjectSetElement::SetRef{std::string(text_of(**r))}});
        } else {
            TESSAR_TRY(d, ObjectDef::parse(**y));
            set.elements.push_back(ObjectSetElement{Box<ObjectDef>::make(std::move(*d))});
        }
    }
    return {};
}

}  // namespace objectdef
}  // namespace tessar::syntax

namespace tessar::syntax {

namespace objectdef {

std::optional<std::pair<std::string, Box<TypeDef>>> field_value(const ObjectDef& object, std::string_view cls,
                                                                std::string_view field, const ModuleIndexes& indexes) {
    // Follow object references; a chain that comes back to an object already
    // seen is treated as a missing reference.
    const ObjectDef* obj = &object;
    std::vector<std::string_view> seen;
    while (const auto* ref = std::get_if<ObjectDef::Reference>(&obj->v)) {
        for (auto s : seen)
            if (s == ref->name) return std::nullopt;
        seen.push_back(ref->name);
        // A missing objects index counts the same as an unknown object name.
        const ObjectAssignment* a = indexes.objects ? indexes.objects->get(ref->name) : nullptr;
        if (!a || !a->object) return std::nullopt;
        obj = &*a->object;
    }
    const ObjectClass* c = indexes.classes ? indexes.classes->get(cls) : nullptr;
    if (!c) return std::nullopt;
    const ClassFieldSpec* spec = nullptr;
    // Only fields that have a syntax word can match, because the setting is found by that word.
    for (const auto& f : c->fields)
        if (f.syntax && f.name == field) {
            spec = &f;
            break;
        }
    if (!spec) return std::nullopt;
    // The loop stops only when obj is not a Reference. The variant has just two kinds, so obj here
    // holds a Definition.
    auto pairs = ObjectClass::parse_object(*c, std::get<ObjectDef::Definition>(obj->v).settings);
    if (!pairs) return std::nullopt;
    // The first setting whose word equals the field's syntax word wins. Its text is moved out of
    // the local pairs list.
    for (auto& p : *pairs)
        if (p.word == *spec->syntax) return std::make_pair(std::move(p.value), ObjectClass::field_type(*c, field));
    return std::nullopt;
}

}  // namespace objectdef

namespace {

// Appends one entry per object that sets the field and skips objects without it. On an error it
// returns at once and keeps whatever was already appended to out.
Done expand_into(const ObjectSetAssignment& set, std::string_view field, const ModuleIndexes& indexes,
                 std::vector<FieldValue>& out) {
    for (const auto& el : set.elements) {
        if (const auto* o = std::get_if<Box<ObjectDef>>(&el.v)) {
            if (!*o) continue;
            if (auto fv = objectdef::field_value(**o, set.class_, field, indexes))
                out.push_back(FieldValue{std::move(fv->first), std::move(fv->second)});
            continue;
        }
        const auto& name = std::get<ObjectSetElement::SetRef>(el.v).name;
        const ObjectSetAssignment* ref = indexes.object_sets ? indexes.object_sets->get(name) : nullptr;
        if (!ref) return Err{raise2(Error::SyntaxObjectSetNotFound(name), __FILE__, __LINE__)};
        // A set that contains itself, directly or through other sets, ends
        // here instead of expanding without end.
        ReentryGuard guard(ReentryGuard::Kind::Type, "{set}" + name);
        if (!guard.entered()) {
            log_at(__FILE__, __LINE__, Level::Error, "Object set " + dq(name) + " contains itself");
            return Err{raise2(Error::SyntaxObjectSetNotFound(name), __FILE__, __LINE__)};
        }
        auto r = expand_into(*ref, field, indexes, out);
        if (!r) return r;
    }
    return {};
}

}  // namespace

Res<std::vector<FieldValue>> ObjectSetAssignment::expand_field(const ObjectSetAssignment& set, std::string_view field,
                                                               const ModuleIndexes& indexes) {
    std::vector<FieldValue> out;
    {
        // Guarding the starting set too means a set that lists itself directly is caught by the
        // guard in expand_into on the first step.
        ReentryGuard guard(ReentryGuard::Kind::Type, "{set}" + set.name);
        if (!guard.entered()) {
            log_at(__FILE__, __LINE__, Level::Error, "Object set " + dq(set.name) + " contains itself");
            return Err{raise2(Error::SyntaxObjectSetNotFound(set.name), __FILE__, __LINE__)};
        }
        TESSAR_TRY(r, expand_into(set, field, indexes, out));
    }
    // No object set the field, so one entry with empty text and the field's declared type is
    // returned. This needs the class, so an unknown class is an error only in this case.
    if (out.empty()) {
        const ObjectClass* c = indexes.classes ? indexes.classes->get(set.class_) : nullptr;
        if (!c) return Err{raise2(Error::SyntaxClassNotFound(set.class_), __FILE__, __LINE__)};
        out.push_back(FieldValue{std::string(), ObjectClass::field_type(*c, field)});
    }
    return out;
}

// A known value assignment is returned as a copy. Otherwise the text becomes both the name and the
// value, with the given type.
ValueAssignment ValueAssignment::from_reference(const std::string& text, const TypeDef& type,
                                                const ModuleIndexes& indexes) {
    if (const ValueAssignment* va = indexes.value(text)) return *va;
    return ValueAssignment{text, text, Box<TypeDef>::make(type)};
}

}  // namespace tessar::syntax
