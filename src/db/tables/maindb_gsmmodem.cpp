// Table GSMModem: the modem settings of the station.
#include <halvexa/maindb.h>
#include <halvexa/maindb_gsmmodem.h>

#include <cstdint>
#include <cstring>

#include "db/tables/table_pattern.h"

namespace {

using tbl::Col;

struct GSMModemRow {
    int32_t ID;
    char StationGUID[MAINDB_GUID_LEN];
    char Port[GSMMODEM_PORT_LEN];
    int32_t BaudRate;
    int32_t FlowControl;
    int32_t DataBits;
    int32_t StopBits;
    int32_t Parity;
    char PinCode[GSMMODEM_PIN_LEN];
};

#define GSM_COL(field, width, type) Col(offsetof(GSMModemRow, field), width, type, #field)

const ColumnDescriptor kColumns[] = {
    GSM_COL(ID, 4, DBMSI_TYPE_INT32),
    GSM_COL(StationGUID, MAINDB_GUID_LEN, DBMSI_TYPE_TEXT3),
    GSM_COL(Port, GSMMODEM_PORT_LEN, DBMSI_TYPE_TEXT),
    GSM_COL(BaudRate, 4, DBMSI_TYPE_INT32),
    GSM_COL(FlowControl, 4, DBMSI_TYPE_INT32),
    GSM_COL(DataBits, 4, DBMSI_TYPE_INT32),
    GSM_COL(StopBits, 4, DBMSI_TYPE_INT32),
    GSM_COL(Parity, 4, DBMSI_TYPE_INT32),
    GSM_COL(PinCode, GSMMODEM_PIN_LEN, DBMSI_TYPE_TEXT),
};
const tbl::Table kTable = {"GSMModem", kColumns, sizeof kColumns / sizeof kColumns[0]};

const tbl::Names kByID = {"ID", "StationGUID"};
const tbl::Names kSettings = {"Port", "BaudRate", "FlowControl", "DataBits", "StopBits", "Parity", "PinCode"};

constexpr auto StationRow = tbl::StationRow<GSMModemRow>;

GSMModemRow FromRecord(MainDB* db, const GSMModemRecord& r)
{
    GSMModemRow row = StationRow(db);
    row.ID = r.ID;
    tbl::CopyText(row.Port, sizeof row.Port, r.Port);
    row.BaudRate = r.BaudRate;
    row.FlowControl = r.FlowControl;
    row.DataBits = r.DataBits;
    row.StopBits = r.StopBits;
    row.Parity = r.Parity;
    tbl::CopyText(row.PinCode, sizeof row.PinCode, r.PinCode);
    return row;
}

void ToRecord(const GSMModemRow& row, GSMModemRecord* r)
{
    std::memset(r, 0, sizeof *r);
    r->ID = row.ID;
    tbl::CopyText(r->Port, sizeof r->Port, row.Port);
    r->BaudRate = row.BaudRate;
    r->FlowControl = row.FlowControl;
    r->DataBits = row.DataBits;
    r->StopBits = row.StopBits;
    r->Parity = row.Parity;
    tbl::CopyText(r->PinCode, sizeof r->PinCode, row.PinCode);
}

}  // namespace

extern "C" {

HxResult MainDB_GetGSMModemList(MainDB* db, MainDBCursor** cursor, GSMModemRecord* record)
{
    if (!db || !cursor || !record)
        return HX_E_INVALIDARG;
    std::memset(record, 0, sizeof *record);
    GSMModemRow cond = StationRow(db);
    GSMModemRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = tbl::List(db, kTable, &cond, {"StationGUID"}, " Order by ID", cursor, &row);
    if (rc == HX_OK)
        ToRecord(row, record);
    return rc;
}

HxResult MainDB_GetGSMModemNext(MainDBCursor* cursor, GSMModemRecord* record)
{
    if (!cursor || !record)
        return HX_E_INVALIDARG;
    std::memset(record, 0, sizeof *record);
    GSMModemRow row;
    std::memset(&row, 0, sizeof row);
    HxResult rc = tbl::Next(cursor, &row);
    if (rc == HX_OK)
        ToRecord(row, record);
    return rc;
}

HxResult MainDB_AddGSMModem(MainDB* db, const GSMModemRecord* record)
{
    if (!db || !record || record->ID != 0)
        return HX_E_INVALIDARG;
    GSMModemRow row = FromRecord(db, *record);
    return tbl::Insert(db, kTable, &row, "ID", nullptr);
}

HxResult MainDB_UpdateGSMModem(MainDB* db, const GSMModemRecord* record)
{
    if (!db || !record || record->ID < 1)
        return HX_E_INVALIDARG;
    GSMModemRow row = FromRecord(db, *record);
    return tbl::Update(db, kTable, &row, kSettings, &row, kByID);
}

HxResult MainDB_DeleteGSMModem(MainDB* db, int32_t id)
{
    if (!db || id < 1)
        return HX_E_INVALIDARG;
    GSMModemRow cond = StationRow(db);
    cond.ID = id;
    return tbl::Delete(db, kTable, &cond, kByID);
}

}  // extern "C"
