// The pieces of the SMTP transfer that need no server: the payload queue and its read callback,
// the mapping of libcurl results onto result codes, and the checks that keep caller text inside
// the header line or the command it belongs to.
#pragma once

#include <halvexa/result.h>

#include <cstddef>
#include <deque>
#include <string>

// The largest chunk the queue holds; libcurl's default upload buffer (64 KiB) takes it whole.
constexpr size_t kSmtpChunkSize = 65535;

// Cuts text into chunks of kSmtpChunkSize bytes (the last one shorter) at the back of queue.
void SmtpPayload_Append(std::deque<std::string>& queue, const std::string& text);

// libcurl's read callback: hands over the front chunk whole, 0 at the end of the queue, and
// CURL_READFUNC_ABORT for a chunk larger than the buffer offered.
size_t SmtpPayload_Read(char* buffer, size_t size, size_t count, void* queue);

// The result code of Send for a libcurl result (a CURLcode).
HxResult SmtpTransfer_MapResult(int curlCode);

// Text that goes into a header line with every run of CR and LF turned into one blank, so that
// it cannot start a header line (or an SMTP command) of its own.
std::string Smtp_HeaderText(const std::string& text);

// The longest mailbox a path holds (RFC 5321: 256 characters with the angle brackets).
constexpr size_t kSmtpMailboxMax = 254;

// Why a mailbox cannot go into the envelope as it is ("is empty", "holds ..."), or null when it
// can. An angle bracket or a control character (CR and LF among them) would end its command
// early or add one of the caller's choosing; a longer one no server takes. A sender must not be
// empty (MAIL FROM:<> is the null path of bounces) nor hold white space.
const char* Smtp_MailboxProblem(const std::string& mailbox, bool sender);
