// `cc --cinline <types>`: for each named type, a C encoder that calls the
// member descriptors' encoders in line instead of going through the
// run-time library's table walk, printed to standard output between two
// banners for the user to paste into a project:
//
//   ==== TENC IN PLACE ====
//   AsnPerEncode<display>(desc, data, ctx);
//   === TENC IN CONTEXT ===
//   void AsnPerEncode<display>(const AsnDescriptor *desc, void *stru, AsnCtx *ctx)
//   { ... }
//
// The text names CODEC_GET_NS and CODEC_IDX_NS_<macro>, which the user maps
// to the generated CODEC_GET_<NS> and CODEC_IDX_<NS>_<macro>.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "tessar/error.h"
#include "tessar/meta/mod.h"

namespace tessar_cli::cc {

// The in-place call and the function of an encoder, and the same two of a
// decoder (never printed; its body is empty).
struct InlineFunction {
    std::string encoder_in_place;
    std::string encoder_context;
    std::string decoder_in_place;
    std::string decoder_context;
};

class CInlineEmitter {
public:
    virtual ~CInlineEmitter() = default;
    // The body of the encoder of `desc`.
    virtual tessar::Result<std::string> emit_body(const tessar::meta::CodecDesc& desc) const = 0;
    // Extra text around the function; empty.
    virtual std::string emit_context(const tessar::meta::CodecDesc& desc) const = 0;
    virtual tessar::Result<InlineFunction> emit_function(const tessar::meta::CodecDesc& desc) const = 0;
};

// Any type that is not expanded: one call of its descriptor's routine on
// `data`.
class LeafInline final : public CInlineEmitter {
public:
    tessar::Result<std::string> emit_body(const tessar::meta::CodecDesc& desc) const override;
    std::string emit_context(const tessar::meta::CodecDesc&) const override { return {}; }
    // The function declares `data` as its value, for the body to use.
    tessar::Result<InlineFunction> emit_function(const tessar::meta::CodecDesc& desc) const override;
};

// A SEQUENCE whose table routine writes its members one after the other
// and nothing else: its members' encoders in line, a nested such SEQUENCE
// expanded in place, on offsets from the outermost value.
class SequenceInline final : public CInlineEmitter {
public:
    // Member types are looked up in `meta`.
    explicit SequenceInline(const tessar::meta::CodecMeta& meta) : meta_(meta) {}

    tessar::Result<std::string> emit_body(const tessar::meta::CodecDesc& desc) const override;
    std::string emit_context(const tessar::meta::CodecDesc&) const override { return {}; }
    tessar::Result<InlineFunction> emit_function(const tessar::meta::CodecDesc& desc) const override;

    // Whether `desc` is expanded: a SEQUENCE with members whose encoder is
    // the plain member walk. One with a preamble (optional members, an
    // extension bit) or of another transfer syntax is called as a leaf,
    // since an expansion would leave out what its routine writes first.
    static bool expands(const tessar::meta::CodecDesc& desc);

private:
    const tessar::meta::CodecMeta& meta_;
};

// Prints the banner pairs of every named type, in order. The function of
// an alias is named after the alias (AsnPerEncodePairAlias) and encodes as
// its target's; a type named twice is printed once, so that the printed
// functions compile together. A name without descriptor logs "C inline
// target <name> not found" at Error and fails with SyntaxTypeNotFound; the
// types after it are not printed. A member type without descriptor stops
// the process.
tessar::Result<void> gen_cinline(const std::vector<std::string>& types, const tessar::meta::CodecMeta& meta,
                                 std::ostream& out = std::cout);

}  // namespace tessar_cli::cc
