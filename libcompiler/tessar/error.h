// Error: the compiler's one error type. Fallible operations return
// Result<T> (tessar-log/result.h) holding a value or an Error; an error is
// logged where it is raised (TESSAR_RAISE) and handed up unchanged.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "tessar-log/result.h"

namespace tessar_log {
class DebugWriter;
}

namespace tessar {

// The failure kinds of integer reading.
enum class IntErrorKind : std::uint8_t { Empty, InvalidDigit, PosOverflow, NegOverflow, Zero };

std::string_view int_error_name(IntErrorKind kind);

// X(kind, payload). Payloads: None; Text (one text); Text2 (two texts);
// Static (a constant text); Int (an IntErrorKind); TextLine (a text, a u32).
#define TESSAR_ERROR_KINDS(X)                          \
    X(ParseCommentNotFound, None)                      \
    X(ParseOctStr, None)                               \
    X(ParseInt, Int)                                   \
    X(BreakX680, None)                                 \
    X(FileNotOpened, Text2)                            \
    X(SyntaxValueNotFound, Text)                       \
    X(SyntaxTypeNotFound, Text)                        \
    X(SyntaxMemberNotFound, Text2)                     \
    X(SyntaxObjectSetNotFound, Text)                   \
    X(SyntaxClassNotFound, Text)                       \
    X(EncodeMethodNotSet, None)                        \
    X(ClassFieldParse, Text)                           \
    X(SyntaxAsn1FileParse, Text2)                      \
    X(SyntaxAsn1ScriptParse, Text)                     \
    X(NotImplemented, Static)                          \
    X(RenderFailed, Text)                              \
    X(TransferSyntaxNotSupported, Text)                \
    X(InvalidLimitName, Text)                          \
    X(UnusedLimitName, None)                           \
    X(LimitMacroRedefined, None)                       \
    X(UnconfiguredLimitName, None)                     \
    X(LimitMacroWithDiffOverride, None)                \
    X(Impossible, Text)                                \
    X(UnexpectedRule, None)                            \
    X(UnexpectedValue, None)                           \
    X(LargeEnumerateNotSupported, Text)                \
    X(UnsupportReferencedValue, None)                  \
    X(TableConstraintWithoutObjectSet, Text)           \
    X(EmptyClassFieldType, Text2)                      \
    X(OpenTypeConstraintIsNotTypeConstraint, Text)     \
    X(OpenTypeChoiceNotMatchWithKeys, Text)            \
    X(ClassFieldTypeWithoutConstraint, Text2)          \
    X(ParameterizedTypeArgumentsNotMatch, Text)        \
    X(ParameterizedTypeExpandTypeError, Text)          \
    X(PrivateVariableNotFound, Text)                   \
    X(InvalidBitStringValue, Text)                     \
    X(UnsupportBuiltinType, Text)                      \
    X(UnsupportReferencedType, Text)                   \
    X(UnsupportByteNumForDesc, Text)                   \
    X(UnsupportMethod, Text)                           \
    X(UnsupportConstraintElement, Text)                \
    X(UnsupportEperEncodingRule, Text)                 \
    X(UnsupportExpression, Text)                       \
    X(UnsupportPrivateAttr, None)                      \
    X(UnexpectedGrammarNode, TextLine)                 \
    X(EnumeratedTypeWithoutValue, Text)                \
    X(SerializeDebugError, Text)                       \
    X(NoEncodingRuleConfigured, Text)                  \
    X(NoEncodingRuleName, Text)                        \
    X(PrecParserError, Text)                           \
    X(EmptyExecScript, None)                           \
    X(InvalidPathString, None)                         \
    X(RepeatRootController, None)                      \
    X(UnsupportController, None)                       \
    X(CNullPtr, None)                                  \
    X(CodecMetaBroken, None)                           \
    X(BrokenCustomPdu, None)                           \
    X(UnsupportCInline, None)                          \
    X(FormatErr, None)                                 \
    X(InvalidTag, None)

class Error {
public:
    enum class Kind : std::uint8_t {
#define TESSAR_ERROR_ENUM(name, payload) name,
        TESSAR_ERROR_KINDS(TESSAR_ERROR_ENUM)
#undef TESSAR_ERROR_ENUM
    };
    static constexpr std::size_t kKindCount = 60;

    enum class Payload : std::uint8_t { None, Text, Text2, Static, Int, TextLine };

    // One factory per kind, named as the kind: Error::SyntaxTypeNotFound("T").
#define TESSAR_ERROR_FACTORY_None(name) \
    static Error name() { return Error(Kind::name); }
#define TESSAR_ERROR_FACTORY_Text(name) \
    static Error name(std::string a) { return Error(Kind::name, std::move(a)); }
#define TESSAR_ERROR_FACTORY_Text2(name) \
    static Error name(std::string a, std::string b) { return Error(Kind::name, std::move(a), std::move(b)); }
#define TESSAR_ERROR_FACTORY_Static(name) \
    static Error name(std::string_view a) { return Error(Kind::name, std::string(a)); }
#define TESSAR_ERROR_FACTORY_Int(name) \
    static Error name(IntErrorKind k) { Error e(Kind::name); e.int_kind_ = k; return e; }
#define TESSAR_ERROR_FACTORY_TextLine(name) \
    static Error name(std::string a, std::uint32_t line) { Error e(Kind::name, std::move(a)); e.line_ = line; return e; }
#define TESSAR_ERROR_FACTORY(name, payload) TESSAR_ERROR_FACTORY_##payload(name)
    TESSAR_ERROR_KINDS(TESSAR_ERROR_FACTORY)
#undef TESSAR_ERROR_FACTORY
#undef TESSAR_ERROR_FACTORY_None
#undef TESSAR_ERROR_FACTORY_Text
#undef TESSAR_ERROR_FACTORY_Text2
#undef TESSAR_ERROR_FACTORY_Static
#undef TESSAR_ERROR_FACTORY_Int
#undef TESSAR_ERROR_FACTORY_TextLine

    Kind kind() const { return kind_; }
    // First and second text payload (empty when the kind has none).
    const std::string& text() const { return a_; }
    const std::string& text2() const { return b_; }
    // The u32 of UnexpectedGrammarNode.
    std::uint32_t line() const { return line_; }
    // The failure kind of ParseInt.
    IntErrorKind int_kind() const { return int_kind_; }

    static std::string_view kind_name(Kind kind);
    static Payload payload(Kind kind);

    bool operator==(const Error&) const = default;

private:
    explicit Error(Kind k) : kind_(k) {}
    Error(Kind k, std::string a) : kind_(k), a_(std::move(a)) {}
    Error(Kind k, std::string a, std::string b) : kind_(k), a_(std::move(a)), b_(std::move(b)) {}

    Kind kind_;
    IntErrorKind int_kind_ = IntErrorKind::Empty;
    std::uint32_t line_ = 0;
    std::string a_;
    std::string b_;
};

// Debug text: Kind, or Kind("text", ...), texts quoted with escapes.
void debug_fmt(tessar_log::DebugWriter& w, const Error& e);
std::string debug_text(const Error& e);
// Writes the debug text (test failure messages, diagnostics).
std::ostream& operator<<(std::ostream& os, const Error& e);

namespace error {

// Logs "[file:line] " + the debug text of `e` at level Error; returns `e`.
Error log_error_at(Error e, std::string_view file, std::uint32_t line);
// Logs the debug text of `e` alone at level Error; returns `e`.
Error log_error(Error e);

}  // namespace error
}  // namespace tessar

// Raises an error from the calling place: logs it with this source location
// and yields it, e.g. `return tessar::Err(TESSAR_RAISE(Error::Impossible("x")));`
#define TESSAR_RAISE(error_value) ::tessar::error::log_error_at((error_value), __FILE__, __LINE__)
