/*
 * liborvane: traps, access points and watch points. A trap hangs a record on
 * a descriptor of the shared tables and routes its routines through wrappers
 * that call the application's callbacks; it fires only in the contexts that
 * registered it. Included by asn_codec_api.h.
 */
#ifndef ASN_CODEC_TRAP_H
#define ASN_CODEC_TRAP_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* startBitPos: the stream's bitPos when the trapped routine began; arg: the
 * argument the calling context registered for the trap. */
typedef void (*CodecTrapCallback)(const AsnDescriptor *desc, void *value, AsnCtx *ctx, uint32_t startBitPos,
                                  void *arg);

#define CODEC_TRAP_SLOTS 4
#define CODEC_TRAP_FREE_SLOT 0xFFFFFFFFu
#define CODEC_TRAP_TABLE_BLOCK 64  /* a context's trap table grows by this many entries */
#define CODEC_WATCH_ENTRIES 256    /* a watch array is indexed by the low byte of the index */

typedef struct CodecTrapSlot {
    uint32_t id;          /* trap identifier, CODEC_TRAP_FREE_SLOT when free */
    uint32_t specHigh;    /* high half of the installing spec's first word */
    CodecTrapCallback encCb;
    CodecTrapCallback decCb;
    void *arg;            /* the argument given when the slot was filled */
} CodecTrapSlot;

struct CodecTrap {
    AsnTypeRoutine origEnc;
    AsnTypeRoutine origDec;
    CodecTrapSlot slots[CODEC_TRAP_SLOTS];
    AsnDescriptor *origin;  /* member traps: the descriptor the trapped copy replaced */
};

/* Argument of the installing calls: the low half of word0 is replaced by the
 * trap identifier when the slot is filled. */
typedef struct CodecTrapSpec {
    uint64_t word0;
    CodecTrapCallback encCb;
    CodecTrapCallback decCb;
    void *arg;
} CodecTrapSpec;

/* One entry of a context's trap table. */
struct CodecTrapRef {
    const AsnDescriptor *desc;
    void *arg;
};

/* After each successful decode of `desc`, *variable holds the decoded value's address. */
typedef struct CodecAccessPoint {
    void **variable;
    AsnDescriptor *desc;
} CodecAccessPoint;

/* When a decode of the member at memberOffset of `parent` starts, the low 16
 * bits of its start bit position go to element (index & 0xFF) of the watch
 * array pushed with CodecPushWpCache, which must hold CODEC_WATCH_ENTRIES
 * entries. */
typedef struct CodecWatchPoint {
    uint64_t index;
    AsnDescriptor *parent;
    uint64_t memberOffset;
} CodecWatchPoint;

typedef struct CodecTrapModule {
    uint8_t initialised;
    uint32_t nextTrapId;  /* next identifier, counting from 0 across all contexts */
    uint32_t semaphore;   /* serialises installing; from AsnSmCreate */
} CodecTrapModule;

extern CodecTrapModule g_codecTrapModule;

uint32_t CodecTrapInit(void);
uint32_t CodecTrapType(AsnCtx *ctx, AsnDescriptor *desc, const CodecTrapSpec *spec, uint8_t slot);
uint32_t CodecTrapMember(AsnCtx *ctx, AsnDescriptor *parent, uint64_t memberOffset, const CodecTrapSpec *spec,
                         uint8_t slot);
uint32_t CodecUntrapType(AsnCtx *ctx, AsnDescriptor *desc, uint8_t slot);
uint32_t CodecUntrapMember(AsnCtx *ctx, AsnDescriptor *parent, uint64_t memberOffset, uint8_t slot);
void CodecTrapGetOriginRule(const AsnDescriptor *desc);
uint32_t CodecCreateAccessPoint(AsnCtx *ctx, const CodecAccessPoint *points, uint16_t count);
uint32_t CodecCreateWatchPoint(AsnCtx *ctx, const CodecWatchPoint *points, uint16_t count);
void CodecPushWpCache(AsnCtx *ctx, uint16_t **array);
uint16_t *CodecPopWpCache(AsnCtx *ctx);

#if defined(__LP64__) || defined(_LP64)
ASN_STATIC_ASSERT(sizeof(CodecTrapSlot) == 32, "CodecTrapSlot size");
ASN_STATIC_ASSERT(sizeof(CodecTrap) == 152, "CodecTrap size");
ASN_STATIC_ASSERT(sizeof(CodecTrapSpec) == 32, "CodecTrapSpec size");
ASN_STATIC_ASSERT(sizeof(CodecTrapRef) == 16, "CodecTrapRef size");
ASN_STATIC_ASSERT(sizeof(CodecWatchPoint) == 24, "CodecWatchPoint size");
#endif
ASN_STATIC_ASSERT(sizeof(CodecTrapModule) == 12, "CodecTrapModule size");

#ifdef __cplusplus
}
#endif

#endif /* ASN_CODEC_TRAP_H */
