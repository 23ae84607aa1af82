// The database object as the table modules see it.
#include "db/tables/table_db.h"

#include <cstring>

#include "db/maindb_internal.h"

namespace tbl {

HxResult DbAcquire(MainDB* db, Db which, SqlTable** table)
{
    return which == Db::Log ? MainDB_AcquireLogHandle(db, table) : MainDB_AcquireHandle(db, table);
}

HxResult DbRelease(MainDB* db, Db which, SqlTable** table)
{
    return which == Db::Log ? MainDB_ReleaseLogHandle(db, table) : MainDB_ReleaseHandle(db, table);
}

const char* Station(MainDB* db)
{
    return db->stationId;
}

MainDBCursor* NewCursor(MainDB* db, SqlTable* table)
{
    MainDBCursor* cursor = nullptr;
    if (MainDBCursor_New(db, table, &cursor) != HX_OK)
        return nullptr;
    return cursor;
}

SqlTable* CursorTable(MainDBCursor* cursor)
{
    if (!cursor->db)
        return nullptr;
    return cursor->table;
}

static int GroupOf(Db which)
{
    return which == Db::Log ? MAINDB_GROUP_LOG : MAINDB_GROUP_MAIN;
}

bool InTransaction(MainDB* db, Db which)
{
    return db->groups[GroupOf(which)].keep != 0;
}

HxResult OwnTransaction(MainDB* db, Db which, MainDB** tx)
{
    if (InTransaction(db, which)) {
        *tx = db;
        return HX_OK;
    }
    return which == Db::Log ? MainDB_BeginLogTransaction(db, tx) : MainDB_BeginTransaction(db, tx);
}

HxResult EndOwnTransaction(MainDB* db, Db which, MainDB** tx, HxResult rc, HxResult* ended)
{
    HxResult end = HX_OK;
    if (*tx == db) {
        *tx = nullptr;
    } else if (which == Db::Log) {
        end = HX_FAILED(rc) ? MainDB_RollBackLogTransaction(*tx) : MainDB_CommitLogTransaction(*tx);
    } else {
        end = HX_FAILED(rc) ? MainDB_RollBackTransaction(*tx) : MainDB_CommitTransaction(*tx);
    }
    MainDB_CloseTransaction(tx);
    if (ended)
        *ended = end;
    return HX_FAILED(rc) || end == HX_OK ? rc : end;
}

HxResult GetSecureNode(MainDB* db, void* context, const char* nodeName, SecrSavNode* node)
{
    std::memset(node, 0, sizeof *node);
    node->size = sizeof *node;
    if (!db->secureOperation)
        return HX_E_MAINDB_SECURESTORE;
    return static_cast<HxResult>(db->secureOperation(eSecrSavOper_GetNode, context, nodeName, node));
}

}  // namespace tbl
