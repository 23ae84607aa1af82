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

using QNTR::GSMModemManager;

namespace {

struct SmsOptions {
    const char* station = nullptr;
    const char* to = nullptr;
    const char* text = nullptr;
    const char* port = nullptr;
    int baud = 115200;
    bool queue = false;
    int waitSeconds = 60;
};

bool parse(int argc, char** argv, SmsOptions* o)
{
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--to") && hasValue)
            o->to = argv[++i];
        else if (!std::strcmp(argv[i], "--text") && hasValue)
            o->text = argv[++i];
        else if (!std::strcmp(argv[i], "--port") && hasValue)
            o->port = argv[++i];
        else if (!std::strcmp(argv[i], "--baud") && hasValue)
            o->baud = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--wait") && hasValue)
            o->waitSeconds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--queue"))
            o->queue = true;
        else if (argv[i][0] != '-' && !o->station)
            o->station = argv[i];
        else
            return false;
    }
    return o->station && o->to && o->text && o->baud > 0 && o->waitSeconds >= 0;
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
    HxResult rc = gsm->CreateSendSMSThread();
    if (rc == HX_OK)
        rc = gsm->SendShortMessage(o.to, o.text, 0);
    std::printf("result: 0x%08x\n", static_cast<uint32_t>(rc));
    if (HX_FAILED(rc))
        return 1;
    for (int waited = 0; countRows(db, SHORTMESSAGE_PENDING) > 0 && waited < o.waitSeconds * 10; ++waited)
        OS_Sleep(100);
    int pending = countRows(db, SHORTMESSAGE_PENDING);
    std::printf("pending %d, failed %d\n", pending, countRows(db, SHORTMESSAGE_FAILED));
    gsm->ReleaseSendSMSThread();
    return pending == 0 ? 0 : 1;
}

int runSms(HostContext&, int argc, char** argv)
{
    SmsOptions o;
    if (!parse(argc, argv, &o)) {
        std::fprintf(stderr, "halvexa-host sms: bad arguments; see 'halvexa-host sms --help'\n");
        return 2;
    }
    Host_EnterStation();
    MainDB* db = nullptr;
    HxResult rc = MainDB_OpenAll(&db, "halvexa-host", 0, o.station, "", "", nullptr);
    if (rc != HX_OK) {
        std::printf("MainDB_OpenAll: 0x%08x\n", static_cast<uint32_t>(rc));
        return 1;
    }
    int status = 1;
    GSMModemManager* gsm = GSMModemManager::GetInstance(db);
    if (!gsm) {
        std::printf("no GSM modem manager: the settings could not be read\n");
    } else {
        rc = o.port ? gsm->ResetDevice(o.port, o.baud, 1, 8, 0, 0, nullptr) : HX_OK;
        if (HX_FAILED(rc)) {
            std::printf("ResetDevice: 0x%08x\n", static_cast<uint32_t>(rc));
        } else if (o.queue) {
            status = sendQueued(gsm, db, o);
        } else {
            rc = gsm->SendShortMessage(o.to, o.text, 1);
            std::printf("result: 0x%08x\n", static_cast<uint32_t>(rc));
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
             "Prints the result code (and with --queue the rows pending and failed); exits 1 on failure.\n",
             runSms);
