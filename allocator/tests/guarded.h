// Test helper: a writable area with inaccessible guard pages on both sides.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// Any access one byte before begin() or at end() faults, which lets tests catch reads and writes
// past either edge.
struct Guarded {
  explicit Guarded(size_t bytes) {
    page = (size_t)sysconf(_SC_PAGESIZE);
    // Rounded up to whole pages: 40,000 bytes on 4 KiB pages gives 40,960, so end() sits on the
    // trailing guard page.
    size = (bytes + page - 1) / page * page;
    raw = (unsigned char*)mmap(nullptr, size + 2 * page, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    mprotect(raw, page, PROT_NONE);
    mprotect(raw + page + size, page, PROT_NONE);
    data = raw + page;
  }
  // Unmaps the data and both guard pages at once; copying is deleted so that the same mapping is
  // never unmapped twice.
  ~Guarded() { munmap(raw, size + 2 * page); }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  unsigned char* begin() const { return data; }
  unsigned char* end() const { return data + size; }

  size_t page = 0, size = 0;
  unsigned char* raw = nullptr;
  unsigned char* data = nullptr;
};
