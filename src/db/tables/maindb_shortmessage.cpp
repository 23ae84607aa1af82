// Table ShortMessageStore: the station's queue of short-message parts.
#include <halvexa/maindb.h>
#include <halvexa/maindb_shortmessage.h>

#include <cstdint>
#include <cstring>

#include "db/tables/table_pattern.h"

namespace {

using tbl::Col;

struct ShortMessageRow {
    int32_t ID;
    char StationGUID[MAINDB_GUID_LEN];
    char PhoneNum[SHORTMESSAGE_PHONE_LEN];
    char Message[SHORTMESSAGE_TEXT_LEN];
    int32_t Status;
};

#define SMS_COL(field, width, type) Col(offsetof(ShortMessageRow, field), width, type, #field)

const ColumnDescriptor kColumns[] = {
    SMS_COL(ID, 4, DBMSI_TYPE_INT32),
    SMS_COL(StationGUID, MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3),
    SMS_COL(PhoneNum, SHORTMESSAGE_PHONE_LEN, DBMSI_TYPE_TEXT),
    SMS_COL(Message, SHORTMESSAGE_TEXT_LEN, DBMSI_TYPE_TEXT),
    SMS_COL(Status, 4, DBMSI_TYPE_INT32),
};
const tbl::Table kTable = {"ShortMessageStore", kColumns, sizeof kColumns / sizeof kColumns[0]};

const tbl::Names kByID = {"ID", "StationGUID"};

constexpr auto StationRow = tbl::StationRow<ShortMessageRow>;

void ToRecord(const ShortMessageRow& row, ShortMessageRecord* r)
{
    std::memset(r, 0, sizeof *r);
    r->ID = row.ID;
    tbl::CopyText(r->PhoneNum, sizeof r->PhoneNum, row.PhoneNum);
    tbl::CopyText(r->Message, sizeof r->Message, row.Message);
    r->Status = row.Status;
}

// Runs a read that fills row, and converts it into record when a row came.
template <typename Read>
HxResult ReadInto(ShortMessageRecord* record, Read read)
{
    std::memset(record, 0, sizeof *record);
    ShortMessageRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = read(&row);
    if (rc == HX_OK)
        ToRecord(row, record);
    return rc;
}

}  // namespace

extern "C" {

HxResult MainDB_GetShortMessageList(MainDB* db, int32_t status, MainDBCursor** cursor, ShortMessageRecord* record)
{
    if (!db || !cursor || !record)
        return HX_E_INVALIDARG;
    ShortMessageRow cond = StationRow(db);
    cond.Status = status;
    return ReadInto(record, [&](ShortMessageRow* row) {
        return tbl::List(db, kTable, &cond, {"StationGUID", "Status"}, " Order by ID", cursor, row);
    });
}

HxResult MainDB_GetShortMessageNext(MainDBCursor* cursor, ShortMessageRecord* record)
{
    if (!cursor || !record)
        return HX_E_INVALIDARG;
    return ReadInto(record, [&](ShortMessageRow* row) { return tbl::Next(cursor, row); });
}

HxResult MainDB_GetShortMessage(MainDB* db, int32_t id, ShortMessageRecord* record)
{
    if (!db || id < 1 || !record)
        return HX_E_INVALIDARG;
    ShortMessageRow cond = StationRow(db);
    cond.ID = id;
    return ReadInto(record, [&](ShortMessageRow* row) { return tbl::GetOne(db, kTable, &cond, kByID, row); });
}

HxResult MainDB_AddShortMessage(MainDB* db, const ShortMessageRecord* record)
{
    if (!db || !record)
        return HX_E_INVALIDARG;
    ShortMessageRow row = StationRow(db);
    tbl::CopyText(row.PhoneNum, sizeof row.PhoneNum, record->PhoneNum);
    tbl::CopyText(row.Message, sizeof row.Message, record->Message);
    row.Status = record->Status;
    return tbl::Insert(db, kTable, &row, "ID", nullptr);
}

HxResult MainDB_SetShortMessageStatus(MainDB* db, int32_t id, int32_t status)
{
    if (!db || id < 1)
        return HX_E_INVALIDARG;
    ShortMessageRow row = StationRow(db);
    row.ID = id;
    row.Status = status;
    return tbl::Update(db, kTable, &row, {"Status"}, &row, kByID);
}

HxResult MainDB_DeleteShortMessage(MainDB* db, int32_t id)
{
    if (!db || id < 1)
        return HX_E_INVALIDARG;
    ShortMessageRow cond = StationRow(db);
    cond.ID = id;
    return tbl::Delete(db, kTable, &cond, kByID);
}

}  // extern "C"
