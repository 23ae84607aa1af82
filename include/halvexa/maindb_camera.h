/* Table CameraMng of the main database: one row per camera of a station, with its address,
   ports, stream and recording settings and the capabilities the camera reports. A camera's logon
   is not in the table: it is the secure-store node "C_" followed by the decimal CamID, read by the
   functions that take a secure-storage context (a null context leaves the logon zero).

   Every function takes the database object (or a transaction object) first and works on the rows
   of its station unless it takes a station from the caller; conventions and shared codes in
   <halvexa/maindb_tables.h>.

   A MAC is at most 12 characters, as wide as its column. The functions that take one refuse a
   longer one with HX_E_INVALIDARG (0x80000003) and run nothing: cut to 12 characters it would be
   another camera's MAC. */
#ifndef HALVEXA_MAINDB_CAMERA_H
#define HALVEXA_MAINDB_CAMERA_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/maindb_tables.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define HX_E_CAMERA_MISSING HX_CODE(0x8036, 0x0006) /* no row with that CamID on the station */
#define HX_E_CAMERA_LOGON   HX_CODE(0x8036, 0x000a) /* the camera's secure-store node cannot be read */

#define CAMERA_NAME_LEN 291
#define CAMERA_PSEUDOBRAND_LEN 97
#define CAMERA_CODE_LEN 5       /* Brand, Module, CapVersion */
#define CAMERA_IP_LEN 129
#define CAMERA_URL_LEN 257
#define CAMERA_MAC_LEN 13
#define CAMERA_MODEL_LEN 33     /* Model, LensModel, XAPLShmVersion, VCAVersion, StreamNURL */
#define CAMERA_EXTMODEL_LEN 41  /* ExtModel and QNTRModel columns */
#define CAMERA_REC_EXTMODEL_LEN 33
#define CAMERA_REC_QNTRMODEL_LEN 21
#define CAMERA_SEAMLESSCAP_LEN 65
#define CAMERA_USER_LEN 65
#define CAMERA_PASSWORD_LEN 64  /* not terminated within the field */
#define CAMERA_THERMAL_FLAGS 12

/* The row image of CameraMng. Texts include their terminator; VCAProject and VCAAE point at the
   engine's text after a read (valid until the statement ends) and at the writer's text on a
   write. */
typedef struct CameraMngRow {
    int32_t CamID;
    char CamName[CAMERA_NAME_LEN];
    char StationGUID[MAINDB_GUID_LEN];
    char PseudoBrand[CAMERA_PSEUDOBRAND_LEN];
    char Brand[CAMERA_CODE_LEN];
    char Module[CAMERA_CODE_LEN];
    char CamIP[CAMERA_IP_LEN];
    char URL[CAMERA_URL_LEN];
    char MAC[CAMERA_MAC_LEN];
    uint16_t Protocol;
    uint16_t CamPort;
    uint16_t Channel;
    uint16_t DefViewStm;
    int32_t Revision;
    uint16_t DINumber;
    int32_t DIAssociation;
    uint16_t DONumber;
    int32_t DOAssociation;
    char CrTime[MAINDB_TIME_LEN];
    char ModTime[MAINDB_TIME_LEN];
    int32_t CrUserID;
    int32_t ModUserID;
    uint16_t CamHTTPSPort;
    uint16_t UseSSL;
    char Model[CAMERA_MODEL_LEN];
    uint16_t RecStream;
    uint16_t TmShiftMode;
    int32_t PreEvent;
    int32_t PostEvent;
    uint16_t SeamlessMode;
    uint8_t Reserved[66];
    uint16_t KeyFrameOnly;
    uint16_t IsAnalogModel;
    uint16_t AspectRatio;
    int32_t MaxWidth;
    int32_t MaxHeight;
    int32_t PTSpeedLevel;
    int32_t ZoomSpeedLevel;
    uint16_t PTZOperationMode;
    char ExtModel[CAMERA_EXTMODEL_LEN];
    char QNTRModel[CAMERA_EXTMODEL_LEN];
    char LensModel[CAMERA_MODEL_LEN];
    uint16_t NCh;
    uint16_t NStream;
    uint16_t NUart;
    uint16_t NVideoSet;
    uint16_t NAudioSet;
    int32_t PTZCap;
    char CapVersion[CAMERA_CODE_LEN];
    uint16_t EnHttps;
    uint16_t TwoWay;
    int32_t ePTZCap;
    uint16_t PIRCap;
    uint16_t TamperingCap;
    uint16_t TemperatureCap;
    uint16_t IRCap;
    uint16_t SeamlessStream;
    char SeamlessCap[CAMERA_SEAMLESSCAP_LEN];
    uint16_t WindowlessCap;
    uint16_t VLRCap;
    uint16_t CamCtrlPrivilegeCap;
    uint16_t SVCCap;
    uint16_t FisheyeCap;
    uint16_t AdaptiveStreamCap;
    uint16_t NMotion;
    uint16_t CountingCap;
    uint32_t ZelvoStreamVersion;
    uint16_t ZoomModuleCap;
    uint16_t VCACap;
    char XAPLShmVersion[CAMERA_MODEL_LEN];
    uint16_t ZelvoSDCap;
    uint16_t AudioDetectionCap;
    uint16_t ShockDetectionCap;
    uint16_t CrowdDetectCap;
    uint16_t RemoteCamCtrlMasterCap;
    uint16_t Websocket;
    uint16_t WebsocketPort;
    uint16_t ZelvoTracking;
    uint16_t RunningDetection;
    uint16_t ParkingViolationDetection;
    uint16_t RestrictedZoneDetection;
    uint16_t ObjectMetaRecordCap;
    uint16_t EnableAttributeCap;
    uint16_t ZelvoMotionCap;
    uint16_t ReidCap;
    uint16_t ObjectMetaProtectCap;
    uint16_t SAFRCap;
    uint16_t NeuralLabLPRCap;
    uint16_t VaxtorLPRCap;
    uint16_t ThermalCap;
    char VCAVersion[CAMERA_MODEL_LEN];
    const char* VCAProject;
    const char* VCAAE;
    char Stream0URL[CAMERA_MODEL_LEN];
    char Stream1URL[CAMERA_MODEL_LEN];
    char Stream2URL[CAMERA_MODEL_LEN];
    char Stream3URL[CAMERA_MODEL_LEN];
    uint16_t CamRTSPPort;
    uint32_t EnableMulticast;  /* 16-bit column in a 32-bit field */
    uint32_t UsePCTimestamp;   /* 16-bit column in a 32-bit field */
} CameraMngRow;

/* The caller's record. 16-bit columns are held in 32-bit fields unless declared uint16_t. Brand
   and Module hold the four characters of their code as the bytes of a 32-bit value. The logon
   fields are filled by the reads that take a secure-storage context; LoginAccount, Address and
   ChangeMask are read by the writes only (the operator and, for MainDB_UpdateCamera, the columns
   to write). */
typedef struct CameraRecord {
    int32_t CamID;
    char StationGUID[MAINDB_GUID_LEN];
    char CamName[CAMERA_NAME_LEN];
    char PseudoBrand[CAMERA_PSEUDOBRAND_LEN];
    uint32_t Brand;
    uint32_t Module;
    char CamIP[CAMERA_IP_LEN];
    char URL[CAMERA_URL_LEN];
    char MAC[CAMERA_MAC_LEN];
    uint16_t CamPort;
    uint16_t Protocol;

    char CamUserName[CAMERA_USER_LEN];
    uint8_t CamPassword[CAMERA_PASSWORD_LEN];

    uint16_t Channel;
    uint16_t DefViewStm;
    int32_t Revision;
    uint32_t DINumber;
    int32_t DIAssociation;
    uint32_t DONumber;
    int32_t DOAssociation;
    uint16_t CamHTTPSPort;
    uint32_t UseSSL;
    char Model[CAMERA_MODEL_LEN];
    int32_t MaxWidth;
    int32_t MaxHeight;
    int32_t PTSpeedLevel;
    int32_t ZoomSpeedLevel;
    uint32_t PTZOperationMode;
    uint32_t EnableMulticast;
    uint32_t UsePCTimestamp;
    uint32_t RecStream;
    uint32_t TmShiftMode;
    int32_t PreEvent;
    int32_t PostEvent;
    uint32_t SeamlessMode;
    uint32_t KeyFrameOnly;

    char ExtModel[CAMERA_REC_EXTMODEL_LEN];   /* the first 32 characters of the column */
    char QNTRModel[CAMERA_REC_QNTRMODEL_LEN]; /* the first 20 characters of the column */
    char LensModel[CAMERA_MODEL_LEN];
    uint16_t NCh;
    uint16_t NStream;
    uint16_t NUart;
    uint16_t NVideoSet;
    uint16_t NAudioSet;
    int32_t PTZCap;
    char CapVersion[CAMERA_CODE_LEN];
    uint32_t EnHttps;
    uint32_t TwoWay;
    int32_t ePTZCap;
    uint32_t PIRCap;
    uint32_t TamperingCap;
    uint32_t TemperatureCap;
    uint32_t IRCap;
    uint16_t SeamlessStream;
    char SeamlessCap[CAMERA_SEAMLESSCAP_LEN];

    uint32_t WindowlessCap;
    uint32_t VLRCap;
    uint32_t CamCtrlPrivilegeCap;
    uint32_t SVCCap;
    uint32_t FisheyeCap;
    uint32_t RemoteCamCtrlMasterCap;
    uint32_t AdaptiveStreamCap;
    uint16_t NMotion;
    uint32_t CountingCap;
    uint32_t ZelvoStreamVersion;
    uint32_t ZoomModuleCap;
    uint32_t VCACap;
    char XAPLShmVersion[CAMERA_MODEL_LEN];
    uint32_t ZelvoSDCap;
    uint32_t AudioDetectionCap;
    uint32_t ShockDetectionCap;
    uint32_t CrowdDetectCap;
    uint32_t Websocket;
    uint32_t WebsocketPort;
    uint32_t ZelvoTracking;
    uint32_t RunningDetection;
    uint32_t ParkingViolationDetection;
    uint32_t RestrictedZoneDetection;
    uint32_t ObjectMetaRecordCap;
    uint32_t EnableAttributeCap;
    uint32_t ZelvoMotionCap;
    uint32_t ReidCap;
    uint32_t ObjectMetaProtectCap;
    uint32_t SAFRCap;
    uint32_t NeuralLabLPRCap;
    uint32_t VaxtorLPRCap;

    uint32_t ThermalFlags[CAMERA_THERMAL_FLAGS]; /* each 0 or 1: the bits of ThermalCap */
    char VCAVersion[CAMERA_MODEL_LEN];
    uint16_t CamRTSPPort;
    char Stream0URL[CAMERA_MODEL_LEN];
    char Stream1URL[CAMERA_MODEL_LEN];
    char Stream2URL[CAMERA_MODEL_LEN];
    char Stream3URL[CAMERA_MODEL_LEN];

    char LoginAccount[MAINDB_ACCOUNT_LEN]; /* the operator of a write */
    char Address[MAINDB_ACCOUNT_LEN];
    uint32_t ChangeMask;                   /* MainDB_UpdateCamera only */
} CameraRecord;

/* Bits of ChangeMask. ModTime and ModUserID are written by every update. */
#define CAMERA_MASK_CAMIP            0x00000001u
#define CAMERA_MASK_MAC              0x00000008u
#define CAMERA_MASK_CAMPORT          0x00000010u
#define CAMERA_MASK_PROTOCOL         0x00000020u
#define CAMERA_MASK_CHANNEL          0x00000040u
#define CAMERA_MASK_DEFVIEWSTM       0x00000080u
#define CAMERA_MASK_CAMNAME          0x00000100u
#define CAMERA_MASK_DINUMBER         0x00000200u
#define CAMERA_MASK_DIASSOCIATION    0x00000400u
#define CAMERA_MASK_DONUMBER         0x00000800u
#define CAMERA_MASK_DOASSOCIATION    0x00001000u
#define CAMERA_MASK_CAMHTTPSPORT     0x00002000u
#define CAMERA_MASK_USESSL           0x00004000u
#define CAMERA_MASK_MODEL            0x00008000u
#define CAMERA_MASK_RECSTREAM        0x00010000u
#define CAMERA_MASK_TMSHIFTMODE      0x00020000u
#define CAMERA_MASK_PREEVENT         0x00040000u
#define CAMERA_MASK_POSTEVENT        0x00080000u
#define CAMERA_MASK_SEAMLESSMODE     0x00100000u
#define CAMERA_MASK_KEYFRAMEONLY     0x00200000u
#define CAMERA_MASK_MAXSIZE          0x00800000u /* MaxWidth and MaxHeight */
#define CAMERA_MASK_SPEEDLEVEL       0x01000000u /* PTSpeedLevel and ZoomSpeedLevel */
#define CAMERA_MASK_CAPABILITY       0x02000000u /* the capability columns, ThermalCap included */
#define CAMERA_MASK_URL              0x04000000u
#define CAMERA_MASK_PTZOPERATIONMODE 0x08000000u
#define CAMERA_MASK_ENABLEMULTICAST  0x10000000u
#define CAMERA_MASK_NSTREAM          0x20000000u
#define CAMERA_MASK_USEPCTIMESTAMP   0x40000000u

/* Single rows: 0 or HX_S_NO_ROW (output all zero). CamID at least 1. */
HALVEXA_API HxResult MainDB_GetCameraRow(MainDB* db, int32_t camID, CameraMngRow* row);
/* With a context the logon is read too (HX_E_CAMERA_LOGON when its node cannot be read). */
HALVEXA_API HxResult MainDB_GetCamera(MainDB* db, void* context, int32_t camID, CameraRecord* record);
/* The camera whose CamID is the decimal number after the first "C_" of channelName;
   HX_E_INVALIDARG when there is none. */
HALVEXA_API HxResult MainDB_GetCameraByChannelName(MainDB* db, void* context, const char* channelName,
                                                   CameraRecord* record);
/* The camera of station whose CamID is the number after the first two characters of
   channelName; no logon. */
HALVEXA_API HxResult MainDB_GetCameraByStationChannel(MainDB* db, const char* station, const char* channelName,
                                                      CameraRecord* record);

/* Cursors, the first row in record; HX_S_NO_ROW with *cursor null when none. When the logon of a
   row cannot be read the result is HX_E_CAMERA_LOGON and a cursor already handed out stays open
   for the caller to close. */
HALVEXA_API HxResult MainDB_GetCameraByName(MainDB* db, void* context, const char* name, MainDBCursor** cursor,
                                            CameraRecord* record);
/* Ordered by CamID; fills CamID, CamName, StationGUID, CamIP, MAC, Protocol, CamPort,
   CamHTTPSPort, UseSSL, Model and the logon only. */
HALVEXA_API HxResult MainDB_GetCameraLogonList(MainDB* db, void* context, MainDBCursor** cursor,
                                               CameraRecord* record);
/* Ordered by CamID. */
HALVEXA_API HxResult MainDB_GetCameraList(MainDB* db, void* context, MainDBCursor** cursor, CameraRecord* record);
/* Next row of the three lists above, with the logon when context is not null. */
HALVEXA_API HxResult MainDB_GetCameraNext(MainDBCursor* cursor, void* context, CameraRecord* record);
/* Every camera of station, without logon. */
HALVEXA_API HxResult MainDB_GetStationCameraList(MainDB* db, const char* station, MainDBCursor** cursor,
                                                 CameraRecord* record);
HALVEXA_API HxResult MainDB_GetStationCameraNext(MainDBCursor* cursor, CameraRecord* record);
/* The CamIDs of every station's cameras with that MAC. */
HALVEXA_API HxResult MainDB_GetCameraIDListByMAC(MainDB* db, const char* mac, MainDBCursor** cursor, int32_t* camID);
HALVEXA_API HxResult MainDB_GetCameraIDNext(MainDBCursor* cursor, int32_t* camID);

/* Counts of the station's cameras. */
HALVEXA_API HxResult MainDB_GetCameraCount(MainDB* db, int64_t* count);
HALVEXA_API HxResult MainDB_GetCameraMACCount(MainDB* db, int64_t* count);        /* distinct MACs */
HALVEXA_API HxResult MainDB_GetCountingCameraCount(MainDB* db, int64_t* count);   /* CountingCap = 1 */
HALVEXA_API HxResult MainDB_GetCameraCountByBrand(MainDB* db, int64_t* count, const char* brand);
HALVEXA_API HxResult MainDB_GetNoMACCameraCountByBrand(MainDB* db, int64_t* count, const char* brand);
HALVEXA_API HxResult MainDB_GetCameraMACCountByBrand(MainDB* db, int64_t* count, const char* brand);
/* *exists 1 when the station has a camera of that Brand code and MAC, else 0. */
HALVEXA_API HxResult MainDB_CameraExists(MainDB* db, uint32_t brand, const char* mac, uint32_t* exists);

/* A heap copy of the text, freed with MainDB_FreeCameraText; HX_S_NO_ROW and *text untouched
   when the camera is missing. A NULL column gives an empty text. */
HALVEXA_API HxResult MainDB_GetCameraVCAProject(MainDB* db, int32_t camID, char** text);
HALVEXA_API HxResult MainDB_GetCameraVCAAE(MainDB* db, int32_t camID, char** text);
HALVEXA_API void MainDB_FreeCameraText(char** text);

/* Adds record as a new camera of the station; the engine assigns CamID (stored in *camID when
   not null). VCAProject and VCAAE stay NULL. */
HALVEXA_API HxResult MainDB_AddCamera(MainDB* db, const CameraRecord* record, int32_t* camID);
/* Adds record with its own CamID under station. */
HALVEXA_API HxResult MainDB_AddCameraWithID(MainDB* db, const char* station, const CameraRecord* record);
/* The columns of record->ChangeMask, ModTime and ModUserID of camera record->CamID. */
HALVEXA_API HxResult MainDB_UpdateCamera(MainDB* db, const CameraRecord* record);
HALVEXA_API HxResult MainDB_UpdateCameraThermalCap(MainDB* db, int32_t camID,
                                                   const uint32_t flags[CAMERA_THERMAL_FLAGS]);
HALVEXA_API HxResult MainDB_UpdateCameraVCAAE(MainDB* db, int32_t camID, const char* text);
HALVEXA_API HxResult MainDB_UpdateCameraVCAProject(MainDB* db, int32_t camID, const char* text);
/* Sets CamIP to address in every station's rows of that MAC. */
HALVEXA_API HxResult MainDB_UpdateCameraIPByMAC(MainDB* db, const char* address, const char* mac);
HALVEXA_API HxResult MainDB_DeleteCamera(MainDB* db, int32_t camID);
/* Every camera of station. */
HALVEXA_API HxResult MainDB_DeleteStationCameras(MainDB* db, const char* station);

/* 1 when any of the twelve flags is nonzero, else 0. */
HALVEXA_API uint32_t MainDB_HasThermalCap(const uint32_t flags[CAMERA_THERMAL_FLAGS]);

HALVEXA_END_C

#endif
