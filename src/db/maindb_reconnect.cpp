// Replacing one group's connection and table object: after the engine lost the file, or when the
// per-station folder has moved.
#include <cstdlib>
#include <cstring>

#include <halvexa/str.h>

#include "db/maindb_internal.h"

namespace {

// Puts fresh in the place of the group's connection and table object (and, when given, its name
// and path), closing the old ones.
void Replace(MainDB* db, MainDBGroup& g, MainDBGroup& fresh, bool withNames)
{
    if (g.table)
        maindb::CloseCursorsOn(db, g.table);
    MainDBGroup old = g;
    g.connection = fresh.connection;
    g.table = fresh.table;
    if (withNames) {
        g.name = fresh.name;
        g.path = fresh.path;
    } else {
        old.name = nullptr;
        old.path = nullptr;
    }
    maindb::FreeGroup(db, &old);
    fresh = MainDBGroup{};
}

HxResult Reconnect(MainDB* db, int group)
{
    if (!db)
        return HX_E_INVALIDARG;
    if (db->engineKind != MAINDB_ENGINE_SQLITE)
        return HX_E_FAIL;
    MainDBGroup& g = db->groups[group];
    if (!g.path)
        return HX_E_INVALIDARG;
    MainDBGroup fresh{};
    HxResult rc = maindb::Connect(db, g.path, &fresh.connection);
    if (rc != HX_OK)
        return rc;
    rc = maindb::NewTable(db, g.path, &fresh.table);
    if (rc != HX_OK) {
        maindb::DropConnection(db->engine, &fresh.connection, rc);
        return rc;
    }
    Replace(db, g, fresh, false);
    return HX_OK;
}

HxResult Reopen(MainDB* db, int group)
{
    if (!db)
        return HX_E_INVALIDARG;
    const char* mainName = db->groups[MAINDB_GROUP_MAIN].name;
    if (!mainName || !db->engine)
        return HX_E_INVALIDARG;
    char name[MAINDB_NAME_MAX + 16];
    Str_Format(name, sizeof name, "%s%s", mainName, maindb::GroupSuffix(group));
    MainDBGroup fresh{};
    HxResult rc = maindb::BuildGroup(db, group, name, &fresh);
    if (rc != HX_OK)
        return rc;
    Replace(db, db->groups[group], fresh, true);
    return HX_OK;
}

}  // namespace

extern "C" {

HxResult MainDB_Reconnect(MainDB* db) { return Reconnect(db, MAINDB_GROUP_MAIN); }
HxResult MainDB_ReconnectAlarm(MainDB* db) { return Reconnect(db, MAINDB_GROUP_ALARM); }
HxResult MainDB_ReconnectLog(MainDB* db) { return Reconnect(db, MAINDB_GROUP_LOG); }
HxResult MainDB_ReconnectSeamless(MainDB* db) { return Reconnect(db, MAINDB_GROUP_SEAMLESS); }

HxResult MainDB_ReopenAlarmDB(MainDB* db) { return Reopen(db, MAINDB_GROUP_ALARM); }
HxResult MainDB_ReopenLogDB(MainDB* db) { return Reopen(db, MAINDB_GROUP_LOG); }
HxResult MainDB_ReopenSeamlessDB(MainDB* db) { return Reopen(db, MAINDB_GROUP_SEAMLESS); }

}  // extern "C"
