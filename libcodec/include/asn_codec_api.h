/*
 * liborvane: platform hooks, exported objects, buffer pools, IE diagnosis,
 * the codec engine, the expression evaluator and routine lookup by name.
 * Included by asn_codec_types.h.
 */
#ifndef ASN_CODEC_API_H
#define ASN_CODEC_API_H

#include "asn_codec_types.h"
#include "asn_codec_trap.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- hooks, exported objects, version ----------------------------------- */
/* Process-wide hook table; all null until AsnSystemImplement fills it. */
extern AsnSystemHooks g_asnSystem;
/* Entry v: bits needed to write v (1 for 0 and 1, up to 8 for 128..255); read-only. */
extern const uint8_t g_asnBitsOfValue[256];
/* Value address the discarding decoders pass to AsnPerCoreDump; nothing is stored in it. */
extern uint64_t g_dummyDumped;
/* Exported data (1 in the first byte) that the library does not read. */
extern uint8_t g_asn[14647];
/* Exported data (386) that the library does not read. */
extern uint32_t g_asnLocalPid;

/* Copies the hook table into g_asnSystem (call first, before any thread uses the library); 0 on
 * success, null hooks do nothing. */
uint32_t AsnSystemImplement(const AsnSystemHooks *hooks);
/* Memory from the malloc hook, null without one; release with AsnFree. */
void *AsnMalloc(size_t size);
/* Gives memory back through the free hook; nothing happens without one. */
void AsnFree(void *ptr);
/* Long-lived memory from the bootMalloc hook (else AsnMalloc); release with AsnBootFree. */
void *AsnBootMalloc(size_t size);
/* Gives long-lived memory back through the bootFree hook (else AsnFree). */
void AsnBootFree(void *ptr);
/* Hands its arguments unchanged to the log hook; nothing happens without one. */
void AsnLog(uintptr_t a0, uintptr_t a1, uintptr_t a2, uintptr_t a3,
            uintptr_t a4, uintptr_t a5, uintptr_t a6, uintptr_t a7);
/* Creates a semaphore through the hook into *handle; without the hook *handle = 0, one log call,
 * result 0. */
uint32_t AsnSmCreate(uint32_t *handle);
/* Takes the semaphore through the hook; nothing happens without one. */
void AsnSmP(uint32_t handle);
/* Releases the semaphore through the hook; nothing happens without one. */
void AsnSmV(uint32_t handle);
/* Failure hook every routine calls after storing its result code; does nothing (a place for a
 * breakpoint). */
void AsnPerCoreDump(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
/* Fills *out with the product texts, the library version in componentVersion and packageVersion;
 * 0, or 1 for a null out. */
uint32_t Asn1GetProductVersion(AsnProductVersion *out);

/* ---- buffer pool -------------------------------------------------------- */
/* Creates a pool of count size classes (class k at least 64 << k bytes) in one boot block; null
 * when a count is 0 or memory fails. Release with AsnDestroyBufferPool. */
AsnBufferPool *AsnCreateBufferPool(const CodecPoolClass *classes, uint32_t count);
/* Gives the pool block back; overflow buffers still out are not released. Null does nothing. */
void AsnDestroyBufferPool(AsnBufferPool *pool);
/* A buffer of size usable bytes from the smallest class with a free buffer, else an overflow
 * buffer from the malloc hook; null when none. Give it back with AsnFreeBuffer on the same pool. */
void *AsnAllocBuffer(AsnBufferPool *pool, uint32_t size);
/* Returns a buffer of AsnAllocBuffer to its class, or releases an overflow buffer; null does
 * nothing. */
void AsnFreeBuffer(AsnBufferPool *pool, void *ptr);
/* Second-chance sweep: releases overflow buffers outstanding since the previous sweep and clears
 * the miss flag. */
void AsnScanBufferPool(AsnBufferPool *pool);
/* The pool's own statistics record (owned by the pool), or null for a null pool. */
AsnBufferStats *AsnGetBufferStats(AsnBufferPool *pool);

/* ---- IE diagnosis ------------------------------------------------------- */
/* Records an IE whose id the container does not know and raises the diagnosis level (2, 3 or 9 by
 * criticality and ignore list). */
void AsnCheckUnknownPdu(AsnCtx *ctx, uint16_t ieId, uint8_t criticality);
/* Records an unknown IE (failed 0, as AsnCheckUnknownPdu) or an IE that failed to decode (level
 * 10). */
void AsnPduErrRecord(AsnCtx *ctx, uint16_t ieId, uint8_t criticality, uint8_t failed);
/* Records an IE met a second time; raises the diagnosis level to 7. */
void AsnCheckRepeatPdu(AsnCtx *ctx, uint16_t ieId, uint8_t criticality);
/* Records the mandatory IEs of the container absent from presentMask; raises the level by their
 * criticality (8, 6 or 4). */
void AsnCheckMissPdu(AsnCtx *ctx, uint64_t presentMask, const AsnDescriptor *container);
/* Turns the diagnosis level into ctx->ret at the end of a decode (level 10: 15, levels 1 to 9: 1)
 * and stores the procedure values. */
void AsnDiagnoseResult(uint8_t procCode, uint8_t msgType, uint8_t criticality,
                       uint16_t ieExtra, AsnCtx *ctx);
/* Encodes the protocol's diagnosis message for the last decode into stream; returns the level, or
 * 0 when there is nothing to report. out->buffer is a pool buffer the caller gives back with
 * AsnFreeBuffer. */
uint32_t CodecPerDiagnoseLast(AsnCtx *ctx, uint16_t protocol, uint16_t lastMsgIndex,
                              uint32_t *size, AsnBitStream *stream, CodecDiagResult *out);
/* Adds (option 1) or removes (option 2) one ignore entry in *list, creating or releasing the list
 * in boot memory. */
void CodecSetOptionIgnoreIeSingle(CodecIgnoreIeList **list, int32_t option,
                                  const CodecIgnoreIe *entry);

/* ---- engine ------------------------------------------------------------- */
/* Creates a context with copies of the protocol records and its own buffer pool; null on a bad
 * argument or without memory (no hooks). Release with CodecDestroy. */
AsnCtx *CodecCreate(const CodecCreateParam *param);
/* Releases the context with its protocol table, diagnosis records, pool, ignore list and
 * trap table; null does nothing. */
void CodecDestroy(AsnCtx *ctx);
/* Copies 16 bytes into the context's procedure field, which the library does not read. */
void CodecMakeProcedure(AsnCtx *ctx, const void *procedure16);
/* Replaces the allocator of decoded messages of one protocol (both functions non-null); the
 * default is the context's pool. */
void CodecRegAllocator(AsnCtx *ctx, uint16_t protocol, CodecAllocFn alloc, CodecFreeFn free);
/* Sets the ignore list of the diagnosis: option 0 replaces it (copied), 1 adds and 2 removes one
 * entry; reserved must be 0. */
void CodecSetOption(AsnCtx *ctx, int32_t option, uint32_t reserved, const void *arg);
/* Encodes message msgIndex of a protocol from value (size bytes, at least its csize) into stream;
 * 0 and stream->size = octets used, or a result code. The caller keeps the value. */
uint32_t CodecPerEncode(AsnCtx *ctx, uint16_t protocol, uint16_t msgIndex, const void *value,
                        uint32_t size, AsnBitStream *stream);
/* Decodes one message from stream. Once the message is allocated, *value receives it also when
 * the decode fails; the caller releases it with CodecPerFreeDecode. 0, or a result code (1 or
 * 15 for findings of the diagnosis: the value is then complete). PER reads only what the value
 * needs: octets after it stay unread, which only stream->bitPos shows. A failed routine raises
 * ctx->diag.level to 10 only through the envelope. */
uint32_t CodecPerDecode(AsnCtx *ctx, uint16_t protocol, uint16_t *msgIndex, void **value,
                        uint32_t *size, AsnBitStream *stream);
/* Encodes one value of desc in aligned PER with a context of its own, from bit 0 of stream; 0 or
 * a result code; stream->size becomes the octets used. */
uint32_t CodecPerEncodeLight(const AsnDescriptor *desc, const void *value, uint32_t size,
                             AsnBitStream *stream);
/* Decodes one value of desc in aligned PER into the caller's buffer (*size at least csize, then
 * set to csize); 0 or a result code. */
uint32_t CodecPerDecodeLight(const AsnDescriptor *desc, void *value, uint32_t *size,
                             AsnBitStream *stream);
/* Encodes one value of desc in unaligned PER with the caller's context at the stream's current
 * position; 0 or a result code. */
uint32_t CodecUperEncodeAny(AsnCtx *ctx, const AsnDescriptor *desc, const void *value,
                            AsnBitStream *stream);
/* Decodes one value of desc in unaligned PER into the caller's buffer from the stream's current
 * position; 0 or a result code. */
uint32_t CodecUperDecodeAny(AsnCtx *ctx, const AsnDescriptor *desc, void *value, void *size,
                            AsnBitStream *stream);
/* Releases a value that CodecPerDecode handed out, and the list blocks the decode put on the
 * context's overflow list; null does nothing. */
void CodecPerFreeDecode(AsnCtx *ctx, uint16_t protocol, void *value);
/* The context's copy of a message entry (owned by the context), or null for a bad protocol or
 * index. */
CodecMsgEntry *CodecGetMsgInfo(AsnCtx *ctx, uint16_t protocol, uint16_t msgIndex);

#ifdef __cplusplus
}
#endif

#include "asn_expr.h"
#include "asn_ercfg.h"

#endif /* ASN_CODEC_API_H */
