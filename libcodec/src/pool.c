/* Buffer pool: power-of-two classes in one boot block plus tracked overflow buffers. */
#include "asn_codec_types.h"
#include "safe_mem.h"

/* Each pooled or overflow buffer starts with a header, and callers receive the address just past
   it. */
#define HDR sizeof(AsnBufferHeader)

static AsnBufferHeader **heads(AsnBufferPool *pool)
{
    /* The free-list heads, one per class, sit directly after the pool struct inside the same
       block; 8 bytes per class are reserved for them when the total size is computed. */
    return (AsnBufferHeader **)(void *)((uint8_t *)pool + sizeof(AsnBufferPool));
}

static void list_init(AsnListLink *h)
{
    /* The lists are circular and doubly linked around a sentinel, so an empty list points to
       itself. */
    h->next = h->prev = h;
}

static void list_append(AsnListLink *h, AsnListLink *e)
{
    e->prev = h->prev;
    e->next = h;
    h->prev->next = e;
    h->prev = e;
}

static void list_unlink(AsnListLink *e)
{
    e->prev->next = e->next;
    e->next->prev = e->prev;
    /* An unlinked entry is made to point to itself. */
    e->next = e->prev = e;
}

AsnBufferPool *AsnCreateBufferPool(const CodecPoolClass *classes, uint32_t count)
{
    /* The block is laid out as the pool struct, then the heads, then each class's buffers back to
       back, each one a header followed by size bytes. */
    uint64_t total = sizeof(AsnBufferPool) + 8u * (uint64_t)count;
    for (uint32_t k = 0; k < count; k++) {
        /* Requests are mapped to class k by 64 x 2^k: a smaller class would
         * hand out buffers shorter than the request. */
        if (classes[k].count == 0 || k >= 26 || classes[k].size < (64u << k)) return NULL;
        total += ((uint64_t)classes[k].size + HDR) * classes[k].count;
    }
    if (total > SIZE_MAX / 2) return NULL;
    AsnBufferPool *pool = (AsnBufferPool *)AsnBootMalloc((size_t)total);
    if (pool == NULL) return NULL;
    if (asn_fill(pool, (size_t)total, 0, sizeof(AsnBufferPool) + 8u * (size_t)count)) {
        AsnBootFree(pool);
        return NULL;
    }
    AsnBufferHeader **head = heads(pool);
    uint8_t *p = (uint8_t *)(head + count);
    for (uint32_t k = 0; k < count; k++) {
        /* Each class's buffers are chained through link into a free list that ends in NULL. owner
           is NULL while a buffer is free. */
        head[k] = (AsnBufferHeader *)(void *)p;
        for (uint32_t i = 0; i < classes[k].count; i++) {
            AsnBufferHeader *h = (AsnBufferHeader *)(void *)p;
            p += HDR + classes[k].size;
            h->owner = NULL;
            h->link = (i + 1u < classes[k].count) ? (void *)p : NULL;
        }
    }
    list_init(&pool->freeRecords);
    for (uint32_t i = 0; i < ASN_POOL_OVERFLOW_RECORDS; i++) {
        pool->records[i].marked = 0;
        pool->records[i].block = NULL;
        list_append(&pool->freeRecords, &pool->records[i].link);
    }
    pool->classCount = count;
    /* Requests larger than the last class size go straight to overflow. */
    pool->maxSize = count ? classes[count - 1].size : 0;
    return pool;
}

void AsnDestroyBufferPool(AsnBufferPool *pool)
{
    if (pool) AsnBootFree(pool);
}

static AsnOverflowRecord *record_of(AsnListLink *l)
{
    return (AsnOverflowRecord *)(void *)((uint8_t *)l - offsetof(AsnOverflowRecord, link));
}

static void *overflow_alloc(AsnBufferPool *pool, uint32_t size)
{
    /* Overflow buffers are limited to ASN_POOL_OVERFLOW_RECORDS; with no free record left the
       request fails even if the heap has room. */
    if (pool->freeRecords.prev == &pool->freeRecords) return NULL;
    AsnOverflowRecord *rec = record_of(pool->freeRecords.prev);
    AsnBufferHeader *h = (AsnBufferHeader *)AsnMalloc((size_t)size + HDR);
    if (h == NULL) return NULL;
    rec->block = h;
    /* A NULL owner marks an overflow buffer, and link points back to its record so AsnFreeBuffer
       can find it. */
    h->owner = NULL;
    h->link = rec;
    list_unlink(&rec->link);
    return h + 1;
}

void *AsnAllocBuffer(AsnBufferPool *pool, uint32_t size)
{
    if (pool == NULL || size == 0) return NULL;
    if (size > pool->maxSize) return overflow_alloc(pool, size);
    uint32_t k = 0;
    /* Class k holds requests of up to 64<<k bytes: 100 gives k=1 (clz(99)=25, 32-25-6) and 129
       gives k=2. When a class is empty, the search moves to larger classes and records each miss. */
    if (size > 64) k = 32u - (uint32_t)__builtin_clz(size - 1u) - 6u;
    AsnBufferHeader **head = heads(pool);
    for (; k < pool->classCount; k++) {
        AsnBufferHeader *h = head[k];
        if (h) {
            head[k] = (AsnBufferHeader *)h->link;
            /* owner remembers the head slot so that freeing pushes the buffer back onto its own
               class. */
            h->owner = &head[k];
            h->link = NULL;
            return h + 1;
        }
        pool->stats.missRing[pool->stats.missCount % 8u] = (uint8_t)k;
        pool->stats.missCount++;
        pool->stats.missed = 1;
    }
    return overflow_alloc(pool, size);
}

static void release_overflow(AsnBufferPool *pool, AsnOverflowRecord *rec)
{
    list_append(&pool->freeRecords, &rec->link);
    AsnFree(rec->block);
    rec->marked = 0;
    rec->block = NULL;
}

void AsnFreeBuffer(AsnBufferPool *pool, void *ptr)
{
    if (pool == NULL || ptr == NULL) return;
    AsnBufferHeader *h = (AsnBufferHeader *)ptr - 1;
    if (h->owner) {
        AsnBufferHeader **head = (AsnBufferHeader **)h->owner;
        h->link = *head;
        *head = h;
        h->owner = NULL;
    } else {
        release_overflow(pool, (AsnOverflowRecord *)h->link);
    }
}

/* Scanning is two-phase: an overflow record still in use is marked on one scan and freed on the
   next. Any overflow buffer still allocated at two consecutive scans is therefore released. */
void AsnScanBufferPool(AsnBufferPool *pool)
{
    if (pool == NULL) return;
    pool->stats.missed = 0;
    for (uint32_t i = 0; i < ASN_POOL_OVERFLOW_RECORDS; i++) {
        AsnOverflowRecord *rec = &pool->records[i];
        if (rec->block == NULL) continue;
        if (rec->marked) {
            pool->stats.released++;
            release_overflow(pool, rec);
        } else {
            rec->marked = 1;
        }
    }
}

AsnBufferStats *AsnGetBufferStats(AsnBufferPool *pool)
{
    return pool ? &pool->stats : NULL;
}
