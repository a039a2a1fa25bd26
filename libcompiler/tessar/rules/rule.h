// Encoding rules: each names the run-time encode and decode routines of a
// descriptor under its family of transfer syntaxes, from a path of variant
// words checked against the routine-name tree.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessar-ercfg/config.h"
#include "tessar/error.h"
#include "tessar/meta/desc.h"

namespace tessar::rules {

// The names of a descriptor's routine pair.
struct MethodNames {
    std::string enc;
    std::string dec;
    bool operator==(const MethodNames&) const = default;
};

// A path of variant words below the rule word.
using Path = std::vector<std::string_view>;

class EncodingRule {
public:
    virtual ~EncodingRule() = default;
    // Derives the descriptor's path and completes it into the two names.
    // Reads the descriptor only.
    virtual Result<MethodNames> method_names(const meta::CodecDesc& desc) const = 0;
};

// Where a rule reports a refused path: its source and the lines of the
// message and of the raise.
struct RulePlace {
    std::string_view word;  // "Per", "Tlv", "Eper", "Ber"
    const char* file;
    std::uint32_t message_line;
    std::uint32_t raise_line;
};

// Checks `path` below the rule word against `tree` and forms
// "Asn" + word + "Encode"/"Decode" + the joined path; a refused path logs
// `Rule "<joined>" is not configured` and raises NoEncodingRuleConfigured.
Result<MethodNames> finish_names(const std::vector<ercfg::ErNode>& tree, const RulePlace& place, const Path& path);

// PerRule, TlvRule, EperRule and BerRule, in this order, each with its own tree.
std::vector<std::unique_ptr<EncodingRule>> make_rules();

// Bound class of a descriptor: which of `lb` and `ub` are present and equal.
enum class BoundClass : std::uint8_t { Uc, Sc, Fixed, Fc };
BoundClass bound_class(const meta::CodecDesc& desc);
std::string_view bound_word(BoundClass c);

// Raises `e` from `file`:`line` and logs it once more on its own.
Error raise_twice(Error e, const char* file, std::uint32_t line);

}  // namespace tessar::rules
