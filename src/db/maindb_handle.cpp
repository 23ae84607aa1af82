// Table objects handed out for single statements, and the engine behind the object.
#include "db/maindb_internal.h"

namespace {

// The per-station calls work on their own group only where the engine keeps separate files.
int GroupFor(const MainDB* db, int group)
{
    return db->engineKind == MAINDB_ENGINE_SQLITE ? group : MAINDB_GROUP_MAIN;
}

HxResult Acquire(MainDB* db, int group, SqlTable** out)
{
    if (!db || !out)
        return HX_E_INVALIDARG;
    MainDBGroup& g = db->groups[GroupFor(db, group)];
    if (!g.path || !db->user || !db->password)
        return HX_E_INVALIDARG;
    if (!g.keep)
        return maindb::NewTable(db, g.path, out);
    // A transaction object: every handle shares the kept table object's connection.
    if (g.table)
        return SqlTable_Clone(g.table, out);
    HxResult rc = maindb::NewTable(db, g.path, &g.table);
    if (rc == HX_OK)
        *out = g.table;
    return rc;
}

HxResult Release(MainDB* db, int group, SqlTable** table)
{
    if (!db || !table)
        return HX_E_INVALIDARG;
    if (!*table)
        return HX_E_HANDLE;
    const MainDBGroup& g = db->groups[GroupFor(db, group)];
    if (g.keep && *table == g.table) {
        *table = nullptr;
        return HX_OK;
    }
    return SqlTable_Free(table);
}

}  // namespace

namespace maindb {

HxResult ReleaseAny(MainDB* db, SqlTable** table)
{
    for (int group = 0; group < MAINDB_GROUP_COUNT; ++group) {
        if (db->groups[group].keep && db->groups[group].table == *table)
            return Release(db, group, table);
    }
    return Release(db, MAINDB_GROUP_MAIN, table);
}

}  // namespace maindb

extern "C" {

HxResult MainDB_AcquireHandle(MainDB* db, SqlTable** out) { return Acquire(db, MAINDB_GROUP_MAIN, out); }
HxResult MainDB_AcquireAlarmHandle(MainDB* db, SqlTable** out) { return Acquire(db, MAINDB_GROUP_ALARM, out); }
HxResult MainDB_AcquireLogHandle(MainDB* db, SqlTable** out) { return Acquire(db, MAINDB_GROUP_LOG, out); }
HxResult MainDB_AcquireSeamlessHandle(MainDB* db, SqlTable** out)
{
    return Acquire(db, MAINDB_GROUP_SEAMLESS, out);
}
HxResult MainDB_AcquireSnapshotHandle(MainDB* db, SqlTable** out)
{
    return Acquire(db, MAINDB_GROUP_SNAPSHOT, out);
}

HxResult MainDB_ReleaseHandle(MainDB* db, SqlTable** table) { return Release(db, MAINDB_GROUP_MAIN, table); }
HxResult MainDB_ReleaseAlarmHandle(MainDB* db, SqlTable** table) { return Release(db, MAINDB_GROUP_ALARM, table); }
HxResult MainDB_ReleaseLogHandle(MainDB* db, SqlTable** table) { return Release(db, MAINDB_GROUP_LOG, table); }
HxResult MainDB_ReleaseSeamlessHandle(MainDB* db, SqlTable** table)
{
    return Release(db, MAINDB_GROUP_SEAMLESS, table);
}
HxResult MainDB_ReleaseSnapshotHandle(MainDB* db, SqlTable** table)
{
    return Release(db, MAINDB_GROUP_SNAPSHOT, table);
}

HxResult MainDB_GetEngine(MainDB* db, DBMSConnection* connection, DBMSInterfaceTable** engine, uint32_t* kind)
{
    if (!db || !connection || !engine || !kind)
        return HX_E_INVALIDARG;
    *connection = db->groups[MAINDB_GROUP_MAIN].connection;
    *engine = db->engine;
    *kind = db->engineKind;
    return HX_OK;
}

}  // extern "C"
