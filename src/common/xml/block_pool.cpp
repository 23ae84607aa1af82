#include "common/xml/block_pool.h"

#include <halvexa/container.h>
#include <halvexa/os.h>

#include <cstdlib>
#include <cstring>

namespace hx_xml {
namespace {

constexpr uint32_t kHeaderMagic = 0x424c4b50u;
constexpr size_t kClasses[] = {32, 128, 512, 2048};
constexpr int kClassCount = 4;
constexpr uint32_t kListKind = 0;

// Every block carries this header; the chain links all blocks the pool handed out or keeps.
struct alignas(16) BlockHeader {
    uint32_t magic;
    uint32_t classSize;  // 0 for a block allocated straight from the heap
    BlockHeader* prev;
    BlockHeader* next;
};

}  // namespace

struct BlockPool {
    ContainerList* free[kClassCount];
    BlockHeader* all;
    OSCritSec* lock;  // when the pool is shared between threads
};

namespace {

struct Guard {
    OSCritSec* cs;
    explicit Guard(OSCritSec* c) : cs(c)
    {
        if (cs)
            OSCritSec_Enter(cs);
    }
    ~Guard()
    {
        if (cs)
            OSCritSec_Leave(cs);
    }
};

int ClassOf(size_t size)
{
    for (int i = 0; i < kClassCount; ++i)
        if (size <= kClasses[i])
            return i;
    return -1;
}

void Link(BlockPool* p, BlockHeader* h)
{
    h->prev = nullptr;
    h->next = p->all;
    if (p->all)
        p->all->prev = h;
    p->all = h;
}

void Unlink(BlockPool* p, BlockHeader* h)
{
    (h->prev ? h->prev->next : p->all) = h->next;
    if (h->next)
        h->next->prev = h->prev;
}

}  // namespace

HxResult BlockPool_Create(BlockPool** pool, bool guarded)
{
    auto* p = static_cast<BlockPool*>(ZeroAlloc(sizeof(BlockPool)));
    if (!p)
        return HX_E_NOMEM;
    ContainerListCreateArgs args{sizeof(ContainerListCreateArgs), kListKind, nullptr};
    bool ok = !guarded || OSCritSec_Initial(&p->lock) == 0;
    for (int i = 0; ok && i < kClassCount; ++i)
        ok = ContainerList_Create(&p->free[i], &args) == HX_OK;
    if (!ok) {
        BlockPool_Destroy(&p);
        return HX_E_NOMEM;
    }
    *pool = p;
    return HX_OK;
}

void* BlockPool_Alloc(BlockPool* p, size_t size)
{
    Guard g(p->lock);
    int cls = ClassOf(size);
    void* item = nullptr;
    BlockHeader* h = nullptr;
    if (cls >= 0 && ContainerList_Get(p->free[cls], &item) == HX_OK) {
        ContainerList_Remove(p->free[cls]);
        h = static_cast<BlockHeader*>(item);
    } else {
        size_t body = cls >= 0 ? kClasses[cls] : size;
        h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + body));
        if (!h)
            return nullptr;
        h->magic = kHeaderMagic;
        h->classSize = cls >= 0 ? static_cast<uint32_t>(kClasses[cls]) : 0;
        Link(p, h);
    }
    std::memset(h + 1, 0, cls >= 0 ? kClasses[cls] : size);
    return h + 1;
}

void BlockPool_Free(BlockPool* p, void* block)
{
    if (!block)
        return;
    Guard g(p->lock);
    BlockHeader* h = static_cast<BlockHeader*>(block) - 1;
    if (h->magic != kHeaderMagic)
        return;
    int cls = h->classSize ? ClassOf(h->classSize) : -1;
    if (cls >= 0 && ContainerList_Add(p->free[cls], h) == HX_OK)
        return;
    Unlink(p, h);
    std::free(h);
}

void BlockPool_Destroy(BlockPool** pool)
{
    BlockPool* p = *pool;
    if (!p)
        return;
    for (int i = 0; i < kClassCount; ++i)
        if (p->free[i])
            ContainerList_Destroy(&p->free[i]);
    while (BlockHeader* h = p->all) {
        p->all = h->next;
        std::free(h);
    }
    if (p->lock)
        OSCritSec_Release(&p->lock);
    std::free(p);
    *pool = nullptr;
}

}  // namespace hx_xml
