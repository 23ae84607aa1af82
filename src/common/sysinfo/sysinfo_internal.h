// The parts of the system facts that read Linux's own texts, kept apart from the exports so
// that each can be checked on text of a known machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sysinfo {

// Gateways of each interface, in the order of the routing table (/proc/net/route).
struct Route {
    std::string iface;
    uint32_t gateway;  // network byte order, as the table stores it
};
std::vector<Route> ParseRoutes(const std::string& text);

// The first gateway inside the subnet of ip/mask, else the first gateway, else 0 (all in network
// byte order).
uint32_t PickGateway(uint32_t ip, uint32_t mask, const std::vector<uint32_t>& gateways);

// "%02X" six times.
void FormatMac(const uint8_t mac[6], char out[13]);

// Link speed in Mbit/s as the interface reports it -> bits per second divided by 2^20; 0 for an
// unknown speed (0 or negative).
uint32_t SpeedField(long mbit);

// MemTotal and MemAvailable of /proc/meminfo text, in kB; false when MemTotal is absent. Without
// MemAvailable (old kernels) the free, buffer and cache figures stand in for it.
bool ParseMeminfo(const std::string& text, uint64_t* totalKb, uint64_t* availableKb);

// Idle time of all processors, in clock ticks, from the "cpu" line of /proc/stat text.
bool ParseIdleTicks(const std::string& text, uint64_t* ticks);

// PRETTY_NAME of os-release text, else NAME and VERSION; "" when it names nothing.
std::string DistributionName(const std::string& osRelease);

// "<sysname> <release>, <distribution>", or without ", <distribution>" when it is empty.
std::string OsName(const std::string& sysname, const std::string& release, const std::string& distribution);

// Copies text into a field of size bytes, cut at a character boundary of UTF-8 to size - 1.
void CopyField(char* field, size_t size, const std::string& text);

// Load from two samples: 100 - (idle difference / system difference x 100 / processors), in
// 0..100. false when no system time passed (the caller keeps its old sample).
bool LoadFromSamples(double idleDiff, double systemDiff, uint32_t processors, double* load);

std::string ReadText(const char* path);

}  // namespace sysinfo
