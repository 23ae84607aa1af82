// mail: compose a notification mail with the library's mail client and send it.
#include <halvexa/smtp_client_wrapper.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host.h"
#include "host_args.h"

namespace {

const char kPasswordVariable[] = "HALVEXA_SMTP_PASSWORD";

struct MailOptions {
    std::string server, user, sender, senderName, to, cc, bcc, subject, htmlFile;
    long port = 25;
    long security = 0;
    bool passwordFromStdin = false;
    std::string stdinPassword;  // read while the arguments are checked
    std::vector<std::string> images, attachments;
    std::vector<std::string> imageTexts;  // each image's base64 text in one line
};
MailOptions g_options;

bool readText(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    *text = out.str();
    return true;
}

// An image file holds base64 text, perhaps wrapped (as base64(1) writes it): the library
// expects it in one line.
std::string oneLine(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            out += c;
    return out;
}

// Base64 text: groups of four from the alphabet, the last one padded with at most two '='.
bool isBase64(const std::string& text)
{
    if (text.empty() || text.size() % 4 != 0)
        return false;
    const size_t padding = text.size() - text.find_last_not_of('=') - 1;
    if (padding > 2)
        return false;
    for (size_t i = 0; i + padding < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '/')
            return false;
    }
    return true;
}

// A JPEG file itself would go out as a part that no reader can show: the image files must hold
// base64 text, and are read here, before anything else runs.
std::string checkImages()
{
    for (const auto& path : g_options.images) {
        std::string text;
        if (!readText(path, &text))
            return "--image " + path + ": cannot be read";
        text = oneLine(text);
        if (!isBase64(text))
            return "--image " + path + ": not base64 text (encode the JPEG first: base64 FILE > FILE.b64)";
        g_options.imageTexts.push_back(text);
    }
    return "";
}

// The password of --password-stdin, the first line of standard input. None at all (standard
// input closed or empty) would log in with an empty password.
std::string readPassword()
{
    if (!g_options.passwordFromStdin)
        return "";
    std::string& line = g_options.stdinPassword;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line.empty() ? "--password-stdin: standard input holds no password" : "";
}

void declareMail(HostArgs& args)
{
    MailOptions& o = g_options;
    args.Text("--server", &o.server).Required()
        .Number("--port", 1, 65535, &o.port)
        .Number("--security", 0, 1, &o.security)
        .Text("--user", &o.user)
        .Flag("--password-stdin", &o.passwordFromStdin)
        .Refused("--password", "no password on the command line; set HALVEXA_SMTP_PASSWORD or use --password-stdin")
        .Text("--sender", &o.sender).Required()
        .Text("--sender-name", &o.senderName)
        .Text("--to", &o.to).Required()
        .Text("--cc", &o.cc)
        .Text("--bcc", &o.bcc)
        .Text("--subject", &o.subject)
        .File("--html", &o.htmlFile).Required()
        .Files("--image", &o.images)
        .Files("--attach", &o.attachments)
        .Check(checkImages)
        .Check(readPassword);
}

std::string password(const MailOptions& o)
{
    if (o.passwordFromStdin)
        return o.stdinPassword;
    const char* env = std::getenv(kPasswordVariable);
    return env ? env : "";
}

int runMail(HostContext&)
{
    const MailOptions& o = g_options;
    // The files exist (the arguments were checked); one that cannot be read stops the mail
    // before it leaves, so that nothing goes out without a part it was meant to carry.
    std::string html;
    if (!readText(o.htmlFile, &html))
        return Host_FailText("cannot read " + o.htmlFile);
    for (const auto& path : o.attachments) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return Host_FailText("cannot read " + path);
    }

    QNTR::SMTPClientWrapper mail;
    mail.SetSMTPServer(o.server, static_cast<int32_t>(o.port), static_cast<int32_t>(o.security), o.user, password(o));
    mail.SetSender(o.senderName, o.sender);
    mail.SetRecipient(o.to);
    mail.SetCarbonCopy(o.cc);
    mail.SetBcc(o.bcc);
    mail.SetSubject(o.subject);
    mail.SetMsg(html);
    mail.SetBase64Images(o.imageTexts);
    mail.SetAttachedFiles(o.attachments);
    HxResult rc = mail.Send();
    if (rc < 0)  // the transfer's own text, when there is one, says more than the code's
        return Host_Fail("mail not sent", rc, mail.LastError());
    std::printf("mail sent\n");
    return 0;
}

}  // namespace

HOST_COMMAND(mail, "mail", "send a notification mail through an SMTP server",
             "--server HOST [--port N] [--security 0|1] [--user NAME] [--password-stdin] --sender ADDR "
             "[--sender-name TEXT] --to LIST [--cc LIST] [--bcc LIST] [--subject TEXT] --html FILE "
             "[--image FILE]... [--attach FILE]...",
             "  --server HOST       SMTP server (name or address; required)\n"
             "  --port N            port, 1..65535 (default 25)\n"
             "  --security 0|1      1: STARTTLS required, certificate and host name verified\n"
             "  --user NAME         login; the password comes from $HALVEXA_SMTP_PASSWORD\n"
             "  --password-stdin    ... or from the first line of standard input, which must hold one\n"
             "  --sender ADDR       envelope sender and From address (required)\n"
             "  --sender-name TEXT  display name of the From line\n"
             "  --to LIST           recipients: \"Name <a@b.c>;d@e.f\" (required); a piece that is no\n"
             "                      mailbox stops the mail before it leaves\n"
             "  --cc LIST, --bcc LIST\n"
             "  --subject TEXT\n"
             "  --html FILE         the message text (HTML, UTF-8; required)\n"
             "  --image FILE        a JPEG snapshot as base64 text (repeatable); a file that is not\n"
             "                      base64 text is refused: encode a JPEG first (base64 FILE)\n"
             "  --attach FILE       a file to attach (repeatable)\n"
             "Every FILE must exist. Time-outs: $HALVEXA_ETC/mail.conf, [smtp] connect_timeout,\n"
             "stall_timeout (seconds). Exits 1 when the mail was not sent.\n",
             declareMail, runMail);
