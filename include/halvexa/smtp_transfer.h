// HALVEXA_CXX_ONLY
// One composed mail carried to an SMTP server over libcurl's easy interface. The mail client
// creates one SmtpTransfer per send:
//
//     SmtpTransfer t;
//     t.SetUseTLS(1);
//     t.SetServer("mail.example.com", 587, user, password);
//     HxResult rc = t.Send(message);   // rc < 0: t.LastError() says why
//     t.Close();
//
// The transfer writes the envelope and the header block itself; the body arrives finished.
#pragma once

#include <halvexa/export.h>
#include <halvexa/result.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

struct curl_slist;

namespace QNTR {

struct SmtpWatch;

// Result codes of SmtpTransfer::Send and SMTPClientWrapper::Send.
constexpr HxResult kSmtpNoServer = HX_CODE(HX_FACILITY_SMTP, 0x01);
constexpr HxResult kSmtpNoRecipient = HX_CODE(HX_FACILITY_SMTP, 0x03);
constexpr HxResult kSmtpNoMessage = HX_CODE(HX_FACILITY_SMTP, 0x04);
constexpr HxResult kSmtpTransferFailed = HX_CODE(HX_FACILITY_SMTP, 0x05);
constexpr HxResult kSmtpLoginDenied = HX_CODE(HX_FACILITY_SMTP, 0x06);
constexpr HxResult kSmtpUnreachable = HX_CODE(HX_FACILITY_SMTP, 0x07);  // name not resolved, or no TLS offered
constexpr HxResult kSmtpPayloadFailed = HX_CODE(HX_FACILITY_SMTP, 0x08);
constexpr HxResult kSmtpRecipientsFailed = HX_CODE(HX_FACILITY_SMTP, 0x09);
constexpr HxResult kSmtpSenderFailed = HX_CODE(HX_FACILITY_SMTP, 0x0A);
constexpr HxResult kSmtpTimedOut = HX_CODE(HX_FACILITY_SMTP, 0x0B);

// Default bounds of a transfer, in seconds: reaching the server, and a server that stops
// answering or reading.
constexpr long kSmtpDefaultConnectTimeout = 30;
constexpr long kSmtpDefaultStallTimeout = 60;

struct HALVEXA_API MailAddress {
    std::string address;  // the mailbox as written inside angle brackets
    std::string name;     // display name; may be empty
};

struct HALVEXA_API MailMessage {
    std::vector<MailAddress> to;
    std::vector<MailAddress> cc;
    std::vector<MailAddress> bcc;
    MailAddress from;         // address: envelope sender; name: display name of the From line
    std::string subject;
    std::string body;         // the finished MIME body
    std::string contentType;  // empty: no MIME header lines
};

class HALVEXA_API SmtpTransfer {
public:
    SmtpTransfer();
    ~SmtpTransfer();
    SmtpTransfer(const SmtpTransfer&) = delete;
    SmtpTransfer& operator=(const SmtpTransfer&) = delete;

    // Before SetServer, which reads it: nonzero requires TLS (STARTTLS) for the whole session.
    void SetUseTLS(uint8_t flag);
    // Bounds in seconds (> 0), before SetServer (the defaults above apply otherwise): the
    // connection phase (reaching the server, greeting, TLS, login), and each wait for a reply or
    // for an upload that stopped moving. Once one is over the connection is dropped without the
    // QUIT exchange: Send returns kSmtpTimedOut within the stall time, and about a second more
    // for an upload.
    void SetTimeouts(long connectSeconds, long stallSeconds);
    // Sets the connection options; user and password go to libcurl only when one of them is
    // non-empty. Returns 0.
    HxResult SetServer(const std::string& server, uint16_t port, const std::string& user,
                       const std::string& password);
    // Envelope, header block and payload from message, then the transfer. 0 or a failure code;
    // on failure LastError() holds the reason. Refused before any traffic: a sender mailbox that
    // is empty, longer than 254 characters, or holds white space, an angle bracket or a control
    // character (kSmtpSenderFailed); a recipient without a mailbox, or one longer than 254
    // characters or holding an angle bracket or a control character (kSmtpRecipientsFailed).
    // Header lines are folded to 78 characters where they have room to fold, and never exceed
    // 998: texts that are not plain printable ASCII, or that hold a word too long for a line,
    // go out as RFC 2047 encoded words.
    HxResult Send(const MailMessage& message);
    // Releases the recipient list and the handle; safe to call more than once.
    void Close();

    const std::string& LastError() const { return m_lastError; }

private:
    HxResult SetEnvelope(const MailMessage& message);
    HxResult BuildPayload(const MailMessage& message);

    std::string m_lastError;
    std::deque<std::string> m_payload;
    uint8_t m_useTLS = 0;
    void* m_handle = nullptr;  // CURL*
    curl_slist* m_recipients = nullptr;
    long m_connectTimeout = kSmtpDefaultConnectTimeout;
    long m_stallTimeout = kSmtpDefaultStallTimeout;
    std::unique_ptr<SmtpWatch> m_watch;
};

}  // namespace QNTR
