// Composition of a notification mail: recipient lists, base64 text and the multipart body.
#pragma once

#include <halvexa/smtp_transfer.h>

#include <string>
#include <vector>

// Every line of the body ends at this many characters.
constexpr size_t kMailLineLength = 76;
extern const char kMailBoundary[];  // "QuentarBoundary"

// Parses "Name <box@host.tld>;box2@host.tld": one entry per non-empty piece between ";",
// an entry with empty name and address for a piece that is not a mailbox.
std::vector<QNTR::MailAddress> Mail_ParseAddressList(const std::string& list);

// text cut into lines of kMailLineLength characters, each followed by CRLF, the last one too.
std::string Mail_Wrap(const std::string& text);

// RFC 4648 base64 of bytes, wrapped as Mail_Wrap does; empty for empty input.
std::string Mail_Base64(const std::string& bytes);

// The multipart body: the HTML part, one part per image (already wrapped base64), one per file
// that exists (a missing one is logged and left out), then the closing boundary.
std::string Mail_ComposeBody(const std::string& message, const std::vector<std::string>& images,
                             const std::vector<std::string>& files);
