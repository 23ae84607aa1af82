// StrHashTable: string keys to values in container-list buckets, with a free list of entries.
#include "common/strhash/strhash_key.h"

#include <halvexa/strhash.h>

#include <cstdlib>
#include <cstring>

struct StrHashTable {
    uint32_t magic;
    uint32_t bucketCount;
    ContainerList** buckets;  // bucketCount lists, in the same allocation; null until first used
    ContainerList* freeList;
    uint32_t entryCount;
};

namespace hx::strhash {
namespace {

// Bucket lists hold entries; the key is an entry's first field, so it compares as a C string.
int32_t CompareEntryWithKey(const void* entry, const void* key)
{
    int r = std::strcmp(static_cast<const char*>(entry), static_cast<const char*>(key));
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

HxResult NewList(ContainerList** list, ContainerList_CompareFn compare)
{
    ContainerListCreateArgs args = {sizeof args, CONTAINERLIST_KIND_LIST, compare};
    return ContainerList_Create(list, &args);
}

// Removes the item at the list's cursor and returns it, or null when the list is empty.
StrHashEntry* TakeCurrent(ContainerList* list)
{
    void* item = nullptr;
    if (ContainerList_Get(list, &item) != HX_OK || !item)
        return nullptr;
    ContainerList_Remove(list);
    return static_cast<StrHashEntry*>(item);
}

void FreeAll(ContainerList** list)
{
    while (StrHashEntry* e = TakeCurrent(*list))
        std::free(e);
    ContainerList_Destroy(list);
}

// Zero-filled entries go back to the free list; the heap takes them when the list cannot.
void Recycle(StrHashTable& t, StrHashEntry* e)
{
    std::memset(e, 0, sizeof *e);
    if (ContainerList_Add(t.freeList, e) != HX_OK)
        std::free(e);
}

void Release(StrHashTable& t, StrHashEntry* e)
{
    --t.entryCount;
    Recycle(t, e);
}

struct Lookup {
    uint32_t length = 0;
    uint32_t hash = 0;
    ContainerList** bucket = nullptr;
    StrHashEntry* entry = nullptr;  // found entry, or the new unlinked one for an insert
};

// Finds key in its bucket (making it the bucket's current item). With forInsert, a missing bucket
// list is created and a fresh entry is prepared for a key that is absent.
HxResult FindKey(StrHashTable& t, const char* key, bool forInsert, Lookup& l)
{
    l.length = KeyLength(key);
    if (l.length < 1 || l.length > STRHASH_MAX_KEY)
        return HX_E_INVALIDARG;
    l.hash = KeyHash(key, l.length);
    l.bucket = &t.buckets[l.hash % t.bucketCount];
    if (!*l.bucket) {
        if (!forInsert)
            return HX_E_HASH_NOMEM;
        if (NewList(l.bucket, CompareEntryWithKey) != HX_OK)
            return HX_E_HASH_NOMEM;
    }
    void* found = nullptr;
    if (ContainerList_Find(*l.bucket, key, &found) == HX_OK && found) {
        l.entry = static_cast<StrHashEntry*>(found);
        return forInsert ? HX_E_HASH_EXISTS : HX_OK;
    }
    if (!forInsert)
        return HX_E_HASH_NOTFOUND;
    StrHashEntry* e = TakeCurrent(t.freeList);
    if (!e)
        e = static_cast<StrHashEntry*>(ZeroAlloc(sizeof(StrHashEntry)));
    if (!e)
        return HX_E_HASH_NOMEM;
    std::memcpy(e->key, key, l.length);
    e->keyLength = l.length;
    e->hash = l.hash;
    e->bucket = *l.bucket;
    l.entry = e;
    return HX_OK;
}

HxResult Open(StrHashTable* table)
{
    return Handle_Check(table, HX_MAGIC_STRHASHTABLE);
}

}  // namespace
}  // namespace hx::strhash

using namespace hx::strhash;

extern "C" {

HxResult StrHashTable_Create(StrHashTable** table, const StrHashTableParams* params)
{
    if (!table || !params || params->size != sizeof(StrHashTableParams) || params->bucketCount == 0)
        return HX_E_INVALIDARG;
    size_t bytes = sizeof(StrHashTable) + sizeof(ContainerList*) * params->bucketCount;
    auto* t = static_cast<StrHashTable*>(ZeroAlloc(bytes));
    if (!t)
        return HX_E_HASH_NOMEM;
    HxResult rc = NewList(&t->freeList, nullptr);
    if (rc != HX_OK) {
        std::free(t);
        return rc;
    }
    t->magic = HX_MAGIC_STRHASHTABLE;
    t->bucketCount = params->bucketCount;
    t->buckets = reinterpret_cast<ContainerList**>(t + 1);
    *table = t;
    return HX_OK;
}

HxResult StrHashTable_Destroy(StrHashTable** table)
{
    if (!table)
        return HX_E_INVALIDARG;
    HxResult rc = Open(*table);
    if (rc != HX_OK)
        return rc;
    StrHashTable* t = *table;
    FreeAll(&t->freeList);
    for (uint32_t i = 0; i < t->bucketCount; ++i)
        if (t->buckets[i])
            FreeAll(&t->buckets[i]);
    t->magic = 0;
    std::free(t);
    *table = nullptr;
    return HX_OK;
}

HxResult StrHashTable_Insert(StrHashTable* table, const char* key, void* value)
{
    HxResult rc = Open(table);
    if (rc != HX_OK)
        return rc;
    if (!value)
        return HX_E_INVALIDARG;
    Lookup l;
    rc = FindKey(*table, key, true, l);
    if (rc != HX_OK)
        return rc;
    l.entry->value = value;
    rc = ContainerList_Add(*l.bucket, l.entry);
    if (rc != HX_OK) {
        Recycle(*table, l.entry);
        return rc;
    }
    ++table->entryCount;
    return HX_OK;
}

HxResult StrHashTable_Find(StrHashTable* table, const char* key, void** value)
{
    HxResult rc = Open(table);
    if (rc != HX_OK)
        return rc;
    if (!value)
        return HX_E_INVALIDARG;
    *value = nullptr;
    Lookup l;
    rc = FindKey(*table, key, false, l);
    if (rc == HX_E_HASH_NOMEM)
        return HX_E_HASH_NOTFOUND;
    if (rc != HX_OK)
        return rc;
    *value = l.entry->value;
    return HX_OK;
}

HxResult StrHashTable_Remove(StrHashTable* table, const char* key)
{
    HxResult rc = Open(table);
    if (rc != HX_OK)
        return rc;
    Lookup l;
    rc = FindKey(*table, key, false, l);
    if (rc != HX_OK)
        return rc;
    rc = ContainerList_Remove(*l.bucket);
    if (rc != HX_OK)
        return rc;
    Release(*table, l.entry);
    return HX_OK;
}

HxResult StrHashTable_TakeAny(StrHashTable* table, void** value)
{
    HxResult rc = Open(table);
    if (rc != HX_OK)
        return rc;
    if (!value)
        return HX_E_INVALIDARG;
    *value = nullptr;
    for (uint32_t i = 0; i < table->bucketCount; ++i) {
        if (!table->buckets[i])
            continue;
        StrHashEntry* e = TakeCurrent(table->buckets[i]);
        if (!e)
            continue;
        *value = e->value;
        Release(*table, e);
        return HX_OK;
    }
    return HX_E_HASH_NOMEM;
}

int32_t StrHashTable_Count(StrHashTable* table)
{
    if (Open(table) != HX_OK)
        return -1;
    return static_cast<int32_t>(table->entryCount);
}

HxResult StrHashTable_GetEntryAt(StrHashTable* table, int32_t index, StrHashEntry** entry, void** value)
{
    HxResult rc = Open(table);
    if (rc != HX_OK)
        return rc;
    if (!value)
        return HX_E_INVALIDARG;
    *value = nullptr;
    if (entry)
        *entry = nullptr;
    if (index < 0 || static_cast<uint32_t>(index) >= table->entryCount)
        return HX_E_INDEX;
    int32_t seen = 0;
    for (uint32_t i = 0; i < table->bucketCount; ++i) {
        ContainerList* list = table->buckets[i];
        void* item = nullptr;
        if (!list || ContainerList_GetAt(list, 1, &item) != HX_OK)
            continue;
        for (; item; ContainerList_Next(list, &item), ++seen) {
            if (seen == index) {
                auto* e = static_cast<StrHashEntry*>(item);
                *value = e->value;
                if (entry)
                    *entry = e;
                return HX_OK;
            }
        }
    }
    return HX_E_HASH_NOMEM;
}

HxResult StrHashTable_GetAt(StrHashTable* table, int32_t index, void** value)
{
    return StrHashTable_GetEntryAt(table, index, nullptr, value);
}

}  // extern "C"
