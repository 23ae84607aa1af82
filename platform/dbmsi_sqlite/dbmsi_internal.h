// Objects behind the engine handles: a connection holds one open database, a statement one
// prepared statement with the values bound to it and the result buffers defined on it.
//
// Opening a file and reading its schema costs far more than a statement, and the access layer
// opens a connection for nearly every statement. So a closed database that is in a clean state
// (no transaction, no statement open) waits in a small pool for the next open of the same file,
// with the statements it prepared kept for reuse.
#pragma once

#include <halvexa/dbmsi.h>

#include <sqlite3.h>
#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace dbmsi {

// What the file looked like when its database was opened.
struct FileStamp {
    dev_t device = 0;  // identity of the file, so a file replaced in the meantime is not reused
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};

// A prepared statement waiting for reuse, with the places of its parameters found so far.
struct IdleStatement {
    std::string text;
    sqlite3_stmt* stmt = nullptr;
    std::vector<int> paramIndexes;
};

// One open SQLite database handle.
struct Database {
    sqlite3* db = nullptr;
    std::string path;  // host path as opened
    FileStamp stamp;
    bool readOnlyCopy = false;  // opened by OpenReadOnlyCopy
    bool attached = true;  // held by a connection; false once closed with statements still open
    int liveStatements = 0;
    std::list<IdleStatement> idleStatements;  // reset, newest first
};

// A database file in write-ahead mode that this process can only read: no -wal file beside it
// and a folder it cannot write (a backup mounted read-only, a copy sent in for inspection).
// SQLite reads such a file in write-ahead mode only with a -shm file beside it, which cannot be
// made there; without a -wal file every committed change is in the file itself.
bool IsReadOnlyCopy(const std::string& path);
// Opens such a file read-only as one that nothing changes (no locks, no shared memory).
int OpenReadOnlyCopy(const std::string& path, sqlite3** db);
// A pooled read-only copy serves a later open only while the file is as it was and no writer
// has come to it since (a -wal file beside it).
bool StillReadOnlyCopy(const Database* d, const FileStamp& now);

// Takes an idle pooled database of path, or opens one: null and *rc on failure.
Database* AcquireDatabase(const std::string& path, HxResult* rc);
// Called when its connection closes: pooled when clean, else closed (now or after its last statement).
void ReleaseDatabase(Database* d);
struct Statement;
// A prepared statement of s's text into s, from the idle ones when there is one; false when none.
bool TakeStatement(Database* d, Statement* s);
// Gives s's prepared statement back (s keeps none): kept for reuse while the database is attached.
void ReturnStatement(Database* d, Statement* s);
// A statement handle of d is gone; the last one of a closed database closes it.
void EndStatement(Database* d);

struct Connection {
    Database* database = nullptr;
    uint32_t flag = 0;
};

// A bound value, kept by the statement until it is applied after prepare.
struct Bound {
    uint32_t number = 0;
    uint32_t type = 0;
    bool null = false;
    int64_t integer = 0;
    std::string bytes;  // text or blob
};

// A result column: the caller's buffer and what the engine keeps behind a pointer it hands out.
struct Defined {
    uint32_t type = 0;
    uint32_t length = 0;
    void* buffer = nullptr;
    std::vector<uint8_t> blob;  // big-endian length, bytes, zero padding
};

struct Statement {
    Database* database = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::string text;  // the text stmt was prepared from
    // SQLite's index of each parameter number bound so far: 0 not looked up yet, -1 none in the
    // text. A lookup by name walks the names before it; kept with the prepared statement, a text
    // of many parameters pays that walk once, not at every bind of every use.
    std::vector<int> paramIndexes;
    std::vector<Bound> bound;
    std::vector<Defined> defined;  // by 1-based column number - 1
    bool executed = false;
    bool rowPending = false;  // execute stepped onto a row that fetch first delivers
    bool done = false;        // the last step reported the end of the rows
};

// Placeholder name of a parameter number: ":p<number>" (numbered from 0 or 1, as the caller does).
std::string ParamName(uint32_t number);
HxResult ApplyBound(Statement* s, const Bound& b);

}  // namespace dbmsi

extern "C" {
HxResult Dbmsi_CreateConnection(void* reserved, DBMSConnection* out, uint32_t flag);
HxResult Dbmsi_DestroyConnection(DBMSConnection* connection);
HxResult Dbmsi_Open(DBMSConnection connection, const char* path, const char* user, const char* password,
                    uint32_t option);
HxResult Dbmsi_Close(DBMSConnection connection);
HxResult Dbmsi_ExecText(DBMSConnection connection, const char* text, uint32_t length);
HxResult Dbmsi_Begin(DBMSConnection connection);
HxResult Dbmsi_Rollback(DBMSConnection connection);
HxResult Dbmsi_Commit(DBMSConnection connection);
HxResult Dbmsi_ReserveKey(DBMSConnection connection, const char* table, const char* column, int64_t* key);
HxResult Dbmsi_LastInsertKey(DBMSConnection connection, const char* table, const char* column, int64_t* key);

HxResult Dbmsi_NewStatement(DBMSConnection connection, DBMSStatement* out);
HxResult Dbmsi_Prepare(DBMSStatement statement, const char* text, uint32_t length);
HxResult Dbmsi_Execute(DBMSStatement statement);
HxResult Dbmsi_Finalize(DBMSStatement* statement);
HxResult Dbmsi_BindParam(DBMSStatement statement, uint32_t number, uint32_t type, uint32_t length, const void* data);
HxResult Dbmsi_DefineColumn(DBMSStatement statement, uint32_t number, uint32_t type, uint32_t length, void* buffer);
HxResult Dbmsi_FetchFirst(DBMSStatement statement);
HxResult Dbmsi_FetchNext(DBMSStatement statement);
}
