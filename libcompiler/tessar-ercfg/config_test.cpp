#include "tessar-ercfg/config.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tessar-log/debug.h"
#include "tessar-log/log.h"

namespace tessar::ercfg {
namespace {

std::vector<std::string_view> words(std::initializer_list<std::string_view> w) { return w; }

struct Checked {
    bool accepted;
    std::string log;
};

Checked check(const std::vector<ErNode>& tree, std::vector<std::string_view> path) {
    tessar_log::set_level(tessar_log::Level::Debug);
    testing::internal::CaptureStdout();
    bool ok = is_configured(tree, path);
    return {ok, testing::internal::GetCapturedStdout()};
}

// Every path below a rule word that the tree accepts, joined without separator.
void accepted_paths(const ErNode& node, const std::string& prefix, std::vector<std::string>& out) {
    for (const ErNode& child : node.children) {
        if (child.name == kRollback) {
            out.push_back(prefix);
            continue;
        }
        std::string joined = prefix + std::string(child.name);
        if (child.children.empty()) {
            out.push_back(joined);
        } else {
            accepted_paths(child, joined, out);
        }
    }
}

// The accepted paths per rule word, in the tree's order: the run-time
// library's list of the routines it exports under these names.
std::map<std::string, std::vector<std::string>> library_paths() {
    std::map<std::string, std::vector<std::string>> paths;
#define ASN_ROUTINE(rule, path) paths[#rule].push_back(#path);
#include "asn_routines.def"
#undef ASN_ROUTINE
    return paths;
}

TEST(RoutineTree, Totals) {
    std::vector<ErNode> tree = build_tree();
    ASSERT_EQ(tree.size(), 4u);
    const char* names[] = {"Per", "Tlv", "Eper", "Ber"};
    const std::size_t children[] = {13, 10, 1, 12};
    std::size_t total = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(tree[i].name, names[i]);
        EXPECT_EQ(tree[i].children.size(), children[i]);
        std::vector<std::string> paths;
        accepted_paths(tree[i], "", paths);
        EXPECT_EQ(paths, library_paths().at(names[i]));
        total += paths.size();
    }
    EXPECT_EQ(total, 86u);
    EXPECT_EQ(build_tree(), tree);  // every call builds the same tree afresh
}

TEST(RoutineTree, EveryAcceptedPathPassesTheCheckSilently) {
    std::vector<ErNode> tree = build_tree();
    for (const ErNode& root : tree) {
        // Re-walk the tree to get the paths as word sequences.
        std::vector<std::vector<std::string_view>> paths;
        std::vector<std::string_view> stack{root.name};
        auto walk = [&](auto&& self, const ErNode& node) -> void {
            for (const ErNode& child : node.children) {
                if (child.name == kRollback) {
                    paths.push_back(stack);
                    continue;
                }
                stack.push_back(child.name);
                if (child.children.empty()) paths.push_back(stack);
                else self(self, child);
                stack.pop_back();
            }
        };
        walk(walk, root);
        for (const auto& p : paths) {
            Checked c = check(tree, p);
            EXPECT_TRUE(c.accepted) << tessar_log::debug_text(std::vector<std::string_view>(p));
            EXPECT_EQ(c.log, "");
        }
    }
}

TEST(RoutineTree, RefusedPaths) {
    std::vector<ErNode> tree = build_tree();
    const std::vector<std::vector<std::string_view>> silent = {
        words({"Per", "BitString", "Sc"}),     // leaves the tree at the second word
        words({"Per", "int"}),                 // case-sensitive
        words({"Per", "Null", "Ext"}),         // a word after a leaf
        words({"Per", "ROLLBACK"}),            // the marker is no word of its own parent
        words({"Tlv", "Real"}),                words({"Ber", "OtChoice"}),
        words({"Eper", "Int", "U64"}),         words({"Per", "List", "Sc"}),
        words({"Per", "Sequence", "TaggedWhen"}), words({"Pe"}), words({}),
    };
    for (const auto& p : silent) {
        Checked c = check(tree, p);
        EXPECT_FALSE(c.accepted) << tessar_log::debug_text(p);
        EXPECT_EQ(c.log, "") << tessar_log::debug_text(p);
    }
}

TEST(RoutineTree, InnerNodeWithoutRollbackWarns) {
    std::vector<ErNode> tree = build_tree();
    Checked c = check(tree, words({"Eper", "Int"}));
    EXPECT_FALSE(c.accepted);
    std::string node = "ErNode { name: \"Int\", children: [";
    const char* leaves[] = {"S8", "S16", "S32", "U8", "U16", "U32"};
    for (int i = 0; i < 6; ++i) {
        if (i) node += ", ";
        node += "ErNode { name: \"" + std::string(leaves[i]) + "\", children: [] }";
    }
    node += "] }";
    EXPECT_NE(c.log.find("[WARN]"), std::string::npos) << c.log;
    EXPECT_NE(c.log.find(" NOT Rollbackable: Some(" + node + ") (config.cpp:"), std::string::npos) << c.log;

    // A root alone is an inner node without a marker too.
    c = check(tree, words({"Per"}));
    EXPECT_FALSE(c.accepted);
    EXPECT_NE(c.log.find("NOT Rollbackable: Some(ErNode { name: \"Per\", children: [ErNode { name: \"BitString\""),
              std::string::npos);
    // Per/Int/Aper has no marker either; Per/List has one.
    EXPECT_FALSE(check(tree, words({"Per", "Int", "Aper"})).accepted);
    c = check(tree, words({"Per", "List"}));
    EXPECT_TRUE(c.accepted);
    EXPECT_EQ(c.log, "");
}

}  // namespace
}  // namespace tessar::ercfg
