/* Table ChannelInfo of the main database: the recorded channels of a station, each bound to a
   recording database by RecDBID and named by its alias.

   Every function takes the database object (or a transaction object) first and works on the rows
   of its station; conventions and shared codes in <halvexa/maindb_tables.h>. */
#ifndef HALVEXA_MAINDB_CHANNELINFO_H
#define HALVEXA_MAINDB_CHANNELINFO_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/maindb_tables.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define HX_E_CHANNEL_EXISTS  HX_CODE(0x8036, 0x0105) /* a row with that alias and RecDBID exists */
#define HX_E_CHANNEL_MISSING HX_CODE(0x8036, 0x0106) /* no such row */

#define CHANNEL_ALIAS_LEN 385
#define CHANNEL_REFALIAS_LEN 1025
#define CHANNEL_LOCNAME_LEN 65

typedef struct ChannelInfoRecord {
    int32_t ChannelID;                     /* assigned by the engine on insert */
    int32_t RecDBID;
    char Alias[CHANNEL_ALIAS_LEN];
    char RefAlias[CHANNEL_REFALIAS_LEN];
    char LocName[CHANNEL_LOCNAME_LEN];
    uint16_t Available;
    uint16_t Deleting;
    uint16_t Stream;
    uint32_t TmShiftMode;                  /* 16-bit column */
    int32_t TmShiftPreEvent;
    int32_t MinPreBuffer;
    int32_t PreEvent;
    int32_t PostEvent;
    uint32_t SeamlessMode;                 /* 16-bit column */
    uint32_t KeyFrameOnly;                 /* 16-bit column */
} ChannelInfoRecord;

/* Bits of ChangeMask. TmShiftPreEvent and MinPreBuffer are never updated. */
#define CHANNEL_MASK_ALIAS        0x002u
#define CHANNEL_MASK_REFALIAS     0x004u
#define CHANNEL_MASK_AVAILABLE    0x008u
#define CHANNEL_MASK_DELETING     0x010u
#define CHANNEL_MASK_LOCNAME      0x020u
#define CHANNEL_MASK_STREAM       0x040u
#define CHANNEL_MASK_TMSHIFTMODE  0x080u
#define CHANNEL_MASK_PREEVENT     0x100u
#define CHANNEL_MASK_POSTEVENT    0x200u
#define CHANNEL_MASK_SEAMLESSMODE 0x400u
#define CHANNEL_MASK_KEYFRAMEONLY 0x800u

typedef struct ChannelInfoChange {
    ChannelInfoRecord Info;
    uint32_t ChangeMask;
} ChannelInfoChange;

/* Single rows: 0 or HX_S_NO_ROW (record all zero). */
HALVEXA_API HxResult MainDB_GetChannel(MainDB* db, const char* alias, int32_t recDBID, ChannelInfoRecord* record);
/* The row of alias with the lowest RecDBID. */
HALVEXA_API HxResult MainDB_GetChannelByAlias(MainDB* db, const char* alias, ChannelInfoRecord* record);
HALVEXA_API HxResult MainDB_GetChannelByLocName(MainDB* db, const char* locName, ChannelInfoRecord* record);
/* The first row whose alias is prefix, "/c" and anything; fills ChannelID, RecDBID, Alias,
   RefAlias, LocName, Available and Deleting only. */
HALVEXA_API HxResult MainDB_GetChannelByAliasPrefix(MainDB* db, const char* prefix, ChannelInfoRecord* record);

/* Cursors by ChannelID, the first row in record; HX_S_NO_ROW with *cursor null when none. The
   first row of the list by recording database leaves TmShiftPreEvent and MinPreBuffer zero. */
HALVEXA_API HxResult MainDB_GetChannelList(MainDB* db, MainDBCursor** cursor, ChannelInfoRecord* record);
HALVEXA_API HxResult MainDB_GetChannelListByAlias(MainDB* db, const char* alias, MainDBCursor** cursor,
                                                  ChannelInfoRecord* record);
HALVEXA_API HxResult MainDB_GetChannelListByRecDB(MainDB* db, int32_t recDBID, MainDBCursor** cursor,
                                                  ChannelInfoRecord* record);
HALVEXA_API HxResult MainDB_GetChannelNext(MainDBCursor* cursor, ChannelInfoRecord* record);
HALVEXA_API HxResult MainDB_GetChannelByAliasNext(MainDBCursor* cursor, ChannelInfoRecord* record);
HALVEXA_API HxResult MainDB_GetChannelByRecDBNext(MainDBCursor* cursor, ChannelInfoRecord* record);
HALVEXA_API HxResult MainDB_CloseChannelCursor(MainDBCursor** cursor);

HALVEXA_API HxResult MainDB_GetAvailableChannelCount(MainDB* db, int64_t* count);
HALVEXA_API HxResult MainDB_GetChannelCountByRecDB(MainDB* db, int32_t recDBID, int64_t* count);
HALVEXA_API HxResult MainDB_GetAvailableChannelCountByRecDB(MainDB* db, int32_t recDBID, int64_t* count);

/* record->Alias non-empty, record->RecDBID at least 1; the engine assigns ChannelID, and
   TmShiftPreEvent and MinPreBuffer are stored as 0. */
HALVEXA_API HxResult MainDB_AddChannel(MainDB* db, const ChannelInfoRecord* record);
/* The masked columns of the row of change->Info.Alias and RecDBID. A mask without any of its
   bits writes nothing. */
HALVEXA_API HxResult MainDB_UpdateChannel(MainDB* db, const ChannelInfoChange* change);
HALVEXA_API HxResult MainDB_DeleteChannel(MainDB* db, const char* alias, int32_t recDBID);
/* Every row of the station with that location name. */
HALVEXA_API HxResult MainDB_DeleteChannelByLocName(MainDB* db, const char* locName);

HALVEXA_END_C

#endif
