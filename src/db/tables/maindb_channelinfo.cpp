// Table ChannelInfo: the station's recorded channels.
#include <halvexa/maindb.h>
#include <halvexa/maindb_channelinfo.h>
#include <halvexa/str.h>

#include <cstdint>
#include <cstring>

#include "db/tables/table_mask.h"
#include "db/tables/table_db.h"
#include "db/tables/table_pattern.h"

namespace {

using tbl::Col;

// Available and Deleting lie before Stream here; the descriptors keep the columns' order.
struct ChannelInfoRow {
    int32_t ChannelID;
    char StationGUID[MAINDB_GUID_LEN];
    int32_t RecDBID;
    char Alias[CHANNEL_ALIAS_LEN];
    char RefAlias[CHANNEL_REFALIAS_LEN];
    char LocName[CHANNEL_LOCNAME_LEN];
    uint16_t Available;
    uint16_t Deleting;
    uint16_t Stream;
    uint16_t TmShiftMode;
    int32_t TmShiftPreEvent;
    int32_t MinPreBuffer;
    int32_t PreEvent;
    int32_t PostEvent;
    uint16_t SeamlessMode;
    uint16_t KeyFrameOnly;
};

#define CH_COL(field, width, type) Col(offsetof(ChannelInfoRow, field), width, type, #field)

const ColumnDescriptor kColumns[] = {
    CH_COL(ChannelID, 4, DBMSI_TYPE_INT32),
    CH_COL(StationGUID, MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3),
    CH_COL(RecDBID, 4, DBMSI_TYPE_INT32),
    CH_COL(Alias, CHANNEL_ALIAS_LEN, DBMSI_TYPE_TEXT),
    CH_COL(RefAlias, CHANNEL_REFALIAS_LEN, DBMSI_TYPE_TEXT),
    CH_COL(LocName, CHANNEL_LOCNAME_LEN, DBMSI_TYPE_TEXT),
    CH_COL(Stream, 2, DBMSI_TYPE_INT16),
    CH_COL(Available, 2, DBMSI_TYPE_INT16),
    CH_COL(Deleting, 2, DBMSI_TYPE_INT16),
    CH_COL(TmShiftMode, 2, DBMSI_TYPE_INT16),
    CH_COL(TmShiftPreEvent, 4, DBMSI_TYPE_INT32),
    CH_COL(MinPreBuffer, 4, DBMSI_TYPE_INT32),
    CH_COL(PreEvent, 4, DBMSI_TYPE_INT32),
    CH_COL(PostEvent, 4, DBMSI_TYPE_INT32),
    CH_COL(SeamlessMode, 2, DBMSI_TYPE_INT16),
    CH_COL(KeyFrameOnly, 2, DBMSI_TYPE_INT16),
};
const tbl::Table kTable = {"ChannelInfo", kColumns, sizeof kColumns / sizeof kColumns[0]};

const tbl::Names kByAliasDB = {"Alias", "RecDBID", "StationGUID"};
const tbl::Names kByLocName = {"LocName", "StationGUID"};
const char kByChannelID[] = " Order by ChannelID";

const tbl::MaskColumn kMask[] = {
    {CHANNEL_MASK_ALIAS, "Alias"},
    {CHANNEL_MASK_REFALIAS, "RefAlias"},
    {CHANNEL_MASK_LOCNAME, "LocName"},
    {CHANNEL_MASK_AVAILABLE, "Available"},
    {CHANNEL_MASK_DELETING, "Deleting"},
    {CHANNEL_MASK_STREAM, "Stream"},
    {CHANNEL_MASK_TMSHIFTMODE, "TmShiftMode"},
    {CHANNEL_MASK_PREEVENT, "PreEvent"},
    {CHANNEL_MASK_POSTEVENT, "PostEvent"},
    {CHANNEL_MASK_SEAMLESSMODE, "SeamlessMode"},
    {CHANNEL_MASK_KEYFRAMEONLY, "KeyFrameOnly"},
};

using tbl::BadKey;

constexpr auto StationRow = tbl::StationRow<ChannelInfoRow>;

ChannelInfoRow FromRecord(MainDB* db, const ChannelInfoRecord& r)
{
    ChannelInfoRow row = StationRow(db);
    row.ChannelID = r.ChannelID;
    row.RecDBID = r.RecDBID;
    tbl::CopyText(row.Alias, sizeof row.Alias, r.Alias);
    tbl::CopyText(row.RefAlias, sizeof row.RefAlias, r.RefAlias);
    tbl::CopyText(row.LocName, sizeof row.LocName, r.LocName);
    row.Available = r.Available;
    row.Deleting = r.Deleting;
    row.Stream = r.Stream;
    row.TmShiftMode = static_cast<uint16_t>(r.TmShiftMode);
    row.TmShiftPreEvent = r.TmShiftPreEvent;
    row.MinPreBuffer = r.MinPreBuffer;
    row.PreEvent = r.PreEvent;
    row.PostEvent = r.PostEvent;
    row.SeamlessMode = static_cast<uint16_t>(r.SeamlessMode);
    row.KeyFrameOnly = static_cast<uint16_t>(r.KeyFrameOnly);
    return row;
}

void ToRecord(const ChannelInfoRow& row, ChannelInfoRecord* r)
{
    std::memset(r, 0, sizeof *r);
    r->ChannelID = row.ChannelID;
    r->RecDBID = row.RecDBID;
    tbl::CopyText(r->Alias, sizeof r->Alias, row.Alias);
    tbl::CopyText(r->RefAlias, sizeof r->RefAlias, row.RefAlias);
    tbl::CopyText(r->LocName, sizeof r->LocName, row.LocName);
    r->Available = row.Available;
    r->Deleting = row.Deleting;
    r->Stream = row.Stream;
    r->TmShiftMode = row.TmShiftMode;
    r->TmShiftPreEvent = row.TmShiftPreEvent;
    r->MinPreBuffer = row.MinPreBuffer;
    r->PreEvent = row.PreEvent;
    r->PostEvent = row.PostEvent;
    r->SeamlessMode = row.SeamlessMode;
    r->KeyFrameOnly = row.KeyFrameOnly;
}

template <typename Read>
HxResult ReadInto(ChannelInfoRecord* record, Read read)
{
    std::memset(record, 0, sizeof *record);
    ChannelInfoRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = read(&row);
    if (rc == HX_OK)
        ToRecord(row, record);
    return rc;
}

HxResult List(MainDB* db, const ChannelInfoRow& cond, tbl::Names names, MainDBCursor** cursor,
              ChannelInfoRecord* record)
{
    return ReadInto(record, [&](ChannelInfoRow* row) {
        return tbl::List(db, kTable, &cond, names, kByChannelID, cursor, row);
    });
}

HxResult Next(MainDBCursor* cursor, ChannelInfoRecord* record)
{
    if (!cursor || !record)
        return HX_E_INVALIDARG;
    return ReadInto(record, [&](ChannelInfoRow* row) { return tbl::Next(cursor, row); });
}

// The first row of an ordered walk: the cursor ends at once.
HxResult First(MainDB* db, const ChannelInfoRow& cond, tbl::Names names, const char* suffix,
               ChannelInfoRecord* record)
{
    MainDBCursor* cursor = nullptr;
    HxResult rc = ReadInto(record, [&](ChannelInfoRow* row) {
        return tbl::List(db, kTable, &cond, names, suffix, &cursor, row);
    });
    if (!cursor)
        return rc;
    HxResult end = MainDB_CloseCursor(&cursor);
    if (rc == HX_OK && end != HX_OK) {
        std::memset(record, 0, sizeof *record);
        rc = end;
    }
    return rc;
}

// HX_OK when the station has the row, the missing code when not, else the failure.
HxResult Found(HxResult rc)
{
    return rc == HX_S_NO_ROW ? HX_E_CHANNEL_MISSING : rc;
}

}  // namespace

extern "C" {

HxResult MainDB_GetChannel(MainDB* db, const char* alias, int32_t recDBID, ChannelInfoRecord* record)
{
    if (!db || BadKey(alias, CHANNEL_ALIAS_LEN) || !record)
        return HX_E_INVALIDARG;
    ChannelInfoRow cond = StationRow(db);
    tbl::CopyText(cond.Alias, sizeof cond.Alias, alias);
    cond.RecDBID = recDBID;
    return ReadInto(record, [&](ChannelInfoRow* row) { return tbl::GetOne(db, kTable, &cond, kByAliasDB, row); });
}

HxResult MainDB_GetChannelByAlias(MainDB* db, const char* alias, ChannelInfoRecord* record)
{
    if (!db || BadKey(alias, CHANNEL_ALIAS_LEN) || !record)
        return HX_E_INVALIDARG;
    ChannelInfoRow cond = StationRow(db);
    tbl::CopyText(cond.Alias, sizeof cond.Alias, alias);
    return First(db, cond, {"Alias", "StationGUID"}, "Order By RecDBID", record);
}

HxResult MainDB_GetChannelByLocName(MainDB* db, const char* locName, ChannelInfoRecord* record)
{
    if (!db || BadKey(locName, CHANNEL_LOCNAME_LEN) || !record)
        return HX_E_INVALIDARG;
    ChannelInfoRow cond = StationRow(db);
    tbl::CopyText(cond.LocName, sizeof cond.LocName, locName);
    return ReadInto(record, [&](ChannelInfoRow* row) { return tbl::GetOne(db, kTable, &cond, kByLocName, row); });
}

HxResult MainDB_GetChannelByAliasPrefix(MainDB* db, const char* prefix, ChannelInfoRecord* record)
{
    if (!db || BadKey(prefix, CHANNEL_ALIAS_LEN) || !record)
        return HX_E_INVALIDARG;
    std::memset(record, 0, sizeof *record);
    // The alias begins with the prefix as it is written: its %, _ and escape characters are
    // matched as themselves.
    char pattern[2 * CHANNEL_ALIAS_LEN + 4];
    if (!tbl::LikeLiteral(pattern, sizeof pattern - 3, prefix))
        return HX_E_INVALIDARG;
    std::strcat(pattern, "/c%");
    ChannelInfoRow cond = StationRow(db);
    ChannelInfoRow row;
    std::memset(&row, 0, sizeof row);
    MainDBCursor* cursor = nullptr;
    HxResult rc = tbl::ListLike(db, kTable, &cond, {"StationGUID"}, "Alias", pattern, &cursor, &row, tbl::kLikeEscape);
    if (cursor) {
        HxResult end = MainDB_CloseCursor(&cursor);
        if (rc == HX_OK)
            rc = end;
    }
    if (rc != HX_OK)
        return rc;
    record->ChannelID = row.ChannelID;
    record->RecDBID = row.RecDBID;
    tbl::CopyText(record->Alias, sizeof record->Alias, row.Alias);
    tbl::CopyText(record->RefAlias, sizeof record->RefAlias, row.RefAlias);
    tbl::CopyText(record->LocName, sizeof record->LocName, row.LocName);
    record->Available = row.Available;
    record->Deleting = row.Deleting;
    return HX_OK;
}

HxResult MainDB_GetChannelList(MainDB* db, MainDBCursor** cursor, ChannelInfoRecord* record)
{
    if (!db || !cursor || !record)
        return HX_E_INVALIDARG;
    return List(db, StationRow(db), {"StationGUID"}, cursor, record);
}

HxResult MainDB_GetChannelListByAlias(MainDB* db, const char* alias, MainDBCursor** cursor, ChannelInfoRecord* record)
{
    if (!db || !alias || tbl::TooLong(alias, CHANNEL_ALIAS_LEN) || !cursor || !record)
        return HX_E_INVALIDARG;
    ChannelInfoRow cond = StationRow(db);
    tbl::CopyText(cond.Alias, sizeof cond.Alias, alias);
    return List(db, cond, {"Alias", "StationGUID"}, cursor, record);
}

HxResult MainDB_GetChannelListByRecDB(MainDB* db, int32_t recDBID, MainDBCursor** cursor, ChannelInfoRecord* record)
{
    if (!db || recDBID < 1 || !cursor || !record)
        return HX_E_INVALIDARG;
    ChannelInfoRow cond = StationRow(db);
    cond.RecDBID = recDBID;
    HxResult rc = List(db, cond, {"RecDBID", "StationGUID"}, cursor, record);
    // The first row of this walk carries no pre-event settings; the rows after it do.
    record->TmShiftPreEvent = 0;
    record->MinPreBuffer = 0;
    return rc;
}

HxResult MainDB_GetChannelNext(MainDBCursor* cursor, ChannelInfoRecord* record)
{
    return Next(cursor, record);
}

HxResult MainDB_GetChannelByAliasNext(MainDBCursor* cursor, ChannelInfoRecord* record)
{
    return Next(cursor, record);
}

HxResult MainDB_GetChannelByRecDBNext(MainDBCursor* cursor, ChannelInfoRecord* record)
{
    return Next(cursor, record);
}

HxResult MainDB_CloseChannelCursor(MainDBCursor** cursor)
{
    return MainDB_CloseCursor(cursor);
}

HxResult MainDB_GetAvailableChannelCount(MainDB* db, int64_t* count)
{
    return tbl::CountOfStation(db, kTable, "ChannelID", "StationGUID = '%s' AND Available = 1", 0, count);
}

HxResult MainDB_GetChannelCountByRecDB(MainDB* db, int32_t recDBID, int64_t* count)
{
    return tbl::CountOfStation(db, kTable, "ChannelID", "StationGUID = '%s' AND RecDBID = '%d'", recDBID, count);
}

HxResult MainDB_GetAvailableChannelCountByRecDB(MainDB* db, int32_t recDBID, int64_t* count)
{
    return tbl::CountOfStation(db, kTable, "ChannelID", "StationGUID = '%s' AND RecDBID = '%d' AND Available = 1", recDBID, count);
}

HxResult MainDB_AddChannel(MainDB* db, const ChannelInfoRecord* record)
{
    if (!db || !record || BadKey(record->Alias, sizeof record->Alias) || record->RecDBID < 1)
        return HX_E_INVALIDARG;
    return tbl::CheckThenWrite(
        db, tbl::Db::Main,
        [&](MainDB* on) {
            ChannelInfoRecord found;
            return tbl::NoRowYet(MainDB_GetChannel(on, record->Alias, record->RecDBID, &found), HX_E_CHANNEL_EXISTS);
        },
        [&](MainDB* tx) {
            ChannelInfoRow row = FromRecord(tx, *record);
            row.TmShiftPreEvent = 0;
            row.MinPreBuffer = 0;
            return tbl::Insert(tx, kTable, &row, "ChannelID", nullptr);
        });
}

HxResult MainDB_UpdateChannel(MainDB* db, const ChannelInfoChange* change)
{
    if (!db || !change || BadKey(change->Info.Alias, sizeof change->Info.Alias))
        return HX_E_INVALIDARG;
    ChannelInfoRecord found;
    HxResult rc = Found(MainDB_GetChannel(db, change->Info.Alias, change->Info.RecDBID, &found));
    if (rc != HX_OK)
        return rc;
    ChannelInfoRow row = FromRecord(db, change->Info);
    return tbl::UpdateMasked(db, kTable, &row, change->ChangeMask, kMask, &row, kByAliasDB);
}

HxResult MainDB_DeleteChannel(MainDB* db, const char* alias, int32_t recDBID)
{
    if (!db || BadKey(alias, CHANNEL_ALIAS_LEN))
        return HX_E_INVALIDARG;
    ChannelInfoRecord found;
    HxResult rc = Found(MainDB_GetChannel(db, alias, recDBID, &found));
    if (rc != HX_OK)
        return rc;
    ChannelInfoRow cond = StationRow(db);
    tbl::CopyText(cond.Alias, sizeof cond.Alias, alias);
    cond.RecDBID = recDBID;
    return tbl::Delete(db, kTable, &cond, kByAliasDB);
}

HxResult MainDB_DeleteChannelByLocName(MainDB* db, const char* locName)
{
    if (!db || BadKey(locName, CHANNEL_LOCNAME_LEN))
        return HX_E_INVALIDARG;
    ChannelInfoRecord found;
    HxResult rc = Found(MainDB_GetChannelByLocName(db, locName, &found));
    if (rc != HX_OK)
        return rc;
    ChannelInfoRow cond = StationRow(db);
    tbl::CopyText(cond.LocName, sizeof cond.LocName, locName);
    return tbl::Delete(db, kTable, &cond, kByLocName);
}

}  // extern "C"
