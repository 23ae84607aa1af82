// The SMTP peers of the mail tests, each started by its constructor and stopped by its
// destructor: aiosmtpd (tests/peers/smtp_server.py) with its spool of received mail in a folder
// of its own, and a scripted server that falls silent at a chosen phase.
#pragma once

#include "support/test_support.h"

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace hxtest {

// A peer script of tests/peers/ under /usr/bin/python3, started on a free port of 127.0.0.1
// ("--port P" and args), up once it printed "ready", stopped by the destructor.
class PeerScript {
public:
    PeerScript(const std::string& script, const std::vector<std::string>& args);
    ~PeerScript();
    PeerScript(const PeerScript&) = delete;
    PeerScript& operator=(const PeerScript&) = delete;

    bool ready() const { return m_ready; }
    int port() const { return m_port; }

private:
    int m_port = 0;
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_ready = false;
};

class SmtpPeer {
public:
    // extraArgs: further options of the script (--tls-cert, --auth-user ...).
    explicit SmtpPeer(const std::vector<std::string>& extraArgs = {});

    bool ready() const { return m_script.ready(); }
    int port() const { return m_script.port(); }

    // What the server stored for mail number n (1, 2, ...).
    struct Mail {
        bool present = false;
        std::string mailFrom;
        std::vector<std::string> rcpt;
        std::string auth;                        // login, or "-"
        bool tls = false;
        std::string raw;                         // as it arrived
        std::vector<std::pair<std::string, std::string>> headers;  // top-level, in order, unfolded
        std::vector<std::pair<std::string, std::string>> decoded;  // the same as a reader shows them
        struct Address {
            std::string field, name, mailbox;
            bool operator==(const Address& o) const
            {
                return field == o.field && name == o.name && mailbox == o.mailbox;
            }
        };
        std::vector<Address> addresses;          // of every address header, in order
        std::vector<std::string> defects;        // "<Name>: <kind>"
        bool multipart = false;
        std::string epilogue;                    // Python repr
        struct Part {
            std::string type;
            std::string filename;                // "-" when none
            std::string bytes;                   // decoded
        };
        std::vector<Part> parts;
        std::string Header(const std::string& name) const;  // first value, "<none>" if absent
        std::string Decoded(const std::string& name) const;  // the same, decoded
    };
    Mail Received(int n) const;
    int ReceivedCount() const;

private:
    TempDir m_spool;
    PeerScript m_script;
};

// tests/peers/smtp_silent_server.py: an SMTP server that falls silent at one phase ("greeting",
// "ehlo", "starttls", "auth", "mail", "rcpt", "data", "upload", "dot", "quit").
class SilentSmtpPeer {
public:
    explicit SilentSmtpPeer(const std::string& phase);

    bool ready() const { return m_script.ready(); }
    int port() const { return m_script.port(); }
    // What the server saw: its command lines, "message" for a message taken whole, "closed"
    // once the client closed the connection.
    std::vector<std::string> Log() const;

private:
    TempDir m_dir;
    PeerScript m_script;
};

}  // namespace hxtest
