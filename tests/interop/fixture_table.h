// The descriptors of a fixture whose rows file is built once for each of the
// tables tessar-cli generates from its module (aligned and unaligned PER,
// BER): the build names the table FIXTURE_TABLE and the prefix of a type's
// index FIXTURE_IDX_PREFIX; DESC(T) is the descriptor of type T.
#pragma once
#include "asn_codec_types.h"

#define FIXTURE_CAT2(a, b) a##b
#define FIXTURE_CAT(a, b) FIXTURE_CAT2(a, b)
#define DESC(T) (&FIXTURE_TABLE[FIXTURE_CAT(FIXTURE_IDX_PREFIX, T)])

extern "C" AsnDescriptor FIXTURE_TABLE[];
