// StrHashTable: string keys to values in container-list buckets, with a free list of entries.
// The buckets and the cursors of their lists decide the order callers see; an index on the whole
// key finds an entry's node without walking its list, and then moves the list's cursor exactly as
// a search of the list would have.
#include "common/strhash/strhash_index.h"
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
    hx::strhash::Index index;
    uint32_t firstUsed;  // no bucket below it holds an entry
    // Where the last walk by index stopped, so that a walk by ascending index goes on from there.
    // Valid only while no other operation has moved a list's cursor since.
    bool walkValid;
    int32_t walkIndex;
    uint32_t walkBucket;
};

namespace hx::strhash {
namespace {

// Bucket lists hold entries; the key is an entry's first field, so it compares as a C string.
int32_t CompareEntryWithKey(const void* entry, const void* key)
{
    int r = std::strcmp(static_cast<const char*>(entry), static_cast<const char*>(key));
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// Every item of the table's lists is a Record, which carries its own node.
void* NodeOfRecord(size_t, void* item)
{
    hx::container::Node* node = &static_cast<Record*>(item)->node;
    std::memset(node, 0, sizeof *node);
    return node;
}

void KeepNode(void*) {}

HxResult NewList(ContainerList** list, ContainerList_CompareFn compare)
{
    ContainerListCreateArgs args = {sizeof args, CONTAINERLIST_KIND_LIST, compare};
    HxResult rc = ContainerList_Create(list, &args);
    if (rc == HX_OK)
        hx::container::UseNodeStorage(*list, NodeOfRecord, KeepNode);
    return rc;
}

// Removes the item at the list's cursor and returns it, or null when the list is empty.
Record* TakeCurrent(ContainerList* list)
{
    void* item = nullptr;
    if (ContainerList_Get(list, &item) != HX_OK || !item)
        return nullptr;
    ContainerList_Remove(list);
    return static_cast<Record*>(item);
}

// Frees every record of a list, and the list. Each node lives in its record, so the chain is
// followed to its end as the records go and the list is then told it has none left.
void FreeAll(ContainerList** list)
{
    for (hx::container::Node* n = hx::container::HeadNode(*list); n;) {
        hx::container::Node* next = n->next;
        std::free(n->item);
        n = next;
    }
    hx::container::ForgetNodes(*list);
    ContainerList_Destroy(list);
}

// Zero-filled entries go back to the free list; the heap takes them when the list cannot.
void Recycle(StrHashTable& t, Record* r)
{
    std::memset(r, 0, sizeof *r);
    if (ContainerList_Add(t.freeList, r) != HX_OK)
        std::free(r);
}

// An entry that has left its bucket list leaves the index and the count too.
void Release(StrHashTable& t, Record* r)
{
    IndexDrop(t.index, r);
    --t.entryCount;
    Recycle(t, r);
}

struct Lookup {
    uint32_t length = 0;
    uint32_t hash = 0;
    uint64_t fullHash = 0;
    ContainerList** bucket = nullptr;  // set only for an absent key
    Record* record = nullptr;  // found entry, or the new unlinked one for an insert
    void* value = nullptr;     // of a found entry
};

// Finds key in its bucket, making it the bucket's current item as the list's own search does.
// With forInsert, a missing bucket list is created and a fresh entry is prepared for a key that is
// absent. A key that is present is found through the index; only an absent one needs its bucket.
HxResult FindKey(StrHashTable& t, const char* key, bool forInsert, Lookup& l)
{
    t.walkValid = false;
    l.length = KeyLength(key);
    if (l.length < 1 || l.length > STRHASH_MAX_KEY)
        return HX_E_INVALIDARG;
    l.fullHash = FullHash(key, l.length);
    if (const Index::Slot* found = IndexFind(t.index, key, l.length, l.fullHash)) {
        hx::container::MoveCurrent(found->list, &found->record->node);
        l.record = found->record;
        l.value = found->value;
        return forInsert ? HX_E_HASH_EXISTS : HX_OK;
    }
    l.hash = KeyHash(key, l.length);
    l.bucket = &t.buckets[l.hash % t.bucketCount];
    if (!*l.bucket) {
        if (!forInsert)
            return HX_E_HASH_NOMEM;
        if (NewList(l.bucket, CompareEntryWithKey) != HX_OK)
            return HX_E_HASH_NOMEM;
    }
    if (!forInsert)
        return HX_E_HASH_NOTFOUND;
    if (!IndexReady(t.index))
        return HX_E_HASH_NOMEM;
    Record* r = TakeCurrent(t.freeList);
    if (!r)
        r = static_cast<Record*>(ZeroAlloc(sizeof(Record)));
    if (!r)
        return HX_E_HASH_NOMEM;
    std::memcpy(r->entry.key, key, l.length);
    r->entry.keyLength = l.length;
    r->entry.hash = l.hash;
    r->entry.bucket = *l.bucket;
    l.record = r;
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
    t->firstUsed = t->bucketCount;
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
    IndexFree(t->index);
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
    l.record->entry.value = value;
    rc = ContainerList_Add(*l.bucket, l.record);
    if (rc != HX_OK) {
        Recycle(*table, l.record);
        return rc;
    }
    IndexAdd(table->index, l.record, l.fullHash, (*l.bucket)->container);
    ++table->entryCount;
    uint32_t b = static_cast<uint32_t>(l.bucket - table->buckets);
    if (b < table->firstUsed)
        table->firstUsed = b;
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
    *value = l.value;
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
    rc = ContainerList_Remove(l.record->entry.bucket);
    if (rc != HX_OK)
        return rc;
    Release(*table, l.record);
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
    table->walkValid = false;
    for (uint32_t i = table->firstUsed; i < table->bucketCount; ++i) {
        if (!table->buckets[i])
            continue;
        Record* r = TakeCurrent(table->buckets[i]);
        if (!r)
            continue;
        table->firstUsed = i;
        *value = r->entry.value;
        Release(*table, r);
        return HX_OK;
    }
    table->firstUsed = table->bucketCount;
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
    // A walk from bucket 0 leaves every list it passes with its cursor on the tail and stops on
    // the index-th entry. When no cursor has moved since the last walk and this one goes further,
    // everything before that walk's stop is already as a walk from 0 would leave it: go on there.
    bool resume = table->walkValid && index >= table->walkIndex;
    int32_t seen = resume ? table->walkIndex : 0;
    uint32_t start = resume ? table->walkBucket : table->firstUsed;
    table->walkValid = false;
    for (uint32_t i = start; i < table->bucketCount; ++i) {
        ContainerList* list = table->buckets[i];
        void* item = nullptr;
        if (resume && i == start)
            item = hx::container::CurrentNode(list)->item;
        else if (!list || ContainerList_GetAt(list, 1, &item) != HX_OK)
            continue;
        for (; item; ContainerList_Next(list, &item), ++seen) {
            if (seen == index) {
                auto* e = static_cast<StrHashEntry*>(item);
                *value = e->value;
                if (entry)
                    *entry = e;
                table->walkValid = true;
                table->walkIndex = index;
                table->walkBucket = i;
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
