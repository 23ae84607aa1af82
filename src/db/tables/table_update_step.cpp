// An UPDATE that moves an integer column by one step in the statement itself ("Count = Count + 1").
// A read followed by a write of the value read loses the changes that other connections make in
// between; this one statement is applied by the engine as a whole. The builder assigns bound
// values only, so the statement is built here on its pieces: the column and the guard are the
// table module's own constant texts, the conditions come from a condition list.
#include <string>

#include "db/sqltable_internal.h"
#include "db/tables/table_pattern.h"

namespace tbl {

namespace {

HxResult RunStep(SqlTable* t, DBMSStatement stmt, const char* column, bool up, const char* guard,
                 SqlWhereList* list)
{
    std::string conditions;
    HxResult rc = sqlb::ConditionText(list, stmt, 1, conditions);
    if (rc != HX_OK)
        return rc;
    std::string text = std::string("UPDATE ") + t->tableName + " SET " + column + " = " + column +
                       (up ? " + 1" : " - 1") + " WHERE ";
    if (!conditions.empty())
        text += "(" + conditions + ") AND ";
    text += std::string("(") + guard + ")";
    return sqlb::Run(t, stmt, text);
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
    if (!sqlb::Bound(t))
        return HX_E_SQL_NOTBOUND;
    return sqlb::WithStatement(t, [&](DBMSStatement stmt) { return RunStep(t, stmt, column, up, guard, list); });
}

}  // namespace tbl
