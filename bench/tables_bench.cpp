// Record functions of the table modules beside hand-written SQLite statements doing the same
// work on the same station file, with the ratio of each. A record function takes a statement
// handle of its own and builds and prepares its text on every call; the peer prepares once.
#include <halvexa/maindb.h>
#include <halvexa/maindb_nasserver.h>
#include <halvexa/maindb_stationcfg.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bench_ratio.h"

namespace {

const char* kStation = "{6A1F3C20-5B7E-4D21-9C3A-0E4B5D6F7A81}";
constexpr int kServers = 200;

// A scratch station: settings folder, Config.xml in the working folder, and the main database
// laid out from the schema with kServers share servers and one integer setting.
struct Station {
    std::string dir, file;
    MainDB* db = nullptr;
    Station()
    {
        char tmpl[] = "/tmp/halvexa-tables-bench.XXXXXX";
        dir = mkdtemp(tmpl);
        mkdir((dir + "/db").c_str(), 0700);
        file = dir + "/db/station.db";
        std::ofstream(dir + "/registry.conf") << "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\nDB_PATH = " << dir
                                              << "/db\nDB_LOG_PATH = " << dir << "/db\n";
        std::ofstream(dir + "/Config.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n"
                                           << "  <Property Key=\"StationGUID\">" << kStation << "</Property>\n"
                                           << "  <Property Key=\"DBMSInterface\">SQLite</Property>\n"
                                           << "</Configuration>\n";
        setenv("HALVEXA_ETC", dir.c_str(), 1);
        if (chdir(dir.c_str()) != 0)
            std::abort();
        std::stringstream schema;
        schema << std::ifstream(std::string(HALVEXA_SOURCE_DIR) + "/platform/host/schema/main.sql").rdbuf();
        sqlite3* peer = Open();
        std::string fill = schema.str() + "; BEGIN;";
        for (int i = 1; i <= kServers; ++i)
            fill += "INSERT INTO NASServer (StationGUID, Host, Domain) VALUES ('" + std::string(kStation) +
                    "', 'filer" + std::to_string(i) + "\\rec', 'CORP');";
        fill += "INSERT INTO StationCfgInt VALUES (1, '" + std::string(kStation) + "', 42); COMMIT;";
        sqlite3_exec(peer, fill.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(peer);
        if (MainDB_OpenByKind(&db, "bench", 0, "station", "", "", nullptr, MAINDB_KIND_MAIN) != HX_OK)
            std::abort();
    }
    ~Station()
    {
        MainDB_CloseTransaction(&db);
        std::remove(file.c_str());
        std::remove((dir + "/registry.conf").c_str());
        std::remove((dir + "/Config.xml").c_str());
        rmdir((dir + "/db").c_str());
        rmdir(dir.c_str());
    }
    sqlite3* Open() const
    {
        sqlite3* peer = nullptr;
        sqlite3_open(file.c_str(), &peer);
        return peer;
    }
};

Station& TheStation()
{
    static Station s;
    return s;
}

std::string Host(int i)
{
    return "filer" + std::to_string(i % kServers + 1) + "\\rec";
}

void BM_ServerByHost_Record(benchmark::State& state)
{
    MainDB* db = TheStation().db;
    int i = 0;
    for (auto _ : state) {
        NASServerRecord r{};
        if (MainDB_GetNASServerInfoByHost(db, Host(i++).c_str(), &r, 1) != HX_OK)
            state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ServerByHost_Sqlite(benchmark::State& state)
{
    sqlite3* peer = TheStation().Open();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(peer,
                       "SELECT NASServerID, StationGUID, Host, Domain, Count, InValid FROM NASServer "
                       "WHERE Host = ? AND StationGUID = ? AND InValid = ?",
                       -1, &s, nullptr);
    int i = 0;
    for (auto _ : state) {
        NASServerRecord r{};
        std::string host = Host(i++);
        sqlite3_bind_text(s, 1, host.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s, 2, kStation, -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 3, 0);
        if (sqlite3_step(s) != SQLITE_ROW)
            state.SkipWithError("lookup failed");
        r.NASServerID = sqlite3_column_int(s, 0);
        std::snprintf(r.StationGUID, sizeof r.StationGUID, "%s", sqlite3_column_text(s, 1));
        std::snprintf(r.Host, sizeof r.Host, "%s", sqlite3_column_text(s, 2));
        std::snprintf(r.Domain, sizeof r.Domain, "%s", sqlite3_column_text(s, 3));
        r.Count = sqlite3_column_int(s, 4);
        r.InValid = sqlite3_column_int(s, 5);
        sqlite3_reset(s);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(s);
    sqlite3_close(peer);
}

void BM_ConfigInt_Record(benchmark::State& state)
{
    MainDB* db = TheStation().db;
    for (auto _ : state) {
        uint32_t value = 0;
        if (MainDB_GetStationConfigInt(db, 1, &value) != HX_OK)
            state.SkipWithError("lookup failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ConfigInt_Sqlite(benchmark::State& state)
{
    sqlite3* peer = TheStation().Open();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(peer,
                       "SELECT CfgIntID, StationGUID, CfgIntValue FROM StationCfgInt "
                       "WHERE CfgIntID = ? AND StationGUID = ?",
                       -1, &s, nullptr);
    for (auto _ : state) {
        sqlite3_bind_int(s, 1, 1);
        sqlite3_bind_text(s, 2, kStation, -1, SQLITE_STATIC);
        if (sqlite3_step(s) != SQLITE_ROW)
            state.SkipWithError("lookup failed");
        uint32_t value = static_cast<uint32_t>(sqlite3_column_int(s, 2));
        sqlite3_reset(s);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(s);
    sqlite3_close(peer);
}

BENCHMARK(BM_ServerByHost_Record);
BENCHMARK(BM_ServerByHost_Sqlite);
BENCHMARK(BM_ConfigInt_Record);
BENCHMARK(BM_ConfigInt_Sqlite);

using benchratio::PrintRatio;

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TheStation();
    benchratio::RateReporter reporter("items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratio record function / hand-written SQLite (lookups per second)\n");
    PrintRatio(reporter, "share server by host", "BM_ServerByHost_Record", "BM_ServerByHost_Sqlite");
    PrintRatio(reporter, "integer setting by number", "BM_ConfigInt_Record", "BM_ConfigInt_Sqlite");
    return 0;
}
