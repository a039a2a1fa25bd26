/* Hand-written codec tables in the generated form (see hand_tables.h). */
#include <stddef.h>
#include <stdlib.h>
#include "asn_codec_types.h"
#include "asn_per_enc.h"
#include "asn_per_dec.h"
#include "hand_tables.h"

/* Declared here so that the member tables HT_TABLE emits can point into the descriptor arrays
   ahead of the macro's own initialised definitions of g_HtADescriptors and g_HtUDescriptors, which
   it spells by pasting its P parameter. */
AsnDescriptor g_HtADescriptors[HT_TABLE_SIZE];
AsnDescriptor g_HtUDescriptors[HT_TABLE_SIZE];

#ifdef ASN_DDL_DEBUG
/* Debug builds insert the given name and an empty string ahead of the encode routine; the trailing
   comma is part of the expansion. */
#define HT_DDL(name) name, "",
#else
/* Otherwise the rows go straight from the type code to the routines. */
#define HT_DDL(name)
#endif
/* Every HT descriptor carries this universal tag with number -1, in both HT tables and in the K
   set through K. */
#define HT_TAG { -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT }

/* One table per alignment: the compiler picks the INTEGER routines by it. */
#define HT_TABLE(P, INT_ENC, INT_DEC, BYTE_ENC, BYTE_DEC, X_ENC, X_DEC)                                          \
    AsnCmMemberDesc g_##P##CmMembers[9];                                                                            \
    AsnOtMemberDesc g_##P##OtMembers[6];                                                                            \
    AsnCmMemberDesc g_##P##CmMembers[9] = {                                                                         \
        { /* HtChoice's x */ g_##P##Descriptors + HT_X, 0x0, 0, offsetof(HtChoice, u), ASN_DDL_NAME("x") },        \
        { /* HtChoice's y */ g_##P##Descriptors + HT_IA5, 0x0, 0, offsetof(HtChoice, u), ASN_DDL_NAME("y") },      \
        { /* HtChoice's z */ g_##P##Descriptors + HT_BOOL, 0x20, 0, offsetof(HtChoice, u), ASN_DDL_NAME("z") },    \
        { /* HtInner's a */ g_##P##Descriptors + HT_BOOL, 0x0, 0, offsetof(HtInner, a), ASN_DDL_NAME("a") },       \
        { /* HtInner's b */ g_##P##Descriptors + HT_OCT8, 0x5, 0, offsetof(HtInner, b), ASN_DDL_NAME("b") },       \
        { /* HtInner's c */ g_##P##Descriptors + HT_CHOICE, 0x0, 0, offsetof(HtInner, c), ASN_DDL_NAME("c") },     \
        { /* HtInner's d */ g_##P##Descriptors + HT_D, 0x25, 1, offsetof(HtInner, d), ASN_DDL_NAME("d") },         \
        { /* HtInner's e */ g_##P##Descriptors + HT_BOOL, 0x25, 2, offsetof(HtInner, e), ASN_DDL_NAME("e") },      \
        { /* HtItems's item */ g_##P##Descriptors + HT_BYTE, 0x0, 0, offsetof(HtItems, item), ASN_DDL_NAME("item") }, \
    };                                                                                                              \
    AsnOtMemberDesc g_##P##OtMembers[6] = {                                                                         \
        { g_##P##Descriptors + HT_SMALL, 0x0, 10, 0, 1, 0, 0x2B, offsetof(HtMsg, small), ASN_DDL_NAME("small") },   \
        { g_##P##Descriptors + HT_INNER, 0x0, 20, 1, 1, 0, 0x2B, offsetof(HtMsg, inner), ASN_DDL_NAME("inner") },   \
        { g_##P##Descriptors + HT_ITEMS, 0x5, 30, 1, 0, 0, 0x2B, offsetof(HtMsg, items), ASN_DDL_NAME("items") },   \
        { g_##P##Descriptors + HT_CHOICE, 0x0, 40, 0, 1, 0, 0x2B, offsetof(HtMsg, choice), ASN_DDL_NAME("choice") }, \
        { g_##P##Descriptors + HT_COLOUR, 0x5, 50, 1, 0, 1, 0x2B, offsetof(HtMsg, colour), ASN_DDL_NAME("colour") }, \
        { g_##P##Descriptors + HT_FLAGS, 0x0, 60, 2, 1, 0, 0x2B, offsetof(HtMsg, flags), ASN_DDL_NAME("flags") },   \
    };                                                                                                              \
    AsnDescriptor g_##P##Descriptors[HT_TABLE_SIZE] = {                                                             \
        /* array[0] HtSmall */                                                                                      \
        { 0, 0x200, 65535, 0, 0, { .vint = { 2, 0 } }, sizeof(HtSmall), { .noMember = NULL }, 0, { 0LL, 4095LL },  \
          HT_TAG, ASN1_TYPE_INTEGER, HT_DDL("INTEGER") INT_ENC, INT_DEC },                                                            \
        /* array[1] BOOLEAN */                                                                                      \
        { 1, 0x0, 65535, 0, 0, { .vdefault = { 0 } }, 1, { .noMember = NULL }, 0, { 0LL, 0LL }, HT_TAG,             \
          ASN1_TYPE_BOOLEAN, HT_DDL("BOOLEAN") AsnPerEncodeBool, AsnPerDecodeBool },                                                  \
        /* array[2] HtOct8 */                                                                                       \
        { 2, 0x200, 8, 0, 0, { .vstr = { 0, 2 } }, sizeof(HtOct8), { .noMember = NULL }, 0, { 1LL, 8LL }, HT_TAG,   \
          ASN1_TYPE_OSTRING, HT_DDL("OSTRING") AsnPerEncodeOctStringFc, AsnPerDecodeOctStringFc },                                    \
        /* array[3] HtIa5 */                                                                                        \
        { 3, 0x200, 10, 0, 0, { .vchar = { ASN_CSTYPE_IA5STRING, 0 } }, sizeof(HtIa5), { .noMember = NULL }, 0,     \
          { 1LL, 10LL }, HT_TAG, ASN1_TYPE_CSTRING, HT_DDL("CSTRING") AsnPerEncodeCharStringRestKnownMulti,                           \
          AsnPerDecodeCharStringRestKnownMulti },                                                                   \
        /* array[4] X */                                                                                            \
        { 4, 0x200, 65535, 0, 0, { .vint = { 1, 0 } }, 1, { .noMember = NULL }, 0, { 0LL, 7LL }, HT_TAG,            \
          ASN1_TYPE_INTEGER, HT_DDL("INTEGER") X_ENC, X_DEC },                                                                        \
        /* array[5] HtChoice */                                                                                     \
        { 5, 0x0, 65535, 3, 1, { .vchoice = { 2 } }, sizeof(HtChoice), { .cm = g_##P##CmMembers + 0 }, 0,           \
          { 0LL, 0LL }, HT_TAG, ASN1_TYPE_CHOICE, HT_DDL("CHOICE") AsnPerEncodeCmChoiceExt, AsnPerDecodeCmChoiceExt },               \
        /* array[6] D */                                                                                            \
        { 6, 0x200, 65535, 0, 0, { .vint = { 2, 0 } }, 2, { .noMember = NULL }, 0, { 0LL, 65535LL }, HT_TAG,        \
          ASN1_TYPE_INTEGER, HT_DDL("INTEGER") INT_ENC, INT_DEC },                                                                    \
        /* array[7] HtInner */                                                                                      \
        { 7, 0x1, 65535, 5, 2, { .vstru = { 1, 0 } }, sizeof(HtInner), { .cm = g_##P##CmMembers + 3 }, 0,           \
          { 0LL, 0LL }, HT_TAG, ASN1_TYPE_SEQUENCE, HT_DDL("SEQUENCE") AsnPerEncodeSequence, AsnPerDecodeSequence },                   \
        /* array[8] Byte */                                                                                         \
        { 8, 0x200, 65535, 0, 0, { .vint = { 1, 0 } }, 1, { .noMember = NULL }, 0, { 0LL, 255LL }, HT_TAG,          \
          ASN1_TYPE_INTEGER, HT_DDL("INTEGER") BYTE_ENC, BYTE_DEC },                                                                  \
        /* array[9] HtItems */                                                                                      \
        { 9, 0x200, 4, 1, 0, { .vdefault = { 0 } }, sizeof(HtItems), { .cm = g_##P##CmMembers + 8 }, 0,             \
          { 1LL, 4LL }, HT_TAG, ASN1_TYPE_SEQUENCE_OF, HT_DDL("SEQUENCE_OF") AsnPerEncodeList, AsnPerDecodeList },                        \
        /* array[10] HtColour */                                                                                    \
        { 10, 0x400, 65535, 0, 0, { .venum = { 4, 2 } }, sizeof(HtColour), { .noMember = NULL }, 0, { 0LL, 2LL },   \
          HT_TAG, ASN1_TYPE_ENUMERATED, HT_DDL("ENUMERATED") AsnPerEncodeEnumExt, AsnPerDecodeEnumExt },                                 \
        /* array[11] HtFlags */                                                                                     \
        { 11, 0x200, 65535, 0, 0, { .vstr = { 2, 0 } }, sizeof(HtFlags), { .noMember = NULL }, 0, { 12LL, 12LL },   \
          HT_TAG, ASN1_TYPE_BSTRING, HT_DDL("BSTRING") AsnPerEncodeBitStringInt16Bits, AsnPerDecodeBitStringInt16Bits },              \
        /* array[12] HtMsg */                                                                                       \
        { 12, 0x9, 65535, 6, 0, { .vdefault = { 0 } }, sizeof(HtMsg), { .ot = g_##P##OtMembers + 0 }, 0,            \
          { 0LL, 65535LL }, HT_TAG, ASN1_TYPE_SEQUENCE, HT_DDL("SEQUENCE") AsnPerEncodeSlcStru, AsnPerDecodeSlcStru },                 \
    };

/* Expands to g_HtACmMembers, g_HtAOtMembers and g_HtADescriptors. The two tables differ only in
   three INTEGER routine pairs. Here HtSmall (0..4095) and D (0..65535) take the word routines,
   Byte (0..255) the byte-more pair and X (0..7) the byte pair, while the HtU table uses the
   UperNormal pair for all of them. Both tables share the HT_ indices, so one index picks the same
   type in either alignment. HtMsg is the only row with .ot members, six of them. */
HT_TABLE(HtA, AsnPerEncodeIntAperWord, AsnPerDecodeIntAperWord, AsnPerEncodeIntAperByteMore,
         AsnPerDecodeIntAperByteMore, AsnPerEncodeIntAperByte, AsnPerDecodeIntAperByte)
HT_TABLE(HtU, AsnPerEncodeIntUperNormal, AsnPerDecodeIntUperNormal, AsnPerEncodeIntUperNormal,
         AsnPerDecodeIntUperNormal, AsnPerEncodeIntUperNormal, AsnPerDecodeIntUperNormal)

/* ---- one descriptor of every other routine kind ------------------------- */

AsnDescriptor g_HtKDescriptors[K_COUNT];
/* Sized ahead of their initialisers in the same shape as HT_TABLE; the counts 18 and 3 must agree
   with the lists below. */
AsnCmMemberDesc g_HtKCmMembers[18];
AsnOtMemberDesc g_HtKOtMembers[3];

/* Points into g_HtKDescriptors by K_ enumerator. The designated initialisers that K writes keep
   every row at its own enumerator's index, so member records and rows agree however the rows are
   ordered. */
#define KD(i) (g_HtKDescriptors + (i))
/* Parents take runs of these through { .cm = g_HtKCmMembers + start }, with the count in their
   fourth field, and several parents share one run. K_SEQKEY, K_SEQBALD and K_SEQBALDEXT read 2-3;
   K_SEQNOEXT, K_SEQNOTEXTYET and K_SEQDEADEXT read 0-1; K_SEQDEADOPT and K_SEQNOUSING read 9-10.
   All HtPair runs use the same a and b offsets with different member types: 2-3 read b as a byte,
   0-1 as a BOOLEAN and 17 as a K_INT64 value. */
AsnCmMemberDesc g_HtKCmMembers[18] = {
    /* 0-1: a pair of a byte (optional in the preamble forms) and a BOOLEAN */
    { KD(K_BYTE), 0x5, 0, offsetof(HtPair, a), ASN_DDL_NAME("a") },
    { KD(K_BOOL), 0x0, 0, offsetof(HtPair, b), ASN_DDL_NAME("b") },
    /* 2-3: both mandatory */
    { KD(K_BYTE), 0x0, 0, offsetof(HtPair, a), ASN_DDL_NAME("a") },
    { KD(K_BYTE), 0x0, 0, offsetof(HtPair, b), ASN_DDL_NAME("b") },
    /* 4: list items */
    { KD(K_BYTE), 0x0, 0, offsetof(HtList4, item), ASN_DDL_NAME("item") },
    /* 5: overflow list items */
    { KD(K_BYTE), 0x0, 0, offsetof(HtOverList, item), ASN_DDL_NAME("item") },
    /* 6: scalable list items (a pointer) */
    { KD(K_BYTE), 0x0, 0, offsetof(HtScalable, item), ASN_DDL_NAME("item") },
    /* 7-8: CHOICE alternatives */
    { KD(K_BYTE), 0x0, 0, offsetof(HtSmallChoice, u), ASN_DDL_NAME("a") },
    { KD(K_BOOL), 0x0, 0, offsetof(HtSmallChoice, u), ASN_DDL_NAME("b") },
    /* 9-10: not-used and dead members */
    { KD(K_BYTE), 0x405, 0, offsetof(HtPair, a), ASN_DDL_NAME("a") },
    { KD(K_BYTE), 0x205, 1, offsetof(HtPair, b), ASN_DDL_NAME("b") },
    /* 11-12: discarded members */
    { KD(K_D_INT), 0x5, 0, offsetof(HtPair, a), ASN_DDL_NAME("a") },
    { KD(K_D_BOOL), 0x0, 0, offsetof(HtPair, b), ASN_DDL_NAME("b") },
    /* 13: discarded list items; 14-15: discarded alternatives */
    { KD(K_D_INT), 0x0, 0, offsetof(HtList4, item), ASN_DDL_NAME("item") },
    { KD(K_D_INT), 0x0, 0, offsetof(HtSmallChoice, u), ASN_DDL_NAME("a") },
    { KD(K_D_BOOL), 0x0, 0, offsetof(HtSmallChoice, u), ASN_DDL_NAME("b") },
    /* 16-17: storing members under discarding parents */
    { KD(K_BYTE), 0x5, 0, offsetof(HtPair, a), ASN_DDL_NAME("a") },
    { KD(K_INT64), 0x0, 0, offsetof(HtPair, b), ASN_DDL_NAME("b") },
};
/* Open-type member records: 0 is K_SLCLIST's item, and 1-2 are the two alternatives that
   K_OTCHOICE and K_D_OTCHOICE share. Every parent here or in the HT tables that points at these
   records has bit 0x8 set in its second field, and none of the .cm parents does. */
AsnOtMemberDesc g_HtKOtMembers[3] = {
    { KD(K_BYTE), 0x0, 7, 1, 1, 0, 0x1, offsetof(HtList4, item), ASN_DDL_NAME("item") },
    { KD(K_BYTE), 0x0, 1, 0, 1, 0, 0x0, offsetof(HtSmallChoice, u), ASN_DDL_NAME("a") },
    { KD(K_BOOL), 0x0, 2, 0, 1, 0, 0x0, offsetof(HtSmallChoice, u), ASN_DDL_NAME("b") },
};

/* Wraps each row in a designated initialiser [i] whose first field is i again. It fills the fixed
   0 and HT_TAG fields every K row shares and joins lb and ub into the bounds pair. Under
   ASN_DDL_DEBUG it names the row by its stringised enumerator, so K_BYTE's row is named "K_BYTE". */
#define K(i, attrs, limit, n, ext, info, csize, members, lb, ub, type, enc, dec)                              \
    [i] = { i, attrs, limit, n, ext, info, csize, members, 0, { lb, ub }, HT_TAG, type, HT_DDL(#i) enc, dec }
/* For rows with a member count of 0, including K_SEQEMPTY, whose SEQUENCE {} has no member table
   at all. */
#define NOM { .noMember = NULL }
/* Fills the .vdefault arm, used by the BOOLEAN, REAL, NULL, SEQUENCE, SEQUENCE OF and open-type
   rows. Only K_SEQNOEXT, K_SEQNOTEXTYET and K_D_SEQ pass 1, and K_SEQDEADEXT, K_SEQDEADOPT and
   K_SEQNOUSING pass 2; every other P2 row passes zeros. */
#define P2(x, y) { .vdefault = { x, y } }
/* Fills the .raw arm. For INTEGER, ENUMERATED and integer-held BIT and OCTET STRING rows the first
   value equals the row's storage size, and each ENUMERATED row's second value equals its upper
   bound. The character-string rows pass their ASN_CSTYPE_ code first. */
#define I2(x, y) { .raw = { x, y } }

/* One descriptor for each routine kind the HT tables leave out. The K_D_ rows pair an ordinary
   encoder with a Dummy decoder, so a value can be encoded and then decoded through the discarding
   path. K_D_LIST and K_D_CHOICE take discarded members from 13-15, while K_D_SEQ takes the storing
   pair 16-17. Size fields follow the storage: K_BITFIXED holds 20 bits in 3 bytes, K_BITINT the
   same 20 in a 4-byte integer, and K_SEQEMPTY has size 0. */
AsnDescriptor g_HtKDescriptors[K_COUNT] = {
    K(K_BYTE, 0x200, 65535, 0, 0, I2(1, 0), 1, NOM, 0LL, 255LL, ASN1_TYPE_INTEGER,
      AsnPerEncodeIntUperNormal, AsnPerDecodeIntUperNormal),
    K(K_BOOL, 0x0, 65535, 0, 0, P2(0, 0), 1, NOM, 0LL, 0LL, ASN1_TYPE_BOOLEAN, AsnPerEncodeBool, AsnPerDecodeBool),
    K(K_INTEXT_NEG, 0x600, 65535, 0, 0, I2(1, 0), 1, NOM, -10LL, 10LL, ASN1_TYPE_INTEGER,
      AsnPerEncodeIntExt, AsnPerDecodeIntExt),
    K(K_INTEXT, 0x600, 65535, 0, 0, I2(2, 0), 2, NOM, 0LL, 7LL, ASN1_TYPE_INTEGER, AsnPerEncodeIntExt,
      AsnPerDecodeIntExt),
    K(K_INTNEG, 0x200, 65535, 0, 0, I2(1, 0), 1, NOM, -100LL, 100LL, ASN1_TYPE_INTEGER,
      AsnPerEncodeIntNeg, AsnPerDecodeIntNeg),
    K(K_INT64, 0x200, 65535, 0, 0, I2(8, 0), 8, NOM, 0LL, (int64_t)18446744073709551615ULL,
      ASN1_TYPE_INTEGER, AsnPerEncodeInt64, AsnPerDecodeInt64),
    K(K_INTSC, 0x0, 65535, 0, 0, I2(8, 0), 8, NOM, 10LL, 0LL, ASN1_TYPE_INTEGER, AsnPerEncodeIntSc,
      AsnPerDecodeIntSc),
    K(K_INTUC, 0x0, 65535, 0, 0, I2(8, 0), 8, NOM, 0LL, 0LL, ASN1_TYPE_INTEGER, AsnPerEncodeIntUc,
      AsnPerDecodeIntUc),
    K(K_INTAPERMAX, 0x200, 65535, 0, 0, I2(4, 1), 4, NOM, 0LL, 4294967295LL, ASN1_TYPE_INTEGER,
      AsnPerEncodeIntAperMax, AsnPerDecodeIntAperMax),
    K(K_INTFIXED, 0x600, 65535, 0, 0, I2(8, 0), 8, NOM, 5LL, 5LL, ASN1_TYPE_INTEGER,
      AsnPerEncodeIntAperFixed, AsnPerDecodeIntAperFixed),
    K(K_ENUMAPER, 0x0, 65535, 0, 0, I2(4, 3), 4, NOM, 0LL, 3LL, ASN1_TYPE_ENUMERATED,
      AsnPerEncodeEnumIntAper, AsnPerDecodeEnumIntAper),
    K(K_ENUMUPER, 0x0, 65535, 0, 0, I2(2, 5), 2, NOM, 0LL, 5LL, ASN1_TYPE_ENUMERATED,
      AsnPerEncodeEnumIntUper, AsnPerDecodeEnumIntUper),
    K(K_ENUMFIXED, 0x0, 65535, 0, 0, I2(4, 2), 4, NOM, 2LL, 2LL, ASN1_TYPE_ENUMERATED,
      AsnPerEncodeEnumFixed, AsnPerDecodeEnumFixed),
    K(K_REAL, 0x0, 65535, 0, 0, P2(0, 0), 8, NOM, 0LL, 0LL, ASN1_TYPE_REAL, AsnPerEncodeReal, AsnPerDecodeReal),
    K(K_BITFIXED, 0x200, 3, 0, 0, I2(0, 0), 3, NOM, 20LL, 20LL, ASN1_TYPE_BSTRING,
      AsnPerEncodeBitStringFixed, AsnPerDecodeBitStringFixed),
    K(K_BITFC, 0x600, 8, 0, 0, I2(0, 2), sizeof(HtBits), NOM, 1LL, 64LL, ASN1_TYPE_BSTRING,
      AsnPerEncodeBitStringFc, AsnPerDecodeBitStringFc),
    K(K_BITUC, 0x0, 8, 0, 0, I2(0, 2), sizeof(HtBits), NOM, 0LL, 0LL, ASN1_TYPE_BSTRING,
      AsnPerEncodeBitStringUc, AsnPerDecodeBitStringUc),
    K(K_BITINT, 0x600, 65535, 0, 0, I2(4, 0), 4, NOM, 20LL, 20LL, ASN1_TYPE_BSTRING,
      AsnPerEncodeBitStringInt, AsnPerDecodeBitStringInt),
    K(K_OCTINT, 0x200, 65535, 0, 0, I2(4, 0), 4, NOM, 3LL, 3LL, ASN1_TYPE_OSTRING,
      AsnPerEncodeOctStringInt, AsnPerDecodeOctStringInt),
    K(K_OCTFIXED, 0x200, 2, 0, 0, I2(0, 0), 2, NOM, 2LL, 2LL, ASN1_TYPE_OSTRING,
      AsnPerEncodeOctStringFixed, AsnPerDecodeOctStringFixed),
    K(K_OCTUC, 0x0, 40, 0, 0, I2(0, 2), sizeof(HtBytes), NOM, 0LL, 0LL, ASN1_TYPE_OSTRING,
      AsnPerEncodeOctStringUc, AsnPerDecodeOctStringUc),
    K(K_UTF8, 0x0, 40, 0, 0, I2(ASN_CSTYPE_UTF8STRING, 0), sizeof(HtBytes), NOM, 0LL, 0LL,
      ASN1_TYPE_CSTRING, AsnPerEncodeUtf8String, AsnPerDecodeUtf8String),
    K(K_UNKNOWNMULTI, 0x0, 40, 0, 0, I2(ASN_CSTYPE_GENERAL_STRING, 0), sizeof(HtBytes), NOM, 0LL, 0LL,
      ASN1_TYPE_CSTRING, AsnPerEncodeCharStringRestUnknownMulti, AsnPerDecodeCharStringRestUnknownMulti),
    K(K_KNOWNMULTI, 0x0, 40, 0, 0, I2(ASN_CSTYPE_VISIBLE_STRING, 0), sizeof(HtBytes), NOM, 0LL, 0LL,
      ASN1_TYPE_CSTRING, AsnPerEncodeCharStringRestKnownMulti, AsnPerDecodeCharStringRestKnownMulti),
    K(K_UTCTIME, 0x200, 17, 0, 0, I2(ASN_CSTYPE_UTCTIME, 0), sizeof(HtBytes), NOM, 11LL, 17LL,
      ASN1_TYPE_CSTRING, AsnPerEncodeCharStringRestKnownMulti, AsnPerDecodeCharStringRestKnownMulti),
    K(K_SEQKEY, 0x0, 65535, 2, 0, P2(0, 0), sizeof(HtPair), { .cm = g_HtKCmMembers + 2 }, 0LL, 0LL,
      ASN1_TYPE_SEQUENCE, AsnPerEncodeSequenceKey, AsnPerDecodeSequenceKey),
    K(K_SEQBALD, 0x0, 65535, 2, 0, P2(0, 0), sizeof(HtPair), { .cm = g_HtKCmMembers + 2 }, 0LL, 0LL,
      ASN1_TYPE_SEQUENCE, AsnPerEncodeSequenceBald, AsnPerDecodeSequenceBald),
    K(K_SEQNOEXT, 0x0, 65535, 2, 0, P2(1, 0), sizeof(HtPair), { .cm = g_HtKCmMembers + 0 }, 0LL, 0LL,
      ASN1_TYPE_SEQUENCE, AsnPerEncodeSequenceNoExt, AsnPerDecodeSequenceNoExt),
    K(K_SEQBALDEXT, 0x1, 65535, 2, 0, P2(0, 0), sizeof(HtPair), { .cm = g_HtKCmMembers + 2 }, 0LL, 0LL,
      ASN1_TYPE_SEQUENCE, AsnPerEncodeSequenceBaldExt, AsnPerDecodeSequenceBaldExt),
    K(K_SEQNOTEXTYET, 0x1, 65535, 2, 0, P2(1, 0), sizeof(HtPair), { .cm = g_HtKCmMembers + 0 }, 0LL, 0LL,
      ASN1_TYPE_SEQUENCE, AsnPerEncodeSequenceNotExtYet, AsnPerDecodeSequenceNotExtYet),
    K(K_SEQDEADEXT, 0x0, 65535, 2, 0, P2(2, 0), sizeof(HtPair), { .cm = g_HtKCmMembers + 0 }, 0LL, 0LL,
      ASN1_TYPE_SEQUENCE, AsnPerEncodeSequenceDeadExt, AsnPerDecodeSequenceDeadExt),
    K(K_SEQDEADOPT, 0x0, 65535, 2, 0, P2(2, 0), sizeof(HtPair), { .cm = g_HtKCmMembers + 9 }, 0LL, 0LL,
      ASN1_TYPE_SEQUENCE, AsnPerEncodeSequenceDeadOpt, AsnPerDecodeSequenceDeadOpt),
    K(K_SEQNOUSING, 0x0, 65535, 2, 0, P2(2, 0), sizeof(HtPair), { .cm = g_HtKCmMembers + 9 }, 0LL, 0LL,
      ASN1_TYPE_SEQUENCE, AsnPerEncodeSequenceWithNoUsing, AsnPerDecodeSequenceWithNoUsing),
    K(K_LISTUC, 0x0, 4, 1, 0, P2(0, 0), sizeof(HtList4), { .cm = g_HtKCmMembers + 4 }, 0LL, 0LL,
      ASN1_TYPE_SEQUENCE_OF, AsnPerEncodeListUc, AsnPerDecodeListUc),
    K(K_LISTFIXED, 0x200, 4, 1, 0, P2(0, 0), sizeof(HtList4), { .cm = g_HtKCmMembers + 4 }, 3LL, 3LL,
      ASN1_TYPE_SEQUENCE_OF, AsnPerEncodeListFixed, AsnPerDecodeListFixed),
    K(K_LISTOVERFLOW, 0x210, 2, 1, 0, P2(0, 0), sizeof(HtOverList), { .cm = g_HtKCmMembers + 5 }, 0LL, 8LL,
      ASN1_TYPE_SEQUENCE_OF, AsnPerEncodeListOverflow, AsnPerDecodeListOverflow),
    K(K_SCALABLE, 0x200, 4, 1, 0, P2(0, 0), sizeof(HtScalable), { .cm = g_HtKCmMembers + 6 }, 0LL, 8LL,
      ASN1_TYPE_SEQUENCE_OF, AsnPerEncodeScalableList, AsnPerDecodeScalableList),
    K(K_SLCLIST, 0x208, 4, 1, 0, P2(0, 0), sizeof(HtList4), { .ot = g_HtKOtMembers + 0 }, 0LL, 8LL,
      ASN1_TYPE_SEQUENCE_OF, AsnPerEncodeSlcList, AsnPerDecodeSlcList),
    K(K_NULLPDU, 0x0, 65535, 0, 0, P2(0, 0), 1, NOM, 0LL, 0LL, ASN1_TYPE_SEQUENCE, AsnPerEncodeNull,
      AsnPerDecodeNullPdu),
    K(K_NULLPDULIST, 0x201, 65535, 0, 0, P2(0, 0), 1, NOM, 0LL, 4LL, ASN1_TYPE_SEQUENCE_OF, AsnPerEncodeNull,
      AsnPerDecodeNullPduList),
    K(K_CMCHOICE, 0x0, 65535, 2, 0, { .vchoice = { 2 } }, sizeof(HtSmallChoice), { .cm = g_HtKCmMembers + 7 }, 0LL,
      0LL, ASN1_TYPE_CHOICE, AsnPerEncodeCmChoice, AsnPerDecodeCmChoice),
    K(K_OTCHOICE, 0x8, 65535, 2, 0, P2(0, 0), sizeof(HtSmallChoice), { .ot = g_HtKOtMembers + 1 }, 0LL, 0LL,
      ASN1_TYPE_OPENTYPE, AsnPerEncodeOtChoice, AsnPerDecodeOtChoice),
    K(K_NULL, 0x0, 65535, 0, 0, P2(0, 0), 1, NOM, 0LL, 0LL, ASN1_TYPE_NULL, AsnPerEncodeNull, AsnPerDecodeNull),
    K(K_SET, 0x0, 65535, 0, 0, P2(0, 0), 1, NOM, 0LL, 0LL, ASN1_TYPE_SEQUENCE, AsnPerEncodeSet, AsnPerDecodeSet),
    K(K_D_INT, 0x200, 65535, 0, 0, I2(1, 0), 1, NOM, -5LL, 5LL, ASN1_TYPE_INTEGER, AsnPerEncodeIntNeg,
      AsnPerDecodeIntDummy),
    K(K_D_ENUM, 0x400, 65535, 0, 0, I2(4, 2), 4, NOM, 0LL, 2LL, ASN1_TYPE_ENUMERATED,
      AsnPerEncodeEnumExt, AsnPerDecodeEnumDummy),
    K(K_D_BOOL, 0x0, 65535, 0, 0, P2(0, 0), 1, NOM, 0LL, 0LL, ASN1_TYPE_BOOLEAN, AsnPerEncodeBool,
      AsnPerDecodeBoolDummy),
    K(K_D_NULL, 0x0, 65535, 0, 0, P2(0, 0), 1, NOM, 0LL, 0LL, ASN1_TYPE_NULL, AsnPerEncodeNull,
      AsnPerDecodeNullDummy),
    K(K_D_REAL, 0x0, 65535, 0, 0, P2(0, 0), 8, NOM, 0LL, 0LL, ASN1_TYPE_REAL, AsnPerEncodeReal,
      AsnPerDecodeRealDummy),
    K(K_D_BITS, 0x600, 8, 0, 0, I2(0, 2), sizeof(HtBits), NOM, 1LL, 64LL, ASN1_TYPE_BSTRING,
      AsnPerEncodeBitStringFc, AsnPerDecodeBitStringDummy),
    K(K_D_OCTS, 0x0, 40, 0, 0, I2(0, 2), sizeof(HtBytes), NOM, 0LL, 0LL, ASN1_TYPE_OSTRING,
      AsnPerEncodeOctStringUc, AsnPerDecodeOctStringDummy),
    K(K_D_LIST, 0x200, 4, 1, 0, P2(0, 0), sizeof(HtList4), { .cm = g_HtKCmMembers + 13 }, 0LL, 65535LL,
      ASN1_TYPE_SEQUENCE_OF, AsnPerEncodeList, AsnPerDecodeListDummy),
    K(K_D_SEQ, 0x1, 65535, 2, 0, P2(1, 0), sizeof(HtPair), { .cm = g_HtKCmMembers + 16 }, 0LL, 0LL,
      ASN1_TYPE_SEQUENCE, AsnPerEncodeSequenceNotExtYet, AsnPerDecodeSequenceDummy),
    K(K_D_CHOICE, 0x400, 65535, 2, 0, { .vchoice = { 2 } }, sizeof(HtSmallChoice), { .cm = g_HtKCmMembers + 14 },
      0LL, 0LL, ASN1_TYPE_CHOICE, AsnPerEncodeCmChoiceExt, AsnPerDecodeCmChoiceDummy),
    K(K_D_OTCHOICE, 0x8, 65535, 2, 0, P2(0, 0), sizeof(HtSmallChoice), { .ot = g_HtKOtMembers + 1 }, 0LL, 0LL,
      ASN1_TYPE_OPENTYPE, AsnPerEncodeOtChoice, AsnPerDecodeOtChoiceDummy),
    K(K_INTWORDMORE, 0x600, 65535, 0, 0, I2(4, 0), 4, NOM, 0LL, 100000LL, ASN1_TYPE_INTEGER,
      AsnPerEncodeIntAperWordMore, AsnPerDecodeIntAperWordMore),
    K(K_INTUPERMAX, 0x200, 65535, 0, 0, I2(4, 1), 4, NOM, 0LL, 4294967295LL, ASN1_TYPE_INTEGER,
      AsnPerEncodeIntUperMax, AsnPerDecodeIntUperMax),
    K(K_INTUPERFIXED, 0x200, 65535, 0, 0, I2(2, 0), 2, NOM, 9LL, 9LL, ASN1_TYPE_INTEGER,
      AsnPerEncodeIntUperFixed, AsnPerDecodeIntUperFixed),
    K(K_BIT8, 0x200, 65535, 0, 0, I2(1, 0), 1, NOM, 6LL, 6LL, ASN1_TYPE_BSTRING,
      AsnPerEncodeBitStringInt8Bits, AsnPerDecodeBitStringInt8Bits),
    /* BIT STRING (SIZE (16, ...)) in a u16, as the C back end writes S1AP's EncryptionAlgorithms */
    K(K_BIT16EXT, 0x600, 2, 0, 0, I2(2, 0), 2, NOM, 16LL, 16LL, ASN1_TYPE_BSTRING,
      AsnPerEncodeBitStringInt16Bits, AsnPerDecodeBitStringInt16Bits),
    /* SEQUENCE {}: no members and no member table */
    K(K_SEQEMPTY, 0x0, 65535, 0, 0, P2(0, 0), 0, NOM, 0LL, 0LL, ASN1_TYPE_SEQUENCE, AsnPerEncodeSequenceBald,
      AsnPerDecodeSequenceBald),
};

/* Counts the K set first and then both HT tables in full; this is the range ht_descriptor folds
   its index into. */
uint32_t ht_descriptor_count(void)
{
    return K_COUNT + 2u * HT_TABLE_SIZE;
}

/* Maps any 32-bit index onto a descriptor: K rows first, then the aligned table, then the
   unaligned one. */
const AsnDescriptor *ht_descriptor(uint32_t i)
{
    /* Folding first leaves no index out of range. For example, i = ht_descriptor_count() + K_COUNT
       wraps to K_COUNT and ends at g_HtADescriptors[0]. */
    i %= ht_descriptor_count();
    if (i < K_COUNT) return &g_HtKDescriptors[i];
    i -= K_COUNT;
    /* After the subtraction, i = HT_TABLE_SIZE + 12 selects g_HtUDescriptors[12], the unaligned
       HtMsg. */
    return i < HT_TABLE_SIZE ? &g_HtADescriptors[i] : &g_HtUDescriptors[i - HT_TABLE_SIZE];
}

/* A bump arena for list overflow blocks; ht_release gives it all back. */
static uint8_t g_arena[1 << 16];
/* Offset of the next free byte. It starts at 0 and only grows by multiples of 16, so with the
   65536-byte arena it never passes the end. */
static uint32_t g_arenaUsed;

/* Ignores the pool and hands out blocks from g_arena that are never freed one by one, only all
   together by ht_release. NULL means fewer than size bytes are left. */
void *ht_list_alloc(AsnBufferPool *pool, uint32_t size)
{
    (void)pool;
    /* Compared with the space left rather than as g_arenaUsed + size, so it cannot wrap. After it,
       size is at most 65536, so the rounding below cannot wrap either. The rounded size still
       fits, because the space left is itself a multiple of 16. */
    if (size > sizeof g_arena - g_arenaUsed) return NULL;
    /* A zero size returns this position without moving it, so the next call returns the same
       address. */
    void *p = g_arena + g_arenaUsed;
    /* Rounds up to 16: size 20 gives (35 & ~15) = 32, so from offset 0 the next block starts at
       32. */
    g_arenaUsed += (size + 15u) & ~15u;
    return p;
}

/* Resets the whole arena whatever d and value are, so every block handed out since the last reset
   may be handed out again. Values decoded into earlier blocks must not be read after this. */
void ht_release(const AsnDescriptor *d, void *value)
{
    (void)d;
    (void)value;
    g_arenaUsed = 0;
}

/* Returns one of the unaligned top-level types, cycling through the which list with i. */
AsnDescriptor *ht_message(uint32_t i)
{
    /* Holds HT_MSG, HT_INNER and HT_CHOICE in that order, so i = HT_MESSAGE_COUNT + 1 picks
       HT_INNER. */
    static const int which[HT_MESSAGE_COUNT] = { HT_MSG, HT_INNER, HT_CHOICE };
    /* Only g_HtUDescriptors is used here; the aligned table is reached through ht_descriptor. */
    return &g_HtUDescriptors[which[i % HT_MESSAGE_COUNT]];
}
