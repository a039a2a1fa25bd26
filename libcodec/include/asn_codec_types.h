/*
 * liborvane: records shared by the generated codec tables and the run-time
 * library. Valid C11 and C++ (the declarations are extern "C").
 */
#ifndef ASN_CODEC_TYPES_H
#define ASN_CODEC_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define ASN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#include <assert.h>
#define ASN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

#ifndef NULL
#define NULL ((void *)0)
#endif

/* ---- result codes ------------------------------------------------------ */
#define ASN_OK              0u
#define ASN_ERR_FAIL        1u
#define ASN_ERR_PARAM       2u
#define ASN_ERR_INDEX       3u
#define ASN_ERR_BER_END     5u
#define ASN_ERR_DECODE      6u
#define ASN_ERR_LIST_SIZE   7u
#define ASN_ERR_CHOICE      9u
#define ASN_ERR_NOT_IMPL    10u
#define ASN_ERR_BUF_FULL    12u
#define ASN_ERR_ENC_RANGE   13u
#define ASN_ERR_UNSUPPORTED 14u
#define ASN_ERR_DEC_RANGE   15u
#define ASN_ERR_LENGTH      19u
#define ASN_ERR_BUF_END     22u
#define ASN_ERR_DROPPED     26u
#define ASN_ERR_UTCTIME     29u
#define ASN_ERR_TAG_CLASS   41u
#define ASN_ERR_TAG_FORM    42u
#define ASN_ERR_TAG_NUMBER  43u

/* ---- descriptor attribute bits ----------------------------------------- */
#define ASN1C_ATTR_EXT          0x1
#define ASN1C_ATTR_HAS_PDU      0x8
#define ASN_MEM_CAN_OVER_LIMIT  0x10
#define ASN1C_ATTR_CONSTR_FULL  0x200
#define ASN1C_ATTR_CONSTR_EXT   0x400
#define ASN1C_ATTR_OT_LONG      0x800 /* table hint: open-type values > 127 octets; never written at run time */
#define ASN1C_ATTR_HAS_IMPORT   0x4000
#define ASN1C_ATTR_HAS_TAG      0x8000
#define __SCALABLE_LIST__         0
#define __HAS_EXT_SUBTYPE_CSTR__  0
#define __FAT_T__                 0

/* ---- member attribute bits --------------------------------------------- */
#define ASN_MEM_BIT_OPT     0x1
#define ASN_MEM_CNT_OPT     0x2
#define ASN_MEM_OPTIONAL    0x4
#define ASN_MEM_EXT         0x20
#define ASN_MEM_OMMIT_OPT   0x100
#define ASN_MEM_DEAD_OPT    0x200
#define ASN_MEM_NO_USING    0x400
#define __GRPEXT__          0

/* ---- built-in type codes ----------------------------------------------- */
/* The compiler's list of them (libcompiler/tessar/meta/type_codes.def) is
   tested against these; the BER routines map them to universal tags. */
#define ASN1_TYPE_NULL        0
#define ASN1_TYPE_CSTRING     1
#define ASN1_TYPE_OSTRING     2
#define ASN1_TYPE_BOOLEAN     3
#define ASN1_TYPE_BSTRING     4
#define ASN1_TYPE_ENUMERATED  5
#define ASN1_TYPE_INTEGER     6
#define ASN1_TYPE_CHOICE      7
#define ASN1_TYPE_SEQUENCE    10
#define ASN1_TYPE_SEQUENCE_OF 11
#define ASN1_TYPE_REAL        14
#define ASN1_TYPE_OPENTYPE    16

/* ---- character-string kinds: kind in bits 0-3, array offset (2) in 4-7 - */
#define ASN_CSTYPE_ARRAY_OFFSET      0x20
#define ASN_CSTYPE_GENERAL_STRING    (0 | ASN_CSTYPE_ARRAY_OFFSET)
#define ASN_CSTYPE_UTF8STRING        (1 | ASN_CSTYPE_ARRAY_OFFSET)
#define ASN_CSTYPE_UTCTIME           (2 | ASN_CSTYPE_ARRAY_OFFSET)
#define ASN_CSTYPE_PRINTABLE_STRING  (3 | ASN_CSTYPE_ARRAY_OFFSET)
#define ASN_CSTYPE_VISIBLE_STRING    (4 | ASN_CSTYPE_ARRAY_OFFSET)
#define ASN_CSTYPE_IA5STRING         (5 | ASN_CSTYPE_ARRAY_OFFSET)
#define ASN_CSTYPE_CHARACTER_STRING  (6 | ASN_CSTYPE_ARRAY_OFFSET)
#define ASN_CSTYPE_KIND(v)           ((unsigned)(v) & 0x0Fu)
#define ASN_CSTYPE_OFFSET(v)         (((unsigned)(v) >> 4) & 0x0Fu)

/* ---- BER tag classes and modes ----------------------------------------- */
#define BER_TAG_CLASS_UNIVERSAL         0x00
#define BER_TAG_CLASS_APPLICATION       0x40
#define BER_TAG_CLASS_CONTEXT_SPECIFIC  0x80
#define BER_TAG_CLASS_PRIVATE           0xC0
#define BER_TAG_MODE_EXPLICIT           0
#define BER_TAG_MODE_IMPLICIT           1

/* ---- expression elements ----------------------------------------------- */
#define CODEC_EXPR_ELEM_VARIABLE  0
#define CODEC_EXPR_ELEM_VALUE     1
#define CODEC_EXPR_ELEM_OPERATOR  2

/* Debug names in the tables. The table writes a comma before ASN_DDL_NAME. */
#ifdef ASN_DDL_DEBUG
#define ASN_DDL_NAME(text) text
#else
#define ASN_DDL_NAME(text)
#endif

/* ---- layouts of generated platform headers ------------------------------ */
/* A platform header may define these before this header. ASN_PACKED stands
 * before the name of a structure that a "#pragma pack(4)" header declares;
 * the pragma alone sets its packing here. ASN_U8_BIT_ORDER (8 bits) and
 * ASN_BITMAP_ORDER (1 to 32 bits) declare the one-bit fields of a named bit
 * map, bit position 0 first, so that each field lands on the bit liborvane
 * reads for it when it keeps the BIT STRING in an integer: position 0 is the
 * most significant of its bits. */
#ifndef ASN_PACKED
#define ASN_PACKED
#endif
#define ASN_CAT_(a, b) ASN_CAT2_(a, b)
#define ASN_CAT2_(a, b) a##b
#define ASN_NARG_(...) ASN_NARG_N_(__VA_ARGS__, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define ASN_NARG_N_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, n, ...) n
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
/* Fields fill the unit from its most significant bit: unused high bits of
 * the integer come first. */
#define ASN_BIT_PAD_1 : 7,
#define ASN_BIT_PAD_2 : 6,
#define ASN_BIT_PAD_3 : 5,
#define ASN_BIT_PAD_4 : 4,
#define ASN_BIT_PAD_5 : 3,
#define ASN_BIT_PAD_6 : 2,
#define ASN_BIT_PAD_7 : 1,
#define ASN_BIT_PAD_8
#define ASN_BIT_PAD_9 : 7,
#define ASN_BIT_PAD_10 : 6,
#define ASN_BIT_PAD_11 : 5,
#define ASN_BIT_PAD_12 : 4,
#define ASN_BIT_PAD_13 : 3,
#define ASN_BIT_PAD_14 : 2,
#define ASN_BIT_PAD_15 : 1,
#define ASN_BIT_PAD_16
#define ASN_BIT_PAD_17 : 15,
#define ASN_BIT_PAD_18 : 14,
#define ASN_BIT_PAD_19 : 13,
#define ASN_BIT_PAD_20 : 12,
#define ASN_BIT_PAD_21 : 11,
#define ASN_BIT_PAD_22 : 10,
#define ASN_BIT_PAD_23 : 9,
#define ASN_BIT_PAD_24 : 8,
#define ASN_BIT_PAD_25 : 7,
#define ASN_BIT_PAD_26 : 6,
#define ASN_BIT_PAD_27 : 5,
#define ASN_BIT_PAD_28 : 4,
#define ASN_BIT_PAD_29 : 3,
#define ASN_BIT_PAD_30 : 2,
#define ASN_BIT_PAD_31 : 1,
#define ASN_BIT_PAD_32
#define ASN_BIT_FIELDS_(...) ASN_CAT_(ASN_BIT_PAD_, ASN_NARG_(__VA_ARGS__)) __VA_ARGS__
#else
/* Fields fill the unit from its least significant bit: the last position
 * comes first. */
#define ASN_BIT_REV_1(a) a
#define ASN_BIT_REV_2(a, ...) ASN_BIT_REV_1(__VA_ARGS__), a
#define ASN_BIT_REV_3(a, ...) ASN_BIT_REV_2(__VA_ARGS__), a
#define ASN_BIT_REV_4(a, ...) ASN_BIT_REV_3(__VA_ARGS__), a
#define ASN_BIT_REV_5(a, ...) ASN_BIT_REV_4(__VA_ARGS__), a
#define ASN_BIT_REV_6(a, ...) ASN_BIT_REV_5(__VA_ARGS__), a
#define ASN_BIT_REV_7(a, ...) ASN_BIT_REV_6(__VA_ARGS__), a
#define ASN_BIT_REV_8(a, ...) ASN_BIT_REV_7(__VA_ARGS__), a
#define ASN_BIT_REV_9(a, ...) ASN_BIT_REV_8(__VA_ARGS__), a
#define ASN_BIT_REV_10(a, ...) ASN_BIT_REV_9(__VA_ARGS__), a
#define ASN_BIT_REV_11(a, ...) ASN_BIT_REV_10(__VA_ARGS__), a
#define ASN_BIT_REV_12(a, ...) ASN_BIT_REV_11(__VA_ARGS__), a
#define ASN_BIT_REV_13(a, ...) ASN_BIT_REV_12(__VA_ARGS__), a
#define ASN_BIT_REV_14(a, ...) ASN_BIT_REV_13(__VA_ARGS__), a
#define ASN_BIT_REV_15(a, ...) ASN_BIT_REV_14(__VA_ARGS__), a
#define ASN_BIT_REV_16(a, ...) ASN_BIT_REV_15(__VA_ARGS__), a
#define ASN_BIT_REV_17(a, ...) ASN_BIT_REV_16(__VA_ARGS__), a
#define ASN_BIT_REV_18(a, ...) ASN_BIT_REV_17(__VA_ARGS__), a
#define ASN_BIT_REV_19(a, ...) ASN_BIT_REV_18(__VA_ARGS__), a
#define ASN_BIT_REV_20(a, ...) ASN_BIT_REV_19(__VA_ARGS__), a
#define ASN_BIT_REV_21(a, ...) ASN_BIT_REV_20(__VA_ARGS__), a
#define ASN_BIT_REV_22(a, ...) ASN_BIT_REV_21(__VA_ARGS__), a
#define ASN_BIT_REV_23(a, ...) ASN_BIT_REV_22(__VA_ARGS__), a
#define ASN_BIT_REV_24(a, ...) ASN_BIT_REV_23(__VA_ARGS__), a
#define ASN_BIT_REV_25(a, ...) ASN_BIT_REV_24(__VA_ARGS__), a
#define ASN_BIT_REV_26(a, ...) ASN_BIT_REV_25(__VA_ARGS__), a
#define ASN_BIT_REV_27(a, ...) ASN_BIT_REV_26(__VA_ARGS__), a
#define ASN_BIT_REV_28(a, ...) ASN_BIT_REV_27(__VA_ARGS__), a
#define ASN_BIT_REV_29(a, ...) ASN_BIT_REV_28(__VA_ARGS__), a
#define ASN_BIT_REV_30(a, ...) ASN_BIT_REV_29(__VA_ARGS__), a
#define ASN_BIT_REV_31(a, ...) ASN_BIT_REV_30(__VA_ARGS__), a
#define ASN_BIT_REV_32(a, ...) ASN_BIT_REV_31(__VA_ARGS__), a
#define ASN_BIT_FIELDS_(...) ASN_CAT_(ASN_BIT_REV_, ASN_NARG_(__VA_ARGS__))(__VA_ARGS__)
#endif
#ifndef ASN_U8_BIT_ORDER
#define ASN_U8_BIT_ORDER(...) ASN_BIT_FIELDS_(__VA_ARGS__)
#endif
#ifndef ASN_BITMAP_ORDER
#define ASN_BITMAP_ORDER(...) ASN_BIT_FIELDS_(__VA_ARGS__)
#endif

struct AsnDescriptor;
struct AsnCtx;
typedef struct AsnDescriptor AsnDescriptor;
typedef struct AsnCtx AsnCtx;
typedef struct CodecTrap CodecTrap;
typedef struct CodecTrapRef CodecTrapRef;
typedef struct AsnBufferPool AsnBufferPool;

/* Encodes or decodes the value at `value` by the descriptor; the result goes to ctx->ret (0
 * success). */
typedef void (*AsnTypeRoutine)(const AsnDescriptor *desc, void *value, AsnCtx *ctx);

/* BER tag of a type or member: number (-1 none), class bits as in the identifier octet, mode (0
 * explicit). */
typedef struct AsnLocalTag {
    int64_t number;
    uint32_t tagClass;
    uint32_t mode;
} AsnLocalTag;

/* Member of a SEQUENCE, CHOICE or SEQUENCE OF: its descriptor, attribute bits, presence index and
 * offset in the parent. */
typedef struct AsnCmMemberDesc {
    AsnDescriptor *desc;
    uint16_t attrs;
    uint16_t pridx;
    uint64_t offset;
#ifdef ASN_DDL_DEBUG
    const char *ddlName;
#endif
} AsnCmMemberDesc;

/* One IE of a protocol-IE container or open-type CHOICE: descriptor, IE id, criticality, presence
 * and offset. */
typedef struct AsnOtMemberDesc {
    AsnDescriptor *desc;
    uint16_t attrs;
    uint16_t ieId;
    uint8_t critic;
    uint8_t mandatory;
    uint16_t pridx;
    uint64_t mandMask;
    uint64_t offset;
#ifdef ASN_DDL_DEBUG
    const char *ddlName;
#endif
} AsnOtMemberDesc;

/* One element of a postfix expression of a TLV member: a variable, a value or an operator. */
typedef struct AsnExprDescriptor {
    uint8_t type;
    union {
        uint16_t varId;
        uint32_t value;
        char op[4];
    } u;
} AsnExprDescriptor;

/* A TLV member: field widths of tag, length and value, the tag, its WHEN, EXEC and EXPORT
 * expressions and offset. */
typedef struct AsnTagMemberDesc {
    AsnDescriptor *desc;
    uint16_t attrs;
    uint16_t pridx;
    uint16_t tagAttrs;
    uint8_t tagLen;
    uint8_t lenLen;
    uint8_t valLen;
    uint8_t lenMul;
    int8_t lenOffset;
    uint16_t whenNum;
    uint16_t execNum;
    uint64_t tag;
    AsnExprDescriptor *exportExpr;
    AsnExprDescriptor *whenExpr;
    AsnExprDescriptor *execExpr;
    uint64_t offset;
#ifdef ASN_DDL_DEBUG
    const char *ddlName;
#endif
} AsnTagMemberDesc;

/* A member of a FatT table of the ccjaq back end: preprocessing kind, data size, offset and
 * range. */
typedef struct AsnFtMemberDesc {
    uint32_t preprocessType;
    uint32_t dataSize;
    uint64_t offset;
    union {
        uint32_t bitWidth;
        struct {
            int64_t lb;
            int64_t ub;
        } rangeCheck;
    } u;
} AsnFtMemberDesc;

/* A member of a BER SEQUENCE or CHOICE: descriptor, offset, choice index, attribute bits and its
 * tag. */
typedef struct AsnBerMemberDesc {
    AsnDescriptor *desc;
    uint64_t offset;
    uint32_t choiceIdx;
    uint16_t attrs;
    uint16_t pridx;
    AsnLocalTag localTag;
} AsnBerMemberDesc;

/* The two info bytes of a descriptor as raw bytes. */
typedef struct AsnInfoPair {
    uint8_t first;
    uint8_t second;
} AsnInfoPair;

/* Kind-specific info bytes of a descriptor (integer width, string layout, root counts). */
typedef union AsnDescInfo {
    struct { uint8_t width; uint8_t key; } vint;
    struct { uint8_t ctypeBytes; uint8_t maxRoot; } venum;
    struct { uint8_t width; uint8_t offset; } vstr;
    struct { uint8_t cstype; uint8_t unused; } vchar;
    struct { uint8_t rootCount; } vchoice;
    struct { uint8_t preambleBits; uint8_t unused; } vstru;
    struct { uint8_t a; uint8_t b; } vdefault;
    AsnInfoPair raw;
} AsnDescInfo;

/* A descriptor's member table, of the record kind its type uses (null when it has none). */
typedef union AsnDescMembers {
    void *noMember;
    AsnCmMemberDesc *cm;
    AsnOtMemberDesc *ot;
    AsnTagMemberDesc *tag;
    AsnFtMemberDesc *ft;
    AsnBerMemberDesc *ber;
} AsnDescMembers;

/* One ASN.1 type of the generated tables: layout of its C value (csize), constraint, members and
 * routines. The tables own it. */
struct AsnDescriptor {
    uint16_t id;
    uint16_t attrs;
    uint16_t limit;
    uint16_t memberCount;
    uint8_t extNum;
    AsnDescInfo info;
    uint64_t csize;
    AsnDescMembers members;
    CodecTrap *trap;
    struct {            /* the constraint pair; written braced or not */
        int64_t lb;
        int64_t ub;
    };
    AsnLocalTag localTag;
    uint32_t asn1Type;
#ifdef ASN_DDL_DEBUG
    const char *ddlName;
#ifndef ASN_DDL_OLD_CODEC
    const char *ddlValues;
#endif
#endif
    AsnTypeRoutine enc;
    AsnTypeRoutine dec;
};

/* ---- bit stream --------------------------------------------------------- */
/* The application's input or output octets: size readable or writable octets, bitPos the next bit
 * from the top of buf[0]. */
typedef struct AsnBitStream {
    uint32_t size;
    uint8_t *buf;
    uint32_t bitPos;
} AsnBitStream;

/* ---- platform hooks ----------------------------------------------------- */
/* The platform functions the library uses for memory, logging and semaphores; filled by the
 * application. */
typedef struct AsnSystemHooks {
    void *(*malloc)(size_t size);
    void (*free)(void *ptr);
    void (*log)(uintptr_t a0, uintptr_t a1, uintptr_t a2, uintptr_t a3,
                uintptr_t a4, uintptr_t a5, uintptr_t a6, uintptr_t a7);
    uint32_t (*smCreate)(uint32_t *handle);
    void (*smP)(uint32_t handle);
    void (*smV)(uint32_t handle);
    void *(*bootMalloc)(size_t size);
    void (*bootFree)(void *ptr);
} AsnSystemHooks;

/* Version texts of Asn1GetProductVersion, 64 bytes each. */
typedef struct AsnProductVersion {
    char product[64];
    char release[64];
    char component[64];
    char componentVersion[64];
    char compiler[64];
    char package[64];
    char packageVersion[64];
} AsnProductVersion;

/* ---- buffer pool -------------------------------------------------------- */
/* One size class of a buffer pool: buffer size in bytes and buffer count. */
typedef struct CodecPoolClass {
    uint32_t size;
    uint32_t count;
} CodecPoolClass;

/* Next and previous pointers of a circular list (pool overflow records, ctx->overflowList). */
typedef struct AsnListLink {
    struct AsnListLink *next;
    struct AsnListLink *prev;
} AsnListLink;

/* Pool statistics: empty-class events (the last eight classes in missRing) and overflow buffers
 * the sweep reclaimed. */
typedef struct AsnBufferStats {
    uint8_t missed;
    uint16_t missCount;
    uint8_t missRing[8];
    uint32_t released;
} AsnBufferStats;

/* Tracks one overflow buffer of a pool for the sweep. */
typedef struct AsnOverflowRecord {
    uint32_t marked;
    AsnListLink link;
    void *block;
} AsnOverflowRecord;

#define ASN_POOL_OVERFLOW_RECORDS 15

/* A context's buffer pool: one boot block of size classes plus tracked overflow buffers
 * (AsnCreateBufferPool). */
struct AsnBufferPool {
    uint32_t classCount;
    uint32_t maxSize;
    AsnListLink freeRecords;
    AsnBufferStats stats;
    AsnOverflowRecord records[ASN_POOL_OVERFLOW_RECORDS];
    /* followed by classCount free-list heads and the buffers */
};

/* The 16 bytes in front of every pool buffer: owning class list and free-list link. */
typedef struct AsnBufferHeader {
    void *owner;
    void *link;
} AsnBufferHeader;

/* ---- diagnosis ---------------------------------------------------------- */
#define ASN_DIAG_MAX_IES 128

/* One finding of the diagnosis: IE id, criticality, whether it was missing, and where in the
 * input. */
typedef struct AsnIeRecord {
    uint16_t ieId;
    uint8_t criticality;
    uint8_t missing;
    uint32_t bitPos;
} AsnIeRecord;

/* Diagnosis of the last decode: level (0 none, 2 to 10), the envelope values and the findings
 * (ctx-owned, ieCount of them). */
typedef struct AsnDiagInfo {
    uint8_t level;
    uint8_t procCode;
    uint8_t msgType;
    uint8_t criticality;
    uint16_t ieCount;
    uint16_t ieExtra;
    AsnIeRecord *ies;
} AsnDiagInfo;

/* An IE the diagnosis treats as ignorable although its criticality is reject (msgIndex 0xFFFF:
 * any message). */
typedef struct CodecIgnoreIe {
    uint16_t msgIndex;
    uint16_t ieId;
    uint8_t protocolId;
} CodecIgnoreIe;

#define CODEC_IGNORE_IE_MAX 128

/* Ignore list of the diagnosis, at most 128 entries; the context keeps its own copy. */
typedef struct CodecIgnoreIeList {
    uint8_t count;
    CodecIgnoreIe entries[CODEC_IGNORE_IE_MAX];
} CodecIgnoreIeList;

/* Result of CodecPerDiagnoseLast: level, message index and the diagnosis value (a pool buffer or
 * null). */
typedef struct CodecDiagResult {
    uint32_t level;
    uint16_t msgIndex;
    void *buffer;
} CodecDiagResult;

/* ---- engine records ----------------------------------------------------- */
#define CODEC_MAX_PROTOCOLS 26

/* One message of a protocol: envelope procedure code, message type and criticality, and its
 * descriptor. */
typedef struct CodecMsgEntry {
    uint8_t procCode;
    uint8_t msgType;
    uint8_t criticality;
    uint8_t reserved[5];
    AsnDescriptor *desc;
} CodecMsgEntry;

/* Allocator of decoded messages (default AsnAllocBuffer on the context's pool); null on failure. */
typedef void *(*CodecAllocFn)(AsnBufferPool *pool, uint32_t size);
/* Releases what the matching CodecAllocFn gave (default AsnFreeBuffer). */
typedef void (*CodecFreeFn)(AsnBufferPool *pool, void *ptr);

/* A protocol as the application registers it: slot 0 to 25 (below 10 with aligned PER: the
 * envelope), its messages and hooks. Copied by CodecCreate. */
typedef struct CodecProtocol {
    uint8_t protocolId;
    /* 1 for tables generated with -m aper, 0 for -m uper: it must match them. The tables do not
     * record their method and their routines code with this alignment, so unaligned tables
     * registered with 1 (or aligned ones with 0) write octets no peer reads, and no call
     * reports it. */
    uint8_t aligned;
    uint32_t msgCount;
    CodecMsgEntry *msgs;
    uint8_t reserved[16];
    uint16_t (*msgIndexOf)(uint8_t procCode, uint8_t msgType);
    CodecAllocFn alloc;
    CodecFreeFn free;
    uint32_t (*hook)(uint8_t protocolId, uint16_t msgIndex, void *value, uint32_t size,
                     uint32_t direction);
    uint16_t diagMsgIndex;
    void (*buildDiag)(AsnDiagInfo *diag, void *value);
} CodecProtocol;

/* Argument of CodecCreate: the protocol records and the pool classes (none: 14 default classes). */
typedef struct CodecCreateParam {
    uint32_t reserved;
    uint32_t protocolCount;
    const CodecProtocol *protocols;
    uint32_t poolClassCount;
    const CodecPoolClass *poolClasses;
} CodecCreateParam;

/* Allocator of list items beyond a SEQUENCE OF's C array (ctx->listAlloc); the block belongs to
 * the allocator's owner. */
typedef void *(*AsnListAllocFn)(AsnBufferPool *pool, uint32_t size);

/* Per-caller codec context (CodecCreate): stream, result, diagnosis, flags, pool and protocols of
 * the running call; one thread at a time. */
struct AsnCtx {
    AsnBitStream *stream;
    uint32_t scratch;
    /* result code of the last routine; an engine call returns it */
    uint32_t ret;
    uint16_t key;
    uint8_t aligned;
    uint8_t protocolId;
    uint16_t msgIndex;
    AsnListLink overflowList;
    AsnBufferPool *pool;
    /* set by the application: where list items beyond the C array go (null: dropped) */
    AsnListAllocFn listAlloc;
    uint8_t reserved[8];
    const AsnDescriptor *lenOwner;
    uint32_t lenValue;
    uint32_t trapCount;
    CodecTrapRef **traps;
    uint32_t varCount;
    void *vars;
    uint16_t *wpCache;
    /* bit 0: the decode dropped content the value has no place for; never cleared by the library */
    uint8_t flags;
    uint8_t procedure[16];
    /* findings of the last whole-message decode */
    AsnDiagInfo diag;
    /* set by the application: non-zero byte = blank skipped unknown octets with 0x7E (aligned PER) */
    uint8_t *clearUnknown;
    CodecProtocol *protocols;
    CodecIgnoreIeList *ignoreIe;
    uint32_t tlvOptions;
    AsnLocalTag *berLocalTag;
};

/* ---- layout pins (LP64) ------------------------------------------------- */
#if defined(__LP64__) || defined(_LP64)
#define ASN_PIN(T, f, off) ASN_STATIC_ASSERT(offsetof(T, f) == (off), #T "." #f " offset")
#define ASN_SIZE(T, n) ASN_STATIC_ASSERT(sizeof(T) == (n), #T " size")
ASN_SIZE(AsnLocalTag, 16);
ASN_PIN(AsnLocalTag, tagClass, 8); ASN_PIN(AsnLocalTag, mode, 12);
#ifndef ASN_DDL_DEBUG
ASN_SIZE(AsnDescriptor, 96);
ASN_PIN(AsnDescriptor, enc, 80); ASN_PIN(AsnDescriptor, dec, 88);
ASN_SIZE(AsnCmMemberDesc, 24);
ASN_SIZE(AsnOtMemberDesc, 32);
ASN_SIZE(AsnTagMemberDesc, 64);
#endif
ASN_PIN(AsnDescriptor, attrs, 2); ASN_PIN(AsnDescriptor, limit, 4);
ASN_PIN(AsnDescriptor, memberCount, 6); ASN_PIN(AsnDescriptor, extNum, 8);
ASN_PIN(AsnDescriptor, info, 9); ASN_PIN(AsnDescriptor, csize, 16);
ASN_PIN(AsnDescriptor, members, 24); ASN_PIN(AsnDescriptor, trap, 32);
ASN_PIN(AsnDescriptor, lb, 40); ASN_PIN(AsnDescriptor, ub, 48);
ASN_PIN(AsnDescriptor, localTag, 56); ASN_PIN(AsnDescriptor, asn1Type, 72);
ASN_PIN(AsnCmMemberDesc, attrs, 8); ASN_PIN(AsnCmMemberDesc, pridx, 10);
ASN_PIN(AsnCmMemberDesc, offset, 16);
ASN_PIN(AsnOtMemberDesc, attrs, 8); ASN_PIN(AsnOtMemberDesc, ieId, 10);
ASN_PIN(AsnOtMemberDesc, critic, 12); ASN_PIN(AsnOtMemberDesc, mandatory, 13);
ASN_PIN(AsnOtMemberDesc, pridx, 14); ASN_PIN(AsnOtMemberDesc, mandMask, 16);
ASN_PIN(AsnOtMemberDesc, offset, 24);
ASN_PIN(AsnTagMemberDesc, pridx, 10); ASN_PIN(AsnTagMemberDesc, tagAttrs, 12);
ASN_PIN(AsnTagMemberDesc, tagLen, 14); ASN_PIN(AsnTagMemberDesc, lenLen, 15);
ASN_PIN(AsnTagMemberDesc, valLen, 16); ASN_PIN(AsnTagMemberDesc, lenMul, 17);
ASN_PIN(AsnTagMemberDesc, lenOffset, 18); ASN_PIN(AsnTagMemberDesc, whenNum, 20);
ASN_PIN(AsnTagMemberDesc, execNum, 22); ASN_PIN(AsnTagMemberDesc, tag, 24);
ASN_PIN(AsnTagMemberDesc, exportExpr, 32); ASN_PIN(AsnTagMemberDesc, whenExpr, 40);
ASN_PIN(AsnTagMemberDesc, execExpr, 48); ASN_PIN(AsnTagMemberDesc, offset, 56);
ASN_SIZE(AsnFtMemberDesc, 32); ASN_PIN(AsnFtMemberDesc, offset, 8); ASN_PIN(AsnFtMemberDesc, u, 16);
ASN_SIZE(AsnBerMemberDesc, 40);
ASN_PIN(AsnBerMemberDesc, offset, 8); ASN_PIN(AsnBerMemberDesc, choiceIdx, 16);
ASN_PIN(AsnBerMemberDesc, attrs, 20); ASN_PIN(AsnBerMemberDesc, pridx, 22);
ASN_PIN(AsnBerMemberDesc, localTag, 24);
ASN_SIZE(AsnExprDescriptor, 8); ASN_PIN(AsnExprDescriptor, u, 4);
ASN_SIZE(AsnBitStream, 24); ASN_PIN(AsnBitStream, buf, 8); ASN_PIN(AsnBitStream, bitPos, 16);
ASN_SIZE(AsnSystemHooks, 64);
ASN_SIZE(AsnProductVersion, 448);
ASN_SIZE(CodecPoolClass, 8);
ASN_SIZE(AsnBufferStats, 16);
ASN_SIZE(AsnOverflowRecord, 32);
ASN_SIZE(AsnBufferPool, 520);
ASN_PIN(AsnBufferPool, freeRecords, 8); ASN_PIN(AsnBufferPool, stats, 24);
ASN_PIN(AsnBufferPool, records, 40);
ASN_SIZE(AsnBufferHeader, 16);
ASN_SIZE(AsnIeRecord, 8); ASN_PIN(AsnIeRecord, bitPos, 4);
ASN_SIZE(AsnDiagInfo, 16); ASN_PIN(AsnDiagInfo, ieCount, 4); ASN_PIN(AsnDiagInfo, ies, 8);
ASN_SIZE(CodecIgnoreIe, 6);
ASN_SIZE(CodecIgnoreIeList, 770);
ASN_SIZE(CodecDiagResult, 16);
ASN_SIZE(CodecMsgEntry, 16); ASN_PIN(CodecMsgEntry, desc, 8);
ASN_SIZE(CodecProtocol, 80);
ASN_PIN(CodecProtocol, msgCount, 4); ASN_PIN(CodecProtocol, msgs, 8);
ASN_PIN(CodecProtocol, msgIndexOf, 32); ASN_PIN(CodecProtocol, alloc, 40);
ASN_PIN(CodecProtocol, free, 48); ASN_PIN(CodecProtocol, hook, 56);
ASN_PIN(CodecProtocol, diagMsgIndex, 64); ASN_PIN(CodecProtocol, buildDiag, 72);
ASN_SIZE(CodecCreateParam, 32);
ASN_PIN(CodecCreateParam, protocols, 8); ASN_PIN(CodecCreateParam, poolClasses, 24);
ASN_SIZE(AsnCtx, 192);
ASN_PIN(AsnCtx, scratch, 8); ASN_PIN(AsnCtx, ret, 12); ASN_PIN(AsnCtx, key, 16);
ASN_PIN(AsnCtx, aligned, 18); ASN_PIN(AsnCtx, protocolId, 19); ASN_PIN(AsnCtx, msgIndex, 20);
ASN_PIN(AsnCtx, overflowList, 24); ASN_PIN(AsnCtx, pool, 40); ASN_PIN(AsnCtx, listAlloc, 48);
ASN_PIN(AsnCtx, lenOwner, 64); ASN_PIN(AsnCtx, lenValue, 72); ASN_PIN(AsnCtx, trapCount, 76);
ASN_PIN(AsnCtx, traps, 80); ASN_PIN(AsnCtx, varCount, 88); ASN_PIN(AsnCtx, vars, 96);
ASN_PIN(AsnCtx, wpCache, 104); ASN_PIN(AsnCtx, flags, 112); ASN_PIN(AsnCtx, procedure, 113);
ASN_PIN(AsnCtx, diag, 136); ASN_PIN(AsnCtx, clearUnknown, 152); ASN_PIN(AsnCtx, protocols, 160);
ASN_PIN(AsnCtx, ignoreIe, 168); ASN_PIN(AsnCtx, tlvOptions, 176); ASN_PIN(AsnCtx, berLocalTag, 184);
#undef ASN_PIN
#undef ASN_SIZE
#endif

#ifdef __cplusplus
}
#endif

#include "asn_codec_api.h"

#endif /* ASN_CODEC_TYPES_H */
