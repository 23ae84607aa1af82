// The SMTP transfer: connection options, envelope, header block and the payload upload.
#include <halvexa/smtp_transfer.h>

#include "services/notify/smtp_payload.h"

#include <curl/curl.h>
#include <sys/socket.h>

#include <exception>
#include <new>

namespace QNTR {

namespace {
const char kCrlf[] = "\r\n";

CURL* curlOf(void* handle) { return static_cast<CURL*>(handle); }

// "To:a@b.c,Name<d@e.f>\r\n": no blank after the colon or before a bracket, as the header
// lines were always written.
std::string addressLine(const char* field, const std::vector<MailAddress>& list)
{
    std::string line = std::string(field) + ":";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i)
            line += ",";
        if (list[i].name.empty())
            line += list[i].address;
        else
            line += Smtp_HeaderText(list[i].name) + "<" + list[i].address + ">";
    }
    return line + kCrlf;
}

// libcurl keeps the connection after a time-out and says QUIT on it when the handle is
// released, then waits for the answer as long as for any other: a server that went quiet would
// hold the caller for a second stall bound. Shut down, the connection ends at once.
void dropQuietConnection(CURL* h)
{
    curl_socket_t fd = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &fd) == CURLE_OK && fd != CURL_SOCKET_BAD)
        shutdown(fd, SHUT_RDWR);
}

std::string senderLine(const MailAddress& from)
{
    if (from.name.empty())
        return "From: " + from.address + kCrlf;
    return "From: " + Smtp_HeaderText(from.name) + " <" + from.address + ">" + kCrlf;
}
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
    // (through greeting and TLS set-up), every wait for a reply and a stalled upload are
    // bounded, and each ends as CURLE_OPERATION_TIMEDOUT. No signals: the host is threaded.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, m_connectTimeout);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, m_stallTimeout);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, m_stallTimeout);
    return HX_OK;
}

HxResult SmtpTransfer::SetEnvelope(const MailMessage& message)
{
    CURL* h = curlOf(m_handle);
    // An address goes into MAIL FROM, RCPT TO and the header lines: a line break in it would
    // add a command or a header of the caller's choosing.
    if (Smtp_HasLineBreak(message.from.address)) {
        m_lastError = "sender address holds a line break";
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
                if (Smtp_HasLineBreak(entry.address)) {
                    curl_slist_free_all(list);
                    m_lastError = "recipient address holds a line break";
                    return kSmtpRecipientsFailed;
                }
                // A list piece that is no mailbox is kept as an entry without an address; sent
                // as RCPT TO:<> it would leave the mail half-addressed, so nothing goes out.
                if (entry.address.empty()) {
                    curl_slist_free_all(list);
                    m_lastError = "recipient without an address";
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
        SmtpPayload_Append(m_payload, addressLine("To", message.to));
        SmtpPayload_Append(m_payload, addressLine("Cc", message.cc));
        SmtpPayload_Append(m_payload, std::string("Bcc:") + kCrlf);
        SmtpPayload_Append(m_payload, senderLine(message.from));
        if (!message.contentType.empty()) {
            SmtpPayload_Append(m_payload, "MIME-Version: 1.0\r\n");
            SmtpPayload_Append(m_payload, "Content-Type: " + Smtp_HeaderText(message.contentType) + kCrlf);
        }
        SmtpPayload_Append(m_payload, "Subject: " + Smtp_HeaderText(message.subject) + "\r\n\r\n");
        SmtpPayload_Append(m_payload, message.body + "\r\n.\r\n");
    } catch (const std::exception& e) {
        m_payload.clear();
        m_lastError = e.what();
        return kSmtpPayloadFailed;
    }
    CURL* h = curlOf(m_handle);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &SmtpPayload_Read);
    curl_easy_setopt(h, CURLOPT_READDATA, &m_payload);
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
        if (res == CURLE_OK)
            return HX_OK;
        if (res == CURLE_OPERATION_TIMEDOUT)
            dropQuietConnection(h);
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
