/*
 * Turns the text of a limits file into a Limits value. parse_limits checks the JSON shape and then
 * each value in turn, stopping at the first problem and returning it as text. load_limit_names and
 * read_limits_file wrap parse_limits and stop the process on any error. Each name must be a C
 * identifier or a decimal size, because it is pasted into array declarations. Each include must
 * pass is_include_text.
 */
#include "xcompiler/limits.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fatal.h"
#include "tessar-log/debug.h"
#include "xcompiler/c_text.h"

namespace tessar_cli::cc {

namespace {

// A decimal array size such as "16": it stands in the C code as well as a
// macro does, and limits files may give a number directly.
bool is_decimal_size(std::string_view text) {
    // A leading zero is rejected, so "0" and "016" fail, and at most nine digits keeps the value
    // below 10^9. For example, "16" passes and "1e3" fails at the 'e'.
    if (text.empty() || text.size() > 9 || text[0] == '0') return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

LimitsParse parse_limits(std::string_view text) {
    LimitsParse out;
    const nlohmann::json root = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        out.error = "limits file is not valid JSON";
        return out;
    }
    if (!root.is_object()) {
        out.error = "limits file: the root is not an object";
        return out;
    }
    const auto names = root.find("names");
    if (names == root.end()) {
        out.error = "limits file: \"names\" is missing";
        return out;
    }
    if (!names->is_object()) {
        out.error = "limits file: \"names\" is not an object";
        return out;
    }
    // On an error, out.limits may already hold the names read before the bad one, so callers must
    // check error before they use limits.
    for (const auto& [key, value] : names->items()) {
        if (!value.is_string()) {
            out.error = "limits file: the name \"" + key + "\" is not a text";
            return out;
        }
        // The text sizes the arrays: anything but a macro name or a number
        // would be pasted into the C code.
        if (!is_c_identifier(value.get<std::string>()) && !is_decimal_size(value.get<std::string>())) {
            out.error = "limits file: the macro of \"" + key + "\" is no C identifier: " +
                        tessar_log::debug_text(value.get<std::string>());
            return out;
        }
        out.limits.names[key] = value.get<std::string>();
    }
    // "includes" is optional: when it is absent, includes stays empty and the parse succeeds.
    if (const auto includes = root.find("includes"); includes != root.end()) {
        if (!includes->is_array()) {
            out.error = "limits file: \"includes\" is not an array";
            return out;
        }
        for (const auto& item : *includes) {
            if (!item.is_string()) {
                out.error = "limits file: an element of \"includes\" is not a text";
                return out;
            }
            if (!is_include_text(item.get<std::string>())) {
                out.error = "limits file: an element of \"includes\" cannot stand in an #include line: " +
                            tessar_log::debug_text(item.get<std::string>());
                return out;
            }
            out.limits.includes.push_back(item.get<std::string>());
        }
    }
    return out;
}

LimitNames load_limit_names(std::string_view text) {
    LimitsParse parsed = parse_limits(text);
    // unrecoverable_stop ends the process, so the return runs only for a text without errors.
    if (!parsed.error.empty()) unrecoverable_stop(parsed.error);
    return std::move(parsed.limits.names);
}

Limits read_limits_file(const std::string& path) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    // A stream that cannot be opened and a path that is not a regular file (a directory, say) both
    // stop with the same text. Passing ec keeps is_regular_file from throwing.
    if (!in || !std::filesystem::is_regular_file(path, ec)) unrecoverable_stop("No such file");
    std::ostringstream buf;
    buf << in.rdbuf();
    // bad() after the copy catches a read failure partway through the file.
    if (in.bad()) unrecoverable_stop("No such file");
    LimitsParse parsed = parse_limits(buf.str());
    if (!parsed.error.empty()) unrecoverable_stop(parsed.error);
    return std::move(parsed.limits);
}

}  // namespace tessar_cli::cc
