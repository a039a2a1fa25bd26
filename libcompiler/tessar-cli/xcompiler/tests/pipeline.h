// A test-only stand-in for the compile model's passes and the renderer,
// built from the pieces that exist (parser, syntax model, descriptor builder,
// encoding rules) so that real modules reach the C templates. It follows the
// model's pass order: build, C widths, naming (CcStyle), rules; and lays out
// the template context as the renderer does (dependency order, member tables).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessar-json/value.h"
#include "tessar/context.h"
#include "tessar/meta/desc.h"
#include "tessar/meta/naming.h"

namespace pipeline {

// The descriptors of the module text, or the text of the first failure.
struct Model {
    std::vector<tessar::meta::CodecDesc> descs;
    std::string error;
};
Model build(std::string_view asn1_text, tessar::context::EncodeMethod method);

// The naming pass with `style`.
void apply_naming(std::vector<tessar::meta::CodecDesc>& descs, tessar::meta::NamingStyle& style);

// The template context of the renderer.
tessar::json::Value render_context(const std::vector<tessar::meta::CodecDesc>& descs,
                                   const std::vector<tessar::meta::CodecValueDesc>& values, int method,
                                   const std::string& ns);

}  // namespace pipeline
