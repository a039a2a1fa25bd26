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
extern AsnSystemHooks g_asnSystem;
extern const uint8_t g_asnBitsOfValue[256];
extern uint64_t g_dummyDumped;
extern uint8_t g_asn[14647];
extern uint32_t g_asnLocalPid;

uint32_t AsnSystemImplement(const AsnSystemHooks *hooks);
void *AsnMalloc(size_t size);
void AsnFree(void *ptr);
void *AsnBootMalloc(size_t size);
void AsnBootFree(void *ptr);
void AsnLog(uintptr_t a0, uintptr_t a1, uintptr_t a2, uintptr_t a3,
            uintptr_t a4, uintptr_t a5, uintptr_t a6, uintptr_t a7);
uint32_t AsnSmCreate(uint32_t *handle);
void AsnSmP(uint32_t handle);
void AsnSmV(uint32_t handle);
void AsnPerCoreDump(const AsnDescriptor *desc, void *value, AsnCtx *ctx);
uint32_t Asn1GetProductVersion(AsnProductVersion *out);

/* ---- buffer pool -------------------------------------------------------- */
AsnBufferPool *AsnCreateBufferPool(const CodecPoolClass *classes, uint32_t count);
void AsnDestroyBufferPool(AsnBufferPool *pool);
void *AsnAllocBuffer(AsnBufferPool *pool, uint32_t size);
void AsnFreeBuffer(AsnBufferPool *pool, void *ptr);
void AsnScanBufferPool(AsnBufferPool *pool);
AsnBufferStats *AsnGetBufferStats(AsnBufferPool *pool);

/* ---- IE diagnosis ------------------------------------------------------- */
void AsnCheckUnknownPdu(AsnCtx *ctx, uint16_t ieId, uint8_t criticality);
void AsnPduErrRecord(AsnCtx *ctx, uint16_t ieId, uint8_t criticality, uint8_t failed);
void AsnCheckRepeatPdu(AsnCtx *ctx, uint16_t ieId, uint8_t criticality);
void AsnCheckMissPdu(AsnCtx *ctx, uint64_t presentMask, const AsnDescriptor *container);
void AsnDiagnoseResult(uint8_t procCode, uint8_t msgType, uint8_t criticality,
                       uint16_t ieExtra, AsnCtx *ctx);
uint32_t CodecPerDiagnoseLast(AsnCtx *ctx, uint16_t protocol, uint16_t lastMsgIndex,
                              uint32_t *size, AsnBitStream *stream, CodecDiagResult *out);
void CodecSetOptionIgnoreIeSingle(CodecIgnoreIeList **list, int32_t option,
                                  const CodecIgnoreIe *entry);

/* ---- engine ------------------------------------------------------------- */
AsnCtx *CodecCreate(const CodecCreateParam *param);
void CodecDestroy(AsnCtx *ctx);
void CodecMakeProcedure(AsnCtx *ctx, const void *procedure16);
void CodecRegAllocator(AsnCtx *ctx, uint16_t protocol, CodecAllocFn alloc, CodecFreeFn free);
void CodecSetOption(AsnCtx *ctx, int32_t option, uint32_t reserved, const void *arg);
uint32_t CodecPerEncode(AsnCtx *ctx, uint16_t protocol, uint16_t msgIndex, const void *value,
                        uint32_t size, AsnBitStream *stream);
uint32_t CodecPerDecode(AsnCtx *ctx, uint16_t protocol, uint16_t *msgIndex, void **value,
                        uint32_t *size, AsnBitStream *stream);
uint32_t CodecPerEncodeLight(const AsnDescriptor *desc, const void *value, uint32_t size,
                             AsnBitStream *stream);
uint32_t CodecPerDecodeLight(const AsnDescriptor *desc, void *value, uint32_t *size,
                             AsnBitStream *stream);
uint32_t CodecUperEncodeAny(AsnCtx *ctx, const AsnDescriptor *desc, const void *value,
                            AsnBitStream *stream);
uint32_t CodecUperDecodeAny(AsnCtx *ctx, const AsnDescriptor *desc, void *value, void *size,
                            AsnBitStream *stream);
void CodecPerFreeDecode(AsnCtx *ctx, uint16_t protocol, void *value);
CodecMsgEntry *CodecGetMsgInfo(AsnCtx *ctx, uint16_t protocol, uint16_t msgIndex);

#ifdef __cplusplus
}
#endif

#include "asn_expr.h"
#include "asn_ercfg.h"

#endif /* ASN_CODEC_API_H */
