// Transaction objects: a second object on one database of the parent whose kept table object
// holds the transaction for every statement run through it.
#include "db/maindb_internal.h"

namespace {

// A transaction belongs to its parent: it works on the parent's file for the parent's station,
// whatever the current folder or the registry say by the time it begins.
HxResult Begin(MainDB* parent, int group, MainDB** out)
{
    if (!parent || !out)
        return HX_E_HANDLE;
    MainDB* tx = nullptr;
    HxResult rc = maindb::OpenLike(parent, group, &tx);
    if (rc != HX_OK)
        return rc;
    rc = SqlTable_BeginTransaction(tx->groups[group].table);
    if (rc != HX_OK) {
        MainDB_CloseTransaction(&tx);
        return rc;
    }
    tx->groups[group].keep = 1;
    *out = tx;
    return HX_OK;
}

HxResult End(MainDB* tx, int group, bool commit)
{
    if (!tx)
        return HX_E_HANDLE;
    if (tx->engineKind != MAINDB_ENGINE_SQLITE)
        group = MAINDB_GROUP_MAIN;
    MainDBGroup& g = tx->groups[group];
    if (!g.table || !g.keep)
        return HX_E_HANDLE;
    // A cursor's SELECT lives on the connection that goes away with the kept table object.
    maindb::CloseCursorsOn(tx, g.table);
    HxResult rc = commit ? SqlTable_CommitTransaction(g.table) : SqlTable_RollbackTransaction(g.table);
    SqlTable_Free(&g.table);
    return rc;
}

}  // namespace

extern "C" {

HxResult MainDB_BeginTransaction(MainDB* parent, MainDB** out) { return Begin(parent, MAINDB_GROUP_MAIN, out); }
HxResult MainDB_BeginAlarmTransaction(MainDB* parent, MainDB** out)
{
    return Begin(parent, MAINDB_GROUP_ALARM, out);
}
HxResult MainDB_BeginLogTransaction(MainDB* parent, MainDB** out) { return Begin(parent, MAINDB_GROUP_LOG, out); }
HxResult MainDB_BeginSeamlessTransaction(MainDB* parent, MainDB** out)
{
    return Begin(parent, MAINDB_GROUP_SEAMLESS, out);
}
HxResult MainDB_BeginSnapshotTransaction(MainDB* parent, MainDB** out)
{
    return Begin(parent, MAINDB_GROUP_SNAPSHOT, out);
}

HxResult MainDB_CommitTransaction(MainDB* tx) { return End(tx, MAINDB_GROUP_MAIN, true); }
HxResult MainDB_CommitAlarmTransaction(MainDB* tx) { return End(tx, MAINDB_GROUP_ALARM, true); }
HxResult MainDB_CommitLogTransaction(MainDB* tx) { return End(tx, MAINDB_GROUP_LOG, true); }
HxResult MainDB_CommitSeamlessTransaction(MainDB* tx) { return End(tx, MAINDB_GROUP_SEAMLESS, true); }
HxResult MainDB_CommitSnapshotTransaction(MainDB* tx) { return End(tx, MAINDB_GROUP_SNAPSHOT, true); }

HxResult MainDB_RollBackTransaction(MainDB* tx) { return End(tx, MAINDB_GROUP_MAIN, false); }
HxResult MainDB_RollBackAlarmTransaction(MainDB* tx) { return End(tx, MAINDB_GROUP_ALARM, false); }
HxResult MainDB_RollBackLogTransaction(MainDB* tx) { return End(tx, MAINDB_GROUP_LOG, false); }
HxResult MainDB_RollBackSeamlessTransaction(MainDB* tx) { return End(tx, MAINDB_GROUP_SEAMLESS, false); }
HxResult MainDB_RollBackSnapshotTransaction(MainDB* tx) { return End(tx, MAINDB_GROUP_SNAPSHOT, false); }

}  // extern "C"
