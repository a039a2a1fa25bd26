// tessar-cli: the ASN.1 compiler.
#include <string>
#include <vector>

#include "compiler.h"
#include "tessar-log/log.h"

int main(int argc, char** argv) {
    tessar_log::set_level(tessar_log::Level::Info);
    // Drops argv[0], the program name; with argc 0 both bounds are argv, so the list is empty.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    return tessar_cli::main_entry(args);
}
