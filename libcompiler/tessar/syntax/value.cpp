/*
 * Gives parsed values equality and debug output. A ParsedValue compares by reference name or by
 * its boxed ValueData. ValueData compares its alternative first and then the contents, recursing
 * through members back into ParsedValue. The debug_fmt overloads write each form as a tuple or
 * record and nest through the writer's element and field calls.
 */
#include "tessar/syntax/value.h"

namespace tessar::syntax {

ParsedValue ParsedValue::direct(ValueData d) { return ParsedValue{Box<ValueData>::make(std::move(d))}; }

// Null when the value holds a reference instead of written data.
const ValueData* ParsedValue::data() const {
    const auto* b = std::get_if<Box<ValueData>>(&v);
    return b ? b->get() : nullptr;
}

bool operator==(const ParsedValue& a, const ParsedValue& b) {
    // If either side is a reference, the values are equal only when both are references with the
    // same name, so a reference never equals written data.
    if (a.ref() || b.ref()) return a.ref() && b.ref() && *a.ref() == *b.ref();
    const ValueData* x = a.data();
    const ValueData* y = b.data();
    // If a box yields null, two nulls compare equal and null against data compares unequal.
    return x && y ? *x == *y : x == y;
}

bool operator==(const MemberValue& a, const MemberValue& b) { return a.name == b.name && a.value == b.value; }

bool operator==(const ValueData& a, const ValueData& b) {
    // Matching alternatives first ensures b holds the same alternative as a, so b's accessors
    // below return non-null.
    if (a.v.index() != b.v.index()) return false;
    // The bit length counts too: the same bytes with different bitlen are unequal.
    if (auto* x = a.bytes()) return x->data == b.bytes()->data && x->bitlen == b.bytes()->bitlen;
    if (auto* x = a.integer()) return *x == *b.integer();
    // Plain double comparison, so a NaN value is never equal to itself.
    if (auto* x = a.real()) return x->value == b.real()->value;
    // Members compare pairwise in order, names included, so a reordered list is unequal.
    return *a.members() == *b.members();
}

void debug_fmt(tessar_log::DebugWriter& w, const ParsedValue& v) {
    if (auto* r = v.ref()) {
        w.begin_tuple("Reference");
        w.element(r->name);
        w.end_tuple();
    } else {
        w.begin_tuple("Direct");
        // Dereferences the data, relying on a non-reference value holding a non-null box.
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
        // element() with no argument opens the slot that the raw text fills. std::to_string prints
        // six decimals, so 0.1 shows as 0.100000 and 1e-7 as 0.000000.
        w.element();
        w.raw(std::to_string(x->value));
        w.end_tuple();
    } else {
        w.begin_tuple("Members");
        w.element(*v.members());
        w.end_tuple();
    }
}

}  // namespace tessar::syntax
