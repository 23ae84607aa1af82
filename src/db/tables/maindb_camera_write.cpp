// Table CameraMng: adding, changing and removing cameras, with the operator and time of each
// change, and the two pointer-held texts.
#include <halvexa/datetime.h>
#include <halvexa/maindb.h>
#include <halvexa/maindb_camera.h>
#include <halvexa/maindb_stationcfg.h>
#include <halvexa/str.h>

#include <string.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "db/tables/camera_row.h"
#include "db/tables/table_db.h"
#include "db/tables/table_mask.h"

namespace {

using camtbl::kTable;

const tbl::Names kByID = {"CamID", "StationGUID"};

// A pseudo bit of the mask list: the columns that every update writes.
const uint32_t kAlways = 0x80000000u;

// The capability columns, in groups short enough for one name list each.
#define CAM_CAPS_1                                                                                              \
    "ExtModel|QNTRModel|LensModel|NCh|NStream|NUart|NVideoSet|NAudioSet|PTZCap|CapVersion|EnHttps|TwoWay|"     \
    "ePTZCap|PIRCap|TamperingCap|TemperatureCap|IRCap|SeamlessStream|SeamlessCap"
#define CAM_CAPS_2                                                                                              \
    "WindowlessCap|VLRCap|CamCtrlPrivilegeCap|SVCCap|FisheyeCap|NMotion|CountingCap|ZelvoStreamVersion|"       \
    "ZoomModuleCap|VCACap|XAPLShmVersion|ZelvoSDCap|AudioDetectionCap|ShockDetectionCap"
#define CAM_CAPS_3                                                                                              \
    "RemoteCamCtrlMasterCap|CrowdDetectCap|Websocket|WebsocketPort|VCAVersion|ZelvoTracking|RunningDetection|" \
    "ParkingViolationDetection|RestrictedZoneDetection|ObjectMetaRecordCap"
#define CAM_CAPS_4                                                                                              \
    "EnableAttributeCap|ZelvoMotionCap|ReidCap|ObjectMetaProtectCap|CamRTSPPort|Stream0URL|Stream1URL|"        \
    "Stream2URL|Stream3URL|SAFRCap|NeuralLabLPRCap|VaxtorLPRCap|ThermalCap"

const tbl::MaskColumn kMask[] = {
    {CAMERA_MASK_CAMIP, "CamIP"},
    {CAMERA_MASK_URL, "URL"},
    {CAMERA_MASK_MAC, "MAC"},
    {CAMERA_MASK_CAMPORT, "CamPort"},
    {CAMERA_MASK_PROTOCOL, "Protocol"},
    {CAMERA_MASK_CHANNEL, "Channel"},
    {CAMERA_MASK_DEFVIEWSTM, "DefViewStm"},
    {CAMERA_MASK_CAMNAME, "CamName"},
    {CAMERA_MASK_DINUMBER, "DINumber"},
    {CAMERA_MASK_DIASSOCIATION, "DIAssociation"},
    {CAMERA_MASK_DONUMBER, "DONumber"},
    {CAMERA_MASK_DOASSOCIATION, "DOAssociation"},
    {CAMERA_MASK_CAMHTTPSPORT, "CamHTTPSPort"},
    {CAMERA_MASK_USESSL, "UseSSL"},
    {CAMERA_MASK_MODEL, "Model"},
    {CAMERA_MASK_RECSTREAM, "RecStream"},
    {CAMERA_MASK_TMSHIFTMODE, "TmShiftMode"},
    {CAMERA_MASK_PREEVENT, "PreEvent"},
    {CAMERA_MASK_POSTEVENT, "PostEvent"},
    {CAMERA_MASK_SEAMLESSMODE, "SeamlessMode"},
    {CAMERA_MASK_KEYFRAMEONLY, "KeyFrameOnly"},
    {CAMERA_MASK_MAXSIZE, "MaxWidth|MaxHeight"},
    {CAMERA_MASK_SPEEDLEVEL, "PTSpeedLevel|ZoomSpeedLevel"},
    {CAMERA_MASK_NSTREAM, "NStream"},
    {CAMERA_MASK_CAPABILITY, CAM_CAPS_1},
    {CAMERA_MASK_CAPABILITY, CAM_CAPS_2},
    {CAMERA_MASK_CAPABILITY, CAM_CAPS_3},
    {CAMERA_MASK_CAPABILITY, CAM_CAPS_4},
    {CAMERA_MASK_PTZOPERATIONMODE, "PTZOperationMode"},
    {CAMERA_MASK_ENABLEMULTICAST, "EnableMulticast"},
    {CAMERA_MASK_USEPCTIMESTAMP, "UsePCTimestamp"},
    {kAlways, "ModTime|ModUserID"},
};

using tbl::BadKey;
using tbl::BadText;

HxResult NowText(char* text)
{
    uint32_t now = 0;
    HxResult rc = Time_LocalNow(&now);
    if (rc == HX_OK)
        rc = Time_SecondsToText(now, text);
    return rc;
}

HxResult Operator(MainDB* db, const CameraRecord& record, int32_t* uhid)
{
    return MainDB_GetUserHistoryID(db, record.LoginAccount, record.Address, uhid);
}

// HX_OK when the station has camera camID, HX_E_CAMERA_MISSING when not, else the failure.
HxResult Exists(MainDB* db, int32_t camID)
{
    CameraMngRow row;
    HxResult rc = MainDB_GetCameraRow(db, camID, &row);
    return rc == HX_S_NO_ROW ? HX_E_CAMERA_MISSING : rc;
}

CameraMngRow ByID(MainDB* db, int32_t camID)
{
    CameraMngRow cond = camtbl::StationRow(db);
    cond.CamID = camID;
    return cond;
}

// INSERT of row, with the named columns left out; the engine's new key in *camID when asked for.
HxResult InsertRow(MainDB* db, const CameraMngRow& row, tbl::Names off, int32_t* camID)
{
    tbl::Handle h(db, tbl::Db::Main);
    HxResult rc = h.Acquire();
    if (rc != HX_OK)
        return rc;
    SqlTable* table = h.get();
    rc = tbl::Bind(table, kTable);
    for (const char* name : off) {
        if (rc != HX_OK)
            break;
        rc = SqlTable_EnableColumn(table, name, 0, 0);
    }
    if (rc == HX_OK && db->engineKind == MAINDB_ENGINE_ODBC) {
        char text[513];
        Str_Format(text, sizeof text, "set identity_insert %s on", "CameraMng");
        rc = SqlTable_ExecText(table, text);
    }
    if (rc != HX_OK)
        return rc;
    int32_t id = 0;
    rc = camID ? SqlTable_InsertGetId(table, &row, "CamID", &id) : SqlTable_Insert(table, &row);
    if (HX_FAILED(rc))
        return rc;
    if (camID)
        *camID = id;
    return h.Release();
}

// One pointer-held text of camera camID: a heap copy in *text before the statement ends.
HxResult ReadText(MainDB* db, int32_t camID, const char* column, const char* CameraMngRow::*field, char** text)
{
    if (!db || camID < 1 || !text)
        return HX_E_INVALIDARG;
    tbl::Handle h(db, tbl::Db::Main);
    HxResult rc = h.Acquire();
    if (rc != HX_OK)
        return rc;
    SqlTable* table = h.get();
    rc = tbl::Bind(table, kTable);
    if (rc == HX_OK)
        rc = tbl::EnableOnly(table, {"CamID", column});
    if (rc != HX_OK)
        return rc;
    CameraMngRow cond = ByID(db, camID);
    tbl::Where where;
    rc = where.Create(table, &cond, kByID);
    if (rc != HX_OK)
        return rc;
    CameraMngRow row;
    std::memset(&row, 0, sizeof row);
    rc = SqlTable_Select(table, &row, where.get());
    char* copy = nullptr;
    if (rc == HX_OK) {
        const char* value = row.*field ? row.*field : "";
        size_t n = std::strlen(value);
        copy = static_cast<char*>(std::malloc(n + 1));
        if (copy)
            std::memcpy(copy, value, n + 1);
        else
            rc = HX_E_NOMEM;
    }
    SqlTable_Finalize(table);
    if (rc == HX_OK)
        rc = h.Release();
    if (rc != HX_OK) {
        std::free(copy);
        return rc;
    }
    *text = copy;
    return HX_OK;
}

HxResult WriteText(MainDB* db, int32_t camID, const char* column, const char* CameraMngRow::*field,
                   const char* text)
{
    if (!db || camID < 1 || !text)
        return HX_E_INVALIDARG;
    HxResult rc = Exists(db, camID);
    if (rc != HX_OK)
        return rc;
    char* copy = strdup(text);
    if (!copy)
        return HX_E_NOMEM;
    CameraMngRow row = ByID(db, camID);
    row.*field = copy;
    rc = tbl::Update(db, kTable, &row, {column}, &row, kByID);
    std::free(copy);
    return rc;
}

}  // namespace

extern "C" {

HxResult MainDB_AddCamera(MainDB* db, const CameraRecord* record, int32_t* camID)
{
    if (!db || !record)
        return HX_E_INVALIDARG;
    int32_t uhid = 0;
    HxResult rc = Operator(db, *record, &uhid);
    if (rc != HX_OK)
        return rc;
    CameraMngRow row = camtbl::StationRow(db);
    camtbl::FromRecord(*record, &row);
    row.CrUserID = uhid;
    row.ModUserID = uhid;
    rc = NowText(row.CrTime);
    if (rc == HX_OK)
        rc = NowText(row.ModTime);
    if (rc != HX_OK)
        return rc;
    int32_t id = 0;
    rc = InsertRow(db, row, {"CamID", "VCAProject", "VCAAE"}, &id);
    if (rc == HX_OK && camID)
        *camID = id;
    return rc;
}

HxResult MainDB_AddCameraWithID(MainDB* db, const char* station, const CameraRecord* record)
{
    if (!db || BadText(station) || !record || record->CamID < 1)
        return HX_E_INVALIDARG;
    int32_t uhid = 0;
    HxResult rc = Operator(db, *record, &uhid);
    if (rc != HX_OK)
        return rc;
    CameraMngRow row = camtbl::StationRow(station);
    camtbl::FromRecord(*record, &row);
    row.CrUserID = uhid;
    row.ModUserID = uhid;
    rc = NowText(row.CrTime);
    if (rc != HX_OK)
        return rc;
    std::memcpy(row.ModTime, row.CrTime, sizeof row.ModTime);
    return InsertRow(db, row, {}, nullptr);
}

HxResult MainDB_UpdateCamera(MainDB* db, const CameraRecord* record)
{
    if (!db || !record || record->CamID < 1)
        return HX_E_INVALIDARG;
    int32_t uhid = 0;
    HxResult rc = Operator(db, *record, &uhid);
    if (rc == HX_OK)
        rc = Exists(db, record->CamID);
    if (rc != HX_OK)
        return rc;
    CameraMngRow row = camtbl::StationRow(db);
    camtbl::FromRecord(*record, &row);
    row.ModUserID = uhid;
    rc = NowText(row.ModTime);
    if (rc != HX_OK)
        return rc;
    return tbl::UpdateMasked(db, kTable, &row, record->ChangeMask | kAlways, kMask, &row, kByID);
}

HxResult MainDB_UpdateCameraThermalCap(MainDB* db, int32_t camID, const uint32_t flags[CAMERA_THERMAL_FLAGS])
{
    if (!db || camID < 1 || !flags)
        return HX_E_INVALIDARG;
    HxResult rc = Exists(db, camID);
    if (rc != HX_OK)
        return rc;
    CameraMngRow row = ByID(db, camID);
    row.ThermalCap = camtbl::PackThermal(flags);
    return tbl::Update(db, kTable, &row, {"ThermalCap"}, &row, kByID);
}

HxResult MainDB_UpdateCameraVCAAE(MainDB* db, int32_t camID, const char* text)
{
    return WriteText(db, camID, "VCAAE", &CameraMngRow::VCAAE, text);
}

HxResult MainDB_UpdateCameraVCAProject(MainDB* db, int32_t camID, const char* text)
{
    return WriteText(db, camID, "VCAProject", &CameraMngRow::VCAProject, text);
}

HxResult MainDB_GetCameraVCAProject(MainDB* db, int32_t camID, char** text)
{
    return ReadText(db, camID, "VCAProject", &CameraMngRow::VCAProject, text);
}

HxResult MainDB_GetCameraVCAAE(MainDB* db, int32_t camID, char** text)
{
    return ReadText(db, camID, "VCAAE", &CameraMngRow::VCAAE, text);
}

void MainDB_FreeCameraText(char** text)
{
    if (!text || !*text)
        return;
    std::free(*text);
    *text = nullptr;
}

HxResult MainDB_UpdateCameraIPByMAC(MainDB* db, const char* address, const char* mac)
{
    if (!db || !address || BadKey(mac, CAMERA_MAC_LEN))
        return HX_E_INVALIDARG;
    CameraMngRow row = camtbl::StationRow("");
    tbl::CopyText(row.CamIP, sizeof row.CamIP, address);
    tbl::CopyText(row.MAC, sizeof row.MAC, mac);
    return tbl::Update(db, kTable, &row, {"CamIP"}, &row, {"MAC"});
}

HxResult MainDB_DeleteCamera(MainDB* db, int32_t camID)
{
    if (!db || camID < 1)
        return HX_E_INVALIDARG;
    HxResult rc = Exists(db, camID);
    if (rc != HX_OK)
        return rc;
    CameraMngRow cond = ByID(db, camID);
    return tbl::Delete(db, kTable, &cond, kByID);
}

HxResult MainDB_DeleteStationCameras(MainDB* db, const char* station)
{
    if (!db || BadKey(station, MAINDB_GUID_LEN))
        return HX_E_INVALIDARG;
    CameraMngRow cond = camtbl::StationRow(station);
    return tbl::Delete(db, kTable, &cond, {"StationGUID"});
}

uint32_t MainDB_HasThermalCap(const uint32_t flags[CAMERA_THERMAL_FLAGS])
{
    if (!flags)
        return 0;
    for (int i = 0; i < CAMERA_THERMAL_FLAGS; ++i)
        if (flags[i])
            return 1;
    return 0;
}

}  // extern "C"
