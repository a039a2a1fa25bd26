/*
 * Holds the steps shared by every rule. finish_names turns a derived path into routine names or a
 * logged refusal, make_rules builds the rule set, bound_class and bound_word classify a
 * descriptor's bounds, and raise_twice gives the two-line error report.
 */
#include "tessar/rules/rule.h"

#include "tessar-log/debug.h"
#include "tessar-log/log.h"
#include "tessar/rules/ber.h"
#include "tessar/rules/eper.h"
#include "tessar/rules/per.h"
#include "tessar/rules/tlv.h"

namespace tessar::rules {

Result<MethodNames> finish_names(const std::vector<ercfg::ErNode>& tree, const RulePlace& place, const Path& path) {
    // Words join with no separator, so Int, Aper and Byte become IntAperByte.
    std::string joined;
    for (std::string_view w : path) joined.append(w);

    // The tree is checked from the rule word down, so a rule word can only reach paths under its
    // own root.
    Path check;
    check.reserve(path.size() + 1);
    check.push_back(place.word);
    check.insert(check.end(), path.begin(), path.end());

    if (ercfg::is_configured(tree, check)) {
        std::string prefix = "Asn";
        prefix.append(place.word);
        return MethodNames{prefix + "Encode" + joined, prefix + "Decode" + joined};
    }
    tessar_log::log(place.file, place.message_line, tessar_log::Level::Error,
                    "Rule " + tessar_log::debug_text(joined) + " is not configured");
    return Err{error::log_error_at(Error::NoEncodingRuleConfigured(joined), place.file, place.raise_line)};
}

// Each constructor builds its own copy of the tree.
std::vector<std::unique_ptr<EncodingRule>> make_rules() {
    std::vector<std::unique_ptr<EncodingRule>> rules;
    rules.push_back(std::make_unique<PerRule>());
    rules.push_back(std::make_unique<TlvRule>());
    rules.push_back(std::make_unique<EperRule>());
    rules.push_back(std::make_unique<BerRule>());
    return rules;
}

BoundClass bound_class(const meta::CodecDesc& desc) {
    // Neither bound gives Uc and exactly one gives Sc. Equal bounds give Fixed and distinct bounds
    // give Fc.
    if (!desc.lb && !desc.ub) return BoundClass::Uc;
    if (!desc.lb || !desc.ub) return BoundClass::Sc;
    return *desc.lb == *desc.ub ? BoundClass::Fixed : BoundClass::Fc;
}

std::string_view bound_word(BoundClass c) {
    switch (c) {
        case BoundClass::Uc: return "Uc";
        case BoundClass::Sc: return "Sc";
        case BoundClass::Fixed: return "Fixed";
        case BoundClass::Fc: return "Fc";
    }
    // This is reached only for a value outside the four enumerators.
    return "Uc";
}

Error raise_twice(Error e, const char* file, std::uint32_t line) {
    // Two error lines result: the first carries the file and line, the second the error alone.
    return error::log_error(error::log_error_at(std::move(e), file, line));
}

}  // namespace tessar::rules
