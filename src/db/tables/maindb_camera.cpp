// Table CameraMng: single cameras, by identifier or by the channel names that carry one.
#include <halvexa/maindb.h>
#include <halvexa/maindb_camera.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "db/tables/camera_row.h"

namespace {

using tbl::BadKey;

// The decimal number at the start of text as a camera identifier; 0 when there is none or it
// does not fit.
int32_t NumberAt(const char* text)
{
    if (*text < '0' || *text > '9')
        return 0;
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || n < 1 || n > INT32_MAX)
        return 0;
    return static_cast<int32_t>(n);
}

HxResult ReadCamera(MainDB* db, void* context, const CameraMngRow& cond, CameraRecord* record)
{
    std::memset(record, 0, sizeof *record);
    CameraMngRow row;
    HxResult rc = camtbl::GetRow(db, cond, &row);
    if (rc != HX_OK)
        return rc;
    camtbl::ToRecord(row, record);
    rc = camtbl::ReadLogon(db->secureOperation, context, record);
    if (rc != HX_OK)
        std::memset(record, 0, sizeof *record);
    return rc;
}

}  // namespace

extern "C" {

HxResult MainDB_GetCameraRow(MainDB* db, int32_t camID, CameraMngRow* row)
{
    if (!db || camID < 1 || !row)
        return HX_E_INVALIDARG;
    CameraMngRow cond = camtbl::StationRow(db);
    cond.CamID = camID;
    return camtbl::GetRow(db, cond, row);
}

HxResult MainDB_GetCamera(MainDB* db, void* context, int32_t camID, CameraRecord* record)
{
    if (!db || camID < 1 || !record)
        return HX_E_INVALIDARG;
    CameraMngRow cond = camtbl::StationRow(db);
    cond.CamID = camID;
    return ReadCamera(db, context, cond, record);
}

HxResult MainDB_GetCameraByChannelName(MainDB* db, void* context, const char* channelName, CameraRecord* record)
{
    if (!db || !channelName || !record)
        return HX_E_INVALIDARG;
    const char* mark = std::strstr(channelName, "C_");
    if (!mark)
        return HX_E_INVALIDARG;
    return MainDB_GetCamera(db, context, NumberAt(mark + 2), record);
}

HxResult MainDB_GetCameraByStationChannel(MainDB* db, const char* station, const char* channelName,
                                          CameraRecord* record)
{
    if (!db || BadKey(station, MAINDB_GUID_LEN) || !channelName || !record || std::strlen(channelName) < 2)
        return HX_E_INVALIDARG;
    int32_t camID = NumberAt(channelName + 2);
    if (camID < 1)
        return HX_E_INVALIDARG;
    CameraMngRow cond = camtbl::StationRow(station);
    cond.CamID = camID;
    return ReadCamera(db, nullptr, cond, record);
}

}  // extern "C"
