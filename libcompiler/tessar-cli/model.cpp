#include "model.h"

namespace tessar_cli::model {

tessar::Error not_built_yet(const char* file, std::uint32_t line, const char* what) {
    return tessar::error::log_error_at(tessar::Error::NotImplemented(what), file, line);
}

std::unique_ptr<CodecMeta> create() { return std::make_unique<CodecMeta>(); }

tessar::Result<void> add_types(CodecMeta&, const std::vector<SpawnedType>&, tessar::context::EncodeMethod) {
    return tessar::Err{not_built_yet(__FILE__, __LINE__, "not built yet: the compile model passes (CodecMeta)")};
}

tessar::Result<void> build_values(CodecMeta&, const std::vector<SpawnedValue>&) {
    return tessar::Err{not_built_yet(__FILE__, __LINE__, "not built yet: the compile model passes (CodecMeta)")};
}

void count_like_present(CodecMeta&) {}

void dump_types(const CodecMeta&, const std::string&, const std::string&) {}

tessar::Result<std::string> types_json(const CodecMeta&) {
    return tessar::Err{not_built_yet(__FILE__, __LINE__, "not built yet: the JSON form of the compile model")};
}

tessar::Result<std::string> values_json(const CodecMeta&) {
    return tessar::Err{not_built_yet(__FILE__, __LINE__, "not built yet: the JSON form of the compile model")};
}

void attach_comments(CodecMeta&, const std::vector<tessar::Comment>&) {}

}  // namespace tessar_cli::model
