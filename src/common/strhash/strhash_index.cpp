// Open-addressed index of the hash table's records by a hash of the whole key.
#include "common/strhash/strhash_index.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace hx::strhash {
namespace {

constexpr size_t kFirstSlots = 16;
constexpr uint64_t kMul = 0x9e3779b97f4a7c15ull;

uint64_t Mix(uint64_t h, uint64_t word)
{
    return ((h << 5 | h >> 59) ^ word) * kMul;
}

template <typename T>
T Load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

size_t Home(const Index& index, uint64_t hash)
{
    return static_cast<size_t>(hash) & index.mask;
}

// count empty slots, each on a cache line of its own; null when out of memory.
Index::Slot* NewSlots(size_t count)
{
    if (count > SIZE_MAX / sizeof(Index::Slot))
        return nullptr;
    void* p = std::aligned_alloc(alignof(Index::Slot), count * sizeof(Index::Slot));
    if (p)
        std::memset(p, 0, count * sizeof(Index::Slot));
    return static_cast<Index::Slot*>(p);
}

// Doubles the slots; false when they cannot be allocated (the index stays as it was).
bool Grow(Index& index)
{
    size_t size = (index.mask + 1) * 2;
    Index::Slot* slots = NewSlots(size);
    if (!slots)
        return false;
    for (size_t i = 0; i <= index.mask; ++i) {
        const Index::Slot& s = index.slots[i];
        if (!s.record)
            continue;
        size_t at = static_cast<size_t>(s.hash) & (size - 1);
        while (slots[at].record)
            at = (at + 1) & (size - 1);
        slots[at] = s;
    }
    std::free(index.slots);
    index.slots = slots;
    index.mask = size - 1;
    return true;
}

bool Matches(const Index::Slot& s, const char* key, uint32_t length)
{
    // A stored key is followed by zero bytes: equal text and a zero after it is an equal key.
    const char* stored = length < kSlotKey ? s.key : s.record->entry.key;
    return std::memcmp(stored, key, length) == 0 && stored[length] == '\0';
}

}  // namespace

uint64_t FullHash(const char* key, uint32_t length)
{
    // Whole words, then the last (up to) eight bytes read as one word that may overlap the ones
    // before: no read goes past the key and no byte-wise copy is needed. Keys are 1..256 bytes.
    uint64_t h = length;
    if (length >= 8) {
        uint32_t i = 0;
        for (; i + 8 < length; i += 8)
            h = Mix(h, Load<uint64_t>(key + i));
        h = Mix(h, Load<uint64_t>(key + length - 8));
    } else if (length >= 4) {
        h = Mix(h, Load<uint32_t>(key) | static_cast<uint64_t>(Load<uint32_t>(key + length - 4)) << 32);
    } else {
        auto byte = [key](uint32_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(key[i])); };
        h = Mix(h, byte(0) | byte(length / 2) << 8 | byte(length - 1) << 16);
    }
    // The slot is taken from the low bits, which the multiplications alone leave poorly mixed
    // (keys that share their first bytes would share them): finish so every bit counts.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

bool IndexReady(Index& index)
{
    if (!index.slots) {
        index.slots = NewSlots(kFirstSlots);
        index.mask = kFirstSlots - 1;
        return index.slots != nullptr;
    }
    // At most half full; a fuller index still works while one slot is free, only slower.
    if ((index.count + 1) * 2 > index.mask + 1 && !Grow(index))
        return index.count < index.mask;
    return true;
}

const Index::Slot* IndexFind(const Index& index, const char* key, uint32_t length, uint64_t hash)
{
    if (!index.slots)
        return nullptr;
    for (size_t at = Home(index, hash);; at = (at + 1) & index.mask) {
        const Index::Slot& s = index.slots[at];
        if (!s.record)
            return nullptr;
        if (s.hash == hash && Matches(s, key, length))
            return &s;
    }
}

void IndexAdd(Index& index, Record* r, uint64_t hash, hx::container::Container* list)
{
    size_t at = Home(index, hash);
    while (index.slots[at].record)
        at = (at + 1) & index.mask;
    Index::Slot& s = index.slots[at];
    s = {hash, r, r->entry.value, list, {}};
    if (r->entry.keyLength < kSlotKey)
        std::memcpy(s.key, r->entry.key, r->entry.keyLength);
    ++index.count;
}

void IndexDrop(Index& index, const Record* r)
{
    if (!index.slots)
        return;
    uint64_t hash = FullHash(r->entry.key, r->entry.keyLength);
    size_t at = Home(index, hash);
    while (index.slots[at].record != r) {
        if (!index.slots[at].record)
            return;
        at = (at + 1) & index.mask;
    }
    // Close the gap: move back each later slot of the run whose home does not lie between the
    // gap and that slot, so that every probe still meets its record before an empty slot.
    for (size_t gap = at, next = (at + 1) & index.mask;; next = (next + 1) & index.mask) {
        Index::Slot& s = index.slots[next];
        if (!s.record) {
            index.slots[gap] = Index::Slot{};
            break;
        }
        size_t home = Home(index, s.hash);
        bool stays = gap <= next ? (gap < home && home <= next) : (gap < home || home <= next);
        if (!stays) {
            index.slots[gap] = s;
            gap = next;
        }
    }
    --index.count;
}

void IndexFree(Index& index)
{
    std::free(index.slots);
    index = Index{};
}

}  // namespace hx::strhash
