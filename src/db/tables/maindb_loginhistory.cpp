// Table LoginHistory of the station's Log database: one row per log-in, closed by its log-out.
#include <halvexa/datetime.h>
#include <halvexa/maindb.h>
#include <halvexa/maindb_stationcfg.h>
#include <halvexa/maindb_user.h>
#include <halvexa/str.h>

#include <cstdint>
#include <cstring>

#include "db/tables/table_pattern.h"

namespace {

using tbl::Col;

struct LoginRow {
    int32_t LoginID;
    char StationGUID[MAINDB_GUID_LEN];
    int32_t UserID;
    int32_t Process;
    char LoginTime[MAINDB_TIME_LEN];
    char LoginLocalTime[MAINDB_TIME_LEN];
    int32_t LoginTimeZone;
    int32_t LoginDLSaving;
    int32_t LoginCode;
    char LogoutTime[MAINDB_TIME_LEN];
    char LogoutLocalTime[MAINDB_TIME_LEN];
    int32_t LogoutTimeZone;
    int32_t LogoutDLSaving;
    int32_t LogoutCode;
    int32_t StillIn;
};

#define LOGIN_COL(field, width, type) Col(offsetof(LoginRow, field), width, type, #field)

const ColumnDescriptor kColumns[] = {
    LOGIN_COL(LoginID, 4, DBMSI_TYPE_INT32),
    LOGIN_COL(StationGUID, MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3),
    LOGIN_COL(UserID, 4, DBMSI_TYPE_INT32),
    LOGIN_COL(Process, 4, DBMSI_TYPE_INT32),
    LOGIN_COL(LoginTime, MAINDB_TIME_LEN, DBMSI_TYPE_TEXT2),
    LOGIN_COL(LoginLocalTime, MAINDB_TIME_LEN, DBMSI_TYPE_TEXT2),
    LOGIN_COL(LoginTimeZone, 4, DBMSI_TYPE_INT32),
    LOGIN_COL(LoginDLSaving, 4, DBMSI_TYPE_INT32),
    LOGIN_COL(LoginCode, 4, DBMSI_TYPE_INT32),
    LOGIN_COL(LogoutTime, MAINDB_TIME_LEN, DBMSI_TYPE_TEXT2),
    LOGIN_COL(LogoutLocalTime, MAINDB_TIME_LEN, DBMSI_TYPE_TEXT2),
    LOGIN_COL(LogoutTimeZone, 4, DBMSI_TYPE_INT32),
    LOGIN_COL(LogoutDLSaving, 4, DBMSI_TYPE_INT32),
    LOGIN_COL(LogoutCode, 4, DBMSI_TYPE_INT32),
    LOGIN_COL(StillIn, 4, DBMSI_TYPE_INT32),
};
const tbl::Table kTable = {"LoginHistory", kColumns, sizeof kColumns / sizeof kColumns[0]};

const uint32_t kProcessMax = 7;

// The time of now: the UTC text, the local text, and the zone values (minus the biases).
struct Moment {
    char utc[MAINDB_TIME_LEN];
    char local[MAINDB_TIME_LEN];
    int32_t zone;
    int32_t daylight;
};

HxResult Now(Moment* m)
{
    std::memset(m, 0, sizeof *m);
    int bias = 0, daylightBias = 0;
    HxResult rc = Time_NowText(m->utc);
    if (rc == HX_OK)
        rc = Time_GetZone(&bias, &daylightBias);
    // The local clock is UTC minus the biases.
    if (rc == HX_OK)
        rc = Time_ShiftText(m->utc, bias, daylightBias, m->local);
    m->zone = -bias;
    m->daylight = -daylightBias;
    return rc;
}

void StampLogout(LoginRow* row, const Moment& m)
{
    tbl::CopyText(row->LogoutTime, sizeof row->LogoutTime, m.utc);
    tbl::CopyText(row->LogoutLocalTime, sizeof row->LogoutLocalTime, m.local);
    row->LogoutTimeZone = m.zone;
    row->LogoutDLSaving = m.daylight;
}

// The row of a logout now with code, for the updates that end logins.
HxResult LogoutRow(uint32_t code, LoginRow* row)
{
    Moment m;
    HxResult rc = Now(&m);
    if (rc != HX_OK)
        return rc;
    std::memset(row, 0, sizeof *row);
    StampLogout(row, m);
    row->LogoutCode = static_cast<int32_t>(code);
    row->StillIn = 0;
    return HX_OK;
}

}  // namespace

extern "C" {

HxResult MainDB_AddLoginHistory(MainDB* db, LoginHistoryRecord* record)
{
    if (!db || !record || !record->LoginAccount[0])
        return HX_E_INVALIDARG;
    int32_t userId = -1;
    HxResult rc = MainDB_GetUserIDByAccount(db, record->LoginAccount, &userId);
    if (HX_FAILED(rc))
        return rc;
    if (rc == HX_S_NO_ROW)
        userId = -1;
    Moment m;
    rc = Now(&m);
    if (rc != HX_OK)
        return rc;
    LoginRow row;
    std::memset(&row, 0, sizeof row);
    tbl::CopyText(row.StationGUID, sizeof row.StationGUID, tbl::Station(db));
    row.UserID = userId;
    row.Process = static_cast<int32_t>(record->Process);
    tbl::CopyText(row.LoginTime, sizeof row.LoginTime, m.utc);
    tbl::CopyText(row.LoginLocalTime, sizeof row.LoginLocalTime, m.local);
    row.LoginTimeZone = m.zone;
    row.LoginDLSaving = m.daylight;
    row.LoginCode = static_cast<int32_t>(record->Code);
    StampLogout(&row, m);
    row.LogoutCode = 0;
    row.StillIn = static_cast<int32_t>(record->StillIn);
    int32_t loginId = 0;
    rc = tbl::Insert(db, kTable, &row, "LoginID", &loginId, tbl::Db::Log);
    if (rc == HX_OK)
        record->LoginID = static_cast<uint32_t>(loginId);
    return rc;
}

HxResult MainDB_UpdateLoginHistoryLogout(MainDB* db, const LoginHistoryRecord* record)
{
    if (!db || !record || record->LoginID < 1 || record->LoginID > INT32_MAX)
        return HX_E_INVALIDARG;
    LoginRow row;
    HxResult rc = LogoutRow(record->Code, &row);
    if (rc != HX_OK)
        return rc;
    row.LoginID = static_cast<int32_t>(record->LoginID);
    return tbl::Update(db, kTable, &row,
                       {"LogoutTime", "LogoutLocalTime", "LogoutTimeZone", "LogoutDLSaving", "LogoutCode", "StillIn"},
                       &row, {"LoginID"}, tbl::Db::Log);
}

HxResult MainDB_LogoutAllByProcess(MainDB* db, uint32_t code, uint32_t process)
{
    if (!db || process > kProcessMax)
        return HX_E_INVALIDARG;
    LoginRow row;
    HxResult rc = LogoutRow(code, &row);
    if (rc != HX_OK)
        return rc;
    char where[4097];
    Str_Format(where, sizeof where,
               "LoginID IN (SELECT LoginID FROM LoginHistory WHERE StillIn= 1) AND Process = %d",
               static_cast<int>(process));
    return tbl::UpdateWhereText(db, kTable, &row,
                                {"LogoutCode", "LogoutTime", "LogoutTimeZone", "LogoutDLSaving", "StillIn"}, where,
                                tbl::Db::Log);
}

}  // extern "C"
