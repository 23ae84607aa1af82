// The GSM modem manager's device: opening the modem through gsmlib, applying the SIM PIN and
// submitting one message part. Each caller holds the manager's lock; the port stays open only
// between ConnectToDevice and DisconnectToDevice.
#include <halvexa/gsm_modem_manager.h>

#include <gsmlib/gsm_me_ta.h>
#include <gsmlib/gsm_sms.h>

#include <mutex>
#include <string>

#include "services/notify/gsm_log.h"
#include "services/notify/gsm_modem_use.h"
#include "services/notify/modem_serial_port.h"

using gsmlib::GsmException;

namespace QNTR {

namespace {

constexpr int kCmeSimNotInserted = 10;

// The port with the manager's line settings and echo off; MeTa then runs its own start-up chat.
gsmlib::MeTa* OpenModem(const char* port, int32_t baudRate, int32_t flowControl, int32_t dataBits, int32_t stopBits,
                        int32_t parity)
{
    gsmlib::Ref<gsmlib::Port> line =
        ModemSerialPortOpen(port, static_cast<uint32_t>(baudRate), static_cast<uint32_t>(flowControl),
                            static_cast<uint8_t>(dataBits), static_cast<uint8_t>(stopBits), parity, "E0");
    return new gsmlib::MeTa(line);  // the last reference to the port goes with it
}

}  // namespace

HxResult GSMModemManager::ConnectToDevice()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_meta) {
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::ConnectToDevice Fail: Port already opened.");
        return kGsmAlreadyOpen;
    }
    if (m_port[0] == '\0') {
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::ConnectToDevice Fail: No available device.");
        return kGsmNoDevice;
    }
    gsmlib::MeTa* meta = nullptr;
    try {
        meta = OpenModem(m_port, m_baudRate, m_flowControl, m_dataBits, m_stopBits, m_parity);
        meta->setMessageService(1);
    } catch (const GsmException& e) {
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::ConnectToDevice Fail: %s", e.what());
        delete meta;
        return kGsmOpenFailed;
    }
    m_meta = meta;
    m_connected = 1;
    return HX_OK;
}

HxResult GSMModemManager::DisconnectToDevice()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_meta) {
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::DisconnectToDevice Fail: Port not opened yet.");
        return kGsmNotOpen;
    }
    delete m_meta;
    m_meta = nullptr;
    m_connected = 0;
    return HX_OK;
}

void GSMModemManager::ResetAndRetrySetPIN(gsmlib::MeTa* meta)
{
    if (!meta)
        throw GsmException("ME/TA object is null", gsmlib::ParameterError, -1);
    // Turns the SIM's PIN request off where the modem knows the command; others answer an error.
    meta->getAt()->chat("*USEPIN=0", "OK", true, true);
    meta->setFunctionalityLevel(1);
    if (meta->getPINStatus() != "READY")
        meta->setPIN(m_pin);
}

HxResult GSMModemManager::SetPinCode()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_meta) {
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::SetPinCode Fail: Port already opened.");
        return kGsmAlreadyOpen;
    }
    if (m_port[0] == '\0') {
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::SetPinCode Fail: No available device.");
        return kGsmNoDevice;
    }
    HxResult rc = HX_OK;
    gsmlib::MeTa* meta = nullptr;
    try {
        meta = OpenModem(m_port, m_baudRate, m_flowControl, m_dataBits, m_stopBits, m_parity);
        meta->setMessageService(1);
        if (meta->getPINStatus() == "READY")
            ResetAndRetrySetPIN(meta);
        else
            meta->setPIN(m_pin);
    } catch (const GsmException& e) {
        bool simMissing = e.getErrorClass() == gsmlib::ChatError && e.getErrorCode() == kCmeSimNotInserted;
        try {
            if (!simMissing)
                throw;
            ResetAndRetrySetPIN(meta);
        } catch (const GsmException& last) {
            GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::SetPinCode Fail: %s", last.what());
            rc = kGsmPinFailed;
        }
    }
    delete meta;
    return rc;
}

HxResult GSMModemManager::SubmitShortMessage(const char* phone, const char* text)
{
    // A queued row may have been written by another program: gsmlib would send a number of
    // letters to digits of its own making.
    if (!phone || !text || !gsm_detail::IsDestination(phone))
        return HX_E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_meta) {
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::SubmitShortMessage Fail: Port not opened yet.");
        return kGsmNotOpen;
    }
    std::string userData;
    unsigned char coding = kSmsCodingDefault;
    HxResult rc = EncodeShortMessagePart(text, &userData, &coding);
    if (rc != HX_OK)
        return rc;
    try {
        // Held by a gsmlib reference, so the message goes on every path out.
        gsmlib::Ref<gsmlib::SMSSubmitMessage> message = new gsmlib::SMSSubmitMessage();
        gsmlib::Address to(phone);
        message->setDestinationAddress(to);
        message->setDataCodingScheme(gsmlib::DataCodingScheme(coding));
        message->setUserData(userData);
        message->setAt(m_meta->getAt());
        message->send();
    } catch (const GsmException& e) {
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::SubmitShortMessage Fail: %s", e.what());
        return kGsmSendFailed;
    }
    return HX_OK;
}

}  // namespace QNTR
