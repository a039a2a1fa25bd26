// Real modules through the compile model's passes with CcStyle, for
// tests of the C templates while the run loop does not drive the model yet.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessar-json/value.h"
#include "tessar/context.h"
#include "tessar/meta/mod.h"

namespace pipeline {

// The compile model of the module text after the type passes and the value
// pass, or the text of the first failure.
struct Model {
    std::unique_ptr<tessar::meta::CodecMeta> meta;
    std::string error;
};
Model build(std::string_view asn1_text, tessar::context::EncodeMethod method);

// The renderer's template context for hand-made records.
tessar::json::Value render_context(const std::vector<tessar::meta::CodecDesc>& descs,
                                   const std::vector<tessar::meta::CodecValueDesc>& values, int method,
                                   const std::string& ns);

}  // namespace pipeline
