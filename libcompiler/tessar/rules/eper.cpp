/*
 * Names EPER routines for INTEGER descriptors only, choosing the path from the C width code alone;
 * bounds and transfer syntax are not read. Any other kind is logged with its full dump and then
 * raised.
 */
#include "tessar/rules/eper.h"

#include "tessar-log/log.h"
#include "tessar/meta/dump.h"

namespace tessar::rules {
namespace {

using meta::CodecDesc;
using meta::CodecDescInfo;

constexpr RulePlace kPlace{"Eper", __FILE__, 25, 26};

}  // namespace

Result<Path> EperRule::path(const CodecDesc& d) const {
    auto* p = d.info.get<CodecDescInfo::Vint>();
    if (p == nullptr) {
        tessar_log::log(__FILE__, 56, tessar_log::Level::Error,
                        "Eper is not allowed except INTEGER: " + meta::debug_pretty(d));
        return Err{raise_twice(Error::UnsupportEperEncodingRule(d.name), __FILE__, 57)};
    }
    // Only byte counts 1, 2, 4 and 8 are mapped, signed when negative. U64 and S64 are still
    // refused later by the tree, and any other code raises here.
    switch (p->code) {
        case 1: return Path{"Int", "U8"};
        case 2: return Path{"Int", "U16"};
        case 4: return Path{"Int", "U32"};
        case 8: return Path{"Int", "U64"};
        case -1: return Path{"Int", "S8"};
        case -2: return Path{"Int", "S16"};
        case -4: return Path{"Int", "S32"};
        case -8: return Path{"Int", "S64"};
        default: return Err{raise_twice(Error::UnsupportByteNumForDesc(d.name), __FILE__, 51)};
    }
}

Result<MethodNames> EperRule::method_names(const CodecDesc& d) const {
    Result<Path> p = path(d);
    if (!p) return Err{std::move(p).error()};
    return finish_names(tree_, kPlace, *p);
}

}  // namespace tessar::rules
