// A COUNT whose conditions are those of a condition list. SqlTable_Aggregate takes only a
// constant condition text; a count over a caller's value (a brand, a MAC) is built here on the
// builder's own pieces so that the value is bound, never spliced into the statement.
#include <string>

#include "db/sqltable_internal.h"
#include "db/tables/table_pattern.h"

namespace tbl {

namespace {

HxResult RunCount(SqlTable* t, DBMSStatement stmt, const char* column, bool distinct, SqlWhereList* list,
                  int64_t* value)
{
    std::string conditions;
    HxResult rc = sqlb::ConditionText(list, stmt, 1, conditions);
    if (rc != HX_OK)
        return rc;
    std::string col = t->quoteIdentifiers ? sqlb::QuoteName(column) : std::string(column);
    std::string text = std::string("SELECT COUNT(") + (distinct ? "distinct " : "") + col + ") FROM " + t->tableName;
    if (!conditions.empty())
        text += " WHERE " + conditions;
    rc = sqlb::Run(t, stmt, text);
    if (rc == HX_OK)
        rc = t->engine->defineColumn(stmt, 1, DBMSI_TYPE_INT64, 8, value);
    if (rc == HX_OK)
        rc = t->engine->fetchFirst(stmt);
    return rc;
}

}  // namespace

HxResult CountWhere(SqlTable* t, const char* column, bool distinct, SqlWhereList* list, int64_t* value)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!column || !*column || !list || !value)
        return HX_E_INVALIDARG;
    if (!sqlb::Bound(t))
        return HX_E_SQL_NOTBOUND;
    return sqlb::WithStatement(t, [&](DBMSStatement stmt) { return RunCount(t, stmt, column, distinct, list, value); });
}

}  // namespace tbl
