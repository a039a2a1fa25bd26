/*
 * Turns a codec descriptor into a path of variant words and then into method names. `path` tests
 * the descriptor's info variant in a fixed order and returns at the first match. Flags on the
 * descriptor add a second word: a nonzero width adds "Int", `val_le` adds "Le", `memb_vtag` adds
 * "TaggedWhen" and `l4list` adds "L4List". `method_names` passes that path, together with the
 * rule's tree and `kPlace`, to `finish_names`.
 */
#include "tessar/rules/tlv.h"

#include "tessar-log/log.h"

namespace tessar::rules {
namespace {

using meta::CodecDesc;
using meta::CodecDescInfo;

constexpr RulePlace kPlace{"Tlv", __FILE__, 25, 26};

}  // namespace

Result<Path> TlvRule::path(const CodecDesc& d) const {
    using I = CodecDescInfo;
    if (auto* p = d.info.get<I::Vbitstr>()) return p->width != 0 ? Path{"BitString", "Int"} : Path{"BitString"};
    if (auto* p = d.info.get<I::Voctstr>()) return p->width != 0 ? Path{"OctString", "Int"} : Path{"OctString"};
    if (d.info.is<I::Vcharstr>()) return Path{"CharString"};
    if (d.info.is<I::Vnull>()) return Path{"Null"};
    if (d.info.is<I::Vbool>()) return Path{"Bool"};
    if (d.info.is<I::Venum>()) return d.val_le ? Path{"Enum", "Le"} : Path{"Enum"};
    if (auto* p = d.info.get<I::Vint>()) {
        // An integer whose `code` is 0 gets no path, and the descriptor fails with an error that
        // names it.
        if (p->code == 0) return Err{raise_twice(Error::UnsupportByteNumForDesc(d.name), __FILE__, 75)};
        return d.val_le ? Path{"Int", "Le"} : Path{"Int"};
    }
    if (d.info.is<I::Vreal>()) return Path{"Real"};
    if (d.info.is<I::Vchoice>() || d.info.is<I::Vopentype>()) return Path{"Choice"};
    if (d.info.is<I::Vstru>()) return d.memb_vtag ? Path{"Sequence", "TaggedWhen"} : Path{"Sequence"};
    if (d.info.is<I::Vlist>()) {
        if (!d.l4list) return Path{"List"};
        // A list with equal bounds, for example lb = ub = 4, is only logged at Debug level and
        // still gets the L4List path.
        if (d.lb && d.ub && *d.lb == *d.ub) {
            tessar_log::log(__FILE__, 100, tessar_log::Level::Debug, "L4LIST feature apply to fixed list: " + d.name);
        }
        return Path{"List", "L4List"};
    }
    if (d.info.is<I::Vpdustru>()) return Path{"???"};
    return Path{};  // an alias: see PerRule::path
}

Result<MethodNames> TlvRule::method_names(const CodecDesc& d) const {
    // An error from `path` is passed on unchanged, and `finish_names` is never reached.
    Result<Path> p = path(d);
    if (!p) return Err{std::move(p).error()};
    return finish_names(tree_, kPlace, *p);
}

}  // namespace tessar::rules
