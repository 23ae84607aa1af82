// Opening and closing database objects: the engine, the folders from the registry, and one
// connection and table object per database file.
#include <cstdlib>
#include <cstring>

#include <halvexa/registry.h>
#include <halvexa/str.h>

#include "db/maindb_internal.h"

namespace {

const char* const kSuffixes[MAINDB_GROUP_COUNT] = {"", "_Alarm", "_Log", "_Seamless", "_Snapshot"};

// A failed registry read carries a Windows status; it is handed up in the negative form that
// callers test for (0x8007xxxx), so that a missing folder can never pass as success.
HxResult FromRegistry(int32_t status)
{
    return HX_CODE(0x8007, static_cast<uint32_t>(status) & 0xFFFFu);
}

HxResult ReadFolder(int group, char* folder, uint32_t size)
{
    const char* value = group == MAINDB_GROUP_MAIN ? "DB_PATH" : "DB_LOG_PATH";
    uint32_t length = size;
    int32_t status = Registry_QueryValue(value, HX_REGISTRY_PRODUCT_KEY, folder, &length);
    if (status != 0)
        return FromRegistry(status);
    if (!folder[0])
        return FromRegistry(2);  // an empty folder would put the files at the root
    return HX_OK;
}

char* Copy(const char* text, HxResult* rc)
{
    if (!text || *rc != HX_OK)
        return nullptr;
    char* copy = strdup(text);
    if (!copy)
        *rc = HX_E_NOMEM;
    return copy;
}

// The object itself with what its opener gives it: caller and credentials.
HxResult NewObject(MainDB** created, const char* callerId, uint32_t callerValue, const char* user,
                   const char* password)
{
    auto* db = static_cast<MainDB*>(ZeroAlloc(sizeof(MainDB)));
    if (!db)
        return HX_E_NOMEM;
    *created = db;
    HxResult rc = maindb::CursorSetCreate(db);
    db->user = Copy(user, &rc);
    db->password = Copy(password, &rc);
    Str_Copy(db->callerId, callerId ? callerId : "", sizeof db->callerId);
    db->callerValue = callerValue;
    return rc;
}

HxResult NewEngineTable(MainDB* db)
{
    db->engine = static_cast<DBMSInterfaceTable*>(ZeroAlloc(sizeof(DBMSInterfaceTable)));
    return db->engine ? HX_OK : HX_E_NOMEM;
}

// Steps common to every open: the object, the engine choice and the engine table.
HxResult Prepare(MainDB** created, const char* callerId, uint32_t callerValue, const char* user,
                 const char* password)
{
    HxResult rc = NewObject(created, callerId, callerValue, user, password);
    if (rc != HX_OK)
        return rc;
    MainDB* db = *created;
    rc = MainDB_LoadEngineKind(db);
    if (HX_FAILED(rc))
        return rc;
    if (db->engineKind != MAINDB_ENGINE_SQLITE)
        return HX_E_MAINDB_NOTSQLITE;
    rc = NewEngineTable(db);
    if (rc != HX_OK)
        return rc;
    db->engine->size = DBMSI_TABLE_SIZE;
    return GetDBMSInterface_SQLITE(db->engine, DBMSI_VERSION, 0);
}

void SetSecureOperation(MainDB* db, MainDBSecureOperation given)
{
    db->secureOperation = given ? given : MainDB_DefaultSecureOperation();
}

// Everything an object holds, in reverse order of opening; also the undo of a failed open.
void FreeObject(MainDB* db)
{
    maindb::CloseOpenCursors(db);
    for (MainDBGroup& g : db->groups)
        maindb::FreeGroup(db, &g);
    std::free(db->user);
    maindb::FreeSecret(db->password);
    std::free(db->engine);
    maindb::CursorSetFree(db);
    std::free(db);
}

}  // namespace

namespace maindb {

void FreeGroup(MainDB* db, MainDBGroup* g)
{
    // Nothing half-written is left: an open transaction ends in a roll back.
    if (g->keep && g->table)
        SqlTable_RollbackTransaction(g->table);
    if (g->table)
        SqlTable_Free(&g->table);
    DropConnection(db->engine, &g->connection, HX_OK);
    std::free(g->name);
    std::free(g->path);
    *g = MainDBGroup{};
}

HxResult BuildGroup(MainDB* db, int group, const char* name, MainDBGroup* out)
{
    if (std::strlen(name) > MAINDB_NAME_MAX)
        return HX_E_INVALIDARG;
    char folder[MAINDB_FOLDER_MAX + 1] = {};
    HxResult rc = ReadFolder(group, folder, sizeof folder);
    if (rc != HX_OK)
        return rc;
    char path[MAINDB_FOLDER_MAX + 1];
    int n = Str_Format(path, sizeof path, "%s\\%s.db", folder, name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path)
        return HX_E_INVALIDARG;
    return OpenGroup(db, name, path, out);
}

HxResult OpenGroup(MainDB* db, const char* name, const char* path, MainDBGroup* out)
{
    MainDBGroup g{};
    HxResult rc = Connect(db, path, &g.connection);
    if (rc == HX_OK)
        rc = NewTable(db, path, &g.table);
    g.name = Copy(name, &rc);
    g.path = Copy(path, &rc);
    if (rc != HX_OK) {
        FreeGroup(db, &g);
        return rc;
    }
    *out = g;
    return HX_OK;
}

const char* GroupSuffix(int group)
{
    return kSuffixes[group];
}

int GroupOfKind(uint32_t kind)
{
    switch (kind) {
    case MAINDB_KIND_MAIN: return MAINDB_GROUP_MAIN;
    case MAINDB_KIND_ALARM: return MAINDB_GROUP_ALARM;
    case MAINDB_KIND_LOG: return MAINDB_GROUP_LOG;
    case MAINDB_KIND_SEAMLESS: return MAINDB_GROUP_SEAMLESS;
    case MAINDB_KIND_SNAPSHOT: return MAINDB_GROUP_SNAPSHOT;
    default: return -1;
    }
}

void FreeSecret(char* text)
{
    if (!text)
        return;
    volatile char* p = text;
    while (*p)
        *p++ = 0;
    std::free(text);
}

void DropConnection(DBMSInterfaceTable* engine, DBMSConnection* connection, HxResult openResult)
{
    if (!engine || !*connection)
        return;
    if (openResult != HX_E_MAINDB_OPENFAILED)
        engine->close(*connection);
    engine->destroyConnection(connection);
    *connection = nullptr;
}

HxResult Connect(MainDB* db, const char* path, DBMSConnection* out)
{
    DBMSConnection c = nullptr;
    HxResult rc = db->engine->createConnection(nullptr, &c, 1);
    if (rc != HX_OK || !c)
        return rc != HX_OK ? rc : HX_E_SQL_NOCONNECTION;
    rc = db->engine->open(c, path, db->user, db->password, 0);
    if (rc != HX_OK) {
        DropConnection(db->engine, &c, rc);
        return rc;
    }
    *out = c;
    return HX_OK;
}

HxResult NewTable(MainDB* db, const char* path, SqlTable** out)
{
    uint32_t kind = db->engineKind ? db->engineKind : SQL_KIND_ODBC;
    return SqlTable_Create(out, kind, db->engine, path, db->user, db->password, 0);
}

HxResult OpenLike(const MainDB* parent, int group, MainDB** out)
{
    const MainDBGroup& from = parent->groups[group];
    if (!from.name || !from.path || !parent->engine)
        return HX_E_INVALIDARG;
    MainDB* db = nullptr;
    HxResult rc = NewObject(&db, parent->callerId, parent->callerValue, parent->user, parent->password);
    if (rc == HX_OK)
        rc = NewEngineTable(db);
    if (rc == HX_OK) {
        *db->engine = *parent->engine;
        Str_Copy(db->stationId, parent->stationId, sizeof db->stationId);
        db->engineKind = parent->engineKind;
        db->secureOperation = parent->secureOperation;
        rc = OpenGroup(db, from.name, from.path, &db->groups[group]);
    }
    if (rc != HX_OK) {
        if (db)
            FreeObject(db);
        return rc;
    }
    *out = db;
    return HX_OK;
}

}  // namespace maindb

extern "C" {

HxResult MainDB_OpenByKind(MainDB** out, const char* callerId, uint32_t callerValue, const char* name,
                           const char* user, const char* password, MainDBSecureOperation secureOperation,
                           uint32_t kind)
{
    int group = maindb::GroupOfKind(kind);
    if (!out || !name || group < 0)
        return HX_E_INVALIDARG;
    MainDB* db = nullptr;
    HxResult rc = Prepare(&db, callerId, callerValue, user, password);
    if (rc == HX_OK)
        rc = maindb::BuildGroup(db, group, name, &db->groups[group]);
    if (rc != HX_OK) {
        if (db)
            FreeObject(db);
        return rc;
    }
    SetSecureOperation(db, secureOperation);
    *out = db;
    return HX_OK;
}

HxResult MainDB_OpenAll(MainDB** out, const char* callerId, uint32_t callerValue, const char* mainName,
                        const char* user, const char* password, MainDBSecureOperation secureOperation)
{
    if (!out || !mainName || std::strlen(mainName) > MAINDB_NAME_MAX)
        return HX_E_INVALIDARG;
    MainDB* db = nullptr;
    HxResult rc = Prepare(&db, callerId, callerValue, user, password);
    for (int group = 0; rc == HX_OK && group < MAINDB_GROUP_COUNT; ++group) {
        char name[MAINDB_NAME_MAX + 16];
        Str_Format(name, sizeof name, "%s%s", mainName, kSuffixes[group]);
        rc = maindb::BuildGroup(db, group, name, &db->groups[group]);
    }
    if (rc != HX_OK) {
        if (db)
            FreeObject(db);
        return rc;
    }
    SetSecureOperation(db, secureOperation);
    *out = db;
    return HX_OK;
}

HxResult MainDB_CloseTransaction(MainDB** db)
{
    if (!db)
        return HX_E_INVALIDARG;
    if (!*db)
        return HX_E_HANDLE;
    FreeObject(*db);
    *db = nullptr;
    return HX_OK;
}

}  // extern "C"
