// Real modules through the compile model's passes with CcStyle, for tests of
// the C templates, and the small file helper those tests share.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessar-json/value.h"
#include "tessar/context.h"
#include "tessar/meta/mod.h"

namespace pipeline {

// The compile model of the module text after the type passes and the value
// pass, or the text of the first failure. Names come from `style`, CcStyle
// when none is given.
struct Model {
    std::unique_ptr<tessar::meta::CodecMeta> meta;
    std::string error;
};
Model build(std::string_view asn1_text, tessar::context::EncodeMethod method,
            std::unique_ptr<tessar::meta::NamingStyle> style = nullptr);
// One model per style (null for CcStyle) from one parse of the text.
std::vector<Model> build_each(std::string_view asn1_text, tessar::context::EncodeMethod method,
                              std::vector<std::unique_ptr<tessar::meta::NamingStyle>> styles);

// The renderer's template context for hand-made records.
tessar::json::Value render_context(const std::vector<tessar::meta::CodecDesc>& descs,
                                   const std::vector<tessar::meta::CodecValueDesc>& values, int method,
                                   const std::string& ns);

// The whole content of a file (empty when it cannot be read).
std::string slurp(const std::filesystem::path& p);

}  // namespace pipeline
