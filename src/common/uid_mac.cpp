// The first network adapter's MAC address, read from sysfs: the adapters in name order, without
// the loopback and without adapters whose address is all zeros.
#include "common/uid_mac.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kNetDir = "/sys/class/net";

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// "aa:bb:cc:dd:ee:ff" -> "AABBCCDDEEFF"; false for anything else or an all-zero address.
bool ToMacText(const std::string& address, char* mac)
{
    unsigned b[6];
    if (std::sscanf(address.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
        return false;
    if ((b[0] | b[1] | b[2] | b[3] | b[4] | b[5]) == 0)
        return false;
    std::snprintf(mac, 13, "%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return true;
}

std::vector<std::string> AdapterNames()
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(kNetDir)) {
        while (dirent* e = readdir(dir)) {
            if (e->d_name[0] != '.' && std::strcmp(e->d_name, "lo") != 0)
                names.emplace_back(e->d_name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

HxResult Uid_FirstAdapterMac(char* mac)
{
    for (const auto& name : AdapterNames()) {
        const std::string base = std::string(kNetDir) + "/" + name;
        if (ReadLine(base + "/type") == "772")   // ARPHRD_LOOPBACK
            continue;
        if (ToMacText(ReadLine(base + "/address"), mac))
            return HX_OK;
    }
    return HX_E_FAIL;
}
