// Values between the caller's record image and the engine: binding parameters, defining the
// result columns, and copying a fetched row into the record.
#include <cstring>

#include <halvexa/str.h>

#include "db/sqltable_internal.h"

namespace {

bool IsScalar(uint16_t type)
{
    return type == DBMSI_TYPE_INT16 || type == DBMSI_TYPE_INT32 || type == DBMSI_TYPE_INT64 ||
           type == DBMSI_TYPE_UINT32;
}

bool IsText(uint16_t type)
{
    return type == DBMSI_TYPE_TEXT || type == DBMSI_TYPE_TEXT2 || type == DBMSI_TYPE_TEXT3;
}

template <typename T>
T PointerIn(const void* field)
{
    T p;
    std::memcpy(&p, field, sizeof p);
    return p;
}

HxResult BindText(SqlTable* t, DBMSStatement s, uint32_t n, const ColumnDescriptor& c, const char* field,
                  sqlb::BindUse use)
{
    auto bind = t->engine->bindParam;
    if (c.storage == SQL_STORAGE_INLINE) {
        if (use == sqlb::BindUse::Insert)
            return bind(s, n, c.type, static_cast<uint32_t>(c.length), field);
        return bind(s, n, use == sqlb::BindUse::Update ? DBMSI_TYPE_TEXT : c.type, 1, field);
    }
    if (c.storage != SQL_STORAGE_POINTER && c.storage != SQL_STORAGE_ENGINE)
        return HX_E_FAIL;
    const char* p = PointerIn<const char*>(field);
    if (use == sqlb::BindUse::Condition)
        return bind(s, n, c.type, 1, p);
    return bind(s, n, c.type, p ? static_cast<uint32_t>(std::strlen(p)) : 0, p);
}

HxResult BindBlob(SqlTable* t, DBMSStatement s, uint32_t n, const ColumnDescriptor& c, const char* field,
                  sqlb::BindUse use)
{
    auto bind = t->engine->bindParam;
    const uint8_t* data = nullptr;
    switch (use) {
    case sqlb::BindUse::Condition:
        return HX_E_FAIL;
    case sqlb::BindUse::Insert:
        if (c.storage == SQL_STORAGE_INLINE)
            return bind(s, n, DBMSI_TYPE_BLOB, static_cast<uint32_t>(c.length), field);
        break;
    case sqlb::BindUse::Update:
        if (c.storage == SQL_STORAGE_INLINE)
            return HX_E_FAIL;
        break;
    }
    // Storage 1 and 2 alike: the field holds a pointer to the length-prefixed data, for UPDATE
    // as for INSERT (reading the field itself as a length word would take the pointer's bytes).
    data = PointerIn<const uint8_t*>(field);
    if (!data)
        return bind(s, n, DBMSI_TYPE_BLOB, 0, nullptr);
    return bind(s, n, DBMSI_TYPE_BLOB, sqlb::ReadLength(t, data), data + 4);
}

}  // namespace

namespace sqlb {

uint32_t ReadLength(const SqlTable* t, const void* lengthWord)
{
    uint32_t n;
    std::memcpy(&n, lengthWord, sizeof n);
    return t->swapBlobLengths ? __builtin_bswap32(n) : n;
}

void WriteLength(const SqlTable* t, void* lengthWord, uint32_t length)
{
    uint32_t n = t->swapBlobLengths ? __builtin_bswap32(length) : length;
    std::memcpy(lengthWord, &n, sizeof n);
}

HxResult BindValue(SqlTable* t, DBMSStatement stmt, uint32_t number, const ColumnDescriptor& c, const void* record,
                   BindUse use)
{
    const char* field = static_cast<const char*>(record) + c.offset;
    if (IsScalar(c.type))
        return t->engine->bindParam(stmt, number, c.type, 1, field);
    if (IsText(c.type))
        return BindText(t, stmt, number, c, field, use);
    if (c.type == DBMSI_TYPE_BLOB)
        return BindBlob(t, stmt, number, c, field, use);
    return HX_E_FAIL;
}

HxResult DefineResults(SqlTable* t, void* record)
{
    t->fetchRecord = record;
    uint32_t number = 0;
    for (uint32_t i = 0; i < t->columnCount; ++i) {
        ColumnDescriptor& c = t->columns[i];
        if (!c.enabled)
            continue;
        c.textResult = nullptr;
        c.blobResult = nullptr;
        char* field = static_cast<char*>(record) + c.offset;
        void* target;
        if (IsScalar(c.type) || ((IsText(c.type) || c.type == DBMSI_TYPE_BLOB) && c.storage == SQL_STORAGE_ENGINE))
            target = field;
        else if (IsText(c.type))
            target = &c.textResult;
        else if (c.type == DBMSI_TYPE_BLOB)
            target = &c.blobResult;
        else
            return HX_E_FAIL;
        HxResult rc = t->engine->defineColumn(t->query, ++number, c.type, static_cast<uint32_t>(c.length), target);
        if (rc != HX_OK)
            return rc;
    }
    return HX_OK;
}

// Texts are cut to their field: a longer value in the file never writes past the record. A NULL
// value leaves an empty text (or zero bytes), not the previous row's.
static void CopyText(const ColumnDescriptor& c, char* field)
{
    char* target = c.storage == SQL_STORAGE_INLINE ? field : PointerIn<char*>(field);
    if (!target)
        return;
    const char* text = c.textResult ? c.textResult : "";
    if (c.length)
        Str_Copy(target, text, c.length);
    else if (c.storage == SQL_STORAGE_POINTER)
        std::strcpy(target, text);
}

static void CopyBlob(const SqlTable* t, const ColumnDescriptor& c, char* field)
{
    uint32_t n = c.blobResult ? ReadLength(t, c.blobResult) : 0;
    if (c.storage == SQL_STORAGE_INLINE) {
        size_t size = c.length;
        size_t take = n < size ? n : size;
        if (take)
            std::memcpy(field, c.blobResult + 4, take);
        std::memset(field + take, 0, size - take);
        return;
    }
    auto* target = PointerIn<uint8_t*>(field);
    if (!target)
        return;
    if (c.length >= 4 && n > c.length - 4)
        n = static_cast<uint32_t>(c.length - 4);
    WriteLength(t, target, n);
    if (n)
        std::memcpy(target + 4, c.blobResult + 4, n);
}

void CopyRow(SqlTable* t)
{
    char* record = static_cast<char*>(t->fetchRecord);
    if (!record)
        return;
    for (uint32_t i = 0; i < t->columnCount; ++i) {
        const ColumnDescriptor& c = t->columns[i];
        if (!c.enabled || c.storage == SQL_STORAGE_ENGINE)
            continue;
        if (IsText(c.type))
            CopyText(c, record + c.offset);
        else if (c.type == DBMSI_TYPE_BLOB)
            CopyBlob(t, c, record + c.offset);
    }
}

HxResult FinalizeWith(SqlTable* t, DBMSStatement* stmt, HxResult rc)
{
    if (*stmt)
        t->engine->finalize(stmt);
    *stmt = nullptr;
    return rc;
}

HxResult Run(SqlTable* t, DBMSStatement stmt, const std::string& text)
{
    HxResult rc = t->engine->prepare(stmt, text.c_str(), static_cast<uint32_t>(text.size()));
    if (rc == HX_OK)
        rc = t->engine->execute(stmt);
    return rc;
}

HxResult StartQuery(SqlTable* t, void* record, const std::string& text)
{
    HxResult rc = Run(t, t->query, text);
    if (rc == HX_OK)
        rc = DefineResults(t, record);
    if (rc == HX_OK)
        rc = t->engine->fetchFirst(t->query);
    if (HX_FAILED(rc))
        return rc;
    if (rc == HX_OK)
        CopyRow(t);
    t->queryState = 1;
    return rc;
}

}  // namespace sqlb
