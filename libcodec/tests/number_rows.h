// Whole numbers and lengths: one row per case. Rows marked X691 follow
// X.691 and are cross-checked against Erlang's asn1; the others are this
// library's own wire format (its departures from X.691).
#pragma once
#include <cstdint>
#include "asn_codec_types.h"

enum class Num { Int, IntExt, Int64, Semi, Uncon, Len };

struct NumRow {
    const char *name;
    Num kind;
    int64_t lb;
    uint64_t ub;
    uint8_t aligned;
    uint8_t ext;
    int64_t value;      // the number, or the length for Len rows
    uint32_t startBit;  // bit position the field starts at
    const char *hex;    // octets used, from octet 0
    bool x691;          // X.691 form (cross-checked) or own form
    const char *asn1;   // Erlang type for X.691 rows
};

constexpr uint64_t kU64Max = 18446744073709551615ull;

inline const NumRow kNumRows[] = {
    // aligned PER
    { "A_int_0_255", Num::Int, 0, 255, 1, 0, 200, 0, "C8", true, "INTEGER (0..255)" },
    { "A_int_0_254", Num::Int, 0, 254, 1, 0, 100, 0, "64", true, "INTEGER (0..254)" },
    { "A_int_0_256", Num::Int, 0, 256, 1, 0, 256, 0, "0100", true, "INTEGER (0..256)" },
    { "A_int_0_65536_small", Num::Int, 0, 65536, 1, 0, 10, 0, "000A", true, "INTEGER (0..65536)" },
    { "A_int_0_65536_top", Num::Int, 0, 65536, 1, 0, 65536, 0, "80010000", true, "INTEGER (0..65536)" },
    { "A_int_0_4294967295", Num::Int, 0, 4294967295u, 1, 0, 0, 0, "0000", true, "INTEGER (0..4294967295)" },
    { "A_int_single", Num::Int, 5, 5, 1, 0, 5, 0, "", true, "INTEGER (5..5)" },
    { "A_int_single_ext", Num::Int, 5, 5, 1, 1, 5, 0, "00", true, "INTEGER (5..5, ...)" },
    { "A_intext_root", Num::IntExt, 0, 7, 1, 1, 3, 0, "30", true, "INTEGER (0..7, ...)" },
    { "A_intext_300", Num::IntExt, 0, 7, 1, 1, 300, 0, "8002012C", true, "INTEGER (0..7, ...)" },
    { "A_intext_200", Num::IntExt, 0, 7, 1, 1, 200, 0, "800200C8", true, "INTEGER (0..7, ...)" },
    { "A_intext_big_own", Num::IntExt, 0, 7, 1, 1, 0xF0000000, 0, "800500F0000000", false, nullptr },
    { "A_uncon_m1", Num::Uncon, 0, 0, 1, 0, -1, 0, "01FF", true, "INTEGER" },
    { "A_uncon_m128", Num::Uncon, 0, 0, 1, 0, -128, 0, "0180", true, "INTEGER" },
    { "A_uncon_128", Num::Uncon, 0, 0, 1, 0, 128, 0, "020080", true, "INTEGER" },
    { "A_uncon_m129", Num::Uncon, 0, 0, 1, 0, -129, 0, "02FF7F", true, "INTEGER" },
    { "A_semi_10", Num::Semi, 10, 0, 1, 0, 10, 0, "0100", true, "INTEGER (10..MAX)" },
    { "A_semi_300", Num::Semi, 10, 0, 1, 0, 300, 0, "020122", true, "INTEGER (10..MAX)" },
    { "A_semi_count_unaligned_own", Num::Semi, 10, 0, 1, 0, 10, 3, "002000", false, nullptr },
    { "A_int64_full", Num::Int64, 0, kU64Max, 1, 0, 1000, 0, "2003E8", true, "INTEGER (0..18446744073709551615)" },
    { "A_int64_small_range_own", Num::Int64, 0, 200, 1, 0, 5, 0, "0005", false, nullptr },
    { "A_len_general_200", Num::Len, 0, 0x7FFFFFFF, 1, 0, 200, 0, "80C8", true, "OCTET STRING" },
    { "A_len_general_16384", Num::Len, 0, 0x7FFFFFFF, 1, 0, 16384, 0, "C1", true, "OCTET STRING" },
    { "A_len_1_4", Num::Len, 1, 4, 1, 0, 3, 0, "80", true, "OCTET STRING (SIZE (1..4))" },
    { "A_len_fixed", Num::Len, 4, 4, 1, 0, 4, 0, "", true, "OCTET STRING (SIZE (4))" },
    // unaligned PER
    { "U_int_0_255", Num::Int, 0, 255, 0, 0, 200, 0, "C8", true, "INTEGER (0..255)" },
    { "U_int_0_65536", Num::Int, 0, 65536, 0, 0, 10, 0, "000500", true, "INTEGER (0..65536)" },
    { "U_int_single_ext", Num::Int, 5, 5, 0, 1, 5, 0, "00", true, "INTEGER (5..5, ...)" },
    { "U_intext_root", Num::IntExt, 0, 7, 0, 1, 3, 0, "30", true, "INTEGER (0..7, ...)" },
    { "U_intext_300", Num::IntExt, 0, 7, 0, 1, 300, 0, "81009600", true, "INTEGER (0..7, ...)" },
    { "U_uncon_m129", Num::Uncon, 0, 0, 0, 0, -129, 0, "02FF7F", true, "INTEGER" },
    { "U_semi_300", Num::Semi, 10, 0, 0, 0, 300, 0, "020122", true, "INTEGER (10..MAX)" },
    { "U_int64_full", Num::Int64, 0, kU64Max, 0, 0, 1000, 0, "00000000000003E8", true, "INTEGER (0..18446744073709551615)" },
    { "U_int64_single_own", Num::Int64, 7, 7, 0, 0, 7, 0, "00", false, nullptr },
    { "U_len_general_200", Num::Len, 0, 0x7FFFFFFF, 0, 0, 200, 0, "80C8", true, "OCTET STRING" },
    { "U_len_1_4", Num::Len, 1, 4, 0, 0, 3, 0, "80", true, "OCTET STRING (SIZE (1..4))" },
};

// Writes one row at its start bit; returns the result code.
uint32_t put_number(AsnBitStream *s, const NumRow &r);
// Reads one row at its start bit; returns the result code and the value.
uint32_t get_number(AsnBitStream *s, const NumRow &r, int64_t *value);
