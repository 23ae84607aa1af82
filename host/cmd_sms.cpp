// sms: send a short message through the station's GSM modem, at once or through the queue.
#include <halvexa/gsm_modem_manager.h>
#include <halvexa/gsm_sms_text.h>
#include <halvexa/maindb.h>
#include <halvexa/maindb_shortmessage.h>
#include <halvexa/os.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// An optional '+' and 1 to 20 digits: anything else would go out to a number nobody meant.
std::string checkNumber(const std::string& number)
{
    const size_t digits = number.size() - (number.compare(0, 1, "+") == 0 ? 1 : 0);
    if (digits < 1 || digits > 20 ||
        number.find_first_not_of("0123456789", number.size() - digits) != std::string::npos)
        return "not a telephone number (an optional + and 1 to 20 digits)";
    return "";
}

std::string checkText(const std::string& text) { return text.empty() ? "empty" : ""; }

void declareSms(HostArgs& args)
{
    SmsOptions& o = g_options;
    args.Operand("NAME", &o.station)
        .Text("--to", &o.to, checkNumber).Required()
        .Text("--text", &o.text, checkText).Required()
        .Text("--port", &o.port)
        .Number("--baud", 1, 4000000, &o.baud)
        .Flag("--queue", &o.queue)
        .Number("--wait", 0, 86400, &o.waitSeconds);
}

// The station's queued rows with that status.
std::vector<ShortMessageRecord> rowsOf(MainDB* db, int32_t status)
{
    MainDBCursor* cursor = nullptr;
    ShortMessageRecord row{};
    std::vector<ShortMessageRecord> rows;
    for (HxResult rc = MainDB_GetShortMessageList(db, status, &cursor, &row); rc == HX_OK;
         rc = MainDB_GetShortMessageNext(cursor, &row))
        rows.push_back(row);
    if (cursor)
        MainDB_CloseCursor(&cursor);
    return rows;
}

int32_t lastId(MainDB* db)
{
    int32_t last = 0;
    for (int32_t status : {SHORTMESSAGE_PENDING, SHORTMESSAGE_FAILED})
        for (const auto& row : rowsOf(db, status))
            last = std::max(last, row.ID);
    return last;
}

// The queued rows of that status after the one with ID after.
std::vector<ShortMessageRecord> rowsAfter(MainDB* db, int32_t status, int32_t after)
{
    std::vector<ShortMessageRecord> rows = rowsOf(db, status);
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](const auto& r) { return r.ID <= after; }), rows.end());
    return rows;
}

// Takes the first row not taken yet that holds this part of the message (a taken row's ID is 0).
bool take(std::vector<ShortMessageRecord>& rows, const std::string& to, const std::string& part)
{
    for (auto& row : rows)
        if (row.ID > 0 && to == row.PhoneNum && part == row.Message) {
            row.ID = 0;
            return true;
        }
    return false;
}

// Where the message's parts, the rows queued after the ID after, are: a part still queued is
// pending, one marked failed was given up, one no longer queued was sent. Prints each part the
// first time it is no longer pending.
struct PartCounts {
    size_t pending = 0, failed = 0;
};
PartCounts lookAtParts(MainDB* db, int32_t after, const std::string& to, const std::vector<std::string>& parts,
                       std::vector<bool>& told)
{
    std::vector<ShortMessageRecord> queued = rowsAfter(db, SHORTMESSAGE_PENDING, after),
                                    given = rowsAfter(db, SHORTMESSAGE_FAILED, after);
    PartCounts counts;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (take(queued, to, parts[i])) {
            ++counts.pending;
            continue;
        }
        const bool gaveUp = take(given, to, parts[i]);
        counts.failed += gaveUp ? 1 : 0;
        if (!told[i])
            std::printf("part %zu of %zu: %s\n", i + 1, parts.size(), gaveUp ? "failed" : "sent");
        told[i] = true;
    }
    std::fflush(stdout);
    return counts;
}

// Queues the text and lets the worker send it; the parts get IDs after every one queued before
// (the engine hands out growing IDs). Waits until none of them is pending or the bound runs out.
int sendQueued(GSMModemManager* gsm, MainDB* db, const SmsOptions& o)
{
    const int32_t before = lastId(db);
    const std::vector<std::string> parts = QNTR::GSMShortMessageText::SplitShortMessage(o.text.c_str());
    HxResult rc = gsm->CreateSendSMSThread();
    if (rc == HX_OK)
        rc = gsm->SendShortMessage(o.to.c_str(), o.text.c_str(), 0);
    std::printf("result: %s\n", Host_Code(rc).c_str());
    if (HX_FAILED(rc)) {
        gsm->ReleaseSendSMSThread();
        return 1;
    }
    std::printf("queued %zu part%s; waiting up to %ld s for them\n", parts.size(), parts.size() == 1 ? "" : "s",
                o.waitSeconds);
    std::vector<bool> told(parts.size(), false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(o.waitSeconds);
    PartCounts counts = lookAtParts(db, before, o.to, parts, told);
    while (counts.pending > 0 && std::chrono::steady_clock::now() < deadline) {
        OS_Sleep(100);  // the queue tells nobody: it is looked at
        counts = lookAtParts(db, before, o.to, parts, told);
    }
    std::printf("pending %zu, failed %zu\n", counts.pending, counts.failed);
    gsm->ReleaseSendSMSThread();
    if (counts.pending != 0 || counts.failed != 0)
        return Host_FailText("not every part of the message was sent");
    return 0;
}

int runSms(HostContext&)
{
    const SmsOptions& o = g_options;
    Host_EnterStation();
    MainDB* db = nullptr;
    if (Host_OpenDatabase(&db, o.station, 0) != 0)
        return 1;
    HxResult rc = HX_OK;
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
             "NAME --to NUMBER --text TEXT [--queue [--wait SECONDS]] [--port DEVICE [--baud N]]",
             "  NAME              the station's main database NAME (its GSMModem row: port, line, PIN)\n"
             "  --to NUMBER       destination: an optional + and 1 to 20 digits, for example\n"
             "                    +4917012345678 (at most 20 characters queued)\n"
             "  --text TEXT       UTF-8 text, not empty; cut into parts of 70 characters\n"
             "  --queue           queue the parts in ShortMessageStore and let the worker send them,\n"
             "                    printing each part as it is sent or fails, until none is pending\n"
             "                    (default: send at once)\n"
             "  --wait SECONDS    how long --queue waits at most (default 60)\n"
             "  --port DEVICE     use this serial device instead of the stored one, 8N1 without\n"
             "  --baud N          flow control, at N bits per second (default 115200); no PIN\n"
             "Prints the result code and its text (and with --queue its parts pending and failed);\n"
             "exits 1 unless every part was sent. Without a GSMModem row the library notes \"No any GSM\n"
             "Modem settings exist in database.\": then only --port names a modem.\n",
             declareSms, runSms);
