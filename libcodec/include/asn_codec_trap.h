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

/* One of a trap's four callback pairs. */
typedef struct CodecTrapSlot {
    uint32_t id;          /* trap identifier, CODEC_TRAP_FREE_SLOT when free */
    uint32_t specHigh;    /* high half of the installing spec's first word */
    CodecTrapCallback encCb;
    CodecTrapCallback decCb;
    void *arg;            /* the argument given when the slot was filled */
} CodecTrapSlot;

/* Trap record hung on a descriptor: the routines it replaced and four callback slots; lives for
 * the process. */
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

/* Process-wide trap registry state. */
typedef struct CodecTrapModule {
    uint8_t initialised;
    uint32_t nextTrapId;  /* next identifier, counting from 0 across all contexts */
    uint32_t semaphore;   /* serialises installing; from AsnSmCreate */
} CodecTrapModule;

/* The trap registry; set up by CodecTrapInit. */
extern CodecTrapModule g_codecTrapModule;

/* Sets up the trap registry (its semaphore) once; 0, or the semaphore hook's failure. */
uint32_t CodecTrapInit(void);
/* Installs callbacks in slot 0 to 3 of a type's trap (the record from the malloc hook, kept for
 * the process) and registers it in ctx; 0, 1 bad argument or uninitialised, 2 not installable. */
uint32_t CodecTrapType(AsnCtx *ctx, AsnDescriptor *desc, const CodecTrapSpec *spec, uint8_t slot);
/* Traps one member of parent through a copy of its descriptor (malloc hook, kept for the
 * process); 0, 1 bad argument, 2 no memory or slot taken, 6 no member at memberOffset. */
uint32_t CodecTrapMember(AsnCtx *ctx, AsnDescriptor *parent, uint64_t memberOffset, const CodecTrapSpec *spec,
                         uint8_t slot);
/* Removes nothing (traps stay for the life of the process); returns 0. */
uint32_t CodecUntrapType(AsnCtx *ctx, AsnDescriptor *desc, uint8_t slot);
/* Removes nothing (traps stay for the life of the process); returns 0. */
uint32_t CodecUntrapMember(AsnCtx *ctx, AsnDescriptor *parent, uint64_t memberOffset, uint8_t slot);
/* Does nothing. */
void CodecTrapGetOriginRule(const AsnDescriptor *desc);
/* Installs access points (slot 1) so that decodes in ctx store the decoded value's address in
 * each variable; 0, or 1 for a null ctx or array. */
uint32_t CodecCreateAccessPoint(AsnCtx *ctx, const CodecAccessPoint *points, uint16_t count);
/* Installs watch points (slot 2) recording where members start in the pushed watch array; 0, or 1
 * for a null ctx or array. */
uint32_t CodecCreateWatchPoint(AsnCtx *ctx, const CodecWatchPoint *points, uint16_t count);
/* Hands the context the application's watch array for the next decode; the array stays the
 * application's. */
void CodecPushWpCache(AsnCtx *ctx, uint16_t **array);
/* Takes the watch array back from the context (null for a null ctx). */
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
