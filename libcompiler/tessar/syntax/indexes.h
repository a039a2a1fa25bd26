/*
 * Maps names to positions in a vector that the index does not own, and looks them up by
 * string_view without building a std::string. A NameIndex keeps a pointer to its list plus
 * positions, so the list must outlive it and keep its order. ModuleIndexes bundles one optional
 * index per assignment kind, and an absent or default-built index answers every lookup with null.
 */
#pragma once
// Name indexes over the merged assignment lists. For a name assigned more
// than once the last position in the list wins.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessar::syntax {

struct TypeAssignment;
struct ValueAssignment;
struct ObjectAssignment;
struct ObjectSetAssignment;
struct ObjectClass;
struct ParamTypeAssignment;

// is_transparent together with std::equal_to<> lets find take a string_view directly.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class T>
class NameIndex {
public:
    NameIndex() = default;
    explicit NameIndex(const std::vector<T>& list) : list_(&list) {
        map_.reserve(list.size());
        // insert_or_assign lets a later duplicate overwrite an earlier one: for a name at
        // positions 0 and 2, the entry ends as 2.
        for (std::size_t i = 0; i < list.size(); ++i) map_.insert_or_assign(list[i].name, i);
    }
    const T* get(std::string_view name) const {
        if (!list_) return nullptr;
        auto it = map_.find(name);
        return it == map_.end() ? nullptr : &(*list_)[it->second];
    }

private:
    const std::vector<T>* list_ = nullptr;
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> map_;
};

template <class T>
NameIndex<T> index_by_name(const std::vector<T>& list) {
    return NameIndex<T>(list);
}

struct ModuleIndexes {
    std::optional<NameIndex<ParamTypeAssignment>> param_types;
    std::optional<NameIndex<ObjectAssignment>> objects;
    std::optional<NameIndex<ObjectSetAssignment>> object_sets;
    std::optional<NameIndex<ObjectClass>> classes;
    std::optional<NameIndex<ValueAssignment>> values;
    std::optional<NameIndex<TypeAssignment>> types;

    const TypeAssignment* type(std::string_view name) const { return types ? types->get(name) : nullptr; }
    const ValueAssignment* value(std::string_view name) const { return values ? values->get(name) : nullptr; }
};

}  // namespace tessar::syntax
