/*
 * Turns parsed command-line matches into a Config. The subcommand name picks one of five back
 * ends, whose own Config parses the subcommand's matches, and then the global options are copied
 * in. from_command_line runs the parser first and ends the process itself when the parser asks for
 * an exit.
 */
#include "config.h"

#include <cstdlib>
#include <iostream>

#include "fatal.h"
#include "tessar-log/log.h"
#include "xcompiler/cc.h"
#include "xcompiler/cc_jaq.h"
#include "xcompiler/cc_nr.h"
#include "xcompiler/diff.h"
#include "xcompiler/xmlc.h"

namespace tessar_cli {

Config Config::from_matches(const Matches& matches) {
    Config config;

    // The back end first, so that its option errors come before the global
    // options are interpreted.
    const std::string& name = matches.subcommand_name;
    // This is static so the reference below stays valid; a recognised back-end name without
    // subcommand matches gets this empty set.
    static const Matches kNoOptions;
    const Matches& sub = matches.subcommand ? *matches.subcommand : kNoOptions;
    if (name == "cc") {
        config.backend = cc::Config::from_matches(sub);
    } else if (name == "diff") {
        config.backend = diff::Config::from_matches(sub);
    } else if (name == "xmlc") {
        config.backend = xmlc::Config::from_matches(sub);
    } else if (name == "ccjaq") {
        config.backend = cc_jaq::Config::from_matches(sub);
    } else if (name == "ccnr") {
        config.backend = cc_nr::Config::from_matches(sub);
    } else {
        // An empty name, as when no subcommand was given, also ends here.
        TESSAR_FATAL("Invalid compiler backend: " + name);
    }

    config.input = matches.values_of("input");
    config.dump_types = matches.value_of("dump-types");
    // An absent -m becomes the empty name, which method_from_name judges like any other name.
    const std::string method = matches.value_of("method").value_or("");
    auto parsed = tessar::context::method_from_name(method);
    if (!parsed) unrecoverable_stop("Unsupported transfer syntax: \"" + method + "\"");
    config.method = *parsed;
    config.merge = matches.value_of("merge");
    config.ir = matches.present("ir");
    config.debug = matches.present("debug");
    config.comments = matches.present("comments");
    return config;
}

Config Config::from_command_line(const std::vector<std::string>& args) {
    ParsedCommandLine parsed = parse_command_line(args);
    if (parsed.exit_status) {
        std::cout << parsed.out << std::flush;
        std::cerr << parsed.err << std::flush;
        std::exit(*parsed.exit_status);
    }
    return from_matches(parsed.matches);
}

}  // namespace tessar_cli
