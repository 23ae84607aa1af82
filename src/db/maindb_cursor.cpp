// Cursors of the list functions, and the object's record of those still open: a cursor that its
// caller never closed is closed with the object, so no SELECT outlives its connection.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "db/maindb_internal.h"
#include "db/sqltable_internal.h"

// Several threads may open cursors on one object at once, each on a table object of its own.
struct MainDBCursorSet {
    std::mutex lock;
    std::vector<MainDBCursor*> open;
};

namespace {

void Forget(MainDB* db, MainDBCursor* cursor)
{
    MainDBCursorSet* set = db->openCursors;
    if (!set)
        return;
    std::lock_guard<std::mutex> hold(set->lock);
    set->open.erase(std::remove(set->open.begin(), set->open.end(), cursor), set->open.end());
}

// Finalizes the SELECT, gives the table object back and frees the cursor.
HxResult Close(MainDBCursor* cursor)
{
    HxResult rc = SqlTable_Finalize(cursor->table);
    HxResult released = maindb::ReleaseAny(cursor->db, &cursor->table);
    std::free(cursor);
    return rc != HX_OK ? rc : released;
}

template <typename Pick>
void CloseWhere(MainDB* db, Pick pick)
{
    MainDBCursorSet* set = db->openCursors;
    if (!set)
        return;
    std::vector<MainDBCursor*> closing;
    {
        std::lock_guard<std::mutex> hold(set->lock);
        auto split = std::stable_partition(set->open.begin(), set->open.end(),
                                           [&](MainDBCursor* c) { return !pick(c); });
        closing.assign(split, set->open.end());
        set->open.erase(split, set->open.end());
    }
    for (MainDBCursor* c : closing)
        Close(c);
}

}  // namespace

namespace maindb {

HxResult CursorSetCreate(MainDB* db)
{
    db->openCursors = new (std::nothrow) MainDBCursorSet();
    return db->openCursors ? HX_OK : HX_E_NOMEM;
}

void CursorSetFree(MainDB* db)
{
    delete db->openCursors;
    db->openCursors = nullptr;
}

void CloseOpenCursors(MainDB* db)
{
    CloseWhere(db, [](MainDBCursor*) { return true; });
}

void CloseCursorsOn(MainDB* db, SqlTable* owner)
{
    CloseWhere(db, [owner](MainDBCursor* c) { return c->table && c->table->connection == owner->connection; });
}

}  // namespace maindb

extern "C" {

HxResult MainDBCursor_New(MainDB* db, SqlTable* table, MainDBCursor** out)
{
    if (!db || !table || !out)
        return HX_E_INVALIDARG;
    auto* cursor = static_cast<MainDBCursor*>(ZeroAlloc(sizeof(MainDBCursor)));
    if (!cursor)
        return HX_E_NOMEM;
    cursor->db = db;
    cursor->table = table;
    if (db->openCursors) {
        try {
            std::lock_guard<std::mutex> hold(db->openCursors->lock);
            db->openCursors->open.push_back(cursor);
        } catch (const std::bad_alloc&) {
            std::free(cursor);
            return HX_E_NOMEM;
        }
    }
    *out = cursor;
    return HX_OK;
}

HxResult MainDB_CloseCursor(MainDBCursor** cursor)
{
    if (!cursor || !*cursor)
        return HX_E_INVALIDARG;
    MainDBCursor* c = *cursor;
    if (!c->table || !c->db)
        return HX_E_HANDLE;
    Forget(c->db, c);
    *cursor = nullptr;
    return Close(c);
}

}  // extern "C"
