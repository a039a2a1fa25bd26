/* The aligned allocation calls of a process, over alignments 8 to 128 and
   sizes from 0, after blocks of malloc(0) were freed (so that the smallest
   class holds neighbours at every multiple of 8). Every block is held until
   the end, so that each call gets a block of its own. Shared by the probes
   of both allocator builds. */
#pragma once
#include <malloc.h>
#include <stdint.h>
#include <stdlib.h>

/* The number of blocks that came back misaligned (or not at all). */
static int aligned_calls_misaligned(void) {
  void* zeros[16];
  for (int i = 0; i < 16; i++) zeros[i] = malloc(0);
  for (int i = 0; i < 16; i++) free(zeros[i]);
  static const size_t sizes[] = {0, 1, 8, 24, 100};
  enum { kSizes = sizeof sizes / sizeof sizes[0], kAligns = 5, kCalls = 3 };
  void* held[kAligns * kSizes * kCalls];
  int n = 0, wrong = 0;
  for (size_t align = 8; align <= 128; align *= 2) {
    for (int s = 0; s < kSizes; s++) {
      void* p[kCalls];
      p[0] = aligned_alloc(align, sizes[s]);
      if (posix_memalign(&p[1], align, sizes[s]) != 0) p[1] = NULL;
      p[2] = memalign(align, sizes[s]);
      for (int k = 0; k < kCalls; k++) {
        if (p[k] == NULL || ((uintptr_t)p[k] & (align - 1)) != 0) wrong++;
        held[n++] = p[k];
      }
    }
  }
  for (int i = 0; i < n; i++) free(held[i]);
  return wrong;
}
