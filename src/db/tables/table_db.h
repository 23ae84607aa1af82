// Where the table modules meet the database object: statement handles of its main and Log
// databases, its station, its cursors and its secure-store operation.
#pragma once

#include <halvexa/maindb_tables.h>
#include <halvexa/securestore.h>
#include <halvexa/sqltable.h>

#include <initializer_list>

namespace tbl {

// Which database of the object a statement runs on.
enum class Db { Main, Log };

// The columns a statement names, by name.
using Names = std::initializer_list<const char*>;

HxResult DbAcquire(MainDB* db, Db which, SqlTable** table);
HxResult DbRelease(MainDB* db, Db which, SqlTable** table);

// A new cursor of db over the open SELECT of table (null when out of memory).
MainDBCursor* NewCursor(MainDB* db, SqlTable* table);
// The statement handle of a cursor, or null when it lacks its database object or handle.
SqlTable* CursorTable(MainDBCursor* cursor);

// True when db is a transaction object of the database which.
bool InTransaction(MainDB* db, Db which);

// A read followed by a write that depends on it (an existence check before an insert, a check
// before a change) is one unit only inside a transaction: another process may write in between.
// OwnTransaction begins one on a transaction object of db for the database which, and hands out
// that object, or db itself (and no transaction of its own) when db is a transaction object of
// that database already, whose caller commits. EndOwnTransaction commits what it began when rc
// is no failure, else rolls it back, and closes it; rc, or the commit's failure. The commit's or
// the roll-back's own result goes to *ended when it is given (HX_OK when nothing was to end).
HxResult OwnTransaction(MainDB* db, Db which, MainDB** tx);
HxResult EndOwnTransaction(MainDB* db, Db which, MainDB** tx, HxResult rc, HxResult* ended = nullptr);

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

// A write that only follows when a check lets it: check(object) gives HX_OK for the write to
// follow, else the call's result (a key that exists, a row that is missing, a failure), and
// write(object) writes. A unit of its own begins by taking the write lock, which waits for any
// other writer; so outside a transaction the check runs first on db alone, and what it finds is
// reported at once, however long another writer holds the database. When it lets the write
// follow, check and write run as one unit, the check again, since another process may have
// written in between.
template <typename Check, typename Write>
HxResult CheckThenWrite(MainDB* db, Db which, Check check, Write write)
{
    if (!InTransaction(db, which)) {
        HxResult rc = check(db);
        if (rc != HX_OK)
            return rc;
    }
    return AsOneUnit(db, which, [&](MainDB* tx) -> HxResult {
        HxResult rc = check(tx);
        return rc != HX_OK ? rc : write(tx);
    });
}

// The check of an add from the get by its natural key: HX_OK when it found no row, exists when it
// found one, else the get's failure.
inline HxResult NoRowYet(HxResult get, HxResult exists)
{
    if (get == HX_OK)
        return exists;
    return get == HX_S_NO_ROW ? HX_OK : get;
}

// Node nodeName through the database object's secure-store operation into *node (prepared here
// with its size). The store's code unchanged.
HxResult GetSecureNode(MainDB* db, void* context, const char* nodeName, SecrSavNode* node);

}  // namespace tbl
