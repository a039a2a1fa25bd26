// The C types of the JAQ platforms (cc_jaq_platform.def) and the names that
// their headers declare.
#pragma once

#include <set>
#include <string>

namespace tessar_cli::cc_jaq {

struct PlatformType {
    const char* key;    // the template variable: "u8", "realtype", ...
    int bits;           // signed width of an integer type, 0 for the others
    const char* tarvo;  // the name in the Tarvo platform's header
    const char* kiv;    // the name in the Kiv platform's header
};

inline constexpr PlatformType kPlatformTypes[] = {
#define JAQ_PLATFORM_TYPE(key, bits, tarvo, kiv) {#key, bits, #tarvo, #kiv},
#include "xcompiler/cc_jaq_platform.def"
#undef JAQ_PLATFORM_TYPE
};

// Every name of both platforms. Whatever its style, an interface header may
// be compiled beside either platform's header (through "interface_includes"),
// so no identifier that ccjaq derives from the module may be one of them.
inline const std::set<std::string>& platform_names() {
    static const std::set<std::string> names = [] {
        std::set<std::string> out;
        for (const PlatformType& t : kPlatformTypes) {
            out.insert(t.tarvo);
            out.insert(t.kiv);
        }
        return out;
    }();
    return names;
}

}  // namespace tessar_cli::cc_jaq
