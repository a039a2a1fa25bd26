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

/* A routine and its name in the lookup tables. */
typedef struct AsnErCfgEntry {
    const char *name;
    AsnTypeRoutine routine;
} AsnErCfgEntry;

/* The library's static table of PER routines by name; *count receives its length. */
const AsnErCfgEntry *AsnErCfgFetchPer(uint32_t *count);
/* The library's static table of TLV routines by name; *count receives its length. */
const AsnErCfgEntry *AsnErCfgFetchTlv(uint32_t *count);
/* The routine of that name in a table, or null. */
AsnTypeRoutine AsnErCfgSearchInConfig(const AsnErCfgEntry *table, uint32_t count, const char *name);
/* The PER or TLV routine of that name, or null. */
AsnTypeRoutine AsnErCfgSearchAction(const char *name);

#ifdef __cplusplus
}
#endif

#endif /* ASN_ERCFG_H */
