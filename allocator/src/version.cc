// Version and properties queries: no state, no allocation, callable any time.
#include <stddef.h>

#include "config.h"

namespace {
// Each field is copied with its terminator into its own slot of the caller's buffer, so the buffer
// must hold seven slots.
const char* const kVersionFields[7] = {
    "Halvern Vortiq", "24.0.RC2", "Vortiq-qrm", "2.3.1", "gcc", "vortiq-qrm-wuqmalloc", "2.3.1",
};
// Slot stride: field f starts at buf + f * 100, and each field with its terminator must fit in 100
// bytes.
constexpr size_t kFieldBytes = 100;
}  // namespace

extern "C" {

// Returns "mt" when the build sets WUQ_MT.
WUQ_EXPORT const char* WUQ_API(wuqmalloc_get_properties)(void) { return WUQ_MT ? "mt" : ""; }

WUQ_EXPORT int WUQ_API(WuqMallocGetVersion)(char* buf) {
  // Returns 1 for a null buffer and 0 once all seven fields are written.
  if (buf == nullptr) return 1;
  for (size_t f = 0; f < 7; f++) {
    char* out = buf + f * kFieldBytes;
    const char* s = kVersionFields[f];
    size_t i = 0;
    for (; s[i] != '\0'; i++) out[i] = s[i];
    out[i] = '\0';
  }
  return 0;
}
}
