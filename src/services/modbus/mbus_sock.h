// Socket layer of libmbus: blocking IPv4 TCP sockets with per-call waits.
#pragma once

#include <chrono>
#include <cstdint>

// A connected socket to host:port (dotted IPv4 text, else a name looked up for IPv4), or -1.
int mbus_sock_connect(const char* host, uint16_t port);
// As mbus_sock_connect, giving up after timeout seconds (0: no limit).
int mbus_sock_connect_within(const char* host, uint16_t port, uint32_t timeout);
void mbus_sock_close(int sock);
// Reads and throws away what is waiting on sock, without waiting for more. 0 when nothing more
// is waiting; -1 when the connection has ended or failed, or the peer keeps sending.
int mbus_sock_discard(int sock);

// Transfer len bytes, waiting up to timeout seconds before each partial transfer (0: no wait,
// the call blocks). The count transferred when the peer stops, closes or the wait expires;
// -1 when a call failed.
int mbus_sock_read(int sock, uint8_t* buf, int len, uint32_t timeout);
int mbus_sock_write(int sock, const uint8_t* buf, int len, uint32_t timeout);
// As mbus_sock_read, and no wait reaches past deadline: a peer that trickles its bytes, each
// within the time-out, is still given up on when the deadline comes (only with a timeout).
int mbus_sock_read_by(int sock, uint8_t* buf, int len, uint32_t timeout, std::chrono::steady_clock::time_point deadline);
