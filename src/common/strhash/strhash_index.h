// Index of a table's entries by a hash of the whole key, kept beside the buckets whose order
// callers see: a lookup goes straight to its entry instead of walking the bucket's list, however
// unevenly the stored hash spreads the keys over the buckets.
#pragma once

#include "common/container/container_internal.h"

#include <halvexa/strhash.h>

#include <cstddef>
#include <cstdint>

namespace hx::strhash {

// An entry as the table allocates it: what callers see comes first, then what only the table uses.
// An entry is on one list at a time (its bucket's or the free list), so the node that links it
// lives inside it: one allocation per entry.
struct Record {
    StrHashEntry entry;
    hx::container::Node node;
};

// Open addressing with linear probing over slots of one cache line each that carry, beside the
// record, what probing, growing and a find need: the hash, the value, the bucket list and the key
// itself when it is short. A find of a short key reads its slot and nothing else; a longer key is
// checked in the record, whose key comes first and whose value would be a few lines further on.
constexpr uint32_t kSlotKey = 32;  // keys shorter than this are kept whole in their slot

struct Index {
    struct alignas(64) Slot {
        uint64_t hash;
        Record* record;                  // null: empty
        void* value;                     // the record's, which never changes while it is in
        hx::container::Container* list;  // of the record's bucket
        char key[kSlotKey];              // a short key followed by zero bytes, else unused
    };
    Slot* slots = nullptr;  // a power of two of them, null until the first insert
    size_t mask = 0;
    size_t count = 0;
};

uint64_t FullHash(const char* key, uint32_t length);
// Makes sure the index has room for one more record; false when it has none and cannot grow.
bool IndexReady(Index& index);
const Index::Slot* IndexFind(const Index& index, const char* key, uint32_t length, uint64_t hash);
// Adds a record that IndexReady made room for.
void IndexAdd(Index& index, Record* r, uint64_t hash, hx::container::Container* list);
void IndexDrop(Index& index, const Record* r);
void IndexFree(Index& index);

}  // namespace hx::strhash
