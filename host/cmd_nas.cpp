// nas: connects recording paths through the network-share exports, as the suite's server does at
// start, keeps retrying the ones that failed for a while, then disconnects what it connected.
#include <halvexa/fileutil.h>
#include <halvexa/maindb.h>
#include <halvexa/nas.h>
#include <halvexa/securestore.h>
#include <halvexa/str.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host.h"
#include "host_args.h"

namespace {

struct Options {
    std::string db = "station";
    std::string identity, store;
    long waitSeconds = 0;
    std::vector<std::string> paths;
};
Options g_options;

// The paths that the retry brought back, told by the reconnect callback on the retry's thread.
struct Reconnected {
    std::mutex lock;
    std::condition_variable changed;
    std::set<std::string> paths;
};

int32_t printReconnect(void* context, const char* path)
{
    auto* back = static_cast<Reconnected*>(context);
    std::lock_guard<std::mutex> guard(back->lock);
    back->paths.insert(path);
    std::printf("reconnected: %s\n", path);
    std::fflush(stdout);
    back->changed.notify_all();
    return 0;
}

void declareNas(HostArgs& args)
{
    const std::string station = Host_StationFolder();
    g_options.identity = station + "/secure/identity";
    g_options.store = station + "/secure/store";
    args.Text("--db", &g_options.db)
        .Text("--identity", &g_options.identity)
        .Text("--store", &g_options.store)
        .Number("--wait", 0, 86400, &g_options.waitSeconds)
        .Operands("PATH", &g_options.paths, 1);
}

// A share path names its server; only a path of another kind may be a local folder.
bool isSharePath(const std::string& path)
{
    return path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && path[1] == path[0];
}

// A local PATH must be a folder: one that does not exist would be "connected" as well. A drive
// path (D:\rec) is looked at through the settings' drive folders, any other relative to the
// caller's folder.
std::string checkLocalPaths()
{
    for (const std::string& path : g_options.paths) {
        if (isSharePath(path))
            continue;
        const bool drive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
        uint32_t folder = 0;
        const std::string why = !drive ? Host_CheckFolder(Host_CallerPath(path))
                                : FileUtil_GetPathAttributes(path.c_str(), nullptr, nullptr, &folder) == HX_OK && folder
                                    ? ""
                                    : "no such folder";
        if (!why.empty())
            return "PATH " + path + ": " + why;
    }
    return "";
}

// Waits up to the bound for the retry to bring the offline paths back; ends as soon as none is
// left to wait for. Each path that comes back is printed by the reconnect callback.
void waitForOffline(Reconnected& back, const std::vector<std::string>& offline, long seconds)
{
    std::printf("waiting up to %ld s for %zu offline path%s (retried every 30 s)\n", seconds, offline.size(),
                offline.size() == 1 ? "" : "s");
    std::fflush(stdout);
    auto left = [&] {
        size_t n = 0;
        for (const auto& path : offline)
            n += back.paths.count(path) ? 0 : 1;
        return n;
    };
    std::unique_lock<std::mutex> guard(back.lock);
    const bool allBack = back.changed.wait_for(guard, std::chrono::seconds(seconds), [&] { return left() == 0; });
    if (allBack)
        std::printf("every offline path is back\n");
    else
        std::printf("waited %ld s: %zu path%s still offline\n", seconds, left(), left() == 1 ? "" : "s");
    std::fflush(stdout);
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

// Connects every path, hands the failed ones to the retry, waits, then undoes what it did.
// 0 when every path was connected (at once or by the retry) and released again.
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
        return Host_Fail("NASConnManager_Initial", rc);
    std::vector<bool> connected;
    std::vector<std::string> offline;
    for (const std::string& path : o.paths) {
        rc = NASConnManager_ConnectNAS(manager, path.c_str());
        // No share server for a local folder is how it should be; for a share path it means
        // that the path cannot be connected.
        const bool noServer = rc == HX_S_NO_ROW;
        if (noServer && isSharePath(path)) {
            std::printf("connect %s: %s\n", path.c_str(), Host_Code(rc).c_str());
            Host_FailText(path + ": no share server for it in table NASServer");
            connected.push_back(false);
            continue;
        }
        std::printf("connect %s: %s%s\n", path.c_str(), Host_Code(rc).c_str(),
                    noServer ? " (no share server: a local folder)" : "");
        connected.push_back(rc >= 0);
        if (rc < 0) {
            NASConnManager_AddOfflineNAS(manager, path.c_str());
            offline.push_back(path);
        }
    }
    std::fflush(stdout);
    if (!offline.empty() && o.waitSeconds > 0) {
        NASConnManager_ConnectOfflineNAS(manager);
        waitForOffline(back, offline, o.waitSeconds);
        NASConnManager_DisconnectOfflineNAS(manager);
    }
    int status = 0;
    for (size_t i = 0; i < o.paths.size(); ++i) {
        const std::string& path = o.paths[i];
        {
            std::lock_guard<std::mutex> guard(back.lock);
            if (!connected[i] && !back.paths.count(path)) {
                status = 1;
                continue;
            }
        }
        rc = NASConnManager_DisconnectNAS(manager, path.c_str());
        std::printf("disconnect %s: %s\n", path.c_str(), Host_Code(rc).c_str());
        if (rc != 0)
            status = 1;
    }
    NASConnManager_Release(&manager);
    if (status != 0)
        Host_FailText("not every path was connected and released");
    return status;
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

int runNas(HostContext&)
{
    Options& o = g_options;
    o.identity = Host_CallerPath(o.identity);
    o.store = Host_CallerPath(o.store);
    const std::string refusal = checkLocalPaths();
    if (!refusal.empty())
        return Host_Refuse("nas", refusal);
    Host_EnterStation();
    MainDB* db = nullptr;
    if (Host_OpenDatabase(&db, o.db, MAINDB_KIND_MAIN) != 0)
        return 1;
    SecrSavStore* store = nullptr;
    HxResult rc = openStore(o, &store);
    if (rc != 0) {
        MainDB_CloseTransaction(&db);
        return Host_Fail("opening the secure store", rc);
    }
    int status = drive(o, db, store);
    SecrSav_DoOper(eSecrSavOper_Close, &store);
    MainDB_CloseTransaction(&db);
    return status;
}

}  // namespace

HOST_COMMAND(nas, "nas", "connect recording paths on network shares, retry the failed ones, disconnect",
             "[--db NAME] [--identity FILE] [--store FILE] [--wait SECONDS] PATH...",
             "  PATH...           recording paths: \\\\server\\share\\folder, connected through its share\n"
             "                    server in table NASServer and the server's log-on, node N_<id> of the\n"
             "                    secure store; or a local folder that exists (D:\\rec through the\n"
             "                    drive folders), which needs no connection\n"
             "  --db NAME         the main database (default station)\n"
             "  --identity FILE, --store FILE\n"
             "                    the secure store (default the station's secure/identity, secure/store)\n"
             "  --wait SECONDS    retry the paths that failed every 30 seconds, for at most SECONDS\n"
             "                    (default 0); each one that comes back is printed, and the wait ends\n"
             "                    when none is left offline\n"
             "  Then every connected path is disconnected. Prints each result code; exits 1 unless\n"
             "  every path was connected (a share path needs its share server) and released, 2 for a\n"
             "  local folder that does not exist.\n",
             declareNas, runNas);
