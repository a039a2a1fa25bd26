// The compile model (`CodecMeta`) as the generators and the run loop use it:
// the one place in this program that names the codec model's passes. Each
// function forwards to the pass of the same name.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tessar/comment.h"
#include "tessar/context.h"
#include "tessar/error.h"
#include "tessar/meta/mod.h"
#include "tessar/node/spawned.h"
#include "tessar/syntax/module.h"

namespace tessar_cli {

using SpawnedType = tessar::node::SpawnedType;
// A spawned value together with the value its type read from the text.
using SpawnedValue = tessar::syntax::SpawnedValueRecord;

// The compile model of one compilation.
using CodecMeta = tessar::meta::CodecMeta;

namespace model {

// `NotImplemented` for a stage that is not built yet, logged where raised.
tessar::Error not_built_yet(const char* file, std::uint32_t line, const char* what);

std::unique_ptr<CodecMeta> create();

// The four type passes: build_types, then settle_ctypes, apply_naming and
// apply_rules(method); the first error is returned.
tessar::Result<void> add_types(CodecMeta& meta, const std::vector<SpawnedType>& types,
                               tessar::context::EncodeMethod method);
tessar::Result<void> build_values(CodecMeta& meta, const std::vector<SpawnedValue>& values);
void count_like_present(CodecMeta& meta);
void mark_fixed_lists(CodecMeta& meta);
void mark_scalable_lists(CodecMeta& meta, const std::set<std::string>& names);

// One CSV line per descriptor appended to `path`; a failure logs a Warn line.
void dump_types(const CodecMeta& meta, const std::string& name, const std::string& path);
// Pretty JSON (two blanks) of the descriptor list and of the value list.
tessar::Result<std::string> types_json(const CodecMeta& meta);
tessar::Result<std::string> values_json(const CodecMeta& meta);
void attach_comments(CodecMeta& meta, const std::vector<tessar::Comment>& comments);

}  // namespace model
}  // namespace tessar_cli
