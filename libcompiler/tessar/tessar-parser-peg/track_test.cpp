/*
 * Tests the Track alone: a fresh track and its debug text, the pretty layout, the limits of the
 * history and snapshot rings, and long names. It also checks that furthest_pos scans hidden slots,
 * and compares the dirty-range snapshot copies against a plain model that copies in full.
 */
#include "tessar/tessar-parser-peg/track.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tessar-log/debug.h"

namespace {

using tessar::peg::Track;

TEST(ParseTrack, NewTrack) {
    auto t = Track::create();
    EXPECT_EQ(t->furthest_pos(), 0u);
    EXPECT_EQ(t->row, 1u);
    EXPECT_EQ(t->col, 0u);
    // Unwritten slots hold the default "~" name.
    EXPECT_EQ(t->histories()[5].name, "~");
    EXPECT_EQ(t->snapshots()[4].attempts[127].name, "~");
    EXPECT_EQ(tessar_log::debug_text(*t),
              "Parsing Track { Histories: [], What I have tried: [], "
              "The most likely error position is : \"row[1], col[0]\" }");
}

TEST(ParseTrack, MultiLineExample) {
    auto t = Track::create();
    t->record("ModuleIdentifier", 0, 8, true);
    t->record("GlobalTags", 0, 0, false);
    t->push_attempt("AsnFile", 0);
    t->push_attempt("ModuleDefinition", 0);
    t->save_snapshot();
    t->row = 3;
    t->col = 7;
    EXPECT_EQ(tessar_log::debug_pretty(*t),
              "Parsing Track {\n"
              "    Histories: [\n"
              "        [SUCC] ModuleIdentifier                        : 0..8,\n"
              "        [FAIL] GlobalTags,\n"
              "    ],\n"
              "    What I have tried: [\n"
              "        [\n"
              "            AsnFile(0),\n"
              "            ModuleDefinition(0),\n"
              "        ],\n"
              "    ],\n"
              "    The most likely error position is : \"row[3], col[7]\",\n"
              "}");
}

TEST(ParseTrack, RingsKeepTheNewest) {
    auto t = Track::create();
    for (int i = 0; i < 200; ++i) {
        t->record("R", static_cast<std::size_t>(i),
                  static_cast<std::size_t>(i) + 1, true);
    }
    std::string s = tessar_log::debug_pretty(*t);
    // 127 newest: 73..200 down to 199..200.
    std::size_t shown = 0;
    for (auto at = s.find("[SUCC]"); at != std::string::npos; at = s.find("[SUCC]", at + 1)) ++shown;
    // 200 records into a ring that shows 127 leave the records from 73 onward, since 200 − 127 =
    // 73.
    EXPECT_EQ(shown, 127u);
    EXPECT_NE(s.find(": 73..74,"), std::string::npos);
    EXPECT_EQ(s.find(": 72..73,"), std::string::npos);
    EXPECT_NE(s.find(": 199..200,"), std::string::npos);

    auto u = Track::create();
    // Each snapshot holds a one-entry stack. The five-slot ring keeps one slot free, so only S(6)
    // to S(9) remain.
    for (std::size_t i = 0; i < 10; ++i) {
        u->push_attempt("S", i);
        u->save_snapshot();
        u->pop_attempt();
    }
    EXPECT_EQ(tessar_log::debug_text(*u),
              "Parsing Track { Histories: [], What I have tried: [[S(6)], [S(7)], [S(8)], [S(9)]], "
              "The most likely error position is : \"row[1], col[0]\" }");
}

TEST(ParseTrack, LongNameIsNotCut) {
    auto t = Track::create();
    std::string name(45, 'N');
    t->record(name, 1, 2, true);
    EXPECT_NE(tessar_log::debug_text(*t).find("[SUCC] " + name + ": 1..2"), std::string::npos);
}

TEST(ParseTrack, FurthestPositionScansEverySlot) {
    // A history entry that the ring no longer shows still counts.
    auto t = Track::create();
    // After 128 records the head moves past slot 0, so "Far" is hidden from the dump but still
    // holds its end of 500.
    t->record("Far", 0, 500, true);
    for (int i = 0; i < 127; ++i) t->record("F", 0, 0, false);
    EXPECT_EQ(tessar_log::debug_text(*t).find("Far"), std::string::npos);
    EXPECT_EQ(t->furthest_pos(), 500u);

    // A snapshot copies the whole array, entries above its count included.
    auto u = Track::create();
    u->push_attempt("A", 1);
    u->push_attempt("B", 2);
    // C at 300 is popped and the count drops to 1, but its entry stays in the array. The snapshot
    // then copies it, so furthest_pos reports 300 while the dump shows only A(1).
    u->push_attempt("C", 300);
    u->pop_attempt();
    u->pop_attempt();
    EXPECT_EQ(u->furthest_pos(), 0u);  // the array itself is not scanned
    u->save_snapshot();
    EXPECT_EQ(u->furthest_pos(), 300u);
    EXPECT_NE(tessar_log::debug_text(*u).find("[[A(1)]]"), std::string::npos);

    // Pops beyond dropped pushes remove recorded outer entries.
    auto v = Track::create();
    // The last two of 130 pushes are dropped at the limit of 128. The two pops then remove P(127)
    // and P(126).
    for (std::size_t i = 0; i < 130; ++i) v->push_attempt("P", i);
    EXPECT_EQ(v->attempt_count(), 128u);
    v->pop_attempt();
    v->pop_attempt();
    EXPECT_EQ(v->attempt_count(), 126u);
}

// Snapshots copy only what changed since a slot was last written; compare with
// plain full copies over random recording.
TEST(ParseTrack, SnapshotsEqualFullCopies) {
    // Mirrors the track with a live array, a count, five full-copy slots and a ring tail, applying
    // the same pushes, pops and saves.
    struct Plain {
        std::vector<std::pair<std::string_view, std::size_t>> live =
            std::vector<std::pair<std::string_view, std::size_t>>(128, {"~", 0});
        std::size_t count = 0;
        std::vector<std::vector<std::pair<std::string_view, std::size_t>>> slots =
            std::vector<std::vector<std::pair<std::string_view, std::size_t>>>(5, live);
        std::size_t tail = 0;
    } plain;
    auto t = Track::create();
    std::mt19937 rng(12345);
    const std::string_view names[] = {"A", "B", "C"};
    for (int step = 0; step < 20000; ++step) {
        // Pushes, pops and saves occur at about 50, 30 and 20 percent.
        unsigned op = rng() % 10;
        if (op < 5) {
            std::size_t pos = rng() % 1000;
            std::string_view nm = names[rng() % 3];
            t->push_attempt(nm, pos);
            if (plain.count < 128) plain.live[plain.count++] = {nm, pos};
        } else if (op < 8) {
            t->pop_attempt();
            if (plain.count > 0) --plain.count;
        } else {
            t->save_snapshot();
            plain.slots[plain.tail] = plain.live;
            plain.tail = (plain.tail + 1) % 5;
        }
        // Every 97 steps and at the end, all 5 × 128 entries are compared, including those above
        // the count.
        if (step % 97 == 0 || step == 19999) {
            for (std::size_t k = 0; k < 5; ++k) {
                for (std::size_t i = 0; i < 128; ++i) {
                    ASSERT_EQ(t->snapshots()[k].attempts[i].name, plain.slots[k][i].first);
                    ASSERT_EQ(t->snapshots()[k].attempts[i].position, plain.slots[k][i].second);
                }
            }
        }
    }
}

}  // namespace
