// Shared helpers of the liborvane tests.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/mman.h>

#include "asn_codec_types.h"
#include "asn_per_dec.h"
#include "asn_per_enc.h"
#include "hex.h"

namespace orvane_test {

inline int g_mallocs = 0, g_frees = 0;

inline void *test_malloc(size_t n)
{
    ++g_mallocs;
    return std::malloc(n);
}
inline void test_free(void *p)
{
    if (p) ++g_frees;
    std::free(p);
}

// Installs malloc/free hooks (boot memory falls back to them).
inline void install_hooks()
{
    AsnSystemHooks h{};
    h.malloc = test_malloc;
    h.free = test_free;
    AsnSystemImplement(&h);
}

using tessar_test::hex;
using tessar_test::unhex;

// A writable stream over a vector.
struct Stream {
    std::vector<uint8_t> bytes;
    AsnBitStream s{};
    explicit Stream(size_t n, uint8_t fill = 0) : bytes(n, fill) { s.size = (uint32_t)n; s.buf = bytes.data(); s.bitPos = 0; }
    explicit Stream(const std::vector<uint8_t> &b) : bytes(b) { s.size = (uint32_t)bytes.size(); s.buf = bytes.data(); s.bitPos = 0; }
    std::string used() const { return hex(bytes.data(), (s.bitPos + 7) / 8); }
};

// A stream of 2^29 octets and more: the octets are reserved, not committed,
// so only the pages a test touches take memory. Bit positions of 32 bits
// reach octet 2^29 - 1 at most.
struct HugeStream {
    static constexpr uint32_t kReach = 0x1FFFFFFFu;
    AsnBitStream s{};
    explicit HugeStream(uint32_t n)
    {
        void *p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        s.buf = p == MAP_FAILED ? nullptr : static_cast<uint8_t *>(p);
        s.size = s.buf ? n : 0;
    }
    ~HugeStream()
    {
        if (s.buf) munmap(s.buf, s.size);
    }
    HugeStream(const HugeStream &) = delete;
    HugeStream &operator=(const HugeStream &) = delete;
};

}  // namespace orvane_test
