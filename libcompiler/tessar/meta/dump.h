// Debug forms of descriptors for log lines.
#pragma once

#include <string>

#include "tessar/meta/desc.h"

namespace tessar::meta {

// One-line debug text of a member: CodecMember { refname: "T", ... }.
std::string debug_text(const CodecMember& m);
// One-line debug text of a descriptor.
std::string debug_text(const CodecDesc& d);
// Multi-line form of a descriptor: "CodecDesc {", then every field with its
// one-line value on a line of its own, indented by four blanks and followed
// by ",", then "}".
std::string debug_pretty(const CodecDesc& d);

}  // namespace tessar::meta
