// Statements that the table modules need beyond the exported SqlTable_ calls, built here with
// the rest of the binder's statements, so that no table module writes statement text itself.
#pragma once

#include <halvexa/sqltable.h>

namespace sqlb {

// UPDATE column = column + 1 (up) or - 1 WHERE the conditions of list AND guard, in one
// statement, so that the engine applies the step whole: a read followed by a write of the value
// read would lose what other connections change in between. guard is the caller's own constant
// text ("Count > 0").
HxResult UpdateStep(SqlTable* t, const char* column, bool up, const char* guard, SqlWhereList* list);

// COUNT(column), or of its distinct values, WHERE the conditions of list, their values bound.
HxResult CountWhere(SqlTable* t, const char* column, bool distinct, SqlWhereList* list, int64_t* value);

// SqlTable_Select with the further condition column LIKE value, value bound after the list's
// values; a nonzero escape adds the ESCAPE clause of that character. The open query is left in
// the table object as SqlTable_Select leaves it, for SqlTable_FetchRow and SqlTable_Finalize.
HxResult SelectLike(SqlTable* t, void* record, SqlWhereList* list, const char* column, const char* value,
                    char escape = 0);

}  // namespace sqlb
