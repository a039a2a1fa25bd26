/*
 * Maps a descriptor's kind to a path of variant words and hands it to finish_names, which checks
 * the path against this rule's tree and forms the encode and decode names. The transfer syntax and
 * bounds are never read. Bit and octet strings split only on whether a C width is set, and INTEGER
 * splits only on the sign and size of its width code.
 */
#include "tessar/rules/ber.h"

namespace tessar::rules {
namespace {

using meta::CodecDesc;
using meta::CodecDescInfo;

// These are the places reported when finish_names refuses a path, and the tests match them in the
// log text.
constexpr RulePlace kPlace{"Ber", __FILE__, 26, 27};

}  // namespace

Result<Path> BerRule::path(const CodecDesc& d) const {
    using I = CodecDescInfo;
    if (auto* p = d.info.get<I::Vbitstr>()) return Path{"BitString", p->width != 0 ? "Int" : "Arr"};
    if (auto* p = d.info.get<I::Voctstr>()) return Path{"OctString", p->width != 0 ? "Int" : "Arr"};
    if (d.info.is<I::Vcharstr>()) return Path{"CharString"};
    if (d.info.is<I::Vnull>()) return Path{"Null"};
    if (d.info.is<I::Vbool>()) return Path{"Bool"};
    if (d.info.is<I::Venum>()) return Path{"Enum"};
    if (auto* p = d.info.get<I::Vint>()) {
        // Width codes above 7 or below -7 pick 64 bits. Any other positive code is unsigned 32,
        // and zero or a small negative code is signed 32, so code 4 gives Uint32 and code -1 gives
        // Int32.
        if (p->code > 7) return Path{"Uint", "64"};
        if (p->code < -7) return Path{"Int", "64"};
        if (p->code >= 1) return Path{"Uint", "32"};
        return Path{"Int", "32"};
    }
    if (d.info.is<I::Vreal>()) return Path{"Real"};
    if (d.info.is<I::Vchoice>()) return Path{"Choice"};
    if (d.info.is<I::Vstru>()) return Path{"Sequence"};
    if (d.info.is<I::Vlist>()) return Path{"List"};
    if (d.info.is<I::Vopentype>()) return Path{"OtChoice"};
    if (d.info.is<I::Vpdustru>()) return Path{"???"};
    return Path{};  // an alias: see PerRule::path
}

Result<MethodNames> BerRule::method_names(const CodecDesc& d) const {
    Result<Path> p = path(d);
    if (!p) return Err{std::move(p).error()};
    return finish_names(tree_, kPlace, *p);
}

}  // namespace tessar::rules
