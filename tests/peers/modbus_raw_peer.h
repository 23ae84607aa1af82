// A misbehaving Modbus TCP device on 127.0.0.1: a thread that accepts connections, reads each
// request (header and the bytes its length announces) and answers what the test's responder
// says: any bytes, late, a byte at a time, nothing at all, or a closed connection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace hxtest {

struct RawAnswer {
    std::string bytes;  // sent as they are; empty sends nothing
    int delayMs = 0;    // before sending
    bool close = false; // close the connection after sending
    int gapMs = 0;      // above 0: the bytes go one at a time, this long apart
};

// A normal answer frame: transaction id copied from the request, the body's length, the body.
inline std::string ModbusFrame(const std::string& request, const std::string& body)
{
    std::string f = request.substr(0, 4);
    f.push_back(static_cast<char>(body.size() >> 8));
    f.push_back(static_cast<char>(body.size() & 0xff));
    return f + body;
}

class RawModbusPeer {
public:
    using Responder = std::function<RawAnswer(const std::string& request, int index)>;

    explicit RawModbusPeer(Responder responder) : m_responder(std::move(responder))
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(m_listen, 8) != 0 || getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("raw peer: cannot listen");
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~RawModbusPeer()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }
    RawModbusPeer(const RawModbusPeer&) = delete;
    RawModbusPeer& operator=(const RawModbusPeer&) = delete;

    int port() const { return m_port; }
    // Every request received so far, in order.
    std::vector<std::string> requests()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_requests;
    }

private:
    // Waits for fd to become readable, giving up when the peer is stopped.
    bool readable(int fd)
    {
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }
    bool readAll(int fd, char* buf, size_t n)
    {
        size_t done = 0;
        while (done < n) {
            if (!readable(fd))
                return false;
            ssize_t r = recv(fd, buf + done, n - done, 0);
            if (r <= 0)
                return false;
            done += static_cast<size_t>(r);
        }
        return true;
    }
    void serve(int fd)
    {
        for (;;) {
            char head[6];
            if (!readAll(fd, head, sizeof head))
                return;
            std::string req(head, sizeof head);
            std::string body(static_cast<uint8_t>(head[5]), '\0');
            if (!body.empty() && !readAll(fd, &body[0], body.size()))
                return;
            req += body;
            int index;
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_requests.push_back(req);
                index = static_cast<int>(m_requests.size()) - 1;
            }
            RawAnswer a = m_responder(req, index);
            for (int waited = 0; waited < a.delayMs && !m_stop; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (a.gapMs > 0) {
                for (size_t i = 0; i < a.bytes.size() && !m_stop; ++i) {
                    if (i > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(a.gapMs));
                    send(fd, a.bytes.data() + i, 1, MSG_NOSIGNAL);
                }
            } else if (!a.bytes.empty()) {
                send(fd, a.bytes.data(), a.bytes.size(), MSG_NOSIGNAL);
            }
            if (a.close)
                return;
        }
    }
    void run()
    {
        while (readable(m_listen)) {
            int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            serve(fd);
            close(fd);
        }
    }

    Responder m_responder;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}  // namespace hxtest
