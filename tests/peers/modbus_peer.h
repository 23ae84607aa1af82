// Starts tests/peers/modbus_server (a libmodbus server) as a child process and stops it again.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef HALVEXA_MODBUS_PEER
#error "HALVEXA_MODBUS_PEER names the modbus_server executable"
#endif

namespace hxtest {

// Runs the server in a child process tied to this object by two pipes: the child's output delivers
// the port once, and its input stays open for as long as the server should live. The constructor
// returns only after the port has been read, and the server prints it after it has begun to
// listen, so a client can connect at once. Stopping closes the input first and then reaps the
// child.
class ModbusPeer {
public:
    explicit ModbusPeer(int delayMs = 0)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        std::string delay = std::to_string(delayMs);
        m_pid = fork();
        if (m_pid < 0)
            throw std::runtime_error("fork failed");
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // Otherwise the server would hold the write end of its own input and never see end of
            // file.
            close(in[1]);
            close(out[0]);
            execl(HALVEXA_MODBUS_PEER, HALVEXA_MODBUS_PEER, "--delay-ms", delay.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        // With this end closed, a child that dies early gives fscanf end of file instead of an
        // endless wait.
        close(out[1]);
        m_stdin = in[1];
        FILE* f = fdopen(out[0], "r");
        if (!f || std::fscanf(f, "port %d", &m_port) != 1) {
            if (f)
                std::fclose(f);
            // The destructor does not run for an object whose constructor throws.
            stop();
            throw std::runtime_error("modbus_server did not start");
        }
        std::fclose(f);
    }
    ~ModbusPeer() { stop(); }
    ModbusPeer(const ModbusPeer&) = delete;
    ModbusPeer& operator=(const ModbusPeer&) = delete;

    int port() const { return m_port; }

    // Ends the server (its standard input closes) and waits for it.
    void stop()
    {
        if (m_stdin >= 0)
            close(m_stdin);
        m_stdin = -1;
        if (m_pid > 0) {
            int status = 0;
            if (waitpid(m_pid, &status, 0) < 0) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
            }
        }
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_port = 0;
};

}  // namespace hxtest
