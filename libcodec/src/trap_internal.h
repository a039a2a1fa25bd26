/* What the engine needs of the trap registry. */
#ifndef ORVANE_TRAP_INTERNAL_H
#define ORVANE_TRAP_INTERNAL_H

#include "asn_codec_types.h"

/* Gives back the context's trap table and its entries (the trap records on
 * the descriptors stay). */
void asn_trap_release(AsnCtx *ctx);

#endif
