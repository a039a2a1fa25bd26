// Debug forms of descriptors and members for log lines.
#pragma once

#include <string>

#include "tessar-log/debug.h"
#include "tessar/meta/desc.h"

namespace tessar::meta {

// Record forms: CodecMember { refname: "T", ... }, CodecDesc { id: 0, ... }.
void debug_fmt(tessar_log::DebugWriter& w, const CodecMember& m);
void debug_fmt(tessar_log::DebugWriter& w, const CodecDesc& d);

std::string debug_text(const CodecMember& m);
std::string debug_text(const CodecDesc& d);
// Multi-line form: one field a line, nested records indented further.
std::string debug_pretty(const CodecDesc& d);

}  // namespace tessar::meta
