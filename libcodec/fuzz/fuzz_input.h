/* What the fuzz harnesses share: the input after its three leading octets. */
#ifndef FUZZ_INPUT_H
#define FUZZ_INPUT_H

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

/* The octets after the first three, copied into a buffer of their own size,
   so that AddressSanitizer catches any access past them; *n receives their
   count. NULL when the input is shorter than three octets (or no memory). */
static inline uint8_t *fuzz_body(const uint8_t *data, size_t size, size_t *n)
{
    if (size < 3) return NULL;
    *n = size - 3;
    uint8_t *buf = (uint8_t *)malloc(*n ? *n : 1);
    if (buf != NULL && *n) memcpy(buf, data + 3, *n);
    return buf;
}

#endif
