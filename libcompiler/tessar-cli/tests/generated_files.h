// Compiles what a back end wrote, for the end-to-end tests: every failure is
// a test failure that names the file and the language.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessar_cli::test {

// One C or C++ unit compiled (-c) as C11 or C++20 with -Wall -Wextra -Werror,
// against `dir`, liborvane's headers and the ccjaq test platform headers;
// `extra` goes before the source. True when it compiles.
bool compiles(const std::filesystem::path& dir, const std::filesystem::path& source, bool cxx,
              const std::vector<std::string>& extra = {});

// One program of `sources`, all compiled as C11 or all as C++20 with -Wall
// -Wextra -Werror against `dir` and liborvane's headers, linked into `exe`.
// True when it builds.
bool builds(const std::filesystem::path& dir, const std::vector<std::filesystem::path>& sources, bool cxx,
            const std::filesystem::path& exe);

// Every file of one export directory: the C sources as C11 and as C++20,
// each with and without ASN_DDL_DEBUG (the tables' two layouts); the C++
// sources as C++20; all headers together in one unit of each language (C11
// only when `cxx_headers` is false, for a C++ back end); Rust by rustc
// (edition 2021); XML by xmllint.
void expect_compiles(const std::filesystem::path& dir, bool cxx_headers);

}  // namespace tessar_cli::test
