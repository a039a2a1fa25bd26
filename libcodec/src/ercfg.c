/* Routine lookup by name: the PER and TLV routines of the routine-name tree. */
#include <string.h>
#include "asn_codec_types.h"
#include "asn_ercfg.h"
#include "asn_routines.h"

/* Each path gives its encoder, then its decoder. A table keeps the paths of
   one rule word: the others expand to nothing. */
#define ASN_ERCFG_PAIR(rule, path)                           \
    { "Asn" #rule "Encode" #path, Asn##rule##Encode##path }, \
    { "Asn" #rule "Decode" #path, Asn##rule##Decode##path },
/* Each ASN_ROUTINE line in asn_routines.def dispatches on its rule word to ASN_ERCFG_<rule>. Eper
   and Ber always expand to nothing, so neither table lists their routines. */
#define ASN_ROUTINE(rule, path) ASN_ERCFG_##rule(path)
#define ASN_ERCFG_Eper(path)
#define ASN_ERCFG_Ber(path)

/* In the first pass only Per lines produce entries. */
#define ASN_ERCFG_Per(path) ASN_ERCFG_PAIR(Per, path)
#define ASN_ERCFG_Tlv(path)
static const AsnErCfgEntry g_erCfgPer[] = {
#include "asn_routines.def"
};
#undef ASN_ERCFG_Per
#undef ASN_ERCFG_Tlv

/* In the second pass only Tlv lines produce entries, after the Per and Tlv macros were undefined. */
#define ASN_ERCFG_Per(path)
#define ASN_ERCFG_Tlv(path) ASN_ERCFG_PAIR(Tlv, path)
static const AsnErCfgEntry g_erCfgTlv[] = {
#include "asn_routines.def"
};

#define ASN_ERCFG_COUNT(t) ((uint32_t)(sizeof(t) / sizeof((t)[0])))
/* A change in the number of PER or TLV paths in asn_routines.def fails the build here. */
_Static_assert(ASN_ERCFG_COUNT(g_erCfgPer) == 96, "48 PER paths, two routines each");
_Static_assert(ASN_ERCFG_COUNT(g_erCfgTlv) == 32, "16 TLV paths, two routines each");

const AsnErCfgEntry *AsnErCfgFetchPer(uint32_t *count)
{
    if (count != NULL) *count = ASN_ERCFG_COUNT(g_erCfgPer);
    return g_erCfgPer;
}

const AsnErCfgEntry *AsnErCfgFetchTlv(uint32_t *count)
{
    if (count != NULL) *count = ASN_ERCFG_COUNT(g_erCfgTlv);
    return g_erCfgTlv;
}

/* Linear strcmp search. The first match wins, and NULL is returned when the name is absent. */
AsnTypeRoutine AsnErCfgSearchInConfig(const AsnErCfgEntry *table, uint32_t count, const char *name)
{
    if (table == NULL || name == NULL) return NULL;
    for (uint32_t i = 0; i < count; i++) {
        if (strcmp(table[i].name, name) == 0) return table[i].routine;
    }
    return NULL;
}

AsnTypeRoutine AsnErCfgSearchAction(const char *name)
{
    /* The PER table is searched first, and the TLV table only when the name is not in it. */
    AsnTypeRoutine r = AsnErCfgSearchInConfig(g_erCfgPer, ASN_ERCFG_COUNT(g_erCfgPer), name);
    return r != NULL ? r : AsnErCfgSearchInConfig(g_erCfgTlv, ASN_ERCFG_COUNT(g_erCfgTlv), name);
}
