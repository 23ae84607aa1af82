// Objects behind the engine handles: a connection wraps one SQLite database handle, a statement
// one prepared statement with the values bound to it and the result buffers defined on it.
#pragma once

#include <halvexa/dbmsi.h>

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dbmsi {

struct Connection {
    sqlite3* db = nullptr;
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
    Connection* connection = nullptr;
    sqlite3_stmt* stmt = nullptr;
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
