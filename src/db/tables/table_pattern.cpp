// The shared steps of the table modules. Each statement holds its own handle of the database
// object for the length of one call (a cursor holds it until it is closed), so calls on one
// object from several threads never share a statement.
#include "db/tables/table_pattern.h"

#include <halvexa/str.h>

#include "db/sqltable_builder.h"
#include "db/tables/table_db.h"

namespace tbl {

Handle::~Handle()
{
    if (m_table)
        DbRelease(m_db, m_which, &m_table);
}

HxResult Handle::Acquire()
{
    return DbAcquire(m_db, m_which, &m_table);
}

HxResult Handle::Release()
{
    if (!m_table)
        return HX_OK;
    return DbRelease(m_db, m_which, &m_table);
}

SqlTable* Handle::Detach()
{
    SqlTable* t = m_table;
    m_table = nullptr;
    return t;
}

Where::~Where()
{
    if (m_list)
        SqlWhereList_Free(&m_list);
}

HxResult Where::Create(SqlTable* table, const void* condRow, Names names, const char* suffix)
{
    HxResult rc = SqlWhereList_Create(&m_list, table, condRow, nullptr, 1);
    if (rc != HX_OK)
        return rc;
    rc = SqlWhereList_Clear(m_list, 0);
    for (const char* name : names) {
        if (rc != HX_OK)
            return rc;
        rc = SqlWhereList_AddByNames(m_list, name, 1, 0);
    }
    if (rc == HX_OK && suffix)
        rc = SqlWhereList_SetSuffix(m_list, suffix);
    return rc;
}

HxResult Where::CreateText(SqlTable* table, const char* whereText)
{
    return SqlWhereList_Create(&m_list, table, nullptr, whereText, 1);
}

void CopyText(char* dst, size_t width, const char* src)
{
    Str_Copy(dst, src ? src : "", width);
}

HxResult Bind(SqlTable* table, const Table& t)
{
    return SqlTable_BindColumns(table, t.name, t.columns, t.count);
}

HxResult EnableOnly(SqlTable* table, Names names)
{
    HxResult rc = SqlTable_EnableAll(table, 0);
    for (const char* name : names) {
        if (rc != HX_OK)
            return rc;
        rc = SqlTable_EnableByNames(table, name, 1, 0);
    }
    return rc;
}

// Runs the SELECT and ends it again: the first row, when one came, is in row.
static HxResult SelectFirst(SqlTable* table, const Table& t, const void* cond, Names names, void* row)
{
    HxResult rc = Bind(table, t);
    if (rc != HX_OK)
        return rc;
    Where where;
    rc = where.Create(table, cond, names);
    if (rc != HX_OK)
        return rc;
    rc = SqlTable_Select(table, row, where.get());
    HxResult end = SqlTable_Finalize(table);
    if (rc == HX_OK && end != HX_OK && end != HX_E_SQL_NOQUERY)
        rc = end;
    return rc;
}

// Takes a statement handle of the object and binds it to the table.
static HxResult AcquireBound(Handle& h, const Table& t)
{
    HxResult rc = h.Acquire();
    return rc == HX_OK ? Bind(h.get(), t) : rc;
}

// The end of a one-statement call: its failure, else the code of giving the handle back.
static HxResult Finish(Handle& h, HxResult rc)
{
    return HX_FAILED(rc) ? rc : h.Release();
}

HxResult GetOne(MainDB* db, const Table& t, const void* cond, Names names, void* row, Db which)
{
    Handle h(db, which);
    HxResult rc = h.Acquire();
    if (rc != HX_OK)
        return rc;
    rc = SelectFirst(h.get(), t, cond, names, row);
    if (rc != HX_OK)
        return rc;
    return h.Release();
}

// Opens the cursor of a list: select runs the SELECT on the bound table with the condition list.
template <typename Select>
static HxResult OpenCursor(MainDB* db, const Table& t, const void* cond, Names names, const char* suffix,
                           MainDBCursor** cursor, bool keepEmpty, Select select)
{
    *cursor = nullptr;
    Handle h(db, Db::Main);
    HxResult rc = h.Acquire();
    if (rc != HX_OK)
        return rc;
    SqlTable* table = h.get();
    rc = Bind(table, t);
    if (rc == HX_OK) {
        Where where;
        rc = where.Create(table, cond, names, suffix);
        if (rc == HX_OK)
            rc = select(table, where.get());
    }
    if (rc == HX_OK || (rc == HX_S_NO_ROW && keepEmpty)) {
        *cursor = NewCursor(db, table);
        if (*cursor) {
            h.Detach();  // the cursor gives it back when it is closed
            return rc;
        }
        rc = HX_E_NOMEM;
    }
    SqlTable_Finalize(table);
    return rc;
}

HxResult List(MainDB* db, const Table& t, const void* cond, Names names, const char* suffix, MainDBCursor** cursor,
              void* row, bool keepEmpty)
{
    return OpenCursor(db, t, cond, names, suffix, cursor, keepEmpty,
                      [row](SqlTable* table, SqlWhereList* where) { return SqlTable_Select(table, row, where); });
}

HxResult ListColumns(MainDB* db, const Table& t, Names select, const void* cond, Names names, const char* suffix,
                     MainDBCursor** cursor, void* row)
{
    return OpenCursor(db, t, cond, names, suffix, cursor, false, [&](SqlTable* table, SqlWhereList* where) {
        HxResult rc = EnableOnly(table, select);
        return rc == HX_OK ? SqlTable_Select(table, row, where) : rc;
    });
}

HxResult ListLike(MainDB* db, const Table& t, const void* cond, Names names, const char* likeColumn,
                  const char* pattern, MainDBCursor** cursor, void* row, char escape)
{
    return OpenCursor(db, t, cond, names, nullptr, cursor, false, [&](SqlTable* table, SqlWhereList* where) {
        return sqlb::SelectLike(table, row, where, likeColumn, pattern, escape);
    });
}

bool LikeLiteral(char* out, size_t size, const char* text)
{
    size_t n = 0;
    for (const char* p = text; *p; ++p) {
        bool special = *p == '%' || *p == '_' || *p == kLikeEscape;
        if (n + (special ? 2 : 1) >= size)
            return false;
        if (special)
            out[n++] = kLikeEscape;
        out[n++] = *p;
    }
    if (n >= size)
        return false;
    out[n] = 0;
    return true;
}

HxResult Next(MainDBCursor* cursor, void* row)
{
    if (!cursor || !row)
        return HX_E_INVALIDARG;
    SqlTable* table = CursorTable(cursor);
    if (!table)
        return HX_E_HANDLE;
    return SqlTable_FetchRow(table, row);
}

HxResult Insert(MainDB* db, const Table& t, const void* row, const char* identity, int32_t* newId, Db which)
{
    Handle h(db, which);
    HxResult rc = AcquireBound(h, t);
    SqlTable* table = h.get();
    if (rc == HX_OK && identity)
        rc = SqlTable_EnableColumn(table, identity, 0, 0);
    if (rc != HX_OK)
        return rc;
    int32_t id = 0;
    rc = newId ? SqlTable_InsertGetId(table, row, identity, &id) : SqlTable_Insert(table, row);
    if (HX_FAILED(rc))
        return rc;
    if (newId)
        *newId = id;
    return h.Release();
}

static HxResult UpdateWith(Handle& h, const Table& t, const void* row, Names set, const void* cond, Names where,
                           const char* whereText)
{
    HxResult rc = AcquireBound(h, t);
    SqlTable* table = h.get();
    if (rc == HX_OK)
        rc = EnableOnly(table, set);
    if (rc != HX_OK)
        return rc;
    Where list;
    if (whereText)
        rc = list.CreateText(table, whereText);
    else
        rc = list.Create(table, cond, where);
    if (rc != HX_OK)
        return rc;
    rc = SqlTable_Update(table, row, list.get());
    return Finish(h, rc);
}

HxResult Update(MainDB* db, const Table& t, const void* row, Names set, const void* cond, Names where, Db which)
{
    Handle h(db, which);
    return UpdateWith(h, t, row, set, cond, where, nullptr);
}

HxResult UpdateWhereText(MainDB* db, const Table& t, const void* row, Names set, const char* whereText, Db which)
{
    Handle h(db, which);
    return UpdateWith(h, t, row, set, nullptr, {}, whereText);
}

HxResult UpdateMasked(MainDB* db, const Table& t, const void* row, uint32_t mask, const MaskColumn* list,
                      size_t count, const void* cond, Names where)
{
    Handle h(db, Db::Main);
    HxResult rc = AcquireBound(h, t);
    SqlTable* table = h.get();
    if (rc == HX_OK)
        rc = SqlTable_EnableAll(table, 0);
    for (size_t i = 0; i < count && rc == HX_OK; ++i)
        if (mask & list[i].bit)
            rc = SqlTable_EnableByNames(table, list[i].names, 1, 0);
    if (rc != HX_OK)
        return rc;
    Where conditions;
    rc = conditions.Create(table, cond, where);
    if (rc != HX_OK)
        return rc;
    rc = SqlTable_Update(table, row, conditions.get());
    return Finish(h, rc);
}

// A one-statement call on the main database whose statement takes the named conditions of cond:
// run(table, list) is that statement, on a bound handle held for the call.
template <typename Run>
static HxResult WithConditions(MainDB* db, const Table& t, const void* cond, Names where, Run run)
{
    Handle h(db, Db::Main);
    HxResult rc = AcquireBound(h, t);
    SqlTable* table = h.get();
    if (rc != HX_OK)
        return rc;
    Where list;
    rc = list.Create(table, cond, where);
    if (rc != HX_OK)
        return rc;
    return Finish(h, run(table, list.get()));
}

HxResult Step(MainDB* db, const Table& t, const char* column, bool up, const char* guard, const void* cond,
              Names where)
{
    return WithConditions(db, t, cond, where, [&](SqlTable* table, SqlWhereList* list) {
        return sqlb::UpdateStep(table, column, up, guard, list);
    });
}

HxResult Delete(MainDB* db, const Table& t, const void* cond, Names where)
{
    return WithConditions(db, t, cond, where,
                          [](SqlTable* table, SqlWhereList* list) { return SqlTable_Delete(table, list); });
}

HxResult Count(MainDB* db, const Table& t, const char* keyColumn, const char* whereText, int64_t* count, bool distinct)
{
    *count = 0;
    Handle h(db, Db::Main);
    HxResult rc = AcquireBound(h, t);
    SqlTable* table = h.get();
    if (rc != HX_OK)
        return rc;
    rc = SqlTable_Aggregate(table, keyColumn, SQL_AGG_COUNT, whereText, count, distinct ? 1 : 0);
    return Finish(h, rc);
}

HxResult CountMatching(MainDB* db, const Table& t, const char* keyColumn, bool distinct, const void* cond,
                       Names names, int64_t* count)
{
    *count = 0;
    return WithConditions(db, t, cond, names, [&](SqlTable* table, SqlWhereList* list) {
        return sqlb::CountWhere(table, keyColumn, distinct, list, count);
    });
}

void StationLiteral(MainDB* db, char* out, size_t size)
{
    const char* station = Station(db);
    size_t n = 0;
    for (size_t i = 0; station[i] && n + 2 < size; ++i) {
        if (station[i] == '\'')
            out[n++] = '\'';
        out[n++] = station[i];
    }
    if (size)
        out[n < size ? n : size - 1] = 0;
}

HxResult CountOfStation(MainDB* db, const Table& t, const char* keyColumn, const char* format, int32_t id,
                        int64_t* count, bool distinct)
{
    if (!db || !count)
        return HX_E_INVALIDARG;
    char station[2 * MAINDB_GUID_LEN], where[513];
    StationLiteral(db, station, sizeof station);
    Str_Format(where, sizeof where, format, station, static_cast<int>(id));
    return Count(db, t, keyColumn, where, count, distinct);
}

}  // namespace tbl
