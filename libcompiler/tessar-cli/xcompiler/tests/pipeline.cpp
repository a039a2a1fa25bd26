#include "pipeline.h"

#include <fstream>
#include <sstream>

#include "tessar/renderer.h"
#include "tessar/syntax/module.h"
#include "tessar/syntax/support.h"
#include "xcompiler/style.h"

namespace pipeline {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Model build(std::string_view text, tessar::context::EncodeMethod method) {
    Model out;
    auto parsed = tessar::syntax::parse_one(tessar::Rule::AsnFile, text);
    if (!parsed) return {nullptr, "parse failed"};
    auto set = tessar::syntax::ModuleSet::from_file(*parsed);
    if (!set) return {nullptr, debug_text(set.error())};
    if (auto r = set->resolve(); !r) return {nullptr, debug_text(r.error())};
    std::vector<tessar::node::SpawnedType> types;
    if (auto r = set->spawn_types(types); !r) return {nullptr, debug_text(r.error())};
    out.meta = tessar::meta::CodecMeta::create();
    out.meta->set_style(std::make_unique<tessar_cli::cc::CcStyle>());
    if (auto r = out.meta->build_types(types); !r) return {nullptr, debug_text(r.error())};
    out.meta->settle_ctypes();
    out.meta->apply_naming();
    if (auto r = out.meta->apply_rules(method); !r) return {nullptr, debug_text(r.error())};
    std::vector<tessar::syntax::SpawnedValueRecord> values;
    if (auto r = set->spawn_values(values); !r) return {nullptr, debug_text(r.error())};
    if (auto r = out.meta->build_values(values); !r) return {nullptr, debug_text(r.error())};
    return out;
}

tessar::json::Value render_context(const std::vector<tessar::meta::CodecDesc>& descs,
                                   const std::vector<tessar::meta::CodecValueDesc>& values, int method,
                                   const std::string& ns) {
    auto r = tessar::Renderer::create(static_cast<std::uint16_t>(method), ns, descs, values);
    if (!r) return tessar::json::Value();
    return r.value().to_json();
}

}  // namespace pipeline
