/*
 * Thin wrappers that forward each model call to the CodecMeta pass of the same name, plus an error
 * helper. add_types is the one wrapper with an order of its own: build the types, then settle
 * ctypes, then apply naming, then apply the rules.
 */
#include "model.h"

#include "tessar/meta/json.h"

namespace tessar_cli::model {

tessar::Error not_built_yet(const char* file, std::uint32_t line, const char* what) {
    // log_error_at records the caller's file and line passed in here, not this function's.
    return tessar::error::log_error_at(tessar::Error::NotImplemented(what), file, line);
}

std::unique_ptr<CodecMeta> create() { return CodecMeta::create(); }

tessar::Result<void> add_types(CodecMeta& meta, const std::vector<SpawnedType>& types,
                               tessar::context::EncodeMethod method) {
    // A build failure is returned at once, and the later passes never run.
    if (auto r = meta.build_types(types); !r) return r;
    meta.settle_ctypes();
    meta.apply_naming();
    // Only apply_rules can fail after building, so its result is the result of the whole call.
    return meta.apply_rules(method);
}

tessar::Result<void> build_values(CodecMeta& meta, const std::vector<SpawnedValue>& values) {
    return meta.build_values(values);
}

void count_like_present(CodecMeta& meta) { meta.count_like_present(); }

void mark_fixed_lists(CodecMeta& meta) { meta.mark_fixed_lists(); }

void mark_scalable_lists(CodecMeta& meta, const std::set<std::string>& names) { meta.mark_scalable_lists(names); }

void dump_types(const CodecMeta& meta, const std::string& name, const std::string& path) {
    meta.dump_types(name, path);
}

tessar::Result<std::string> types_json(const CodecMeta& meta) {
    return tessar::meta::pretty_descs(meta.descs());
}

tessar::Result<std::string> values_json(const CodecMeta& meta) {
    return tessar::meta::pretty_values(meta.values());
}

void attach_comments(CodecMeta& meta, const std::vector<tessar::Comment>& comments) {
    meta.attach_comments(comments);
}

}  // namespace tessar_cli::model
