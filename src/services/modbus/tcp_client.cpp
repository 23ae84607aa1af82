// The host's TCP client on Boost.Asio.
#include <halvexa/tcp_client.h>

#include <boost/asio.hpp>

#include <cstdint>
#include <exception>

#include "common/log/log_channel.h"

// The host's filter sees these messages as coming from "TCPClient".
#define TCP_LOG(...) LogChannel_Log(&g_logHalvexa, HX_LOG_FAILURE, "TCPClient", __LINE__, __VA_ARGS__)

namespace QNTR {
namespace KP9020 {

// The socket keeps its I/O context alive: it must be destroyed before the context is.
struct CTcpClientSocket {
    explicit CTcpClientSocket(std::shared_ptr<boost::asio::io_context> ctx) : context(std::move(ctx)), socket(*context) {}
    // Members are built in declaration order and destroyed in reverse, so the context exists
    // before the socket is made from it and outlasts it.
    std::shared_ptr<boost::asio::io_context> context;
    boost::asio::ip::tcp::socket socket;
};

static const char kConnect[] = "QNTR::KP9020::CTcpClient::Connect";
static const char kDisconnect[] = "QNTR::KP9020::CTcpClient::Disconnect";
static const char kRead[] = "QNTR::KP9020::CTcpClient::Read";
static const char kWrite[] = "QNTR::KP9020::CTcpClient::Write";

CTcpClient::CTcpClient() = default;
// Copying shares the socket and context pointers rather than opening a second connection, so a
// Disconnect through one copy closes the socket for the others too.
CTcpClient::CTcpClient(const CTcpClient& other) = default;
CTcpClient& CTcpClient::operator=(const CTcpClient& other) = default;

CTcpClient::~CTcpClient()
{
    m_socket.reset();
    m_ioContext.reset();
}

bool CTcpClient::Connect(const char* host, uint16_t port)
{
    if (!host)
        return false;
    try {
        if (!m_ioContext)
            m_ioContext = std::make_shared<boost::asio::io_context>();
        // Both objects are kept after a disconnect or a failed attempt, and a later call reuses
        // them.
        if (!m_socket)
            m_socket = std::make_shared<CTcpClientSocket>(m_ioContext);
        // Only a dotted IPv4 address is accepted: "localhost" makes make_address_v4 throw, which
        // ends in the log line below and false.
        boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address_v4(host), port);
        boost::system::error_code ec;
        // Asio opens a closed socket by itself here, so connecting again after Disconnect works.
        // The call blocks until the attempt ends.
        m_socket->socket.connect(endpoint, ec);
        if (!ec)
            return true;
        TCP_LOG("%s Asio socket connect failed: %d", kConnect, ec.value());
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::exception& e) {
        TCP_LOG("%s Asio socket exception: %s", kConnect, e.what());
    }
    return false;
}

void CTcpClient::Disconnect() const
{
    if (!m_socket)
        return;
    try {
        boost::system::error_code ec;
        // The socket object stays in m_socket, so a later Read or Write passes the null check and
        // fails with an Asio error instead.
        m_socket->socket.close(ec);
        if (ec)
            TCP_LOG("%s Asio socket close failed: %d", kDisconnect, ec.value());
    } catch (const std::exception& e) {
        TCP_LOG("%s Asio socket exception: %s", kDisconnect, e.what());
    }
}

// The invalid-parameter message shows the pointer and the size as the int fields it names.
static void logInvalid(const char* name, const void* buffer, uint64_t size)
{
    // The casts keep the low 32 bits, so a size of 4294967301 is logged as 5.
    TCP_LOG("%s Invalid Parameters, pbyMessage: %d, zSize: %d", name,
            static_cast<int>(reinterpret_cast<uintptr_t>(buffer)), static_cast<int>(size));
}

uint64_t CTcpClient::Read(uint8_t* buffer, uint64_t size) const
{
    if (!m_socket || !buffer || size == 0) {
        logInvalid(kRead, buffer, size);
        return 0;
    }
    try {
        boost::system::error_code ec;
        // Returns once some bytes have arrived: asked for 260 with 7 waiting, it gives 7, so
        // callers must loop for a full message. A peer's orderly close arrives as an error.
        size_t n = m_socket->socket.read_some(boost::asio::buffer(buffer, static_cast<size_t>(size)), ec);
        if (!ec)
            return n;
        TCP_LOG("%s Asio socket read_some failed: %d", kRead, ec.value());
    } catch (const std::exception& e) {
        TCP_LOG("%s Asio socket exception: %s", kRead, e.what());
    }
    // Zero covers bad arguments, a closed connection and a failure alike; only the log tells them
    // apart.
    return 0;
}

uint64_t CTcpClient::Write(const uint8_t* buffer, uint64_t size) const
{
    if (!m_socket || !buffer || size == 0) {
        logInvalid(kWrite, buffer, size);
        return 0;
    }
    try {
        boost::system::error_code ec;
        // May accept fewer bytes than given; after 100 of 260, the caller must send the remaining
        // 160 from buffer + 100.
        size_t n = m_socket->socket.write_some(boost::asio::buffer(buffer, static_cast<size_t>(size)), ec);
        if (!ec)
            return n;
        TCP_LOG("%s Asio socket write_some failed: %d", kWrite, ec.value());
    } catch (const std::exception& e) {
        TCP_LOG("%s Asio socket exception: %s", kWrite, e.what());
    }
    return 0;
}

}  // namespace KP9020
}  // namespace QNTR
