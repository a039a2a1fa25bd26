#include "tessar/syntax/builtin/builtin.h"

#include "tessar/syntax/typedef.h"

namespace tessar::syntax {

ParsedValue ParsedValue::direct(ValueData d) { return ParsedValue{Box<ValueData>::make(std::move(d))}; }

const ValueData* ParsedValue::data() const {
    const auto* b = std::get_if<Box<ValueData>>(&v);
    return b ? b->get() : nullptr;
}

bool operator==(const ParsedValue& a, const ParsedValue& b) {
    if (a.ref() || b.ref()) return a.ref() && b.ref() && *a.ref() == *b.ref();
    const ValueData* x = a.data();
    const ValueData* y = b.data();
    return x && y ? *x == *y : x == y;
}

bool operator==(const MemberValue& a, const MemberValue& b) { return a.name == b.name && a.value == b.value; }

bool operator==(const ValueData& a, const ValueData& b) {
    if (a.v.index() != b.v.index()) return false;
    if (auto* x = a.bytes()) return x->data == b.bytes()->data && x->bitlen == b.bytes()->bitlen;
    if (auto* x = a.integer()) return *x == *b.integer();
    if (auto* x = a.real()) return x->value == b.real()->value;
    return *a.members() == *b.members();
}

void debug_fmt(tessar_log::DebugWriter& w, const ParsedValue& v) {
    if (auto* r = v.ref()) {
        w.begin_tuple("Reference");
        w.element(r->name);
        w.end_tuple();
    } else {
        w.begin_tuple("Direct");
        w.element(*v.data());
        w.end_tuple();
    }
}

void debug_fmt(tessar_log::DebugWriter& w, const MemberValue& v) {
    w.begin_record("MemberValue");
    w.field("name", v.name);
    w.field("value", v.value);
    w.end_record();
}

void debug_fmt(tessar_log::DebugWriter& w, const ValueData& v) {
    if (auto* x = v.bytes()) {
        w.begin_record("Bytes");
        w.field("data", x->data);
        w.field("bitlen", x->bitlen);
        w.end_record();
    } else if (auto* x = v.integer()) {
        w.begin_tuple("Int");
        w.element(*x);
        w.end_tuple();
    } else if (auto* x = v.real()) {
        w.begin_tuple("Real");
        w.element();
        w.raw(std::to_string(x->value));
        w.end_tuple();
    } else {
        w.begin_tuple("Members");
        w.element(*v.members());
        w.end_tuple();
    }
}

Res<i128> Builtin::build_value(std::string_view, const ModuleIndexes&) const {
    return Err{raise2(Error::NotImplemented("Builtin - build_value not implemented"), __FILE__, __LINE__)};
}

void Builtin::put_sub(std::optional<Constraint>&) {}
void Builtin::inherit_private(const PrivateAttrs&) {}
std::optional<Constraint> Builtin::take_sub() { return std::nullopt; }
Res<std::unique_ptr<TypeDef>> Builtin::expand(const ModuleIndexes&) { return std::unique_ptr<TypeDef>(); }

Res<ParsedValue> Builtin::parse_builtin_value(std::string_view text, const ModuleIndexes& indexes) const {
    if (auto v = parse_value(text, indexes)) return std::move(*v);
    auto name = parse_one(Rule::ValueName, text);
    if (name) return ParsedValue::reference(std::string(text));
    log_at(__FILE__, __LINE__, Level::Error, "Failed to parse: " + dq(text));
    return Err{raise(Error::SyntaxAsn1ScriptParse("Failed to parse builtin value: " +
                                                  tessar_log::debug_text(name.error()) + "."),
                     __FILE__, __LINE__)};
}

node::TypeNode builtin_node(node::BuiltinKind kind) {
    node::TypeNodeBuiltin b;
    b.asn1type = kind;
    return node::TypeNode{node::TypeNodeSub::by_def(std::move(b)), node::TypeNodeConstraint::empty()};
}

node::TypeNodeBuiltin& def_of(node::TypeNode& n) { return *n.sub.builtin(); }

}  // namespace tessar::syntax
