// The configuration of one run, built from the command line.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "command_line.h"
#include "tessar/context.h"

namespace tessar_cli {

struct Config {
    std::vector<std::string> input;
    std::optional<std::string> merge;
    std::optional<std::string> dump_types;
    std::unique_ptr<Backend> backend;
    bool ir = false;
    bool debug = false;
    bool comments = false;
    tessar::context::EncodeMethod method = tessar::context::EncodeMethod::Aper;

    // Parses the process arguments (without the program name). Usage errors,
    // --help and --version end the process; so do an unknown back end, a bad
    // back-end option and an unsupported method.
    static Config from_command_line(const std::vector<std::string>& args);

    // The same from already parsed matches.
    static Config from_matches(const Matches& matches);
};

}  // namespace tessar_cli
