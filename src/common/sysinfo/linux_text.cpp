// Readers of the Linux texts behind the system facts.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/str/utf8_walk.h"
#include "common/sysinfo/sysinfo_internal.h"

namespace sysinfo {

static std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

std::string ReadText(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<Route> ParseRoutes(const std::string& text)
{
    const unsigned kGatewayFlag = 0x2;  // RTF_GATEWAY
    std::vector<Route> routes;
    for (const auto& line : lines(text)) {
        std::istringstream in(line);
        std::string iface, dest, gw, flags;
        if (!(in >> iface >> dest >> gw >> flags) || iface == "Iface")
            continue;
        char* end = nullptr;
        unsigned long g = std::strtoul(gw.c_str(), &end, 16);
        if (*end)
            continue;
        unsigned long f = std::strtoul(flags.c_str(), &end, 16);
        if (*end || !(f & kGatewayFlag) || g == 0)
            continue;
        routes.push_back({iface, static_cast<uint32_t>(g)});
    }
    return routes;
}

uint32_t PickGateway(uint32_t ip, uint32_t mask, const std::vector<uint32_t>& gateways)
{
    for (uint32_t g : gateways)
        if ((g & mask) == (ip & mask))
            return g;
    return gateways.empty() ? 0 : gateways.front();
}

void FormatMac(const uint8_t mac[6], char out[13])
{
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 6; ++i) {
        out[2 * i] = kHex[mac[i] >> 4];
        out[2 * i + 1] = kHex[mac[i] & 0xF];
    }
    out[12] = '\0';
}

uint32_t SpeedField(long mbit)
{
    if (mbit <= 0)
        return 0;
    uint64_t bits = static_cast<uint64_t>(mbit) * 1000000u;
    uint64_t field = bits >> 20;
    return field > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(field);
}

bool ParseMeminfo(const std::string& text, uint64_t* totalKb, uint64_t* availableKb)
{
    bool haveTotal = false, haveAvail = false;
    uint64_t total = 0, avail = 0, spare = 0;
    for (const auto& line : lines(text)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        uint64_t kb = std::strtoull(line.c_str() + colon + 1, nullptr, 10);
        if (key == "MemTotal") {
            total = kb;
            haveTotal = true;
        } else if (key == "MemAvailable") {
            avail = kb;
            haveAvail = true;
        } else if (key == "MemFree" || key == "Buffers" || key == "Cached") {
            spare += kb;
        }
    }
    if (!haveTotal)
        return false;
    *totalKb = total;
    *availableKb = haveAvail ? avail : spare;
    if (*availableKb > total)
        *availableKb = total;
    return true;
}

bool ParseIdleTicks(const std::string& text, uint64_t* ticks)
{
    for (const auto& line : lines(text)) {
        std::istringstream in(line);
        std::string name;
        uint64_t user, nice, system, idle, iowait = 0;
        if (!(in >> name) || name != "cpu")
            continue;
        if (!(in >> user >> nice >> system >> idle))
            return false;
        in >> iowait;  // absent before Linux 2.6
        *ticks = idle + iowait;
        return true;
    }
    return false;
}

// The value of "KEY=value" with its shell quoting undone.
static std::string unquote(std::string v)
{
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        char q = v.front();
        v = v.substr(1, v.size() - 2);
        if (q == '\'')
            return v;
        std::string out;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\\' && i + 1 < v.size() && std::strchr("\"\\$`", v[i + 1]))
                ++i;
            out += v[i];
        }
        return out;
    }
    return v;
}

std::string DistributionName(const std::string& osRelease)
{
    std::string pretty, name, version;
    for (const auto& line : lines(osRelease)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos || line[0] == '#')
            continue;
        std::string key = line.substr(0, eq);
        std::string value = unquote(line.substr(eq + 1));
        if (key == "PRETTY_NAME")
            pretty = value;
        else if (key == "NAME")
            name = value;
        else if (key == "VERSION")
            version = value;
    }
    if (!pretty.empty())
        return pretty;
    if (!name.empty() && !version.empty())
        return name + " " + version;
    return name;
}

std::string OsName(const std::string& sysname, const std::string& release, const std::string& distribution)
{
    std::string kernel = sysname + " " + release;
    return distribution.empty() ? kernel : kernel + ", " + distribution;
}

void CopyField(char* field, size_t size, const std::string& text)
{
    if (size == 0)
        return;
    size_t n = hx::utf8::CutAtChar(text, size - 1);  // a cut never splits a character
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

bool LoadFromSamples(double idleDiff, double systemDiff, uint32_t processors, double* load)
{
    if (!(systemDiff > 0))
        return false;
    double l = 100.0 - (idleDiff / systemDiff * 100.0 / (processors ? processors : 1));
    if (std::isnan(l) || l < 0)
        l = 0;
    if (l > 100)
        l = 100;
    *load = l;
    return true;
}

}  // namespace sysinfo
