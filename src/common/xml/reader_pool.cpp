// The reader's pools: every node of the schema tree and every record, array and binary value of
// a result is one heap block listed here, so that a reset or a free releases them all at once.
#include "common/xml/reader_internal.h"

#include <cstdlib>

namespace hx_xml {

constexpr uint32_t kPoolBlockItems = 32;

struct PoolBlock {
    PoolBlock* next;
    uint32_t used;
    void* items[kPoolBlockItems];
};

bool Pool_Adopt(Pool* pool, void* block)
{
    if (!pool->head || pool->head->used == kPoolBlockItems) {
        auto* b = static_cast<PoolBlock*>(ZeroAlloc(sizeof(PoolBlock)));
        if (!b)
            return false;
        b->next = pool->head;
        pool->head = b;
    }
    pool->head->items[pool->head->used++] = block;
    return true;
}

void* Pool_Alloc(Pool* pool, size_t size)
{
    void* p = ZeroAlloc(size);
    if (p && !Pool_Adopt(pool, p)) {
        std::free(p);
        return nullptr;
    }
    return p;
}

void Pool_Clear(Pool* pool)
{
    while (PoolBlock* b = pool->head) {
        pool->head = b->next;
        for (uint32_t i = 0; i < b->used; ++i)
            std::free(b->items[i]);
        std::free(b);
    }
}

}  // namespace hx_xml
