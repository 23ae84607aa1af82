/* The database object (MainDB): the engine named by Config.xml, the main database file and the
   four per-station files, the credentials the engine needs, table objects handed out for single
   statements, transactions, and the cursors of list functions.

   Files: the main database is "<DB_PATH>\<name>.db"; the per-station databases are
   "<DB_LOG_PATH>\<name>.db" with the names "<main>_Alarm", "<main>_Log", "<main>_Seamless" and
   "<main>_Snapshot". DB_PATH and DB_LOG_PATH are read from the suite's registry key.

   The engine is chosen by the "DBMSInterface" property of "Config.xml" in the process's current
   working directory at the open ("SQLite", any case, is the only engine served); its
   "StationGUID" property is the station every record function works on. The object keeps both,
   and its files, for its whole life.

   Typical use of a transaction:
       MainDB* tx = NULL;
       if (MainDB_BeginTransaction(db, &tx) == 0) {
           rc = record functions with tx in place of db;
           rc == 0 ? MainDB_CommitTransaction(tx) : MainDB_RollBackTransaction(tx);
           MainDB_CloseTransaction(&tx);
       }
   Closing a transaction object that was neither committed nor rolled back rolls it back, and
   closing any object closes the cursors still open on it (their variables must not be used
   afterwards).

   Every function returns a result code: 0, a code below, or the code of the registry, the
   configuration document, the engine or the binder unchanged. */
#ifndef HALVEXA_MAINDB_H
#define HALVEXA_MAINDB_H

#include <stdint.h>

#include <halvexa/dbmsi.h>
#include <halvexa/export.h>
#include <halvexa/result.h>
#include <halvexa/sqltable.h>

HALVEXA_BEGIN_C

/* Codes of the database object and the record functions. */
#define HX_E_MAINDB_SECURESTORE HX_CODE(0x8036, 0x000a) /* a secure-storage node cannot be read */
#define HX_E_MAINDB_NOTSQLITE   HX_CODE(0x8036, 0x0023) /* the configured engine is not SQLite */
#define HX_E_MAINDB_OPENFAILED  DBMSI_E_OPEN            /* the engine could not open the file */

/* Kind bits of the databases. */
#define MAINDB_KIND_MAIN     1u
#define MAINDB_KIND_LOG      2u
#define MAINDB_KIND_SEAMLESS 4u
#define MAINDB_KIND_SNAPSHOT 8u
#define MAINDB_KIND_ALARM    16u

/* Engine kinds named by "DBMSInterface". */
#define MAINDB_ENGINE_NONE   0u
#define MAINDB_ENGINE_ODBC   1u
#define MAINDB_ENGINE_PGSQL  2u
#define MAINDB_ENGINE_SQLITE 3u

#define MAINDB_CONFIG_FILE   "Config.xml"
#define MAINDB_STATION_SIZE  39  /* "StationGUID": 38 characters and the terminator */
#define MAINDB_CALLER_SIZE   41
#define MAINDB_FOLDER_MAX    384 /* folder and path texts */
#define MAINDB_NAME_MAX      256

/* Groups, in the order the object holds them. */
#define MAINDB_GROUP_MAIN     0
#define MAINDB_GROUP_ALARM    1
#define MAINDB_GROUP_LOG      2
#define MAINDB_GROUP_SEAMLESS 3
#define MAINDB_GROUP_SNAPSHOT 4
#define MAINDB_GROUP_COUNT    5

/* The secure-storage operation dispatcher: operation code, then the operation's arguments. */
typedef HxResult (*MainDBSecureOperation)(int32_t operation, ...);

typedef struct MainDBGroup {
    SqlTable* table;           /* kept table object (the transaction's, in a transaction object) */
    DBMSConnection connection; /* the group's own engine connection */
    char* name;                /* database name, without folder and ".db" */
    char* path;                /* file path as opened */
    uint32_t keep;             /* 1 in a transaction object: table is reused for every statement */
} MainDBGroup;

struct MainDBCursorSet;

typedef struct MainDB {
    MainDBGroup groups[MAINDB_GROUP_COUNT];
    DBMSInterfaceTable* engine; /* owned */
    char* user;                 /* null when the opener gave none */
    char* password;             /* null when the opener gave none; never logged */
    char stationId[MAINDB_STATION_SIZE];
    char callerId[MAINDB_CALLER_SIZE];
    uint32_t callerValue;
    MainDBSecureOperation secureOperation;
    uint32_t engineKind;
    struct MainDBCursorSet* openCursors; /* cursors not yet closed; private to the object */
} MainDB;

/* A walk over the rows of a list function. */
typedef struct MainDBCursor {
    MainDB* db;                            /* the object that produced it */
    SqlTable* table;                       /* holds the open SELECT */
    MainDBSecureOperation secureOperation; /* set by lists whose rows read the secure store */
} MainDBCursor;

/* Reads Config.xml into db's station identifier and engine kind. */
HALVEXA_API HxResult MainDB_LoadEngineKind(MainDB* db);

/* Opens the one database of kind (a MAINDB_KIND_* bit) named name into a new object. user and
   password may be null, but table objects are handed out only when both were given (an empty
   text will do for SQLite). secureOperation null keeps the library's own secure store. The file
   must exist: a missing one fails with HX_E_MAINDB_OPENFAILED and is not created. */
HALVEXA_API HxResult MainDB_OpenByKind(MainDB** out, const char* callerId, uint32_t callerValue, const char* name,
                                       const char* user, const char* password,
                                       MainDBSecureOperation secureOperation, uint32_t kind);
/* Opens the main database and its four per-station databases into one object. */
HALVEXA_API HxResult MainDB_OpenAll(MainDB** out, const char* callerId, uint32_t callerValue, const char* mainName,
                                    const char* user, const char* password,
                                    MainDBSecureOperation secureOperation);
/* Closes any object (database or transaction object) and clears *db. */
HALVEXA_API HxResult MainDB_CloseTransaction(MainDB** db);

/* Table objects for single statements: a fresh one per call, or, in a transaction object, one
   sharing the transaction's connection. Give each back with the matching release. */
HALVEXA_API HxResult MainDB_AcquireHandle(MainDB* db, SqlTable** out);
HALVEXA_API HxResult MainDB_AcquireAlarmHandle(MainDB* db, SqlTable** out);
HALVEXA_API HxResult MainDB_AcquireLogHandle(MainDB* db, SqlTable** out);
HALVEXA_API HxResult MainDB_AcquireSeamlessHandle(MainDB* db, SqlTable** out);
HALVEXA_API HxResult MainDB_AcquireSnapshotHandle(MainDB* db, SqlTable** out);
HALVEXA_API HxResult MainDB_ReleaseHandle(MainDB* db, SqlTable** table);
HALVEXA_API HxResult MainDB_ReleaseAlarmHandle(MainDB* db, SqlTable** table);
HALVEXA_API HxResult MainDB_ReleaseLogHandle(MainDB* db, SqlTable** table);
HALVEXA_API HxResult MainDB_ReleaseSeamlessHandle(MainDB* db, SqlTable** table);
HALVEXA_API HxResult MainDB_ReleaseSnapshotHandle(MainDB* db, SqlTable** table);

/* The main connection, the engine table and the engine kind. */
HALVEXA_API HxResult MainDB_GetEngine(MainDB* db, DBMSConnection* connection, DBMSInterfaceTable** engine,
                                      uint32_t* kind);

/* A new connection and table object for one group on its stored path, in place of the old ones
   (which stay when the new ones cannot be made). Not for a transaction object whose handles are
   out. -1 for an engine other than SQLite. */
HALVEXA_API HxResult MainDB_Reconnect(MainDB* db);
HALVEXA_API HxResult MainDB_ReconnectAlarm(MainDB* db);
HALVEXA_API HxResult MainDB_ReconnectLog(MainDB* db);
HALVEXA_API HxResult MainDB_ReconnectSeamless(MainDB* db);

/* Opens a per-station database anew from the main name and the current DB_LOG_PATH. */
HALVEXA_API HxResult MainDB_ReopenAlarmDB(MainDB* db);
HALVEXA_API HxResult MainDB_ReopenLogDB(MainDB* db);
HALVEXA_API HxResult MainDB_ReopenSeamlessDB(MainDB* db);

/* Transactions: a new object on parent's database whose every statement runs inside one
   transaction until commit or roll back. It takes the parent's file, station, engine, credentials,
   caller and secure-storage operation; Config.xml and the registry are not read again, so it
   belongs to the parent's station whatever the current folder is by then. */
HALVEXA_API HxResult MainDB_BeginTransaction(MainDB* parent, MainDB** out);
HALVEXA_API HxResult MainDB_BeginAlarmTransaction(MainDB* parent, MainDB** out);
HALVEXA_API HxResult MainDB_BeginLogTransaction(MainDB* parent, MainDB** out);
HALVEXA_API HxResult MainDB_BeginSeamlessTransaction(MainDB* parent, MainDB** out);
HALVEXA_API HxResult MainDB_BeginSnapshotTransaction(MainDB* parent, MainDB** out);
HALVEXA_API HxResult MainDB_CommitTransaction(MainDB* tx);
HALVEXA_API HxResult MainDB_CommitAlarmTransaction(MainDB* tx);
HALVEXA_API HxResult MainDB_CommitLogTransaction(MainDB* tx);
HALVEXA_API HxResult MainDB_CommitSeamlessTransaction(MainDB* tx);
HALVEXA_API HxResult MainDB_CommitSnapshotTransaction(MainDB* tx);
HALVEXA_API HxResult MainDB_RollBackTransaction(MainDB* tx);
HALVEXA_API HxResult MainDB_RollBackAlarmTransaction(MainDB* tx);
HALVEXA_API HxResult MainDB_RollBackLogTransaction(MainDB* tx);
HALVEXA_API HxResult MainDB_RollBackSeamlessTransaction(MainDB* tx);
HALVEXA_API HxResult MainDB_RollBackSnapshotTransaction(MainDB* tx);

/* Ends a walk: finalizes its SELECT, gives its table object back, frees it and clears *cursor. */
HALVEXA_API HxResult MainDB_CloseCursor(MainDBCursor** cursor);

HALVEXA_END_C

#endif
