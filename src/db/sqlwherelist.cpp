// Condition lists: equalities of a table's columns with the fields of a value record, bound as
// parameters and joined by AND or OR, optionally combined with a constant base text.
#include <cstdlib>
#include <cstring>
#include <new>

#include <halvexa/str.h>

#include "db/sqltable_internal.h"

namespace {

HxResult Check(SqlWhereList* list)
{
    HxResult rc = Handle_Check(list, HX_MAGIC_SQLWHERELIST);
    if (rc != HX_OK)
        return rc;
    return Handle_Check(list->table, HX_MAGIC_SQLTABLE);
}

void SetEvery(SqlWhereList* list, uint32_t flag)
{
    for (uint32_t i = 0; i < list->count; ++i)
        list->flags[i] = flag;
}

HxResult Conditions(SqlWhereList* list, DBMSStatement stmt, uint32_t number, std::string& out)
{
    SqlTable* t = list->table;
    const char* joiner = list->combination == 2 ? " OR " : " AND ";
    uint32_t count = list->count < t->columnCount ? list->count : t->columnCount;
    for (uint32_t i = 0; i < count; ++i) {
        if (!list->flags[i])
            continue;
        const ColumnDescriptor& c = t->columns[i];
        if (!out.empty())
            out += joiner;
        out += std::string(c.name) + " = " + sqlb::FormatParam(t->engine->paramPattern, number);
        HxResult rc = sqlb::BindValue(t, stmt, number, c, list->valueRecord, sqlb::BindUse::Condition);
        if (rc != HX_OK)
            return rc;
        ++number;
    }
    return HX_OK;
}

}  // namespace

extern "C" {

HxResult SqlWhereList_Create(SqlWhereList** out, SqlTable* table, const void* valueRecord, const char* baseText,
                             uint32_t combination)
{
    if (!out)
        return HX_E_INVALIDARG;
    HxResult rc = Handle_Check(table, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    auto* list = static_cast<SqlWhereList*>(ZeroAlloc(sizeof(SqlWhereList)));
    if (!list)
        return HX_E_SQL_NOMEM;
    list->baseText = baseText ? strdup(baseText) : static_cast<char*>(ZeroAlloc(SQL_TEXT_MAX + 1));
    list->flags = static_cast<uint32_t*>(std::calloc(table->columnCount ? table->columnCount : 1, sizeof(uint32_t)));
    if (!list->baseText || !list->flags) {
        std::free(list->baseText);
        std::free(list->flags);
        std::free(list);
        return HX_E_SQL_NOMEM;
    }
    list->magic = HX_MAGIC_SQLWHERELIST;
    list->build = SqlWhereList_Build;
    list->tail = SqlWhereList_SetSuffix;
    list->valueRecord = valueRecord;
    list->table = table;
    list->combination = combination;
    list->count = table->columnCount;
    for (uint32_t i = 0; i < list->count; ++i)
        list->flags[i] = table->columns[i].enabled;
    *out = list;
    return HX_OK;
}

HxResult SqlWhereList_Free(SqlWhereList** list)
{
    if (!list)
        return HX_E_INVALIDARG;
    HxResult rc = Handle_Check(*list, HX_MAGIC_SQLWHERELIST);
    if (rc != HX_OK)
        return rc;
    std::free((*list)->flags);
    std::free((*list)->baseText);
    (*list)->magic = 0;
    std::free(*list);
    *list = nullptr;
    return HX_OK;
}

HxResult SqlWhereList_SetAll(SqlWhereList* list, uint32_t flag)
{
    HxResult rc = Handle_Check(list, HX_MAGIC_SQLWHERELIST);
    if (rc != HX_OK)
        return rc;
    SetEvery(list, flag);
    return HX_OK;
}

HxResult SqlWhereList_Clear(SqlWhereList* list, uint32_t flag)
{
    return SqlWhereList_SetAll(list, flag);
}

HxResult SqlWhereList_SetCondition(SqlWhereList* list, const char* name, uint32_t index, uint32_t flag,
                                   uint32_t reset)
{
    HxResult rc = Check(list);
    if (rc != HX_OK)
        return rc;
    if (reset == 1)
        SetEvery(list, flag != 1);
    if (name) {
        try {
            rc = SqlTable_FindColumn(list->table, sqlb::LookupName(list->table, name).c_str(), &index);
        } catch (const std::bad_alloc&) {
            return HX_E_SQL_NOMEM;
        }
        if (rc != HX_OK)
            return rc;
    }
    if (index >= list->count)
        return HX_E_INVALIDARG;
    list->flags[index] = flag;
    return HX_OK;
}

HxResult SqlWhereList_AddByNames(SqlWhereList* list, const char* names, uint32_t flag, uint32_t reset)
{
    HxResult rc = Check(list);
    if (rc != HX_OK)
        return rc;
    if (!names || std::strlen(names) > SQL_NAMES_MAX)
        return HX_E_INVALIDARG;
    if (reset == 1)
        SetEvery(list, flag == 0 ? 1 : 0);
    char copy[SQL_NAMES_MAX + 1];
    Str_Copy(copy, names, sizeof copy);
    char* save = nullptr;
    for (char* name = strtok_r(copy, "|", &save); rc == HX_OK && name; name = strtok_r(nullptr, "|", &save))
        rc = SqlWhereList_SetCondition(list, name, 0, flag, 0);
    return rc;
}

HxResult SqlWhereList_SetSuffix(SqlWhereList* list, const char* text)
{
    HxResult rc = Handle_Check(list, HX_MAGIC_SQLWHERELIST);
    if (rc != HX_OK)
        return rc;
    if (!text || std::strlen(text) > SQL_TEXT_MAX)
        return HX_E_INVALIDARG;
    Str_Copy(list->tailText, text, sizeof list->tailText);
    return HX_OK;
}

HxResult SqlWhereList_SetLimit(SqlWhereList* list, uint32_t n)
{
    HxResult rc = Handle_Check(list, HX_MAGIC_SQLWHERELIST);
    if (rc != HX_OK)
        return rc;
    if (n != 0)
        Str_Format(list->limitText, sizeof list->limitText, " LIMIT %u", n);
    return HX_OK;
}

HxResult SqlWhereList_Build(SqlWhereList* list, DBMSStatement statement, char** text, uint32_t firstParam)
{
    HxResult rc = Check(list);
    if (rc != HX_OK)
        return rc;
    if (!text)
        return HX_E_INVALIDARG;
    try {
        std::string result;
        const std::string base = list->baseText;
        if (!list->valueRecord) {
            result = base;
        } else {
            std::string conditions;
            rc = Conditions(list, statement, firstParam, conditions);
            if (rc != HX_OK)
                return rc;
            if (base.empty())
                result = conditions;
            else if (conditions.empty())
                result = base;
            else
                result = sqlb::Format(" (%s) %s (%s)", conditions.c_str(), list->combination == 2 ? "OR" : "AND",
                                      base.c_str());
        }
        *text = strdup(result.c_str());
        return *text ? HX_OK : HX_E_SQL_NOMEM;
    } catch (const std::bad_alloc&) {
        return HX_E_SQL_NOMEM;
    }
}

}  // extern "C"
