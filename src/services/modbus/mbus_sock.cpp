// Socket layer of libmbus.
#include "services/modbus/mbus_sock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#define MBUS_SOCK_ERROR(what) std::fprintf(stderr, "libmbus: " what " (file %s, line %d)\n", __FILE__, __LINE__)

using Clock = std::chrono::steady_clock;

// More than any answer a request of this library can bring: what was waiting is stale.
constexpr int DISCARD_LIMIT = 64 * 1024;

// Waits until sock can be read (or written), or shows an error. poll rather than select: a
// host process may hold more descriptors than an fd_set can name. 1 ready, 0 timed out, -1 failed.
static int waitSocket(int sock, int ms, bool forWrite)
{
    pollfd p{};
    p.fd = sock;
    p.events = forWrite ? POLLOUT : POLLIN;
    int r;
    do {
        r = poll(&p, 1, ms);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The wait before one partial transfer: the per-wait time-out, cut to what is left until the
// deadline; 0 once the deadline has passed (a look at what has arrived, no wait).
static int waitMs(uint32_t timeout, Clock::time_point deadline)
{
    int ms = timeout > static_cast<uint32_t>(INT_MAX / 1000) ? INT_MAX : static_cast<int>(timeout * 1000);
    if (deadline == Clock::time_point::max())
        return ms;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, ms));
}

static int transfer(int sock, uint8_t* buf, int len, uint32_t timeout, bool forWrite, Clock::time_point deadline)
{
    if (len < 1)
        return 0;
    if (sock < 0)
        return -1;
    int done = 0;
    while (done < len) {
        if (timeout != 0) {
            // Past the deadline only what has arrived already is taken: a caller that ran late
            // must not call an answer that came in time a time-out.
            int w = waitSocket(sock, waitMs(timeout, deadline), forWrite);
            if (w < 0)
                return -1;
            if (w == 0)
                break;
        }
        // MSG_NOSIGNAL: a peer that closed must give an error here, not end the host with SIGPIPE.
        ssize_t n = forWrite ? send(sock, buf + done, static_cast<size_t>(len - done), MSG_NOSIGNAL)
                             : recv(sock, buf + done, static_cast<size_t>(len - done), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<int>(n);
    }
    return done;
}

int mbus_sock_read(int sock, uint8_t* buf, int len, uint32_t timeout)
{
    return transfer(sock, buf, len, timeout, false, Clock::time_point::max());
}

int mbus_sock_read_by(int sock, uint8_t* buf, int len, uint32_t timeout, std::chrono::steady_clock::time_point deadline)
{
    return transfer(sock, buf, len, timeout, false, deadline);
}

int mbus_sock_write(int sock, const uint8_t* buf, int len, uint32_t timeout)
{
    return transfer(sock, const_cast<uint8_t*>(buf), len, timeout, true, Clock::time_point::max());
}

int mbus_sock_discard(int sock)
{
    uint8_t scratch[256];
    for (int taken = 0; taken < DISCARD_LIMIT;) {
        ssize_t n = recv(sock, scratch, sizeof scratch, MSG_DONTWAIT);
        if (n > 0) {
            taken += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? 0 : -1;
    }
    return -1;  // a device that keeps sending while nothing was asked is not to be trusted
}

void mbus_sock_close(int sock)
{
    if (sock >= 0)
        close(sock);
}

// The IPv4 address of host: dotted text as it is, else the first address of a lookup.
// getaddrinfo rather than gethostbyname: several threads may connect at once.
static bool resolve(const char* host, in_addr* out)
{
    if (inet_pton(AF_INET, host, out) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) {
        MBUS_SOCK_ERROR("gethostbyname(): can't understand specified address");
        return false;
    }
    bool ok = list->ai_family == AF_INET && list->ai_addrlen >= sizeof(sockaddr_in);
    if (ok)
        *out = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr;
    else
        MBUS_SOCK_ERROR("gethostbyname(): illegal address");
    freeaddrinfo(list);
    return ok;
}

// Connects sock to addr, waiting at most timeout seconds (0: as long as connect takes).
static bool connectWithin(int sock, const sockaddr_in& addr, uint32_t timeout)
{
    const sockaddr* to = reinterpret_cast<const sockaddr*>(&addr);
    if (timeout == 0)
        return connect(sock, to, sizeof addr) == 0;
    int flags = fcntl(sock, F_GETFL);
    if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) != 0)
        return false;
    bool ok = connect(sock, to, sizeof addr) == 0;
    if (!ok && errno == EINPROGRESS && waitSocket(sock, waitMs(timeout, Clock::time_point::max()), true) == 1) {
        int err = 0;
        socklen_t len = sizeof err;
        ok = getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    // Reads and writes wait in poll and then block, as on a socket connected the plain way.
    return ok && fcntl(sock, F_SETFL, flags) == 0;
}

int mbus_sock_connect(const char* host, uint16_t port) { return mbus_sock_connect_within(host, port, 0); }

int mbus_sock_connect_within(const char* host, uint16_t port, uint32_t timeout)
{
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        MBUS_SOCK_ERROR("socket(): unable to create socket");
        return -1;
    }
    int on = 1;
    if (setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        MBUS_SOCK_ERROR("setsockopt(): can't set SO_REUSEADDR flag");
        close(sock);
        return -1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (!resolve(host, &addr.sin_addr)) {
        close(sock);
        return -1;
    }
    if (!connectWithin(sock, addr, timeout)) {
        MBUS_SOCK_ERROR("connect(): unable to connect to specified address");
        close(sock);
        return -1;
    }
    return sock;
}
