// HALVEXA_CXX_ONLY
// The mail client the host sends notification mail with: an HTML text, JPEG snapshots handed
// over as base64 texts, and files named by path.
//
//     QNTR::SMTPClientWrapper mail;
//     mail.SetSMTPServer("mail.example.com", 587, 1, "station7", password);
//     mail.SetSender("Station 7", "station7@example.com");
//     mail.SetRecipient("Guard Desk <desk@example.com>;oncall@example.com");
//     mail.SetSubject("Motion on camera 3");
//     mail.SetMsg("<html><body>Motion at 02:14</body></html>");
//     mail.SetBase64Images({snapshotBase64});
//     HxResult rc = mail.Send();   // rc < 0: mail.LastError() says why when the transfer failed
//
// Recipient lists are separated by ";"; each entry is a bare mailbox or a display name followed
// by a mailbox in angle brackets. Each Send composes the multipart body anew and uses a fresh
// transfer, bounded by the time-outs of $HALVEXA_ETC/mail.conf.
#pragma once

#include <halvexa/export.h>
#include <halvexa/result.h>
#include <halvexa/smtp_transfer.h>

#include <cstdint>
#include <string>
#include <vector>

namespace QNTR {

class HALVEXA_API SMTPClientWrapper {
public:
    SMTPClientWrapper();
    SMTPClientWrapper(const SMTPClientWrapper& other);
    SMTPClientWrapper& operator=(const SMTPClientWrapper& other);
    ~SMTPClientWrapper();

    // security nonzero: TLS (STARTTLS) is required for the whole session.
    void SetSMTPServer(const std::string& server, int32_t port, int32_t security, const std::string& user,
                       const std::string& password);
    void SetSender(const std::string& displayName, const std::string& mailbox);
    void SetRecipient(const std::string& list);
    void SetCarbonCopy(const std::string& list);
    void SetBcc(const std::string& list);
    void SetSubject(const std::string& subject);
    void SetMsg(const std::string& htmlText);  // UTF-8
    void SetBase64Images(const std::vector<std::string>& images);
    void SetAttachedFiles(const std::vector<std::string>& paths);

    // 0 sent; kSmtpNoServer, kSmtpNoRecipient, kSmtpNoMessage for an incomplete mail (nothing
    // is sent); the transfer's codes otherwise.
    HxResult Send();

    // The reason of the last Send that failed in the transfer.
    const std::string& LastError() const { return m_lastError; }

private:
    HxResult ReadyToSend() const;
    std::string composeEmailBody(const std::string& message, const std::vector<std::string>& images,
                                 const std::vector<std::string>& files) const;

    std::string m_lastError;
    std::string m_server;
    int32_t m_port = 25;
    int32_t m_security = 0;
    std::string m_user;
    std::string m_password;
    std::string m_message;
    MailMessage m_mail;
    std::vector<std::string> m_base64Images;
    std::vector<std::string> m_attachedFiles;
};

}  // namespace QNTR
