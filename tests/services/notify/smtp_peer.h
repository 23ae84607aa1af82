// The SMTP peer of the mail tests: tests/peers/smtp_server.py under /usr/bin/python3 on a free
// port of 127.0.0.1, started by the constructor and stopped by the destructor, with its spool
// of received mail in a folder of its own.
#pragma once

#include "support/test_support.h"

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace hxtest {

class SmtpPeer {
public:
    // extraArgs: further options of the script (--tls-cert, --auth-user, --stall ...).
    explicit SmtpPeer(const std::vector<std::string>& extraArgs = {});
    ~SmtpPeer();
    SmtpPeer(const SmtpPeer&) = delete;
    SmtpPeer& operator=(const SmtpPeer&) = delete;

    bool ready() const { return m_ready; }
    int port() const { return m_port; }

    // What the server stored for mail number n (1, 2, ...).
    struct Mail {
        bool present = false;
        std::string mailFrom;
        std::vector<std::string> rcpt;
        std::string auth;                        // login, or "-"
        bool tls = false;
        std::string raw;                         // as it arrived
        std::vector<std::pair<std::string, std::string>> headers;  // top-level, in order
        bool multipart = false;
        std::string epilogue;                    // Python repr
        struct Part {
            std::string type;
            std::string filename;                // "-" when none
            std::string bytes;                   // decoded
        };
        std::vector<Part> parts;
        std::string Header(const std::string& name) const;  // first value, "<none>" if absent
    };
    Mail Received(int n) const;
    int ReceivedCount() const;

private:
    void stop();

    TempDir m_spool;
    int m_port = 0;
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_ready = false;
};

}  // namespace hxtest
