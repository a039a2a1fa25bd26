/* Hand-written BER codec tables in the generated form (see ber_tables.h). */
#include <stddef.h>
#include "asn_ber_dec.h"
#include "asn_ber_enc.h"
#include "ber_tables.h"

/* Tag number -1 with the universal class stands for the type's own tag. Every descriptor except
   BT_RADIO, BT_MISC and BT_MSG carries it, and so does the single list item record. */
#define UNI { -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT }
/* Context-specific implicit tag n. Member records number their tags from 0 within each parent, in
   table order: BtMsg runs 0 to 11 (with 6 explicit), BtItem 0 to 2 and BtCause 0 to 1. */
#define CTX(n) { n, BER_TAG_CLASS_CONTEXT_SPECIFIC, BER_TAG_MODE_IMPLICIT }
/* Only the neg member takes this, with number 6, matching the [6] EXPLICIT in the header's comment
   on BtMsg. */
#define CTX_EXPLICIT(n) { n, BER_TAG_CLASS_CONTEXT_SPECIFIC, BER_TAG_MODE_EXPLICIT }
/* Indexes g_BtDescriptors by the BT_ enumerators, so the rows must stay in enumerator order, and
   each row's first field repeats its enumerator. The extern in ber_tables.h lets the member
   records use this before the array is defined. */
#define D(n) (g_BtDescriptors + (n))
#ifdef ASN_DDL_DEBUG
/* The debug build adds a name and an empty string to each descriptor; the trailing comma lets
   DDL(...) sit directly before the encode routine. */
#define DDL(name) name, "",
#else
/* Without ASN_DDL_DEBUG the same rows simply lack those two fields. */
#define DDL(name)
#endif

AsnBerMemberDesc g_BtBerMembers[18];
/* Each parent points at a run of these through M(n), and the count in its fourth field must match
   the run: BtCause takes 2 from 0, BtItem 3 from 2, BtItems 1 from 5 and BtMsg 12 from 6, 18 in
   all. The optional name, flags, real, nul and ext carry 0x5 or 0x25 with their bit index from the
   header's optionFlags comment, and the rest carry 0 and 255. Both BtCause records share the
   union's offset. */
AsnBerMemberDesc g_BtBerMembers[18] = {
    /* BtCause: 0 */
    { D(BT_RADIO), offsetof(BtCause, u), 0, 0, 255, CTX(0) },
    { D(BT_MISC), offsetof(BtCause, u), 1, 0, 255, CTX(1) },
    /* BtItem: 2 */
    { D(BT_TAC), offsetof(BtItem, tac), 0, 0, 255, CTX(0) },
    { D(BT_PLMN), offsetof(BtItem, plmn), 0, 0, 255, CTX(1) },
    { D(BT_BYTE), offsetof(BtItem, ext), 0, 0x25, 0, CTX(2) },
    /* BtItems: 5 */
    { D(BT_ITEM), offsetof(BtItems, item), 0, 0, 255, UNI },
    /* BtMsg: 6 */
    { D(BT_ID), offsetof(BtMsg, id), 0, 0, 255, CTX(0) },
    { D(BT_NAME), offsetof(BtMsg, name), 0, 0x5, 0, CTX(1) },
    { D(BT_CAUSE), offsetof(BtMsg, cause), 0, 0, 255, CTX(2) },
    { D(BT_ITEMS), offsetof(BtMsg, items), 0, 0, 255, CTX(3) },
    { D(BT_FLAGS), offsetof(BtMsg, flags), 0, 0x5, 1, CTX(4) },
    { D(BT_BIG), offsetof(BtMsg, big), 0, 0, 255, CTX(5) },
    { D(BT_NEG), offsetof(BtMsg, neg), 0, 0, 255, CTX_EXPLICIT(6) },
    { D(BT_BOOL), offsetof(BtMsg, ok), 0, 0, 255, CTX(7) },
    { D(BT_REAL), offsetof(BtMsg, real), 0, 0x5, 2, CTX(8) },
    { D(BT_NULL), offsetof(BtMsg, nul), 0, 0x5, 3, CTX(9) },
    { D(BT_WIDE), offsetof(BtMsg, wide), 0, 0, 255, CTX(10) },
    { D(BT_BITS12), offsetof(BtMsg, bits12), 0, 0, 255, CTX(11) },
};

/* Every parent here decodes with AsnBerDecodeSequence, AsnBerDecodeList or AsnBerDecodeChoice,
   which is what makes member_at in trap.c read the .ber arm. */
#define M(n) { .ber = g_BtBerMembers + (n) }
#define NO { .noMember = NULL }

/* The third field follows the header's storage: 16 for BtName, 3 bytes for BtPlmn and for the
   20-bit BtFlags, 4 items for BtItems, 2 for the uint16_t TAC and 12-bit string. BT_BIG's upper
   bound is the all-ones 64-bit pattern, which the signed field holds as -1. */
AsnDescriptor g_BtDescriptors[BT_COUNT] = {
    { BT_ID, 0x200, 0, 0, 0, { .vint = { 2, 0 } }, sizeof(uint16_t), NO, 0, { 0LL, 65535LL }, UNI,
      ASN1_TYPE_INTEGER, DDL("Id") AsnBerEncodeUint32, AsnBerDecodeUint32 },
    { BT_NAME, 0x200, 16, 0, 0, { .vchar = { ASN_CSTYPE_PRINTABLE_STRING, 2 } }, sizeof(BtName), NO, 0,
      { 1LL, 16LL }, UNI, ASN1_TYPE_CSTRING, DDL("Name") AsnBerEncodeCharString, AsnBerDecodeCharString },
    { BT_RADIO, 0x200, 65535, 0, 0, { .venum = { 4, 2 } }, sizeof(uint32_t), NO, 0, { 0LL, 2LL }, CTX(0),
      ASN1_TYPE_ENUMERATED, DDL("Radio") AsnBerEncodeEnum, AsnBerDecodeEnum },
    { BT_MISC, 0x200, 0, 0, 0, { .vint = { 2, 0 } }, sizeof(int16_t), NO, 0, { -300LL, 300LL }, CTX(1),
      ASN1_TYPE_INTEGER, DDL("Misc") AsnBerEncodeInt32, AsnBerDecodeInt32 },
    { BT_CAUSE, 0x1, 0, 2, 0, { .vchoice = { 2 } }, sizeof(BtCause), M(0), 0, { 0LL, 0LL }, UNI,
      ASN1_TYPE_CHOICE, DDL("Cause") AsnBerEncodeChoice, AsnBerDecodeChoice },
    { BT_TAC, 0x200, 2, 0, 0, { .vstr = { 2, 0 } }, sizeof(uint16_t), NO, 0, { 2LL, 2LL }, UNI,
      ASN1_TYPE_OSTRING, DDL("Tac") AsnBerEncodeOctStringInt, AsnBerDecodeOctStringInt },
    { BT_PLMN, 0x200, 3, 0, 0, { .vstr = { 0, 0 } }, sizeof(BtPlmn), NO, 0, { 3LL, 3LL }, UNI,
      ASN1_TYPE_OSTRING, DDL("Plmn") AsnBerEncodeOctStringArr, AsnBerDecodeOctStringArr },
    { BT_BYTE, 0x200, 0, 0, 0, { .vint = { 1, 0 } }, sizeof(uint8_t), NO, 0, { 0LL, 255LL }, UNI,
      ASN1_TYPE_INTEGER, DDL("Byte") AsnBerEncodeUint32, AsnBerDecodeUint32 },
    { BT_ITEM, 0x1, 0, 3, 1, { .vstru = { 1, 0 } }, sizeof(BtItem), M(2), 0, { 0LL, 0LL }, UNI,
      ASN1_TYPE_SEQUENCE, DDL("Item") AsnBerEncodeSequence, AsnBerDecodeSequence },
    { BT_ITEMS, 0x200, 4, 1, 0, { .vdefault = { 0, 0 } }, sizeof(BtItems), M(5), 0, { 1LL, 4LL }, UNI,
      ASN1_TYPE_SEQUENCE_OF, DDL("Items") AsnBerEncodeList, AsnBerDecodeList },
    { BT_FLAGS, 0x200, 3, 0, 0, { .vstr = { 0, 2 } }, sizeof(BtFlags), NO, 0, { 1LL, 20LL }, UNI,
      ASN1_TYPE_BSTRING, DDL("Flags") AsnBerEncodeBitStringArr, AsnBerDecodeBitStringArr },
    { BT_BIG, 0x200, 0, 0, 0, { .vint = { 8, 0 } }, sizeof(uint64_t), NO, 0, { 0LL, (int64_t)0xFFFFFFFFFFFFFFFFULL },
      UNI, ASN1_TYPE_INTEGER, DDL("Big") AsnBerEncodeUint64, AsnBerDecodeUint64 },
    { BT_NEG, 0x200, 0, 0, 0, { .vint = { 2, 0 } }, sizeof(int16_t), NO, 0, { -1000LL, 1000LL }, UNI,
      ASN1_TYPE_INTEGER, DDL("Neg") AsnBerEncodeInt32, AsnBerDecodeInt32 },
    { BT_BOOL, 0, 0, 0, 0, { .vdefault = { 0, 0 } }, 1, NO, 0, { 0LL, 0LL }, UNI, ASN1_TYPE_BOOLEAN,
      DDL("Bool") AsnBerEncodeBool, AsnBerDecodeBool },
    { BT_REAL, 0, 0, 0, 0, { .vdefault = { 0, 0 } }, sizeof(double), NO, 0, { 0LL, 0LL }, UNI, ASN1_TYPE_REAL,
      DDL("Real") AsnBerEncodeReal, AsnBerDecodeReal },
    { BT_NULL, 0, 0, 0, 0, { .vdefault = { 0, 0 } }, 1, NO, 0, { 0LL, 0LL }, UNI, ASN1_TYPE_NULL,
      DDL("Null") AsnBerEncodeNull, AsnBerDecodeNull },
    { BT_WIDE, 0, 0, 0, 0, { .vint = { 8, 0 } }, sizeof(int64_t), NO, 0, { 0LL, 0LL }, UNI, ASN1_TYPE_INTEGER,
      DDL("Wide") AsnBerEncodeInt64, AsnBerDecodeInt64 },
    { BT_BITS12, 0x200, 2, 0, 0, { .vstr = { 2, 0 } }, sizeof(uint16_t), NO, 0, { 12LL, 12LL }, UNI,
      ASN1_TYPE_BSTRING, DDL("Bits12") AsnBerEncodeBitStringInt, AsnBerDecodeBitStringInt },
    { BT_MSG, 0x1, 0, 12, 0, { .vstru = { 4, 0 } }, sizeof(BtMsg), M(6), 0, { 0LL, 0LL },
      { 5, BER_TAG_CLASS_APPLICATION, BER_TAG_MODE_IMPLICIT }, ASN1_TYPE_SEQUENCE,
      DDL("Msg") AsnBerEncodeSequence, AsnBerDecodeSequence },
};
