// Table RecordPath: the folders and shares that hold the station's recordings.
#include <halvexa/maindb.h>
#include <halvexa/maindb_recordpath.h>
#include <halvexa/str.h>

#include <cstdint>
#include <cstring>

#include "db/tables/table_mask.h"
#include "db/tables/table_db.h"
#include "db/tables/table_pattern.h"

namespace {

using tbl::Col;

struct RecordPathRow {
    int32_t RecPathID;
    char StationGUID[MAINDB_GUID_LEN];
    int32_t RecDBID;
    char Path[RECORDPATH_PATH_LEN];
    int32_t ReserveSpace;
    uint16_t NetworkPath;
    char Domain[RECORDPATH_DOMAIN_LEN];
    char NetUserName[RECORDPATH_USER_LEN];
    char NetPassword[RECORDPATH_PASSWORD_LEN];
    uint16_t Available;
    uint16_t Deleting;
    uint32_t RecoveryMode;  // 16-bit column in a 32-bit field
    uint32_t CycleOnly;     // 16-bit column in a 32-bit field
};

#define RP_COL(field, width, type) Col(offsetof(RecordPathRow, field), width, type, #field)

const ColumnDescriptor kColumns[] = {
    RP_COL(RecPathID, 4, DBMSI_TYPE_INT32),
    RP_COL(StationGUID, MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3),
    RP_COL(RecDBID, 4, DBMSI_TYPE_INT32),
    RP_COL(Path, RECORDPATH_PATH_LEN, DBMSI_TYPE_TEXT),
    RP_COL(ReserveSpace, 4, DBMSI_TYPE_INT32),
    RP_COL(NetworkPath, 2, DBMSI_TYPE_INT16),
    RP_COL(Domain, RECORDPATH_DOMAIN_LEN, DBMSI_TYPE_TEXT),
    RP_COL(NetUserName, RECORDPATH_USER_LEN, DBMSI_TYPE_TEXT),
    RP_COL(NetPassword, RECORDPATH_PASSWORD_LEN, DBMSI_TYPE_TEXT),
    RP_COL(Available, 2, DBMSI_TYPE_INT16),
    RP_COL(Deleting, 2, DBMSI_TYPE_INT16),
    RP_COL(RecoveryMode, 4, DBMSI_TYPE_INT16),
    RP_COL(CycleOnly, 4, DBMSI_TYPE_INT16),
};
const tbl::Table kTable = {"RecordPath", kColumns, sizeof kColumns / sizeof kColumns[0]};

const tbl::Names kByPath = {"Path", "StationGUID"};
const tbl::Names kByIDs = {"RecDBID", "RecPathID", "StationGUID"};

#define RP_SHARED_MASK                                                                                 \
    {RECORDPATH_MASK_RESERVESPACE, "ReserveSpace"}, {RECORDPATH_MASK_NETWORKPATH, "NetworkPath"},       \
        {RECORDPATH_MASK_DOMAIN, "Domain"}, {RECORDPATH_MASK_NETUSERNAME, "NetUserName"},               \
        {RECORDPATH_MASK_NETPASSWORD, "NetPassword"}, {RECORDPATH_MASK_AVAILABLE, "Available"},         \
        {RECORDPATH_MASK_DELETING, "Deleting"}, {RECORDPATH_MASK_RECOVERYMODE, "RecoveryMode"},         \
        {RECORDPATH_MASK_CYCLEONLY, "CycleOnly"}

// The update by path begins with RecDBID, the one by identifiers with Path; the rest they share.
const tbl::MaskColumn kByPathMask[] = {{RECORDPATH_MASK_RECDBID, "RecDBID"}, RP_SHARED_MASK};
const tbl::MaskColumn kByIDsMask[] = {{RECORDPATH_MASK_PATH, "Path"}, RP_SHARED_MASK};

using tbl::BadKey;
using tbl::BadText;

constexpr auto StationRow = tbl::StationRow<RecordPathRow>;

RecordPathRow FromRecord(MainDB* db, const RecordPathRecord& r)
{
    RecordPathRow row = StationRow(db);
    row.RecPathID = r.RecPathID;
    row.RecDBID = r.RecDBID;
    tbl::CopyText(row.Path, sizeof row.Path, r.Path);
    row.ReserveSpace = r.ReserveSpace;
    row.NetworkPath = r.NetworkPath;
    tbl::CopyText(row.Domain, sizeof row.Domain, r.Domain);
    tbl::CopyText(row.NetUserName, sizeof row.NetUserName, r.NetUserName);
    tbl::CopyText(row.NetPassword, sizeof row.NetPassword, r.NetPassword);
    row.Available = r.Available;
    row.Deleting = r.Deleting;
    row.RecoveryMode = static_cast<uint16_t>(r.RecoveryMode);
    row.CycleOnly = static_cast<uint16_t>(r.CycleOnly);
    return row;
}

void ToRecord(const RecordPathRow& row, RecordPathRecord* r)
{
    std::memset(r, 0, sizeof *r);
    r->RecPathID = row.RecPathID;
    r->RecDBID = row.RecDBID;
    tbl::CopyText(r->Path, sizeof r->Path, row.Path);
    r->ReserveSpace = row.ReserveSpace;
    r->NetworkPath = row.NetworkPath;
    tbl::CopyText(r->Domain, sizeof r->Domain, row.Domain);
    tbl::CopyText(r->NetUserName, sizeof r->NetUserName, row.NetUserName);
    tbl::CopyText(r->NetPassword, sizeof r->NetPassword, row.NetPassword);
    r->Available = row.Available;
    r->Deleting = row.Deleting;
    // The engine writes the low 16 bits only: the widened value is zero-extended.
    r->RecoveryMode = static_cast<uint16_t>(row.RecoveryMode);
    r->CycleOnly = static_cast<uint16_t>(row.CycleOnly);
}

template <typename Read>
HxResult ReadInto(RecordPathRecord* record, Read read)
{
    std::memset(record, 0, sizeof *record);
    RecordPathRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = read(&row);
    if (rc == HX_OK)
        ToRecord(row, record);
    return rc;
}

HxResult List(MainDB* db, const RecordPathRow& cond, tbl::Names names, MainDBCursor** cursor,
              RecordPathRecord* record)
{
    return ReadInto(record, [&](RecordPathRow* row) {
        return tbl::List(db, kTable, &cond, names, nullptr, cursor, row);
    });
}

// HX_OK when the station has a row of path, the missing code when not, else the failure.
HxResult Exists(MainDB* db, const char* path)
{
    RecordPathRecord found;
    HxResult rc = MainDB_GetRecordPathByPath(db, path, &found);
    return rc == HX_S_NO_ROW ? HX_E_RECORDPATH_MISSING : rc;
}

HxResult Add(MainDB* db, const RecordPathRecord* record, int32_t* id)
{
    if (!db || !record || BadKey(record->Path, sizeof record->Path) || record->RecDBID < 1)
        return HX_E_INVALIDARG;
    return tbl::CheckThenWrite(
        db, tbl::Db::Main,
        [&](MainDB* on) {
            RecordPathRecord found;
            return tbl::NoRowYet(MainDB_GetRecordPathByPath(on, record->Path, &found), HX_E_RECORDPATH_EXISTS);
        },
        [&](MainDB* tx) {
            RecordPathRow row = FromRecord(tx, *record);
            return tbl::Insert(tx, kTable, &row, "RecPathID", id);
        });
}

template <size_t N>
HxResult UpdateMasked(MainDB* db, const RecordPathChange& change, const tbl::MaskColumn (&mask)[N], tbl::Names where)
{
    RecordPathRow row = FromRecord(db, change.Info);
    return tbl::UpdateMasked(db, kTable, &row, change.ChangeMask, mask, &row, where);
}

}  // namespace

extern "C" {

HxResult MainDB_GetRecordPathByID(MainDB* db, int32_t id, RecordPathRecord* record)
{
    if (!db || id < 1 || !record)
        return HX_E_INVALIDARG;
    RecordPathRow cond = StationRow(db);
    cond.RecPathID = id;
    return ReadInto(record, [&](RecordPathRow* row) {
        return tbl::GetOne(db, kTable, &cond, {"RecPathID", "StationGUID"}, row);
    });
}

HxResult MainDB_GetRecordPathByPath(MainDB* db, const char* path, RecordPathRecord* record)
{
    if (!db || BadKey(path, RECORDPATH_PATH_LEN) || !record)
        return HX_E_INVALIDARG;
    RecordPathRow cond = StationRow(db);
    tbl::CopyText(cond.Path, sizeof cond.Path, path);
    return ReadInto(record, [&](RecordPathRow* row) { return tbl::GetOne(db, kTable, &cond, kByPath, row); });
}

HxResult MainDB_GetRecordPathList(MainDB* db, MainDBCursor** cursor, RecordPathRecord* record)
{
    if (!db || !cursor || !record)
        return HX_E_INVALIDARG;
    return List(db, StationRow(db), {"StationGUID"}, cursor, record);
}

HxResult MainDB_GetRecordPathListByRecDB(MainDB* db, int32_t recDBID, MainDBCursor** cursor,
                                         RecordPathRecord* record)
{
    if (!db || recDBID < 1 || !cursor || !record)
        return HX_E_INVALIDARG;
    RecordPathRow cond = StationRow(db);
    cond.RecDBID = recDBID;
    return List(db, cond, {"RecDBID", "StationGUID"}, cursor, record);
}

HxResult MainDB_GetRecordPathNext(MainDBCursor* cursor, RecordPathRecord* record)
{
    if (!cursor || !record)
        return HX_E_INVALIDARG;
    return ReadInto(record, [&](RecordPathRow* row) { return tbl::Next(cursor, row); });
}

HxResult MainDB_CloseRecordPathCursor(MainDBCursor** cursor)
{
    return MainDB_CloseCursor(cursor);
}

HxResult MainDB_GetAvailableRecordPathCount(MainDB* db, int32_t recDBID, int64_t* count)
{
    return tbl::CountOfStation(db, kTable, "RecPathID", "StationGUID = '%s' AND RecDBID = '%d' AND Available = 1",
                               recDBID, count);
}

HxResult MainDB_AddRecordPath(MainDB* db, const RecordPathRecord* record)
{
    return Add(db, record, nullptr);
}

HxResult MainDB_AddRecordPathGetID(MainDB* db, const RecordPathRecord* record, int32_t* id)
{
    if (!id)
        return HX_E_INVALIDARG;
    return Add(db, record, id);
}

HxResult MainDB_UpdateRecordPath(MainDB* db, const RecordPathChange* change)
{
    if (!db || !change || BadKey(change->Info.Path, sizeof change->Info.Path))
        return HX_E_INVALIDARG;
    HxResult rc = Exists(db, change->Info.Path);
    if (rc != HX_OK)
        return rc;
    return UpdateMasked(db, *change, kByPathMask, kByPath);
}

HxResult MainDB_UpdateRecordPathByID(MainDB* db, const RecordPathChange* change)
{
    if (!db || !change || BadText(change->Info.Path))
        return HX_E_INVALIDARG;
    return UpdateMasked(db, *change, kByIDsMask, kByIDs);
}

HxResult MainDB_DeleteRecordPath(MainDB* db, const char* path)
{
    if (!db || BadKey(path, RECORDPATH_PATH_LEN))
        return HX_E_INVALIDARG;
    HxResult rc = Exists(db, path);
    if (rc != HX_OK)
        return rc;
    RecordPathRow cond = StationRow(db);
    tbl::CopyText(cond.Path, sizeof cond.Path, path);
    return tbl::Delete(db, kTable, &cond, kByPath);
}

}  // extern "C"
