/*
 * PER open types: reserving and patching the length of a value written in
 * place, reading lengths (joining fragmented contents in place and restoring
 * them), skipping and blanking unknown contents.
 */
#include "per_internal.h"
#include "per_opentype.h"
#include "safe_mem.h"

/* Unit of PER length fragmentation. Contents of 16384 octets or more are sent as chunks, each
   behind a header octet. The writer here always uses 0xC1, one unit per chunk. */
#define FRAG 16384u

/* Returns the bit position where the value should start, leaving 8 bits for the length, or 16 when
   the descriptor has ASN1C_ATTR_OT_LONG. In aligned mode the position is first rounded up to an
   octet, and the skipped bits are written as zero when they fit. The stream position itself is not
   moved. Example: aligned, pos 13 and 8 bits of room give pad 3 and start 24. */
uint32_t AsnPerGetValueStart(AsnCtx *ctx, const AsnDescriptor *desc)
{
    AsnBitStream *s = ctx->stream;
    uint32_t pos = s->bitPos;
    uint32_t room = (desc->attrs & ASN1C_ATTR_OT_LONG) ? 16u : 8u;
    if (ctx->aligned == 1) {
        /* Bits to the next octet boundary: (-13) & 7 is 3, and an already aligned position gives
           0. */
        uint32_t pad = (uint32_t)(-(int32_t)pos) & 7u;
        if (pad && asn_fits(s, pos, pad)) asn_put_bits(s, pos, pad, 0);
        pos += pad;
    }
    return pos + room;
}

/* Moves octets [from, from + n) by delta octets (may be negative), inside the buffer. */
static int shift_octets(AsnBitStream *s, uint64_t from, uint64_t n, int delta)
{
    uint64_t to = (uint64_t)((int64_t)from + delta);
    if (n == 0) return 0;
    /* Both the source and the destination range must lie inside the buffer, otherwise -1 is
       returned before anything moves. */
    if (to + n > s->size || from + n > s->size) return -1;
    return asn_move(s->buf + to, s->size - to, s->buf + from, n);
}

/* In the aligned form the length starts at the octet boundary of lenPos, and the reserved room is
   the octet gap up to valueStart. The value is first padded with zero bits to whole octets. Three
   cases follow: it fits the single reserved octet; it needs one or two octets below 16384,
   shifting the value; or it must be fragmented. */
static uint32_t put_ot_length_aligned(AsnBitStream *s, uint32_t lenPos, uint32_t valueStart,
                                      uint32_t *end)
{
    uint32_t lenOctet = asn_align_up(lenPos) >> 3;
    uint32_t startOctet = valueStart >> 3;
    uint32_t reserved = startOctet - lenOctet;
    uint64_t endOctet = ((uint64_t)*end + 7u) >> 3;
    if (*end & 7u) asn_put_bits(s, *end, 8u - (*end & 7u), 0);
    uint64_t n = endOctet - startOctet;

    if (n < 128 && reserved == 1) {
        /* the usual case: the one octet kept for the length was enough */
        s->buf[lenOctet] = (uint8_t)n;
        *end = (uint32_t)((startOctet + n) * 8u);
        s->bitPos = *end;
        return 0;
    }
    if (n < FRAG) {
        /* Example: reserved 1 and n 300 need two octets, so the 300 octets move up by one before
           AsnPerPutLength writes the length at lenOctet. */
        uint32_t need = n < 128 ? 1u : 2u;
        if (need != reserved && shift_octets(s, startOctet, n, (int)need - (int)reserved))
            return ASN_ERR_BUF_FULL;
        uint32_t bits;
        if (AsnPerPutLength(s, 1, (uint32_t)n, 0, 0x7FFFFFFFu, lenOctet * 8u, &bits))
            return ASN_ERR_BUF_FULL;
        *end = (uint32_t)((lenOctet + need + n) * 8u);
        s->bitPos = *end;
        return 0;
    }
    /* Fragmented: the first header takes one octet, so a two-octet reservation gives one octet
       back before 0xC1 marks the first 16384-octet chunk. */
    if (reserved == 2 && shift_octets(s, startOctet, n, -1)) return ASN_ERR_BUF_FULL;
    s->buf[lenOctet] = 0xC1;
    uint64_t cur = (uint64_t)lenOctet + 1u, remaining = n;
    /* Each pass steps over one chunk. While 16384 or more remain, the rest moves up one octet to
       make room for another 0xC1. The last header is one or two octets, and is 0 when n is an
       exact multiple. Example: n 40000 gives C1, 16384 octets, C1, 16384 octets, then 7232 written
       as 0x9C 0x40. */
    for (;;) {
        cur += FRAG;
        remaining -= FRAG;
        if (remaining >= FRAG) {
            /* The bound counts the inserted header octet as well as the moved tail. */
            if (cur + 1u + remaining > s->size || shift_octets(s, cur, remaining, 1))
                return ASN_ERR_BUF_FULL;
            s->buf[cur] = 0xC1;
            cur += 1;
            continue;
        }
        uint32_t hs = remaining < 128 ? 1u : 2u;
        if (cur + hs + remaining > s->size || shift_octets(s, cur, remaining, (int)hs))
            return ASN_ERR_BUF_FULL;
        if (hs == 1) {
            s->buf[cur] = (uint8_t)remaining;
        } else {
            s->buf[cur] = (uint8_t)(0x80u | (remaining >> 8));
            s->buf[cur + 1] = (uint8_t)remaining;
        }
        *end = (uint32_t)((cur + hs + remaining) * 8u);
        s->bitPos = *end;
        return 0;
    }
}

/* In the unaligned form, reserved and need are counted in bits. When they differ, the value moves
   by one whole octet, which shifts its bits by exactly 8 and keeps their offset within the octet.
   The length is then written at lenPos, and the value is padded with zero bits to n whole octets. */
static uint32_t put_ot_length_unaligned(AsnBitStream *s, uint32_t lenPos, uint32_t valueStart,
                                        uint32_t *end)
{
    uint32_t reserved = valueStart - lenPos;
    uint64_t v = (uint64_t)*end - valueStart;
    uint64_t n = (v + 7u) / 8u;
    /* Sixteen bits are used only for 128 to 16383 octets; every other n gets 8. */
    uint32_t need = (n >= 128 && n < FRAG) ? 16u : 8u;
    uint64_t firstOctet = valueStart >> 3, lastOctet = ((uint64_t)*end + 7u) >> 3;
    if (need != reserved &&
        shift_octets(s, firstOctet, lastOctet - firstOctet, need > reserved ? 1 : -1))
        return ASN_ERR_BUF_FULL;
    uint32_t bits;
    if (AsnPerPutLength(s, 0, (uint32_t)n, 0, 0x7FFFFFFFu, lenPos, &bits)) return ASN_ERR_BUF_FULL;
    uint64_t newStart = (uint64_t)lenPos + need;
    /* Example: lenPos 3, valueStart 11 and end 31 give v 20, n 3 and need 8, so nothing moves.
       Four zero bits then pad the end to 35. */
    uint64_t newEnd = newStart + v, padded = newStart + 8u * n;
    if (!asn_fits(s, newEnd, padded - newEnd)) return ASN_ERR_BUF_FULL;
    if (padded > newEnd) asn_put_bits(s, (uint32_t)newEnd, (uint32_t)(padded - newEnd), 0);
    *end = (uint32_t)padded;
    s->bitPos = *end;
    return 0;
}

/* Checks that lenPos, valueStart and *end are in order and that *end lies in the stream, then
   picks the form by alignment. On success, *end and the stream position mark the end of the padded
   value. Both helpers change *end only on success, so a failure after the checks leaves the stream
   at the old end. */
uint32_t asn_put_ot_length(AsnBitStream *s, uint8_t aligned, uint32_t lenPos, uint32_t valueStart,
                           uint32_t *end)
{
    if (valueStart < lenPos || *end < valueStart || !asn_fits(s, *end, 0)) return ASN_ERR_BUF_FULL;
    uint32_t r = aligned == 1 ? put_ot_length_aligned(s, lenPos, valueStart, end)
                              : put_ot_length_unaligned(s, lenPos, valueStart, end);
    if (r) s->bitPos = *end;
    return r;
}

/* Same as asn_put_ot_length, with its result discarded. */
void AsnPerPutOtLength(AsnBitStream *stream, uint8_t aligned, uint32_t lenPos, uint32_t valueStart,
                       uint32_t *end)
{
    (void)asn_put_ot_length(stream, aligned, lenPos, valueStart, end);
}

/* Reserves length room at the current position and lets desc->enc write the value behind it. It
   then writes the real length, moving the value when the room was wrong. The encoder reports
   failure through ctx->ret, which is cleared just before the call. */
uint32_t asn_encode_open_type(const AsnDescriptor *desc, void *value, AsnCtx *ctx, int zeroWhenEmpty)
{
    AsnBitStream *s = ctx->stream;
    uint32_t lenPos = s->bitPos;
    uint32_t start = AsnPerGetValueStart(ctx, desc);
    if (!asn_fits(s, start, 0)) return ctx->ret = ASN_ERR_BUF_FULL;
    s->bitPos = start;
    ctx->ret = 0;
    desc->enc(desc, value, ctx);
    if (ctx->ret) return ctx->ret;
    /* When zeroWhenEmpty is set, an empty value becomes one zero octet, so the length written is 1
       rather than 0. */
    if (s->bitPos == start && zeroWhenEmpty) {
        if (asn_put_bits(s, start, 8, 0)) return ctx->ret = ASN_ERR_BUF_FULL;
        s->bitPos += 8;
    }
    /* The descriptor is shared by every thread that codes with the same
     * tables, so nothing of this call is written into it: a length that
     * outgrew (or undercut) the reservation moves the value instead. */
    uint32_t end = s->bitPos;
    return ctx->ret = asn_put_ot_length(s, ctx->aligned, lenPos, start, &end);
}

/* Writes the ie id over 0..65535 and the criticality over 0..2 as constrained integers. The
   member's value then follows as an open type that is never empty. */
void AsnPerEncodeIeField(const AsnOtMemberDesc *member, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    uint32_t r = asn_put_int(s, s->bitPos, &s->bitPos, member->ieId, 0, 65535, ctx->aligned, 0);
    if (!r) r = asn_put_int(s, s->bitPos, &s->bitPos, member->critic, 0, 2, ctx->aligned, 0);
    if (r) {
        ctx->ret = r;
        return;
    }
    asn_encode_open_type(member->desc, value, ctx, 1);
}

/* ---- reading ------------------------------------------------------------ */

/* Length of a fragment header octet: m x 16384, or 0 for a final header. */
static int header_kind(uint8_t b)
{
    if (b >= 0xC1 && b <= 0xC4) return 1;  /* another fragment */
    if (b < 0x80) return 0;                 /* final, one octet */
    if ((b & 0xC0) == 0x80) return 2;       /* final, two octets */
    return -1;
}

uint32_t AsnPerGetOtLength(AsnBitStream *stream, uint8_t aligned, uint32_t *len)
{
    /* the usual case first: a one-octet length whose contents are all there */
    uint32_t at = aligned == 1 ? asn_align_up(stream->bitPos) : stream->bitPos;
    /* The fast path needs four readable octets because it loads 32 bits to pick out one octet at a
       bit offset. Shorter tails fall through to the general reader. */
    if ((uint64_t)at + 32u <= asn_end_bits(stream)) {
        uint32_t b = asn_load_be32(stream->buf + (at >> 3)) << (at & 7u) >> 24;
        if (b < 0x80 && asn_fits(stream, (uint64_t)at + 8u, (uint64_t)b * 8u)) {
            stream->bitPos = at + 8u;
            *len = b;
            return 0;
        }
    }
    /* *len is cleared before the result is checked, so every failure below leaves it 0. */
    uint32_t l, r = AsnPerGetGeneralLength(stream, aligned, &l);
    *len = 0;
    if (r) return r;
    if (l < FRAG) {
        if (!asn_fits(stream, stream->bitPos, (uint64_t)l * 8u)) return ASN_ERR_BUF_END;
        *len = l;
        return 0;
    }
    /* Fragmented contents are joined in place. Each later header is read just past the contents
       joined so far; those contents move up over it, and the header is parked in front of them.
       Headers thus collect in order from s, and the contents follow contiguously. Example: C1,
       16384 octets, 05, 5 octets moves the chunk up by one, puts 05 at s, and returns len 16389
       starting at s + 1. */
    if (stream->bitPos & 7u) return ASN_ERR_LENGTH;
    uint8_t *buf = stream->buf;
    uint64_t size = stream->size, s = stream->bitPos >> 3, k = 0, total = l;
    if (s + total > size) return ASN_ERR_LENGTH;
    for (;;) {
        uint64_t h = s + k + total;
        if (h >= size) return ASN_ERR_BUF_END;
        int kind = header_kind(buf[h]);
        if (kind < 0) return ASN_ERR_LENGTH;
        uint64_t hs = kind == 2 ? 2u : 1u, add;
        if (h + hs > size) return ASN_ERR_BUF_END;
        if (kind == 1) add = (uint64_t)(buf[h] & 0x3Fu) * FRAG;
        else if (kind == 0) add = buf[h];
        else add = ((uint64_t)(buf[h] & 0x3Fu) << 8) | buf[h + 1];
        uint8_t hdr[2] = { buf[h], hs == 2 ? buf[h + 1] : 0 };
        if (asn_move(buf + s + k + hs, size - (s + k + hs), buf + s + k, total)) return ASN_ERR_LENGTH;
        buf[s + k] = hdr[0];
        if (hs == 2) buf[s + k + 1] = hdr[1];
        k += hs;
        total += add;
        /* The total must stay inside the buffer, and its bit count must fit in 32 bits. */
        if (s + k + total > size || total > 0xFFFFFFFFu / 8u) return ASN_ERR_LENGTH;
        if (kind != 1) break;
    }
    stream->bitPos = (uint32_t)((s + k) * 8u);
    *len = (uint32_t)total;
    return 0;
}

/* Undoes the joining done by AsnPerGetOtLength so the buffer holds the wire form again. The first
   header must be a chunk header, the parked headers must end exactly at contentsStart, and they
   must add up to len. If any of these checks fails, it returns at once. */
void AsnPerFixAperOtLength(uint8_t *buf, uint32_t lenPos, uint32_t contentsStart, uint32_t len)
{
    uint64_t first = asn_align_up(lenPos) >> 3;
    uint64_t s = first + 1u, cs = contentsStart >> 3;
    if (buf == NULL || cs <= s || header_kind(buf[first]) != 1) return;
    uint64_t l1 = (uint64_t)(buf[first] & 0x3Fu) * FRAG;
    if (len < l1) return;
    /* Headers after the first: all one octet except possibly the final one. */
    uint64_t K = cs - s, count = 0, total = l1, i = s;
    while (i < cs) {
        int kind = header_kind(buf[i]);
        if (kind < 0) return;
        if (kind == 1) total += (uint64_t)(buf[i] & 0x3Fu) * FRAG, i += 1;
        else if (kind == 0) total += buf[i], i += 1;
        else total += (((uint64_t)(buf[i] & 0x3Fu) << 8) | buf[i + 1]), i += 2;
        count++;
        if (kind != 1) break;
    }
    if (i != cs || total != len) return;
    uint64_t region = K + len;
    /* Undo the joining steps from the last header to the second one. */
    uint64_t t = total;
    /* Walks from the last parked header back. t becomes the contents that came before that header
       on the wire; those octets slide down by the header width, and the header goes back after
       them. Example: 05 at s with len 16389 gives t 16384, so the chunk moves to s and 05 returns
       to s + 16384. */
    for (uint64_t j = count; j-- > 0;) {
        uint64_t k = j; /* header j sits at s + j: the ones before it are one octet */
        uint8_t b0 = buf[s + k];
        int kind = header_kind(b0);
        uint64_t hs = kind == 2 ? 2u : 1u, add;
        uint8_t b1 = hs == 2 ? buf[s + k + 1] : 0;
        if (kind == 1) add = (uint64_t)(b0 & 0x3Fu) * FRAG;
        else if (kind == 0) add = b0;
        else add = ((uint64_t)(b0 & 0x3Fu) << 8) | b1;
        t -= add;
        if (asn_move(buf + s + k, region - k, buf + s + k + hs, t)) return;
        buf[s + k + t] = b0;
        if (hs == 2) buf[s + k + t + 1] = b1;
    }
}

/* Moves to len octets past start, first rounding start up to an octet in aligned mode. It stops at
   the end of the stream instead of running past it. */
void AsnPerSkipBytes(AsnBitStream *stream, uint32_t start, uint32_t len, uint8_t aligned)
{
    uint64_t p = aligned == 1 ? ((uint64_t)asn_align_up(start) + (uint64_t)len * 8u)
                              : ((uint64_t)start + (uint64_t)len * 8u);
    uint64_t end = asn_end_bits(stream);
    stream->bitPos = (uint32_t)(p > end ? end : p);
}

/* Overwrites up to count octets from the aligned start with 0x7E, clipped to the buffer. It does
   nothing unless clear is set and the stream is aligned. */
void Asn1SecClearUnkownBytes(uint32_t start, uint32_t count, uint8_t aligned, uint8_t clear,
                             AsnBitStream *stream)
{
    if (clear == 0 || aligned != 1) return;
    uint64_t from = asn_align_up(start) >> 3;
    if (from >= stream->size) return;
    uint64_t n = stream->size - from;
    if (count < n) n = count;
    (void)asn_fill(stream->buf + from, stream->size - from, 0x7E, n);
}

int asn_after_open_type(uint32_t start, uint32_t len, uint8_t aligned, uint8_t clear,
                        AsnBitStream *stream)
{
    /* end is the first bit after the contents. Only whole octets from the first boundary at or
       after the read position up to end are blanked. Example: start 8, len 4 and position 21 give
       end 40, so blanking starts at 24 and covers 2 octets. */
    uint64_t end = (uint64_t)start + (uint64_t)len * 8u;
    uint64_t pos = stream->bitPos;
    if (pos < end) {
        uint64_t from = ((pos + 7u) >> 3) * 8u;
        if (from < end) Asn1SecClearUnkownBytes((uint32_t)from, (uint32_t)((end - from) / 8u), aligned, clear, stream);
    }
    AsnPerSkipBytes(stream, start, len, aligned);
    /* Returns 1 when decoding read beyond the contents; the stream has been moved to the contents'
       end either way. */
    return pos > end;
}

void Asn1ProcessOpenTypeAfterDecode(uint32_t start, uint32_t len, uint8_t aligned, uint8_t clear,
                                    AsnBitStream *stream)
{
    (void)asn_after_open_type(start, len, aligned, clear, stream);
}

/* Reads a normally small number n, then n + 1 presence bits. For each set bit it reads an
   open-type length, blanks the contents and skips them. Bit 0 of *flags records that something was
   skipped, and a failed number or length becomes ASN_ERR_NOT_IMPL. */
uint32_t AsnPerSkipExtUnsupported(AsnBitStream *stream, uint8_t aligned, uint8_t *flags,
                                  uint8_t clear)
{
    uint32_t n, k = 0;
    if (AsnPerGetNormalSmallInt(stream, &n, aligned)) return ASN_ERR_NOT_IMPL;
    for (uint32_t i = 0; i <= n; i++) k += asn_get_flag(stream);
    if (k == 0) return 0;
    if (flags) *flags |= 1u;
    while (k--) {
        uint32_t len;
        if (AsnPerGetOtLength(stream, aligned, &len)) return ASN_ERR_NOT_IMPL;
        uint32_t start = stream->bitPos;
        Asn1SecClearUnkownBytes(start, len, aligned, clear, stream);
        AsnPerSkipBytes(stream, start, len, aligned);
    }
    return 0;
}

/* lenPos is kept from before the length. When restore is set, in aligned mode and for fragmented
   contents, the joining done by AsnPerGetOtLength is undone after the skip. Blanking happens
   first, so the blanked octets are the ones moved back. */
uint32_t asn_skip_open_type(AsnCtx *ctx, uint8_t restore)
{
    AsnBitStream *s = ctx->stream;
    uint32_t lenPos = s->bitPos, len;
    uint32_t r = AsnPerGetOtLength(s, ctx->aligned, &len);
    if (r) return r;
    uint32_t start = s->bitPos;
    Asn1SecClearUnkownBytes(start, len, ctx->aligned, asn_clear_byte(ctx), s);
    AsnPerSkipBytes(s, start, len, ctx->aligned);
    if (restore && ctx->aligned == 1 && len >= FRAG) AsnPerFixAperOtLength(s->buf, lenPos, start, len);
    return 0;
}

void AsnPerSkipIeField(const AsnDescriptor *desc, void *value, AsnCtx *ctx)
{
    AsnBitStream *s = ctx->stream;
    /* Neither integer is kept: the second read overwrites the first in ctx->scratch. */
    uint32_t r = asn_get_int(s, &ctx->scratch, 0, 65535, ctx->aligned, 0);
    if (!r) r = asn_get_int(s, &ctx->scratch, 0, 2, ctx->aligned, 0);
    if (!r) r = asn_skip_open_type(ctx, 1);
    ctx->ret = r;
    if (r) AsnPerCoreDump(desc, value, ctx);
}
