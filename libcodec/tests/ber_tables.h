/*
 * Hand-written BER codec tables in the form the C back end writes: a message
 * shaped like a 3GPP setup request (an application-tagged SEQUENCE with
 * optional and extension members, a CHOICE whose union lies at offset 4, a
 * bounded list of extensible SEQUENCEs, strings with size constraints,
 * integers of every width and an explicitly tagged member), one descriptor
 * per BER routine, for round trips and fuzzing.
 */
#ifndef BER_TABLES_H
#define BER_TABLES_H

#include <stdint.h>
#include "asn_codec_types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct BtName { uint16_t count; uint8_t item[16]; } BtName;   /* PrintableString (SIZE (1..16)) */
typedef struct BtPlmn { uint8_t item[3]; } BtPlmn;                    /* OCTET STRING (SIZE (3)) */
typedef struct BtCause {
    uint8_t choice;                                                   /* 1 radio, 2 misc */
    union { uint32_t radio; int16_t misc; } u;                        /* at offset 4 */
} BtCause;
typedef struct BtItem {
    uint8_t optionFlags[1];                                           /* ext 0 */
    uint16_t tac;                                                     /* OCTET STRING (SIZE (2)) */
    BtPlmn plmn;
    uint8_t ext;                                                      /* extension, INTEGER (0..255) */
} BtItem;
typedef struct BtItems { uint16_t count; BtItem item[4]; } BtItems;
typedef struct BtFlags { uint16_t count; uint8_t item[3]; } BtFlags;  /* BIT STRING (SIZE (1..20)) */
typedef struct BtMsg {
    uint8_t optionFlags[1];                                           /* name 0, flags 1, real 2, nul 3 */
    uint16_t id;                                                      /* INTEGER (0..65535) */
    BtName name;
    BtCause cause;
    BtItems items;
    BtFlags flags;
    uint64_t big;                                                     /* INTEGER (0..18446744073709551615) */
    int16_t neg;                                                      /* [6] EXPLICIT INTEGER (-1000..1000) */
    uint8_t ok;                                                       /* BOOLEAN */
    double real;
    uint8_t nul;
    int64_t wide;                                                     /* INTEGER */
    uint16_t bits12;                                                  /* BIT STRING (SIZE (12)) */
} BtMsg;

enum {
    BT_ID, BT_NAME, BT_RADIO, BT_MISC, BT_CAUSE, BT_TAC, BT_PLMN, BT_BYTE, BT_ITEM, BT_ITEMS, BT_FLAGS, BT_BIG,
    BT_NEG, BT_BOOL, BT_REAL, BT_NULL, BT_WIDE, BT_BITS12, BT_MSG, BT_COUNT
};

extern AsnDescriptor g_BtDescriptors[BT_COUNT];

#ifdef __cplusplus
}
#endif

#endif
