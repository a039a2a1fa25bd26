/*
 * liborvane: routine lookup by name, for codec tables that name their
 * routines as text. The PER and TLV tables hold the encoder and decoder of
 * every path of the routine-name tree (asn_routines.def).
 */
#ifndef ASN_ERCFG_H
#define ASN_ERCFG_H

#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AsnErCfgEntry {
    const char *name;
    AsnTypeRoutine routine;
} AsnErCfgEntry;

const AsnErCfgEntry *AsnErCfgFetchPer(uint32_t *count);
const AsnErCfgEntry *AsnErCfgFetchTlv(uint32_t *count);
AsnTypeRoutine AsnErCfgSearchInConfig(const AsnErCfgEntry *table, uint32_t count, const char *name);
AsnTypeRoutine AsnErCfgSearchAction(const char *name);

#ifdef __cplusplus
}
#endif

#endif /* ASN_ERCFG_H */
