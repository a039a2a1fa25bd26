// The two interfaces through which the driver reaches every back end: the
// `Backend` the command line builds once per run, and the `Generator` it
// creates for one compilation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tessar/context.h"
#include "tessar/controller.h"
#include "tessar/error.h"
#include "tessar/meta/mod.h"
#include "tessar/node/spawned.h"
#include "tessar/syntax/module.h"

namespace tessar_cli {

using tessar::context::ExportContext;
using ModuleSet = tessar::syntax::ModuleSet;
using SpawnedType = tessar::node::SpawnedType;
// A spawned value together with the value its type read from the text.
using SpawnedValue = tessar::syntax::SpawnedValueRecord;
// The compile model of one compilation.
using CodecMeta = tessar::meta::CodecMeta;

// Owns the compile model of one compilation. The driver calls the operations
// in this order: add_types, add_values, then meta for --dump-types and -r,
// meta_mut for -C, apply_controls (per-file mode only), pre_export, export_.
// The first error ends the compilation.
class Generator {
public:
    virtual ~Generator() = default;

    virtual CodecMeta& meta_mut() = 0;
    virtual const CodecMeta& meta() const = 0;
    // Only reads the spawned list.
    virtual tessar::Result<void> add_types(const std::vector<SpawnedType>& types, const ExportContext& ctx) = 0;
    virtual tessar::Result<void> add_values(const std::vector<SpawnedValue>& values, const ExportContext& ctx) = 0;
    virtual void apply_controls(const tessar::ControllerResult& controls) = 0;
    virtual tessar::Result<void> pre_export() = 0;
    // Renders and writes the back end's files.
    virtual tessar::Result<void> export_(const ExportContext& ctx) = 0;
};

// A back end's configuration, built once from the command line. It copies
// into each generator whatever the generator needs.
class Backend {
public:
    virtual ~Backend() = default;

    // The configuration as debug text (diagnostics only).
    virtual std::string describe() const = 0;
    // Never fails back to the caller; fatal conditions stop the process.
    virtual std::unique_ptr<Generator> create_generator(const ExportContext& ctx) const = 0;
};

}  // namespace tessar_cli
