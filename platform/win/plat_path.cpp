// Mapping of the system's path texts onto host paths.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "plat.h"
#include "plat_conf.h"
#include "plat_errno.h"

static bool isSep(char c) { return c == '\\' || c == '/'; }

static std::string slashes(std::string s)
{
    for (auto& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// Joins a mapped folder and the rest of a path ("\dir\..\file" or "") as Windows reads the rest:
// empty and "." parts are dropped and ".." takes back the part before it, but never rises above
// the share or the drive, so that the result stays inside the mapped folder. A separator at the
// end stays, as it does on Windows.
static std::string join(const std::string& folder, const std::string& rest)
{
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    std::vector<std::string> parts;
    for (size_t at = 0; at < rest.size();) {
        size_t end = rest.find_first_of("\\/", at);
        if (end == std::string::npos)
            end = rest.size();
        std::string part = rest.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    for (const auto& part : parts) {
        if (f.empty() || f.back() != '/')
            f += '/';
        f += part;
    }
    if (!parts.empty() && isSep(rest.back()))
        f += '/';
    return f;
}

static bool mapShare(const std::string& path, std::string& out)
{
    // "\\server\share" is the key; the rest follows the share name.
    size_t serverEnd = path.find_first_of("\\/", 2);
    if (serverEnd == std::string::npos || serverEnd == 2)
        return false;
    size_t shareEnd = path.find_first_of("\\/", serverEnd + 1);
    if (shareEnd == std::string::npos)
        shareEnd = path.size();
    if (shareEnd == serverEnd + 1)
        return false;
    std::string key = "\\\\" + path.substr(2, serverEnd - 2) + "\\" + path.substr(serverEnd + 1, shareEnd - serverEnd - 1);
    auto conf = PlatConf_Get("shares.conf");
    const std::string* folder = conf->Find("", key);
    if (!folder)
        return false;
    out = join(*folder, path.substr(shareEnd));
    return true;
}

static bool mapDrive(const std::string& path, std::string& out)
{
    auto conf = PlatConf_Get("drives.conf");
    const std::string* folder = conf->Find("", path.substr(0, 2));
    if (!folder)
        return false;
    out = join(*folder, path.substr(2));
    return true;
}

extern "C" uint32_t Plat_HostPath(const char* path, char* out, size_t outSize)
{
    if (!path || !out || outSize == 0)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    std::string p(path);
    std::string host;
    if (p.size() >= 2 && isSep(p[0]) && isSep(p[1])) {
        if (!mapShare(p, host))
            return Plat_FailCode(PLAT_ERROR_BAD_NETPATH);
    } else if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
               (p.size() == 2 || isSep(p[2]))) {
        if (!mapDrive(p, host))
            return Plat_FailCode(PLAT_ERROR_PATH_NOT_FOUND);
    } else {
        host = slashes(p);
    }
    if (host.size() + 1 > outSize)
        return Plat_FailCode(PLAT_ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, host.c_str(), host.size() + 1);
    return PLAT_ERROR_SUCCESS;
}
