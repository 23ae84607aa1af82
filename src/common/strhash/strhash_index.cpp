// Chained index of the hash table's records by a hash of the whole key.
#include "common/strhash/strhash_index.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

namespace hx::strhash {
namespace {

constexpr size_t kFirstSlots = 16;

Record** Chain(const Index& index, size_t fullHash)
{
    return &index.slots[fullHash & index.mask];
}

void Grow(Index& index)
{
    size_t size = (index.mask + 1) * 2;
    auto** slots = static_cast<Record**>(std::calloc(size, sizeof(Record*)));
    if (!slots)
        return;
    for (size_t i = 0; i <= index.mask; ++i) {
        for (Record* r = index.slots[i]; r;) {
            Record* next = r->nextInSlot;
            Record** head = &slots[r->fullHash & (size - 1)];
            r->nextInSlot = *head;
            *head = r;
            r = next;
        }
    }
    std::free(index.slots);
    index.slots = slots;
    index.mask = size - 1;
}

}  // namespace

size_t FullHash(const char* key, uint32_t length)
{
    return std::hash<std::string_view>{}(std::string_view(key, length));
}

bool IndexReady(Index& index)
{
    if (index.slots)
        return true;
    index.slots = static_cast<Record**>(std::calloc(kFirstSlots, sizeof(Record*)));
    index.mask = kFirstSlots - 1;
    return index.slots != nullptr;
}

Record* IndexFind(const Index& index, const char* key, uint32_t length, size_t fullHash)
{
    if (!index.slots)
        return nullptr;
    for (Record* r = *Chain(index, fullHash); r; r = r->nextInSlot)
        if (r->fullHash == fullHash && r->entry.keyLength == length && std::memcmp(r->entry.key, key, length) == 0)
            return r;
    return nullptr;
}

void IndexAdd(Index& index, Record* r)
{
    if (index.count > index.mask)
        Grow(index);
    Record** head = Chain(index, r->fullHash);
    r->nextInSlot = *head;
    *head = r;
    ++index.count;
}

void IndexDrop(Index& index, Record* r)
{
    for (Record** at = Chain(index, r->fullHash); *at; at = &(*at)->nextInSlot) {
        if (*at == r) {
            *at = r->nextInSlot;
            r->nextInSlot = nullptr;
            --index.count;
            return;
        }
    }
}

void IndexFree(Index& index)
{
    std::free(index.slots);
    index = Index{};
}

}  // namespace hx::strhash
