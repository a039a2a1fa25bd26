/* Reading and storing C values by their table-given width. */
#ifndef ORVANE_PER_VALUE_H
#define ORVANE_PER_VALUE_H

#include <stdint.h>
#include <string.h>

/* 1 -> u8, 2 -> u16, 4 and 8 -> the u32 at the start; other widths read 0. */
static inline uint32_t asn_read_width(const void *value, uint32_t width)
{
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    switch (width) {
    case 1: memcpy(&u8, value, 1); return u8;
    case 2: memcpy(&u16, value, 2); return u16;
    case 4:
    case 8: memcpy(&u32, value, 4); return u32;
    default: return 0;
    }
}

static inline int64_t asn_read_signed(const void *value, uint32_t width)
{
    int8_t s8;
    int16_t s16;
    int32_t s32;
    int64_t s64;
    switch (width) {
    case 1: memcpy(&s8, value, 1); return s8;
    case 2: memcpy(&s16, value, 2); return s16;
    case 4: memcpy(&s32, value, 4); return s32;
    case 8: memcpy(&s64, value, 8); return s64;
    default: return 0;
    }
}

/* Stores v by width; 8 receives the value zero-extended (or as given). */
static inline void asn_store_width(void *value, uint32_t width, uint64_t v)
{
    uint8_t u8 = (uint8_t)v;
    uint16_t u16 = (uint16_t)v;
    uint32_t u32 = (uint32_t)v;
    switch (width) {
    case 1: memcpy(value, &u8, 1); break;
    case 2: memcpy(value, &u16, 2); break;
    case 4: memcpy(value, &u32, 4); break;
    case 8: memcpy(value, &v, 8); break;
    default: break;
    }
}

static inline uint16_t asn_read_u16(const void *p)
{
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

static inline void asn_write_u16(void *p, uint16_t v)
{
    memcpy(p, &v, 2);
}

#endif
