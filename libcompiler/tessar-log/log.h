// Process-wide log: five levels, one threshold, one line per message on
// standard output, flushed before the call returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessar_log {

// The numbering is what callers pass; it is not the order of severity.
enum class Level : std::uint8_t {
    Debug = 0,
    Warn = 1,
    Info = 2,
    Error = 3,
    Fatal = 4,
};

// Severity rank of a level: 0 (Fatal, most severe) to 4 (Debug).
std::uint32_t rank(Level level);

// Sets the threshold to the rank of `level`. Until the first call only Fatal
// lines are shown.
void set_level(Level level);

// Shows or drops one finished message. `file` is the caller's source path (only
// its last component is printed), `line` the line of the call.
void log(std::string_view file, std::uint32_t line, Level level, std::string_view message);

// Appends the coloured tag of `level` ("\x1b[1;32m[INFO]\x1b[0m" and so on).
void level_tag(std::string& sink, Level level);

// The whole line `log` writes for a shown message, newline included.
std::string format_line(std::string_view file, std::uint32_t line, Level level,
                        std::string_view message);

}  // namespace tessar_log

// Logs from the calling place.
#define TESSAR_LOG(level, message) \
    ::tessar_log::log(__FILE__, __LINE__, ::tessar_log::Level::level, (message))
