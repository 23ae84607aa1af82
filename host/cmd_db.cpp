// db: opens the station's databases as a service would and shows what was opened.
#include <halvexa/maindb.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host.h"
#include "host_args.h"

namespace {

struct KindName {
    const char* name;
    uint32_t kind;
};

const KindName kKinds[] = {{"main", MAINDB_KIND_MAIN},         {"alarm", MAINDB_KIND_ALARM},
                           {"log", MAINDB_KIND_LOG},           {"seamless", MAINDB_KIND_SEAMLESS},
                           {"snapshot", MAINDB_KIND_SNAPSHOT}};

std::string g_name, g_kind;

std::string checkKind(const std::string& kind)
{
    for (const auto& k : kKinds)
        if (kind == k.name)
            return "";
    return "not one of main, alarm, log, seamless, snapshot";
}

// Shows the station and each opened file, and proves each takes a transaction.
int show(MainDB* db)
{
    static const char* const kGroups[MAINDB_GROUP_COUNT] = {"main", "alarm", "log", "seamless", "snapshot"};
    static HxResult (*const kBegin[MAINDB_GROUP_COUNT])(MainDB*, MainDB**) = {
        MainDB_BeginTransaction, MainDB_BeginAlarmTransaction, MainDB_BeginLogTransaction,
        MainDB_BeginSeamlessTransaction, MainDB_BeginSnapshotTransaction};
    static HxResult (*const kRollBack[MAINDB_GROUP_COUNT])(MainDB*) = {
        MainDB_RollBackTransaction, MainDB_RollBackAlarmTransaction, MainDB_RollBackLogTransaction,
        MainDB_RollBackSeamlessTransaction, MainDB_RollBackSnapshotTransaction};
    std::printf("station: %s\n", db->stationId);
    int status = 0;
    for (int g = 0; g < MAINDB_GROUP_COUNT; ++g) {
        if (!db->groups[g].path)
            continue;
        std::printf("%-9s %s  %s\n", kGroups[g], db->groups[g].name, Host_ShownPath(db->groups[g].path).c_str());
        MainDB* tx = nullptr;
        HxResult rc = kBegin[g](db, &tx);
        if (rc == HX_OK) {
            rc = kRollBack[g](tx);
            MainDB_CloseTransaction(&tx);
        }
        if (rc != HX_OK)
            status = Host_Fail(std::string(kGroups[g]) + " transaction", rc);
    }
    return status;
}

void declareDb(HostArgs& args) { args.Operand("NAME", &g_name).Operand("KIND", &g_kind, false, checkKind); }

int runDb(HostContext&)
{
    Host_EnterStation();
    uint32_t kind = 0;  // all five
    for (const auto& candidate : kKinds)
        if (g_kind == candidate.name)
            kind = candidate.kind;
    MainDB* db = nullptr;
    if (Host_OpenDatabase(&db, g_name, kind) != 0)
        return 1;
    int status = show(db);
    MainDB_CloseTransaction(&db);
    return status;
}

}  // namespace

HOST_COMMAND(db, "db", "open the station's databases and show their files", "NAME [KIND]",
             "  NAME              the main database NAME (DB_PATH/NAME.db) and its four per-station\n"
             "                    databases (DB_LOG_PATH/NAME_Alarm.db, _Log, _Seamless, _Snapshot)\n"
             "  NAME KIND         the one database file NAME.db of KIND: main (in DB_PATH), or alarm,\n"
             "                    log, seamless, snapshot (in DB_LOG_PATH): 'db station_Alarm alarm'\n"
             "  The engine and the station come from Config.xml in the current folder (else the default\n"
             "  station's, whose main database is \"station\"); each database is shown with its file\n"
             "  and checked to take a transaction. A database that does not exist is not created: the\n"
             "  open fails, naming the file. Exits 1 when an open or a transaction fails.\n",
             declareDb, runDb);
