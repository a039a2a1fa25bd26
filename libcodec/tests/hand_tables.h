/*
 * Hand-written codec tables in the form the C back end writes: a message
 * shaped like a 3GPP elementary procedure (a protocol-IE container carrying
 * open-type values, an extensible SEQUENCE and CHOICE, a bounded list), once
 * with the aligned and once with the unaligned INTEGER routines, plus one
 * descriptor of every other routine kind for round trips and fuzzing.
 */
#ifndef HAND_TABLES_H
#define HAND_TABLES_H

#include <stdint.h>
#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef uint16_t HtSmall;                       /* INTEGER (0..4095) */
typedef struct HtItems { uint16_t count; uint8_t item[4]; } HtItems;
typedef struct HtIa5 { uint16_t count; uint8_t item[10]; } HtIa5;
typedef struct HtChoice {
    uint8_t choice;                             /* 1 x, 2 y, 3 z (extension) */
    union { uint8_t x; HtIa5 y; uint8_t z; } u;
} HtChoice;
typedef struct HtOct8 { uint16_t count; uint8_t item[8]; } HtOct8;
typedef struct HtInner {
    uint8_t optionFlags[1];                     /* b 0, d 1, e 2 */
    uint8_t a;
    HtOct8 b;
    HtChoice c;
    uint16_t d;
    uint8_t e;
} HtInner;
typedef uint32_t HtColour;                      /* ENUMERATED, a C enum */
typedef uint16_t HtFlags;                       /* BIT STRING (SIZE (12)) */
typedef struct HtMsg {
    uint8_t optionFlags[1];                     /* items 0, colour 1 */
    HtSmall small;
    HtInner inner;
    HtItems items;
    HtChoice choice;
    HtColour colour;
    HtFlags flags;
} HtMsg;

enum { HT_SMALL, HT_BOOL, HT_OCT8, HT_IA5, HT_X, HT_CHOICE, HT_D, HT_INNER, HT_BYTE, HT_ITEMS, HT_COLOUR,
       HT_FLAGS, HT_MSG, HT_TABLE_SIZE };

extern AsnDescriptor g_HtADescriptors[HT_TABLE_SIZE];   /* aligned INTEGER routines */
extern AsnDescriptor g_HtUDescriptors[HT_TABLE_SIZE];   /* unaligned INTEGER routines */

/* C values of the kinds table live in 64-byte buffers. */
typedef struct HtBytes { uint16_t count; uint8_t item[40]; } HtBytes;
typedef struct HtPair { uint8_t optionFlags[1]; uint8_t a; uint8_t b; } HtPair;
typedef struct HtList4 { uint16_t count; uint8_t item[4]; } HtList4;
typedef struct HtOverList { uint16_t count; uint8_t item[2]; uint8_t pad[4]; uint8_t *more; } HtOverList;
typedef struct HtScalable { uint16_t count; uint8_t pad[6]; uint8_t *item; } HtScalable;
typedef struct HtBits { uint16_t count; uint8_t item[8]; } HtBits;
typedef struct HtSmallChoice { uint8_t choice; union { uint8_t a; uint8_t b; } u; } HtSmallChoice;

enum {
    K_BYTE, K_BOOL, K_INTEXT_NEG, K_INTEXT, K_INTNEG, K_INT64, K_INTSC, K_INTUC, K_INTAPERMAX, K_INTFIXED,
    K_ENUMAPER, K_ENUMUPER, K_ENUMFIXED, K_REAL, K_BITFIXED, K_BITFC, K_BITUC, K_BITINT, K_OCTINT, K_OCTFIXED,
    K_OCTUC, K_UTF8, K_UNKNOWNMULTI, K_KNOWNMULTI, K_UTCTIME, K_SEQKEY, K_SEQBALD, K_SEQNOEXT, K_SEQBALDEXT,
    K_SEQNOTEXTYET, K_SEQDEADEXT, K_SEQDEADOPT, K_SEQNOUSING, K_LISTUC, K_LISTFIXED, K_LISTOVERFLOW,
    K_SCALABLE, K_SLCLIST, K_NULLPDU, K_NULLPDULIST, K_CMCHOICE, K_OTCHOICE, K_NULL, K_SET,
    K_D_INT, K_D_ENUM, K_D_BOOL, K_D_NULL, K_D_REAL, K_D_BITS, K_D_OCTS, K_D_LIST, K_D_SEQ, K_D_CHOICE,
    K_D_OTCHOICE, K_INTWORDMORE, K_INTUPERMAX, K_INTUPERFIXED, K_BIT8, K_BIT16EXT,
    K_SEQEMPTY, K_COUNT
};

extern AsnDescriptor g_HtKDescriptors[K_COUNT];

/* Every other routine kind, one descriptor each, for round trips and fuzzing. */
#define HT_MESSAGE_COUNT 3
AsnDescriptor *ht_message(uint32_t i);
uint32_t ht_descriptor_count(void);
const AsnDescriptor *ht_descriptor(uint32_t i);
#define HT_DESCRIPTOR_COUNT (ht_descriptor_count())
void *ht_list_alloc(AsnBufferPool *pool, uint32_t size);
void ht_release(const AsnDescriptor *d, void *value);

#ifdef __cplusplus
}
#endif

#endif
