/* Platform hooks, exported objects, the failure hook and the version query. */
#include "asn_codec_types.h"
#include "safe_mem.h"
#include "version.h"

/* The hook table behind every wrapper below. Until AsnSystemImplement fills it, each wrapper falls
   back: allocation yields NULL, and free, log, P and V do nothing. */
AsnSystemHooks g_asnSystem;
uint64_t g_dummyDumped;
uint8_t g_asn[14647] = { 1 };
uint32_t g_asnLocalPid = 386;

const uint8_t g_asnBitsOfValue[256] = {
    1, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4,
#define R16(v) v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v
    R16(5), R16(6), R16(6), R16(7), R16(7), R16(7), R16(7),
    R16(8), R16(8), R16(8), R16(8), R16(8), R16(8), R16(8), R16(8),
#undef R16
};

/* A NULL table returns 0 and leaves the hooks as they were. Otherwise the whole struct is copied
   in, so later edits to the caller's struct have no effect, and a failed copy returns 1. */
uint32_t AsnSystemImplement(const AsnSystemHooks *hooks)
{
    if (hooks == NULL) return 0;
    return (uint32_t)asn_copy(&g_asnSystem, sizeof g_asnSystem, hooks, sizeof *hooks);
}

void *AsnMalloc(size_t size)
{
    return g_asnSystem.malloc ? g_asnSystem.malloc(size) : NULL;
}

void AsnFree(void *ptr)
{
    if (g_asnSystem.free) g_asnSystem.free(ptr);
}

/* Uses bootMalloc when set, else the regular malloc hook; AsnBootFree chooses its hook the same
   way. */
void *AsnBootMalloc(size_t size)
{
    return g_asnSystem.bootMalloc ? g_asnSystem.bootMalloc(size) : AsnMalloc(size);
}

void AsnBootFree(void *ptr)
{
    if (g_asnSystem.bootFree) g_asnSystem.bootFree(ptr);
    else AsnFree(ptr);
}

void AsnLog(uintptr_t a0, uintptr_t a1, uintptr_t a2, uintptr_t a3,
            uintptr_t a4, uintptr_t a5, uintptr_t a6, uintptr_t a7)
{
    if (g_asnSystem.log) g_asnSystem.log(a0, a1, a2, a3, a4, a5, a6, a7);
}

/* Without smCreate the handle becomes 0 and success (0) is returned after a log call. */
uint32_t AsnSmCreate(uint32_t *handle)
{
    if (g_asnSystem.smCreate) return g_asnSystem.smCreate(handle);
    if (handle) *handle = 0;
    AsnLog(0, 0, 0, 0, 100, 0, 0, 0);
    return 0;
}

void AsnSmP(uint32_t handle)
{
    if (g_asnSystem.smP) g_asnSystem.smP(handle);
}

void AsnSmV(uint32_t handle)
{
    if (g_asnSystem.smV) g_asnSystem.smV(handle);
}

void AsnPerCoreDump(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    (void)desc;
    (void)value;
    (void)ctx;
}

/* Fields are filled in order with 64-octet bounded copies. The first failing copy returns 1 and
   leaves the earlier fields filled. */
uint32_t Asn1GetProductVersion(AsnProductVersion *out)
{
    if (out == NULL) return 1;
    if (asn_strcpy(out->product, 64, "Halvern Vortiq") ||
        asn_strcpy(out->release, 64, "24.0.RC2") ||
        asn_strcpy(out->component, 64, "Vortiq-qrm") ||
        asn_strcpy(out->componentVersion, 64, ORVANE_VERSION) ||
        asn_strcpy(out->compiler, 64, "gcc") ||
        asn_strcpy(out->package, 64, "vortiq-qrm-asn1") ||
        asn_strcpy(out->packageVersion, 64, ORVANE_VERSION))
        return 1;
    return 0;
}
