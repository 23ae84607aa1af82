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

// A read followed by a write that depends on it (an existence check before an insert, a check
// before a change) is one unit only inside a transaction: another process may write in between.
// OwnTransaction begins one on a transaction object of db for the database which, and hands out
// that object, or db itself (and no transaction of its own) when db is a transaction object of
// that database already, whose caller commits. EndOwnTransaction commits what it began when rc
// is no failure, else rolls it back, and closes it; rc, or the commit's failure.
HxResult OwnTransaction(MainDB* db, Db which, MainDB** tx);
HxResult EndOwnTransaction(MainDB* db, Db which, MainDB** tx, HxResult rc);

// Runs body(object) as one unit, on db or a transaction object of it as OwnTransaction gives.
template <typename Body>
HxResult AsOneUnit(MainDB* db, Db which, Body body)
{
    MainDB* tx = nullptr;
    HxResult rc = OwnTransaction(db, which, &tx);
    if (rc != HX_OK)
        return rc;
    return EndOwnTransaction(db, which, &tx, body(tx));
}

// Node nodeName through the database object's secure-store operation into *node (prepared here
// with its size). The store's code unchanged.
HxResult GetSecureNode(MainDB* db, void* context, const char* nodeName, SecrSavNode* node);

}  // namespace tbl
