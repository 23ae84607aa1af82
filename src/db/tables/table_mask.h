// Change masks: which columns an update by mask writes, one entry per bit (or group of columns)
// in the order the table processes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/tables/table_pattern.h"

namespace tbl {

struct MaskBit {
    uint32_t bit;
    const char* column;
};

template <size_t N>
void AddMasked(ColumnSet* set, const MaskBit (&bits)[N], uint32_t mask)
{
    for (const MaskBit& b : bits)
        if (mask & b.bit)
            set->Add(b.column);
}

}  // namespace tbl
