// The engine library's one export: it fills the caller's interface table.
#include <cstring>

#include "dbmsi_internal.h"

// Checks that caller and library agree on the table's size and version, then fills in the two
// placeholder patterns and the engine's functions. A refused call leaves the table as it was, so
// the caller sets its size beforehand.
extern "C" HALVEXA_API HxResult GetDBMSInterface_SQLITE(DBMSInterfaceTable* table, uint32_t version, uint32_t flags)
{
    if (!table || table->size != DBMSI_TABLE_SIZE || version != DBMSI_VERSION || flags != 0)
        return DBMSI_E_ARG;
    // SQLite takes named parameters, which also allows the parameter number 0.
    std::strcpy(table->valuesPattern, "%s:p%d");
    // Must spell names as ParamName does, since binding looks placeholders up by that name: number
    // 3 is ":p3" in both.
    std::strcpy(table->paramPattern, ":p%d");
    table->createConnection = Dbmsi_CreateConnection;
    table->destroyConnection = Dbmsi_DestroyConnection;
    table->open = Dbmsi_Open;
    table->close = Dbmsi_Close;
    table->execText = Dbmsi_ExecText;
    table->newStatement = Dbmsi_NewStatement;
    table->prepare = Dbmsi_Prepare;
    table->execute = Dbmsi_Execute;
    table->finalize = Dbmsi_Finalize;
    table->bindParam = Dbmsi_BindParam;
    table->defineColumn = Dbmsi_DefineColumn;
    table->fetchFirst = Dbmsi_FetchFirst;
    table->fetchNext = Dbmsi_FetchNext;
    table->beginTransaction = Dbmsi_Begin;
    table->rollback = Dbmsi_Rollback;
    table->commit = Dbmsi_Commit;
    table->reserveKey = Dbmsi_ReserveKey;
    table->lastInsertKey = Dbmsi_LastInsertKey;
    return HX_OK;
}
