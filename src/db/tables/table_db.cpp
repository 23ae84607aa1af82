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

HxResult GetSecureNode(MainDB* db, void* context, const char* nodeName, SecrSavNode* node)
{
    std::memset(node, 0, sizeof *node);
    node->size = sizeof *node;
    if (!db->secureOperation)
        return HX_E_MAINDB_SECURESTORE;
    return static_cast<HxResult>(db->secureOperation(eSecrSavOper_GetNode, context, nodeName, node));
}

}  // namespace tbl
