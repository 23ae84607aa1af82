// The header lines of a mail, each folded so that every server takes it (RFC 5322): a line ends
// by 78 characters where it has room to fold, and never beyond 998. Address lists fold between
// their entries, texts at their white space; a text that is not plain printable ASCII, or holds
// a word too long for a line, goes out as encoded words (RFC 2047, UTF-8 in base64) of whole
// characters, one line each at most. A line that stays short is written as it always was.
#pragma once

#include <halvexa/smtp_transfer.h>

#include <string>
#include <vector>

constexpr size_t kSmtpFoldAt = 78;
constexpr size_t kSmtpLineMax = 998;

// "To:a@b.c,Name<d@e.f>\r\n": no blank after the colon or before a bracket. A name that goes out
// encoded is followed by a blank.
std::string SmtpHeader_AddressList(const char* field, const std::vector<QNTR::MailAddress>& list);

// "From: Name <a@b.c>\r\n", or "From: a@b.c\r\n" without a name.
std::string SmtpHeader_Sender(const QNTR::MailAddress& from);

// "Subject: text\r\n". encodable false keeps the text as it is, folded at its white space only
// (a structured value such as a content type); one that cannot fold into lines of 998 characters
// then throws std::length_error.
std::string SmtpHeader_Text(const char* field, const std::string& text, bool encodable);
