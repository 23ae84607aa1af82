// The CameraMng row image: its descriptors in column order, and the copies between the row
// and the caller's record.
#include "db/tables/camera_row.h"

#include <halvexa/securestore.h>
#include <halvexa/str.h>

#include <string.h>  // explicit_bzero

#include <cstddef>
#include <cstring>

#include "db/tables/table_db.h"

namespace camtbl {

namespace {

constexpr ColumnDescriptor Pointer(size_t offset, const char* name)
{
    ColumnDescriptor c = tbl::Col(offset, 0, DBMSI_TYPE_TEXT, name);
    c.storage = SQL_STORAGE_ENGINE;
    return c;
}

#define CAM_COL(field, type) \
    tbl::Col(offsetof(CameraMngRow, field), sizeof(CameraMngRow::field), DBMSI_TYPE_##type, #field)
#define CAM_PTR(field) Pointer(offsetof(CameraMngRow, field), #field)

const ColumnDescriptor kColumns[] = {
    CAM_COL(CamID, INT32),
    CAM_COL(CamName, TEXT),
    CAM_COL(StationGUID, TEXT3),
    CAM_COL(PseudoBrand, TEXT),
    CAM_COL(Brand, TEXT),
    CAM_COL(Module, TEXT),
    CAM_COL(CamIP, TEXT),
    CAM_COL(URL, TEXT),
    CAM_COL(MAC, TEXT),
    CAM_COL(Protocol, INT16),
    CAM_COL(CamPort, INT16),
    CAM_COL(Channel, INT16),
    CAM_COL(DefViewStm, INT16),
    CAM_COL(Revision, INT32),
    CAM_COL(DINumber, INT16),
    CAM_COL(DIAssociation, INT32),
    CAM_COL(DONumber, INT16),
    CAM_COL(DOAssociation, INT32),
    CAM_COL(CrTime, TEXT2),
    CAM_COL(ModTime, TEXT2),
    CAM_COL(CrUserID, INT32),
    CAM_COL(ModUserID, INT32),
    CAM_COL(CamHTTPSPort, INT16),
    CAM_COL(UseSSL, INT16),
    CAM_COL(Model, TEXT),
    CAM_COL(RecStream, INT16),
    CAM_COL(TmShiftMode, INT16),
    CAM_COL(PreEvent, INT32),
    CAM_COL(PostEvent, INT32),
    CAM_COL(SeamlessMode, INT16),
    CAM_COL(KeyFrameOnly, INT16),
    CAM_COL(ExtModel, TEXT),
    CAM_COL(QNTRModel, TEXT),
    CAM_COL(LensModel, TEXT),
    CAM_COL(NCh, INT16),
    CAM_COL(NStream, INT16),
    CAM_COL(NUart, INT16),
    CAM_COL(NVideoSet, INT16),
    CAM_COL(NAudioSet, INT16),
    CAM_COL(PTZCap, INT32),
    CAM_COL(CapVersion, TEXT),
    CAM_COL(EnHttps, INT16),
    CAM_COL(TwoWay, INT16),
    CAM_COL(ePTZCap, INT32),
    CAM_COL(PIRCap, INT16),
    CAM_COL(TamperingCap, INT16),
    CAM_COL(TemperatureCap, INT16),
    CAM_COL(IRCap, INT16),
    CAM_COL(SeamlessStream, INT16),
    CAM_COL(SeamlessCap, TEXT),
    CAM_COL(WindowlessCap, INT16),
    CAM_COL(VLRCap, INT16),
    CAM_COL(CamCtrlPrivilegeCap, INT16),
    CAM_COL(FisheyeCap, INT16),
    CAM_COL(IsAnalogModel, INT16),
    CAM_COL(AspectRatio, INT16),
    CAM_COL(SVCCap, INT16),
    CAM_COL(MaxWidth, INT32),
    CAM_COL(MaxHeight, INT32),
    CAM_COL(PTSpeedLevel, INT32),
    CAM_COL(ZoomSpeedLevel, INT32),
    CAM_COL(AdaptiveStreamCap, INT16),
    CAM_COL(NMotion, INT16),
    CAM_COL(CountingCap, INT16),
    CAM_COL(ZelvoStreamVersion, UINT32),
    CAM_COL(ZoomModuleCap, INT16),
    CAM_COL(VCACap, INT16),
    CAM_COL(XAPLShmVersion, TEXT),
    CAM_COL(ZelvoSDCap, INT16),
    CAM_COL(AudioDetectionCap, INT16),
    CAM_COL(ShockDetectionCap, INT16),
    CAM_COL(CrowdDetectCap, INT16),
    CAM_COL(PTZOperationMode, INT16),
    CAM_COL(RemoteCamCtrlMasterCap, INT16),
    CAM_COL(Websocket, INT16),
    CAM_COL(WebsocketPort, INT16),
    CAM_COL(ZelvoTracking, INT16),
    CAM_COL(RunningDetection, INT16),
    CAM_COL(ParkingViolationDetection, INT16),
    CAM_COL(RestrictedZoneDetection, INT16),
    CAM_COL(ObjectMetaRecordCap, INT16),
    CAM_COL(EnableAttributeCap, INT16),
    CAM_COL(ZelvoMotionCap, INT16),
    CAM_COL(ReidCap, INT16),
    CAM_COL(ObjectMetaProtectCap, INT16),
    CAM_COL(VCAVersion, TEXT),
    CAM_COL(EnableMulticast, INT16),
    CAM_PTR(VCAProject),
    CAM_PTR(VCAAE),
    CAM_COL(UsePCTimestamp, INT16),
    CAM_COL(CamRTSPPort, INT16),
    CAM_COL(Stream0URL, TEXT),
    CAM_COL(Stream1URL, TEXT),
    CAM_COL(Stream2URL, TEXT),
    CAM_COL(Stream3URL, TEXT),
    CAM_COL(SAFRCap, INT16),
    CAM_COL(NeuralLabLPRCap, INT16),
    CAM_COL(VaxtorLPRCap, INT16),
    CAM_COL(ThermalCap, INT16),
};
static_assert(sizeof kColumns / sizeof kColumns[0] == 99, "CameraMng has 99 columns");

// ThermalFlags[i] is bit kThermalBit[i] of ThermalCap.
const unsigned kThermalBit[CAMERA_THERMAL_FLAGS] = {0, 1, 2, 3, 6, 4, 5, 7, 8, 9, 10, 11};

uint32_t TextToCode(const char text[CAMERA_CODE_LEN])
{
    uint32_t code = 0;
    std::memcpy(&code, text, strnlen(text, 4));
    return code;
}

}  // namespace

void CodeToText(uint32_t code, char text[CAMERA_CODE_LEN])
{
    std::memset(text, 0, CAMERA_CODE_LEN);
    std::memcpy(text, &code, 4);
}

const tbl::Table kTable = {"CameraMng", kColumns, sizeof kColumns / sizeof kColumns[0]};

CameraMngRow StationRow(const char* station)
{
    CameraMngRow row;
    std::memset(&row, 0, sizeof row);
    tbl::CopyText(row.StationGUID, sizeof row.StationGUID, station);
    return row;
}

CameraMngRow StationRow(MainDB* db)
{
    return StationRow(tbl::Station(db));
}

uint16_t PackThermal(const uint32_t flags[CAMERA_THERMAL_FLAGS])
{
    uint16_t word = 0;
    for (int i = 0; i < CAMERA_THERMAL_FLAGS; ++i)
        if (flags[i])
            word = static_cast<uint16_t>(word | (1u << kThermalBit[i]));
    return word;
}

void UnpackThermal(uint16_t word, uint32_t flags[CAMERA_THERMAL_FLAGS])
{
    for (int i = 0; i < CAMERA_THERMAL_FLAGS; ++i)
        flags[i] = (word >> kThermalBit[i]) & 1u;
}

// The fields that the row and the record share, one line each; Text copies are bounded by the
// destination, integers are widened or narrowed to it.
#define CAM_FIELDS(TEXT, INT)                                                                                   \
    INT(CamID) TEXT(StationGUID) TEXT(CamName) TEXT(PseudoBrand) TEXT(CamIP) TEXT(URL) TEXT(MAC) INT(CamPort)   \
    INT(Protocol) INT(Channel) INT(DefViewStm) INT(Revision) INT(DINumber) INT(DIAssociation) INT(DONumber)     \
    INT(DOAssociation) INT(CamHTTPSPort) INT(UseSSL) TEXT(Model) INT(MaxWidth) INT(MaxHeight)                  \
    INT(PTSpeedLevel) INT(ZoomSpeedLevel) INT(PTZOperationMode) INT(EnableMulticast) INT(UsePCTimestamp)      \
    INT(RecStream) INT(TmShiftMode) INT(PreEvent) INT(PostEvent) INT(SeamlessMode) INT(KeyFrameOnly)          \
    TEXT(ExtModel) TEXT(QNTRModel) TEXT(LensModel) INT(NCh) INT(NStream) INT(NUart) INT(NVideoSet)            \
    INT(NAudioSet) INT(PTZCap) TEXT(CapVersion) INT(EnHttps) INT(TwoWay) INT(ePTZCap) INT(PIRCap)             \
    INT(TamperingCap) INT(TemperatureCap) INT(IRCap) INT(SeamlessStream) TEXT(SeamlessCap) INT(WindowlessCap) \
    INT(VLRCap) INT(CamCtrlPrivilegeCap) INT(SVCCap) INT(FisheyeCap) INT(RemoteCamCtrlMasterCap)              \
    INT(AdaptiveStreamCap) INT(NMotion) INT(CountingCap) INT(ZelvoStreamVersion) INT(ZoomModuleCap)           \
    INT(VCACap) TEXT(XAPLShmVersion) INT(ZelvoSDCap) INT(AudioDetectionCap) INT(ShockDetectionCap)            \
    INT(CrowdDetectCap) INT(Websocket) INT(WebsocketPort) INT(ZelvoTracking) INT(RunningDetection)            \
    INT(ParkingViolationDetection) INT(RestrictedZoneDetection) INT(ObjectMetaRecordCap)                      \
    INT(EnableAttributeCap) INT(ZelvoMotionCap) INT(ReidCap) INT(ObjectMetaProtectCap) INT(SAFRCap)           \
    INT(NeuralLabLPRCap) INT(VaxtorLPRCap) TEXT(VCAVersion) INT(CamRTSPPort) TEXT(Stream0URL)                 \
    TEXT(Stream1URL) TEXT(Stream2URL) TEXT(Stream3URL)

void ToRecord(const CameraMngRow& row, CameraRecord* r)
{
    std::memset(r, 0, sizeof *r);
#define TO_TEXT(f) tbl::CopyText(r->f, sizeof r->f, row.f);
#define TO_INT(f) r->f = static_cast<decltype(r->f)>(row.f);
    CAM_FIELDS(TO_TEXT, TO_INT)
#undef TO_TEXT
#undef TO_INT
    r->Brand = TextToCode(row.Brand);
    r->Module = TextToCode(row.Module);
    UnpackThermal(row.ThermalCap, r->ThermalFlags);
}

void FromRecord(const CameraRecord& r, CameraMngRow* row)
{
#define FROM_TEXT(f) tbl::CopyText(row->f, sizeof row->f, r.f);
#define FROM_INT(f) row->f = static_cast<decltype(row->f)>(r.f);
    char station[MAINDB_GUID_LEN];
    std::memcpy(station, row->StationGUID, sizeof station);
    CAM_FIELDS(FROM_TEXT, FROM_INT)
#undef FROM_TEXT
#undef FROM_INT
    std::memcpy(row->StationGUID, station, sizeof station);
    // A 16-bit column in a 32-bit field keeps only its low bits.
    row->EnableMulticast = static_cast<uint16_t>(r.EnableMulticast);
    row->UsePCTimestamp = static_cast<uint16_t>(r.UsePCTimestamp);
    CodeToText(r.Brand, row->Brand);
    CodeToText(r.Module, row->Module);
    row->ThermalCap = PackThermal(r.ThermalFlags);
    row->VCAProject = nullptr;
    row->VCAAE = nullptr;
}

HxResult ReadLogon(MainDBSecureOperation operation, void* context, CameraRecord* record)
{
    if (!context)
        return HX_OK;
    char name[65];
    Str_Format(name, sizeof name, "C_%d", static_cast<int>(record->CamID));
    SecrSavNode node;
    std::memset(&node, 0, sizeof node);
    node.size = sizeof node;
    HxResult rc = operation ? static_cast<HxResult>(operation(15, context, name, &node)) : HX_E_CAMERA_LOGON;
    if (rc == HX_OK) {
        tbl::CopyText(record->CamUserName, sizeof record->CamUserName, node.user);
        std::memcpy(record->CamPassword, node.secret, sizeof record->CamPassword);
    }
    explicit_bzero(&node, sizeof node);
    return rc == HX_OK ? HX_OK : HX_E_CAMERA_LOGON;
}

HxResult GetRow(MainDB* db, const CameraMngRow& cond, CameraMngRow* out, tbl::Names names)
{
    std::memset(out, 0, sizeof *out);
    HxResult rc = tbl::GetOne(db, kTable, &cond, names, out);
    // The engine's texts end with the statement: no pointer outlives it.
    out->VCAProject = nullptr;
    out->VCAAE = nullptr;
    if (rc != HX_OK)
        std::memset(out, 0, sizeof *out);
    return rc;
}

}  // namespace camtbl
