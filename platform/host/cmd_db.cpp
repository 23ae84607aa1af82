// db: opens the station's databases as a service would and shows what was opened.
#include <halvexa/maindb.h>

#include <cstdio>
#include <cstring>

#include "host.h"

namespace {

struct KindName {
    const char* name;
    uint32_t kind;
};

const KindName kKinds[] = {{"main", MAINDB_KIND_MAIN},         {"alarm", MAINDB_KIND_ALARM},
                           {"log", MAINDB_KIND_LOG},           {"seamless", MAINDB_KIND_SEAMLESS},
                           {"snapshot", MAINDB_KIND_SNAPSHOT}};

int fail(const char* call, HxResult rc)
{
    std::printf("%s: 0x%08x\n", call, static_cast<uint32_t>(rc));
    return 1;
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
        std::printf("%-9s %s  %s\n", kGroups[g], db->groups[g].name, db->groups[g].path);
        MainDB* tx = nullptr;
        HxResult rc = kBegin[g](db, &tx);
        if (rc == HX_OK) {
            rc = kRollBack[g](tx);
            MainDB_CloseTransaction(&tx);
        }
        if (rc != HX_OK)
            status = fail("  transaction", rc);
    }
    return status;
}

int runDb(HostContext&, int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "halvexa-host db: NAME [main|alarm|log|seamless|snapshot]\n");
        return 2;
    }
    Host_EnterStation();
    MainDB* db = nullptr;
    HxResult rc;
    if (argc == 2) {
        rc = MainDB_OpenAll(&db, "halvexa-host", 0, argv[1], "", "", nullptr);
        if (rc != HX_OK)
            return fail("MainDB_OpenAll", rc);
    } else {
        const KindName* k = nullptr;
        for (const auto& candidate : kKinds)
            if (!std::strcmp(candidate.name, argv[2]))
                k = &candidate;
        if (!k) {
            std::fprintf(stderr, "halvexa-host db: unknown database %s\n", argv[2]);
            return 2;
        }
        rc = MainDB_OpenByKind(&db, "halvexa-host", 0, argv[1], "", "", nullptr, k->kind);
        if (rc != HX_OK)
            return fail("MainDB_OpenByKind", rc);
    }
    int status = show(db);
    MainDB_CloseTransaction(&db);
    return status;
}

}  // namespace

HOST_COMMAND(db, "db", "open the station's databases and show their files",
             "  NAME              the main database NAME and its four per-station databases\n"
             "  NAME KIND         the one database NAME of KIND: main, alarm, log, seamless, snapshot\n"
             "  The engine and the station come from Config.xml in the current folder (else the default\n"
             "  station's, whose main database is \"station\"), the folders\n"
             "  from DB_PATH and DB_LOG_PATH; each database is shown with its file and checked to\n"
             "  take a transaction. Exits 1 when an open or a transaction fails.\n",
             runDb);
