/* What the engine and the routines need of the trap registry. */
#ifndef ORVANE_TRAP_INTERNAL_H
#define ORVANE_TRAP_INTERNAL_H

#include "asn_codec_types.h"

/* Gives back the context's trap table and its entries (the trap records on
 * the descriptors stay). */
void asn_trap_release(AsnCtx *ctx);

/* The decode routine a descriptor runs, looking through a trap wrapper. */
AsnTypeRoutine asn_trap_routine(const AsnDescriptor *d);

#endif
