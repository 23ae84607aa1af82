// The process's share connections, kept per server as Windows keeps its sessions.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "plat_conf.h"
#include "plat_errno.h"
#include "plat_share.h"

namespace {

struct Connection {
    std::string local;   // lower-cased, may be empty
    std::string remote;  // lower-cased
    std::string server;  // lower-cased
    std::string user;    // lower-cased, empty for the process's own user
};

std::mutex g_lock;
std::vector<Connection> g_connections;

std::string lower(const char* s)
{
    return PlatConf_Lower(s ? s : "");
}

// The account of a user name: "\\user", with an empty domain before the backslash, is the user
// itself, so that it is no other user than "user".
std::string account(const char* user)
{
    std::string a = lower(user);
    if (!a.empty() && a[0] == '\\')
        a.erase(0, 1);
    return a;
}

// "\\server\share..." or "\\server" -> server; empty when the text is not a share or server name.
std::string serverOf(const std::string& remote, bool* bare)
{
    *bare = false;
    if (remote.size() < 3 || remote[0] != '\\' || remote[1] != '\\' || remote[2] == '\\')
        return "";
    size_t end = remote.find('\\', 2);
    if (end == std::string::npos) {
        *bare = true;  // the server itself: a session with it, as "net use \\server" makes
        return remote.substr(2);
    }
    if (end + 1 >= remote.size())
        return "";
    return remote.substr(2, end - 2);
}

bool reachable(const std::string& host)
{
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

// A bare server is reachable when one of its shares in the share map is.
bool serverReachable(const std::string& server)
{
    const std::string prefix = "\\\\" + server + "\\";
    auto conf = PlatConf_Get("shares.conf");
    const auto* entries = conf->Section("");
    if (!entries)
        return false;
    for (const auto& e : *entries)
        if (lower(e.key.c_str()).compare(0, prefix.size(), prefix) == 0 && reachable(e.value))
            return true;
    return false;
}

}  // namespace

extern "C" uint32_t Plat_ShareConnect(const char* localName, const char* remoteName, const char* user,
                                      const char* /*password*/, uint32_t /*flags*/)
{
    if (!remoteName)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    Connection c{lower(localName), lower(remoteName), "", account(user)};
    while (c.remote.size() > 2 && c.remote.back() == '\\')
        c.remote.pop_back();
    bool bare = false;
    c.server = serverOf(c.remote, &bare);
    if (c.server.empty())
        return Plat_FailCode(PLAT_ERROR_BAD_NETPATH);
    if (bare) {
        if (!serverReachable(c.server))
            return Plat_FailCode(PLAT_ERROR_BAD_NETPATH);
    } else {
        uint32_t error = 0;
        std::string host = Plat_HostPathString(remoteName, &error);
        if (error)
            return Plat_FailCode(PLAT_ERROR_BAD_NETPATH);
        if (!reachable(host))
            return Plat_FailCode(PLAT_ERROR_BAD_NET_NAME);
    }
    std::lock_guard<std::mutex> guard(g_lock);
    for (const auto& other : g_connections) {
        if (!c.local.empty() && other.local == c.local)
            return Plat_FailCode(PLAT_ERROR_ALREADY_ASSIGNED);
        if (other.server == c.server && other.user != c.user)
            return Plat_FailCode(PLAT_ERROR_SESSION_CREDENTIAL_CONFLICT);
        // Connecting a remote name again without a local name reuses its connection, so that
        // one cancel ends it.
        if (c.local.empty() && other.local.empty() && other.remote == c.remote)
            return PLAT_ERROR_SUCCESS;
    }
    g_connections.push_back(c);
    return PLAT_ERROR_SUCCESS;
}

extern "C" uint32_t Plat_ShareCancel(const char* name, uint32_t /*flags*/, int /*force*/)
{
    if (!name)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    std::string n = lower(name);
    while (n.size() > 2 && n.back() == '\\')
        n.pop_back();
    std::lock_guard<std::mutex> guard(g_lock);
    // A local name first, as Windows looks it up; then the remote name of a connection.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = g_connections.begin(); it != g_connections.end(); ++it) {
            const std::string& key = pass == 0 ? it->local : it->remote;
            if (!key.empty() && key == n) {
                g_connections.erase(it);
                return PLAT_ERROR_SUCCESS;
            }
        }
    }
    return Plat_FailCode(PLAT_ERROR_NOT_CONNECTED);
}
