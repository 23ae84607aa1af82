// Connections: open and close a database file, run whole texts, transactions and keys.
#include <new>
#include <string>

#include "dbmsi_internal.h"
#include "plat.h"

using dbmsi::Connection;

namespace {

sqlite3* Open(DBMSConnection c)
{
    auto* conn = static_cast<Connection*>(c);
    return conn && conn->database ? conn->database->db : nullptr;
}

HxResult Exec(sqlite3* db, const std::string& text, HxResult failure)
{
    return sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? HX_OK : failure;
}

}  // namespace

extern "C" {

HxResult Dbmsi_CreateConnection(void*, DBMSConnection* out, uint32_t flag)
{
    if (!out)
        return DBMSI_E_ARG;
    auto* conn = new (std::nothrow) Connection;
    if (!conn)
        return DBMSI_E_NOMEM;
    conn->flag = flag;
    *out = conn;
    return HX_OK;
}

HxResult Dbmsi_DestroyConnection(DBMSConnection* connection)
{
    if (!connection || !*connection)
        return DBMSI_E_ARG;
    Dbmsi_Close(*connection);
    delete static_cast<Connection*>(*connection);
    *connection = nullptr;
    return HX_OK;
}

// SQLite keeps no accounts: user and password are accepted and not used.
HxResult Dbmsi_Open(DBMSConnection connection, const char* path, const char*, const char*, uint32_t)
{
    auto* conn = static_cast<Connection*>(connection);
    if (!conn || !path || !*path)
        return DBMSI_E_ARG;
    if (conn->database)
        return DBMSI_E_STATE;
    char host[4096];
    if (Plat_HostPath(path, host, sizeof host) != PLAT_ERROR_SUCCESS)
        return DBMSI_E_OPEN;
    HxResult rc = DBMSI_E_OPEN;
    try {
        conn->database = dbmsi::AcquireDatabase(host, &rc);
    } catch (const std::bad_alloc&) {
        return DBMSI_E_NOMEM;
    }
    return conn->database ? HX_OK : rc;
}

// An open transaction is rolled back; statements still open keep the database until they are
// finalized.
HxResult Dbmsi_Close(DBMSConnection connection)
{
    auto* conn = static_cast<Connection*>(connection);
    if (!conn)
        return DBMSI_E_ARG;
    if (conn->database) {
        dbmsi::ReleaseDatabase(conn->database);
        conn->database = nullptr;
    }
    return HX_OK;
}

HxResult Dbmsi_ExecText(DBMSConnection connection, const char* text, uint32_t length)
{
    sqlite3* db = Open(connection);
    if (!connection || !text)
        return DBMSI_E_ARG;
    if (!db)
        return DBMSI_E_NOTOPEN;
    try {
        return Exec(db, std::string(text, length), DBMSI_E_EXECUTE);
    } catch (const std::bad_alloc&) {
        return DBMSI_E_NOMEM;
    }
}

// Immediate: the write lock is taken at once, so a read-then-write transaction never meets a
// lock it cannot wait out.
HxResult Dbmsi_Begin(DBMSConnection connection)
{
    sqlite3* db = Open(connection);
    return db ? Exec(db, "BEGIN IMMEDIATE", DBMSI_E_TRANSACTION) : DBMSI_E_NOTOPEN;
}

HxResult Dbmsi_Rollback(DBMSConnection connection)
{
    sqlite3* db = Open(connection);
    return db ? Exec(db, "ROLLBACK", DBMSI_E_TRANSACTION) : DBMSI_E_NOTOPEN;
}

HxResult Dbmsi_Commit(DBMSConnection connection)
{
    sqlite3* db = Open(connection);
    return db ? Exec(db, "COMMIT", DBMSI_E_TRANSACTION) : DBMSI_E_NOTOPEN;
}

// SQLite assigns the key while it inserts; it hands out none in advance.
HxResult Dbmsi_ReserveKey(DBMSConnection, const char*, const char*, int64_t*)
{
    return DBMSI_E_NOKEY;
}

// The row id of the connection's last insert, which is the key of an INTEGER PRIMARY KEY column.
HxResult Dbmsi_LastInsertKey(DBMSConnection connection, const char*, const char*, int64_t* key)
{
    sqlite3* db = Open(connection);
    if (!key)
        return DBMSI_E_ARG;
    if (!db)
        return DBMSI_E_NOTOPEN;
    *key = sqlite3_last_insert_rowid(db);
    return HX_OK;
}

}  // extern "C"
