// QNTR::KP9020::CTcpClient: a synchronous IPv4 TCP client for the host: connect, send and
// receive raw bytes, close. Failures are logged on the "Halvexa" channel.
// HALVEXA_CXX_ONLY
#pragma once

#include <halvexa/export.h>

#include <cstdint>
#include <memory>

namespace boost {
namespace asio {
class io_context;
}
}  // namespace boost

namespace QNTR {
namespace KP9020 {

struct HALVEXA_API CTcpClientSocket;

// Copies share the connection: the I/O context and the socket live until the last copy is
// destroyed, and closing through one copy closes it for all.
class HALVEXA_API CTcpClient {
public:
    CTcpClient();
    CTcpClient(const CTcpClient& other);
    CTcpClient& operator=(const CTcpClient& other);
    virtual ~CTcpClient();

    // host is a dotted IPv4 address; no name is looked up.
    bool Connect(const char* host, uint16_t port);
    void Disconnect() const;
    // One receive of at most size bytes; blocks until at least one byte arrives. 0 on failure.
    uint64_t Read(uint8_t* buffer, uint64_t size) const;
    // One send; may send fewer than size bytes. 0 on failure.
    uint64_t Write(const uint8_t* buffer, uint64_t size) const;

private:
    std::shared_ptr<boost::asio::io_context> m_ioContext;
    std::shared_ptr<CTcpClientSocket> m_socket;
};

}  // namespace KP9020
}  // namespace QNTR
