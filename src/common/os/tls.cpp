#include <halvexa/os.h>

#include <unistd.h>

#include <atomic>
#include <mutex>

#include "common/os/os_tls.h"

namespace {

constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

std::mutex g_slotLock;
std::atomic<uint32_t> g_slot{kNoSlot};
OSTlsOwner g_owner;

}  // namespace

void OSTls_Store(void* value)
{
    uint32_t slot = g_slot.load(std::memory_order_acquire);
    if (slot != kNoSlot)
        pthread_setspecific(static_cast<pthread_key_t>(slot), value);
}

void* OSTls_Load(void)
{
    uint32_t slot = g_slot.load(std::memory_order_acquire);
    return slot == kNoSlot ? nullptr : pthread_getspecific(static_cast<pthread_key_t>(slot));
}

extern "C" {

void OSThread_InitTls(void)
{
    std::lock_guard<std::mutex> g(g_slotLock);
    if (g_slot.load(std::memory_order_relaxed) != kNoSlot)
        return;
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0)
        return;
    g_owner.thread = pthread_self();
    g_owner.tid = static_cast<uint32_t>(gettid());
    pthread_setspecific(key, &g_owner);
    g_slot.store(static_cast<uint32_t>(key), std::memory_order_release);
}

void OSThread_FreeTls(void)
{
    std::lock_guard<std::mutex> g(g_slotLock);
    uint32_t slot = g_slot.exchange(kNoSlot, std::memory_order_acq_rel);
    if (slot != kNoSlot)
        pthread_key_delete(static_cast<pthread_key_t>(slot));
}

}  // extern "C"
