// Unique identifier texts. The counter and the MAC text are process-wide; the counter is atomic
// and the first-use setup is taken under a lock, so identifiers made on several threads at once
// stay distinct.
#include <halvexa/sysinfo.h>
#include <halvexa/uid.h>

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/uid_mac.h"

namespace {

constexpr const char* kNoAdapterMac = "1234567890AB";

struct UidState {
    std::mutex lock;
    bool ready = false;
    char mac[13] = {};
    UidMacSource source = SysInfo_GetFirstMac;
    std::atomic<uint32_t> counter{0};
};

UidState& State()
{
    static UidState state;
    return state;
}

uint32_t TickCountMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

HxResult EnsureReady(UidState& s)
{
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.ready)
        return HX_OK;
    char mac[13] = {};
    HxResult r = s.source(mac);
    if (r == HX_E_NOMEM)
        return r;
    std::memcpy(s.mac, r == HX_OK ? mac : kNoAdapterMac, 13);
    s.mac[12] = 0;
    s.counter.store(TickCountMs());
    s.ready = true;
    return HX_OK;
}

}  // namespace

void Uid_SetMacSource(UidMacSource source)
{
    UidState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.source = source ? source : SysInfo_GetFirstMac;
    s.ready = false;
}

extern "C" HxResult UniqueId_Create(char* buffer)
{
    if (!buffer)
        return HX_E_INVALIDARG;
    UidState& s = State();
    HxResult r = EnsureReady(s);
    if (r != HX_OK)
        return r;
    uint8_t rnd[2] = {};
    Rand_FillBytes(rnd, sizeof rnd, 255, 0);
    uint32_t number = uint32_t(rnd[0]) << 8 | rnd[1];
    uint32_t count = s.counter.fetch_add(1) + 1;
    uint32_t ids = uint32_t(syscall(SYS_gettid)) ^ uint32_t(getpid());
    uint32_t address = uint32_t(reinterpret_cast<uintptr_t>(buffer));
    std::snprintf(buffer, 41, "%04X%08X%08X%08X%.12s", number, count, ids, address, s.mac);
    return HX_OK;
}
