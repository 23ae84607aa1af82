// Insert and select of one row through the table binder beside hand-written SQLite statements on
// the same kind of file, with the ratio of each. The binder builds and prepares its text on every
// call, as the record functions use it; the hand-written peer prepares once and rebinds. That is
// the same work: the engine keeps the databases it opened and the statements it prepared, so the
// binder's open and prepare find a kept connection and statement, as the peer keeps its own.
#include <halvexa/sqltable.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_ratio.h"

namespace {

struct Row {
    int32_t id;
    char guid[39];
    int16_t camera;
    int32_t available;
    char path[385];
    char note[64];
};

ColumnDescriptor Col(size_t offset, size_t length, uint16_t type, const char* name)
{
    ColumnDescriptor c{};
    c.offset = offset;
    c.length = length;
    c.type = type;
    std::strncpy(c.name, name, sizeof c.name - 1);
    c.enabled = 1;
    return c;
}

const ColumnDescriptor kColumns[] = {
    Col(offsetof(Row, id), 4, DBMSI_TYPE_INT32, "ID"),
    Col(offsetof(Row, guid), 39, DBMSI_TYPE_TEXT3, "StationGUID"),
    Col(offsetof(Row, camera), 2, DBMSI_TYPE_INT16, "CameraID"),
    Col(offsetof(Row, available), 4, DBMSI_TYPE_INT32, "Available"),
    Col(offsetof(Row, path), 385, DBMSI_TYPE_TEXT, "Path"),
    Col(offsetof(Row, note), 64, DBMSI_TYPE_TEXT, "Note"),
};
constexpr uint32_t kCount = 6;
constexpr int kRows = 1000;
const char* kGuid = "{6A1F3C20-5B7E-4D21-9C3A-0E4B5D6F7A81}";

// One scratch file per process; each side works on its own table in it.
struct Files {
    std::string dir;
    std::string path;
    Files()
    {
        char tmpl[] = "/tmp/halvexa-bench.XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/bench.db";
    }
    ~Files()
    {
        std::remove(path.c_str());
        std::remove((path + "-journal").c_str());
        rmdir(dir.c_str());
    }
};

Files& TheFiles()
{
    static Files f;
    return f;
}

// Both sides write without waiting for the disk and keep the journal in memory, so the figures
// show the statement paths rather than the file system.
const char* kFast = "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY";

void CreateTable(sqlite3* db, const char* name)
{
    std::string sql = std::string("DROP TABLE IF EXISTS ") + name + "; CREATE TABLE " + name +
                      " (ID INTEGER PRIMARY KEY, StationGUID TEXT, CameraID INTEGER, Available INTEGER, "
                      "Path TEXT, Note TEXT)";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

Row MakeRow(int i)
{
    Row r{};
    r.id = i;
    std::strcpy(r.guid, kGuid);
    r.camera = static_cast<int16_t>(i % 64);
    r.available = 1;
    std::snprintf(r.path, sizeof r.path, "D:\\Recording\\Camera %d", i);
    std::strcpy(r.note, "recording path of the bench");
    return r;
}

class Binder {
public:
    explicit Binder(const char* name)
    {
        engine.size = DBMSI_TABLE_SIZE;
        GetDBMSInterface_SQLITE(&engine, DBMSI_VERSION, 0);
        SqlTable_Create(&table, SQL_KIND_SQLITE, &engine, TheFiles().path.c_str(), nullptr, nullptr, 0);
        SqlTable_ExecText(table, kFast);
        m_name = name;
    }
    ~Binder() { SqlTable_Free(&table); }
    void Bind() { SqlTable_BindColumns(table, m_name.c_str(), kColumns, kCount); }

    DBMSInterfaceTable engine{};
    SqlTable* table = nullptr;

private:
    std::string m_name;
};

sqlite3* OpenPeer()
{
    sqlite3* db = nullptr;
    sqlite3_open(TheFiles().path.c_str(), &db);
    sqlite3_exec(db, kFast, nullptr, nullptr, nullptr);
    return db;
}

void BM_Insert_Binder(benchmark::State& state)
{
    sqlite3* db = OpenPeer();
    CreateTable(db, "BinderInsert");
    Binder b("BinderInsert");
    Row row = MakeRow(1);
    for (auto _ : state) {
        b.Bind();
        SqlTable_EnableColumn(b.table, "ID", 0, 0);
        if (SqlTable_Insert(b.table, &row) != HX_OK)
            state.SkipWithError("insert failed");
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_close(db);
}

void BM_Insert_Sqlite(benchmark::State& state)
{
    sqlite3* db = OpenPeer();
    CreateTable(db, "PeerInsert");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO PeerInsert (StationGUID, CameraID, Available, Path, Note) VALUES (?, ?, ?, ?, ?)",
                       -1, &s, nullptr);
    Row row = MakeRow(1);
    for (auto _ : state) {
        sqlite3_bind_text(s, 1, row.guid, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, row.camera);
        sqlite3_bind_int(s, 3, row.available);
        sqlite3_bind_text(s, 4, row.path, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 5, row.note, -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) != SQLITE_DONE)
            state.SkipWithError("insert failed");
        sqlite3_reset(s);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(s);
    sqlite3_close(db);
}

void FillSelectTable(const char* name)
{
    sqlite3* db = OpenPeer();
    CreateTable(db, name);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    std::string sql = std::string("INSERT INTO ") + name + " VALUES (?, ?, ?, ?, ?, ?)";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    for (int i = 1; i <= kRows; ++i) {
        Row r = MakeRow(i);
        sqlite3_bind_int(s, 1, r.id);
        sqlite3_bind_text(s, 2, r.guid, -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 3, r.camera);
        sqlite3_bind_int(s, 4, r.available);
        sqlite3_bind_text(s, 5, r.path, -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 6, r.note, -1, SQLITE_STATIC);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_Select_Binder(benchmark::State& state)
{
    FillSelectTable("Items");
    Binder b("Items");
    int i = 0;
    for (auto _ : state) {
        Row key{}, out{};
        key.id = i++ % kRows + 1;
        std::strcpy(key.guid, kGuid);
        b.Bind();
        SqlWhereList* w = nullptr;
        SqlWhereList_Create(&w, b.table, &key, nullptr, 1);
        SqlWhereList_Clear(w, 0);
        SqlWhereList_AddByNames(w, "ID", 1, 0);
        SqlWhereList_AddByNames(w, "StationGUID", 1, 0);
        if (SqlTable_Select(b.table, &out, w) != HX_OK)
            state.SkipWithError("select failed");
        SqlTable_Finalize(b.table);
        SqlWhereList_Free(&w);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

// As a record function runs it: a table object of its own for the one statement.
void BM_Select_BinderFreshTable(benchmark::State& state)
{
    FillSelectTable("Items");
    DBMSInterfaceTable engine{};
    engine.size = DBMSI_TABLE_SIZE;
    GetDBMSInterface_SQLITE(&engine, DBMSI_VERSION, 0);
    int i = 0;
    for (auto _ : state) {
        Row key{}, out{};
        key.id = i++ % kRows + 1;
        std::strcpy(key.guid, kGuid);
        SqlTable* t = nullptr;
        SqlTable_Create(&t, SQL_KIND_SQLITE, &engine, TheFiles().path.c_str(), nullptr, nullptr, 0);
        SqlTable_BindColumns(t, "Items", kColumns, kCount);
        SqlWhereList* w = nullptr;
        SqlWhereList_Create(&w, t, &key, nullptr, 1);
        SqlWhereList_Clear(w, 0);
        SqlWhereList_AddByNames(w, "ID", 1, 0);
        SqlWhereList_AddByNames(w, "StationGUID", 1, 0);
        if (SqlTable_Select(t, &out, w) != HX_OK)
            state.SkipWithError("select failed");
        SqlTable_Finalize(t);
        SqlWhereList_Free(&w);
        SqlTable_Free(&t);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Select_Sqlite(benchmark::State& state)
{
    FillSelectTable("Items");
    sqlite3* db = OpenPeer();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT ID, StationGUID, CameraID, Available, Path, Note FROM Items "
                       "WHERE ID = ? AND StationGUID = ?",
                       -1, &s, nullptr);
    int i = 0;
    for (auto _ : state) {
        Row out{};
        sqlite3_bind_int(s, 1, i++ % kRows + 1);
        sqlite3_bind_text(s, 2, kGuid, -1, SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_ROW)
            state.SkipWithError("select failed");
        out.id = sqlite3_column_int(s, 0);
        std::snprintf(out.guid, sizeof out.guid, "%s", sqlite3_column_text(s, 1));
        out.camera = static_cast<int16_t>(sqlite3_column_int(s, 2));
        out.available = sqlite3_column_int(s, 3);
        std::snprintf(out.path, sizeof out.path, "%s", sqlite3_column_text(s, 4));
        std::snprintf(out.note, sizeof out.note, "%s", sqlite3_column_text(s, 5));
        sqlite3_reset(s);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(s);
    sqlite3_close(db);
}

BENCHMARK(BM_Insert_Binder);
BENCHMARK(BM_Insert_Sqlite);
BENCHMARK(BM_Select_Binder);
BENCHMARK(BM_Select_Sqlite);
BENCHMARK(BM_Select_BinderFreshTable);

using benchratio::PrintRatio;

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchratio::RateReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio binder / hand-written SQLite (rows per second)\n");
    PrintRatio(reporter, "insert of one row", "BM_Insert_Binder", "BM_Insert_Sqlite");
    PrintRatio(reporter, "select of one row by key", "BM_Select_Binder", "BM_Select_Sqlite");
    PrintRatio(reporter, "the same on a fresh table object", "BM_Select_BinderFreshTable", "BM_Select_Sqlite");
    return 0;
}
