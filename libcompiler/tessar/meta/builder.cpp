/*
 * Turns the spawned types into codec descriptors and returns them sorted by id. get_or_build
 * returns a named type's position in descs_ and builds it on first use; build_def, build_alias and
 * build_open_type mark the name BUILDING until they push it, so a type reached again in the
 * meantime is reported as recursive. build routes a reference to an alias, a shared descriptor or
 * an open type, and routes a builtin to build_def, which fills the descriptor and then builds each
 * member under "Type::member". enclosing_stdoid_ and depth_ are state carried through this
 * recursion.
 */
#include "tessar/meta/builder.h"

#include <algorithm>
#include <map>

#include "tessar/meta/logging.h"
#include "tessar-log/debug.h"
#include "tessar-log/int128.h"

namespace tessar::meta {

using node::TypeNode;
using node::TypeNodeBuiltin;
using node::TypeNodeMember;
using node::TypeNodeObjCstr;
using node::TypeNodeValue;

namespace {

// Deepest nesting of types and references the builder follows before it
// gives up, so that hostile input cannot exhaust the stack.
constexpr std::size_t kMaxDepth = 1000;

constexpr std::uint32_t kMaxIds = 65536;  // ids are 16 bits

std::optional<context::TransferSyntax> transfer_syntax_of(std::uint8_t byte) {
    // Bytes up to IsoItuTAsn1Ber's value are cast straight to the enumeration; any larger byte
    // gives no transfer syntax.
    if (byte <= static_cast<std::uint8_t>(context::TransferSyntax::IsoItuTAsn1Ber))
        return static_cast<context::TransferSyntax>(byte);
    return std::nullopt;
}

std::string lower_first(std::string s) {
    // Only ASCII A to Z is changed; an empty string is returned as is.
    if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
    return s;
}

// The count `n` of `what` must fit the 8-bit field that holds it.
Result<std::uint8_t, Error> narrow8(std::size_t n, const std::string& type, const char* what) {
    // For example, 256 extension members fail here, while 255 still fit.
    if (n > 255) {
        return Err{error::log_error_at(
            Error::Impossible("type " + type + ": " + std::to_string(n) + " " + what + " do not fit in 8 bits"),
            __FILE__, __LINE__)};
    }
    return static_cast<std::uint8_t>(n);
}

}  // namespace

// --- member records --------------------------------------------------------

CodecMember CodecMember::from_node(const TypeNodeMember& m, const std::string& refname) {
    CodecMember c;
    c.refname = refname;
    c.name = m.proto_name;
    // An optional member always gets both Optional and BitOpt, with Optional first.
    if (m.optional) {
        attrs_add(c.attrs, CodecMemberAttr::Optional);
        attrs_add(c.attrs, CodecMemberAttr::BitOpt);
    }
    if (m.extended) attrs_add(c.attrs, CodecMemberAttr::Ext);
    if (m.group_ext) attrs_add(c.attrs, CodecMemberAttr::GroupExt);
    c.operation = m.operation;
    c.comments.position = m.position;
    // The local tag comes from the tag constraint on the member's own reference.
    if (m.refer.constraint.tag_cstr) c.local_tag = m.refer.constraint.tag_cstr->local_tag;
    return c;
}

namespace {

// "id-" dropped wherever it occurs, then the first letter lower-cased.
std::string object_member_name(const std::string& text) {
    std::string name;
    for (std::size_t i = 0; i < text.size();) {
        // The match is case-sensitive and can occur anywhere in the text: "id-Foo-id-Bar" becomes
        // "Foo-Bar", then "foo-Bar".
        if (text.compare(i, 3, "id-") == 0) {
            i += 3;
        } else {
            name += text[i++];
        }
    }
    return lower_first(std::move(name));
}

std::map<std::string, std::size_t> name_counts(const std::vector<CodecMember>& members) {
    std::map<std::string, std::size_t> n;
    for (const auto& m : members) ++n[m.name];
    return n;
}

// An object set may carry one type under several ids; the alternatives then
// share the name taken from the type and would collide in the generated code.
// Every alternative whose name is shared takes its name from its id instead;
// any name still shared gets the object's position in the set appended.
void make_object_names_unique(std::vector<CodecMember>& members) {
    auto counts = name_counts(members);
    for (auto& m : members) {
        // Only members made by for_object reach here, so objkey is set; element 0 is the key's
        // name, so keys "id-A" and "id-B" on one type give "a" and "b".
        if (counts[m.name] > 1) m.name = object_member_name(std::get<0>(*m.objkey));
    }
    // Counts are taken again because a name derived from a key can collide with one that was
    // unique before; every holder of such a name is then suffixed.
    counts = name_counts(members);
    for (auto& m : members) {
        // Element 2 is the object's position in the set, giving names such as "foo-3".
        if (counts[m.name] > 1) m.name += "-" + std::to_string(std::get<2>(*m.objkey));
    }
}

}  // namespace

CodecMember CodecMember::for_object(const std::string& type_name, const std::string& key_name, std::uint16_t key,
                                    std::uint16_t position) {
    CodecMember c;
    c.refname = type_name;
    c.name = object_member_name(type_name);
    // The tuple is key name, key number and position, the order in which make_object_names_unique
    // reads it.
    c.objkey = CodecObjKey{key_name, key, position};
    return c;
}

// --- the builder -----------------------------------------------------------

DescBuilder::DescBuilder(const std::vector<node::SpawnedType>& types) : types_(types) {
    // A name defined twice maps to its last index.
    for (std::size_t i = 0; i < types.size(); ++i) type_index_[types[i].name] = i;
}

Result<std::vector<CodecDesc>, Error> DescBuilder::build_all(const std::vector<node::SpawnedType>& types) {
    DescBuilder b(types);
    for (const auto& t : types) {
        // A type already built as the target of an earlier one returns its cached position here.
        auto r = b.get_or_build(t.name);
        if (!r) return Err{std::move(r).error()};
    }
    // Ids are taken when building starts, but descriptors are pushed when it ends, so a container
    // precedes its members in id yet follows them in descs_; the stable sort restores id order.
    std::stable_sort(b.descs_.begin(), b.descs_.end(),
                     [](const CodecDesc& x, const CodecDesc& y) { return x.id < y.id; });
    return std::move(b.descs_);
}

Result<std::size_t, Error> DescBuilder::get_or_build(const std::string& name) {
    if (auto p = positions_.find(name); p != positions_.end()) {
        // Member descriptors such as "A::b" are recorded in positions_ but are not named types, so
        // reaching one by name here is reported as Impossible.
        if (!type_index_.count(name)) {
            return Err{error::log_error_at(Error::Impossible(name + " not in hash table"), __FILE__, 102)};
        }
        if (p->second == BUILDING) {
            // A type that refers back to itself while it is being built has
            // no descriptor to refer to yet.
            return Err{error::log_error_at(Error::Impossible("type " + name + " refers to itself recursively"),
                                           __FILE__, __LINE__)};
        }
        return p->second;
    }
    // A name not built yet is built from its own node; a name with no definition at all is
    // reported as SyntaxTypeNotFound.
    if (auto t = type_index_.find(name); t != type_index_.end()) return build(types_[t->second].node, name);
    Error e = error::log_error_at(Error::SyntaxTypeNotFound(name), __FILE__, 109);
    return Err{error::log_error(std::move(e))};
}

Result<std::uint16_t, Error> DescBuilder::take_id(const std::string& name) {
    // next_id_ is compared before it is incremented, so ids run from 0 to 65535.
    if (next_id_ >= kMaxIds) {
        return Err{error::log_error_at(
            Error::Impossible("type " + name + ": more than 65536 descriptors, ids do not fit in 16 bits"), __FILE__,
            __LINE__)};
    }
    return static_cast<std::uint16_t>(next_id_++);
}

std::size_t DescBuilder::push(CodecDesc desc) {
    const std::size_t pos = descs_.size();
    // This overwrites the BUILDING mark that was set under this name when building started.
    positions_[desc.name] = pos;
    descs_.push_back(std::move(desc));
    return pos;
}

Result<std::size_t, Error> DescBuilder::build(const TypeNode& node, const std::string& name) {
    // With depth_ starting at zero, at most kMaxDepth nested calls of build run; the guard undoes
    // its increment on every return, errors included.
    if (depth_ >= kMaxDepth) {
        return Err{error::log_error_at(Error::Impossible("type " + name + ": types nest too deeply"), __FILE__,
                                       __LINE__)};
    }
    struct DepthGuard {
        std::size_t& d;
        explicit DepthGuard(std::size_t& x) : d(x) { ++d; }
        ~DepthGuard() { --d; }
    } guard(depth_);

    if (const std::string* target = node.sub.ref_name()) {
        const auto& obj = node.constraint.obj_cstr;
        // A reference named "*" is an open type, whose alternatives come from the object
        // constraint.
        if (*target == "*") {
            if (!obj) {
                Error e = error::log_error_at(Error::OpenTypeConstraintIsNotTypeConstraint(name), __FILE__, 127);
                return Err{error::log_error(std::move(e))};
            }
            return build_open_type(name, *obj);
        }
        // A "::" in the name means a member, which shares the named type's descriptor; a named
        // type that refers to another gets an alias descriptor of its own.
        const bool shared = name.find("::") != std::string::npos;
        auto p = shared ? get_or_build(*target) : build_alias(name, *target);
        if (!p) return p;
        // A permitted alphabet on the reference: the alias's own, or, for a
        // member that shares the named type's descriptor, one for the
        // routines of that descriptor, which code the member's characters.
        if (const auto& a = node.constraint.alphabet; a && (!shared || !descs_[*p].alphabet))
            descs_[*p].alphabet = a;
        // `T ::= [APPLICATION 3] P`: the alias is coded under its own tag.
        if (const auto& tag = node.constraint.tag_cstr;
            name.find("::") == std::string::npos && tag && tag->local_tag.tag_number)
            descs_[*p].local_tag = tag->local_tag;
        if (obj) {
            // For a member this marks the shared target descriptor, so every user of that type
            // sees is_key.
            if (const auto* v = std::get_if<TypeNodeObjCstr::ValueCstr>(&obj->kind); v && v->is_key)
                descs_[*p].is_key = true;
        }
        return p;
    }
    const TypeNodeBuiltin* b = node.sub.builtin();
    if (!b) {
        return Err{error::log_error_at(Error::Impossible("type " + name + " has an empty definition"), __FILE__,
                                       __LINE__)};
    }
    return build_def(*b, name);
}

Result<void, Error> DescBuilder::fill_def(CodecDesc& d, const TypeNodeBuiltin& b, const std::string& name) {
    using I = CodecDescInfo;
    using node::BuiltinKind;

    d.name = name;

    // A named type has its module's transfer syntax; a type written inline
    // as a member takes the one of the named type that encloses it.
    if (auto t = type_index_.find(name); t != type_index_.end())
        d.stdoid = transfer_syntax_of(types_[t->second].transfer_syntax);
    else
        d.stdoid = enclosing_stdoid_;

    const auto& c = b.constraint;
    // Ext comes from the type's extension marker; the subtype constraint gives ConstrFull only
    // when both bounds are numbers.
    if (b.has_ext) attrs_add(d.attrs, CodecTypeAttr::Ext);
    if (c.subtype_cstr) {
        const auto& s = *c.subtype_cstr;
        if (s.lb.number && s.ub.number) attrs_add(d.attrs, CodecTypeAttr::ConstrFull);
        if (s.has_additions) attrs_add(d.attrs, CodecTypeAttr::HasExtensionSubtypeConstraint);
        if (s.extensible) attrs_add(d.attrs, CodecTypeAttr::ConstrExt);
    }
    // HasTag needs a private TLV constraint and at least one member.
    if (c.private_tlv && !b.members.empty()) attrs_add(d.attrs, CodecTypeAttr::HasTag);

    // These counts feed extnum and the sequence's optional counts; a member counts as root unless
    // it is extended.
    std::size_t extended = 0, root_optional = 0, ext_optional = 0;
    for (const auto& m : b.members) {
        if (m.extended) ++extended;
        if (m.optional && !m.extended) ++root_optional;
        if (m.optional && m.extended) ++ext_optional;
    }
    auto extnum = narrow8(extended, name, "extension members");
    if (!extnum) return Err{std::move(extnum).error()};
    d.extnum = *extnum;

    switch (b.asn1type) {
    case BuiltinKind::BitString: d.info = I::Vbitstr{0, 2}; break;
    case BuiltinKind::OctetString: d.info = I::Voctstr{0, 2}; break;
    case BuiltinKind::CharString: d.info = I::Vcharstr{b.cstring_class, 2}; break;
    case BuiltinKind::Null: d.info = I::Vnull{}; break;
    case BuiltinKind::Boolean: d.info = I::Vbool{}; break;
    case BuiltinKind::Enumerated: {
        const std::size_t n = b.named_values_root.size();
        // For example, 3 root names store 2 and 256 store 255; zero or more than 256 is reported
        // as a large enumeration.
        if (n == 0 || n > 256) {
            Error e = error::log_error_at(Error::LargeEnumerateNotSupported(name), __FILE__, 441);
            return Err{error::log_error(std::move(e))};
        }
        d.info = I::Venum{static_cast<std::uint8_t>(n - 1), 1};
        break;
    }
    case BuiltinKind::Integer: d.info = I::Vint{0}; break;
    case BuiltinKind::Real: d.info = I::Vreal{}; break;
    case BuiltinKind::Choice: {
        // Root alternatives are the members not marked as extended.
        auto n = narrow8(b.members.size() - extended, name, "root alternatives");
        if (!n) return Err{std::move(n).error()};
        d.info = I::Vchoice{*n};
        break;
    }
    case BuiltinKind::Sequence: {
        auto r = narrow8(root_optional, name, "optional root members");
        if (!r) return Err{std::move(r).error()};
        auto e = narrow8(ext_optional, name, "optional extension members");
        if (!e) return Err{std::move(e).error()};
        d.info = I::Vstru{*r, *e};
        break;
    }
    case BuiltinKind::SequenceOf: d.info = I::Vlist{false}; break;
    }

    for (const auto* list : {&b.named_values_root, &b.named_values_ext}) {
        for (const TypeNodeValue& item : *list) {
            if (!item.name) continue;
            CodecNamedValue nv;
            nv.name = *item.name;
            // A name without a number takes the count of named values so far across both lists, so
            // {a, b(5), c} gives 0, 5 and 2; items without a name are skipped and not counted.
            nv.value = item.number ? *item.number : static_cast<i128>(d.named_values.size());
            nv.comments.position = item.position;
            d.named_values.push_back(std::move(nv));
        }
    }

    if (c.content_cstr) d.containing = c.content_cstr->containing;
    d.alphabet = c.alphabet;

    if (c.subtype_cstr) {
        const auto& s = *c.subtype_cstr;
        d.lb = s.lb.number;
        d.ub = s.ub.number;
        // A bound without a number keeps its name in lb_import or ub_import instead.
        if (!s.lb.number) d.lb_import = s.lb.name;
        if (!s.ub.number) d.ub_import = s.ub.name;
        if (s.narrowed) {
            d.lb_narrowed = s.narrowed->first.number;
            d.ub_narrowed = s.narrowed->second.number;
        }
    }

    if (c.tag_cstr) {
        const auto& t = *c.tag_cstr;
        if (t.tag_number) {
            d.taglen = t.tag_number->first;
            // The tag number passes through unsigned __int128, which keeps its low 64 bits, so a
            // negative number wraps.
            d.tag = static_cast<std::uint64_t>(static_cast<unsigned __int128>(t.tag_number->second));
        }
        // Missing lengths become 0.
        d.lenlen = t.lenlen.value_or(0);
        d.vallen = t.vallen.value_or(0);
        d.memb_vtag = t.memb_vtag;
        d.l4list = t.l4list;
        d.val_le = t.val_le;
        d.tag_le = t.tag_le;
        d.auto_pad = t.auto_pad;
        d.local_tag = t.local_tag;
    }

    d.as_group_ext = b.as_group_ext;
    d.private_ = c.private_tlv;
    // This is derived from info last, after the switch has chosen it.
    d.asn1type = asn1type_of(d.info);

    return {};
}

Result<std::size_t, Error> DescBuilder::build_def(const TypeNodeBuiltin& b, const std::string& name) {
    // This function recurses through the members; everything bulky lives on
    // the heap or in the helpers so that each level costs little stack.
    positions_[name] = BUILDING;
    // The name was marked BUILDING just above, before the id and the members, so a member that
    // refers back here hits the recursion error in get_or_build.
    auto id = take_id(name);
    if (!id) return Err{std::move(id).error()};

    auto d = std::make_unique<CodecDesc>();
    d->id = *id;
    if (auto r = fill_def(*d, b, name); !r) return Err{std::move(r).error()};

    // Members written inline inherit this type's transfer syntax through enclosing_stdoid_; the
    // old value is restored on both the error path and the normal path, so siblings are
    // unaffected.
    const auto saved = enclosing_stdoid_;
    enclosing_stdoid_ = d->stdoid;
    for (const TypeNodeMember& m : b.members) {
        // Members are built depth-first, so their descriptors are pushed before this one, even
        // though this one takes its id first.
        auto q = build(m.refer, name + "::" + m.proto_name);
        if (!q) {
            enclosing_stdoid_ = saved;
            return q;
        }
        append_member(*d, m, *q);
    }
    enclosing_stdoid_ = saved;

    return push(std::move(*d));
}

void DescBuilder::append_member(CodecDesc& d, const TypeNodeMember& m, std::size_t q) {
    // target stays valid because nothing is pushed to descs_ in this function.
    const CodecDesc& target = descs_[q];
    CodecMember member = CodecMember::from_node(m, target.name);
    if (attrs_contains(member.attrs, CodecMemberAttr::GroupExt)) {
        // A group extension member lists the member names of the descriptor it refers to.
        for (const auto& gm : target.members) member.group_ext_names.push_back(gm.name);
    }
    d.members.push_back(std::move(member));
}

Result<std::size_t, Error> DescBuilder::build_open_type(const std::string& name, const TypeNodeObjCstr& constraint) {
    positions_[name] = BUILDING;
    auto id = take_id(name);
    if (!id) return Err{std::move(id).error()};

    CodecDesc d;
    d.name = name;
    d.id = *id;
    d.info = CodecDescInfo::Vopentype{};
    d.asn1type = asn1type_of(d.info);
    // Every open type gets HasPdu; a named open type leaves stdoid unset, since fill_def is not
    // called for it.
    attrs_add(d.attrs, CodecTypeAttr::HasPdu);
    // An open type written as a member takes the transfer syntax of the named
    // type that encloses it.
    if (!type_index_.count(name)) d.stdoid = enclosing_stdoid_;

    if (const auto* t = std::get_if<TypeNodeObjCstr::TypeCstr>(&constraint.kind)) {
        for (std::size_t i = 0; i < t->objects.size(); ++i) {
            const auto& [key, type_name] = t->objects[i];
            if (!key.name) {
                return Err{error::log_error_at(Error::UnexpectedGrammarNode(__FILE__, 200), __FILE__, 200)};
            }
            if (!key.number) {
                return Err{error::log_error_at(Error::UnexpectedGrammarNode(__FILE__, 202), __FILE__, 202)};
            }
            // "--" objects are skipped, but their position i still counts, as it does for the
            // unknown types skipped below.
            if (type_name == "--") continue;
            if (!type_index_.count(type_name)) {
                log_at(__FILE__, 219, Level::Warn, "Anonymous type constraint is not supported yet");
                log_at(__FILE__, 220, Level::Warn, ">> Open type name: \"" + name + "\"");
                log_at(__FILE__, 221, Level::Warn, ">> Type constraint: \"" + type_name + "\"");
                log_at(__FILE__, 222, Level::Warn, ">> This type constraint will not be generated");
                continue;
            }
            // Keys and positions are written into 16-bit fields.
            if (*key.number < 0 || *key.number > 65535 || i > 65535) {
                // For example, key 70000, or an object at position 65536, ends here.
                return Err{error::log_error_at(
                    Error::Impossible("type " + name + ": object key " + *key.name + " (" +
                                      tessar_log::to_decimal(*key.number) + ") at position " + std::to_string(i) +
                                      " does not fit in 16 bits"),
                    __FILE__, __LINE__)};
            }
            d.members.push_back(CodecMember::for_object(type_name, *key.name, static_cast<std::uint16_t>(*key.number),
                                                        static_cast<std::uint16_t>(i)));
        }
    } else if (std::holds_alternative<TypeNodeObjCstr::ValueCstr>(constraint.kind)) {
        return Err{Error::Impossible("type " + name + ": unexpected constraint: " + tessar_log::debug_text(constraint))};
    }
    // Only objects from a type constraint become members; for any other kind besides ValueCstr the
    // list stays empty.
    make_object_names_unique(d.members);

    return push(std::move(d));
}

Result<std::size_t, Error> DescBuilder::build_alias(const std::string& name, const std::string& target) {
    positions_[name] = BUILDING;
    // The target is built before the id is taken, so an alias's id is always higher than its
    // target's.
    auto p = get_or_build(target);
    if (!p) return p;
    auto id = take_id(name);
    if (!id) return Err{std::move(id).error()};
    return push_alias(name, *p, *id);
}

std::size_t DescBuilder::push_alias(const std::string& name, std::size_t p, std::uint16_t id) {
    // The alias starts as a full copy of the target, members, attributes and tags included, and
    // then replaces its name, info, id and def_member.
    CodecDesc d = descs_[p];
    // t refers into descs_ and must not be used after push, which can reallocate it.
    const CodecDesc& t = descs_[p];
    d.name = name;
    d.info = CodecDescInfo::Valias{t.id};
    d.def_info = t.def_info;
    CodecMember dm;
    dm.refname = t.name;
    // For example, a target "Foo" gives the member name "foo".
    dm.name = lower_first(t.name);
    d.def_member = std::move(dm);
    d.id = id;
    return push(std::move(d));
}

}  // namespace tessar::meta
