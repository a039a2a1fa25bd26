// IE diagnosis: verdict levels, records, the ignore list and the result table.
#include <gtest/gtest.h>
#include "test_support.h"

using namespace orvane_test;

namespace {
// Each test gets a fresh diagnosis: the IE records land in this object's own array, and the
// protocol and message ids are fixed at 3 and 7.
struct DiagCtx {
    AsnIeRecord ies[ASN_DIAG_MAX_IES];
    AsnBitStream s{};
    AsnCtx ctx{};
    DiagCtx()
    {
        ctx.diag.ies = ies;
        ctx.stream = &s;
        ctx.protocolId = 3;
        ctx.msgIndex = 7;
    }
};
}  // namespace

TEST(Diagnosis, UnknownAndFailedIesByCriticality)
{
    // Each row gives the IE's criticality, whether the ignore list names it, whether it failed,
    // and the level and recorded criticality expected; e.g. criticality 0 gives level 9 unlisted
    // but level 2, recorded as 1, once listed.
    struct Row { uint8_t crit; bool listed; bool failed; uint8_t level; uint8_t recorded; };
    const Row rows[] = {
        { 0, false, false, 9, 0 }, { 0, true, false, 2, 1 }, { 1, false, false, 2, 1 },
        { 2, false, false, 3, 2 }, { 3, false, false, 10, 2 }, { 0, false, true, 10, 0 },
        { 0, true, true, 10, 1 }, { 1, false, true, 10, 1 }, { 2, false, true, 10, 2 },
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << int(r.crit) << r.listed << r.failed);
        DiagCtx d;
        CodecIgnoreIeList list{};
        if (r.listed) {
            list.count = 1;
            // The entry names IE 55, the IE recorded below.
            list.entries[0] = { 0xFFFF, 55, 3 };
            d.ctx.ignoreIe = &list;
        }
        AsnPduErrRecord(&d.ctx, 55, r.crit, r.failed);
        EXPECT_EQ(d.ctx.diag.level, r.level);
        ASSERT_EQ(d.ctx.diag.ieCount, 1);
        EXPECT_EQ(d.ies[0].criticality, r.recorded);
    }
}

TEST(Diagnosis, RecordsAndLevels)
{
    DiagCtx d;
    for (uint16_t id = 1; id <= 3; id++) AsnCheckUnknownPdu(&d.ctx, id, 1);
    AsnCheckUnknownPdu(&d.ctx, 1, 1);   // the same IE again: one record
    EXPECT_EQ(d.ctx.diag.level, 2);
    EXPECT_EQ(d.ctx.diag.ieCount, 3);
    // Level 2 from the unknown IEs turns into ASN_ERR_FAIL, and the procedure code 4 is kept in
    // the diagnosis.
    AsnDiagnoseResult(4, 0, 1, 0, &d.ctx);
    EXPECT_EQ(d.ctx.ret, ASN_ERR_FAIL);
    EXPECT_EQ(d.ctx.diag.procCode, 4);

    DiagCtx full;
    // The record table holds 128 IEs; the 129th is not stored and raises the level to 5.
    for (uint16_t id = 0; id < 129; id++) AsnCheckUnknownPdu(&full.ctx, id, 1);
    EXPECT_EQ(full.ctx.diag.ieCount, 128);
    EXPECT_EQ(full.ctx.diag.level, 5);

    DiagCtx rep;
    AsnCheckRepeatPdu(&rep.ctx, 9, 0);
    EXPECT_EQ(rep.ctx.diag.level, 7);
    rep.ctx.ret = ASN_ERR_BUF_END;  // a failed routine keeps its code, level 10
    AsnDiagnoseResult(1, 2, 0, 0, &rep.ctx);
    EXPECT_EQ(rep.ctx.diag.level, 10);
    EXPECT_EQ(rep.ctx.ret, ASN_ERR_BUF_END);
    rep.ctx.ret = 0;
    // With ret cleared, the level 7 left by the repeated IE turns into ASN_ERR_DEC_RANGE.
    AsnDiagnoseResult(1, 2, 0, 0, &rep.ctx);
    EXPECT_EQ(rep.ctx.ret, ASN_ERR_DEC_RANGE);
}

TEST(Diagnosis, MissingMandatoryIes)
{
    AsnDescriptor leaf{};
    AsnOtMemberDesc m[3] = {};
    uint8_t crit[3] = { 0, 2, 1 };
    for (int i = 0; i < 3; i++) {
        m[i].desc = &leaf;
        m[i].ieId = (uint16_t)(100 + i);
        m[i].critic = crit[i];
        m[i].mandatory = 1;
    }
    AsnDescriptor c{};
    c.memberCount = 3;
    c.members.ot = m;
    DiagCtx d;
    // Bit i of the mask marks member i present, so 0x1 leaves members 1 and 2 (criticality 2 and
    // 1) missing.
    AsnCheckMissPdu(&d.ctx, 0x1, &c);  // member 0 present
    EXPECT_EQ(d.ctx.diag.level, 6);
    ASSERT_EQ(d.ctx.diag.ieCount, 2);
    EXPECT_EQ(d.ies[0].ieId, 101);
    EXPECT_EQ(d.ies[0].missing, 1);
    // Now only member 0, of criticality 0, is missing, which gives level 8.
    AsnCheckMissPdu(&d.ctx, 0x6, &c);
    EXPECT_EQ(d.ctx.diag.level, 8);
}

TEST(Diagnosis, IgnoreListOptions)
{
    install_hooks();
    CodecIgnoreIeList *list = nullptr;
    CodecIgnoreIe e{ 1, 2, 3 };
    CodecSetOptionIgnoreIeSingle(&list, 1, &e);
    ASSERT_NE(list, nullptr);
    // Equal entries are added again until the list is full, so the count stops at 128.
    for (int i = 0; i < 200; i++) CodecSetOptionIgnoreIeSingle(&list, 1, &e);
    EXPECT_EQ(list->count, 128);                 // full: option 1 changes nothing
    CodecIgnoreIe other{ 1, 5, 3 };
    // One slot gets a different IE, so removing e leaves exactly that entry.
    list->entries[10] = other;
    CodecSetOptionIgnoreIeSingle(&list, 2, &e);  // removes every equal entry
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 1);
    EXPECT_EQ(list->entries[0].ieId, 5);
    CodecSetOptionIgnoreIeSingle(&list, 2, &other);
    EXPECT_EQ(list, nullptr);                    // emptied: released
}
