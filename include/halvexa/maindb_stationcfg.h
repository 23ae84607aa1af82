/* Station configuration tables: numbered integer settings (StationCfgInt), numbered text
   settings (StationCfgStr), revision numbers of setting groups (StationRevision), the operators
   that changed data (UserHistory), and the log-ins and log-outs of users (LoginHistory, in the
   station's Log database). The DDNS and proxy readers join settings with the secure-store nodes
   "$$DDNS$$" and "$$Proxy$$".

   Every function takes the database object first and works on the rows of its station, except
   where it says otherwise; conventions and shared codes in <halvexa/maindb_tables.h>. Null
   pointers and setting or revision numbers below 1 give HX_E_INVALIDARG. */
#ifndef HALVEXA_MAINDB_STATIONCFG_H
#define HALVEXA_MAINDB_STATIONCFG_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/maindb_tables.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define HX_E_STATIONREVISION_EXISTS HX_CODE(0x8036, 0x000C) /* the revision number exists already */

#define STATIONCFG_STR_LEN 385

/* The integer settings that the station reads at once, by setting number. */
typedef struct StationIntConfig {
    uint32_t Cfg1;
    uint32_t Cfg2;
    uint32_t Cfg9;
    uint32_t Cfg3;
    uint32_t Cfg51;
    uint32_t Cfg52;
    uint32_t Cfg100;
    uint32_t Cfg101;
    uint32_t Cfg102;
    uint32_t Cfg103;
} StationIntConfig;

/* The text settings that the station reads at once. */
typedef struct StationStrConfig {
    char Cfg2041[STATIONCFG_STR_LEN];
    char Cfg2001[STATIONCFG_STR_LEN];
} StationStrConfig;

typedef struct DDNSSettings {
    uint32_t Cfg53;
    char Cfg2051[33];
    char Cfg2053[129];
    char Cfg2052[129];
    char User[65];       /* of node "$$DDNS$$" */
    uint8_t Secret[64];  /* of node "$$DDNS$$", as the store holds it */
} DDNSSettings;

typedef struct ProxySettings {
    uint32_t Revision;   /* RevNum of revision 3 */
    uint32_t Cfg41;
    char Cfg2042[129];
    uint32_t Cfg42;
    char User[65];       /* of node "$$Proxy$$" */
    char Secret[65];     /* of node "$$Proxy$$" */
} ProxySettings;

/* A row of UserHistory, as the list functions fill it. */
typedef struct UserHistoryRecord {
    int32_t UHID;
    char StationGUID[MAINDB_GUID_LEN];
    char LoginAccount[MAINDB_ACCOUNT_LEN];
    char Address[MAINDB_ADDRESS_LEN];
} UserHistoryRecord;

typedef struct LoginHistoryRecord {
    uint32_t LoginID;  /* set by MainDB_AddLoginHistory */
    char LoginAccount[MAINDB_ACCOUNT_LEN];
    uint32_t Code;     /* LoginCode when adding, LogoutCode when logging out */
    uint32_t Process;
    uint32_t StillIn;
} LoginHistoryRecord;

/* Integer settings. */
HALVEXA_API HxResult MainDB_GetStationConfigInt(MainDB* db, uint32_t id, uint32_t* value);
/* Stores every known setting of the station into *config; fields of settings without a row stay
   as they were. HX_S_NO_ROW when the station has no setting at all. */
HALVEXA_API HxResult MainDB_GetStationConfigIntAll(MainDB* db, StationIntConfig* config);
HALVEXA_API HxResult MainDB_AddStationConfigInt(MainDB* db, uint32_t id, uint32_t value);
HALVEXA_API HxResult MainDB_UpdateStationConfigInt(MainDB* db, uint32_t id, uint32_t value);

/* Text settings. text of MainDB_GetStationConfigStr holds maxLength + 1 bytes. */
HALVEXA_API HxResult MainDB_GetStationConfigStr(MainDB* db, uint32_t id, char* text, uint32_t maxLength);
HALVEXA_API HxResult MainDB_GetStationConfigStrAll(MainDB* db, StationStrConfig* config);
HALVEXA_API HxResult MainDB_AddStationConfigStr(MainDB* db, uint32_t id, const char* text);
HALVEXA_API HxResult MainDB_UpdateStationConfigStr(MainDB* db, uint32_t id, const char* text);
HALVEXA_API HxResult MainDB_DeleteStationConfigStr(MainDB* db, uint32_t id);

/* Revision numbers. Set creates a missing revision first. */
HALVEXA_API HxResult MainDB_GetStationRevision(MainDB* db, uint32_t revId, uint32_t* number);
HALVEXA_API HxResult MainDB_AddStationRevision(MainDB* db, uint32_t revId, uint32_t number);
HALVEXA_API HxResult MainDB_SetStationRevision(MainDB* db, uint32_t revId, uint32_t number);

/* Operators. MainDB_GetUserHistoryID finds the row of account and address on any station, adding
   one on this station when there is none, and gives its UHID. */
HALVEXA_API HxResult MainDB_GetUserHistoryFirst(MainDB* db, MainDBCursor** cursor, UserHistoryRecord* row);
HALVEXA_API HxResult MainDB_GetUserHistoryNext(MainDBCursor* cursor, UserHistoryRecord* row);
HALVEXA_API HxResult MainDB_GetUserHistoryID(MainDB* db, const char* account, const char* address, int32_t* uhid);

/* Settings joined with their secure-store node, read through the database object's secure-store
   operation with context. A missing node leaves user and secret empty. */
HALVEXA_API HxResult MainDB_GetDDNSSettings(MainDB* db, void* context, DDNSSettings* settings);
HALVEXA_API HxResult MainDB_GetProxySettings(MainDB* db, void* context, ProxySettings* settings);

/* Log-ins, on the Log database. Times are stored as UTC texts, beside the local texts and the
   zone (minus the bias) and daylight values (minus the daylight bias) in minutes. */
HALVEXA_API HxResult MainDB_AddLoginHistory(MainDB* db, LoginHistoryRecord* record);
HALVEXA_API HxResult MainDB_UpdateLoginHistoryLogout(MainDB* db, const LoginHistoryRecord* record);
/* Closes every open log-in of process (0..7) on all stations with code. */
HALVEXA_API HxResult MainDB_LogoutAllByProcess(MainDB* db, uint32_t code, uint32_t process);

HALVEXA_END_C

#endif
