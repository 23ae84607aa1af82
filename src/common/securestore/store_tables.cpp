// The four tables of a store and the name rules of their keys.
#include <cstdlib>

#include "common/securestore/store_internal.h"

namespace hx::secrsav {

namespace {

void drain(StrHashTable* table, size_t recordSize)
{
    if (!table)
        return;
    void* value = nullptr;
    while (StrHashTable_TakeAny(table, &value) == HX_OK) {
        Wipe(value, recordSize);
        std::free(value);
    }
}

}  // namespace

HxResult CreateTables(SecrSavStore* s)
{
    StrHashTableParams params{sizeof(StrHashTableParams), kTableLimit};
    StrHashTable** tables[] = {&s->accounts, &s->nodes, &s->recordsA, &s->recordsB};
    for (StrHashTable** t : tables) {
        if (*t)
            continue;
        HxResult rc = StrHashTable_Create(t, &params);
        if (rc != HX_OK)
            return rc;
    }
    return HX_OK;
}

void EmptyTables(SecrSavStore* s)
{
    drain(s->accounts, sizeof(Account));
    drain(s->nodes, sizeof(SecrSavNode));
    drain(s->recordsA, sizeof(SecrSavRecord));
    drain(s->recordsB, sizeof(SecrSavRecord));
}

void DestroyTables(SecrSavStore* s)
{
    EmptyTables(s);
    StrHashTable** tables[] = {&s->accounts, &s->nodes, &s->recordsA, &s->recordsB};
    for (StrHashTable** t : tables)
        if (*t)
            StrHashTable_Destroy(t);
}

HxResult CountEntries(StrHashTable* table, uint32_t* count, HxResult failed)
{
    int32_t n = StrHashTable_Count(table);
    *count = n < 0 ? 0 : static_cast<uint32_t>(n);
    return n < 0 ? failed : HX_OK;
}

bool NameHasSlash(const char* name)
{
    return std::strchr(name, '/') != nullptr;
}

}  // namespace hx::secrsav
