// INSERT, SELECT with its fetches, aggregates, UPDATE and DELETE built from a bound table object.
// Names come from the descriptors; every value is a bound parameter.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <halvexa/str.h>

#include "db/sqltable_internal.h"

namespace {

HxResult CheckWrite(SqlTable* t)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (t->option)
        return HX_E_SQL_READONLY;
    return HX_OK;
}

HxResult InsertRow(SqlTable* t, const void* record, const char* keyColumn, int64_t* key)
{
    DBMSInterfaceTable* e = t->engine;
    DBMSStatement stmt = nullptr;
    HxResult rc = e->newStatement(t->connection, &stmt);
    if (rc != HX_OK)
        return rc;
    std::string text = sqlb::Format("%s %s (", "INSERT INTO", t->tableName);
    sqlb::ValuesList values(e->valuesPattern, " VALUES(");
    bool first = true;
    int64_t reserved = 0;
    if (keyColumn && e->reserveKey && e->reserveKey(t->connection, t->tableName, keyColumn, &reserved) == HX_OK) {
        text += t->quoteIdentifiers ? sqlb::QuoteName(keyColumn) : std::string(keyColumn);
        values.Append(std::to_string(static_cast<int>(reserved)));
        first = false;
    }
    uint32_t number = 0;
    for (uint32_t i = 0; i < t->columnCount; ++i) {
        const ColumnDescriptor& c = t->columns[i];
        if (!c.enabled)
            continue;
        if (!first) {
            text += ", ";
            values.Append(", ");
        }
        first = false;
        text += c.name;
        values.Add(++number);
        rc = sqlb::BindValue(t, stmt, number, c, record, sqlb::BindUse::Insert);
        if (rc != HX_OK)
            return sqlb::FinalizeWith(t, &stmt, rc);
    }
    text += ")" + values.Text() + ")";
    rc = sqlb::Run(t, stmt, text);
    sqlb::FinalizeWith(t, &stmt, rc);
    if (rc != HX_OK || !key)
        return rc;
    return e->lastInsertKey ? e->lastInsertKey(t->connection, t->tableName, keyColumn, key) : HX_E_FAIL;
}

HxResult CheckInsert(SqlTable* t, const void* record)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!record)
        return HX_E_INVALIDARG;
    if (t->queryState)
        return HX_E_SQL_INSERTINQUERY;
    if (t->option)
        return HX_E_SQL_READONLY;
    if (!sqlb::Bound(t))
        return HX_E_SQL_NOTBOUND;
    return HX_OK;
}

// The FROM part of a SELECT; with names of several tables their join conditions join where.
HxResult From(SqlTable* t, const std::vector<std::string>& tables, std::string& text, std::string& where)
{
    if (tables.empty()) {
        text = sqlb::Format("%s FROM %s", text.c_str(), t->tableName);
        return HX_OK;
    }
    const SqlJoinList* j = t->joins;
    text += " FROM ";
    if (j && j->explicitJoin) {
        text += std::string(j->baseTable) + " ";
    } else {
        for (size_t i = 0; i < tables.size(); ++i)
            text += (i ? ", " : "") + tables[i];
    }
    if (tables.size() >= 2) {
        if (!j || j->conditionCount == 0)
            return HX_E_SQL_NOJOIN;
        std::string joins;
        for (uint32_t i = 0; i < j->conditionCount; ++i)
            joins += (i ? " AND " : "") + std::string(j->conditions[i]);
        where = where.empty() ? joins : where + " AND " + joins;
    }
    for (uint32_t i = 0; j && i < j->outerJoinCount; ++i)
        text += j->outerJoins[i];
    return HX_OK;
}

HxResult OpenQuery(SqlTable* t, void* record, SqlWhereList* list)
{
    std::string text;
    HxResult rc = sqlb::SelectText(t, list, text);
    return rc == HX_OK ? sqlb::StartQuery(t, record, text) : rc;
}

const char* AggregateName(uint32_t function)
{
    static const char* const names[] = {"COUNT", "MAX", "MIN", "AVG", "SUM"};
    return function < 5 ? names[function] : "";
}

}  // namespace

namespace sqlb {

HxResult ConditionText(SqlWhereList* list, DBMSStatement stmt, uint32_t first, std::string& out)
{
    out.clear();
    if (!list)
        return HX_OK;
    char* text = nullptr;
    HxResult rc = SqlWhereList_Build(list, stmt, &text, first);
    if (rc != HX_OK)
        return rc;
    out = text ? text : "";
    std::free(text);
    return HX_OK;
}

HxResult SelectText(SqlTable* t, SqlWhereList* list, std::string& text, const std::string& extra)
{
    std::string where;
    HxResult rc = ConditionText(list, t->query, 1, where);
    if (rc != HX_OK)
        return rc;
    if (!extra.empty())
        where = where.empty() ? extra : where + " AND " + extra;
    text = "SELECT ";
    std::vector<std::string> tables;
    bool first = true;
    for (uint32_t i = 0; i < t->columnCount; ++i) {
        const ColumnDescriptor& c = t->columns[i];
        if (!c.enabled)
            continue;
        text += (first ? "" : ", ") + std::string(c.name);
        first = false;
        if (const char* dot = std::strchr(c.name, '.')) {
            std::string owner(c.name, static_cast<size_t>(dot - c.name));
            bool seen = false;
            for (const auto& name : tables)
                seen = seen || name == owner;
            if (!seen)
                tables.push_back(owner);
        }
    }
    rc = From(t, tables, text, where);
    if (rc != HX_OK)
        return rc;
    if (!where.empty())
        text += " WHERE " + where;
    if (list && list->tailText[0])
        text += " " + std::string(list->tailText);
    if (list && list->limitText[0])
        text += list->limitText;
    return HX_OK;
}

}  // namespace sqlb

extern "C" {

HxResult SqlTable_Insert(SqlTable* t, const void* record)
{
    HxResult rc = CheckInsert(t, record);
    if (rc != HX_OK)
        return rc;
    SQLB_GUARD_BEGIN
    return InsertRow(t, record, nullptr, nullptr);
    SQLB_GUARD_END
}

HxResult SqlTable_InsertGetId(SqlTable* t, const void* record, const char* keyColumn, int32_t* key)
{
    HxResult rc = CheckInsert(t, record);
    if (rc != HX_OK)
        return rc;
    if (!key || !keyColumn || !*keyColumn)
        return HX_E_INVALIDARG;
    SQLB_GUARD_BEGIN
    int64_t newKey = 0;
    rc = InsertRow(t, record, keyColumn, &newKey);
    if (rc == HX_OK)
        *key = static_cast<int32_t>(newKey);
    return rc;
    SQLB_GUARD_END
}

HxResult SqlTable_Select(SqlTable* t, void* record, SqlWhereList* list)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!record)
        return HX_E_INVALIDARG;
    if (!sqlb::Bound(t))
        return HX_E_SQL_NOTBOUND;
    if (t->keyColumn[0]) {
        uint32_t index = 0;
        if (SqlTable_FindColumn(t, t->keyColumn, &index) != HX_OK || !t->columns[index].enabled)
            return HX_E_SQL_KEYNOTSELECTED;
    }
    return sqlb::OpenTableQuery(t, [&] { return OpenQuery(t, record, list); });
}

HxResult SqlTable_FetchRow(SqlTable* t, void* record)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!t->queryState || !t->query)
        return HX_E_SQL_NOQUERY;
    if (record && record != t->fetchRecord) {
        rc = sqlb::DefineResults(t, record);
        if (rc != HX_OK)
            return rc;
    }
    rc = t->engine->fetchNext(t->query);
    if (rc != HX_OK)
        return rc;
    sqlb::CopyRow(t);
    return HX_OK;
}

HxResult SqlTable_Finalize(SqlTable* t)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!t->queryState || !t->query)
        return HX_E_SQL_NOQUERY;
    rc = t->engine->finalize(&t->query);
    t->query = nullptr;
    t->queryState = 0;
    t->fetchRecord = nullptr;
    return rc;
}

HxResult SqlTable_Aggregate(SqlTable* t, const char* column, uint32_t function, const char* whereText,
                            int64_t* value, uint32_t distinct)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!column || !*column || std::strlen(column) > SQL_NAME_MAX || !value)
        return HX_E_INVALIDARG;
    if (whereText && (!*whereText || std::strlen(whereText) > SQL_TEXT_MAX))
        return HX_E_INVALIDARG;
    if (!sqlb::Bound(t))
        return HX_E_SQL_NOTBOUND;
    SQLB_GUARD_BEGIN
    std::string col = t->quoteIdentifiers ? sqlb::QuoteName(column) : std::string(column);
    std::string text = distinct == 1
        ? sqlb::Format("SELECT %s(distinct %s) FROM %s", AggregateName(function), col.c_str(), t->tableName)
        : sqlb::Format("SELECT %s(%s) FROM %s", AggregateName(function), col.c_str(), t->tableName);
    if (whereText) {
        std::string where = whereText;
        char* converted = nullptr;
        size_t length = 0;
        // An ODBC engine reads texts in its own code page.
        if (t->kind == SQL_KIND_ODBC &&
            Str_ConvertCodePage(STR_CP_UTF8, where.data(), where.size(), STR_CP_DEFAULT, &converted, &length) == HX_OK)
            where.assign(converted, length);
        Str_Free(&converted);
        text += " WHERE " + where;
    }
    DBMSStatement stmt = nullptr;
    rc = t->engine->newStatement(t->connection, &stmt);
    if (rc != HX_OK)
        return rc;
    rc = sqlb::Run(t, stmt, text);
    if (rc == HX_OK)
        rc = t->engine->defineColumn(stmt, 1, DBMSI_TYPE_INT64, 8, value);
    if (rc == HX_OK)
        rc = t->engine->fetchFirst(stmt);
    return sqlb::FinalizeWith(t, &stmt, rc);
    SQLB_GUARD_END
}

HxResult SqlTable_Update(SqlTable* t, const void* record, SqlWhereList* list)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!record)
        return HX_E_INVALIDARG;
    rc = CheckWrite(t);
    if (rc != HX_OK)
        return rc;
    if (!sqlb::Bound(t))
        return HX_E_SQL_NOTBOUND;
    DBMSStatement stmt = nullptr;
    rc = t->engine->newStatement(t->connection, &stmt);
    if (rc != HX_OK)
        return rc;
    try {
        std::string text = sqlb::Format("%s %s SET ", "UPDATE ", t->tableName);
        uint32_t number = 0;
        for (uint32_t i = 0; i < t->columnCount; ++i) {
            const ColumnDescriptor& c = t->columns[i];
            if (!c.enabled)
                continue;
            text += (number ? ", " : "") + std::string(c.name) + " = ";
            text += sqlb::FormatParam(t->engine->paramPattern, ++number);
            rc = sqlb::BindValue(t, stmt, number, c, record, sqlb::BindUse::Update);
            if (rc != HX_OK)
                return sqlb::FinalizeWith(t, &stmt, rc);
        }
        std::string where;
        rc = sqlb::ConditionText(list, stmt, number + 1, where);
        if (rc != HX_OK)
            return sqlb::FinalizeWith(t, &stmt, rc);
        if (!where.empty())
            text += " WHERE " + where;
        return sqlb::FinalizeWith(t, &stmt, sqlb::Run(t, stmt, text));
    } catch (const std::bad_alloc&) {
        return sqlb::FinalizeWith(t, &stmt, HX_E_SQL_NOMEM);
    }
}

HxResult SqlTable_Delete(SqlTable* t, SqlWhereList* list)
{
    HxResult rc = CheckWrite(t);
    if (rc != HX_OK)
        return rc;
    if (!t->tableName[0])
        return HX_E_SQL_NOTBOUND;
    DBMSStatement stmt = nullptr;
    rc = t->engine->newStatement(t->connection, &stmt);
    if (rc != HX_OK)
        return rc;
    try {
        std::string text = sqlb::Format("%s %s", "DELETE FROM ", t->tableName);
        std::string where;
        rc = sqlb::ConditionText(list, stmt, 0, where);
        if (rc != HX_OK)
            return sqlb::FinalizeWith(t, &stmt, rc);
        if (!where.empty())
            text += " WHERE " + where;
        return sqlb::FinalizeWith(t, &stmt, sqlb::Run(t, stmt, text));
    } catch (const std::bad_alloc&) {
        return sqlb::FinalizeWith(t, &stmt, HX_E_SQL_NOMEM);
    }
}

}  // extern "C"
