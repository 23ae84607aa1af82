// The host's TCP client against an echoing peer on 127.0.0.1.
#include <gtest/gtest.h>
#include <halvexa/tcp_client.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "support/test_support.h"

using QNTR::KP9020::CTcpClient;

namespace {

// Accepts one connection and sends back what it receives until the client closes.
class EchoPeer {
public:
    EchoPeer()
    {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(m_listen, 1);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] {
            int fd = accept(m_listen, nullptr, nullptr);
            char buf[256];
            ssize_t n;
            while (fd >= 0 && (n = recv(fd, buf, sizeof buf, 0)) > 0)
                send(fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
            if (fd >= 0)
                close(fd);
        });
    }
    ~EchoPeer()
    {
        shutdown(m_listen, SHUT_RDWR);  // ends an accept that never got a client
        m_thread.join();
        close(m_listen);
    }
    uint16_t port() const { return static_cast<uint16_t>(m_port); }

private:
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
};

TEST(TcpClient, ConnectWriteReadDisconnect)
{
    hxtest::LogCapture log;
    EchoPeer peer;
    CTcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", peer.port()));
    const uint8_t msg[] = {0, 1, 2, 0xFF, 'x'};
    EXPECT_EQ(client.Write(msg, sizeof msg), sizeof msg);
    uint8_t got[16] = {};
    uint64_t n = 0;
    while (n < sizeof msg) {
        uint64_t r = client.Read(got + n, sizeof got - n);
        ASSERT_GT(r, 0u);
        n += r;
    }
    EXPECT_EQ(std::memcmp(got, msg, sizeof msg), 0);
    client.Disconnect();
    EXPECT_EQ(client.Read(got, sizeof got), 0u);
    EXPECT_EQ(log.host.Count("QNTR::KP9020::CTcpClient::Read Asio socket read_some failed: "), 1u);
}

TEST(TcpClient, FailuresAreLoggedAndReturnNothing)
{
    hxtest::LogCapture log;
    CTcpClient client;
    client.Disconnect();  // nothing to close
    uint8_t buf[4];
    EXPECT_EQ(client.Read(buf, sizeof buf), 0u);
    EXPECT_EQ(log.host.Count("QNTR::KP9020::CTcpClient::Read Invalid Parameters, pbyMessage: "), 1u);
    EXPECT_EQ(client.Write(buf, 0), 0u);
    EXPECT_EQ(log.host.Count("QNTR::KP9020::CTcpClient::Write Invalid Parameters, pbyMessage: "), 1u);

    EXPECT_FALSE(client.Connect(nullptr, 1));
    EXPECT_FALSE(client.Connect("localhost", 1));  // no name lookup
    EXPECT_EQ(log.host.Count("QNTR::KP9020::CTcpClient::Connect Asio socket exception: "), 1u);
    int port = hxtest::FreePort();
    EXPECT_FALSE(client.Connect("127.0.0.1", static_cast<uint16_t>(port)));
    EXPECT_EQ(log.host.Count("QNTR::KP9020::CTcpClient::Connect Asio socket connect failed: 111"), 1u);
    for (const auto& f : log.host.filtered)
        EXPECT_EQ(f.file, "TCPClient");
    EXPECT_EQ(log.host.filtered.size(), log.host.written.size());
}

TEST(TcpClient, CopiesShareTheConnection)
{
    EchoPeer peer;
    auto* first = new CTcpClient;
    ASSERT_TRUE(first->Connect("127.0.0.1", peer.port()));
    CTcpClient second(*first);
    CTcpClient third;
    third = second;
    delete first;  // the copies still hold the socket
    const uint8_t msg[] = {'o', 'k'};
    EXPECT_EQ(third.Write(msg, sizeof msg), sizeof msg);
    uint8_t got[2] = {};
    EXPECT_EQ(second.Read(got, 1) + second.Read(got + 1, 1), 2u);
    EXPECT_EQ(std::memcmp(got, msg, 2), 0);
    second.Disconnect();
}

}  // namespace
