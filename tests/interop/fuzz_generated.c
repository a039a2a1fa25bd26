/*
 * libFuzzer entry over the tables tessar-cli generates: arbitrary bytes
 * through the S1AP messages (aligned PER below the envelope, the protocol-IE
 * containers and their open types) and every S1AP descriptor on its own,
 * through every descriptor of the BER fixtures (re-encoding what decodes),
 * of the EPER fixture and of the TLV fixture (with the expression variables
 * the input chooses). The first octet picks the family, the next two the
 * message or descriptor; the input is copied into a buffer of its own size,
 * so any read or write past it is caught by AddressSanitizer.
 */
#include <stdlib.h>
#include <string.h>

#include "asn_codec_api.h"
#include "asn_tlv_dec.h"
#include "fuzz_input.h"
#include "interop_session.h"

extern AsnDescriptor g_s1ap_14_4_0Descriptors[1209];
extern AsnDescriptor g_s1ap_shapedDescriptors[32];
extern AsnDescriptor g_explicit_tagsDescriptors[22];
extern AsnDescriptor g_eper_fieldsDescriptors[12];
extern AsnDescriptor g_tlv_fixtureDescriptors[34];

#define COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))

static AsnCtx *g_ctx;

/* The position never passes the end of the input. */
static void check_position(const AsnBitStream *s)
{
    if ((uint64_t)s->bitPos > (uint64_t)s->size * 8u) abort();
}

/* Gives back the blocks of scalable lists a descriptor call took. */
static void drop_overflow(AsnCtx *ctx)
{
    while (ctx->overflowList.prev != &ctx->overflowList) {
        AsnListLink *b = ctx->overflowList.prev;
        b->prev->next = &ctx->overflowList;
        ctx->overflowList.prev = b->prev;
        AsnFreeBuffer(ctx->pool, b);
    }
}

/* Variables the TLV fixture starts each pass from (the input's choice), so
   that every decode and encode of one input sees the same ones. */
static AsnExprVar g_varsAtStart[2];

static void restore_vars(void)
{
    if (g_ctx->vars != NULL) memcpy(g_ctx->vars, g_varsAtStart, sizeof g_varsAtStart);
}

static uint32_t run_decoder(const AsnDescriptor *d, AsnBitStream *s, uint8_t aligned, uint8_t *value)
{
    restore_vars();
    g_ctx->stream = s;
    g_ctx->aligned = aligned;
    g_ctx->ret = 0;
    g_ctx->flags = 0;
    g_ctx->diag.level = 0;
    g_ctx->diag.ieCount = 0;
    d->dec(d, value, g_ctx);
    check_position(s);
    if (g_ctx->berLocalTag != NULL) abort();
    return g_ctx->ret;
}

/* How decode_one checks what decodes. */
enum { CHECK_POSITION, CHECK_ROUND_TRIP, CHECK_ENCODES, CHECK_TLV };

/*
 * One descriptor's decoder over the input; what decodes is encoded again
 * into a buffer of its own (the encoder must not write past it). What
 * encodes must decode to the same value: decode(encode(decode(x))) =
 * decode(x), compared over the whole C value, both decoded into zeroed
 * memory. With CHECK_ENCODES a decode that kept everything it read (no
 * unknown extension or dropped content, flags bit 0 clear, no diagnosis
 * finding) must also encode; the PER tables are held to the round trip only,
 * since their encoders do not write every extension form their decoders read
 * (an extension size of a string, for one). CHECK_TLV is CHECK_ENCODES, and
 * the re-encoding must also read to its last octet, wherever in it the value
 * ends; a decode that may have dropped a member (bit 0 of tlvOptions) can
 * give a value the encoder refuses because it would not read back (13).
 */
static void decode_one(const AsnDescriptor *d, AsnBitStream *s, uint8_t aligned, int check)
{
    size_t csize = d->csize ? d->csize : 1;
    uint8_t *value = (uint8_t *)calloc(1, csize);
    if (value == NULL) return;
    uint32_t r = run_decoder(d, s, aligned, value);
    /* A TLV CHOICE that no alternative matches is no value (selector 0): it
       has nothing to encode. */
    int tlv = check == CHECK_TLV;
    int noAlternative = d->dec == AsnTlvDecodeChoice && value[0] == 0;
    int whole = r == 0 && !(g_ctx->flags & 1u) && g_ctx->diag.level == 0 && !noAlternative;
    int mayRefuse = tlv && (g_ctx->tlvOptions & 1u);
    if (r == 0 && check != CHECK_POSITION) {
        uint32_t room = 2u * s->size + 256u;
        uint8_t *out = (uint8_t *)calloc(1, room);
        if (out != NULL) {
            AsnBitStream o = { room, out, 0 };
            restore_vars();
            g_ctx->stream = &o;
            g_ctx->ret = 0;
            d->enc(d, value, g_ctx);
            if ((uint64_t)o.bitPos > (uint64_t)o.size * 8u) abort();
            uint32_t e = g_ctx->ret;
            if (whole && check >= CHECK_ENCODES && e != 0 && !(mayRefuse && e == ASN_ERR_ENC_RANGE)) abort();
            uint8_t *again = whole && e == 0 ? (uint8_t *)calloc(1, csize) : NULL;
            if (again != NULL) {
                AsnBitStream in = { (o.bitPos + 7u) / 8u, out, 0 };
                drop_overflow(g_ctx);
                if (run_decoder(d, &in, aligned, again) != 0 || memcmp(again, value, csize) != 0) abort();
                if (tlv && (in.bitPos + 7u) / 8u != in.size) abort();
                free(again);
            }
            free(out);
        }
    }
    g_ctx->stream = NULL;
    drop_overflow(g_ctx);
    free(value);
}

int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (g_ctx == NULL) {
        g_ctx = InteropCreate(&g_interopS1ap);
        if (g_ctx == NULL) abort();
    }
    uint8_t *buf = fuzz_body(data, size, &size);
    if (buf == NULL) return 0;
    uint8_t mode = data[0];
    uint16_t sel = (uint16_t)(data[1] << 8 | data[2]);
    AsnBitStream s = { (uint32_t)size, buf, 0 };
    uint8_t clear = mode & 0x10u ? 1u : 0u;
    g_ctx->clearUnknown = &clear;
    switch (mode & 7u) {
    case 0: {
        /* a whole S1AP message below the envelope */
        const InteropSuite *suite = &g_interopS1ap;
        void *value = NULL;
        uint16_t idx = (uint16_t)(sel % suite->protocol->msgCount);
        uint32_t vsize = 0;
        (void)CodecPerDecode(g_ctx, suite->protocol->protocolId, &idx, &value, &vsize, &s);
        check_position(&s);
        if (value != NULL) CodecPerFreeDecode(g_ctx, suite->protocol->protocolId, value);
        break;
    }
    case 1:
        decode_one(g_s1ap_14_4_0Descriptors + sel % COUNT_OF(g_s1ap_14_4_0Descriptors), &s, mode & 8u ? 0 : 1,
                   CHECK_ROUND_TRIP);
        break;
    case 2:
        decode_one(g_s1ap_shapedDescriptors + sel % COUNT_OF(g_s1ap_shapedDescriptors), &s, 0, CHECK_ENCODES);
        break;
    case 3:
        decode_one(g_explicit_tagsDescriptors + sel % COUNT_OF(g_explicit_tagsDescriptors), &s, 0, CHECK_ENCODES);
        break;
    case 4:
        decode_one(g_eper_fieldsDescriptors + sel % COUNT_OF(g_eper_fieldsDescriptors), &s, 1, CHECK_ENCODES);
        break;
    default: {
        /* the TLV fixture: the variables, their count and the options from the mode octet */
        AsnExprVar vars[2] = { { (uint32_t)(sel >> 8), 0 }, { 0, 0 } };
        memcpy(g_varsAtStart, vars, sizeof vars);
        g_ctx->vars = vars;
        g_ctx->varCount = (mode >> 5) % 3u;
        g_ctx->tlvOptions = mode & 8u ? 1u : 0u;
        g_ctx->lenOwner = NULL;
        decode_one(g_tlv_fixtureDescriptors + sel % COUNT_OF(g_tlv_fixtureDescriptors), &s, 1, CHECK_TLV);
        g_ctx->vars = NULL;
        g_ctx->varCount = 0;
        g_ctx->tlvOptions = 0;
        g_ctx->lenOwner = NULL;
        break;
    }
    }
    check_position(&s);
    g_ctx->clearUnknown = NULL;
    free(buf);
    return 0;
}
