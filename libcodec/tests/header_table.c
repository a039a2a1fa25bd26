/*
 * A codec table in the form the C back end writes, compiled as C11 with and
 * without ASN_DDL_DEBUG to pin the records against the generated shape.
 */
#include <stddef.h>
#include "asn_codec_types.h"
#include "asn_tlv_enc.h"
#include "asn_tlv_dec.h"
#include "asn_per_enc.h"
#include "asn_per_dec.h"
#include "header_table_types.h"

AsnCmMemberDesc g_HcCmMembers[5];
AsnOtMemberDesc g_HcOtMembers[1];
AsnTagMemberDesc g_HcTagMembers[1];
AsnFtMemberDesc g_HcFtMembers[2];
AsnBerMemberDesc g_HcBerMembers[1];
AsnExprDescriptor g_HcExprDescriptors[3];
AsnDescriptor g_HcDescriptors[5];

AsnCmMemberDesc g_HcCmMembers[5] = {
    { /* HcSeq's HcSmall */ g_HcDescriptors + 0, 0x5, 0, offsetof(HcSeq, a), ASN_DDL_NAME("a") },
    { /* HcSeq's HcList */ g_HcDescriptors + 1, 0x0, 0, offsetof(HcSeq, b), ASN_DDL_NAME("b") },
    { /* HcList's HcSmall */ g_HcDescriptors + 0, 0x0, 0, offsetof(HcList, item), ASN_DDL_NAME("item") },
    { /* HcChoice's HcSmall */ g_HcDescriptors + 0, 0x0, 0, offsetof(HcChoice, u), ASN_DDL_NAME("a") },
    { /* HcChoice's HcSeq */ g_HcDescriptors + 2, 0x20, 0, offsetof(HcChoice, u), ASN_DDL_NAME("s") },
};
AsnFtMemberDesc g_HcFtMembers[2] = {
    { /* HcSeq has ft-member HcSmall to preprocess */ 1, 2, offsetof(HcSeq, a), { .bitWidth = 12 } },
    { /* HcSeq has ft-member HcSmall to preprocess */ 2, 2, offsetof(HcSeq, a), { .rangeCheck = { 0, 4095 } } },
};
AsnOtMemberDesc g_HcOtMembers[1] = {
    { /* HcChoice's HcSmall */ g_HcDescriptors + 0, 0x0, 17, 0, 1, 0, 0x1, offsetof(HcChoice, u), ASN_DDL_NAME("a") },
};
AsnBerMemberDesc g_HcBerMembers[1] = {
    { /* HcSeq's HcSmall */ g_HcDescriptors + 0, offsetof(HcSeq, a), 0, 0x4, 0, { 0, BER_TAG_CLASS_CONTEXT_SPECIFIC, BER_TAG_MODE_IMPLICIT } },
};
AsnTagMemberDesc g_HcTagMembers[1] = {
    { /* HcSeq's HcSmall */ g_HcDescriptors + 0, 0x0, 0, 0x1, 8, 8, 16, 0, 0, 3, 0, 0x12ULL,
      g_HcExprDescriptors + 0, g_HcExprDescriptors + 0, NULL, 32, ASN_DDL_NAME("a") },
};
AsnExprDescriptor g_HcExprDescriptors[3] = {
    { .type = CODEC_EXPR_ELEM_VARIABLE, .u = { .varId = 1 } }, /* len */
    { .type = CODEC_EXPR_ELEM_VALUE, .u = { .value = 2 } },
    { .type = CODEC_EXPR_ELEM_OPERATOR, .u = { .op = "==" } },
};
AsnDescriptor g_HcDescriptors[5] = {
    /* array[0] HcSmall */
    { 0, 0x200, 65535, 0, 0, { .vint = { 2, 0 } } /* information */, sizeof(HcSmall),
      { .noMember = NULL } /* members */, 0, { 0LL, 4095LL } /* constrains */,
      { -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT }, ASN1_TYPE_INTEGER,
#ifdef ASN_DDL_DEBUG
      "HcSmall", "",
#endif
      AsnPerEncodeIntAperWord, AsnPerDecodeIntAperWord },
    /* array[1] HcList */
    { 1, 0x200, 4, 1, 0, { .vdefault = { 0 } } /* information */, sizeof(HcList),
      { .cm = g_HcCmMembers + 2 } /* members */, 0, { 1LL, 4LL } /* constrains */,
      { -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT }, ASN1_TYPE_SEQUENCE_OF,
#ifdef ASN_DDL_DEBUG
      "HcList", "",
#endif
      AsnPerEncodeList, AsnPerDecodeList },
    /* array[2] HcSeq */
    { 2, 0x0, 65535, 2, 0, { .vstru = { 1, 0 } } /* information */, sizeof(HcSeq),
      { .cm = g_HcCmMembers + 0 } /* members */, 0, { 0LL, 0LL } /* constrains */,
      { -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT }, ASN1_TYPE_SEQUENCE,
#ifdef ASN_DDL_DEBUG
      "HcSeq", "",
#endif
      AsnPerEncodeSequenceNoExt, AsnPerDecodeSequenceNoExt },
    /* array[3] HcChoice */
    { 3, 0x0, 65535, 2, 1, { .vchoice = { 1 } } /* information */, sizeof(HcChoice),
      { .cm = g_HcCmMembers + 3 } /* members */, 0, { 0LL, 0LL } /* constrains */,
      { -1, BER_TAG_CLASS_UNIVERSAL, BER_TAG_MODE_IMPLICIT }, ASN1_TYPE_CHOICE,
#ifdef ASN_DDL_DEBUG
      "HcChoice", "",
#endif
      AsnPerEncodeCmChoiceExt, AsnPerDecodeCmChoiceExt },
    /* array[4] HcBig */
    { 4, 0x200, 65535, 0, 0, { .vint = { 8, 1 } } /* information */, 8,
      { .noMember = NULL } /* members */, 0, { 0LL, (int64_t)18446744073709551615ULL } /* constrains */,
      { 3, BER_TAG_CLASS_APPLICATION, BER_TAG_MODE_EXPLICIT }, ASN1_TYPE_INTEGER,
#ifdef ASN_DDL_DEBUG
      "HcBig", "zero (0), max (18446744073709551615)",
#endif
      AsnPerEncodeInt64, AsnPerDecodeInt64 },
};

