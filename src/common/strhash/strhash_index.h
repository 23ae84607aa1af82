// Index of a table's entries by a hash of the whole key, kept beside the buckets whose order
// callers see: a lookup goes straight to its entry instead of walking the bucket's list, however
// unevenly the stored hash spreads the keys over the buckets.
#pragma once

#include "common/container/container_internal.h"

#include <halvexa/strhash.h>

#include <cstddef>

namespace hx::strhash {

// An entry as the table allocates it: what callers see comes first, then what only the table uses.
struct Record {
    StrHashEntry entry;
    Record* nextInSlot;           // chain of the index slot
    size_t fullHash;              // hash of the whole key, for the index
    hx::container::Node* node;    // the bucket-list node that holds this entry
};

struct Index {
    Record** slots = nullptr;  // a power of two of chains, null until the first insert
    size_t mask = 0;
    size_t count = 0;
};

size_t FullHash(const char* key, uint32_t length);
// Makes sure the index has slots; false when they cannot be allocated.
bool IndexReady(Index& index);
Record* IndexFind(const Index& index, const char* key, uint32_t length, size_t fullHash);
// Adds a record that IndexReady made room for. The slots double when the chains grow long; when
// that allocation fails the index keeps its slots and only gets slower.
void IndexAdd(Index& index, Record* r);
void IndexDrop(Index& index, Record* r);
void IndexFree(Index& index);

}  // namespace hx::strhash
