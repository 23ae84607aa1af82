// Table UserInfo: lookups (with the directory-class fallbacks), lists of valid users, and the
// writes that stamp the operator and the time.
#include <halvexa/datetime.h>
#include <halvexa/maindb.h>
#include <halvexa/maindb_stationcfg.h>
#include <halvexa/maindb_user.h>

#include <cstdint>
#include <cstring>

#include "db/tables/table_db.h"
#include "db/tables/table_pattern.h"

namespace {

using tbl::Col;

#define USER_COL(field, width, type) Col(offsetof(UserInfoRow, field), width, type, #field)

// Descriptor order; the row image holds EnablePlaybackRange before PlaybackRangeMinutes.
const ColumnDescriptor kColumns[] = {
    USER_COL(UserID, 4, DBMSI_TYPE_INT32),
    USER_COL(StationGUID, MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3),
    USER_COL(InValid, 4, DBMSI_TYPE_INT16),
    USER_COL(LoginAccount, MAINDB_ACCOUNT_LEN, DBMSI_TYPE_TEXT),
    USER_COL(NickName, USER_NAME_LEN, DBMSI_TYPE_TEXT),
    USER_COL(CrTime, MAINDB_TIME_LEN, DBMSI_TYPE_TEXT2),
    USER_COL(ModTime, MAINDB_TIME_LEN, DBMSI_TYPE_TEXT2),
    USER_COL(CrUserID, 4, DBMSI_TYPE_INT32),
    USER_COL(ModUserID, 4, DBMSI_TYPE_INT32),
    USER_COL(AuthType, 4, DBMSI_TYPE_INT16),
    USER_COL(ADClass, 4, DBMSI_TYPE_INT16),
    USER_COL(ADsPath, USER_ADSPATH_LEN, DBMSI_TYPE_TEXT),
    USER_COL(ADGroupID, 4, DBMSI_TYPE_INT32),
    USER_COL(AccessibleDevice, 2, DBMSI_TYPE_INT16),
    USER_COL(TimecardID, 4, DBMSI_TYPE_INT32),
    USER_COL(LoginLimitEachTime, 4, DBMSI_TYPE_INT32),
    USER_COL(LoginLimitEachDay, 4, DBMSI_TYPE_INT32),
    USER_COL(RemainedLoginTime, 4, DBMSI_TYPE_INT32),
    USER_COL(LatestLoginTime, MAINDB_TIME_LEN, DBMSI_TYPE_TEXT2),
    USER_COL(PlaybackRangeMinutes, 4, DBMSI_TYPE_INT32),
    USER_COL(EnablePlaybackRange, 2, DBMSI_TYPE_INT16),
};
const tbl::Table kTable = {"UserInfo", kColumns, sizeof kColumns / sizeof kColumns[0]};

const tbl::Names kByUser = {"UserID", "StationGUID"};

using tbl::BadKey;
using tbl::BadText;

UserInfoRow Blank()
{
    UserInfoRow row;
    std::memset(&row, 0, sizeof row);
    return row;
}

constexpr auto StationRow = tbl::StationRow<UserInfoRow>;

// The 16-bit columns held in 32-bit fields arrive in the low half only.
void Widen(UserInfoRow* row)
{
    row->InValid = static_cast<int16_t>(row->InValid);
    row->AuthType = static_cast<int16_t>(row->AuthType);
    row->ADClass = static_cast<int16_t>(row->ADClass);
}

bool Valid(const UserInfoRow& row)
{
    return row.InValid == 0;
}

HxResult Get(MainDB* db, const UserInfoRow& cond, tbl::Names names, UserInfoRow* row)
{
    *row = Blank();
    HxResult rc = tbl::GetOne(db, kTable, &cond, names, row);
    if (rc == HX_OK)
        Widen(row);
    else
        *row = Blank();
    return rc;
}

HxResult ByAccount(MainDB* db, const char* account, tbl::Names names, int32_t adClass, bool station, UserInfoRow* row)
{
    UserInfoRow cond = station ? StationRow(db) : Blank();
    tbl::CopyText(cond.LoginAccount, sizeof cond.LoginAccount, account);
    cond.ADClass = adClass;
    return Get(db, cond, names, row);
}

void ToRecord(const UserInfoRow& row, UserInfoRecord* record)
{
    std::memset(record, 0, sizeof *record);
    record->UserID = static_cast<uint32_t>(row.UserID);
    tbl::CopyText(record->LoginAccount, sizeof record->LoginAccount, row.LoginAccount);
    tbl::CopyText(record->NickName, sizeof record->NickName, row.NickName);
    tbl::CopyText(record->CrTime, sizeof record->CrTime, row.CrTime);
    tbl::CopyText(record->ModTime, sizeof record->ModTime, row.ModTime);
    record->CrUserID = static_cast<uint32_t>(row.CrUserID);
    record->ModUserID = static_cast<uint32_t>(row.ModUserID);
    record->AuthType = static_cast<uint16_t>(row.AuthType);
    record->ADClass = static_cast<uint16_t>(row.ADClass);
    tbl::CopyText(record->ADsPath, sizeof record->ADsPath, row.ADsPath);
    record->AccessibleDevice = static_cast<uint16_t>(row.AccessibleDevice);
    record->TimecardID = static_cast<uint32_t>(row.TimecardID);
    record->LoginLimitEachTime = static_cast<uint32_t>(row.LoginLimitEachTime);
    record->LoginLimitEachDay = static_cast<uint32_t>(row.LoginLimitEachDay);
    record->RemainedLoginTime = static_cast<uint32_t>(row.RemainedLoginTime);
    tbl::CopyText(record->LatestLoginTime, sizeof record->LatestLoginTime, row.LatestLoginTime);
    record->EnablePlaybackRange = row.EnablePlaybackRange == 1 ? 1 : 0;
    record->PlaybackRangeMinutes = static_cast<uint32_t>(row.PlaybackRangeMinutes);
}

// The list of valid users matching the named conditions of cond, the first in record.
HxResult ListValid(MainDB* db, UserInfoRow cond, tbl::Names names, const char* suffix, MainDBCursor** cursor,
                   UserInfoRecord* record, const char* pattern = nullptr)
{
    std::memset(record, 0, sizeof *record);
    cond.InValid = 0;
    UserInfoRow row = Blank();
    HxResult rc = pattern ? tbl::ListLike(db, kTable, &cond, names, "LoginAccount", pattern, cursor, &row)
                          : tbl::List(db, kTable, &cond, names, suffix, cursor, &row);
    if (rc == HX_OK)
        ToRecord(row, record);
    return rc;
}

HxResult NowText(char* text)
{
    uint32_t now = 0;
    HxResult rc = Time_LocalNow(&now);
    if (rc == HX_OK)
        rc = Time_SecondsToText(now, text);
    return rc;
}

// The operator's user-history identifier and the time of a write, stamped into row.
HxResult Stamp(MainDB* db, const char* account, const char* address, UserInfoRow* row, bool created)
{
    int32_t uhid = 0;
    HxResult rc = MainDB_GetUserHistoryID(db, account, address, &uhid);
    if (rc == HX_OK)
        rc = NowText(row->ModTime);
    if (rc != HX_OK)
        return rc;
    row->ModUserID = uhid;
    if (created) {
        row->CrUserID = uhid;
        tbl::CopyText(row->CrTime, sizeof row->CrTime, row->ModTime);
    }
    return HX_OK;
}

void FromChange(const UserInfoChange& change, UserInfoRow* row)
{
    tbl::CopyText(row->LoginAccount, sizeof row->LoginAccount, change.LoginAccount);
    tbl::CopyText(row->NickName, sizeof row->NickName, change.NickName);
    row->AuthType = static_cast<int32_t>(change.AuthType);
    row->ADClass = static_cast<int32_t>(change.ADClass);
    tbl::CopyText(row->ADsPath, sizeof row->ADsPath, change.ADsPath);
    row->ADGroupID = static_cast<int32_t>(change.ADGroupID);
    row->AccessibleDevice = static_cast<int16_t>(change.AccessibleDevice);
    row->TimecardID = static_cast<int32_t>(change.TimecardID);
    row->LoginLimitEachTime = static_cast<int32_t>(change.LoginLimitEachTime);
    row->LoginLimitEachDay = static_cast<int32_t>(change.LoginLimitEachDay);
    row->EnablePlaybackRange = change.EnablePlaybackRange == 1 ? 1 : 0;
    row->PlaybackRangeMinutes = static_cast<int32_t>(change.PlaybackRangeMinutes);
}

// UPDATE of the columns named in set WHERE UserID and station.
HxResult WriteUser(MainDB* db, int32_t userId, UserInfoRow* row, tbl::Names set)
{
    tbl::CopyText(row->StationGUID, sizeof row->StationGUID, tbl::Station(db));
    row->UserID = userId;
    return tbl::Update(db, kTable, row, set, row, kByUser);
}

// The user of account as MainDB_GetUser finds it, else the class-2 directory user of any station.
HxResult FindForWrite(MainDB* db, const char* account, UserInfoRow* found)
{
    HxResult rc = MainDB_GetUser(db, account, found);
    if (rc == HX_S_NO_ROW)
        rc = MainDB_GetDirectoryUserRow(db, account, found);
    return rc;
}

HxResult InsertUser(MainDB* db, UserInfoRow* row, uint32_t* userId)
{
    tbl::CopyText(row->StationGUID, sizeof row->StationGUID, tbl::Station(db));
    row->InValid = 0;
    int32_t id = 0;
    HxResult rc = tbl::Insert(db, kTable, row, "UserID", &id);
    if (rc == HX_OK)
        *userId = static_cast<uint32_t>(id);
    return rc;
}

// Looks the user of account up (HX_E_USER_MISSING) and writes the named columns of row.
HxResult SetColumns(MainDB* db, const char* account, UserInfoRow* row, tbl::Names set)
{
    UserInfoRow found;
    HxResult rc = MainDB_GetUser(db, account, &found);
    if (rc == HX_S_NO_ROW)
        return HX_E_USER_MISSING;
    if (rc != HX_OK)
        return rc;
    return WriteUser(db, found.UserID, row, set);
}

}  // namespace

extern "C" {

HxResult MainDB_GetUserByID(MainDB* db, int32_t userId, UserInfoRow* row)
{
    if (!db || userId < 1 || !row)
        return HX_E_INVALIDARG;
    UserInfoRow cond = StationRow(db);
    cond.UserID = userId;
    return Get(db, cond, kByUser, row);
}

HxResult MainDB_GetUser(MainDB* db, const char* account, UserInfoRow* row)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN) || !row)
        return HX_E_INVALIDARG;
    HxResult rc = ByAccount(db, account, {"LoginAccount", "StationGUID"}, 0, true, row);
    if (rc != HX_S_NO_ROW)
        return rc;
    int32_t userId = 0;
    rc = MainDB_GetDirectoryUserID(db, account, &userId);
    if (rc != HX_OK)
        return rc;
    return MainDB_GetUserByID(db, userId, row);
}

HxResult MainDB_GetDirectoryUserRow(MainDB* db, const char* account, UserInfoRow* row)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN) || !row)
        return HX_E_INVALIDARG;
    return ByAccount(db, account, {"LoginAccount", "ADClass"}, USER_CLASS_GROUPED, false, row);
}

HxResult MainDB_GetDirectoryUserID(MainDB* db, const char* account, int32_t* userId)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN) || !userId)
        return HX_E_INVALIDARG;
    UserInfoRow row;
    HxResult rc = ByAccount(db, account, {"LoginAccount", "ADClass"}, USER_CLASS_MEMBER, false, &row);
    if (rc == HX_OK)
        *userId = row.UserID;
    return rc;
}

HxResult MainDB_GetUserIDByAccount(MainDB* db, const char* account, int32_t* userId)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN) || !userId)
        return HX_E_INVALIDARG;
    UserInfoRow row;
    HxResult rc = ByAccount(db, account, {"LoginAccount"}, 0, false, &row);
    if (rc == HX_OK)
        *userId = row.UserID;
    if (rc == HX_S_NO_ROW)
        rc = MainDB_GetDirectoryUserID(db, account, userId);
    return rc;
}

HxResult MainDB_GetValidUserID(MainDB* db, const char* account, UserInfoRow* row)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN) || !row)
        return HX_E_INVALIDARG;
    return ByAccount(db, account, {"LoginAccount", "StationGUID", "InValid"}, 0, true, row);
}

HxResult MainDB_GetDirectoryUserList(MainDB* db, MainDBCursor** cursor, UserInfoRecord* record)
{
    if (!db || !cursor || !record)
        return HX_E_INVALIDARG;
    UserInfoRow cond = StationRow(db);
    cond.ADClass = USER_CLASS_GROUPED;
    return ListValid(db, cond, {"InValid", "ADClass", "StationGUID"}, " Order by CrTime", cursor, record);
}

HxResult MainDB_GetGroupUserList(MainDB* db, int32_t groupId, MainDBCursor** cursor, UserInfoRecord* record)
{
    if (!db || !cursor || !record)
        return HX_E_INVALIDARG;
    UserInfoRow cond = StationRow(db);
    cond.ADClass = USER_CLASS_MEMBER;
    cond.ADGroupID = groupId;
    return ListValid(db, cond, {"InValid", "ADClass", "StationGUID", "ADGroupID"}, nullptr, cursor, record);
}

HxResult MainDB_GetUserList(MainDB* db, const char* account, MainDBCursor** cursor, UserInfoRecord* record)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN) || !cursor || !record)
        return HX_E_INVALIDARG;
    UserInfoRow cond = StationRow(db);
    tbl::CopyText(cond.LoginAccount, sizeof cond.LoginAccount, account);
    return ListValid(db, cond, {"InValid", "LoginAccount", "StationGUID"}, nullptr, cursor, record);
}

HxResult MainDB_GetUserListWithDirectory(MainDB* db, const char* account, MainDBCursor** cursor,
                                         UserInfoRecord* record)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN) || !cursor || !record)
        return HX_E_INVALIDARG;
    HxResult rc = MainDB_GetUserList(db, account, cursor, record);
    if (rc != HX_S_NO_ROW)
        return rc;
    int32_t userId = 0;
    rc = MainDB_GetDirectoryUserID(db, account, &userId);
    UserInfoRow row;
    if (rc == HX_OK)
        rc = MainDB_GetUserByID(db, userId, &row);
    if (rc != HX_OK)
        return rc;
    return MainDB_GetUserList(db, row.LoginAccount, cursor, record);
}

HxResult MainDB_GetUserListByPattern(MainDB* db, const char* pattern, MainDBCursor** cursor, UserInfoRecord* record)
{
    if (!db || BadText(pattern) || !cursor || !record)
        return HX_E_INVALIDARG;
    return ListValid(db, StationRow(db), {"InValid", "StationGUID"}, nullptr, cursor, record, pattern);
}

HxResult MainDB_GetUserNext(MainDBCursor* cursor, UserInfoRecord* record)
{
    if (!cursor || !record)
        return HX_E_INVALIDARG;
    std::memset(record, 0, sizeof *record);
    UserInfoRow row = Blank();
    HxResult rc = tbl::Next(cursor, &row);
    if (rc == HX_OK) {
        Widen(&row);
        ToRecord(row, record);
    }
    return rc;
}

HxResult MainDB_AddUser(MainDB* db, UserInfoChange* change)
{
    if (!db || !change || BadKey(change->LoginAccount, sizeof change->LoginAccount))
        return HX_E_INVALIDARG;
    UserInfoRow found;
    bool exists = false;
    return tbl::CheckThenWrite(
        db, tbl::Db::Main,
        [&](MainDB* on) -> HxResult {
            HxResult rc = FindForWrite(on, change->LoginAccount, &found);
            if (HX_FAILED(rc))
                return rc;
            exists = rc == HX_OK;
            return exists && Valid(found) ? HX_E_USER_INUSE : HX_OK;
        },
        [&](MainDB* tx) {
            UserInfoRow row = Blank();
            FromChange(*change, &row);
            HxResult rc = Stamp(tx, change->OperatorAccount, change->OperatorAddress, &row, true);
            if (rc != HX_OK)
                return rc;
            if (!exists)
                return InsertUser(tx, &row, &change->UserID);
            row.InValid = 0;
            rc = WriteUser(tx, found.UserID, &row,
                           {"LoginAccount", "InValid", "NickName", "CrTime", "ModTime", "CrUserID", "ModUserID",
                            "AuthType", "ADClass", "ADsPath", "ADGroupID", "AccessibleDevice", "TimecardID",
                            "LoginLimitEachTime", "LoginLimitEachDay", "PlaybackRangeMinutes", "EnablePlaybackRange"});
            if (rc == HX_OK)
                change->UserID = static_cast<uint32_t>(found.UserID);
            return rc;
        });
}

HxResult MainDB_UpdateUser(MainDB* db, const UserInfoChange* change)
{
    if (!db || !change || BadKey(change->LoginAccount, sizeof change->LoginAccount) || change->UserID > INT32_MAX)
        return HX_E_INVALIDARG;
    UserInfoRow user;
    return tbl::CheckThenWrite(
        db, tbl::Db::Main,
        [&](MainDB* on) -> HxResult {
            HxResult rc = change->UserID ? MainDB_GetUserByID(on, static_cast<int32_t>(change->UserID), &user)
                                         : MainDB_GetUser(on, change->LoginAccount, &user);
            if (rc == HX_S_NO_ROW)
                return HX_E_USER_MISSING;
            if (rc != HX_OK)
                return rc;
            UserInfoRow other;
            rc = MainDB_GetUser(on, change->LoginAccount, &other);
            if (HX_FAILED(rc))
                return rc;
            return rc == HX_OK && other.UserID != user.UserID && Valid(other) ? HX_E_USER_INUSE : HX_OK;
        },
        [&](MainDB* tx) {
            UserInfoRow row = Blank();
            FromChange(*change, &row);
            HxResult rc = Stamp(tx, change->OperatorAccount, change->OperatorAddress, &row, false);
            if (rc != HX_OK)
                return rc;
            return WriteUser(tx, user.UserID, &row,
                             {"LoginAccount", "NickName", "AuthType", "ADClass", "ADsPath", "ModTime", "ModUserID"});
        });
}

HxResult MainDB_SetDirectoryUser(MainDB* db, UserInfoChange* change)
{
    if (!db || !change || BadKey(change->LoginAccount, sizeof change->LoginAccount))
        return HX_E_INVALIDARG;
    return tbl::AsOneUnit(db, tbl::Db::Main, [&](MainDB* tx) -> HxResult {
        UserInfoRow found;
        HxResult rc = FindForWrite(tx, change->LoginAccount, &found);
        if (HX_FAILED(rc))
            return rc;
        UserInfoRow row = Blank();
        FromChange(*change, &row);
        if (rc == HX_OK) {
            rc = WriteUser(tx, found.UserID, &row, {"LoginAccount", "ADGroupID", "ADClass"});
            if (rc == HX_OK)
                change->UserID = static_cast<uint32_t>(found.UserID);
            return rc;
        }
        row.ADClass = USER_CLASS_GROUPED;
        rc = Stamp(tx, change->OperatorAccount, change->OperatorAddress, &row, true);
        if (rc != HX_OK)
            return rc;
        return InsertUser(tx, &row, &change->UserID);
    });
}

HxResult MainDB_InvalidateUser(MainDB* db, const char* operatorAccount, const char* operatorAddress,
                               const char* account)
{
    if (!db || !operatorAccount || !operatorAddress || BadKey(account, MAINDB_ACCOUNT_LEN))
        return HX_E_INVALIDARG;
    UserInfoRow found;
    return tbl::CheckThenWrite(
        db, tbl::Db::Main,
        [&](MainDB* on) -> HxResult {
            HxResult rc = MainDB_GetUser(on, account, &found);
            if (rc == HX_S_NO_ROW)
                return HX_E_USER_MISSING;
            if (rc != HX_OK)
                return rc;
            if (!Valid(found))
                return HX_E_USER_INVALID;
            return found.UserID == 1 ? HX_E_USER_BUILTIN : HX_OK;
        },
        [&](MainDB* tx) {
            UserInfoRow row = Blank();
            row.InValid = -1;
            HxResult rc = Stamp(tx, operatorAccount, operatorAddress, &row, false);
            if (rc != HX_OK)
                return rc;
            return WriteUser(tx, found.UserID, &row, {"InValid", "ModUserID", "ModTime"});
        });
}

HxResult MainDB_SetUserAccessibleDevice(MainDB* db, const char* account, uint16_t value)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN))
        return HX_E_INVALIDARG;
    UserInfoRow row = Blank();
    row.AccessibleDevice = static_cast<int16_t>(value);
    return SetColumns(db, account, &row, {"AccessibleDevice"});
}

HxResult MainDB_SetUserLatestLoginTime(MainDB* db, const char* account)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN))
        return HX_E_INVALIDARG;
    UserInfoRow row = Blank();
    HxResult rc = NowText(row.LatestLoginTime);
    if (rc != HX_OK)
        return rc;
    return SetColumns(db, account, &row, {"LatestLoginTime"});
}

HxResult MainDB_SetUserPlaybackRange(MainDB* db, const char* account, uint32_t enable, uint32_t minutes)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN))
        return HX_E_INVALIDARG;
    UserInfoRow row = Blank();
    row.EnablePlaybackRange = enable == 1 ? 1 : 0;
    row.PlaybackRangeMinutes = static_cast<int32_t>(minutes);
    return SetColumns(db, account, &row, {"EnablePlaybackRange", "PlaybackRangeMinutes"});
}

HxResult MainDB_SetUserTimecardID(MainDB* db, const char* account, int32_t timecardId)
{
    if (!db || BadKey(account, MAINDB_ACCOUNT_LEN))
        return HX_E_INVALIDARG;
    UserInfoRow row = Blank();
    row.TimecardID = timecardId;
    return SetColumns(db, account, &row, {"TimecardID"});
}

}  // extern "C"
