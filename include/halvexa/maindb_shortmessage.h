/* Table ShortMessageStore of the main database: a station's queue of short messages, one
   message part per row, waiting to be sent by the GSM modem manager.

   Every function takes the database object (or a transaction object) first and works on the rows
   of its station; conventions and shared codes in <halvexa/maindb_tables.h>. HX_E_INVALIDARG for
   a null argument or a key below 1 where a key is required. */
#ifndef HALVEXA_MAINDB_SHORTMESSAGE_H
#define HALVEXA_MAINDB_SHORTMESSAGE_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/maindb_tables.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define SHORTMESSAGE_PHONE_LEN 21
#define SHORTMESSAGE_TEXT_LEN 281

#define SHORTMESSAGE_PENDING 0
#define SHORTMESSAGE_FAILED (-1)

typedef struct ShortMessageRecord {
    int32_t ID;                              /* assigned by the engine on insert */
    char PhoneNum[SHORTMESSAGE_PHONE_LEN];   /* destination number */
    char Message[SHORTMESSAGE_TEXT_LEN];     /* one message part, UTF-8 */
    int32_t Status;                          /* SHORTMESSAGE_PENDING or SHORTMESSAGE_FAILED */
} ShortMessageRecord;

/* The station's rows of that status, oldest ID first: a cursor and the first row, or HX_S_NO_ROW
   with *cursor null. */
HALVEXA_API HxResult MainDB_GetShortMessageList(MainDB* db, int32_t status, MainDBCursor** cursor,
                                                ShortMessageRecord* record);
HALVEXA_API HxResult MainDB_GetShortMessageNext(MainDBCursor* cursor, ShortMessageRecord* record);
HALVEXA_API HxResult MainDB_GetShortMessage(MainDB* db, int32_t id, ShortMessageRecord* record);
/* Queues record's number, text and status; the engine assigns the ID. */
HALVEXA_API HxResult MainDB_AddShortMessage(MainDB* db, const ShortMessageRecord* record);
HALVEXA_API HxResult MainDB_SetShortMessageStatus(MainDB* db, int32_t id, int32_t status);
HALVEXA_API HxResult MainDB_DeleteShortMessage(MainDB* db, int32_t id);

HALVEXA_END_C

#endif
