// Attribute records of tables A and B: kept and returned whole.
#include <cstdlib>

#include "common/securestore/store_internal.h"

namespace hx::secrsav {

namespace {

HxResult checkRecordName(const char* name)
{
    if (!name || !name[0] || strnlen(name, 65) > 64)
        return HX_E_SECRSAV_RECORDNAME;
    return NameHasSlash(name) ? HX_E_SECRSAV_RECORDSLASH : HX_OK;
}

HxResult checkRecord(const SecrSavRecord* rec)
{
    if (!rec || rec->size != sizeof(SecrSavRecord))
        return HX_E_INVALIDARG;
    return checkRecordName(rec->name);
}

SecrSavRecord* findRecord(StrHashTable* table, const char* name)
{
    void* value = nullptr;
    return StrHashTable_Find(table, name, &value) == HX_OK ? static_cast<SecrSavRecord*>(value) : nullptr;
}

SecrSavRecord* copyOf(const SecrSavRecord* rec)
{
    auto* r = static_cast<SecrSavRecord*>(ZeroAlloc(sizeof(SecrSavRecord)));
    if (r)
        *r = *rec;
    return r;
}

}  // namespace

HxResult AddRecord(SecrSavStore* s, StrHashTable* SecrSavStore::*table, const SecrSavRecord* rec)
{
    HxResult rc = checkRecord(rec);
    if (rc != HX_OK)
        return rc;
    Guard guard(s);
    StrHashTable* t = s->*table;
    if (findRecord(t, rec->name))
        return HX_E_SECRSAV_RECORDEXISTS;
    int32_t count = StrHashTable_Count(t);
    if (count < 0)
        return HX_E_SECRSAV_RECORDCOUNT;
    if (count >= kTableLimit)
        return HX_E_SECRSAV_RECORDSFULL;
    SecrSavRecord* r = copyOf(rec);
    if (!r)
        return HX_E_NOMEM;
    rc = StrHashTable_Insert(t, r->name, r);
    if (rc != HX_OK)
        std::free(r);
    return rc;
}

HxResult DeleteRecord(SecrSavStore* s, StrHashTable* SecrSavStore::*table, const char* name)
{
    HxResult rc = checkRecordName(name);
    if (rc != HX_OK)
        return rc;
    Guard guard(s);
    SecrSavRecord* r = findRecord(s->*table, name);
    if (!r)
        return HX_E_SECRSAV_NORECORD;
    StrHashTable_Remove(s->*table, r->name);
    std::free(r);
    return HX_OK;
}

HxResult SetRecord(SecrSavStore* s, StrHashTable* SecrSavStore::*table, const SecrSavRecord* rec)
{
    HxResult rc = checkRecord(rec);
    if (rc != HX_OK)
        return rc;
    Guard guard(s);
    SecrSavRecord* old = findRecord(s->*table, rec->name);
    if (!old)
        return HX_E_SECRSAV_NORECORD;
    *old = *rec;  // same name, same entry: replaced in place
    return HX_OK;
}

HxResult ListRecords(SecrSavStore* s, StrHashTable* SecrSavStore::*table, SecrSavRecord* out, uint32_t count)
{
    if (!out && count)
        return HX_E_INVALIDARG;
    Guard guard(s);
    return ListEntries<SecrSavRecord>(s->*table, out, count, HX_E_SECRSAV_NORECORD,
                                      [](const SecrSavRecord& r, SecrSavRecord* copy) {
                                          *copy = r;
                                          return HX_OK;
                                      });
}

HxResult GetRecordCount(SecrSavStore* s, StrHashTable* SecrSavStore::*table, uint32_t* count)
{
    if (!count)
        return HX_E_INVALIDARG;
    Guard guard(s);
    return CountEntries(s->*table, count, HX_E_SECRSAV_RECORDCOUNT);
}

HxResult GetRecord(SecrSavStore* s, StrHashTable* SecrSavStore::*table, const char* name, SecrSavRecord* out)
{
    if (!out || out->size != sizeof(SecrSavRecord))
        return HX_E_INVALIDARG;
    HxResult rc = checkRecordName(name);
    if (rc != HX_OK)
        return rc;
    Guard guard(s);
    SecrSavRecord* r = findRecord(s->*table, name);
    if (!r)
        return HX_E_SECRSAV_NORECORD;
    *out = *r;
    return HX_OK;
}

}  // namespace hx::secrsav
