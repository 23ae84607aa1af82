// SqlTable_Insert of one row beside the same INSERT written by hand with SQLite, over tables of
// 10, 100 and 1000 columns (integers and texts in turn) and over the suite's CameraMng table.
// The binder builds its text, binds and runs it on every call, as the record functions use it;
// the engine keeps the statements it prepared, so the hand-written side keeps its prepared
// statement too and binds and steps it. Both sides insert inside a transaction, and every 1000
// rows empty their table and commit, outside the timing. The repetitions of all runs are interleaved; the table gives the medians as own
// over peer, the time per column, and that time over its time at 10 columns.
#include <halvexa/sqltable.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench_ratio.h"

namespace {

constexpr size_t kField = 16;    // bytes of each column's field in the row image
constexpr int kRowsKept = 1000;  // rows a table holds before it is emptied again
const char* kCamera = "CameraMng";

std::vector<long> Sizes()
{
    // The benchmark smoke of the test run stops at 100 columns.
    if (benchratio::Smoke())
        return {10, 100};
    return {10, 100, 1000};
}

// One scratch file per process, laid out with the suite's schema.
struct Files {
    std::string dir, path;
    Files()
    {
        char tmpl[] = "/tmp/halvexa-insert-bench.XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/bench.db";
        std::stringstream schema;
        schema << std::ifstream(std::string(HALVEXA_SOURCE_DIR) + "/host/schema/main.sql").rdbuf();
        sqlite3* db = Open();
        sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    ~Files()
    {
        std::remove(path.c_str());
        std::remove((path + "-journal").c_str());
        rmdir(dir.c_str());
    }
    // Both sides write without waiting for the disk and keep the journal in memory, so the
    // figures show the statement paths rather than the file system.
    sqlite3* Open() const
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
        return db;
    }
};

Files& TheFiles()
{
    static Files f;
    return f;
}

// A table's columns as both sides insert them, and a row image with a value in each.
struct Shape {
    std::vector<std::string> names;
    std::vector<bool> text;
    std::vector<ColumnDescriptor> columns;
    std::vector<uint8_t> row;

    void Add(const std::string& name, bool isText)
    {
        ColumnDescriptor c{};
        c.offset = columns.size() * kField;
        c.length = kField;
        c.type = isText ? DBMSI_TYPE_TEXT : DBMSI_TYPE_INT32;
        std::snprintf(c.name, sizeof c.name, "%s", name.c_str());
        c.enabled = 1;
        names.push_back(name);
        text.push_back(isText);
        columns.push_back(c);
    }
    void Fill()
    {
        row.assign(columns.size() * kField, 0);
        for (size_t i = 0; i < columns.size(); ++i) {
            uint8_t* field = row.data() + columns[i].offset;
            if (text[i]) {
                std::snprintf(reinterpret_cast<char*>(field), kField, "value %u", static_cast<unsigned>(i % 10000));
            } else {
                int32_t v = static_cast<int32_t>(i);
                std::memcpy(field, &v, sizeof v);
            }
        }
    }
    std::string Insert(const std::string& table) const
    {
        std::string list, values;
        for (size_t i = 0; i < names.size(); ++i) {
            list += (i ? ", " : "") + names[i];
            values += i ? ", ?" : "?";
        }
        return "INSERT INTO " + table + " (" + list + ") VALUES (" + values + ")";
    }
};

// n columns C1..Cn, integers and texts in turn, in a table of their own.
Shape Wide(const std::string& table, long n)
{
    Shape s;
    std::string create = "DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (ID INTEGER PRIMARY KEY";
    for (long i = 1; i <= n; ++i) {
        std::string name = "C" + std::to_string(i);
        s.Add(name, i % 2 == 0);
        create += ", " + name + (i % 2 == 0 ? " TEXT" : " INTEGER");
    }
    sqlite3* db = TheFiles().Open();
    sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    s.Fill();
    return s;
}

// Every column of CameraMng but its key, as the schema declares them.
Shape Camera()
{
    Shape s;
    sqlite3* db = TheFiles().Open();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('CameraMng')", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_int(st, 2))
            continue;
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        s.Add(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), type.find("INT") == std::string::npos);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    s.Fill();
    return s;
}

// Rows go in inside a transaction, so that neither side pays a commit for each.
std::string Emptied(const std::string& table)
{
    return "DELETE FROM " + table;
}

void OwnInsert(benchmark::State& state, std::string table, long n)
{
    Shape s = n ? Wide(table, n) : Camera();
    DBMSInterfaceTable engine{};
    engine.size = DBMSI_TABLE_SIZE;
    GetDBMSInterface_SQLITE(&engine, DBMSI_VERSION, 0);
    SqlTable* t = nullptr;
    if (SqlTable_Create(&t, SQL_KIND_SQLITE, &engine, TheFiles().path.c_str(), nullptr, nullptr, 0) != HX_OK ||
        SqlTable_ExecText(t, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY") != HX_OK ||
        SqlTable_BindColumns(t, table.c_str(), s.columns.data(), static_cast<uint32_t>(s.columns.size())) != HX_OK ||
        SqlTable_ExecText(t, Emptied(table).c_str()) != HX_OK || SqlTable_BeginTransaction(t) != HX_OK) {
        state.SkipWithError("no table object");
        SqlTable_Free(&t);
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        if (SqlTable_Insert(t, s.row.data()) != HX_OK) {
            state.SkipWithError("insert failed");
            break;
        }
        if (++rows == kRowsKept) {
            state.PauseTiming();
            SqlTable_ExecText(t, Emptied(table).c_str());
            SqlTable_CommitTransaction(t);
            SqlTable_BeginTransaction(t);
            rows = 0;
            state.ResumeTiming();
        }
    }
    SqlTable_CommitTransaction(t);
    SqlTable_Free(&t);
}

void PeerInsert(benchmark::State& state, std::string table, long n)
{
    Shape s = n ? Wide(table, n) : Camera();
    sqlite3* db = TheFiles().Open();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_exec(db, Emptied(table).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, s.Insert(table).c_str(), -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError("prepare failed");
        sqlite3_close(db);
        return;
    }
    std::string restart = Emptied(table) + "; COMMIT; BEGIN";
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int rows = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < s.columns.size(); ++i) {
            const uint8_t* field = s.row.data() + s.columns[i].offset;
            int p = static_cast<int>(i + 1);
            if (s.text[i]) {
                sqlite3_bind_text(st, p, reinterpret_cast<const char*>(field), -1, SQLITE_TRANSIENT);
            } else {
                int32_t v;
                std::memcpy(&v, field, sizeof v);
                sqlite3_bind_int(st, p, v);
            }
        }
        if (sqlite3_step(st) != SQLITE_DONE) {
            state.SkipWithError("insert failed");
            break;
        }
        sqlite3_reset(st);
        if (++rows == kRowsKept) {
            state.PauseTiming();
            sqlite3_exec(db, restart.c_str(), nullptr, nullptr, nullptr);
            rows = 0;
            state.ResumeTiming();
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void Register(int repetitions)
{
    auto add = [repetitions](const std::string& name, auto fn, const std::string& table, long n) {
        benchmark::RegisterBenchmark(name.c_str(), fn, table, n)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMicrosecond);
    };
    for (long n : Sizes()) {
        std::string size = std::to_string(n);
        add("insert/own/" + size, OwnInsert, "OwnWide" + size, n);
        add("insert/peer/" + size, PeerInsert, "PeerWide" + size, n);
    }
    // The camera table is shared: each side empties it before it starts.
    add("camera/own", OwnInsert, kCamera, 0);
    add("camera/peer", PeerInsert, kCamera, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    TheFiles();
    benchratio::MedianReporter reporter;
    benchratio::RunInterleaved(argc, argv, reporter, Register);
    std::vector<std::string> columns;
    std::vector<double> items;
    benchratio::SizeColumns(Sizes(), columns, items);
    benchratio::PrintGrowthTable(reporter, "insert_columns: SqlTable_Insert beside hand-written SQLite, microseconds per column",
                                 {"insert"}, columns, items);
    double own = reporter.times["camera/own"], peer = reporter.times["camera/peer"];
    if (own > 0 && peer > 0)
        std::fprintf(stderr, "insert of a CameraMng row (%zu columns), own / peer: %.2f\n", Camera().columns.size(),
                     own / peer);
    benchmark::Shutdown();
    return 0;
}
