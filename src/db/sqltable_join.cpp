// Join conditions and outer joins of a SELECT whose column names carry their table names.
#include <cstring>
#include <new>

#include <halvexa/str.h>

#include "db/sqltable_internal.h"

namespace {

HxResult Joins(SqlTable* t, SqlJoinList** out)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!t->joins)
        t->joins = static_cast<SqlJoinList*>(ZeroAlloc(sizeof(SqlJoinList)));
    if (!t->joins)
        return HX_E_SQL_NOMEM;
    *out = t->joins;
    return HX_OK;
}

bool JoinText(const char* text)
{
    return text && *text && std::strlen(text) <= 128;
}

}  // namespace

extern "C" {

HxResult SqlTable_AddJoinCondition(SqlTable* t, const char* left, const char* right)
{
    SqlJoinList* j = nullptr;
    HxResult rc = Joins(t, &j);
    if (rc != HX_OK)
        return rc;
    if (!JoinText(left) || !JoinText(right))
        return HX_E_INVALIDARG;
    if (j->conditionCount >= SQL_JOIN_MAX)
        return HX_E_FAIL;
    SQLB_GUARD_BEGIN
    std::string l = t->quoteIdentifiers ? sqlb::QuoteName(left) : std::string(left);
    std::string r = t->quoteIdentifiers ? sqlb::QuoteName(right) : std::string(right);
    if (Str_Format(j->conditions[j->conditionCount], SQL_JOIN_TEXT, "(%s = %s)", l.c_str(), r.c_str()) < 0)
        return HX_E_INVALIDARG;
    ++j->conditionCount;
    return HX_OK;
    SQLB_GUARD_END
}

HxResult SqlTable_AddOuterJoin(SqlTable* t, const char* tableName, const char* onText)
{
    SqlJoinList* j = nullptr;
    HxResult rc = Joins(t, &j);
    if (rc != HX_OK)
        return rc;
    if (!tableName || !*tableName || !onText || !*onText)
        return HX_E_INVALIDARG;
    if (j->outerJoinCount >= SQL_JOIN_MAX)
        return HX_E_FAIL;
    if (Str_Format(j->outerJoins[j->outerJoinCount], SQL_JOIN_TEXT, " LEFT OUTER JOIN %s ON %s ", tableName,
                   onText) < 0)
        return HX_E_INVALIDARG;
    ++j->outerJoinCount;
    return HX_OK;
}

HxResult SqlTable_SetJoinBase(SqlTable* t, const char* tableName)
{
    SqlJoinList* j = nullptr;
    HxResult rc = Joins(t, &j);
    if (rc != HX_OK)
        return rc;
    if (!tableName || std::strlen(tableName) > SQL_NAME_MAX)
        return HX_E_INVALIDARG;
    Str_Copy(j->baseTable, tableName, sizeof j->baseTable);
    return HX_OK;
}

HxResult SqlTable_UseExplicitJoin(SqlTable* t, uint32_t on)
{
    SqlJoinList* j = nullptr;
    HxResult rc = Joins(t, &j);
    if (rc != HX_OK)
        return rc;
    j->explicitJoin = on != 0;
    return HX_OK;
}

HxResult SqlTable_ClearJoins(SqlTable* t)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (t->joins)
        std::memset(t->joins, 0, sizeof(SqlJoinList));
    return HX_OK;
}

}  // extern "C"
