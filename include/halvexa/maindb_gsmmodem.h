/* Table GSMModem of the main database: the serial line and SIM PIN of a station's GSM modem.

   Every function takes the database object (or a transaction object) first and works on the rows
   of its station; conventions and shared codes in <halvexa/maindb_tables.h>. HX_E_INVALIDARG for
   a null argument or a key below 1 where a key is required. */
#ifndef HALVEXA_MAINDB_GSMMODEM_H
#define HALVEXA_MAINDB_GSMMODEM_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/maindb_tables.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define GSMMODEM_PORT_LEN 33
#define GSMMODEM_PIN_LEN 9

typedef struct GSMModemRecord {
    int32_t ID;                    /* assigned by the engine on insert */
    char Port[GSMMODEM_PORT_LEN];  /* serial device name */
    int32_t BaudRate;
    int32_t FlowControl;           /* 0 XON/XOFF, other values none */
    int32_t DataBits;
    int32_t StopBits;              /* stop-bit code: 0 one, 1 one and a half, 2 two */
    int32_t Parity;                /* 0 none, 1 odd, 2 even, 3 mark, 4 space */
    char PinCode[GSMMODEM_PIN_LEN];
} GSMModemRecord;

/* The station's rows by ID: a cursor and the first row, or HX_S_NO_ROW with *cursor null. */
HALVEXA_API HxResult MainDB_GetGSMModemList(MainDB* db, MainDBCursor** cursor, GSMModemRecord* record);
HALVEXA_API HxResult MainDB_GetGSMModemNext(MainDBCursor* cursor, GSMModemRecord* record);
/* record->ID must be 0: the engine assigns it. */
HALVEXA_API HxResult MainDB_AddGSMModem(MainDB* db, const GSMModemRecord* record);
/* Writes every setting of record into the station's row record->ID (0 also when none matches). */
HALVEXA_API HxResult MainDB_UpdateGSMModem(MainDB* db, const GSMModemRecord* record);
HALVEXA_API HxResult MainDB_DeleteGSMModem(MainDB* db, int32_t id);

HALVEXA_END_C

#endif
