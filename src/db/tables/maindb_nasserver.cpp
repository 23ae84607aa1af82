// Table NASServer: share servers of the station, their use counts and soft delete.
#include <halvexa/maindb.h>
#include <halvexa/maindb_nasserver.h>

#include <cstdint>
#include <cstring>

#include "db/tables/table_db.h"
#include "db/tables/table_pattern.h"

namespace {

using tbl::Col;

const ColumnDescriptor kColumns[] = {
    Col(offsetof(NASServerRecord, NASServerID), 4, DBMSI_TYPE_INT32, "NASServerID"),
    Col(offsetof(NASServerRecord, StationGUID), MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3, "StationGUID"),
    Col(offsetof(NASServerRecord, Host), NASSERVER_HOST_LEN, DBMSI_TYPE_TEXT, "Host"),
    Col(offsetof(NASServerRecord, Domain), NASSERVER_DOMAIN_LEN, DBMSI_TYPE_TEXT, "Domain"),
    Col(offsetof(NASServerRecord, Count), 4, DBMSI_TYPE_INT32, "Count"),
    Col(offsetof(NASServerRecord, InValid), 4, DBMSI_TYPE_INT16, "InValid"),
};
const uint32_t kColumnCount = sizeof kColumns / sizeof kColumns[0];
const tbl::Table kTable = {"NASServer", kColumns, kColumnCount};

using tbl::BadKey;

NASServerRecord Condition(MainDB* db)
{
    NASServerRecord cond;
    std::memset(&cond, 0, sizeof cond);
    tbl::CopyText(cond.StationGUID, sizeof cond.StationGUID, tbl::Station(db));
    return cond;
}

// The row of id on the station, valid or not: HX_E_NASSERVER_MISSING when there is none.
HxResult ReadById(MainDB* db, int32_t id, NASServerRecord* row)
{
    std::memset(row, 0, sizeof *row);
    NASServerRecord cond = Condition(db);
    cond.NASServerID = id;
    HxResult rc = tbl::GetOne(db, kTable, &cond, {"NASServerID", "StationGUID"}, row);
    return rc == HX_S_NO_ROW ? HX_E_NASSERVER_MISSING : rc;
}

// The row of server id when it is still valid, else HX_E_NASSERVER_INVALID (or the read's code).
HxResult ReadValidById(MainDB* db, int32_t id, NASServerRecord* row)
{
    HxResult rc = ReadById(db, id, row);
    return rc == HX_OK && row->InValid ? HX_E_NASSERVER_INVALID : rc;
}

HxResult WriteById(MainDB* db, int32_t id, const NASServerRecord& values, tbl::Names set)
{
    NASServerRecord cond = Condition(db);
    cond.NASServerID = id;
    return tbl::Update(db, kTable, &values, set, &cond, {"NASServerID", "StationGUID"});
}

// Count moves by one in the statement itself: services of several processes raise and lower the
// count of one server at the same time, and a write of the value read would lose their changes.
// A count of 0 or below is not lowered, one at the top of its range not raised.
HxResult StepCount(MainDB* db, int32_t id, bool up)
{
    if (!db || id < 1)
        return HX_E_INVALIDARG;
    NASServerRecord row;
    HxResult rc = ReadById(db, id, &row);
    if (rc != HX_OK)
        return rc;
    NASServerRecord cond = Condition(db);
    cond.NASServerID = id;
    return tbl::Step(db, kTable, "Count", up, up ? "Count < 2147483647" : "Count > 0", &cond,
                     {"NASServerID", "StationGUID"});
}

}  // namespace

extern "C" {

HxResult MainDB_GetNASServerInfoByHost(MainDB* db, const char* host, NASServerRecord* record, uint32_t onlyValid)
{
    if (!db || BadKey(host, NASSERVER_HOST_LEN) || !record)
        return HX_E_INVALIDARG;
    NASServerRecord cond = Condition(db);
    tbl::CopyText(cond.Host, sizeof cond.Host, host);
    if (onlyValid)
        return tbl::GetOne(db, kTable, &cond, {"Host", "StationGUID", "InValid"}, record);
    return tbl::GetOne(db, kTable, &cond, {"Host", "StationGUID"}, record);
}

HxResult MainDB_GetNASServerInfoByID(MainDB* db, int32_t id, NASServerRecord* record)
{
    if (!db || id < 1 || !record)
        return HX_E_INVALIDARG;
    std::memset(record, 0, sizeof *record);
    NASServerRecord cond = Condition(db);
    cond.NASServerID = id;
    return tbl::GetOne(db, kTable, &cond, {"NASServerID", "StationGUID", "InValid"}, record);
}

HxResult MainDB_GetNASServerInfoFirst(MainDB* db, MainDBCursor** cursor, NASServerRecord* record)
{
    if (!db || !cursor || !record)
        return HX_E_INVALIDARG;
    std::memset(record, 0, sizeof *record);
    NASServerRecord cond = Condition(db);
    return tbl::List(db, kTable, &cond, {"StationGUID"}, nullptr, cursor, record, true);
}

HxResult MainDB_GetNASServerInfoNext(MainDBCursor* cursor, NASServerRecord* record)
{
    if (!cursor || !record)
        return HX_E_INVALIDARG;
    std::memset(record, 0, sizeof *record);
    NASServerRecord row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = tbl::Next(cursor, &row);
    if (rc == HX_OK)
        *record = row;
    return rc;
}

HxResult MainDB_GetNASServerInfoEnd(MainDBCursor** cursor)
{
    return MainDB_CloseCursor(cursor);
}

HxResult MainDB_IncreaseNASServerCount(MainDB* db, int32_t id)
{
    return StepCount(db, id, true);
}

HxResult MainDB_DecreaseNASServerCount(MainDB* db, int32_t id)
{
    return StepCount(db, id, false);
}

HxResult MainDB_AddNASServer(MainDB* db, const NASServerRecord* record, int32_t* id)
{
    if (!db || !record || !id || BadKey(record->Host, sizeof record->Host))
        return HX_E_INVALIDARG;
    NASServerRecord found;
    bool missing = false;
    return tbl::CheckThenWrite(
        db, tbl::Db::Main,
        [&](MainDB* on) -> HxResult {
            std::memset(&found, 0, sizeof found);
            HxResult rc = MainDB_GetNASServerInfoByHost(on, record->Host, &found, 0);
            if (HX_FAILED(rc))
                return rc;
            missing = rc == HX_S_NO_ROW;
            return missing || found.InValid ? HX_OK : HX_E_NASSERVER_EXISTS;
        },
        [&](MainDB* tx) {
            NASServerRecord row = Condition(tx);
            tbl::CopyText(row.Domain, sizeof row.Domain, record->Domain);
            if (missing) {
                tbl::CopyText(row.Host, sizeof row.Host, record->Host);
                return tbl::Insert(tx, kTable, &row, "NASServerID", id);
            }
            row.InValid = 0;
            HxResult rc = WriteById(tx, found.NASServerID, row, {"InValid", "Domain"});
            if (rc == HX_OK)
                *id = found.NASServerID;
            return rc;
        });
}

HxResult MainDB_UpdateNASServer(MainDB* db, int32_t id, const NASServerRecord* record)
{
    if (!db || id < 1 || !record)
        return HX_E_INVALIDARG;
    NASServerRecord found;
    HxResult rc = ReadValidById(db, id, &found);
    if (rc != HX_OK)
        return rc;
    // Only the texts given take part.
    static const tbl::MaskColumn kFields[] = {{1, "Domain"}, {2, "Host"}};
    NASServerRecord row = Condition(db);
    row.NASServerID = id;
    tbl::CopyText(row.Host, sizeof row.Host, record->Host);
    tbl::CopyText(row.Domain, sizeof row.Domain, record->Domain);
    uint32_t mask = (row.Domain[0] ? 1u : 0u) | (row.Host[0] ? 2u : 0u);
    if (!mask)
        return HX_OK;
    return tbl::UpdateMasked(db, kTable, &row, mask, kFields, 2, &row, {"NASServerID", "StationGUID"});
}

HxResult MainDB_InvalidateNASServerByHost(MainDB* db, const char* host)
{
    if (!db || BadKey(host, NASSERVER_HOST_LEN))
        return HX_E_INVALIDARG;
    return tbl::CheckThenWrite(
        db, tbl::Db::Main,
        [&](MainDB* on) -> HxResult {
            NASServerRecord found;
            std::memset(&found, 0, sizeof found);
            HxResult rc = MainDB_GetNASServerInfoByHost(on, host, &found, 0);
            if (rc == HX_S_NO_ROW)
                return HX_E_NASSERVER_MISSING;
            if (rc != HX_OK)
                return rc;
            return found.InValid ? HX_E_NASSERVER_INVALID : HX_OK;
        },
        [&](MainDB* tx) {
            NASServerRecord cond = Condition(tx);
            tbl::CopyText(cond.Host, sizeof cond.Host, host);
            NASServerRecord row = cond;
            row.InValid = 1;
            return tbl::Update(tx, kTable, &row, {"InValid"}, &cond, {"Host", "StationGUID"});
        });
}

HxResult MainDB_InvalidateNASServer(MainDB* db, int32_t id)
{
    if (!db || id < 1)
        return HX_E_INVALIDARG;
    return tbl::CheckThenWrite(
        db, tbl::Db::Main,
        [&](MainDB* on) -> HxResult {
            NASServerRecord found;
            HxResult rc = ReadValidById(on, id, &found);
            if (rc != HX_OK)
                return rc;
            return found.Count >= 1 ? HX_E_NASSERVER_INUSE : HX_OK;
        },
        [&](MainDB* tx) {
            NASServerRecord row = Condition(tx);
            row.InValid = 1;
            return WriteById(tx, id, row, {"InValid"});
        });
}

}  // extern "C"
