/* Table UserInfo: the user accounts of a station, local or taken from a directory service
   (directory class ADClass, path ADsPath, group ADGroupID), with their login limits and playback
   range. Users are never deleted: an invalidated user holds -1 in InValid. Every write records
   the operator (a UserHistory identifier of the operator's account and address) and the local
   time. The table holds no password.

   Directory classes: 2 and 3 are the classes the lookups select by; a class-3 user is found on
   any station by its account. User 1 is the built-in account that is never invalidated.

   Every function takes the database object first and works on the rows of its station except
   where it says "any station"; conventions and shared codes in <halvexa/maindb_tables.h>. */
#ifndef HALVEXA_MAINDB_USER_H
#define HALVEXA_MAINDB_USER_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/maindb_tables.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define HX_E_USER_INUSE       HX_CODE(0x8036, 0x0001) /* the login account belongs to a valid user */
#define HX_E_USER_INVALID     HX_CODE(0x8036, 0x0002) /* the user is invalid already */
#define HX_E_USER_MISSING     HX_CODE(0x8036, 0x0003) /* no such user */
#define HX_E_USER_BUILTIN     HX_CODE(0x8036, 0x001D) /* user 1 is never invalidated */

#define USER_NAME_LEN 65
#define USER_ADSPATH_LEN 261
#define USER_CLASS_GROUPED 2   /* ADClass of the directory users listed by MainDB_GetDirectoryUserList */
#define USER_CLASS_MEMBER 3    /* ADClass of the users found on any station and listed per group */

/* The row image. */
typedef struct UserInfoRow {
    int32_t UserID;
    char StationGUID[MAINDB_GUID_LEN];
    int32_t InValid;  /* 0 valid, -1 invalidated */
    char LoginAccount[MAINDB_ACCOUNT_LEN];
    char NickName[USER_NAME_LEN];
    char CrTime[MAINDB_TIME_LEN];
    char ModTime[MAINDB_TIME_LEN];
    int32_t CrUserID;
    int32_t ModUserID;
    int32_t AuthType;
    int32_t ADClass;
    char ADsPath[USER_ADSPATH_LEN];
    int32_t ADGroupID;
    int16_t AccessibleDevice;
    int32_t TimecardID;
    int32_t LoginLimitEachTime;
    int32_t LoginLimitEachDay;
    int32_t RemainedLoginTime;
    char LatestLoginTime[MAINDB_TIME_LEN];
    int16_t EnablePlaybackRange;
    int32_t PlaybackRangeMinutes;
} UserInfoRow;

/* The read form of the list functions. */
typedef struct UserInfoRecord {
    uint32_t UserID;
    char LoginAccount[MAINDB_ACCOUNT_LEN];
    char NickName[USER_NAME_LEN];
    char CrTime[MAINDB_TIME_LEN];
    char ModTime[MAINDB_TIME_LEN];
    uint32_t CrUserID;
    uint32_t ModUserID;
    uint32_t AuthType;
    uint32_t ADClass;
    char ADsPath[USER_ADSPATH_LEN];
    uint16_t AccessibleDevice;
    uint32_t TimecardID;
    uint32_t LoginLimitEachTime;
    uint32_t LoginLimitEachDay;
    uint32_t RemainedLoginTime;
    char LatestLoginTime[MAINDB_TIME_LEN];
    uint32_t EnablePlaybackRange; /* 1 when the column holds 1, else 0 */
    uint32_t PlaybackRangeMinutes;
} UserInfoRecord;

/* The write form. */
typedef struct UserInfoChange {
    uint32_t UserID;  /* set to the user's identifier by MainDB_AddUser and MainDB_SetDirectoryUser */
    char OperatorAccount[MAINDB_ACCOUNT_LEN];
    char OperatorAddress[MAINDB_ADDRESS_LEN];
    char LoginAccount[MAINDB_ACCOUNT_LEN];
    char NickName[USER_NAME_LEN];
    uint32_t AuthType;
    uint32_t ADClass;
    char ADsPath[USER_ADSPATH_LEN];
    uint16_t AccessibleDevice;
    uint32_t TimecardID;
    uint32_t LoginLimitEachTime;
    uint32_t LoginLimitEachDay;
    uint32_t EnablePlaybackRange; /* 1 means on */
    uint32_t PlaybackRangeMinutes;
    uint32_t ADGroupID;           /* directory group (MainDB_AddUser, MainDB_SetDirectoryUser) */
} UserInfoChange;

/* Single rows (0 or HX_S_NO_ROW). MainDB_GetUser falls back to the row of this station of the
   class-3 user of that account. */
HALVEXA_API HxResult MainDB_GetUser(MainDB* db, const char* account, UserInfoRow* row);
HALVEXA_API HxResult MainDB_GetUserByID(MainDB* db, int32_t userId, UserInfoRow* row);
/* Class-2 user of that account, any station. */
HALVEXA_API HxResult MainDB_GetDirectoryUserRow(MainDB* db, const char* account, UserInfoRow* row);
/* Class-3 user of that account, any station. */
HALVEXA_API HxResult MainDB_GetDirectoryUserID(MainDB* db, const char* account, int32_t* userId);
/* Any user of that account on any station, else as MainDB_GetDirectoryUserID. */
HALVEXA_API HxResult MainDB_GetUserIDByAccount(MainDB* db, const char* account, int32_t* userId);
/* The valid user of that account on this station. */
HALVEXA_API HxResult MainDB_GetValidUserID(MainDB* db, const char* account, UserInfoRow* row);

/* Lists of valid users: a cursor and the first record; walk with MainDB_GetUserNext and end with
   MainDB_CloseCursor. HX_S_NO_ROW leaves *cursor null. */
HALVEXA_API HxResult MainDB_GetDirectoryUserList(MainDB* db, MainDBCursor** cursor, UserInfoRecord* record);
HALVEXA_API HxResult MainDB_GetGroupUserList(MainDB* db, int32_t groupId, MainDBCursor** cursor,
                                             UserInfoRecord* record);
HALVEXA_API HxResult MainDB_GetUserList(MainDB* db, const char* account, MainDBCursor** cursor,
                                        UserInfoRecord* record);
/* As MainDB_GetUserList, then once more with the account of the class-3 user's row. */
HALVEXA_API HxResult MainDB_GetUserListWithDirectory(MainDB* db, const char* account, MainDBCursor** cursor,
                                                     UserInfoRecord* record);
/* Accounts LIKE pattern ('%' and '_' as SQL gives them; the pattern is a bound value). */
HALVEXA_API HxResult MainDB_GetUserListByPattern(MainDB* db, const char* pattern, MainDBCursor** cursor,
                                                 UserInfoRecord* record);
HALVEXA_API HxResult MainDB_GetUserNext(MainDBCursor* cursor, UserInfoRecord* record);

/* Writes. */
HALVEXA_API HxResult MainDB_AddUser(MainDB* db, UserInfoChange* change);
/* The user change->UserID (or, when 0, the user of change->LoginAccount) gets the change's
   account, name, authentication type, class and path. */
HALVEXA_API HxResult MainDB_UpdateUser(MainDB* db, const UserInfoChange* change);
HALVEXA_API HxResult MainDB_SetDirectoryUser(MainDB* db, UserInfoChange* change);
HALVEXA_API HxResult MainDB_InvalidateUser(MainDB* db, const char* operatorAccount, const char* operatorAddress,
                                           const char* account);
HALVEXA_API HxResult MainDB_SetUserAccessibleDevice(MainDB* db, const char* account, uint16_t value);
HALVEXA_API HxResult MainDB_SetUserLatestLoginTime(MainDB* db, const char* account);
HALVEXA_API HxResult MainDB_SetUserPlaybackRange(MainDB* db, const char* account, uint32_t enable, uint32_t minutes);
HALVEXA_API HxResult MainDB_SetUserTimecardID(MainDB* db, const char* account, int32_t timecardId);

HALVEXA_END_C

#endif
