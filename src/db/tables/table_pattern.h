// The steps that every table module shares: a statement handle held for one call, the table
// bound, a condition list on named columns of a condition row image, one statement, and the
// clean-up in reverse order on every path. Table modules describe their rows and keys and call
// these; nothing here logs.
#pragma once

#include <halvexa/maindb_tables.h>
#include <halvexa/sqltable.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "db/tables/table_db.h"

namespace tbl {

// A table: its name and its static descriptor array (the binder copies it on every bind).
struct Table {
    const char* name;
    const ColumnDescriptor* columns;
    uint32_t count;
};

constexpr ColumnDescriptor Col(size_t offset, size_t length, uint16_t type, const char* name)
{
    ColumnDescriptor c{};
    c.offset = offset;
    c.length = length;
    c.type = type;
    c.storage = SQL_STORAGE_INLINE;
    for (size_t i = 0; name[i] && i < sizeof c.name - 1; ++i)
        c.name[i] = name[i];
    c.enabled = 1;
    return c;
}

// A statement handle of a database object, given back when the holder goes out of scope.
class Handle {
public:
    Handle(MainDB* db, Db which) : m_db(db), m_which(which) {}
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HxResult Acquire();
    // Gives the handle back; the release's own code.
    HxResult Release();
    // Hands the handle over to a cursor, which gives it back when it is closed.
    SqlTable* Detach();
    SqlTable* get() const { return m_table; }

private:
    MainDB* m_db;
    Db m_which;
    SqlTable* m_table = nullptr;
};

// A condition list on the named columns of a condition row image, freed with its holder.
class Where {
public:
    Where() = default;
    ~Where();
    Where(const Where&) = delete;
    Where& operator=(const Where&) = delete;
    // Only the named columns take part, each as an equality with its field in condRow.
    HxResult Create(SqlTable* table, const void* condRow, Names names, const char* suffix = nullptr);
    // The caller's own constant condition text, no bound values.
    HxResult CreateText(SqlTable* table, const char* whereText);
    SqlWhereList* get() const { return m_list; }

private:
    SqlWhereList* m_list = nullptr;
};

// The station identifier of the database object (empty text when it holds none).
const char* Station(MainDB* db);

// Bounded copy into a fixed text field: at most width - 1 characters, the rest zero-filled.
void CopyText(char* dst, size_t width, const char* src);

// A zeroed row of a table with a StationGUID field, that field holding the object's station.
template <typename Row>
Row StationRow(MainDB* db)
{
    Row row;
    std::memset(&row, 0, sizeof row);
    CopyText(row.StationGUID, sizeof row.StationGUID, Station(db));
    return row;
}

// A key text that names nothing: null or empty.
inline bool BadText(const char* text)
{
    return !text || !*text;
}

// A key text longer than its column holds (width - 1 characters). Cut to the column it would be
// another key and find, change or delete another row, so it is refused before any statement.
inline bool TooLong(const char* text, size_t width)
{
    return text && strnlen(text, width) >= width;
}

// A key text that names nothing or more than its column holds.
inline bool BadKey(const char* text, size_t width)
{
    return BadText(text) || TooLong(text, width);
}

HxResult Bind(SqlTable* table, const Table& t);
// Disables every column, then enables the named ones (the columns of an UPDATE or INSERT).
HxResult EnableOnly(SqlTable* table, Names names);

// The first row matching the named conditions into row (0, HX_S_NO_ROW, or the failure).
HxResult GetOne(MainDB* db, const Table& t, const void* cond, Names names, void* row, Db which = Db::Main);

// Opens a cursor over the rows matching the named conditions, the first row in row. With
// keepEmpty a SELECT that yields no row still hands out the open cursor (the caller closes it);
// otherwise the cursor is closed and *cursor set to null on HX_S_NO_ROW and on failure.
HxResult List(MainDB* db, const Table& t, const void* cond, Names names, const char* suffix,
              MainDBCursor** cursor, void* row, bool keepEmpty = false);
// As List without keepEmpty, with only the columns named in select in the SELECT (and filled).
HxResult ListColumns(MainDB* db, const Table& t, Names select, const void* cond, Names names, const char* suffix,
                     MainDBCursor** cursor, void* row);
// As List without keepEmpty, with the further condition likeColumn LIKE pattern (bound); a
// nonzero escape is the pattern's escape character.
HxResult ListLike(MainDB* db, const Table& t, const void* cond, Names names, const char* likeColumn,
                  const char* pattern, MainDBCursor** cursor, void* row, char escape = 0);

// The escape character of the patterns that LikeLiteral builds.
constexpr char kLikeEscape = '\\';
// text as the start of a LIKE pattern that matches exactly text: "%", "_" and kLikeEscape each
// preceded by kLikeEscape. False when out (size bytes) cannot hold it.
bool LikeLiteral(char* out, size_t size, const char* text);
// The next row of a cursor into row: 0, HX_S_NO_ROW after the last, or the failure.
HxResult Next(MainDBCursor* cursor, void* row);

// INSERT of the enabled columns of row; the identity column (when named) is left to the engine
// and the new key stored in *newId (when not null) on success only.
HxResult Insert(MainDB* db, const Table& t, const void* row, const char* identity, int32_t* newId,
                Db which = Db::Main);
// UPDATE of the columns named in set, from row, WHERE the named conditions of cond.
HxResult Update(MainDB* db, const Table& t, const void* row, Names set, const void* cond, Names where,
                Db which = Db::Main);
// One bit of a table's change mask and the column (or "|"-separated columns) it writes.
struct MaskColumn {
    uint32_t bit;
    const char* names;
};
// UPDATE of the columns whose bits are set in mask, in the order of the list, from row, WHERE the
// named conditions of cond. A mask without a listed bit builds an UPDATE with no column, which
// the engine refuses.
HxResult UpdateMasked(MainDB* db, const Table& t, const void* row, uint32_t mask, const MaskColumn* list,
                      size_t count, const void* cond, Names where);
// UPDATE of the columns named in set, from row, WHERE the caller's constant condition text.
HxResult UpdateWhereText(MainDB* db, const Table& t, const void* row, Names set, const char* whereText,
                         Db which = Db::Main);
// UPDATE column = column + 1 (up) or - 1 WHERE the named conditions of cond AND guard, in one
// statement (sqlb::UpdateStep). guard is the module's own constant text ("Count > 0"); a row it
// keeps out is left as it is.
HxResult Step(MainDB* db, const Table& t, const char* column, bool up, const char* guard, const void* cond,
              Names where);
HxResult Delete(MainDB* db, const Table& t, const void* cond, Names where);
// COUNT(keyColumn) WHERE whereText (the caller's own text of formatted integers and station);
// with distinct, the count of distinct values.
HxResult Count(MainDB* db, const Table& t, const char* keyColumn, const char* whereText, int64_t* count,
               bool distinct = false);
// COUNT(keyColumn), or of its distinct values, WHERE the named conditions of cond (bound values).
HxResult CountMatching(MainDB* db, const Table& t, const char* keyColumn, bool distinct, const void* cond,
                       Names names, int64_t* count);

// The database object's station as the inside of an SQL string literal for a count's condition
// text: every single quote doubled, so the text compares with it as a bound value would. out
// holds at least 2 * MAINDB_GUID_LEN bytes.
void StationLiteral(MainDB* db, char* out, size_t size);
// Count with the condition text format ("StationGUID = '%s' AND RecDBID = '%d'", the module's own
// constant) formatted with the object's station (StationLiteral) and then id, which a format
// without "%d" leaves out. HX_E_INVALIDARG for a null object or count.
HxResult CountOfStation(MainDB* db, const Table& t, const char* keyColumn, const char* format, int32_t id,
                        int64_t* count, bool distinct = false);

}  // namespace tbl
