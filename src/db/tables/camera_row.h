// Table CameraMng as its record functions share it: the bound table, conversions between the
// row image and the caller's record, the capability word and the camera's logon.
#pragma once

#include <halvexa/maindb.h>
#include <halvexa/maindb_camera.h>

#include <cstdint>

#include "db/tables/table_pattern.h"

namespace camtbl {

extern const tbl::Table kTable;

// The condition (and insert) row of a station: all zero but StationGUID.
CameraMngRow StationRow(const char* station);
CameraMngRow StationRow(MainDB* db);

void ToRecord(const CameraMngRow& row, CameraRecord* record);
// Every column but the pointer-held texts, which stay null; StationGUID is the caller's.
void FromRecord(const CameraRecord& record, CameraMngRow* row);

uint16_t PackThermal(const uint32_t flags[CAMERA_THERMAL_FLAGS]);
void UnpackThermal(uint16_t word, uint32_t flags[CAMERA_THERMAL_FLAGS]);

// The logon of camera record->CamID from node "C_<CamID>" through operation into the record;
// HX_E_CAMERA_LOGON when the store gives none. A null context reads nothing.
HxResult ReadLogon(MainDBSecureOperation operation, void* context, CameraRecord* record);

// The first row matching the named conditions of cond (by default its CamID and station) into
// *out, with the pointer-held texts null: 0 or HX_S_NO_ROW (out all zero).
HxResult GetRow(MainDB* db, const CameraMngRow& cond, CameraMngRow* out,
                tbl::Names names = {"CamID", "StationGUID"});

// A four-character code as the Brand and Module columns hold it: its bytes and the terminator.
void CodeToText(uint32_t code, char text[CAMERA_CODE_LEN]);

}  // namespace camtbl
