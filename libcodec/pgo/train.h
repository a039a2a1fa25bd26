/*
 * The training run behind the profile of liborvane's optimised build (see
 * cmake/OrvanePgo.cmake and README.md of this folder).
 */
#ifndef ORVANE_TRAIN_H
#define ORVANE_TRAIN_H

#include <stdint.h>

#include "asn_codec_api.h"

/* A context holding one protocol of one message type; NULL on failure. */
AsnCtx *train_context(uint8_t protocolId, uint8_t aligned, AsnDescriptor *message);

/* Encodes `value` and decodes the octets again, `rounds` times; 0 when every
 * round gave back an encoding of the same length. */
int train_round_trip(AsnCtx *ctx, uint8_t protocolId, const void *value, uint32_t size, uint32_t rounds);

/* A pseudo-random octet source (xorshift), the same on every run. */
uint64_t train_random(uint64_t *state);

/* The parts of the run. A search for values runs before train_forget(),
 * which clears what the profile counted so far. */
int train_hand_tables(uint32_t rounds);
int train_demo(uint32_t rounds);
int train_radio_search(void);
int train_radio(uint32_t rounds);
void train_forget(void);

#endif
