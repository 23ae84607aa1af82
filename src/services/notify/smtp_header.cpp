#include "services/notify/smtp_header.h"

#include <halvexa/encoding.h>

#include "services/notify/smtp_payload.h"

#include <algorithm>
#include <stdexcept>

namespace {

const char kCrlf[] = "\r\n";
constexpr size_t kEncodedFoldAt = 76;   // RFC 2047's line length for lines with encoded words
constexpr size_t kWordOverhead = 12;    // "=?UTF-8?B?" and "?="
constexpr size_t kWordMaxBytes = 45;    // 60 base64 characters: a word of 72, under the 75 allowed

bool isWsp(char c) { return c == ' ' || c == '\t'; }

// One header field, written unit by unit. A unit goes after its separator on the current line
// while that stays within the limit; past it, the separator becomes a line break, and the next
// line starts with the separator's white space (a blank for none). Units never break.
class Folder {
public:
    explicit Folder(const char* field) : m_out(std::string(field) + ":") {}

    void Add(const std::string& sep, const std::string& text, size_t limit = kSmtpFoldAt)
    {
        if (LineLength() + sep.size() + text.size() > limit) {
            m_out += kCrlf;
            m_lineStart = m_out.size();
            m_out += sep.empty() ? " " : sep;
        } else {
            m_out += sep;
        }
        m_out += text;
    }
    size_t LineLength() const { return m_out.size() - m_lineStart; }
    std::string Done() const { return m_out + kCrlf; }

private:
    std::string m_out;
    size_t m_lineStart = 0;
};

struct Word {
    std::string sep;   // the white space before it
    std::string text;  // white space at the end of the whole text stays with the last word
};

std::vector<Word> words(const std::string& text)
{
    std::vector<Word> out;
    size_t i = 0;
    do {
        size_t sepAt = i;
        while (i < text.size() && isWsp(text[i]))
            ++i;
        size_t wordAt = i;
        while (i < text.size() && !isWsp(text[i]))
            ++i;
        if (wordAt == i && !out.empty())
            out.back().text += text.substr(sepAt);  // no line of white space alone
        else
            out.push_back({text.substr(sepAt, wordAt - sepAt), text.substr(wordAt, i - wordAt)});
    } while (i < text.size());
    return out;
}

// Text that goes out as it is: printable ASCII and tabs, nothing a reader would take for an
// encoded word, and no word longer than a folded line holds.
bool plain(const std::string& text)
{
    size_t run = 0;
    for (unsigned char c : text) {
        if ((c < 0x20 && c != '\t') || c >= 0x7F)
            return false;
        run = isWsp(static_cast<char>(c)) ? 0 : run + 1;
        if (run > kSmtpFoldAt - 1)
            return false;
    }
    return text.find("=?") == std::string::npos;
}

void addWords(Folder& f, const std::string& sep, const std::string& text, const std::string& tail)
{
    std::vector<Word> list = words(text);
    for (size_t i = 0; i < list.size(); ++i) {
        bool last = i + 1 == list.size();
        f.Add(i == 0 ? sep + list[i].sep : list[i].sep, list[i].text + (last ? tail : ""));
    }
}

// The bytes an encoded word of at most room characters carries, in whole base64 groups.
size_t bytesFor(size_t room)
{
    return room < kWordOverhead + 4 ? 0 : std::min(kWordMaxBytes, (room - kWordOverhead) / 4 * 3);
}

// The longest piece from at of at most max bytes that ends before a UTF-8 lead byte; 0 when
// the first character does not fit. A run of stray continuation bytes is cut where it must.
size_t cut(const std::string& text, size_t at, size_t max)
{
    size_t end = std::min(text.size(), at + max);
    if (end == text.size() || max == 0)
        return end - at;
    auto continuation = [&text](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    size_t back = end;
    while (back > at && end - back < 3 && continuation(back))
        --back;
    if (continuation(back))
        return end - at;
    return back - at;
}

std::string encodedWord(const std::string& bytes)
{
    char b64[64];
    int32_t n = Base64_Encode(bytes.data(), static_cast<uint32_t>(bytes.size()), b64, sizeof b64);
    return "=?UTF-8?B?" + std::string(b64, static_cast<size_t>(n)) + "?=";
}

void addEncoded(Folder& f, const std::string& sep, const std::string& text)
{
    std::string s = sep;
    for (size_t at = 0; at < text.size(); s = " ") {
        size_t used = f.LineLength() + s.size();
        size_t n = cut(text, at, bytesFor(kEncodedFoldAt > used ? kEncodedFoldAt - used : 0));
        if (n == 0)  // not even one character fits here: the word starts the next line
            n = cut(text, at, bytesFor(kEncodedFoldAt - std::max<size_t>(s.size(), 1)));
        f.Add(s, encodedWord(text.substr(at, n)), kEncodedFoldAt);
        at += n;
    }
}

// A text as folded words, or as encoded words when it is not plain.
void addText(Folder& f, const std::string& sep, const std::string& text)
{
    if (plain(text))
        addWords(f, sep, text, "");
    else
        addEncoded(f, sep, text);
}

}  // namespace

std::string SmtpHeader_AddressList(const char* field, const std::vector<QNTR::MailAddress>& list)
{
    Folder f(field);
    for (size_t i = 0; i < list.size(); ++i) {
        const QNTR::MailAddress& entry = list[i];
        std::string comma = i + 1 < list.size() ? "," : "";
        std::string name = Smtp_HeaderText(entry.name);
        if (name.empty())
            f.Add("", entry.address + comma);
        else if (plain(name))
            addWords(f, "", name, "<" + entry.address + ">" + comma);
        else {
            addEncoded(f, "", name);
            f.Add(" ", "<" + entry.address + ">" + comma);
        }
    }
    return f.Done();
}

std::string SmtpHeader_Sender(const QNTR::MailAddress& from)
{
    Folder f("From");
    if (from.name.empty()) {
        f.Add(" ", from.address);
        return f.Done();
    }
    addText(f, " ", Smtp_HeaderText(from.name));
    f.Add(" ", "<" + from.address + ">");
    return f.Done();
}

std::string SmtpHeader_Text(const char* field, const std::string& text, bool encodable)
{
    Folder f(field);
    std::string value = Smtp_HeaderText(text);
    if (encodable) {
        addText(f, " ", value);
        return f.Done();
    }
    addWords(f, " ", value, "");
    std::string out = f.Done();
    for (size_t at = 0, end; at < out.size(); at = end + 2) {
        end = out.find(kCrlf, at);
        if (end - at > kSmtpLineMax)
            throw std::length_error(std::string(field) + " line longer than 998 characters");
    }
    return out;
}
