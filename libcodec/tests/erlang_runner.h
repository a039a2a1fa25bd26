// Runs Erlang's asn1 (aligned and unaligned PER, BER) over a generated module and
// script in a temporary directory; an independent implementation to compare
// with.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "test_env.h"

namespace orvane_test {

inline bool erlang_available()
{
    return tessar_test::have_program("erl") && tessar_test::have_program("escript");
}

struct ErlangRun {
    std::filesystem::path dir;
    ErlangRun()
    {
        char tmpl[] = "/tmp/orvane-erl-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~ErlangRun() { std::filesystem::remove_all(dir); }

    // Writes the module body twice (as OrvA for per, OrvU for uper), runs the
    // escript body and returns "key value" lines as a map.
    std::map<std::string, std::string> run(const std::string &types, const std::string &body)
    {
        return run_modules(types, body, "AUTOMATIC", { { "OrvA", "per" }, { "OrvU", "uper" } });
    }

    // The same with one module OrvB for ber (values as maps) under the tag default given
    // ("IMPLICIT", "EXPLICIT" or "AUTOMATIC").
    std::map<std::string, std::string> run_ber(const std::string &tagDefault, const std::string &types,
                                               const std::string &body)
    {
        return run_modules(types, body, tagDefault, { { "OrvB", "ber, maps" } });
    }

private:
    std::map<std::string, std::string> run_modules(const std::string &types, const std::string &body,
                                                   const std::string &tagDefault,
                                                   const std::vector<std::pair<std::string, std::string>> &modules)
    {
        std::string compiles;
        for (const auto &[m, codec] : modules) {
            std::ofstream(dir / (m + ".asn"))
                << m << " DEFINITIONS " << tagDefault << " TAGS ::= BEGIN\n" << types << "END\n";
            compiles += "  ok = asn1ct:compile(\"" + m + "\", [" + codec + ", {outdir, \".\"}]),\n";
        }
        std::ofstream(dir / "x.escript")
            << "#!/usr/bin/env escript\nmain(_) ->\n"
            << compiles
            << "  code:add_patha(\".\"),\n"
               "  H = fun(B) -> binary:encode_hex(B) end,\n"
               "  _ = H,\n"
            << body << "  ok.\n";
        std::string cmd = "cd '" + dir.string() + "' && escript x.escript 2>&1";
        std::map<std::string, std::string> out;
        FILE *p = popen(cmd.c_str(), "r");
        if (!p) return out;
        std::string all;
        char chunk[1 << 16];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, p)) > 0) all.append(chunk, got);
        std::istringstream lines(all);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream ls(line);
            std::string k, v;
            ls >> k;
            std::getline(ls, v);
            while (!v.empty() && (v.front() == ' ')) v.erase(v.begin());
            while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
            out[k] = v;
        }
        pclose(p);
        if (getenv("ORVANE_KEEP_ERL")) std::filesystem::copy(dir, getenv("ORVANE_KEEP_ERL"), std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        return out;
    }
};

}  // namespace orvane_test
