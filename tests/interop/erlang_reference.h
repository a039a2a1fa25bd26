// Erlang's asn1 as the reference encoder/decoder for whole corpus modules.
//
// A corpus module is compiled once into a cache directory (keyed by the
// module text, the codec and the helper script) and reused by every later
// test process; a file lock keeps parallel test processes from compiling the
// same module twice. Each request batch then costs one `escript` run.
//
// Values are Erlang terms in asn1's map form: SEQUENCE as #{field => V},
// CHOICE as {alt, V}, SEQUENCE OF as a list, OCTET STRING as a binary,
// BIT STRING as a bitstring, ENUMERATED as an atom, NULL as 'NULL'.
#pragma once
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "test_env.h"
#include "hex.h"

namespace tessar_interop {

inline bool erlang_available()
{
    return tessar_test::have_program("erl") && tessar_test::have_program("escript");
}

inline std::string read_file(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a shell command and returns its standard output; `status` gets the exit status.
inline std::string run_command(const std::string &cmd, int *status = nullptr)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char chunk[1 << 16];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, got);
    int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

inline std::string quoted(const std::string &s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// An Erlang string literal.
inline std::string erl_string(const std::string &s)
{
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

using tessar_test::hex;
using tessar_test::unhex;

struct Answer {
    bool ok = false;
    std::string text;  // hex, decoded term, or the error reason
};

class ErlangReference {
public:
    // `module_file` is a corpus file such as ".../s1ap_14_4_0.asn"; `codec` is
    // "per" (aligned) or "uper".
    ErlangReference(std::filesystem::path module_file, std::string codec)
        : module_file_(std::move(module_file)), codec_(std::move(codec))
    {
        module_ = module_file_.stem().string() + "_" + codec_;
    }

    static std::filesystem::path script()
    {
        return std::filesystem::path(TESSAR_SOURCE_DIR) / "tests" / "interop" / "asn1_ref.escript";
    }

    // Compiles the module unless the cache already holds it. Returns an empty
    // string on success, else Erlang's report.
    std::string prepare()
    {
        if (!error_.empty() || !dir_.empty()) return error_;
        std::string key = read_file(module_file_) + '\0' + codec_ + '\0' + read_file(script());
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(key));
        std::filesystem::path root = cache_root();
        std::filesystem::create_directories(root);
        std::filesystem::path dir = root / (module_ + "-" + hash);
        std::filesystem::path lock_path = root / (module_ + ".lock");
        int fd = open(lock_path.c_str(), O_CREAT | O_RDWR, 0644);
        if (fd >= 0) flock(fd, LOCK_EX);
        if (!std::filesystem::exists(dir / (module_ + ".beam"))) {
            std::filesystem::path tmp = dir.string() + ".tmp";
            std::filesystem::remove_all(tmp);
            int status = 0;
            std::string out = run_command("escript " + quoted(script().string()) + " compile " +
                                              quoted(module_file_.string()) + " " + codec_ + " " +
                                              quoted(tmp.string()) + " quick 2>&1",
                                          &status);
            if (status == 0 && out.find("module " + module_) != std::string::npos) {
                std::filesystem::remove_all(dir);
                std::filesystem::rename(tmp, dir);
            } else {
                error_ = "Erlang could not compile " + module_file_.string() + ": " + out;
            }
        }
        if (fd >= 0) {
            flock(fd, LOCK_UN);
            close(fd);
        }
        if (error_.empty()) dir_ = dir;
        return error_;
    }

    // Runs a batch of request terms (see asn1_ref.escript) and returns one
    // answer per request, in order.
    std::vector<Answer> run(const std::vector<std::string> &requests)
    {
        std::vector<Answer> answers(requests.size());
        if (!prepare().empty()) {
            for (auto &a : answers) a.text = error_;
            return answers;
        }
        char tmpl[] = "/tmp/tessar-interop-XXXXXX";
        int fd = mkstemp(tmpl);
        if (fd < 0) return answers;
        close(fd);
        {
            std::ofstream req(tmpl);
            for (size_t i = 0; i < requests.size(); ++i)
                req << "{\"r" << i << "\", " << requests[i] << "}.\n";
        }
        std::string out = run_command("escript " + quoted(script().string()) + " run " +
                                      quoted(dir_.string()) + " " + module_ + " " + tmpl + " 2>&1");
        std::filesystem::remove(tmpl);
        for (auto &a : answers) a.text = "no answer from Erlang: " + out;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.size() < 2 || line[0] != 'r') continue;
            size_t sp = line.find(' ');
            if (sp == std::string::npos) continue;
            size_t idx = std::strtoul(line.c_str() + 1, nullptr, 10);
            if (idx >= answers.size()) continue;
            std::string rest = line.substr(sp + 1);
            Answer &a = answers[idx];
            if (rest == "ok" || rest.rfind("ok ", 0) == 0) {
                a.ok = true;
                a.text = rest.size() > 3 ? rest.substr(3) : "";
            } else {
                a.ok = false;
                a.text = rest.rfind("error ", 0) == 0 ? rest.substr(6) : rest;
            }
        }
        return answers;
    }

    // Request terms for run().
    static std::string encode_request(const std::string &type, const std::string &value)
    {
        return "encode, '" + type + "', " + value;
    }
    static std::string decode_request(const std::string &type, const std::string &hex)
    {
        return "decode, '" + type + "', " + erl_string(hex);
    }
    static std::string decodes_to_request(const std::string &type, const std::string &hex,
                                          const std::string &value)
    {
        return "decodes_to, '" + type + "', " + erl_string(hex) + ", " + value;
    }
    // Encodes the value of a message file (see messages/) and checks that
    // Erlang decodes the bytes back to it.
    static std::string message_request(const std::filesystem::path &file)
    {
        return "message, " + erl_string(file.string());
    }

    // Checks that `hex` decodes to the value of a message file.
    static std::string message_decodes_to_request(const std::filesystem::path &file,
                                                  const std::string &hex)
    {
        return "message_decodes_to, " + erl_string(file.string()) + ", " + erl_string(hex);
    }

    // Single-request conveniences.
    Answer encode(const std::string &type, const std::string &value)
    {
        return run({ encode_request(type, value) })[0];
    }
    Answer decode(const std::string &type, const std::string &hex)
    {
        return run({ decode_request(type, hex) })[0];
    }
    Answer decodes_to(const std::string &type, const std::string &hex, const std::string &value)
    {
        return run({ decodes_to_request(type, hex, value) })[0];
    }

    const std::string &module() const { return module_; }

private:
    static std::filesystem::path cache_root()
    {
        if (const char *env = std::getenv("TESSAR_INTEROP_CACHE")) return env;
#ifdef TESSAR_INTEROP_CACHE_DIR
        return TESSAR_INTEROP_CACHE_DIR;
#else
        return std::filesystem::temp_directory_path() / "tessar-interop-cache";
#endif
    }

    std::filesystem::path module_file_;
    std::string codec_;
    std::string module_;
    std::filesystem::path dir_;
    std::string error_;
};

// A message file: {"corpus-basename", Codec, Type, Value}.
struct MessageFile {
    std::string corpus;  // e.g. "s1ap_14_4_0"
    std::string codec;   // "per" or "uper"
    std::string type;    // top-level type name
};

inline MessageFile read_message_header(const std::filesystem::path &file)
{
    MessageFile m;
    std::string text = read_file(file);
    size_t pos = 0;
    // Skip comment lines, then read: {"corpus", codec, 'Type',
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        if (text.compare(pos, 1, "%") != 0) break;
        pos = eol + 1;
    }
    size_t q1 = text.find('"', pos), q2 = text.find('"', q1 + 1);
    if (q1 == std::string::npos || q2 == std::string::npos) return m;
    m.corpus = text.substr(q1 + 1, q2 - q1 - 1);
    size_t c1 = text.find(',', q2), c2 = text.find(',', c1 + 1);
    if (c1 == std::string::npos || c2 == std::string::npos) return m;
    std::string codec = text.substr(c1 + 1, c2 - c1 - 1);
    codec.erase(0, codec.find_first_not_of(" \t\n"));
    codec.erase(codec.find_last_not_of(" \t\n") + 1);
    m.codec = codec;
    size_t t1 = text.find('\'', c2), t2 = text.find('\'', t1 + 1);
    if (t1 != std::string::npos && t2 != std::string::npos) m.type = text.substr(t1 + 1, t2 - t1 - 1);
    return m;
}

}  // namespace tessar_interop
