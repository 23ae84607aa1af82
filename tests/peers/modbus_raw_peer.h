// A misbehaving Modbus TCP device on 127.0.0.1: a thread that accepts connections and serves each
// on a thread of its own, reads each request (header and the bytes its length announces) and
// answers what the test's responder says: any bytes, late, a byte at a time, nothing at all, or a
// closed connection. Requests are numbered from 0 in the order they arrive, over all connections.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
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
    // Held back until the client has moved on: until more arrives on the connection (its next
    // request) or the client closes it. However busy the machine, the answer comes after the
    // client gave up waiting for it.
    bool late = false;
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
    // Called for one request at a time (never for two at once), with the request's number.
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
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
        for (auto& c : m_connections)
            c->thread.join();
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
    // Connections accepted so far.
    int connections()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_accepted;
    }
    // Waits until count requests have arrived; false when they have not after a minute.
    bool waitForRequests(size_t count)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_changed.wait_for(g, std::chrono::minutes(1), [&] { return m_requests.size() >= count; });
    }

private:
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    // Waits for fd to become readable (or closed by the client), giving up when the peer is stopped.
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
    // Sleeps ms, or less when the peer is stopped.
    void pause(int ms)
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_changed.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
    }
    // Sends the answer as it says; false when the client is gone.
    bool answer(int fd, const RawAnswer& a)
    {
        if (a.delayMs > 0)
            pause(a.delayMs);
        if (a.late && !readable(fd))
            return false;
        if (a.gapMs <= 0)
            return a.bytes.empty() || send(fd, a.bytes.data(), a.bytes.size(), MSG_NOSIGNAL) > 0;
        for (size_t i = 0; i < a.bytes.size() && !m_stop; ++i) {
            if (i > 0)
                pause(a.gapMs);
            if (send(fd, a.bytes.data() + i, 1, MSG_NOSIGNAL) != 1)
                return false;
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
            RawAnswer a;
            {
                std::lock_guard<std::mutex> g(m_lock);
                m_requests.push_back(req);
                a = m_responder(req, static_cast<int>(m_requests.size()) - 1);
            }
            m_changed.notify_all();
            if (!answer(fd, a) || a.close)
                return;
        }
    }
    void run()
    {
        while (readable(m_listen)) {
            int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            reapFinished();
            auto c = std::make_unique<Connection>();
            Connection* raw = c.get();
            {
                std::lock_guard<std::mutex> g(m_lock);
                ++m_accepted;
            }
            c->thread = std::thread([this, fd, raw] {
                serve(fd);
                close(fd);
                raw->done = true;
            });
            m_connections.push_back(std::move(c));
        }
    }
    // A client that connects again after every failure would otherwise pile up ended threads.
    void reapFinished()
    {
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if ((*it)->done) {
                (*it)->thread.join();
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }

    Responder m_responder;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_requests;
    int m_accepted = 0;
    std::list<std::unique_ptr<Connection>> m_connections;  // touched by the accepting thread only
    std::thread m_thread;
};

}  // namespace hxtest
