#include "services/notify/smtp_payload.h"

#include <halvexa/smtp_transfer.h>

#include <curl/curl.h>

#include <cstring>

void SmtpPayload_Append(std::deque<std::string>& queue, const std::string& text)
{
    for (size_t at = 0; at < text.size(); at += kSmtpChunkSize)
        queue.push_back(text.substr(at, kSmtpChunkSize));
}

size_t SmtpPayload_Read(char* buffer, size_t size, size_t count, void* userp)
{
    auto* queue = static_cast<std::deque<std::string>*>(userp);
    if (!queue || queue->empty())
        return 0;
    std::string chunk = std::move(queue->front());
    queue->pop_front();
    // A chunk ends at its first zero byte, as the text it came from would.
    size_t length = strnlen(chunk.data(), chunk.size());
    if (length == 0)
        return 0;
    if (length > size * count)
        return CURL_READFUNC_ABORT;
    std::memcpy(buffer, chunk.data(), length);
    return length;
}

HxResult SmtpTransfer_MapResult(int curlCode)
{
    switch (curlCode) {
    case CURLE_OK:
        return HX_OK;
    case CURLE_LOGIN_DENIED:
        return QNTR::kSmtpLoginDenied;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_USE_SSL_FAILED:
        return QNTR::kSmtpUnreachable;
    case CURLE_OPERATION_TIMEDOUT:
        return QNTR::kSmtpTimedOut;
    default:
        return QNTR::kSmtpTransferFailed;
    }
}

std::string Smtp_HeaderText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    bool inBreak = false;
    for (char c : text) {
        bool isBreak = c == '\r' || c == '\n';
        if (isBreak && !inBreak)
            out += ' ';
        else if (!isBreak)
            out += c;
        inBreak = isBreak;
    }
    return out;
}

const char* Smtp_MailboxProblem(const std::string& mailbox, bool sender)
{
    if (sender && mailbox.empty())
        return "is empty";
    if (mailbox.size() > kSmtpMailboxMax)
        return "is longer than 254 characters";
    for (unsigned char c : mailbox) {
        bool control = c < 0x20 || c == 0x7F;
        if (control || c == '<' || c == '>' || (sender && c == ' '))
            return sender ? "holds white space, an angle bracket or a control character"
                          : "holds an angle bracket or a control character";
    }
    return nullptr;
}
