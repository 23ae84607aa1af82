#include "services/notify/mail_compose.h"

#include "common/log/log_channel.h"
#include "plat.h"
#include "services/notify/smtp_payload.h"

#include <boost/archive/iterators/base64_from_binary.hpp>
#include <boost/archive/iterators/transform_width.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

const char kMailBoundary[] = "QuentarBoundary";

namespace {

// The parsing matches each piece as a whole against
//     (.*?)\s*<(.+@.+\..+)>|(.+@.+\..+)
// where "." takes any character but a line end (LF, CR, form feed) or an angle bracket: a display
// name and a mailbox in angle brackets, or a bare mailbox. The mailbox needs an at-sign followed
// somewhere by a dot, with text on every side. The match is made in one pass over the piece
// rather than by a backtracking engine, whose cost grows with the square of a long piece.

bool isLineEnd(char c) { return c == '\n' || c == '\r' || c == '\f'; }
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDot(char c) { return !isLineEnd(c) && c != '<' && c != '>'; }

// text[from, to) as the mailbox pattern ".+@.+\..+": all of it "." characters, an at-sign after
// the first, and a dot at least two places after that at-sign and before the last character.
bool isMailbox(const std::string& text, size_t from, size_t to)
{
    if (to - from < 5 || !std::all_of(text.begin() + from, text.begin() + to, isDot))
        return false;
    size_t at = text.find('@', from + 1);
    if (at == std::string::npos || at >= to)
        return false;
    size_t dot = text.rfind('.', to - 2);
    return dot != std::string::npos && dot >= at + 2 && dot < to - 1;
}

QNTR::MailAddress parseEntry(const std::string& piece)
{
    size_t open = piece.find('<');
    if (open == std::string::npos)
        return isMailbox(piece, 0, piece.size()) ? QNTR::MailAddress{piece, ""} : QNTR::MailAddress{};
    // One bracket pair, closing the piece; the shortest name is the one before the white space.
    if (piece.back() != '>' || !isMailbox(piece, open + 1, piece.size() - 1))
        return {};
    size_t nameEnd = open;
    while (nameEnd > 0 && isSpace(piece[nameEnd - 1]))
        --nameEnd;
    if (!std::all_of(piece.begin(), piece.begin() + nameEnd, isDot))
        return {};
    return {piece.substr(open + 1, piece.size() - open - 2), piece.substr(0, nameEnd)};
}

const char kPartHead[] = "MIME-Version: 1.0\r\nContent-Transfer-Encoding: base64\r\n";

std::string boundaryLine() { return std::string("--") + kMailBoundary + "\r\n"; }

// The last component of a path as the host wrote it, with either separator.
std::string fileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool readFile(const std::string& hostPath, std::string* bytes)
{
    struct stat st {};
    if (hostPath.empty() || stat(hostPath.c_str(), &st) != 0)
        return false;
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream out;
    if (in && (out << in.rdbuf()))
        *bytes = out.str();
    return true;  // it exists; unreadable content stays empty
}

}  // namespace

std::vector<QNTR::MailAddress> Mail_ParseAddressList(const std::string& list)
{
    std::vector<QNTR::MailAddress> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            out.push_back(parseEntry(list.substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

std::string Mail_Wrap(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + (text.size() / kMailLineLength + 1) * 2);
    for (size_t at = 0; at < text.size(); at += kMailLineLength)
        out.append(text, at, kMailLineLength).append("\r\n");
    return out;
}

std::string Mail_Base64(const std::string& bytes)
{
    using namespace boost::archive::iterators;
    using Encoder = base64_from_binary<transform_width<std::string::const_iterator, 6, 8>>;
    std::string text(Encoder(bytes.begin()), Encoder(bytes.end()));
    text.append((3 - bytes.size() % 3) % 3, '=');
    return Mail_Wrap(text);
}

std::string Mail_ComposeBody(const std::string& message, const std::vector<std::string>& images,
                             const std::vector<std::string>& files)
{
    std::string body = boundaryLine() + kPartHead + "Content-Type: text/html; charset=utf-8\r\n\r\n";
    body += Mail_Base64(message) + "\r\n\r\n";

    for (size_t i = 0; i < images.size(); ++i) {
        std::string name = "\"image" + std::to_string(i + 1) + ".jpg\"";
        body += boundaryLine() + kPartHead + "Content-Type: image/jpeg; name=" + name + "\r\n" +
                "Content-Disposition: attachment; filename=" + name + "\r\n\r\n";
        body += images[i] + "\r\n\r\n";
    }

    for (const auto& path : files) {
        std::string bytes;
        if (!readFile(Plat_HostPathString(path), &bytes)) {
            LogChannel_Log(&g_logHalvexa, HX_LOG_FAILURE, "SMTPClientWrapper", __LINE__,
                           "attached file not found: %s\n", path.c_str());
            continue;
        }
        // A file name can hold a line break; it must not end the header line.
        std::string name = "\"" + Smtp_HeaderText(fileNameOf(path)) + "\"";
        body += boundaryLine() + kPartHead + "Content-Type: application/octet-stream\r\n" +
                "Content-Disposition: attachment; filename=" + name + "\r\n\r\n";
        body += Mail_Base64(bytes) + "\r\n\r\n";
    }
    return body + "--" + kMailBoundary + "--";
}
