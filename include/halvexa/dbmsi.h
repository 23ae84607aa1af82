/* The DBMS interface table: the contract between the database access layer and the engine
   library (libDBMSI_SQLite.so) that the suite installs beside this one.

   The caller allocates the table zeroed, stores DBMSI_TABLE_SIZE in its first word and calls
   GetDBMSInterface_SQLITE(table, DBMSI_VERSION, 0). The engine fills two placeholder patterns and
   the function slots. Every slot returns a result code, 0 for success; the byte offsets of the
   fields are fixed and checked below.

   Values travel only as bound parameters: a statement text holds placeholders made from the two
   patterns, and the values are bound by parameter number (bind before or after prepare).

   Type codes of bound values and result columns:
     2 16-bit signed integer, 3 32-bit integer, 4 64-bit integer, 9 32-bit unsigned scalar:
       data points at the value; length is ignored (callers pass 1, or 8 for an aggregate);
     5, 7, 8 text: terminated text, read up to the terminator but at most length bytes when
       length is above 1; fetched as a pointer to engine-owned terminated text;
     6 blob: length bytes at data; fetched as a pointer to engine-owned bytes: a 4-byte length
       stored big-endian, then the bytes, zero-padded up to the defined length.
   A null data pointer binds SQL NULL. A NULL column is fetched as 0 into scalars and as a null
   pointer for text and blob. Engine-owned results stay valid until the next fetch or finalize. */
#ifndef HALVEXA_DBMSI_H
#define HALVEXA_DBMSI_H

#include <stddef.h>
#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define DBMSI_TABLE_SIZE 240u
#define DBMSI_VERSION 2u

/* Type codes. */
#define DBMSI_TYPE_INVALID 1u
#define DBMSI_TYPE_INT16 2u
#define DBMSI_TYPE_INT32 3u
#define DBMSI_TYPE_INT64 4u
#define DBMSI_TYPE_TEXT 5u
#define DBMSI_TYPE_BLOB 6u
#define DBMSI_TYPE_TEXT2 7u
#define DBMSI_TYPE_TEXT3 8u
#define DBMSI_TYPE_UINT32 9u

/* Result codes of the engine (its own facility). */
#define DBMSI_S_NO_ROW HX_S_NO_ROW                  /* no row, or no further row */
#define DBMSI_E_ARG HX_CODE(0x804c, 0x0001)         /* null handle or argument, bad number or type */
#define DBMSI_E_NOMEM HX_CODE(0x804c, 0x0002)
#define DBMSI_E_PREPARE HX_CODE(0x804c, 0x0003)     /* the statement text was refused */
#define DBMSI_E_EXECUTE HX_CODE(0x804c, 0x0004)     /* the statement failed while running */
#define DBMSI_E_STATE HX_CODE(0x804c, 0x0005)       /* call out of order (no text, no result) */
#define DBMSI_E_OPEN HX_CODE(0x804c, 0x0006)        /* the database file is missing (none is created) or unreadable */
#define DBMSI_E_NOKEY HX_CODE(0x804c, 0x0007)       /* keys are not handed out in advance */
#define DBMSI_E_NOTOPEN HX_CODE(0x804c, 0x0008)     /* the connection is not open */
#define DBMSI_E_TRANSACTION HX_CODE(0x804c, 0x0009) /* begin, commit or roll back failed */

typedef void* DBMSConnection;
typedef void* DBMSStatement;

typedef HxResult (*DBMSI_CreateConnectionFn)(void* reserved, DBMSConnection* outConnection, uint32_t flag);
typedef HxResult (*DBMSI_DestroyConnectionFn)(DBMSConnection* connection);
typedef HxResult (*DBMSI_OpenFn)(DBMSConnection connection, const char* path, const char* user,
                                 const char* password, uint32_t option);
typedef HxResult (*DBMSI_ConnectionFn)(DBMSConnection connection);
typedef HxResult (*DBMSI_ExecTextFn)(DBMSConnection connection, const char* text, uint32_t length);
typedef HxResult (*DBMSI_NewStatementFn)(DBMSConnection connection, DBMSStatement* outStatement);
typedef HxResult (*DBMSI_PrepareFn)(DBMSStatement statement, const char* text, uint32_t length);
typedef HxResult (*DBMSI_StatementFn)(DBMSStatement statement);
typedef HxResult (*DBMSI_FinalizeFn)(DBMSStatement* statement);
typedef HxResult (*DBMSI_BindParamFn)(DBMSStatement statement, uint32_t number, uint32_t type, uint32_t length,
                                      const void* data);
typedef HxResult (*DBMSI_DefineColumnFn)(DBMSStatement statement, uint32_t number, uint32_t type,
                                         uint32_t length, void* buffer);
typedef HxResult (*DBMSI_KeyFn)(DBMSConnection connection, const char* table, const char* keyColumn,
                                int64_t* outKey);

typedef struct DBMSInterfaceTable {
    uint16_t size;          /* DBMSI_TABLE_SIZE */
    char valuesPattern[9];  /* printf format of (list so far, parameter number): list + placeholder */
    char paramPattern[29];  /* printf fragment of (parameter number): one placeholder */
    DBMSI_CreateConnectionFn createConnection;
    DBMSI_DestroyConnectionFn destroyConnection; /* clears the handle */
    DBMSI_OpenFn open;
    DBMSI_ConnectionFn close;
    DBMSI_ExecTextFn execText; /* a complete statement text without parameters */
    DBMSI_NewStatementFn newStatement;
    DBMSI_PrepareFn prepare;
    DBMSI_StatementFn execute;
    void* reserved104;
    DBMSI_FinalizeFn finalize; /* clears the handle */
    DBMSI_BindParamFn bindParam;
    DBMSI_DefineColumnFn defineColumn;
    DBMSI_StatementFn fetchFirst; /* 0 when a row is there */
    DBMSI_StatementFn fetchNext;  /* 0 when a row is there, DBMSI_S_NO_ROW after the last */
    void* reserved152;
    DBMSI_ConnectionFn beginTransaction;
    DBMSI_ConnectionFn rollback;
    DBMSI_ConnectionFn commit;
    void* reserved184[2];
    DBMSI_KeyFn reserveKey;    /* nonzero: no key handed out in advance */
    DBMSI_KeyFn lastInsertKey; /* key of the connection's last insert */
    void* reserved216[3];
} DBMSInterfaceTable;

HALVEXA_STATIC_ASSERT(sizeof(void*) == 8, "the engine table is laid out for 64-bit pointers");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, valuesPattern) == 2, "values pattern at 2");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, paramPattern) == 11, "parameter pattern at 11");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, createConnection) == 40, "create connection at 40");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, destroyConnection) == 48, "destroy connection at 48");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, open) == 56, "open at 56");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, close) == 64, "close at 64");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, execText) == 72, "execute text at 72");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, newStatement) == 80, "new statement at 80");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, prepare) == 88, "prepare at 88");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, execute) == 96, "execute at 96");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, finalize) == 112, "finalize at 112");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, bindParam) == 120, "bind parameter at 120");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, defineColumn) == 128, "define column at 128");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, fetchFirst) == 136, "fetch first at 136");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, fetchNext) == 144, "fetch next at 144");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, beginTransaction) == 160, "begin at 160");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, rollback) == 168, "roll back at 168");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, commit) == 176, "commit at 176");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, reserveKey) == 200, "reserve key at 200");
HALVEXA_STATIC_ASSERT(offsetof(DBMSInterfaceTable, lastInsertKey) == 208, "last insert key at 208");
HALVEXA_STATIC_ASSERT(sizeof(DBMSInterfaceTable) == DBMSI_TABLE_SIZE, "the engine table is 240 bytes");

/* Exported by the engine library: fills table (whose first word must be DBMSI_TABLE_SIZE) for
   interface version DBMSI_VERSION with flags 0. 0, or DBMSI_E_ARG. */
HALVEXA_API HxResult GetDBMSInterface_SQLITE(DBMSInterfaceTable* table, uint32_t version, uint32_t flags);

HALVEXA_END_C

#endif
