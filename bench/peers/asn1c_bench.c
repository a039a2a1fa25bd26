/* Encode and decode speed of the C code asn1c generates (unaligned PER).
 *
 * Usage: asn1c_bench NAME PDU-TYPE HEX
 * Decodes HEX (the bytes Erlang produced for the message) into the PDU's
 * structure, re-encodes it and checks the bytes are the same, then times the
 * encode of that structure and the decode of HEX including the release of the
 * decoded structure. Prints "NAME ENCODE_NS DECODE_NS".
 */
#define _POSIX_C_SOURCE 200809L
#include <asn_application.h>
#include <per_decoder.h>
#include <per_encoder.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

extern struct asn_TYPE_descriptor_s *asn_pdu_collection[];

static double now_ns(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec * 1e9 + (double)ts.tv_nsec;
}

static int hexval(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static asn_TYPE_descriptor_t *td;
static uint8_t in[65536], out[65536];
static size_t in_len;
static void *value;
static volatile size_t sink;

static int encode_once(void)
{
    asn_enc_rval_t r = uper_encode_to_buffer(td, value, out, sizeof out);
    if (r.encoded < 0) return -1;
    sink += (size_t)r.encoded;
    return (int)((r.encoded + 7) / 8);
}

static int decode_once(void)
{
    void *v = NULL;
    asn_dec_rval_t r = uper_decode_complete(NULL, td, &v, in, in_len);
    int ok = r.code == RC_OK;
    sink += r.consumed;
    td->free_struct(td, v, 0);
    return ok ? 0 : -1;
}

/* Mean nanoseconds per call over enough calls to take about half a second. */
static double per_call(int (*f)(void))
{
    long n = 1000;
    for (long i = 0; i < n; ++i) f();
    for (;;) {
        double t0 = now_ns();
        for (long i = 0; i < n; ++i) f();
        double dt = now_ns() - t0;
        if (dt > 5e7) {
            long m = (long)(n * 5e8 / dt);
            t0 = now_ns();
            for (long i = 0; i < m; ++i) f();
            return (now_ns() - t0) / (double)m;
        }
        n *= 4;
    }
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: %s NAME PDU-TYPE HEX\n", argv[0]);
        return 2;
    }
    for (int i = 0; asn_pdu_collection[i]; ++i)
        if (strcmp(asn_pdu_collection[i]->name, argv[2]) == 0) td = asn_pdu_collection[i];
    if (!td) {
        fprintf(stderr, "%s: no PDU type %s\n", argv[1], argv[2]);
        return 1;
    }
    size_t hl = strlen(argv[3]);
    if (hl % 2 || hl / 2 > sizeof in) {
        fprintf(stderr, "%s: bad hex\n", argv[1]);
        return 1;
    }
    for (size_t i = 0; i < hl / 2; ++i) {
        int hi = hexval(argv[3][2 * i]), lo = hexval(argv[3][2 * i + 1]);
        if (hi < 0 || lo < 0) {
            fprintf(stderr, "%s: bad hex\n", argv[1]);
            return 1;
        }
        in[i] = (uint8_t)(hi << 4 | lo);
    }
    in_len = hl / 2;
    asn_dec_rval_t r = uper_decode_complete(NULL, td, &value, in, in_len);
    if (r.code != RC_OK) {
        fprintf(stderr, "%s: asn1c cannot decode Erlang's bytes\n", argv[1]);
        return 1;
    }
    int n = encode_once();
    if (n < 0 || (size_t)n != in_len || memcmp(out, in, in_len) != 0) {
        fprintf(stderr, "%s: asn1c re-encodes to different bytes\n", argv[1]);
        return 1;
    }
    double enc = per_call(encode_once);
    double dec = per_call(decode_once);
    td->free_struct(td, value, 0);
    printf("%s %.0f %.0f\n", argv[1], enc, dec);
    return 0;
}
