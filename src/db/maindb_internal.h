// Helpers shared by the database object's files, and the cursor calls of the record functions.
#pragma once

#include <halvexa/maindb.h>

namespace maindb {

// The group of a kind bit, or -1 for anything but one of the five bits.
int GroupOfKind(uint32_t kind);

// Frees a text that may hold a secret, wiping it first.
void FreeSecret(char* text);

// Closes and destroys an engine connection; a connection whose open failed with
// HX_E_MAINDB_OPENFAILED was never opened and is only destroyed.
void DropConnection(DBMSInterfaceTable* engine, DBMSConnection* connection, HxResult openResult);

// Creates the group connection and opens it on path.
HxResult Connect(MainDB* db, const char* path, DBMSConnection* out);

// Connection, table object, name and path of one group on "<folder>\<name>.db", the folder read
// from the registry; nothing is left allocated on failure.
HxResult BuildGroup(MainDB* db, int group, const char* name, MainDBGroup* out);
// The same on a path already built.
HxResult OpenGroup(MainDB* db, const char* name, const char* path, MainDBGroup* out);
// A new object on parent's database of group alone, with everything else taken from parent: engine,
// engine kind, station, credentials, caller and secure-storage operation. Nothing is read again,
// neither Config.xml (of whatever folder is current by now) nor the registry.
HxResult OpenLike(const MainDB* parent, int group, MainDB** out);
// Frees what a group holds (rolling back an open transaction) and empties it.
void FreeGroup(MainDB* db, MainDBGroup* g);
// "", "_Alarm", "_Log", "_Seamless" or "_Snapshot".
const char* GroupSuffix(int group);

// A table object of its own on path, with the object's engine and credentials.
HxResult NewTable(MainDB* db, const char* path, SqlTable** out);

// Gives a table object back to whichever group keeps it, else frees it.
HxResult ReleaseAny(MainDB* db, SqlTable** table);

// Cursor bookkeeping: a set is made with the object and freed with it.
HxResult CursorSetCreate(MainDB* db);
void CursorSetFree(MainDB* db);
// Closes every cursor still open on db.
void CloseOpenCursors(MainDB* db);
// Closes the cursors of db whose table object shares owner's connection.
void CloseCursorsOn(MainDB* db, SqlTable* owner);

}  // namespace maindb

extern "C" {

// A cursor over table's open SELECT, registered with db so that closing db closes it too.
// List functions hand it out and end it with MainDB_CloseCursor. HX_E_NOMEM when out of memory.
HxResult MainDBCursor_New(MainDB* db, SqlTable* table, MainDBCursor** out);

// The library's own secure-storage operation, SecrSav_DoOper.
MainDBSecureOperation MainDB_DefaultSecureOperation(void);

}
