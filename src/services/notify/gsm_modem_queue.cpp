// The GSM modem manager's queue worker: woken by a queued text and at the latest every 30
// seconds, it sends the station's pending rows of ShortMessageStore, oldest first. A sent row is
// deleted; a row that failed, or every pending row when the modem cannot be opened, is marked
// failed and not tried again. A direct send makes it give the device up after its current row.
#include <halvexa/gsm_modem_manager.h>
#include <halvexa/maindb.h>
#include <halvexa/maindb_shortmessage.h>

#include <mutex>
#include <vector>

#include "services/notify/gsm_log.h"
#include "services/notify/gsm_modem_use.h"

namespace QNTR {

namespace {

constexpr uint32_t kPollMs = 30000;
constexpr int32_t kFailed = SHORTMESSAGE_FAILED;

std::vector<ShortMessageRecord> PendingRows(MainDB* db)
{
    std::vector<ShortMessageRecord> rows;
    MainDBCursor* cursor = nullptr;
    ShortMessageRecord row{};
    HxResult rc = MainDB_GetShortMessageList(db, SHORTMESSAGE_PENDING, &cursor, &row);
    while (rc == HX_OK) {
        rows.push_back(row);
        rc = MainDB_GetShortMessageNext(cursor, &row);
    }
    if (rc != HX_S_NO_ROW)
        GSM_LOG(HX_LOG_FAILURE, "MainDB_GetShortMessageList() failed:%x", static_cast<uint32_t>(rc));
    if (cursor)
        MainDB_CloseCursor(&cursor);
    return rows;
}

void MarkFailed(MainDB* db, int32_t id)
{
    HxResult rc = MainDB_SetShortMessageStatus(db, id, kFailed);
    if (rc != HX_OK)
        GSM_LOG(HX_LOG_FAILURE, "MainDB_SetShortMessageStatus() failed:%x", static_cast<uint32_t>(rc));
}

}  // namespace

HxResult GSMModemManager::CreateSendSMSThread()
{
    gsm_detail::ModemUse use(this);
    std::lock_guard<std::mutex> hold(m_workerLock);
    if (m_sendState.load() != eSendState_NoWorker) {
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::CreateSendSMSThread Fail: Sending sms thread exist already.");
        return kGsmThreadExists;
    }
    OSThread_InitTls();
    OSTime_InitCounter();
    OSTime_Initial();
    int rc = OSEvent_Initial(&m_event, 0);
    if (rc == OS_OK) {
        OSThreadAttr attr{};
        attr.param = this;
        attr.proc = &GSMModemManager::PollingShortMessageStore;
        rc = OSThread_Initial(&m_thread, &attr);
    }
    if (rc == OS_OK) {
        m_sendState.store(eSendState_Idle);
        rc = OSThread_Start(m_thread);
    }
    if (rc != OS_OK) {
        StopWorker();
        return rc;
    }
    return HX_OK;
}

HxResult GSMModemManager::ReleaseSendSMSThread()
{
    std::lock_guard<std::mutex> hold(m_workerLock);
    StopWorker();
    return HX_OK;
}

void GSMModemManager::StopWorker()
{
    if (m_thread) {
        m_sendState.store(eSendState_Stop);
        OSEvent_Set(m_event);
        OSThread_Release(&m_thread);  // waits up to 3000 ms
    }
    if (m_event)
        OSEvent_Release(&m_event);
    m_sendState.store(eSendState_NoWorker);
}

uint32_t GSMModemManager::PollingShortMessageStore(void* param)
{
    return static_cast<GSMModemManager*>(param)->InnerPollingShortMessageStore();
}

bool GSMModemManager::WorkerYields() const
{
    int32_t state = m_sendState.load();
    return state == eSendState_Yield || state == eSendState_Stop;
}

// Waits for the device in this layer's sleeps, where a stop that ran out of patience can end the
// thread; blocked in the mutex itself it could be neither joined nor ended.
void GSMModemManager::LockForWorker()
{
    while (!m_lock.try_lock())
        OS_Sleep(20);
}

uint32_t GSMModemManager::InnerPollingShortMessageStore()
{
    while (m_sendState.load() != eSendState_Stop) {
        OSEvent_Wait(m_event, kPollMs);
        if (m_sendState.load() == eSendState_Stop)
            break;
        std::vector<ShortMessageRecord> rows = PendingRows(m_db);
        if (rows.empty())
            continue;
        int32_t idle = eSendState_Idle;
        if (!m_sendState.compare_exchange_strong(idle, eSendState_Sending) && idle == eSendState_Stop)
            break;
        LockForWorker();
        std::lock_guard<std::recursive_mutex> hold(m_lock, std::adopt_lock);
        if (ConnectToDevice() != HX_OK) {
            for (const ShortMessageRecord& row : rows) {
                if (WorkerYields())
                    break;
                MarkFailed(m_db, row.ID);
            }
            GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::InnerPollingShortMessageStore Fail");
        } else {
            for (const ShortMessageRecord& row : rows) {
                if (WorkerYields())
                    break;
                if (SubmitShortMessage(row.PhoneNum, row.Message) != HX_OK) {
                    MarkFailed(m_db, row.ID);
                    continue;
                }
                HxResult rc = MainDB_DeleteShortMessage(m_db, row.ID);
                if (rc != HX_OK)
                    GSM_LOG(HX_LOG_FAILURE, "MainDB_DeleteShortMessage() failed:%x", static_cast<uint32_t>(rc));
            }
            DisconnectToDevice();
        }
        int32_t busy = eSendState_Sending;
        if (!m_sendState.compare_exchange_strong(busy, eSendState_Idle) && busy == eSendState_Yield)
            m_sendState.compare_exchange_strong(busy, eSendState_Idle);
    }
    return 0;
}

}  // namespace QNTR
