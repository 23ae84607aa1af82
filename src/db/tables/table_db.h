// Where the table modules meet the database object: statement handles of its main and Log
// databases, its station, its cursors and its secure-store operation.
#pragma once

#include <halvexa/maindb_tables.h>
#include <halvexa/securestore.h>
#include <halvexa/sqltable.h>

#include "db/tables/table_pattern.h"

namespace tbl {

HxResult DbAcquire(MainDB* db, Db which, SqlTable** table);
HxResult DbRelease(MainDB* db, Db which, SqlTable** table);

// A new cursor of db over the open SELECT of table (null when out of memory).
MainDBCursor* NewCursor(MainDB* db, SqlTable* table);
// The statement handle of a cursor, or null when it lacks its database object or handle.
SqlTable* CursorTable(MainDBCursor* cursor);

// Node nodeName through the database object's secure-store operation into *node (prepared here
// with its size). The store's code unchanged.
HxResult GetSecureNode(MainDB* db, void* context, const char* nodeName, SecrSavNode* node);

}  // namespace tbl
