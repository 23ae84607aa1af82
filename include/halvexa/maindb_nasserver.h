/* Table NASServer of the main database: per station, the network-share servers that recording
   paths may lie on, the domain of their log-on, how many recording paths use each, and a
   soft-delete flag. A server's log-on user and password are not here: they are the secure-store
   node "N_" followed by the decimal NASServerID.

   The record is the row image itself. Every function takes the database object (or a transaction
   object) first and works on the rows of its station; conventions and shared codes in
   <halvexa/maindb_tables.h>. */
#ifndef HALVEXA_MAINDB_NASSERVER_H
#define HALVEXA_MAINDB_NASSERVER_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/maindb_tables.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define HX_E_NASSERVER_MISSING HX_CODE(0x8036, 0x001F) /* no row with that id or host on the station */
#define HX_E_NASSERVER_EXISTS  HX_CODE(0x8036, 0x0020) /* a valid row with that host exists already */
#define HX_E_NASSERVER_INVALID HX_CODE(0x8036, 0x0021) /* the row is invalid already */
#define HX_E_NASSERVER_INUSE   HX_CODE(0x8036, 0x0022) /* Count is at least 1: not invalidated */

#define NASSERVER_HOST_LEN 129   /* server, or server, backslash and share */
#define NASSERVER_DOMAIN_LEN 129

typedef struct NASServerRecord {
    int32_t NASServerID;               /* assigned by the engine */
    char StationGUID[MAINDB_GUID_LEN];
    char Host[NASSERVER_HOST_LEN];
    char Domain[NASSERVER_DOMAIN_LEN]; /* may be empty */
    int32_t Count;                     /* recording paths using the server */
    int32_t InValid;                   /* 1: deleted; 0: valid */
} NASServerRecord;

/* The first row of host into *record (which the caller zeroes first); only valid rows when
   onlyValid is nonzero. 0 or HX_S_NO_ROW. */
HALVEXA_API HxResult MainDB_GetNASServerInfoByHost(MainDB* db, const char* host, NASServerRecord* record,
                                                   uint32_t onlyValid);
/* The valid row of id. 0 or HX_S_NO_ROW. */
HALVEXA_API HxResult MainDB_GetNASServerInfoByID(MainDB* db, int32_t id, NASServerRecord* record);
/* Every row of the station, the first in *record. On HX_S_NO_ROW the cursor is open all the same
   and must be ended with MainDB_GetNASServerInfoEnd; on a failure *cursor is null. */
HALVEXA_API HxResult MainDB_GetNASServerInfoFirst(MainDB* db, MainDBCursor** cursor, NASServerRecord* record);
HALVEXA_API HxResult MainDB_GetNASServerInfoNext(MainDBCursor* cursor, NASServerRecord* record);
/* The same as MainDB_CloseCursor. */
HALVEXA_API HxResult MainDB_GetNASServerInfoEnd(MainDBCursor** cursor);

/* Count plus 1; minus 1, where a Count of 0 or below stays as it is. */
HALVEXA_API HxResult MainDB_IncreaseNASServerCount(MainDB* db, int32_t id);
HALVEXA_API HxResult MainDB_DecreaseNASServerCount(MainDB* db, int32_t id);

/* Adds record's Host with its Domain (Count 0, valid), or makes an invalid row of that host valid
   again with the new domain; *id gets the row's id. HX_E_NASSERVER_EXISTS for a valid row. */
HALVEXA_API HxResult MainDB_AddNASServer(MainDB* db, const NASServerRecord* record, int32_t* id);
/* Writes record's Host and Domain, each only when it is not empty, into row id. */
HALVEXA_API HxResult MainDB_UpdateNASServer(MainDB* db, int32_t id, const NASServerRecord* record);
/* Marks every row of host invalid. */
HALVEXA_API HxResult MainDB_InvalidateNASServerByHost(MainDB* db, const char* host);
/* Marks row id invalid, unless a recording path still uses it (HX_E_NASSERVER_INUSE). */
HALVEXA_API HxResult MainDB_InvalidateNASServer(MainDB* db, int32_t id);

HALVEXA_END_C

#endif
