// A SELECT whose conditions end with one LIKE on a text column. The statement builder compares
// condition columns only for equality, so this one statement is built here, on the builder's
// own pieces: its condition list binds the equalities, the pattern is bound after them, and the
// open query is left in the table object exactly as SqlTable_Select leaves it, for
// SqlTable_FetchRow and SqlTable_Finalize.
#include <string>

#include "db/sqltable_internal.h"
#include "db/tables/table_pattern.h"

namespace tbl {

namespace {

uint32_t ConditionCount(const SqlWhereList* list)
{
    uint32_t count = list->count < list->table->columnCount ? list->count : list->table->columnCount;
    uint32_t used = 0;
    for (uint32_t i = 0; i < count; ++i)
        used += list->flags[i] ? 1 : 0;
    return used;
}

HxResult OpenLike(SqlTable* t, void* record, SqlWhereList* list, const char* column, const char* value, char escape)
{
    DBMSInterfaceTable* e = t->engine;
    std::string conditions;
    HxResult rc = sqlb::ConditionText(list, t->query, 1, conditions);
    if (rc != HX_OK)
        return rc;
    uint32_t number = ConditionCount(list) + 1;
    std::string text = "SELECT ";
    bool first = true;
    for (uint32_t i = 0; i < t->columnCount; ++i) {
        if (!t->columns[i].enabled)
            continue;
        text += (first ? "" : ", ") + std::string(t->columns[i].name);
        first = false;
    }
    text += std::string(" FROM ") + t->tableName + " WHERE ";
    if (!conditions.empty())
        text += conditions + " AND ";
    text += std::string(column) + " LIKE " + sqlb::FormatParam(e->paramPattern, number);
    if (escape)
        text += std::string(" ESCAPE '") + escape + "'";
    rc = e->bindParam(t->query, number, DBMSI_TYPE_TEXT, 1, value);
    return rc == HX_OK ? sqlb::StartQuery(t, record, text) : rc;
}

}  // namespace

HxResult SelectLike(SqlTable* t, void* record, SqlWhereList* list, const char* column, const char* value,
                    char escape)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!record || !list || !column || !value)
        return HX_E_INVALIDARG;
    if (!sqlb::Bound(t))
        return HX_E_SQL_NOTBOUND;
    if (escape == '\'')
        return HX_E_INVALIDARG;  // it would end the literal of the ESCAPE clause
    return sqlb::OpenTableQuery(t, [&] { return OpenLike(t, record, list, column, value, escape); });
}

}  // namespace tbl
