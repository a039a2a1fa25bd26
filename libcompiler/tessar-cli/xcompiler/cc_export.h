// What the `cc` back end writes from a finished template context: the
// interface, index, value and test-case files in full mode, the codec
// tables always, then the optional try-compile.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tessar-json/value.h"
#include "tessar/context.h"
#include "tessar/error.h"
#include "tessar/meta/mod.h"
#include "xcompiler/cc.h"

namespace tessar_cli::cc {

struct ExportSettings {
    Mode mode = Mode::NoInf;
    bool gen_value = false;
    bool gen_value_test = false;
    EnumCType enum_ctype = EnumCType::Enum;
    std::vector<std::string> additional_includes;
    std::optional<std::string> try_compile_dir;
    bool extension_rust = false;           // codec_rust.rs in full mode
    std::vector<std::string> cinline_types;  // printed by export_model after the files
};

// "enum", "u8", "u16", "u32" and the byte counts "4", "1", "2", "4".
const char* enum_ctype_text(EnumCType e);
const char* enum_ctype_bytes(EnumCType e);

// Adds the back end's variables to the context: enum_ctype,
// enum_ctype_byte_num, additional_includes (when there are any) and, in
// full mode, inf_fname.
void add_backend_variables(tessar::json::Value& context, const ExportSettings& settings);

// Renders and writes the files in their fixed order; the first failing
// render or write is returned and the files written before it stay. A
// failed try-compile ends the process with status 1.
tessar::Result<void> export_files(tessar::json::Value context, const tessar::context::ExportContext& ctx,
                                  const ExportSettings& settings);

// The whole export of a finished compile model: the renderer's context
// (named by the export name made a C identifier), export_files, then the
// inline C codecs of `cinline_types`.
tessar::Result<void> export_model(const tessar::meta::CodecMeta& meta, const tessar::context::ExportContext& ctx,
                                  const ExportSettings& settings);

}  // namespace tessar_cli::cc
