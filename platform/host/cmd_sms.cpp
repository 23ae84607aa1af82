// sms: send a short message through the station's GSM modem, at once or through the queue.
#include <halvexa/gsm_modem_manager.h>
#include <halvexa/maindb.h>
#include <halvexa/maindb_shortmessage.h>
#include <halvexa/os.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"
#include "host_args.h"

using QNTR::GSMModemManager;

namespace {

struct SmsOptions {
    std::string station, to, text, port;
    long baud = 115200;
    bool queue = false;
    long waitSeconds = 60;
};
SmsOptions g_options;

void declareSms(HostArgs& args)
{
    SmsOptions& o = g_options;
    args.Operand("NAME", &o.station)
        .Text("--to", &o.to).Required()
        .Text("--text", &o.text).Required()
        .Text("--port", &o.port)
        .Number("--baud", 1, 4000000, &o.baud)
        .Flag("--queue", &o.queue)
        .Number("--wait", 0, 86400, &o.waitSeconds);
}

// Rows of the station's queue with that status.
int countRows(MainDB* db, int32_t status)
{
    MainDBCursor* cursor = nullptr;
    ShortMessageRecord row{};
    int n = 0;
    for (HxResult rc = MainDB_GetShortMessageList(db, status, &cursor, &row); rc == HX_OK;
         rc = MainDB_GetShortMessageNext(cursor, &row))
        ++n;
    if (cursor)
        MainDB_CloseCursor(&cursor);
    return n;
}

// Queues the text and lets the worker send it; waits until nothing is pending or the bound runs out.
int sendQueued(GSMModemManager* gsm, MainDB* db, const SmsOptions& o)
{
    const int failedBefore = countRows(db, SHORTMESSAGE_FAILED);  // the queue may hold older ones
    HxResult rc = gsm->CreateSendSMSThread();
    if (rc == HX_OK)
        rc = gsm->SendShortMessage(o.to.c_str(), o.text.c_str(), 0);
    std::printf("result: %s\n", Host_Code(rc).c_str());
    if (HX_FAILED(rc))
        return 1;
    for (int waited = 0; countRows(db, SHORTMESSAGE_PENDING) > 0 && waited < o.waitSeconds * 10; ++waited)
        OS_Sleep(100);
    int pending = countRows(db, SHORTMESSAGE_PENDING);
    const int failed = countRows(db, SHORTMESSAGE_FAILED);
    std::printf("pending %d, failed %d\n", pending, failed);
    gsm->ReleaseSendSMSThread();
    if (pending != 0 || failed != failedBefore)
        return Host_FailText("not every part of the message was sent");
    return 0;
}

int runSms(HostContext&)
{
    const SmsOptions& o = g_options;
    Host_EnterStation();
    MainDB* db = nullptr;
    HxResult rc = MainDB_OpenAll(&db, "halvexa-host", 0, o.station.c_str(), "", "", nullptr);
    if (rc != HX_OK)
        return Host_Fail("MainDB_OpenAll", rc);
    int status = 1;
    GSMModemManager* gsm = GSMModemManager::GetInstance(db);
    if (!gsm) {
        Host_FailText("no GSM modem manager: the settings could not be read");
    } else {
        rc = o.port.empty() ? HX_OK : gsm->ResetDevice(o.port.c_str(), static_cast<int>(o.baud), 1, 8, 0, 0, nullptr);
        if (HX_FAILED(rc)) {
            Host_Fail("ResetDevice", rc);
        } else if (o.queue) {
            status = sendQueued(gsm, db, o);
        } else {
            rc = gsm->SendShortMessage(o.to.c_str(), o.text.c_str(), 1);
            std::printf("result: %s\n", Host_Code(rc).c_str());
            status = HX_FAILED(rc) ? 1 : 0;
        }
        gsm->Release();
    }
    MainDB_CloseTransaction(&db);
    return status;
}

}  // namespace

HOST_COMMAND(sms, "sms", "send a short message through the station's GSM modem",
             "  NAME              the station's main database NAME (its GSMModem row: port, line, PIN)\n"
             "  --to NUMBER       destination, for example +4917012345678 (at most 20 characters queued)\n"
             "  --text TEXT       UTF-8 text; cut into parts of 70 characters\n"
             "  --queue           queue the parts in ShortMessageStore and let the worker send them,\n"
             "                    waiting until none is pending (default: send at once)\n"
             "  --wait SECONDS    how long --queue waits (default 60)\n"
             "  --port DEVICE     use this serial device instead of the stored one, 8N1 without\n"
             "  --baud N          flow control, at N bits per second (default 115200); no PIN\n"
             "Prints the result code and its text (and with --queue the rows pending and failed);\n"
             "exits 1 unless every part was sent. Without a GSMModem row the library notes \"No any GSM\n"
             "Modem settings exist in database.\": then only --port names a modem.\n",
             declareSms, runSms);
