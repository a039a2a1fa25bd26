#pragma once
// The codec model's one door to the log and to the error helpers, so that
// every raising place reads the same.

#include <cstdint>
#include <string>

#include "tessar-log/log.h"
#include "tessar/error.h"

namespace tessar::meta {

using Level = tessar_log::Level;

inline void log_at(const char* file, std::uint32_t line, Level level, const std::string& message) {
    tessar_log::log(file, line, level, message);
}

}  // namespace tessar::meta
