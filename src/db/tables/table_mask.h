// Change masks of the table modules: lists of tbl::MaskColumn in the order a table writes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/tables/table_pattern.h"

namespace tbl {

// Whether mask names any column of the list: an UPDATE without a column is never built.
template <size_t N>
bool MasksAny(const MaskColumn (&list)[N], uint32_t mask)
{
    for (const MaskColumn& m : list)
        if (mask & m.bit)
            return true;
    return false;
}

template <size_t N>
HxResult UpdateMasked(MainDB* db, const Table& t, const void* row, uint32_t mask, const MaskColumn (&list)[N],
                      const void* cond, Names where)
{
    if (!MasksAny(list, mask))
        return HX_OK;
    return UpdateMasked(db, t, row, mask, list, N, cond, where);
}

}  // namespace tbl
