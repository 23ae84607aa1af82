// HALVEXA_CXX_ONLY
// The station's GSM modem: short messages sent at once, or queued in table ShortMessageStore
// and sent by a worker thread whenever it is woken and at the latest every 30 seconds.
//
//     QNTR::GSMModemManager* gsm = QNTR::GSMModemManager::GetInstance(db);  // settings of GSMModem
//     gsm->CreateSendSMSThread();
//     gsm->SendShortMessage("+4917012345678", "Camera 3 lost video", 0);  // queued, worker wakes
//     gsm->SendShortMessage("+4917012345678", "Door 1 forced", 1);        // sent before it returns
//     gsm->Release();  // the last release stops the worker and frees the instance
//
// The serial port is open only while a run sends; texts are cut into parts of 70 characters,
// each sent as 7-bit text or as UCS2 (<halvexa/gsm_sms_text.h>, which also has the codes).
#pragma once

#include <halvexa/export.h>
#include <halvexa/gsm_sms_text.h>
#include <halvexa/maindb_gsmmodem.h>
#include <halvexa/os.h>
#include <halvexa/refcount.h>
#include <halvexa/result.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace gsmlib {
class MeTa;
}

namespace QNTR {

class HALVEXA_API GSMModemManager : private GSMShortMessageText {
public:
    // What the queue worker is doing.
    enum SendState {
        eSendState_NoWorker = 0,
        eSendState_Idle = 1,
        eSendState_Sending = 2,
        eSendState_Yield = 3,  // a direct send waits for the device
        eSendState_Stop = 4,
    };

    // The instance, created on first use from the station's first GSMModem row (db is kept,
    // not owned); a later call counts one more user. Null without db when none exists, or when
    // the settings cannot be read.
    static GSMModemManager* GetInstance(MainDB* db);

    // Both return the new count. The release that brings it to 0 stops the worker, closes the
    // device and frees the instance; an operation still running on another thread counts as a
    // user until it returns.
    int32_t AddRef();
    int32_t Release();

    // kGsmThreadExists when a worker runs; else an OS-layer code when it cannot be started.
    HxResult CreateSendSMSThread();
    // Stops the worker, waiting for it up to 3000 ms; always 0.
    HxResult ReleaseSendSMSThread();

    // New line settings and PIN; a PIN is applied to the SIM at once (its result is returned).
    // HX_E_INVALIDARG for a null or empty port, a port name over 32 characters or a PIN over 8,
    // and nothing changes. An open device is not closed first (the PIN then fails with
    // kGsmAlreadyOpen).
    HxResult ResetDevice(const char* port, int32_t baudRate, int32_t flowControl, int32_t dataBits,
                         int32_t stopBits, int32_t parity, const char* pin);

    // phone is the destination: an optional '+' followed by 1 to 20 digits, nothing else (no
    // blanks or dashes); any other is HX_E_INVALIDARG, and nothing is queued or sent. sendNow 0:
    // queues the text's parts (HX_E_INVALIDARG for a number longer than the 20 characters a
    // queued row holds) and wakes an idle worker; the database's code on failure. Otherwise
    // sends the parts at once: the result of opening the device or of the last part sent. One
    // send run is bounded: every command to the modem, a message's PDU among them, must have
    // been answered in whole within the port's time-out (gsmlib's 60 s) of being written, or
    // the run fails (kGsmSendFailed for a part, kGsmOpenFailed for the opening).
    HxResult SendShortMessage(const char* phone, const char* text, int32_t sendNow);

private:
    GSMModemManager();
    explicit GSMModemManager(MainDB* db);
    GSMModemManager(MainDB* db, const char* port, int32_t baudRate, int32_t flowControl, int32_t dataBits,
                    int32_t stopBits, int32_t parity, const char* pin);
    ~GSMModemManager();
    GSMModemManager(const GSMModemManager&) = delete;
    GSMModemManager& operator=(const GSMModemManager&) = delete;

    void CommonInit();
    HxResult ConnectToDevice();
    HxResult DisconnectToDevice();
    HxResult SetPinCode();
    void ResetAndRetrySetPIN(gsmlib::MeTa* meta);
    HxResult SubmitShortMessage(const char* phone, const char* text);
    static uint32_t PollingShortMessageStore(void* param);
    uint32_t InnerPollingShortMessageStore();
    void StopWorker();          // m_workerLock held
    bool WorkerYields() const;  // a direct send waits, or the worker is to stop
    void LockForWorker();

    char m_port[GSMMODEM_PORT_LEN];
    int32_t m_baudRate = 0;
    int32_t m_flowControl = 0;
    int32_t m_dataBits = 0;
    int32_t m_stopBits = 0;
    int32_t m_parity = 0;
    char m_pin[GSMMODEM_PIN_LEN];  // never logged
    int32_t m_hasPin = 0;
    ReferenceCount m_refCount;  // changed only under the manager's count lock
    std::recursive_mutex m_lock;  // the device, its settings and every send run
    gsmlib::MeTa* m_meta = nullptr;
    int32_t m_connected = 0;
    MainDB* m_db = nullptr;
    std::mutex m_workerLock;  // m_thread and m_event, which the host's threads start and stop
    OSThread* m_thread = nullptr;
    OSEvent* m_event = nullptr;
    // Read by the worker between messages without the lock: it only steers when it yields or stops.
    std::atomic<int32_t> m_sendState{eSendState_NoWorker};

    static GSMModemManager* sm_pInst;
};

}  // namespace QNTR
