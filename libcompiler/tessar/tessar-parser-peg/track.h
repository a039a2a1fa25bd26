// The parse track: a bounded record of recent rule attempts of one run, from
// which a failed parse names its most likely error position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace tessar_log {
class DebugWriter;
}

namespace tessar::peg {

struct HistoryEntry {
    std::string_view name = "~";
    std::size_t start = 0;
    std::size_t end = 0;
    bool matched = true;
};

struct Attempt {
    std::string_view name = "~";
    std::size_t position = 0;
};

struct Snapshot {
    std::array<Attempt, 128> attempts{};
    std::size_t count = 0;
};

class Track {
public:
    static constexpr std::size_t kHistorySlots = 128;
    static constexpr std::size_t kSnapshotSlots = 5;
    static constexpr std::size_t kAttemptSlots = 128;

    Track();
    // One block per run.
    static std::unique_ptr<Track> create() { return std::make_unique<Track>(); }

    // Recording, done by the engine; none of these fails or allocates.
    void push_attempt(std::string_view name, std::size_t position) {
        if (count_ < kAttemptSlots) {
            attempts_[count_] = Attempt{name, position};
            mark_dirty(static_cast<std::uint16_t>(count_));
            ++count_;
        }
    }
    void pop_attempt() {
        if (count_ > 0) {
            --count_;
        }
    }
    void record(std::string_view name, std::size_t start, std::size_t end, bool matched) {
        histories_[history_tail_] = HistoryEntry{name, start, end, matched};
        history_tail_ = (history_tail_ + 1) % kHistorySlots;
        if (history_tail_ == history_head_) {
            history_head_ = (history_head_ + 1) % kHistorySlots;
        }
    }
    void save_snapshot();
    // The run was stopped at `position` (an unterminated block comment or
    // nesting too deep); the position counts towards the furthest position.
    void stop_at(std::size_t position);

    // The most likely error position: the maximum over all history slots
    // (start and end) and all entries of all snapshot slots, whatever the ring
    // indices, and the stop position if any.
    std::size_t furthest_pos() const;

    // Read access to the rings.
    const std::array<HistoryEntry, kHistorySlots>& histories() const { return histories_; }
    std::size_t history_head() const { return history_head_; }
    std::size_t history_tail() const { return history_tail_; }
    const std::array<Snapshot, kSnapshotSlots>& snapshots() const { return snapshots_; }
    std::size_t snapshot_head() const { return snapshot_head_; }
    std::size_t snapshot_tail() const { return snapshot_tail_; }
    const std::array<Attempt, kAttemptSlots>& attempts() const { return attempts_; }
    std::size_t attempt_count() const { return count_; }
    std::optional<std::size_t> stop_position() const;

    // The most likely error position as row (from 1) and column (from 0),
    // filled in by the parse entry.
    std::uint32_t row = 1;
    std::size_t col = 0;

private:
    void mark_dirty(std::uint16_t i) {
        for (std::size_t k = 0; k < kSnapshotSlots; ++k) {
            if (i < dirty_lo_[k]) dirty_lo_[k] = i;
            if (i + 1 > dirty_hi_[k]) dirty_hi_[k] = static_cast<std::uint16_t>(i + 1);
        }
    }

    std::array<HistoryEntry, kHistorySlots> histories_;
    std::size_t history_head_ = 0;
    std::size_t history_tail_ = 0;
    std::array<Snapshot, kSnapshotSlots> snapshots_;
    std::size_t snapshot_head_ = 0;
    std::size_t snapshot_tail_ = 0;
    std::array<Attempt, kAttemptSlots> attempts_;
    std::size_t count_ = 0;
    // Per snapshot slot, the range of `attempts_` written since the slot was
    // last saved; saving copies only that range, the rest is already equal.
    std::array<std::uint16_t, kSnapshotSlots> dirty_lo_;
    std::array<std::uint16_t, kSnapshotSlots> dirty_hi_;
    bool stopped_ = false;
    std::size_t stop_position_ = 0;
};

void debug_fmt(tessar_log::DebugWriter& w, const Track& track);

}  // namespace tessar::peg
