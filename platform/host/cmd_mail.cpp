// mail: compose a notification mail with the library's mail client and send it.
#include <halvexa/smtp_client_wrapper.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host.h"

namespace {

const char kPasswordVariable[] = "HALVEXA_SMTP_PASSWORD";

struct MailOptions {
    std::string server, user, sender, senderName, to, cc, bcc, subject, htmlFile;
    int port = 25;
    int security = 0;
    bool passwordFromStdin = false;
    std::vector<std::string> images, attachments;
};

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

// 0 parsed, 1 bad usage (reported).
int parse(int argc, char** argv, MailOptions* o)
{
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        if (opt == "--password-stdin") {
            o->passwordFromStdin = true;
            continue;
        }
        if (opt == "--password") {
            std::fprintf(stderr, "mail: no password on the command line; set %s or use --password-stdin\n",
                         kPasswordVariable);
            return 1;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "mail: %s needs a value\n", opt.c_str());
            return 1;
        }
        std::string value = argv[++i];
        if (opt == "--server") o->server = value;
        else if (opt == "--port") o->port = std::atoi(value.c_str());
        else if (opt == "--security") o->security = std::atoi(value.c_str());
        else if (opt == "--user") o->user = value;
        else if (opt == "--sender") o->sender = value;
        else if (opt == "--sender-name") o->senderName = value;
        else if (opt == "--to") o->to = value;
        else if (opt == "--cc") o->cc = value;
        else if (opt == "--bcc") o->bcc = value;
        else if (opt == "--subject") o->subject = value;
        else if (opt == "--html") o->htmlFile = value;
        else if (opt == "--image") o->images.push_back(value);
        else if (opt == "--attach") o->attachments.push_back(value);
        else {
            std::fprintf(stderr, "mail: unknown option %s\n", opt.c_str());
            return 1;
        }
    }
    return 0;
}

std::string password(const MailOptions& o)
{
    if (o.passwordFromStdin) {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }
    const char* env = std::getenv(kPasswordVariable);
    return env ? env : "";
}

int runMail(HostContext&, int argc, char** argv)
{
    MailOptions o;
    if (parse(argc, argv, &o) != 0)
        return 2;
    std::string html;
    if (!o.htmlFile.empty() && !readText(o.htmlFile, &html)) {
        std::fprintf(stderr, "mail: cannot read %s\n", o.htmlFile.c_str());
        return 2;
    }
    std::vector<std::string> images;
    for (const auto& path : o.images) {
        std::string text;
        if (!readText(path, &text)) {
            std::fprintf(stderr, "mail: cannot read %s\n", path.c_str());
            return 2;
        }
        images.push_back(oneLine(text));
    }

    QNTR::SMTPClientWrapper mail;
    mail.SetSMTPServer(o.server, o.port, o.security, o.user, password(o));
    mail.SetSender(o.senderName, o.sender);
    mail.SetRecipient(o.to);
    mail.SetCarbonCopy(o.cc);
    mail.SetBcc(o.bcc);
    mail.SetSubject(o.subject);
    mail.SetMsg(html);
    mail.SetBase64Images(images);
    mail.SetAttachedFiles(o.attachments);
    HxResult rc = mail.Send();
    if (rc < 0) {
        std::printf("mail not sent: 0x%08x %s\n", static_cast<unsigned>(rc), mail.LastError().c_str());
        return 1;
    }
    std::printf("mail sent\n");
    return 0;
}

}  // namespace

HOST_COMMAND(mail, "mail", "send a notification mail through an SMTP server",
             "  --server HOST       SMTP server (name or address)\n"
             "  --port N            port (default 25)\n"
             "  --security 0|1      1: STARTTLS required, certificate and host name verified\n"
             "  --user NAME         login; the password comes from $HALVEXA_SMTP_PASSWORD\n"
             "  --password-stdin    ... or from the first line of standard input\n"
             "  --sender ADDR       envelope sender and From address\n"
             "  --sender-name TEXT  display name of the From line\n"
             "  --to LIST           recipients: \"Name <a@b.c>;d@e.f\"\n"
             "  --cc LIST, --bcc LIST\n"
             "  --subject TEXT\n"
             "  --html FILE         the message text (HTML, UTF-8)\n"
             "  --image FILE        a JPEG snapshot as base64 text (repeatable)\n"
             "  --attach FILE       a file to attach (repeatable)\n"
             "Time-outs: $HALVEXA_ETC/mail.conf, [smtp] connect_timeout, stall_timeout (seconds).\n",
             runMail);
