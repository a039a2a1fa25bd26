// The command-line definition of tessar-cli and its parse into plain
// matches. The definition is a table of options held in code; CLI11 turns it
// into help, usage, version and error messages.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tessar_cli {

enum class OptionKind {
    Flag,    // present or absent
    Value,   // one value follows
    Values,  // one or more values follow
};

struct OptionSpec {
    const char* id;
    const char* short_name;  // "" when the option has none
    const char* long_name;
    const char* value_name;  // "" for flags
    OptionKind kind;
    bool required;
    const char* help;
};

struct SubcommandSpec {
    const char* name;
    const char* about;
    std::span<const OptionSpec> options;
};

inline constexpr const char* kProgramName = "Tessar Compiler";
inline constexpr const char* kProgramVersion = "1.2.0";
inline constexpr const char* kProgramAuthor = "Tessar compiler developers";

std::span<const OptionSpec> global_options();
std::span<const SubcommandSpec> subcommands();

// The options given on one level of the command line (global or one
// subcommand), by option id.
class Matches {
public:
    bool present(const std::string& id) const { return values_.count(id) != 0; }
    // The last value of an option, if given.
    std::optional<std::string> value_of(const std::string& id) const;
    // All values of an option in command-line order (empty when absent).
    std::vector<std::string> values_of(const std::string& id) const;

    void set(const std::string& id, std::vector<std::string> values) { values_[id] = std::move(values); }

    // Name of the subcommand given after these options ("" when none) and
    // its own matches.
    std::string subcommand_name;
    std::shared_ptr<Matches> subcommand;

private:
    std::map<std::string, std::vector<std::string>> values_;
};

// Result of parsing a command line. When `exit_status` is set the process
// must end with it after `out` and `err` are written (help, version, usage
// errors); otherwise `matches` holds the parsed options.
struct ParsedCommandLine {
    Matches matches;
    std::optional<int> exit_status;
    std::string out;
    std::string err;
};

// Parses `args` (without the program name). Usage errors give exit status 1,
// `--help` and `--version` exit status 0.
ParsedCommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace tessar_cli
