/*
 * Reads enumeration-style lists into root and extension items, then numbers the unnumbered items,
 * rejecting any value that is used twice, and sorts both lists by value. A repeat is logged and
 * returned as a BreakX680 error.
 */
#include "tessar/syntax/namedvalue.h"

#include <algorithm>
#include <set>

namespace tessar::syntax {
namespace namedvalue {

namespace {

// Items without a name child are skipped silently; the number child is optional.
std::vector<NamedElem> read_items(const Token& named_list) {
    std::vector<NamedElem> out;
    for (const Token& item : kids(named_list)) {
        auto name = need(item, 0);
        if (!name) continue;
        NamedElem e;
        e.name = std::string(text_of(**name));
        if (const Token* num = kid(item, 1)) e.value = parse_int(text_of(*num));
        e.position = start_of(item);
        out.push_back(std::move(e));
    }
    return out;
}

Error repeat(i128 v) {
    log_at(__FILE__, __LINE__, Level::Error, "Enumerated value " + i128_dec(v) + " repeat");
    return raise2(Error::BreakX680(), __FILE__, __LINE__);
}

// The next value after v that the counter may take, without overflow.
i128 after(i128 v) { return v == kI128Max ? v : v + 1; }

}  // namespace

Res<NamedElemList> parse_list(const Token& token) {
    NamedElemList list;
    // Set whenever the token's text contains an ellipsis, even if no extension items follow it.
    list.has_ext = text_of(token).find("...") != std::string_view::npos;
    auto root = need(token, 0);
    if (!root) return Err{std::move(root).error()};
    auto root_list = need(**root, 0);
    if (!root_list) return Err{std::move(root_list).error()};
    list.root = read_items(**root_list);
    // The extension list is optional.
    if (const Token* ext = kid(token, 1)) {
        auto ext_list = need(*ext, 0);
        if (!ext_list) return Err{std::move(ext_list).error()};
        list.ext = read_items(**ext_list);
    }
    return list;
}

// Explicit root values are collected first, so automatic numbers avoid them wherever they appear.
// For example, root a(1), b, c(0), d gives b=2 and d=3. Extension values are checked afterwards,
// so root a with extension b(0) fails, because a has already taken 0.
Done number(NamedElemList& list) {
    std::set<i128> used;
    for (const auto& e : list.root) {
        if (!e.value) continue;
        if (!used.insert(*e.value).second) return Err{repeat(*e.value)};
    }
    i128 counter = 0;
    for (auto& e : list.root) {
        if (e.value) continue;
        while (used.count(counter)) {
            // When every value up to the maximum is in use, this reports a repeat instead of
            // overflowing.
            if (counter == kI128Max) return Err{repeat(counter)};
            ++counter;
        }
        e.value = counter;
        used.insert(counter);
        counter = after(counter);
    }
    // Extension items in order: a numbered item must not repeat a value, an
    // unnumbered one takes the smallest free value above the counter, which
    // stays above every earlier extension item.
    for (auto& e : list.ext) {
        // A numbered extension item raises the counter past itself. For example, extension e(10),
        // f gives f=11.
        if (e.value) {
            if (!used.insert(*e.value).second) return Err{repeat(*e.value)};
            counter = std::max(counter, after(*e.value));
            continue;
        }
        while (used.count(counter)) {
            if (counter == kI128Max) return Err{repeat(counter)};
            ++counter;
        }
        e.value = counter;
        used.insert(counter);
        counter = after(counter);
    }
    // Every item has a value by this point, so dereferencing is sound. The values are unique, so
    // the order is fully determined by value.
    auto by_value = [](const NamedElem& a, const NamedElem& b) { return *a.value < *b.value; };
    std::stable_sort(list.root.begin(), list.root.end(), by_value);
    std::stable_sort(list.ext.begin(), list.ext.end(), by_value);
    return {};
}

node::TypeNodeValue to_node(const NamedElem& e) {
    node::TypeNodeValue v;
    v.number = e.value;
    v.position = e.position;
    v.name = e.name;
    return v;
}

}  // namespace namedvalue

void escape_bytes_hex(const std::vector<std::uint8_t>& bytes, std::vector<std::string>& out) {
    static const char kHex[] = "0123456789abcdef";
    // Each byte becomes a four-character string: the high nibble and then the low nibble, in
    // lowercase, so 0xAB becomes "\xab".
    for (std::uint8_t b : bytes) {
        std::string s = "\\x";
        s += kHex[b >> 4];
        s += kHex[b & 15];
        out.push_back(std::move(s));
    }
}

}  // namespace tessar::syntax
