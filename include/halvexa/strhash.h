/* StrHashTable: text keys (1..256 characters, case-sensitive) to one non-zero pointer-sized value
   each, in a fixed number of buckets. Every bucket is a ContainerList; released entries wait on a
   free list for reuse, so a table filled and emptied again does not go back to the heap.

   The bucket of a key of length n is ((s[0] + s[k] + s[2k] + s[3k] + s[n-1]) * n) mod the bucket
   count, with k = n / 4, characters read as signed bytes and 32-bit wrapping arithmetic. Stored
   tables and their users depend on this order: it must not change. */
#ifndef HALVEXA_STRHASH_H
#define HALVEXA_STRHASH_H

#include <halvexa/container.h>

HALVEXA_BEGIN_C

typedef struct StrHashTable StrHashTable;

#define STRHASH_MAX_KEY 256

typedef struct StrHashTableParams {
    uint16_t size;        /* sizeof(StrHashTableParams), 4 */
    uint16_t bucketCount; /* 1..65535 */
} StrHashTableParams;

HALVEXA_STATIC_ASSERT(sizeof(StrHashTableParams) == 4, "parameter record is 4 bytes");

/* One entry; StrHashTable_GetEntryAt hands it out so that the caller can read its key. */
typedef struct StrHashEntry {
    char key[STRHASH_MAX_KEY + 4]; /* the key as given, always followed by zero bytes */
    uint32_t keyLength;
    uint32_t hash;
    ContainerList* bucket;
    void* value;
} StrHashEntry;

/* 0; HX_E_INVALIDARG for a null argument, a size other than 4 or no buckets; HX_E_HASH_NOMEM
   when the table cannot be allocated. The previous content of *table is not looked at. */
HALVEXA_API HxResult StrHashTable_Create(StrHashTable** table, const StrHashTableParams* params);
/* Frees every entry record and list (never the values) and nulls *table. */
HALVEXA_API HxResult StrHashTable_Destroy(StrHashTable** table);
/* HX_E_INVALIDARG for a null value or a bad key length; HX_E_HASH_EXISTS for a present key;
   HX_E_HASH_NOMEM when a bucket list or an entry cannot be allocated. */
HALVEXA_API HxResult StrHashTable_Insert(StrHashTable* table, const char* key, void* value);
/* HX_E_HASH_NOTFOUND (and *value null) for an absent key. */
HALVEXA_API HxResult StrHashTable_Find(StrHashTable* table, const char* key, void** value);
/* HX_E_HASH_NOTFOUND when the key is not in its bucket, HX_E_HASH_NOMEM when its bucket has
   never held an entry. */
HALVEXA_API HxResult StrHashTable_Remove(StrHashTable* table, const char* key);
/* Removes some entry and hands out its value; HX_E_HASH_NOMEM when the table is empty. Callers
   drain a table with it before destroying the table. */
HALVEXA_API HxResult StrHashTable_TakeAny(StrHashTable* table, void** value);
/* The entry count, or -1 for a bad handle. */
HALVEXA_API int32_t StrHashTable_Count(StrHashTable* table);
/* The index-th entry (from 0) in bucket order, then list order within a bucket: not insertion
   order. HX_E_INDEX when index is not below the count. entry may be null. */
HALVEXA_API HxResult StrHashTable_GetEntryAt(StrHashTable* table, int32_t index, StrHashEntry** entry, void** value);
HALVEXA_API HxResult StrHashTable_GetAt(StrHashTable* table, int32_t index, void** value);

HALVEXA_END_C

#endif
