/*
 * Builds the tree of routine variant words from a flat pre-order table and checks rule paths
 * against it. kTree lists each word with its depth; build_level turns that list into nested ErNode
 * vectors by recursing one level deeper for each entry and stopping at the first entry that is
 * shallower. is_configured walks a path one word at a time, searching only the children of the
 * node matched so far. It accepts a path that ends at a leaf or at an inner node with a ROLLBACK
 * child, and logs a Warn line for any other inner node.
 */
#include "tessar-ercfg/config.h"

#include <cstdint>
#include <string>

#include "tessar-log/debug.h"
#include "tessar-log/log.h"

namespace tessar::ercfg {
namespace {

// The tree in pre-order: each word with its depth below the roots. A word's
// children are the words that follow it one level deeper.
struct Entry {
    // 0 for a root. Each entry may be at most one level deeper than the one before it; a bigger
    // jump makes build_level stop early, and the entries after it are left out of the tree.
    std::uint8_t depth;
    // Points at a string literal with static storage, so every ErNode built from it, and every
    // copy of the tree, keeps a valid name.
    std::string_view word;
};

// A word can appear under several parents (for example "Int"). Only an entry's position and depth
// decide which node it hangs under.
constexpr Entry kTree[] = {
    {0, "Per"},
    {1, "BitString"},
    {2, "Int16Bits"}, {2, "Int8Bits"}, {2, "Int"}, {2, "Fixed"}, {2, "Uc"}, {2, "Fc"},
    {1, "OctString"},
    {2, "Int"}, {2, "Fixed"}, {2, "Uc"}, {2, "Fc"},
    {1, "CharString"},
    {2, "Rest"},
    {3, "KnownMulti"}, {3, "UnknownMulti"},
    {1, "Enum"},
    {2, "Ext"},
    {2, "Fixed"},
    {2, "Int"},
    {3, "Uper"}, {3, "Aper"},
    {1, "Int"},
    {2, "Uc"}, {2, "Sc"}, {2, "Ext"}, {2, "64"}, {2, "Neg"},
    {2, "Aper"},
    {3, "Max"}, {3, "Fixed"}, {3, "Byte"}, {3, "ByteMore"}, {3, "Word"}, {3, "WordMore"},
    {2, "Uper"},
    {3, "Max"}, {3, "Fixed"}, {3, "Normal"},
    {1, "Sequence"},
    {2, "Key"}, {2, "Bald"}, {2, "NoExt"}, {2, "BaldExt"}, {2, "NotExtYet"}, {2, "ROLLBACK"},
    {1, "List"},
    {2, "Overflow"}, {2, "Scalable"}, {2, "Fixed"}, {2, "Uc"}, {2, "ROLLBACK"},
    {1, "CmChoice"},
    {2, "Ext"}, {2, "ROLLBACK"},
    {1, "OtChoice"}, {1, "Null"}, {1, "Bool"}, {1, "Real"}, {1, "SlcStru"},

    {0, "Tlv"},
    {1, "BitString"},
    {2, "Int"}, {2, "ROLLBACK"},
    {1, "OctString"},
    {2, "Int"}, {2, "ROLLBACK"},
    {1, "Sequence"},
    {2, "TaggedWhen"}, {2, "ROLLBACK"},
    {1, "List"},
    {2, "L4List"}, {2, "ROLLBACK"},
    {1, "Int"},
    {2, "Le"}, {2, "ROLLBACK"},
    {1, "Enum"},
    {2, "Le"}, {2, "ROLLBACK"},
    {1, "Choice"}, {1, "CharString"}, {1, "Bool"}, {1, "Null"},

    {0, "Eper"},
    {1, "Int"},
    {2, "S8"}, {2, "S16"}, {2, "S32"}, {2, "U8"}, {2, "U16"}, {2, "U32"},

    {0, "Ber"},
    {1, "Int"},
    {2, "32"}, {2, "64"},
    {1, "Uint"},
    {2, "32"}, {2, "64"},
    {1, "BitString"},
    {2, "Int"}, {2, "Arr"},
    {1, "OctString"},
    {2, "Int"}, {2, "Arr"},
    {1, "CharString"}, {1, "Sequence"}, {1, "List"}, {1, "Choice"}, {1, "Enum"}, {1, "Bool"}, {1, "Null"},
    {1, "Real"},
};

constexpr std::size_t kEntries = sizeof(kTree) / sizeof(kTree[0]);

// Builds the nodes at `depth` starting at entry `pos` into `out`, stopping at
// the first entry that is shallower; returns the position after them.
std::size_t build_level(std::size_t pos, std::uint8_t depth, std::vector<ErNode>& out) {
    // Trace: at pos 0 ("Per", depth 0) the call for depth 1 reads BitString. Its call for depth 2
    // takes the six leaves Int16Bits to Fc, and each leaf's depth-3 call returns at once. That
    // depth-2 call stops at OctString (depth 1) and returns its position.
    while (pos < kEntries && kTree[pos].depth == depth) {
        ErNode node{kTree[pos].word, {}};
        // The recursion uses up the node's whole subtree before the node is pushed, so
        // node.children is complete when it is moved into out.
        pos = build_level(pos + 1, static_cast<std::uint8_t>(depth + 1), node.children);
        out.push_back(std::move(node));
    }
    return pos;
}

// A linear, case-sensitive search in which the first match wins.
const ErNode* find_child(const std::vector<ErNode>& candidates, std::string_view word) {
    for (const ErNode& n : candidates) {
        if (n.name == word) return &n;
    }
    return nullptr;
}

}  // namespace

void debug_fmt(tessar_log::DebugWriter& w, const ErNode& node) {
    w.begin_record("ErNode");
    w.field("name", node.name);
    w.field("children", node.children);
    w.end_record();
}

std::vector<ErNode> build_tree() {
    std::vector<ErNode> roots;
    build_level(0, 0, roots);
    return roots;
}

bool is_configured(const std::vector<ErNode>& tree, std::span<const std::string_view> path) {
    // Starts at the roots, so the first word of the path must be a rule word such as Per.
    const std::vector<ErNode>* candidates = &tree;
    const ErNode* current = nullptr;
    for (std::string_view word : path) {
        current = find_child(*candidates, word);
        if (current == nullptr) return false;
        candidates = &current->children;
    }
    // Without a word the loop never runs, so current is still null here.
    if (current == nullptr) return false;  // an empty path names nothing
    if (current->children.empty()) return true;
    // A ROLLBACK child lets an inner node end a path. Without one, the path stops short of any
    // routine.
    if (find_child(current->children, kRollback) != nullptr) return true;
    // The logged text is "NOT Rollbackable: Some(" followed by the node's debug form, including
    // all its children.
    std::string message = "NOT Rollbackable: Some(";
    message += tessar_log::debug_text(*current);
    message += ')';
    TESSAR_LOG(Warn, message);
    return false;
}

}  // namespace tessar::ercfg
