// Station settings, revision numbers and operators of the main database, and the DDNS and proxy
// readers that join settings with their secure-store nodes.
#include <halvexa/maindb.h>
#include <halvexa/maindb_stationcfg.h>

#include <halvexa/str.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "db/tables/table_db.h"
#include "db/tables/table_pattern.h"

namespace {

using tbl::Col;

struct IntRow {
    int32_t CfgIntID;
    char StationGUID[MAINDB_GUID_LEN];
    int32_t CfgIntValue;
};

struct StrRow {
    int32_t CfgStrID;
    char StationGUID[MAINDB_GUID_LEN];
    char CfgStrValue[STATIONCFG_STR_LEN];
};

struct RevisionRow {
    int32_t RevID;
    char StationGUID[MAINDB_GUID_LEN];
    int32_t RevNum;
};

const ColumnDescriptor kIntColumns[] = {
    Col(offsetof(IntRow, CfgIntID), 4, DBMSI_TYPE_INT32, "CfgIntID"),
    Col(offsetof(IntRow, StationGUID), MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3, "StationGUID"),
    Col(offsetof(IntRow, CfgIntValue), 4, DBMSI_TYPE_INT32, "CfgIntValue"),
};
const ColumnDescriptor kStrColumns[] = {
    Col(offsetof(StrRow, CfgStrID), 4, DBMSI_TYPE_INT32, "CfgStrID"),
    Col(offsetof(StrRow, StationGUID), MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3, "StationGUID"),
    Col(offsetof(StrRow, CfgStrValue), STATIONCFG_STR_LEN, DBMSI_TYPE_TEXT, "CfgStrValue"),
};
const ColumnDescriptor kRevisionColumns[] = {
    Col(offsetof(RevisionRow, RevID), 4, DBMSI_TYPE_INT32, "RevID"),
    Col(offsetof(RevisionRow, StationGUID), MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3, "StationGUID"),
    Col(offsetof(RevisionRow, RevNum), 4, DBMSI_TYPE_INT32, "RevNum"),
};
const ColumnDescriptor kHistoryColumns[] = {
    Col(offsetof(UserHistoryRecord, UHID), 4, DBMSI_TYPE_INT32, "UHID"),
    Col(offsetof(UserHistoryRecord, StationGUID), MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3, "StationGUID"),
    Col(offsetof(UserHistoryRecord, LoginAccount), MAINDB_ACCOUNT_LEN, DBMSI_TYPE_TEXT, "LoginAccount"),
    Col(offsetof(UserHistoryRecord, Address), MAINDB_ADDRESS_LEN, DBMSI_TYPE_TEXT, "Address"),
};

const tbl::Table kIntTable = {"StationCfgInt", kIntColumns, 3};
const tbl::Table kStrTable = {"StationCfgStr", kStrColumns, 3};
const tbl::Table kRevisionTable = {"StationRevision", kRevisionColumns, 3};
const tbl::Table kHistoryTable = {"UserHistory", kHistoryColumns, 4};

using tbl::StationRow;

bool BadId(uint32_t id)
{
    return id < 1 || id > INT32_MAX;
}

HxResult ReadInt(MainDB* db, uint32_t id, IntRow* row)
{
    IntRow cond = StationRow<IntRow>(db);
    cond.CfgIntID = static_cast<int32_t>(id);
    std::memset(row, 0, sizeof *row);
    return tbl::GetOne(db, kIntTable, &cond, {"CfgIntID", "StationGUID"}, row);
}

HxResult ReadStr(MainDB* db, uint32_t id, StrRow* row)
{
    StrRow cond = StationRow<StrRow>(db);
    cond.CfgStrID = static_cast<int32_t>(id);
    std::memset(row, 0, sizeof *row);
    return tbl::GetOne(db, kStrTable, &cond, {"CfgStrID", "StationGUID"}, row);
}

// Copies text setting id into field; a setting without a row leaves the field empty.
HxResult ReadStrInto(MainDB* db, uint32_t id, char* field, size_t width)
{
    StrRow row;
    HxResult rc = ReadStr(db, id, &row);
    if (HX_FAILED(rc))
        return rc;
    tbl::CopyText(field, width, row.CfgStrValue);
    return HX_OK;
}

HxResult ReadIntInto(MainDB* db, uint32_t id, uint32_t* field)
{
    IntRow row;
    HxResult rc = ReadInt(db, id, &row);
    if (HX_FAILED(rc))
        return rc;
    *field = static_cast<uint32_t>(row.CfgIntValue);
    return HX_OK;
}

// Walks every row of table on the station and hands each to store.
template <typename Row, typename Store>
HxResult WalkStation(MainDB* db, const tbl::Table& t, Store store)
{
    Row cond = StationRow<Row>(db);
    Row row;
    std::memset(&row, 0, sizeof row);
    MainDBCursor* cursor = nullptr;
    HxResult rc = tbl::List(db, t, &cond, {"StationGUID"}, nullptr, &cursor, &row);
    while (rc == HX_OK) {
        store(row);
        std::memset(&row, 0, sizeof row);
        rc = tbl::Next(cursor, &row);
    }
    if (cursor) {
        HxResult end = MainDB_CloseCursor(&cursor);
        if (rc == HX_S_NO_ROW)
            rc = end;
    }
    return rc;
}

// Node nodeName into user and secret (both left empty when the store has no such node).
HxResult ReadNode(MainDB* db, void* context, const char* nodeName, char* user, size_t userWidth, uint8_t* secret,
                  size_t secretWidth, bool terminated)
{
    SecrSavNode node;
    HxResult rc = tbl::GetSecureNode(db, context, nodeName, &node);
    if (rc == HX_OK) {
        tbl::CopyText(user, userWidth, node.user);
        size_t length = terminated ? std::min<size_t>(node.secretLen, secretWidth - 1) : secretWidth;
        std::memcpy(secret, node.secret, std::min(length, sizeof node.secret));
    } else if (rc == HX_E_SECRSAV_NONODE) {
        rc = HX_OK;
    }
    volatile uint8_t* wipe = reinterpret_cast<volatile uint8_t*>(&node);
    for (size_t i = 0; i < sizeof node; ++i)
        wipe[i] = 0;
    return rc;
}

}  // namespace

extern "C" {

HxResult MainDB_GetStationConfigInt(MainDB* db, uint32_t id, uint32_t* value)
{
    if (!db || BadId(id) || !value)
        return HX_E_INVALIDARG;
    IntRow row;
    HxResult rc = ReadInt(db, id, &row);
    if (rc == HX_OK)
        *value = static_cast<uint32_t>(row.CfgIntValue);
    return rc;
}

HxResult MainDB_GetStationConfigIntAll(MainDB* db, StationIntConfig* config)
{
    if (!db || !config)
        return HX_E_INVALIDARG;
    static const uint32_t kIds[] = {1, 2, 9, 3, 51, 52, 100, 101, 102, 103};
    static_assert(sizeof kIds / sizeof kIds[0] == sizeof(StationIntConfig) / sizeof(uint32_t), "one id a field");
    uint32_t* fields = &config->Cfg1;
    return WalkStation<IntRow>(db, kIntTable, [&](const IntRow& row) {
        for (size_t i = 0; i < sizeof kIds / sizeof kIds[0]; ++i)
            if (static_cast<uint32_t>(row.CfgIntID) == kIds[i])
                fields[i] = static_cast<uint32_t>(row.CfgIntValue);
    });
}

HxResult MainDB_AddStationConfigInt(MainDB* db, uint32_t id, uint32_t value)
{
    if (!db || BadId(id))
        return HX_E_INVALIDARG;
    IntRow row = StationRow<IntRow>(db);
    row.CfgIntID = static_cast<int32_t>(id);
    row.CfgIntValue = static_cast<int32_t>(value);
    return tbl::Insert(db, kIntTable, &row, nullptr, nullptr);
}

HxResult MainDB_UpdateStationConfigInt(MainDB* db, uint32_t id, uint32_t value)
{
    if (!db || BadId(id))
        return HX_E_INVALIDARG;
    IntRow row = StationRow<IntRow>(db);
    row.CfgIntID = static_cast<int32_t>(id);
    row.CfgIntValue = static_cast<int32_t>(value);
    return tbl::Update(db, kIntTable, &row, {"CfgIntValue"}, &row, {"CfgIntID", "StationGUID"});
}

HxResult MainDB_GetStationConfigStr(MainDB* db, uint32_t id, char* text, uint32_t maxLength)
{
    if (!db || BadId(id) || !text)
        return HX_E_INVALIDARG;
    StrRow row;
    HxResult rc = ReadStr(db, id, &row);
    if (rc == HX_OK)
        Str_CopyN(text, row.CfgStrValue, static_cast<size_t>(maxLength) + 1, maxLength);
    return rc;
}

HxResult MainDB_GetStationConfigStrAll(MainDB* db, StationStrConfig* config)
{
    if (!db || !config)
        return HX_E_INVALIDARG;
    return WalkStation<StrRow>(db, kStrTable, [&](const StrRow& row) {
        if (row.CfgStrID == 2041)
            tbl::CopyText(config->Cfg2041, sizeof config->Cfg2041, row.CfgStrValue);
        else if (row.CfgStrID == 2001)
            tbl::CopyText(config->Cfg2001, sizeof config->Cfg2001, row.CfgStrValue);
    });
}

HxResult MainDB_AddStationConfigStr(MainDB* db, uint32_t id, const char* text)
{
    if (!db || BadId(id) || !text)
        return HX_E_INVALIDARG;
    StrRow row = StationRow<StrRow>(db);
    row.CfgStrID = static_cast<int32_t>(id);
    tbl::CopyText(row.CfgStrValue, sizeof row.CfgStrValue, text);
    return tbl::Insert(db, kStrTable, &row, nullptr, nullptr);
}

HxResult MainDB_UpdateStationConfigStr(MainDB* db, uint32_t id, const char* text)
{
    if (!db || BadId(id) || !text)
        return HX_E_INVALIDARG;
    StrRow row = StationRow<StrRow>(db);
    row.CfgStrID = static_cast<int32_t>(id);
    tbl::CopyText(row.CfgStrValue, sizeof row.CfgStrValue, text);
    return tbl::Update(db, kStrTable, &row, {"CfgStrValue"}, &row, {"CfgStrID", "StationGUID"});
}

HxResult MainDB_DeleteStationConfigStr(MainDB* db, uint32_t id)
{
    if (!db || BadId(id))
        return HX_E_INVALIDARG;
    StrRow cond = StationRow<StrRow>(db);
    cond.CfgStrID = static_cast<int32_t>(id);
    return tbl::Delete(db, kStrTable, &cond, {"CfgStrID", "StationGUID"});
}

HxResult MainDB_GetStationRevision(MainDB* db, uint32_t revId, uint32_t* number)
{
    if (!db || BadId(revId) || !number)
        return HX_E_INVALIDARG;
    *number = 0;
    RevisionRow cond = StationRow<RevisionRow>(db);
    cond.RevID = static_cast<int32_t>(revId);
    RevisionRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = tbl::GetOne(db, kRevisionTable, &cond, {"RevID", "StationGUID"}, &row);
    if (rc == HX_OK)
        *number = static_cast<uint32_t>(row.RevNum);
    return rc;
}

// The existence checks below and the writes that follow them are one unit: a revision that
// another process adds in between is never added twice.
HxResult MainDB_AddStationRevision(MainDB* db, uint32_t revId, uint32_t number)
{
    if (!db || BadId(revId) || BadId(number))
        return HX_E_INVALIDARG;
    return tbl::CheckThenWrite(
        db, tbl::Db::Main,
        [&](MainDB* on) {
            uint32_t current = 0;
            return tbl::NoRowYet(MainDB_GetStationRevision(on, revId, &current), HX_E_STATIONREVISION_EXISTS);
        },
        [&](MainDB* tx) {
            RevisionRow row = StationRow<RevisionRow>(tx);
            row.RevID = static_cast<int32_t>(revId);
            row.RevNum = static_cast<int32_t>(number);
            return tbl::Insert(tx, kRevisionTable, &row, nullptr, nullptr);
        });
}

HxResult MainDB_SetStationRevision(MainDB* db, uint32_t revId, uint32_t number)
{
    if (!db || BadId(revId) || BadId(number))
        return HX_E_INVALIDARG;
    return tbl::AsOneUnit(db, tbl::Db::Main, [&](MainDB* tx) {
        uint32_t current = 0;
        HxResult rc = MainDB_GetStationRevision(tx, revId, &current);
        if (rc == HX_S_NO_ROW)
            rc = MainDB_AddStationRevision(tx, revId, 1);
        if (rc != HX_OK)
            return rc;
        RevisionRow row = StationRow<RevisionRow>(tx);
        row.RevID = static_cast<int32_t>(revId);
        row.RevNum = static_cast<int32_t>(number);
        return tbl::Update(tx, kRevisionTable, &row, {"RevNum"}, &row, {"RevID", "StationGUID"});
    });
}

HxResult MainDB_GetUserHistoryFirst(MainDB* db, MainDBCursor** cursor, UserHistoryRecord* row)
{
    if (!db || !cursor || !row)
        return HX_E_INVALIDARG;
    std::memset(row, 0, sizeof *row);
    UserHistoryRecord cond = StationRow<UserHistoryRecord>(db);
    return tbl::List(db, kHistoryTable, &cond, {"StationGUID"}, nullptr, cursor, row);
}

HxResult MainDB_GetUserHistoryNext(MainDBCursor* cursor, UserHistoryRecord* row)
{
    if (!cursor || !row)
        return HX_E_INVALIDARG;
    std::memset(row, 0, sizeof *row);
    HxResult rc = tbl::Next(cursor, row);
    if (rc != HX_OK)
        std::memset(row, 0, sizeof *row);
    return rc;
}

HxResult MainDB_GetUserHistoryID(MainDB* db, const char* account, const char* address, int32_t* uhid)
{
    if (!db || !account || !address || !uhid || tbl::TooLong(account, MAINDB_ACCOUNT_LEN) ||
        tbl::TooLong(address, MAINDB_ADDRESS_LEN))
        return HX_E_INVALIDARG;
    UserHistoryRecord cond = StationRow<UserHistoryRecord>(db);
    tbl::CopyText(cond.LoginAccount, sizeof cond.LoginAccount, account);
    tbl::CopyText(cond.Address, sizeof cond.Address, address);
    UserHistoryRecord row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = tbl::GetOne(db, kHistoryTable, &cond, {"LoginAccount", "Address"}, &row);
    // A missing row is looked for again and added inside one transaction, so that two processes
    // meeting the same new operator add one row between them.
    if (rc == HX_S_NO_ROW) {
        rc = tbl::AsOneUnit(db, tbl::Db::Main, [&](MainDB* tx) {
            HxResult found = tbl::GetOne(tx, kHistoryTable, &cond, {"LoginAccount", "Address"}, &row);
            if (found != HX_S_NO_ROW)
                return found;
            found = tbl::Insert(tx, kHistoryTable, &cond, "UHID", nullptr);
            if (found == HX_OK)
                found = tbl::GetOne(tx, kHistoryTable, &cond, {"LoginAccount", "Address"}, &row);
            return found;
        });
    }
    if (rc == HX_OK)
        *uhid = row.UHID;
    return rc;
}

HxResult MainDB_GetDDNSSettings(MainDB* db, void* context, DDNSSettings* settings)
{
    if (!db || !settings)
        return HX_E_INVALIDARG;
    std::memset(settings, 0, sizeof *settings);
    IntRow enabled;
    HxResult rc = ReadInt(db, 53, &enabled);
    if (rc != HX_OK)
        return rc;
    settings->Cfg53 = static_cast<uint32_t>(enabled.CfgIntValue);
    if ((rc = ReadStrInto(db, 2051, settings->Cfg2051, sizeof settings->Cfg2051)) != HX_OK ||
        (rc = ReadStrInto(db, 2052, settings->Cfg2052, sizeof settings->Cfg2052)) != HX_OK ||
        (rc = ReadStrInto(db, 2053, settings->Cfg2053, sizeof settings->Cfg2053)) != HX_OK)
        return rc;
    return ReadNode(db, context, "$$DDNS$$", settings->User, sizeof settings->User, settings->Secret,
                    sizeof settings->Secret, false);
}

HxResult MainDB_GetProxySettings(MainDB* db, void* context, ProxySettings* settings)
{
    if (!db || !settings)
        return HX_E_INVALIDARG;
    std::memset(settings, 0, sizeof *settings);
    HxResult rc = MainDB_GetStationRevision(db, 3, &settings->Revision);
    if (rc != HX_OK)
        return rc;
    if ((rc = ReadIntInto(db, 41, &settings->Cfg41)) != HX_OK || (rc = ReadIntInto(db, 42, &settings->Cfg42)) != HX_OK ||
        (rc = ReadStrInto(db, 2042, settings->Cfg2042, sizeof settings->Cfg2042)) != HX_OK)
        return rc;
    return ReadNode(db, context, "$$Proxy$$", settings->User, sizeof settings->User,
                    reinterpret_cast<uint8_t*>(settings->Secret), sizeof settings->Secret, true);
}

}  // extern "C"
