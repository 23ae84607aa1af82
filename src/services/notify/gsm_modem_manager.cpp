// The GSM modem manager: the one instance and its count of users, the settings, and the two
// ways a text goes out (at once, or through the queue in table ShortMessageStore).
#include <halvexa/gsm_modem_manager.h>
#include <halvexa/maindb.h>
#include <halvexa/maindb_shortmessage.h>
#include <halvexa/str.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "services/notify/gsm_log.h"
#include "services/notify/gsm_modem_use.h"

namespace QNTR {

GSMModemManager* GSMModemManager::sm_pInst = nullptr;

namespace gsm_detail {

// Guards sm_pInst and every change of the count, which the host's threads and the manager's own
// operations make at the same time.
std::mutex g_countLock;

}  // namespace gsm_detail

using gsm_detail::g_countLock;
using gsm_detail::ModemUse;

bool gsm_detail::IsDestination(const char* phone)
{
    const char* digits = phone[0] == '+' ? phone + 1 : phone;
    size_t n = std::strspn(digits, "0123456789");
    return n >= 1 && n <= kGsmDestinationDigits && digits[n] == '\0';
}

GSMModemManager* GSMModemManager::GetInstance(MainDB* db)
{
    std::unique_lock<std::mutex> hold(g_countLock);
    if (sm_pInst) {
        sm_pInst->m_refCount.AddRef();
        return sm_pInst;
    }
    if (!db)
        return nullptr;
    hold.unlock();  // applying a PIN talks to the modem

    MainDBCursor* cursor = nullptr;
    GSMModemRecord row{};
    HxResult rc = MainDB_GetGSMModemList(db, &cursor, &row);
    GSMModemManager* made = nullptr;
    if (rc == HX_OK) {
        made = new GSMModemManager(db, row.Port, row.BaudRate, row.FlowControl, row.DataBits, row.StopBits,
                                   row.Parity, row.PinCode);
    } else if (rc == HX_S_NO_ROW) {
        GSM_LOG(HX_LOG_NOTICE, "No any GSM Modem settings exist in database.");
        made = new GSMModemManager(db);
    } else {
        GSM_LOG(HX_LOG_FAILURE, "Fail to retrieve GSM Modem information from database. (%x)", static_cast<uint32_t>(rc));
    }
    std::memset(row.PinCode, 0, sizeof row.PinCode);
    if (cursor)
        MainDB_CloseCursor(&cursor);
    if (!made)
        return nullptr;

    hold.lock();
    if (sm_pInst) {
        // Another thread made one meanwhile: that one stays the instance.
        GSMModemManager* first = sm_pInst;
        first->m_refCount.AddRef();
        hold.unlock();
        made->Release();
        return first;
    }
    sm_pInst = made;
    return sm_pInst;
}

GSMModemManager::GSMModemManager() : GSMModemManager(nullptr) {}

GSMModemManager::GSMModemManager(MainDB* db) : GSMModemManager(db, nullptr, 0, 0, 0, 0, 0, nullptr) {}

GSMModemManager::GSMModemManager(MainDB* db, const char* port, int32_t baudRate, int32_t flowControl,
                                 int32_t dataBits, int32_t stopBits, int32_t parity, const char* pin)
    : m_baudRate(baudRate),
      m_flowControl(flowControl),
      m_dataBits(dataBits),
      m_stopBits(stopBits),
      m_parity(parity),
      m_db(db)
{
    CommonInit();
    if (port && *port)
        Str_Copy(m_port, port, sizeof m_port);
    if (pin && *pin) {
        Str_Copy(m_pin, pin, sizeof m_pin);
        m_hasPin = 1;
        SetPinCode();
    }
    m_refCount.AddRef();
}

GSMModemManager::~GSMModemManager()
{
    ReleaseSendSMSThread();
    if (m_connected)
        DisconnectToDevice();
    std::memset(m_pin, 0, sizeof m_pin);
    std::lock_guard<std::mutex> hold(g_countLock);
    if (sm_pInst == this)
        sm_pInst = nullptr;
}

void GSMModemManager::CommonInit()
{
    InitASCIIMapGSMTable();
    std::memset(m_port, 0, sizeof m_port);
    std::memset(m_pin, 0, sizeof m_pin);
}

int32_t GSMModemManager::AddRef()
{
    std::lock_guard<std::mutex> hold(g_countLock);
    return m_refCount.AddRef();
}

int32_t GSMModemManager::Release()
{
    int32_t left;
    {
        std::lock_guard<std::mutex> hold(g_countLock);
        left = m_refCount.Release();
        if (left == 0 && sm_pInst == this)
            sm_pInst = nullptr;  // no caller can find it any more
    }
    if (left == 0)
        delete this;
    return left;
}

HxResult GSMModemManager::ResetDevice(const char* port, int32_t baudRate, int32_t flowControl, int32_t dataBits,
                                      int32_t stopBits, int32_t parity, const char* pin)
{
    if (!port || !*port)
        return HX_E_INVALIDARG;
    // A cut name or PIN would address another device or spend one of the SIM's PIN tries.
    if (std::strlen(port) >= sizeof m_port || (pin && std::strlen(pin) >= sizeof m_pin))
        return HX_E_INVALIDARG;
    ModemUse use(this);
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    std::memset(m_port, 0, sizeof m_port);
    std::memset(m_pin, 0, sizeof m_pin);
    Str_Copy(m_port, port, sizeof m_port);
    m_baudRate = baudRate;
    m_flowControl = flowControl;
    m_dataBits = dataBits;
    m_stopBits = stopBits;
    m_parity = parity;
    m_hasPin = 0;
    if (!pin || !*pin)
        return HX_OK;
    Str_Copy(m_pin, pin, sizeof m_pin);
    m_hasPin = 1;
    return SetPinCode();
}

HxResult GSMModemManager::SendShortMessage(const char* phone, const char* text, int32_t sendNow)
{
    if (!phone || !text || !gsm_detail::IsDestination(phone))
        return HX_E_INVALIDARG;
    ModemUse use(this);
    std::vector<std::string> parts = SplitShortMessage(text);
    if (!sendNow) {
        // A cut number would send the text to someone else.
        if (std::strlen(phone) >= SHORTMESSAGE_PHONE_LEN)
            return HX_E_INVALIDARG;
        for (const std::string& part : parts) {
            ShortMessageRecord row{};
            Str_Copy(row.PhoneNum, phone, sizeof row.PhoneNum);
            Str_Copy(row.Message, part.c_str(), sizeof row.Message);
            row.Status = SHORTMESSAGE_PENDING;
            HxResult rc = MainDB_AddShortMessage(m_db, &row);
            if (rc != HX_OK)
                return rc;
        }
        std::lock_guard<std::mutex> worker(m_workerLock);
        if (m_sendState.load() == eSendState_Idle && m_event)
            OSEvent_Set(m_event);
        return HX_OK;
    }
    // The worker gives the device up after the message it is sending.
    int32_t sending = eSendState_Sending;
    m_sendState.compare_exchange_strong(sending, eSendState_Yield);
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    HxResult rc = ConnectToDevice();
    if (rc != HX_OK)
        return rc;
    for (const std::string& part : parts) {
        rc = SubmitShortMessage(phone, part.c_str());
        if (rc != HX_OK)
            break;
    }
    DisconnectToDevice();
    return rc;
}

}  // namespace QNTR
