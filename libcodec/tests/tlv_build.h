// Small TLV tables built per test row: scalar descriptors, member records
// and the constructed descriptor over them, with a context that has
// expression variables.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "asn_tlv_dec.h"
#include "asn_tlv_enc.h"
#include "routine_harness.h"

namespace orvane_test {

inline AsnDescriptor tlv_desc(AsnTypeRoutine enc, AsnTypeRoutine dec, uint8_t first, int64_t lb, int64_t ub,
                              uint64_t csize, uint16_t limit = 65535, uint8_t second = 0)
{
    AsnDescriptor d{};
    d.info.raw.first = first;
    d.info.raw.second = second;
    d.lb = lb;
    d.ub = ub;
    d.csize = csize;
    d.limit = limit;
    d.enc = enc;
    d.dec = dec;
    return d;
}

// INTEGER (lb..ub) in a C integer of `width` octets.
inline AsnDescriptor tlv_int(int64_t lb, int64_t ub, uint8_t width)
{
    return tlv_desc(AsnTlvEncodeInt, AsnTlvDecodeInt, width, lb, ub, width);
}

// A member: element fields and where its value lies in the parent.
struct Member {
    AsnTagMemberDesc m{};
    Member(AsnDescriptor *d, uint64_t offset) { m.desc = d, m.offset = offset, m.pridx = 255; }
    Member &tag(uint8_t bits, uint64_t value) { return m.tagLen = bits, m.tag = value, *this; }
    Member &len(uint8_t bits) { return m.lenLen = bits, *this; }
    Member &lenForm(int8_t offset, uint8_t mul) { return m.lenOffset = offset, m.lenMul = mul, *this; }
    Member &attrs(uint16_t a) { return m.tagAttrs = a, *this; }
    Member &optional(uint16_t pridx) { return m.attrs = ASN_MEM_OPTIONAL | ASN_MEM_BIT_OPT, m.pridx = pridx, *this; }
    Member &when(std::vector<AsnExprDescriptor> &e) { return m.whenExpr = e.data(), m.whenNum = (uint16_t)e.size(), *this; }
    Member &exec(std::vector<AsnExprDescriptor> &e) { return m.execExpr = e.data(), m.execNum = (uint16_t)e.size(), *this; }
    Member &exportTo(std::vector<AsnExprDescriptor> &e) { return m.exportExpr = e.data(), *this; }
    operator AsnTagMemberDesc() const { return m; }
};

// A SEQUENCE, CHOICE or SEQUENCE OF over members that the caller keeps alive.
inline AsnDescriptor tlv_constructed(AsnTypeRoutine enc, AsnTypeRoutine dec, std::vector<AsnTagMemberDesc> &members,
                                     uint64_t csize, uint16_t limit = 65535)
{
    AsnDescriptor d = tlv_desc(enc, dec, 0, 0, 0, csize, limit);
    d.memberCount = (uint16_t)members.size();
    d.members.tag = members.data();
    return d;
}

// Expression elements.
inline AsnExprDescriptor var(uint16_t id)
{
    AsnExprDescriptor e{};
    e.type = CODEC_EXPR_ELEM_VARIABLE;
    e.u.varId = id;
    return e;
}
inline AsnExprDescriptor lit(uint32_t v)
{
    AsnExprDescriptor e{};
    e.type = CODEC_EXPR_ELEM_VALUE;
    e.u.value = v;
    return e;
}
inline AsnExprDescriptor op(const char *text)
{
    AsnExprDescriptor e{};
    e.type = CODEC_EXPR_ELEM_OPERATOR;
    std::memcpy(e.u.op, text, std::strlen(text) < 4 ? std::strlen(text) + 1 : 4);
    return e;
}

// A codec context with four expression variables.
struct TlvCodec : Codec {
    AsnExprVar vars[4]{};
    TlvCodec()
    {
        ctx->vars = vars;
        ctx->varCount = 4;
    }
};

}  // namespace orvane_test
