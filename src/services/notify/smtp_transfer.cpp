// The SMTP transfer: connection options, envelope, header block and the payload upload.
#include <halvexa/smtp_transfer.h>

#include "services/notify/smtp_header.h"
#include "services/notify/smtp_payload.h"
#include "services/notify/smtp_watch.h"

#include <curl/curl.h>

#include <exception>
#include <new>

namespace QNTR {

namespace {
CURL* curlOf(void* handle) { return static_cast<CURL*>(handle); }
}  // namespace

SmtpTransfer::SmtpTransfer() : m_handle(curl_easy_init()) {}

SmtpTransfer::~SmtpTransfer() { Close(); }

void SmtpTransfer::SetUseTLS(uint8_t flag) { m_useTLS = flag; }

void SmtpTransfer::SetTimeouts(long connectSeconds, long stallSeconds)
{
    if (connectSeconds > 0)
        m_connectTimeout = connectSeconds;
    if (stallSeconds > 0)
        m_stallTimeout = stallSeconds;
}

HxResult SmtpTransfer::SetServer(const std::string& server, uint16_t port, const std::string& user,
                                 const std::string& password)
{
    CURL* h = curlOf(m_handle);
    if (!h)
        return HX_OK;  // Send reports the missing handle
    curl_easy_setopt(h, CURLOPT_URL, ("smtp://" + server).c_str());
    curl_easy_setopt(h, CURLOPT_PORT, static_cast<long>(port));
    if (!user.empty() || !password.empty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.c_str());
    }
    if (m_useTLS)
        curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    // A server that accepts and then goes quiet must not hold the caller's thread: the connect
    // (through greeting and TLS set-up) and every wait for a reply are bounded, and each ends as
    // CURLE_OPERATION_TIMEDOUT; the watch of Send bounds a stalled upload and the goodbye. The
    // connection ends inside the transfer, under these bounds, and is not kept for another.
    // No signals: the host is threaded.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, m_connectTimeout);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, m_stallTimeout);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_stallTimeout);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    return HX_OK;
}

HxResult SmtpTransfer::SetEnvelope(const MailMessage& message)
{
    CURL* h = curlOf(m_handle);
    if (const char* problem = Smtp_MailboxProblem(message.from.address, true)) {
        m_lastError = std::string("sender address ") + problem;
        return kSmtpSenderFailed;
    }
    try {
        CURLcode rc = curl_easy_setopt(h, CURLOPT_MAIL_FROM, ("<" + message.from.address + ">").c_str());
        if (rc != CURLE_OK) {
            m_lastError = curl_easy_strerror(rc);
            return kSmtpSenderFailed;
        }
    } catch (const std::exception& e) {
        m_lastError = e.what();
        return kSmtpSenderFailed;
    }

    curl_slist* list = nullptr;
    try {
        for (const auto* group : {&message.to, &message.cc, &message.bcc}) {
            for (const auto& entry : *group) {
                // A list piece that is no mailbox is kept as an entry without an address; sent
                // as RCPT TO:<> it would leave the mail half-addressed, so nothing goes out.
                const char* problem = entry.address.empty() ? "without an address"
                                                            : Smtp_MailboxProblem(entry.address, false);
                if (problem) {
                    curl_slist_free_all(list);
                    m_lastError = std::string(entry.address.empty() ? "recipient " : "recipient address ") + problem;
                    return kSmtpRecipientsFailed;
                }
                curl_slist* grown = curl_slist_append(list, ("<" + entry.address + ">").c_str());
                if (!grown) {
                    curl_slist_free_all(list);
                    m_lastError = "curl_slist_append() failed";
                    return kSmtpRecipientsFailed;
                }
                list = grown;
            }
        }
    } catch (const std::exception& e) {
        curl_slist_free_all(list);
        m_lastError = e.what();
        return kSmtpRecipientsFailed;
    }
    CURLcode rc = curl_easy_setopt(h, CURLOPT_MAIL_RCPT, list);
    curl_slist_free_all(m_recipients);
    m_recipients = list;
    if (rc != CURLE_OK) {
        m_lastError = curl_easy_strerror(rc);
        return kSmtpRecipientsFailed;
    }
    return HX_OK;
}

HxResult SmtpTransfer::BuildPayload(const MailMessage& message)
{
    try {
        m_payload.clear();
        SmtpPayload_Append(m_payload, SmtpHeader_AddressList("To", message.to));
        SmtpPayload_Append(m_payload, SmtpHeader_AddressList("Cc", message.cc));
        SmtpPayload_Append(m_payload, "Bcc:\r\n");
        SmtpPayload_Append(m_payload, SmtpHeader_Sender(message.from));
        if (!message.contentType.empty()) {
            SmtpPayload_Append(m_payload, "MIME-Version: 1.0\r\n");
            SmtpPayload_Append(m_payload, SmtpHeader_Text("Content-Type", message.contentType, false));
        }
        SmtpPayload_Append(m_payload, SmtpHeader_Text("Subject", message.subject, true) + "\r\n");
        SmtpPayload_Append(m_payload, message.body + "\r\n.\r\n");
        m_watch.reset(new SmtpWatch);
    } catch (const std::exception& e) {
        m_payload.clear();
        m_lastError = e.what();
        return kSmtpPayloadFailed;
    }
    // The watch hands the queue to libcurl through the read callback.
    m_watch->payload = &m_payload;
    m_watch->stallMs = m_stallTimeout * 1000;
    SmtpWatch_Install(curlOf(m_handle), m_watch.get());
    return HX_OK;
}

HxResult SmtpTransfer::Send(const MailMessage& message)
{
    CURL* h = curlOf(m_handle);
    if (!h) {
        m_lastError = "curl_easy_init() failed";
        return kSmtpTransferFailed;
    }
    HxResult rc = SetEnvelope(message);
    if (rc == HX_OK)
        rc = BuildPayload(message);
    if (rc != HX_OK)
        return rc;
    try {
        CURLcode res = curl_easy_perform(h);
        if (m_watch->stalled)
            res = CURLE_OPERATION_TIMEDOUT;
        if (res == CURLE_OK)
            return HX_OK;
        m_lastError = curl_easy_strerror(res);
        return SmtpTransfer_MapResult(res);
    } catch (const std::exception& e) {
        m_lastError = e.what();
        return kSmtpTransferFailed;
    }
}

void SmtpTransfer::Close()
{
    curl_slist_free_all(m_recipients);
    m_recipients = nullptr;
    if (m_handle) {
        curl_easy_cleanup(curlOf(m_handle));
        m_handle = nullptr;
    }
}

}  // namespace QNTR
