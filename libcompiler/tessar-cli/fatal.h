// The two ways the compiler stops at once: a fatal stop (a Fatal log line,
// then the fatal message and an abort) and an unrecoverable stop (a message
// and an abort, no log line).
#pragma once

#include <cstdint>
#include <string_view>

namespace tessar_cli {

inline constexpr std::string_view kFatalStopMessage = "^^^ ~~~~~~~~ Fatal error! Compiling abort.";

// Logs `message` at Fatal from `file`:`line`, makes sure the line is out,
// writes the fatal stop message on standard error and aborts.
[[noreturn]] void fatal_stop(const char* file, std::uint32_t line, std::string_view message);

// Writes `message` on standard error and aborts, without a log line.
[[noreturn]] void unrecoverable_stop(std::string_view message);

}  // namespace tessar_cli

#define TESSAR_FATAL(message) ::tessar_cli::fatal_stop(__FILE__, __LINE__, (message))
