#pragma once
// The descriptor builder: one codec descriptor for every named type, every
// inline member type, every open type and every alias.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tessar/error.h"
#include "tessar/meta/desc.h"
#include "tessar/node/spawned.h"

namespace tessar::meta {

class DescBuilder {
public:
    // Marker of a descriptor under construction; never a valid position.
    static constexpr std::size_t BUILDING = static_cast<std::size_t>(-1);

    // The whole run: descriptors of all spawned types, sorted by id.
    static Result<std::vector<CodecDesc>, Error> build_all(const std::vector<node::SpawnedType>& types);

    explicit DescBuilder(const std::vector<node::SpawnedType>& types);

    // Position of the descriptor of a named type, built first when needed.
    Result<std::size_t, Error> get_or_build(const std::string& name);
    // Descriptor(s) for one node under one name; the position of the one that stands for it.
    Result<std::size_t, Error> build(const node::TypeNode& node, const std::string& name);
    Result<std::size_t, Error> build_open_type(const std::string& name, const node::TypeNodeObjCstr& constraint);
    Result<std::size_t, Error> build_alias(const std::string& name, const std::string& target);

    const std::vector<CodecDesc>& descs() const { return descs_; }
    const std::unordered_map<std::string, std::size_t>& positions() const { return positions_; }

private:
    Result<std::uint16_t, Error> take_id(const std::string& name);
    Result<std::size_t, Error> build_def(const node::TypeNodeBuiltin& b, const std::string& name);
    [[gnu::noinline]] Result<void, Error> fill_def(CodecDesc& d, const node::TypeNodeBuiltin& b,
                                                   const std::string& name);
    [[gnu::noinline]] std::size_t push_alias(const std::string& name, std::size_t p, std::uint16_t id);
    [[gnu::noinline]] void append_member(CodecDesc& d, const node::TypeNodeMember& m, std::size_t q);
    std::size_t push(CodecDesc desc);

    const std::vector<node::SpawnedType>& types_;
    std::unordered_map<std::string, std::size_t> type_index_;  // name -> last spawned type of that name
    std::vector<CodecDesc> descs_;
    std::unordered_map<std::string, std::size_t> positions_;
    std::uint32_t next_id_ = 0;
    std::size_t depth_ = 0;
    // Transfer syntax of the named type whose members are being built.
    std::optional<context::TransferSyntax> enclosing_stdoid_;
};

}  // namespace tessar::meta
