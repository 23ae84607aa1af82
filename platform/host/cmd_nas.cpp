// nas: connects recording paths through the network-share exports, as the suite's server does at
// start, keeps retrying the ones that failed for a while, then disconnects what it connected.
#include <halvexa/maindb.h>
#include <halvexa/nas.h>
#include <halvexa/securestore.h>
#include <halvexa/str.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host.h"

namespace {

struct Options {
    std::string db = "station";
    std::string identity, store;
    int waitSeconds = 0;
    std::vector<std::string> paths;
};

// The paths that the retry brought back, told by the reconnect callback on the retry's thread.
struct Reconnected {
    std::mutex lock;
    std::set<std::string> paths;
};

int32_t printReconnect(void* context, const char* path)
{
    auto* back = static_cast<Reconnected*>(context);
    std::lock_guard<std::mutex> guard(back->lock);
    back->paths.insert(path);
    std::printf("reconnected: %s\n", path);
    std::fflush(stdout);
    return 0;
}

bool parse(int argc, char** argv, Options& o)
{
    const std::string station = Host_StationFolder();
    o.identity = station + "/secure/identity";
    o.store = station + "/secure/store";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--db" && hasValue)
            o.db = argv[++i];
        else if (a == "--identity" && hasValue)
            o.identity = argv[++i];
        else if (a == "--store" && hasValue)
            o.store = argv[++i];
        else if (a == "--wait" && hasValue)
            o.waitSeconds = std::atoi(argv[++i]);
        else if (!a.empty() && a[0] == '-' && a != "-")
            return false;
        else
            o.paths.push_back(a);
    }
    return !o.paths.empty() && o.waitSeconds >= 0;
}

HxResult openStore(const Options& o, SecrSavStore** store)
{
    SecrSavOpenParam p;
    std::memset(&p, 0, sizeof p);
    p.size = sizeof p;
    p.version = 1;
    Str_Copy(p.identityPath, o.identity.c_str(), sizeof p.identityPath);
    Str_Copy(p.storePath, o.store.c_str(), sizeof p.storePath);
    return SecrSav_DoOper(eSecrSavOper_Open, store, &p);
}

int32_t secureOperation(uint32_t operation, ...);

int fail(const char* what, HxResult rc)
{
    std::fprintf(stderr, "halvexa-host nas: %s failed: 0x%08x\n", what, static_cast<uint32_t>(rc));
    return 1;
}

// Connects every path, hands the failed ones to the retry, waits, then undoes what it did.
int drive(const Options& o, MainDB* db, SecrSavStore* store)
{
    NASConnManagerParam param;
    std::memset(&param, 0, sizeof param);
    param.size = sizeof param;
    param.database = db;
    param.secureContext = store;
    param.secureOperation = &secureOperation;
    Reconnected back;
    param.reconnect = &printReconnect;
    param.reconnectContext = &back;
    NASConnManager* manager = nullptr;
    HxResult rc = NASConnManager_Initial(&manager, &param);
    if (rc != 0)
        return fail("NASConnManager_Initial", rc);
    std::vector<bool> connected;
    bool anyOffline = false;
    for (const std::string& path : o.paths) {
        rc = NASConnManager_ConnectNAS(manager, path.c_str());
        std::printf("connect %s: 0x%08x%s\n", path.c_str(), static_cast<uint32_t>(rc),
                    rc == HX_S_NO_ROW ? " (no share server: a local folder)" : "");
        connected.push_back(rc >= 0);
        if (rc < 0) {
            NASConnManager_AddOfflineNAS(manager, path.c_str());
            anyOffline = true;
        }
    }
    std::fflush(stdout);
    if (anyOffline && o.waitSeconds > 0) {
        NASConnManager_ConnectOfflineNAS(manager);
        std::this_thread::sleep_for(std::chrono::seconds(o.waitSeconds));
        NASConnManager_DisconnectOfflineNAS(manager);
    }
    for (size_t i = 0; i < o.paths.size(); ++i) {
        const std::string& path = o.paths[i];
        {
            std::lock_guard<std::mutex> guard(back.lock);
            if (!connected[i] && !back.paths.count(path))
                continue;
        }
        rc = NASConnManager_DisconnectNAS(manager, path.c_str());
        std::printf("disconnect %s: 0x%08x\n", path.c_str(), static_cast<uint32_t>(rc));
    }
    NASConnManager_Release(&manager);
    return 0;
}

int32_t secureOperation(uint32_t operation, ...)
{
    // Only the node read is handed through; the manager asks for nothing else.
    va_list args;
    va_start(args, operation);
    auto* store = va_arg(args, SecrSavStore*);
    const char* name = va_arg(args, const char*);
    auto* node = va_arg(args, SecrSavNode*);
    va_end(args);
    if (operation != eSecrSavOper_GetNode)
        return HX_E_INVALIDARG;
    return SecrSav_DoOper(eSecrSavOper_GetNode, store, name, node);
}

int runNas(HostContext&, int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "halvexa-host nas: [--db NAME] [--identity FILE] [--store FILE] [--wait SECONDS] PATH...\n");
        return 2;
    }
    Host_EnterStation();
    MainDB* db = nullptr;
    HxResult rc = MainDB_OpenByKind(&db, "halvexa-host", 0, o.db.c_str(), "", "", nullptr, MAINDB_KIND_MAIN);
    if (rc != 0)
        return fail("opening the main database", rc);
    SecrSavStore* store = nullptr;
    rc = openStore(o, &store);
    if (rc != 0) {
        MainDB_CloseTransaction(&db);
        return fail("opening the secure store", rc);
    }
    int status = drive(o, db, store);
    SecrSav_DoOper(eSecrSavOper_Close, &store);
    MainDB_CloseTransaction(&db);
    return status;
}

}  // namespace

HOST_COMMAND(nas, "nas", "connect recording paths on network shares, retry the failed ones, disconnect",
             "  [--db NAME] [--identity FILE] [--store FILE] [--wait SECONDS] PATH...\n"
             "      connects each recording PATH (\\\\server\\share\\folder, or a local folder) through\n"
             "      its share server in table NASServer of the main database NAME (default station)\n"
             "      and the server's log-on, node N_<id> of the secure store FILE (default the\n"
             "      station's secure/store, keyed by secure/identity); paths that fail are retried\n"
             "      every 30 seconds for SECONDS (default 0), each one that comes back is printed;\n"
             "      then every connected path is disconnected. Prints each result code.\n",
             runNas);
