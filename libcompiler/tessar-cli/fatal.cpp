#include "fatal.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tessar-log/log.h"

namespace tessar_cli {

namespace {

[[noreturn]] void stop_with(std::string_view message) {
    // Whatever the log or the program wrote must not be lost with the abort.
    std::cout.flush();
    std::fflush(stdout);
    std::string line(message);
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void fatal_stop(const char* file, std::uint32_t line, std::string_view message) {
    tessar_log::log(file, line, tessar_log::Level::Fatal, message);
    stop_with(kFatalStopMessage);
}

void unrecoverable_stop(std::string_view message) { stop_with(message); }

}  // namespace tessar_cli
