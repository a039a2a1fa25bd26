/*
 * Levelled logging to standard output, filtered by one process-wide threshold. Each level maps to
 * a rank, and log writes a line only when the level's rank is at most the threshold that set_level
 * stores. Each line holds a coloured tag, the message, and the file's base name with the line
 * number.
 */
#include "tessar-log/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace tessar_log {

namespace {

// The threshold starts at 0, so before set_level only rank 0, index 4 with the FATAL tag, is
// written.
std::atomic<std::uint32_t> g_threshold{0};

// Ranks by index follow the tags below: DEBUG 4, WARN 2, INFO 3, ERROR 1, FATAL 0. A lower rank
// passes a lower threshold.
constexpr std::uint32_t kRank[] = {4, 2, 3, 1, 0};

constexpr std::string_view kTag[] = {
    "\x1b[0;34m[DEBUG]\x1b[0m",
    "\x1b[1;33m[WARN]\x1b[0m",
    "\x1b[1;32m[INFO]\x1b[0m",
    "\x1b[1;31m[ERROR]\x1b[0m",
    "\x1b[1;31m[FATAL]\x1b[0m",
};

// Values past the table clamp to index 4, which gives them rank 0 and the FATAL tag.
std::size_t index_of(Level level) {
    auto i = static_cast<std::size_t>(level);
    return i < 5 ? i : 4;
}

}  // namespace

std::uint32_t rank(Level level) { return kRank[index_of(level)]; }

void set_level(Level level) {
    std::uint32_t wanted = rank(level);
    std::uint32_t current = g_threshold.load(std::memory_order_relaxed);
    while (!g_threshold.compare_exchange_weak(current, wanted, std::memory_order_acq_rel,
                                              std::memory_order_relaxed)) {
    }
}

void level_tag(std::string& sink, Level level) { sink.append(kTag[index_of(level)]); }

std::string format_line(std::string_view file, std::uint32_t line, Level level,
                        std::string_view message) {
    auto slash = file.rfind('/');
    std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    std::string out;
    out.reserve(message.size() + name.size() + 40);
    level_tag(out, level);
    out.push_back(' ');
    out.append(message);
    out.append(" (");
    out.append(name);
    out.push_back(':');
    out.append(std::to_string(line));
    out.append(")\n");
    return out;
}

void log(std::string_view file, std::uint32_t line, Level level, std::string_view message) {
    if (rank(level) > g_threshold.load(std::memory_order_acquire)) {
        return;
    }
    std::string text = format_line(file, line, level, message);
    // One write under the stream lock, then flush: a Fatal line is followed by
    // an abort and must reach a file or pipe first.
    flockfile(stdout);
    bool ok = fwrite_unlocked(text.data(), 1, text.size(), stdout) == text.size();
    ok = fflush_unlocked(stdout) == 0 && ok;
    funlockfile(stdout);
    if (!ok) {
        std::fputs("tessar: failed to write a log line to standard output\n", stderr);
        std::abort();
    }
}

}  // namespace tessar_log
