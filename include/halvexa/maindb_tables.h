/* What the table modules share: every MainDB_ function of a table takes the database object (the
   main object or a transaction object) first and returns a result code; list functions hand out
   a cursor that the table's fetch-next function walks and MainDB_CloseCursor ends.

   Codes beside the table modules' own: HX_OK; HX_S_NO_ROW (0x004c0000, top bit clear) when no
   row, or no further row, matches: not a failure, the record is then all zero; HX_E_HANDLE for a
   cursor without database object or statement; HX_E_NOMEM; HX_E_INVALIDARG for a null object,
   record or output, an empty key text or an integer key below 1. Failures of the database object,
   the binder and the engine pass up unchanged.

   Every get, list, count, update and delete restricts to the rows of the database object's
   station, and every insert writes that station, unless the function says otherwise. Values
   always travel as bound parameters. */
#ifndef HALVEXA_MAINDB_TABLES_H
#define HALVEXA_MAINDB_TABLES_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

typedef struct MainDB MainDB;
typedef struct MainDBCursor MainDBCursor;

/* Widths of the text columns that several tables share (terminator included). */
#define MAINDB_GUID_LEN 39
#define MAINDB_TIME_LEN 30
#define MAINDB_ACCOUNT_LEN 65
#define MAINDB_ADDRESS_LEN 385

HALVEXA_END_C

#endif
