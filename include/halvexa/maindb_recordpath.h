/* Table RecordPath of the main database: the folders and network shares that hold the files of a
   station's recording databases. A share's domain, user and password are columns of the row
   (the suite's own stored format): callers must keep them out of logs.

   Every function takes the database object (or a transaction object) first and works on the rows
   of its station; conventions and shared codes in <halvexa/maindb_tables.h>. */
#ifndef HALVEXA_MAINDB_RECORDPATH_H
#define HALVEXA_MAINDB_RECORDPATH_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/maindb_tables.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define HX_E_RECORDPATH_EXISTS  HX_CODE(0x8036, 0x0103) /* the station has a row with that path */
#define HX_E_RECORDPATH_MISSING HX_CODE(0x8036, 0x0104) /* no row with that path */

#define RECORDPATH_PATH_LEN 385
#define RECORDPATH_DOMAIN_LEN 129
#define RECORDPATH_USER_LEN 65
#define RECORDPATH_PASSWORD_LEN 65

typedef struct RecordPathRecord {
    int32_t RecPathID;                          /* assigned by the engine on insert */
    int32_t RecDBID;
    char Path[RECORDPATH_PATH_LEN];
    int32_t ReserveSpace;
    uint16_t NetworkPath;                       /* nonzero: Path names a network share */
    char Domain[RECORDPATH_DOMAIN_LEN];
    char NetUserName[RECORDPATH_USER_LEN];
    char NetPassword[RECORDPATH_PASSWORD_LEN];
    uint16_t Available;
    uint16_t Deleting;
    uint32_t RecoveryMode;
    uint32_t CycleOnly;
} RecordPathRecord;

/* Bits of ChangeMask. RECORDPATH_MASK_RECDBID serves only the update by path,
   RECORDPATH_MASK_PATH only the update by identifiers. */
#define RECORDPATH_MASK_RECDBID      0x001u
#define RECORDPATH_MASK_RESERVESPACE 0x002u
#define RECORDPATH_MASK_NETWORKPATH  0x004u
#define RECORDPATH_MASK_DOMAIN       0x008u
#define RECORDPATH_MASK_NETUSERNAME  0x010u
#define RECORDPATH_MASK_NETPASSWORD  0x020u
#define RECORDPATH_MASK_AVAILABLE    0x040u
#define RECORDPATH_MASK_DELETING     0x080u
#define RECORDPATH_MASK_PATH         0x100u
#define RECORDPATH_MASK_RECOVERYMODE 0x200u
#define RECORDPATH_MASK_CYCLEONLY    0x400u

typedef struct RecordPathChange {
    RecordPathRecord Info;
    uint32_t ChangeMask;
} RecordPathChange;

/* 0 or HX_S_NO_ROW (record all zero). */
HALVEXA_API HxResult MainDB_GetRecordPathByID(MainDB* db, int32_t id, RecordPathRecord* record);
HALVEXA_API HxResult MainDB_GetRecordPathByPath(MainDB* db, const char* path, RecordPathRecord* record);
/* Cursors over the station's rows (of one recording database) in the engine's order, the first
   row in record; HX_S_NO_ROW with *cursor null when there is none. */
HALVEXA_API HxResult MainDB_GetRecordPathList(MainDB* db, MainDBCursor** cursor, RecordPathRecord* record);
HALVEXA_API HxResult MainDB_GetRecordPathListByRecDB(MainDB* db, int32_t recDBID, MainDBCursor** cursor,
                                                     RecordPathRecord* record);
HALVEXA_API HxResult MainDB_GetRecordPathNext(MainDBCursor* cursor, RecordPathRecord* record);
HALVEXA_API HxResult MainDB_CloseRecordPathCursor(MainDBCursor** cursor);
/* The available paths of a recording database. */
HALVEXA_API HxResult MainDB_GetAvailableRecordPathCount(MainDB* db, int32_t recDBID, int64_t* count);
/* record->Path non-empty and record->RecDBID at least 1; the engine assigns RecPathID. */
HALVEXA_API HxResult MainDB_AddRecordPath(MainDB* db, const RecordPathRecord* record);
HALVEXA_API HxResult MainDB_AddRecordPathGetID(MainDB* db, const RecordPathRecord* record, int32_t* id);
/* The masked columns of the row whose Path is change->Info.Path. A mask without any of its bits
   writes nothing. */
HALVEXA_API HxResult MainDB_UpdateRecordPath(MainDB* db, const RecordPathChange* change);
/* The masked columns (Path among them) of the row of change->Info.RecDBID and RecPathID; 0 also
   when no row matches. */
HALVEXA_API HxResult MainDB_UpdateRecordPathByID(MainDB* db, const RecordPathChange* change);
HALVEXA_API HxResult MainDB_DeleteRecordPath(MainDB* db, const char* path);

HALVEXA_END_C

#endif
