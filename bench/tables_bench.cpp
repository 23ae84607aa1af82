// Record functions of the table modules beside hand-written SQLite statements doing the same
// work on the same station file, with the ratio of each. A record function takes a statement
// handle of its own and builds and prepares its text on every call; the lookup peers prepare
// once, the add peer prepares on every call as the record function does.
#include <halvexa/maindb.h>
#include <halvexa/maindb_nasserver.h>
#include <halvexa/maindb_recordpath.h>
#include <halvexa/maindb_stationcfg.h>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
        schema << std::ifstream(std::string(HALVEXA_SOURCE_DIR) + "/host/schema/main.sql").rdbuf();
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

// A path neither side has added yet: each side counts its own.
std::string NewPath(const char* side, int i)
{
    return std::string("D:\\") + side + std::to_string(i);
}

// An add through a plain database object, no transaction of the caller's: the record function
// looks the path up and inserts it as one unit of its own.
void BM_AddPath_Record(benchmark::State& state)
{
    MainDB* db = TheStation().db;
    static int next = 0;
    for (auto _ : state) {
        RecordPathRecord r{};
        r.RecDBID = 1;
        std::snprintf(r.Path, sizeof r.Path, "%s", NewPath("own", ++next).c_str());
        if (MainDB_AddRecordPath(db, &r) != HX_OK)
            state.SkipWithError("add failed");
    }
    state.SetItemsProcessed(state.iterations());
}

bool Exec(sqlite3* peer, const char* text)
{
    return sqlite3_exec(peer, text, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The same add written by hand: the look-up and the insert in one write transaction, each
// statement prepared, bound and finalized on every call.
bool AddByHand(sqlite3* peer, const std::string& path)
{
    if (!Exec(peer, "BEGIN IMMEDIATE"))
        return false;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(peer, "SELECT RecPathID FROM RecordPath WHERE Path = ? AND StationGUID = ?", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, path.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 2, kStation, -1, SQLITE_STATIC);
    bool missing = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    bool added = false;
    if (missing) {
        sqlite3_prepare_v2(peer,
                           "INSERT INTO RecordPath (StationGUID, RecDBID, Path, ReserveSpace, NetworkPath, Domain, "
                           "NetUserName, NetPassword, Available, Deleting, RecoveryMode, CycleOnly) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &s, nullptr);
        sqlite3_bind_text(s, 1, kStation, -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 2, 1);
        sqlite3_bind_text(s, 3, path.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(s, 4, 0);
        sqlite3_bind_int(s, 5, 0);
        for (int column = 6; column <= 8; ++column)  // Domain, NetUserName, NetPassword
            sqlite3_bind_text(s, column, "", -1, SQLITE_STATIC);
        for (int column = 9; column <= 12; ++column)  // Available to CycleOnly
            sqlite3_bind_int(s, column, 0);
        added = sqlite3_step(s) == SQLITE_DONE;
        sqlite3_finalize(s);
    }
    return Exec(peer, added ? "COMMIT" : "ROLLBACK") && added;
}

void BM_AddPath_Sqlite(benchmark::State& state)
{
    sqlite3* peer = TheStation().Open();
    sqlite3_busy_timeout(peer, 5000);
    static int next = 0;
    for (auto _ : state) {
        if (!AddByHand(peer, NewPath("peer", ++next)))
            state.SkipWithError("add failed");
    }
    state.SetItemsProcessed(state.iterations());
    sqlite3_close(peer);
}

// Every pair runs its repetitions interleaved with the others', so that the load of the machine
// falls on both sides alike; the ratios compare medians.
void Register(int repetitions)
{
    const std::pair<const char*, void (*)(benchmark::State&)> all[] = {
        {"BM_ServerByHost_Record", BM_ServerByHost_Record}, {"BM_ServerByHost_Sqlite", BM_ServerByHost_Sqlite},
        {"BM_ConfigInt_Record", BM_ConfigInt_Record},       {"BM_ConfigInt_Sqlite", BM_ConfigInt_Sqlite},
        {"BM_AddPath_Record", BM_AddPath_Record},           {"BM_AddPath_Sqlite", BM_AddPath_Sqlite},
    };
    for (const auto& b : all)
        benchmark::RegisterBenchmark(b.first, b.second)->Repetitions(repetitions)->ReportAggregatesOnly(true);
}

// The median wall and CPU time of each benchmark.
class MedianTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            if (r.aggregate_name == "median" && !r.error_occurred)
                times[r.run_name.function_name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    // Own's time over peer's; with a goal above 0, whether the wall time keeps within it.
    void PrintRatio(const char* label, const std::string& own, const std::string& peer, double goal = 0) const
    {
        auto a = times.find(own), b = times.find(peer);
        if (a == times.end() || b == times.end() || b->second.first <= 0 || b->second.second <= 0) {
            std::printf("%-34s n/a\n", label);
            return;
        }
        double wall = a->second.first / b->second.first, cpu = a->second.second / b->second.second;
        std::printf("%-34s %6.2f %6.2f", label, wall, cpu);
        if (goal > 0)
            std::printf("  (goal at most %.2f: %s)", goal, wall <= goal ? "met" : "missed");
        std::printf("\n");
    }
    std::map<std::string, std::pair<double, double>> times;
};

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = benchratio::Interleaved(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    TheStation();
    Register(std::getenv("HALVEXA_BENCH_SMOKE") ? 3 : 9);
    MedianTimes reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nrecord function / hand-written SQLite, time per call (medians)\n%-34s %6s %6s\n", "", "wall",
                "cpu");
    reporter.PrintRatio("share server by host", "BM_ServerByHost_Record", "BM_ServerByHost_Sqlite");
    reporter.PrintRatio("integer setting by number", "BM_ConfigInt_Record", "BM_ConfigInt_Sqlite");
    reporter.PrintRatio("add of a path, plain object", "BM_AddPath_Record", "BM_AddPath_Sqlite", 2.0);
    benchmark::Shutdown();
    return 0;
}
