#include "smtp_peer.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace hxtest {

PeerScript::PeerScript(const std::string& script, const std::vector<std::string>& extraArgs) : m_port(FreePort())
{
    std::vector<std::string> args = {"/usr/bin/python3", std::string(HALVEXA_SOURCE_DIR) + "/tests/peers/" + script,
                                     "--port", std::to_string(m_port)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    int rc = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        m_pid = -1;
        close(out[0]);
        return;
    }
    // The script prints "ready" once it listens; give a slow machine 20 s.
    std::string seen;
    pollfd pfd{out[0], POLLIN, 0};
    while (seen.find("ready\n") == std::string::npos && poll(&pfd, 1, 20000) > 0) {
        char buf[256];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            break;
        seen.append(buf, static_cast<size_t>(n));
    }
    // The read end stays open while the script runs: a late write to a closed pipe would end it.
    m_out = out[0];
    m_ready = seen.find("ready\n") != std::string::npos;
}

PeerScript::~PeerScript()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50 && waitpid(m_pid, &status, WNOHANG) == 0; ++i)
        usleep(100000);
    if (waitpid(m_pid, &status, WNOHANG) == 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &status, 0);
    }
    close(m_out);
}

SmtpPeer::SmtpPeer(const std::vector<std::string>& extraArgs) : m_script("smtp_server.py", [&] {
    std::vector<std::string> args = {"--spool", m_spool.path()};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return args;
}())
{
}

SilentSmtpPeer::SilentSmtpPeer(const std::string& phase)
    : m_script("smtp_silent_server.py", {"--log", m_dir.file("log"), "--silent-at", phase})
{
}

std::vector<std::string> SilentSmtpPeer::Log() const
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(m_dir.file("log")));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

namespace {

std::string firstValue(const std::vector<std::pair<std::string, std::string>>& headers, const std::string& name)
{
    for (const auto& h : headers)
        if (h.first == name)
            return h.second;
    return "<none>";
}

// "Name: value" or "Name:" alone for an empty value.
std::pair<std::string, std::string> nameAndValue(const std::string& rest)
{
    size_t colon = rest.find(": ");
    if (colon == std::string::npos)
        return {rest.substr(0, rest.find(':')), ""};
    return {rest.substr(0, colon), rest.substr(colon + 2)};
}

}  // namespace

std::string SmtpPeer::Mail::Header(const std::string& name) const { return firstValue(headers, name); }
std::string SmtpPeer::Mail::Decoded(const std::string& name) const { return firstValue(decoded, name); }

int SmtpPeer::ReceivedCount() const
{
    int n = 0;
    while (std::filesystem::exists(m_spool.file(std::to_string(n + 1) + ".parts")))
        ++n;
    return n;
}

SmtpPeer::Mail SmtpPeer::Received(int n) const
{
    Mail mail;
    std::string base = m_spool.file(std::to_string(n));
    if (!std::filesystem::exists(base + ".parts"))
        return mail;
    mail.present = true;
    mail.raw = ReadFile(base + ".eml");

    std::istringstream env(ReadFile(base + ".env"));
    for (std::string line; std::getline(env, line);) {
        std::string key = line.substr(0, line.find(' '));
        std::string value = line.size() > key.size() ? line.substr(key.size() + 1) : "";
        if (key == "from")
            mail.mailFrom = value;
        else if (key == "rcpt")
            mail.rcpt.push_back(value);
        else if (key == "auth")
            mail.auth = value;
        else if (key == "tls")
            mail.tls = value == "1";
    }

    std::istringstream parts(ReadFile(base + ".parts"));
    for (std::string line; std::getline(parts, line);) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        std::string rest = line.size() > key.size() ? line.substr(key.size() + 1) : "";
        if (key == "header") {
            mail.headers.push_back(nameAndValue(rest));
        } else if (key == "decoded") {
            mail.decoded.push_back(nameAndValue(rest));
        } else if (key == "defect") {
            mail.defects.push_back(rest);
        } else if (key == "address") {
            size_t tab1 = rest.find('\t'), tab2 = rest.find('\t', tab1 + 1);
            mail.addresses.push_back(
                {rest.substr(0, tab1), rest.substr(tab1 + 1, tab2 - tab1 - 1), rest.substr(tab2 + 1)});
        } else if (key == "multipart") {
            mail.multipart = rest == "1";
        } else if (key == "epilogue") {
            mail.epilogue = rest;
        } else if (key == "part") {
            int j = 0;
            Mail::Part p;
            words >> j >> p.type >> p.filename;
            p.bytes = ReadFile(base + ".part" + std::to_string(j));
            mail.parts.push_back(p);
        }
    }
    return mail;
}

}  // namespace hxtest
