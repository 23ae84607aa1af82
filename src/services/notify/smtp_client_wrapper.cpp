// The exported mail client: settings, completeness check, composition, one transfer per send.
#include <halvexa/smtp_client_wrapper.h>

#include "plat_conf.h"
#include "services/notify/mail_compose.h"

#include <cstdlib>
#include <exception>

namespace QNTR {

namespace {
// A bound in seconds from $HALVEXA_ETC/mail.conf, [smtp]; fallback when absent or not positive.
long timeoutSetting(const char* key, long fallback)
{
    try {
        auto conf = PlatConf_Get("mail.conf");
        const std::string* value = conf->Find("smtp", key);
        if (!value)
            return fallback;
        char* end = nullptr;
        long seconds = std::strtol(value->c_str(), &end, 10);
        return end != value->c_str() && *end == '\0' && seconds > 0 ? seconds : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}
}  // namespace

SMTPClientWrapper::SMTPClientWrapper() = default;
SMTPClientWrapper::SMTPClientWrapper(const SMTPClientWrapper& other) = default;
SMTPClientWrapper& SMTPClientWrapper::operator=(const SMTPClientWrapper& other) = default;
SMTPClientWrapper::~SMTPClientWrapper() = default;

void SMTPClientWrapper::SetSMTPServer(const std::string& server, int32_t port, int32_t security,
                                      const std::string& user, const std::string& password)
{
    m_server = server;
    m_port = port;
    m_security = security;
    m_user = user;
    m_password = password;
}

void SMTPClientWrapper::SetSender(const std::string& displayName, const std::string& mailbox)
{
    m_mail.from = {mailbox, displayName};
}

void SMTPClientWrapper::SetRecipient(const std::string& list) { m_mail.to = Mail_ParseAddressList(list); }
void SMTPClientWrapper::SetCarbonCopy(const std::string& list) { m_mail.cc = Mail_ParseAddressList(list); }
void SMTPClientWrapper::SetBcc(const std::string& list) { m_mail.bcc = Mail_ParseAddressList(list); }
void SMTPClientWrapper::SetSubject(const std::string& subject) { m_mail.subject = subject; }
void SMTPClientWrapper::SetMsg(const std::string& htmlText) { m_message = htmlText; }
void SMTPClientWrapper::SetBase64Images(const std::vector<std::string>& images) { m_base64Images = images; }
void SMTPClientWrapper::SetAttachedFiles(const std::vector<std::string>& paths) { m_attachedFiles = paths; }

HxResult SMTPClientWrapper::ReadyToSend() const
{
    if (m_server.empty())
        return kSmtpNoServer;
    if (m_mail.to.empty())
        return kSmtpNoRecipient;
    if (m_message.empty())
        return kSmtpNoMessage;
    return HX_OK;
}

std::string SMTPClientWrapper::composeEmailBody(const std::string& message, const std::vector<std::string>& images,
                                                const std::vector<std::string>& files) const
{
    return Mail_ComposeBody(message, images, files);
}

HxResult SMTPClientWrapper::Send()
{
    HxResult rc = ReadyToSend();
    if (rc < 0)
        return rc;
    try {
        std::vector<std::string> images;
        images.reserve(m_base64Images.size());
        for (const auto& image : m_base64Images)
            images.push_back(Mail_Wrap(image));
        m_mail.contentType = std::string("multipart/mixed; boundary=") + kMailBoundary;
        m_mail.body = composeEmailBody(m_message, images, m_attachedFiles);
    } catch (const std::exception& e) {
        // Out of memory while composing: nothing is sent.
        m_lastError = e.what();
        return kSmtpPayloadFailed;
    }

    SmtpTransfer transfer;
    transfer.SetUseTLS(m_security != 0);
    transfer.SetTimeouts(timeoutSetting("connect_timeout", kSmtpDefaultConnectTimeout),
                         timeoutSetting("stall_timeout", kSmtpDefaultStallTimeout));
    transfer.SetServer(m_server, static_cast<uint16_t>(m_port), m_user, m_password);
    rc = transfer.Send(m_mail);
    if (rc < 0)
        m_lastError = transfer.LastError();
    transfer.Close();
    return rc;
}

}  // namespace QNTR
