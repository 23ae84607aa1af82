/* Table RecordDBInfo of the main database: the recording databases of a station, one per
   recording group, with their cycle, current recording path and state.

   Every function takes the database object (or a transaction object) first and works on the rows
   of its station; conventions and shared codes in <halvexa/maindb_tables.h>. */
#ifndef HALVEXA_MAINDB_RECDBINFO_H
#define HALVEXA_MAINDB_RECDBINFO_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/maindb_tables.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define HX_E_RECDBINFO_EXISTS  HX_CODE(0x8036, 0x0101) /* a row with that RecDBID exists already */
#define HX_E_RECDBINFO_MISSING HX_CODE(0x8036, 0x0102) /* no row with that RecDBID */

#define RECDBINFO_GROUP_LEN 97

typedef struct RecordDBInfoRecord {
    int32_t RecDBID;
    char RecGroupName[RECDBINFO_GROUP_LEN];
    uint16_t Cycle;
    int32_t RecPathID;
    uint16_t Available;
    uint16_t Deleting;
    uint16_t TmBaseCycle;
    int32_t ReserveTime;
} RecordDBInfoRecord;

/* Bits of ChangeMask: the columns an update writes. */
#define RECDBINFO_MASK_RECGROUPNAME 0x01u
#define RECDBINFO_MASK_CYCLE        0x02u
#define RECDBINFO_MASK_AVAILABLE    0x04u
#define RECDBINFO_MASK_DELETING     0x08u
#define RECDBINFO_MASK_RECPATHID    0x10u
#define RECDBINFO_MASK_TMBASECYCLE  0x20u
#define RECDBINFO_MASK_RESERVETIME  0x40u

typedef struct RecordDBInfoChange {
    RecordDBInfoRecord Info;
    uint32_t ChangeMask;
} RecordDBInfoChange;

/* id at least 1. 0 or HX_S_NO_ROW (record all zero). */
HALVEXA_API HxResult MainDB_GetRecordDBInfo(MainDB* db, int32_t id, RecordDBInfoRecord* record);
/* The station's rows in the engine's order: a cursor and the first row, or HX_S_NO_ROW with
   *cursor null. The walk ends with MainDB_CloseCursor. */
HALVEXA_API HxResult MainDB_GetRecordDBInfoList(MainDB* db, MainDBCursor** cursor, RecordDBInfoRecord* record);
HALVEXA_API HxResult MainDB_GetRecordDBInfoNext(MainDBCursor* cursor, RecordDBInfoRecord* record);
/* The station's recording databases not being deleted. */
HALVEXA_API HxResult MainDB_GetRecordDBCount(MainDB* db, int64_t* count);
/* Inserts record under its own RecDBID (at least 1); RecPathID is stored as 0 whatever the
   record holds (set it by an update). */
HALVEXA_API HxResult MainDB_AddRecordDBInfo(MainDB* db, const RecordDBInfoRecord* record);
/* Writes the columns of change->ChangeMask into the row change->Info.RecDBID. */
HALVEXA_API HxResult MainDB_UpdateRecordDBInfo(MainDB* db, const RecordDBInfoChange* change);
HALVEXA_API HxResult MainDB_DeleteRecordDBInfo(MainDB* db, int32_t id);

HALVEXA_END_C

#endif
