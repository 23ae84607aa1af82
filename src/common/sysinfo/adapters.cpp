// Network adapters: the interfaces with a hardware address, their first IPv4 address, mask,
// gateway and link speed.
#include <halvexa/sysinfo.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "common/sysinfo/sysinfo_internal.h"

namespace {

struct Nic {
    std::string name;
    unsigned index = 0;
    uint8_t mac[6] = {};
    bool hasIp = false;
    uint32_t ip = 0;  // network byte order
    uint32_t mask = 0;
};

bool isAdapter(const struct ifaddrs* ifa, const sockaddr_ll* ll)
{
    if (ifa->ifa_flags & IFF_LOOPBACK || ll->sll_halen != 6)
        return false;
    static const uint8_t zero[6] = {};
    return std::memcmp(ll->sll_addr, zero, 6) != 0;
}

// false when the system cannot list its interfaces.
bool listNics(std::vector<Nic>* nics)
{
    struct ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0)
        return false;
    std::unique_ptr<struct ifaddrs, void (*)(struct ifaddrs*)> guard(all, freeifaddrs);
    for (auto* ifa = all; ifa; ifa = ifa->ifa_next)
        if (ifa->ifa_addr && ifa->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(ifa->ifa_addr);
            if (!isAdapter(ifa, ll))
                continue;
            Nic nic;
            nic.name = ifa->ifa_name;
            nic.index = static_cast<unsigned>(ll->sll_ifindex);
            std::memcpy(nic.mac, ll->sll_addr, 6);
            nics->push_back(nic);
        }
    for (auto* ifa = all; ifa; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET)
            continue;
        for (auto& nic : *nics)
            if (!nic.hasIp && nic.name == ifa->ifa_name) {
                nic.hasIp = true;
                nic.ip = reinterpret_cast<const sockaddr_in*>(ifa->ifa_addr)->sin_addr.s_addr;
                if (ifa->ifa_netmask)
                    nic.mask = reinterpret_cast<const sockaddr_in*>(ifa->ifa_netmask)->sin_addr.s_addr;
            }
    }
    std::stable_sort(nics->begin(), nics->end(), [](const Nic& a, const Nic& b) { return a.index < b.index; });
    return true;
}

std::string dotted(uint32_t addr)
{
    char buf[INET_ADDRSTRLEN];
    struct in_addr a {};
    a.s_addr = addr;
    return inet_ntop(AF_INET, &a, buf, sizeof buf) ? buf : "0.0.0.0";
}

long linkSpeed(const std::string& name)
{
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return 0;
    std::string text = sysinfo::ReadText(("/sys/class/net/" + name + "/speed").c_str());
    return text.empty() ? 0 : std::strtol(text.c_str(), nullptr, 10);
}

void fill(SysInfoAdapter* rec, const Nic& nic, const std::vector<sysinfo::Route>& routes)
{
    std::vector<uint32_t> gateways;
    for (const auto& r : routes)
        if (r.iface == nic.name)
            gateways.push_back(r.gateway);
    // Interface names are bytes that Linux does not convert; they are ASCII in practice.
    sysinfo::CopyField(rec->name, sizeof rec->name, nic.name);
    sysinfo::CopyField(rec->gateway, sizeof rec->gateway, dotted(sysinfo::PickGateway(nic.ip, nic.mask, gateways)));
    rec->speed = sysinfo::SpeedField(linkSpeed(nic.name));
    sysinfo::FormatMac(nic.mac, rec->mac);
    sysinfo::CopyField(rec->ip, sizeof rec->ip, dotted(nic.ip));
    sysinfo::CopyField(rec->mask, sizeof rec->mask, dotted(nic.mask));
}

}  // namespace

extern "C" {

HxResult SysInfo_GetAdapters(SysInfoAdapterList** list)
{
    if (!list)
        return HX_E_INVALIDARG;
    auto* out = static_cast<SysInfoAdapterList*>(ZeroAlloc(sizeof(SysInfoAdapterList)));
    if (!out)
        return HX_E_FAIL;
    try {
        std::vector<Nic> nics;
        if (listNics(&nics) && !nics.empty()) {
            out->adapters = static_cast<SysInfoAdapter*>(ZeroAlloc(nics.size() * sizeof(SysInfoAdapter)));
            if (!out->adapters)
                throw std::bad_alloc();
            auto routes = sysinfo::ParseRoutes(sysinfo::ReadText("/proc/net/route"));
            for (const auto& nic : nics)
                fill(&out->adapters[out->count++], nic, routes);
        }
    } catch (const std::bad_alloc&) {
        std::free(out->adapters);
        std::free(out);
        return HX_E_FAIL;
    }
    *list = out;
    return HX_OK;
}

HxResult SysInfo_FreeAdapters(SysInfoAdapterList** list)
{
    if (!list || !*list)
        return HX_E_INVALIDARG;
    std::free((*list)->adapters);
    std::free(*list);
    *list = nullptr;
    return HX_OK;
}

HxResult SysInfo_GetFirstMac(char* mac)
{
    if (!mac)
        return HX_E_INVALIDARG;
    std::vector<Nic> nics;
    try {
        if (!listNics(&nics) || nics.empty())
            return HX_E_FAIL;
    } catch (const std::bad_alloc&) {
        return HX_E_NOMEM;
    }
    sysinfo::FormatMac(nics.front().mac, mac);
    return HX_OK;
}

}  // extern "C"
