// Table CameraMng: walks over a station's cameras and the counts of its cameras.
#include <halvexa/maindb.h>
#include <halvexa/maindb_camera.h>
#include <halvexa/str.h>

#include <cstdint>
#include <cstring>

#include "db/tables/camera_row.h"
#include "db/tables/table_db.h"

namespace {

using camtbl::kTable;

const char kByCamID[] = " Order by CamID";

using tbl::BadKey;

// The first row of a list into record, with the logon when context is set. The cursor keeps the
// secure-store operation for the walk; when a logon cannot be read the cursor stays open.
template <typename Open>
HxResult ListFirst(MainDB* db, void* context, MainDBCursor** cursor, CameraRecord* record, Open open)
{
    std::memset(record, 0, sizeof *record);
    CameraMngRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = open(&row);
    if (rc != HX_OK)
        return rc;
    (*cursor)->secureOperation = db->secureOperation;
    camtbl::ToRecord(row, record);
    rc = camtbl::ReadLogon(db->secureOperation, context, record);
    if (rc != HX_OK)
        std::memset(record, 0, sizeof *record);
    return rc;
}

HxResult NextRow(MainDBCursor* cursor, void* context, CameraRecord* record)
{
    if (!cursor || !record)
        return HX_E_INVALIDARG;
    std::memset(record, 0, sizeof *record);
    CameraMngRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = tbl::Next(cursor, &row);
    if (rc != HX_OK)
        return rc;
    camtbl::ToRecord(row, record);
    rc = camtbl::ReadLogon(cursor->secureOperation, context, record);
    if (rc != HX_OK)
        std::memset(record, 0, sizeof *record);
    return rc;
}

HxResult CountBrand(MainDB* db, int64_t* count, const char* brand, const char* column, bool distinct, bool noMAC)
{
    if (!db || !count || !brand || tbl::TooLong(brand, CAMERA_CODE_LEN))
        return HX_E_INVALIDARG;
    *count = 0;
    CameraMngRow cond = camtbl::StationRow(db);
    tbl::CopyText(cond.Brand, sizeof cond.Brand, brand);
    if (noMAC)
        return tbl::CountMatching(db, kTable, column, distinct, &cond, {"Brand", "MAC", "StationGUID"}, count);
    return tbl::CountMatching(db, kTable, column, distinct, &cond, {"Brand", "StationGUID"}, count);
}

}  // namespace

extern "C" {

HxResult MainDB_GetCameraByName(MainDB* db, void* context, const char* name, MainDBCursor** cursor,
                                CameraRecord* record)
{
    if (!db || BadKey(name, CAMERA_NAME_LEN) || !cursor || !record)
        return HX_E_INVALIDARG;
    CameraMngRow cond = camtbl::StationRow(db);
    tbl::CopyText(cond.CamName, sizeof cond.CamName, name);
    return ListFirst(db, context, cursor, record, [&](CameraMngRow* row) {
        return tbl::List(db, kTable, &cond, {"CamName", "StationGUID"}, nullptr, cursor, row);
    });
}

HxResult MainDB_GetCameraLogonList(MainDB* db, void* context, MainDBCursor** cursor, CameraRecord* record)
{
    if (!db || !cursor || !record)
        return HX_E_INVALIDARG;
    CameraMngRow cond = camtbl::StationRow(db);
    return ListFirst(db, context, cursor, record, [&](CameraMngRow* row) {
        return tbl::ListColumns(db, kTable,
                                {"CamID", "CamName", "StationGUID", "CamIP", "MAC", "Protocol", "CamPort",
                                 "CamHTTPSPort", "UseSSL", "Model"},
                                &cond, {"StationGUID"}, kByCamID, cursor, row);
    });
}

HxResult MainDB_GetCameraList(MainDB* db, void* context, MainDBCursor** cursor, CameraRecord* record)
{
    if (!db || !cursor || !record)
        return HX_E_INVALIDARG;
    CameraMngRow cond = camtbl::StationRow(db);
    return ListFirst(db, context, cursor, record, [&](CameraMngRow* row) {
        return tbl::List(db, kTable, &cond, {"StationGUID"}, kByCamID, cursor, row);
    });
}

HxResult MainDB_GetCameraNext(MainDBCursor* cursor, void* context, CameraRecord* record)
{
    return NextRow(cursor, context, record);
}

HxResult MainDB_GetStationCameraList(MainDB* db, const char* station, MainDBCursor** cursor, CameraRecord* record)
{
    if (!db || BadKey(station, MAINDB_GUID_LEN) || !cursor || !record)
        return HX_E_INVALIDARG;
    CameraMngRow cond = camtbl::StationRow(station);
    return ListFirst(db, nullptr, cursor, record, [&](CameraMngRow* row) {
        return tbl::List(db, kTable, &cond, {"StationGUID"}, nullptr, cursor, row);
    });
}

HxResult MainDB_GetStationCameraNext(MainDBCursor* cursor, CameraRecord* record)
{
    // This walk names a cursor without statement a bad argument, not a bad handle.
    if (cursor && !tbl::CursorTable(cursor))
        return HX_E_INVALIDARG;
    return NextRow(cursor, nullptr, record);
}

HxResult MainDB_GetCameraIDListByMAC(MainDB* db, const char* mac, MainDBCursor** cursor, int32_t* camID)
{
    if (!db || !mac || tbl::TooLong(mac, CAMERA_MAC_LEN) || !cursor || !camID)
        return HX_E_INVALIDARG;
    *camID = 0;
    CameraMngRow cond = camtbl::StationRow("");
    tbl::CopyText(cond.MAC, sizeof cond.MAC, mac);
    CameraMngRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = tbl::ListColumns(db, kTable, {"CamID"}, &cond, {"MAC"}, nullptr, cursor, &row);
    if (rc == HX_OK)
        *camID = row.CamID;
    return rc;
}

HxResult MainDB_GetCameraIDNext(MainDBCursor* cursor, int32_t* camID)
{
    if (!cursor || !camID)
        return HX_E_INVALIDARG;
    *camID = 0;
    CameraMngRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = tbl::Next(cursor, &row);
    if (rc == HX_OK)
        *camID = row.CamID;
    return rc;
}

HxResult MainDB_GetCameraCount(MainDB* db, int64_t* count)
{
    return tbl::CountOfStation(db, kTable, "CamID", "StationGUID = '%s'", 0, count, false);
}

HxResult MainDB_GetCameraMACCount(MainDB* db, int64_t* count)
{
    return tbl::CountOfStation(db, kTable, "MAC", "StationGUID = '%s'", 0, count, true);
}

HxResult MainDB_GetCountingCameraCount(MainDB* db, int64_t* count)
{
    return tbl::CountOfStation(db, kTable, "CamID", "StationGUID = '%s' and CountingCap = 1", 0, count, false);
}

HxResult MainDB_GetCameraCountByBrand(MainDB* db, int64_t* count, const char* brand)
{
    return CountBrand(db, count, brand, "CamID", false, false);
}

HxResult MainDB_GetNoMACCameraCountByBrand(MainDB* db, int64_t* count, const char* brand)
{
    return CountBrand(db, count, brand, "CamID", true, true);
}

HxResult MainDB_GetCameraMACCountByBrand(MainDB* db, int64_t* count, const char* brand)
{
    return CountBrand(db, count, brand, "MAC", true, false);
}

HxResult MainDB_CameraExists(MainDB* db, uint32_t brand, const char* mac, uint32_t* exists)
{
    if (!db || !mac || tbl::TooLong(mac, CAMERA_MAC_LEN) || !exists)
        return HX_E_INVALIDARG;
    *exists = 0;
    CameraMngRow cond = camtbl::StationRow(db);
    tbl::CopyText(cond.MAC, sizeof cond.MAC, mac);
    camtbl::CodeToText(brand, cond.Brand);
    CameraMngRow row;
    HxResult rc = camtbl::GetRow(db, cond, &row, {"MAC", "StationGUID", "Brand"});
    if (rc == HX_S_NO_ROW)
        return HX_OK;
    if (rc == HX_OK)
        *exists = 1;
    return rc;
}

}  // extern "C"
