/*
 * Implements the Track's snapshot saving, stop position, furthest-position scan and debug output.
 * save_snapshot writes the live attempt stack into the next slot of a five-slot ring, copying only
 * the range changed since that slot was last saved. furthest_pos scans every history and snapshot
 * slot regardless of the ring indices, plus the stop position. debug_fmt prints histories and
 * snapshots from head to tail, followed by the row and column that the parse entry filled in.
 */
#include "tessar/tessar-parser-peg/track.h"

#include <algorithm>

#include "tessar-log/debug.h"

namespace tessar::peg {

Track::Track() {
    // lo = 128 and hi = 0 mark an empty dirty range. Both the arrays and the snapshots start as
    // default "~" entries, so every slot already equals the live array.
    dirty_lo_.fill(kAttemptSlots);
    dirty_hi_.fill(0);
}

void Track::save_snapshot() {
    // The slot equals the attempts array outside its dirty range, so copying
    // that range makes it a full copy of the array.
    std::size_t k = snapshot_tail_;
    Snapshot& slot = snapshots_[k];
    if (dirty_lo_[k] < dirty_hi_[k]) {
        std::copy(attempts_.begin() + dirty_lo_[k], attempts_.begin() + dirty_hi_[k],
                  slot.attempts.begin() + dirty_lo_[k]);
    }
    // Slot k is now equal to the array, and later pushes widen its range again through mark_dirty.
    dirty_lo_[k] = kAttemptSlots;
    dirty_hi_[k] = 0;
    slot.count = count_;
    // head == tail means empty, so the ring of 5 holds at most 4 snapshots. When the tail catches
    // up, the oldest is dropped.
    snapshot_tail_ = (snapshot_tail_ + 1) % kSnapshotSlots;
    if (snapshot_tail_ == snapshot_head_) {
        snapshot_head_ = (snapshot_head_ + 1) % kSnapshotSlots;
    }
}

void Track::stop_at(std::size_t position) {
    // The first stop wins, and later calls keep its position.
    if (!stopped_) {
        stopped_ = true;
        stop_position_ = position;
    }
}

std::optional<std::size_t> Track::stop_position() const {
    if (stopped_) {
        return stop_position_;
    }
    return std::nullopt;
}

std::size_t Track::furthest_pos() const {
    std::size_t best = 0;
    for (const HistoryEntry& h : histories_) {
        // Slots outside head..tail, such as one just dropped from the view, still count.
        best = std::max({best, h.start, h.end});
    }
    for (const Snapshot& s : snapshots_) {
        for (const Attempt& a : s.attempts) {
            // All 128 entries of each slot are scanned, including those above its count and in
            // slots never saved.
            best = std::max(best, a.position);
        }
    }
    if (stopped_) {
        best = std::max(best, stop_position_);
    }
    return best;
}

namespace {

struct HistoriesView {
    const Track& t;
};
struct SnapshotsView {
    const Track& t;
};

void debug_fmt(tessar_log::DebugWriter& w, const HistoriesView& v) {
    const Track& t = v.t;
    w.begin_list();
    std::string line;
    // Walks from head to tail, so a full ring shows 127 of its 128 slots.
    for (std::size_t i = t.history_head(); i != t.history_tail(); i = (i + 1) % Track::kHistorySlots) {
        const HistoryEntry& h = t.histories()[i];
        line.clear();
        if (h.matched) {
            line.append("[SUCC] ");
            line.append(h.name);
            // Names shorter than 40 are padded so the ranges line up. Longer names are printed
            // whole with no padding.
            if (h.name.size() < 40) {
                line.append(40 - h.name.size(), ' ');
            }
            line.append(": ");
            line.append(std::to_string(h.start));
            line.append("..");
            line.append(std::to_string(h.end));
        } else {
            line.append("[FAIL] ");
            line.append(h.name);
        }
        w.item();
        w.raw(line);
    }
    w.end_list();
}

void debug_fmt(tessar_log::DebugWriter& w, const SnapshotsView& v) {
    const Track& t = v.t;
    w.begin_list();
    std::string text;
    for (std::size_t i = t.snapshot_head(); i != t.snapshot_tail();
         i = (i + 1) % Track::kSnapshotSlots) {
        const Snapshot& s = t.snapshots()[i];
        w.item();
        w.begin_list();
        // Only the first `count` entries of a stack are printed, even though the whole array was
        // copied.
        for (std::size_t k = 0; k < s.count && k < Track::kAttemptSlots; ++k) {
            text.assign(s.attempts[k].name);
            text.push_back('(');
            text.append(std::to_string(s.attempts[k].position));
            text.push_back(')');
            w.item();
            w.raw(text);
        }
        w.end_list();
    }
    w.end_list();
}

}  // namespace

void debug_fmt(tessar_log::DebugWriter& w, const Track& track) {
    w.begin_record("Parsing Track");
    w.field("Histories", HistoriesView{track});
    w.field("What I have tried", SnapshotsView{track});
    std::string pos = "row[" + std::to_string(track.row) + "], col[" + std::to_string(track.col) + "]";
    w.field("The most likely error position is ", pos);
    w.end_record();
}

}  // namespace tessar::peg
