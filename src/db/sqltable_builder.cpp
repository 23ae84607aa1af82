// The table modules' own statements: a step of a counter, a count over a condition list, a
// SELECT with a LIKE. Column names given here are quoted as the table's are when quoting is on.
#include "db/sqltable_builder.h"

#include <string>

#include "db/sqltable_internal.h"

namespace sqlb {

namespace {

HxResult RunStep(SqlTable* t, DBMSStatement stmt, const std::string& column, bool up, const char* guard,
                 SqlWhereList* list)
{
    std::string conditions;
    HxResult rc = ConditionText(list, stmt, 1, conditions);
    if (rc != HX_OK)
        return rc;
    std::string text = std::string("UPDATE ") + t->tableName + " SET " + column + " = " + column +
                       (up ? " + 1" : " - 1") + " WHERE ";
    if (!conditions.empty())
        text += "(" + conditions + ") AND ";
    text += std::string("(") + guard + ")";
    return Run(t, stmt, text);
}

HxResult RunCount(SqlTable* t, DBMSStatement stmt, const std::string& column, bool distinct, SqlWhereList* list,
                  int64_t* value)
{
    std::string conditions;
    HxResult rc = ConditionText(list, stmt, 1, conditions);
    if (rc != HX_OK)
        return rc;
    std::string text = std::string("SELECT COUNT(") + (distinct ? "distinct " : "") + column + ") FROM " + t->tableName;
    if (!conditions.empty())
        text += " WHERE " + conditions;
    rc = Run(t, stmt, text);
    if (rc == HX_OK)
        rc = t->engine->defineColumn(stmt, 1, DBMSI_TYPE_INT64, 8, value);
    if (rc == HX_OK)
        rc = t->engine->fetchFirst(stmt);
    return rc;
}

// The parameters that list binds: one for each condition it uses.
uint32_t ConditionCount(const SqlWhereList* list)
{
    if (!list)
        return 0;
    uint32_t count = list->count < list->table->columnCount ? list->count : list->table->columnCount;
    uint32_t used = 0;
    for (uint32_t i = 0; i < count; ++i)
        used += list->flags[i] ? 1 : 0;
    return used;
}

HxResult OpenLike(SqlTable* t, void* record, SqlWhereList* list, const char* column, const char* value, char escape)
{
    uint32_t number = ConditionCount(list) + 1;
    std::string like = LookupName(t, column) + " LIKE " + FormatParam(t->engine->paramPattern, number);
    if (escape)
        like += std::string(" ESCAPE '") + escape + "'";
    std::string text;
    HxResult rc = SelectText(t, list, text, like);
    if (rc == HX_OK)
        rc = t->engine->bindParam(t->query, number, DBMSI_TYPE_TEXT, 1, value);
    return rc == HX_OK ? StartQuery(t, record, text) : rc;
}

}  // namespace

HxResult UpdateStep(SqlTable* t, const char* column, bool up, const char* guard, SqlWhereList* list)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!column || !*column || !guard || !*guard || !list)
        return HX_E_INVALIDARG;
    if (t->option)
        return HX_E_SQL_READONLY;
    if (!Bound(t))
        return HX_E_SQL_NOTBOUND;
    return WithStatement(t, [&](DBMSStatement stmt) { return RunStep(t, stmt, LookupName(t, column), up, guard, list); });
}

HxResult CountWhere(SqlTable* t, const char* column, bool distinct, SqlWhereList* list, int64_t* value)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!column || !*column || !list || !value)
        return HX_E_INVALIDARG;
    if (!Bound(t))
        return HX_E_SQL_NOTBOUND;
    return WithStatement(t, [&](DBMSStatement stmt) {
        return RunCount(t, stmt, LookupName(t, column), distinct, list, value);
    });
}

HxResult SelectLike(SqlTable* t, void* record, SqlWhereList* list, const char* column, const char* value, char escape)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!record || !list || !column || !value)
        return HX_E_INVALIDARG;
    if (!Bound(t))
        return HX_E_SQL_NOTBOUND;
    if (escape == '\'')
        return HX_E_INVALIDARG;  // it would end the literal of the ESCAPE clause
    return OpenTableQuery(t, [&] { return OpenLike(t, record, list, column, value, escape); });
}

}  // namespace sqlb
