// Block copy and fill. Small sizes are handled by a size switch, then by
// overlapping stores from both ends, large ones by an aligned loop. This file
// is built with -fno-builtin and -fno-tree-loop-distribute-patterns so that
// none of its loops turns back into a call to the library's memcpy/memset.
#include "copyfill.h"

#include <stdint.h>

#include "arch.h"

namespace wuq {
namespace {

typedef unsigned char u8;

inline void copy32(u8* d, const u8* s) {
  v16 a = *(const v16*)s, b = *(const v16*)(s + 16);
  *(v16*)d = a;
  *(v16*)(d + 16) = b;
}
inline void copy64(u8* d, const u8* s) {
  v16 a = *(const v16*)s, b = *(const v16*)(s + 16);
  v16 c = *(const v16*)(s + 32), e = *(const v16*)(s + 48);
  *(v16*)d = a;
  *(v16*)(d + 16) = b;
  *(v16*)(d + 32) = c;
  *(v16*)(d + 48) = e;
}
inline void copy128_stream(u8* d, const u8* s) {
  v16 a, b, c, e;
  load32_stream(s, a, b);
  load32_stream(s + 32, c, e);
  *(v16*)d = a;
  *(v16*)(d + 16) = b;
  *(v16*)(d + 32) = c;
  *(v16*)(d + 48) = e;
  load32_stream(s + 64, a, b);
  load32_stream(s + 96, c, e);
  *(v16*)(d + 64) = a;
  *(v16*)(d + 80) = b;
  *(v16*)(d + 96) = c;
  *(v16*)(d + 112) = e;
}

// Front pieces [32k, 32k + 32) and back pieces [n - 32k - 32, n - 32k) for
// k < steps; n >= 33 and steps * 64 >= min(n, 1024).
inline void copy_ends(u8* d, const u8* s, size_t n, size_t steps) {
  for (size_t k = 0; k < steps; k++) {
    copy32(d + 32 * k, s + 32 * k);
    copy32(d + n - 32 * k - 32, s + n - 32 * k - 32);
  }
}

void copy_large(u8* d, const u8* s, size_t n) {
  copy_ends(d, s, n, 16);  // the first and the last 512 bytes
  if (copy_middle(d + 512, s + 512, n - 1024)) return;
  const uintptr_t da = (uintptr_t)d;
  const size_t tail = n - 512;  // the middle is [512, tail)
  if (n <= 4096 || (n <= 65536 && ((uintptr_t)s & 15) == 0)) {
    // 64-byte steps from the first 64-byte aligned destination after d + 448
    // until the start of the tail; the last step may overlap the tail.
    for (size_t o = 512 - (da & 63); o < tail; o += 64) copy64(d + o, s + o);
    return;
  }
  size_t o = 512 - (da & 127);
  const size_t middle = n - 1024;
  const bool two_ended = (((uintptr_t)s + o) & 63) == 0 || middle <= 0x1A000 ||
                         (middle <= 0x34000 && ((uintptr_t)s & 15) == 0);
  if (two_ended) {
    size_t back = ((da + n - 385) & ~(uintptr_t)127) - da;
    while (o <= back) {
      copy128_stream(d + o, s + o);
      if (back != o) copy128_stream(d + back, s + back);
      o += 128;
      back -= 128;
    }
    return;
  }
  for (; o < tail; o += 128) copy128_stream(d + o, s + o);
}

inline v16 splat(u8 v) {
  v16 r = {v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v};
  return r;
}

// Steps 1 to 4 of the fill (everything but the cache-line zeroing).
// Returns true when the caller still has to fill the middle with lines.
template <bool kLines>
inline void fill(u8* d, u8 v, size_t n) {
  if (n <= 4) {
    if (n == 0) return;
    d[0] = v;
    d[n - 1] = v;
    if (n > 2) {
      d[1] = v;
      d[n - 2] = v;
    }
    return;
  }
  if (n <= 8) {
    const uint32_t w = 0x01010101u * v;
    *(u32u*)d = w;
    *(u32u*)(d + n - 4) = w;
    return;
  }
  if (n <= 16) {
    const uint64_t w = 0x0101010101010101ull * v;
    *(u64u*)d = w;
    *(u64u*)(d + n - 8) = w;
    return;
  }
  const v16 x = splat(v);
  *(v16*)d = x;
  *(v16*)(d + n - 16) = x;
  if (n <= 32) return;
  *(v16*)(d + 16) = x;
  *(v16*)(d + n - 32) = x;
  if (n <= 64) return;
  *(v16*)(d + 32) = x;
  *(v16*)(d + 48) = x;
  *(v16*)(d + n - 48) = x;
  *(v16*)(d + n - 64) = x;
  if (n <= 128) return;
  u8* const e = d + n;
  if (kLines && n > 2816 && v == 0) {
    u8* from = (u8*)(((uintptr_t)d + 64) & ~(uintptr_t)63);
    u8* to = (u8*)(((uintptr_t)e - 1) & ~(uintptr_t)63);
    if (zero_lines(from, to)) return;
  }
  u8* p = (u8*)(((uintptr_t)d + 64) & ~(uintptr_t)31);
  u8* const end = (u8*)(((uintptr_t)e - 33) & ~(uintptr_t)31);
  for (; p < end; p += 32) {
    *(v16*)p = x;
    *(v16*)(p + 16) = x;
  }
}

}  // namespace

void zero_fill(void* p, size_t n) { fill<true>((u8*)p, 0, n); }
void fill_ones(void* p, size_t n) { fill<false>((u8*)p, 0xFF, n); }

}  // namespace wuq

using namespace wuq;

extern "C" void* WUQ_API(memcpy)(void* dst, const void* src, size_t n) {
  u8* d = (u8*)dst;
  const u8* s = (const u8*)src;
  if (d == s) return dst;
  if (n <= 4) {
    switch (n) {
      case 0: break;
      case 1: d[0] = s[0]; break;
      case 2: *(u16u*)d = *(const u16u*)s; break;
      case 3:
        *(u16u*)d = *(const u16u*)s;
        d[2] = s[2];
        break;
      default: *(u32u*)d = *(const u32u*)s; break;
    }
    return dst;
  }
  if (n <= 8) {
    uint32_t a = *(const u32u*)s, b = *(const u32u*)(s + n - 4);
    *(u32u*)d = a;
    *(u32u*)(d + n - 4) = b;
    return dst;
  }
  if (n <= 16) {
    uint64_t a = *(const u64u*)s, b = *(const u64u*)(s + n - 8);
    *(u64u*)d = a;
    *(u64u*)(d + n - 8) = b;
    return dst;
  }
  if (n <= 32) {
    uint64_t a = *(const u64u*)s, b = *(const u64u*)(s + 8);
    v16 t = *(const v16*)(s + n - 16);
    *(u64u*)d = a;
    *(u64u*)(d + 8) = b;
    *(v16*)(d + n - 16) = t;
    return dst;
  }
  if (n <= 1024) {
    copy_ends(d, s, n, (n + 63) / 64);
    return dst;
  }
  copy_large(d, s, n);
  return dst;
}

extern "C" void* WUQ_API(memset)(void* dst, int c, size_t n) {
  fill<true>((u8*)dst, (u8)c, n);
  return dst;
}
