/*
 * Builds untagged type nodes by value, without parsing: ref names another type, def wraps a
 * builtin, and member, value, range and spawned place them into members, bounds and spawned types.
 * The log helpers run a callable with stdout captured at the Debug level and return the output
 * whole or split into lines.
 */
#pragma once
// Hand-built node fixtures and log capture for the codec-model tests.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tessar-log/log.h"
#include "tessar/node/spawned.h"

namespace tessar::meta::testing_support {

using namespace tessar::node;

// ref and def both assign this default tag constraint, so every built node carries the same one.
inline TypeNodeTagCstr plain_tag() { return TypeNodeTagCstr{}; }

inline TypeNode ref(std::string name) {
    TypeNode n;
    n.sub = TypeNodeSub::by_ref(std::move(name));
    n.constraint.tag_cstr = plain_tag();
    return n;
}

inline TypeNodeBuiltin builtin(BuiltinKind k) {
    TypeNodeBuiltin b;
    b.asn1type = k;
    return b;
}

inline TypeNode def(TypeNodeBuiltin b) {
    TypeNode n;
    n.constraint.tag_cstr = plain_tag();
    n.sub = TypeNodeSub::by_def(std::move(b));
    return n;
}

inline TypeNode def(BuiltinKind k) { return def(builtin(k)); }

inline TypeNodeMember member(std::string name, TypeNode t, bool optional = false, bool extended = false) {
    TypeNodeMember m;
    m.proto_name = std::move(name);
    m.refer = std::move(t);
    m.optional = optional;
    m.extended = extended;
    return m;
}

// TypeNodeValue is laid out as number, position, name, so the arguments are reordered here.
inline TypeNodeValue value(std::optional<i128> number, std::optional<std::string> name = std::nullopt,
                           std::optional<std::size_t> position = std::nullopt) {
    return TypeNodeValue{number, position, std::move(name)};
}

inline TypeNodeSubtypeCstr range(TypeNodeValue lb, TypeNodeValue ub) {
    TypeNodeSubtypeCstr s;
    s.lb = std::move(lb);
    s.ub = std::move(ub);
    return s;
}

inline SpawnedType spawned(std::string name, TypeNode n, std::uint8_t ts = kTransferSyntaxNotGiven) {
    return SpawnedType{std::move(n), std::move(name), ts};
}

// Everything the log prints while `f` runs, at the most verbose threshold.
template <class F>
std::string capture_log(F&& f) {
    // The level is raised before capture so every level reaches stdout, and it stays at Debug
    // after the call returns.
    tessar_log::set_level(tessar_log::Level::Debug);
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}

// Every log line printed while `f` runs, with the colour sequences removed:
// "[WARN] message (file.cpp:12)".
template <class F>
std::vector<std::string> log_lines(F&& f) {
    std::string out = capture_log(std::forward<F>(f));
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // An escape byte opens a colour sequence: bytes up to its closing 'm' are skipped, and the
        // loop's increment passes the 'm' itself.
        if (out[i] == '\x1b') {
            while (i < out.size() && out[i] != 'm') ++i;
            continue;
        }
        // Each newline closes a line, so a blank output line yields an empty string.
        if (out[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += out[i];
        }
    }
    // Text after the last newline is kept, and a trailing newline adds no empty line.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace tessar::meta::testing_support
