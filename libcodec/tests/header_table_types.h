/* C value types of the header-check table (the interface header of a table). */
#ifndef HEADER_TABLE_TYPES_H
#define HEADER_TABLE_TYPES_H
#include <stdint.h>

typedef uint16_t HcSmall;
typedef struct HcList { uint16_t count; uint16_t item[4]; } HcList;
typedef struct HcSeq {
    uint8_t optionFlags[1];
    HcSmall a;
    HcList b;
} HcSeq;
typedef struct HcChoice {
    uint8_t choice;
    union { HcSmall a; HcSeq s; } u;
} HcChoice;
#endif
