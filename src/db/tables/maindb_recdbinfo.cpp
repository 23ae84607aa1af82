// Table RecordDBInfo: the station's recording databases.
#include <halvexa/maindb.h>
#include <halvexa/maindb_recdbinfo.h>
#include <halvexa/str.h>

#include <cstdint>
#include <cstring>

#include "db/tables/table_mask.h"
#include "db/tables/table_db.h"
#include "db/tables/table_pattern.h"

namespace {

using tbl::Col;

struct RecordDBInfoRow {
    int32_t RecDBID;
    char StationGUID[MAINDB_GUID_LEN];
    char RecGroupName[RECDBINFO_GROUP_LEN];
    uint16_t Cycle;
    int32_t RecPathID;
    uint16_t Available;
    uint16_t Deleting;
    uint16_t TmBaseCycle;
    int32_t ReserveTime;
};

#define RDB_COL(field, width, type) Col(offsetof(RecordDBInfoRow, field), width, type, #field)

const ColumnDescriptor kColumns[] = {
    RDB_COL(RecDBID, 4, DBMSI_TYPE_INT32),
    RDB_COL(StationGUID, MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3),
    RDB_COL(RecGroupName, RECDBINFO_GROUP_LEN, DBMSI_TYPE_TEXT),
    RDB_COL(Cycle, 2, DBMSI_TYPE_INT16),
    RDB_COL(RecPathID, 4, DBMSI_TYPE_INT32),
    RDB_COL(Available, 2, DBMSI_TYPE_INT16),
    RDB_COL(Deleting, 2, DBMSI_TYPE_INT16),
    RDB_COL(TmBaseCycle, 2, DBMSI_TYPE_INT16),
    RDB_COL(ReserveTime, 4, DBMSI_TYPE_INT32),
};
const tbl::Table kTable = {"RecordDBInfo", kColumns, sizeof kColumns / sizeof kColumns[0]};

const tbl::Names kByID = {"RecDBID", "StationGUID"};

const tbl::MaskColumn kMask[] = {
    {RECDBINFO_MASK_RECGROUPNAME, "RecGroupName"}, {RECDBINFO_MASK_CYCLE, "Cycle"},
    {RECDBINFO_MASK_AVAILABLE, "Available"},       {RECDBINFO_MASK_DELETING, "Deleting"},
    {RECDBINFO_MASK_RECPATHID, "RecPathID"},       {RECDBINFO_MASK_TMBASECYCLE, "TmBaseCycle"},
    {RECDBINFO_MASK_RESERVETIME, "ReserveTime"},
};

constexpr auto StationRow = tbl::StationRow<RecordDBInfoRow>;

RecordDBInfoRow FromRecord(MainDB* db, const RecordDBInfoRecord& r)
{
    RecordDBInfoRow row = StationRow(db);
    row.RecDBID = r.RecDBID;
    tbl::CopyText(row.RecGroupName, sizeof row.RecGroupName, r.RecGroupName);
    row.Cycle = r.Cycle;
    row.RecPathID = r.RecPathID;
    row.Available = r.Available;
    row.Deleting = r.Deleting;
    row.TmBaseCycle = r.TmBaseCycle;
    row.ReserveTime = r.ReserveTime;
    return row;
}

void ToRecord(const RecordDBInfoRow& row, RecordDBInfoRecord* r)
{
    std::memset(r, 0, sizeof *r);
    r->RecDBID = row.RecDBID;
    tbl::CopyText(r->RecGroupName, sizeof r->RecGroupName, row.RecGroupName);
    r->Cycle = row.Cycle;
    r->RecPathID = row.RecPathID;
    r->Available = row.Available;
    r->Deleting = row.Deleting;
    r->TmBaseCycle = row.TmBaseCycle;
    r->ReserveTime = row.ReserveTime;
}

template <typename Read>
HxResult ReadInto(RecordDBInfoRecord* record, Read read)
{
    std::memset(record, 0, sizeof *record);
    RecordDBInfoRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = read(&row);
    if (rc == HX_OK)
        ToRecord(row, record);
    return rc;
}

// HX_OK when the station has the row id, its missing code when not, else the failure.
HxResult Exists(MainDB* db, int32_t id)
{
    RecordDBInfoRecord found;
    HxResult rc = MainDB_GetRecordDBInfo(db, id, &found);
    return rc == HX_S_NO_ROW ? HX_E_RECDBINFO_MISSING : rc;
}

}  // namespace

extern "C" {

HxResult MainDB_GetRecordDBInfo(MainDB* db, int32_t id, RecordDBInfoRecord* record)
{
    if (!db || id < 1 || !record)
        return HX_E_INVALIDARG;
    RecordDBInfoRow cond = StationRow(db);
    cond.RecDBID = id;
    return ReadInto(record, [&](RecordDBInfoRow* row) { return tbl::GetOne(db, kTable, &cond, kByID, row); });
}

HxResult MainDB_GetRecordDBInfoList(MainDB* db, MainDBCursor** cursor, RecordDBInfoRecord* record)
{
    if (!db || !cursor || !record)
        return HX_E_INVALIDARG;
    RecordDBInfoRow cond = StationRow(db);
    return ReadInto(record, [&](RecordDBInfoRow* row) {
        return tbl::List(db, kTable, &cond, {"StationGUID"}, nullptr, cursor, row);
    });
}

HxResult MainDB_GetRecordDBInfoNext(MainDBCursor* cursor, RecordDBInfoRecord* record)
{
    if (!cursor || !record)
        return HX_E_INVALIDARG;
    return ReadInto(record, [&](RecordDBInfoRow* row) { return tbl::Next(cursor, row); });
}

HxResult MainDB_GetRecordDBCount(MainDB* db, int64_t* count)
{
    return tbl::CountOfStation(db, kTable, "RecDBID", "StationGUID = '%s' AND Deleting <> 1", 0, count);
}

HxResult MainDB_AddRecordDBInfo(MainDB* db, const RecordDBInfoRecord* record)
{
    if (!db || !record || record->RecDBID < 1)
        return HX_E_INVALIDARG;
    return tbl::CheckThenWrite(
        db, tbl::Db::Main,
        [&](MainDB* on) {
            RecordDBInfoRecord found;
            return tbl::NoRowYet(MainDB_GetRecordDBInfo(on, record->RecDBID, &found), HX_E_RECDBINFO_EXISTS);
        },
        [&](MainDB* tx) {
            RecordDBInfoRow row = FromRecord(tx, *record);
            row.RecPathID = 0;
            return tbl::Insert(tx, kTable, &row, nullptr, nullptr);
        });
}

HxResult MainDB_UpdateRecordDBInfo(MainDB* db, const RecordDBInfoChange* change)
{
    if (!db || !change || change->Info.RecDBID < 1)
        return HX_E_INVALIDARG;
    HxResult rc = Exists(db, change->Info.RecDBID);
    if (rc != HX_OK)
        return rc;
    RecordDBInfoRow row = FromRecord(db, change->Info);
    return tbl::UpdateMasked(db, kTable, &row, change->ChangeMask, kMask, &row, kByID);
}

HxResult MainDB_DeleteRecordDBInfo(MainDB* db, int32_t id)
{
    if (!db || id < 1)
        return HX_E_INVALIDARG;
    HxResult rc = Exists(db, id);
    if (rc != HX_OK)
        return rc;
    RecordDBInfoRow cond = StationRow(db);
    cond.RecDBID = id;
    return tbl::Delete(db, kTable, &cond, kByID);
}

}  // extern "C"
