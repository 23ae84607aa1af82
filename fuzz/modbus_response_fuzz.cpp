// Feeds arbitrary bytes to libmbus as a device's answer, through a connected socket pair.
// Input: byte 0 picks the command (low 3 bits), byte 1 the quantity; the rest is what the device
// sends once the request has arrived, before it closes (a fresh handle's request has transaction
// id 1). Output buffers are exactly as large as the request asks for, so any write past them
// shows up under AddressSanitizer.
#include <halvexa/mbus.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

static void sendAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

static bool recvAll(int fd, uint8_t* buf, size_t size)
{
    while (size > 0) {
        ssize_t n = recv(fd, buf, size, 0);
        if (n <= 0)
            return false;
        buf += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A device answers after the request: what waits before a request is thrown away as stale.
static void device(int fd, const uint8_t* data, size_t size)
{
    uint8_t request[6 + 255];
    if (recvAll(fd, request, 6) && recvAll(fd, request + 6, request[5]))
        sendAll(fd, data, size);
    shutdown(fd, SHUT_WR);  // the device has said all it will say
}

static int runCommand(mbus* h, int which, uint16_t quantity)
{
    switch (which) {
    case 0: {
        std::vector<uint8_t> out((quantity + 7) / 8 + 0u);
        return mbus_cmd_read_coil_status(h, 1, 0, quantity, out.empty() ? nullptr : out.data());
    }
    case 1: {
        std::vector<uint16_t> out(quantity);
        return mbus_cmd_read_holding_registers(h, 1, 0, quantity, out.empty() ? nullptr : out.data());
    }
    case 2: {
        std::vector<uint8_t> out(quantity);
        uint8_t count = static_cast<uint8_t>(quantity);
        return mbus_cmd_report_slave_id(h, 1, &count, out.empty() ? nullptr : out.data());
    }
    case 3: {
        uint16_t data = quantity;
        return mbus_cmd_diagnostics(h, 1, 0, &data);
    }
    case 4:
        return mbus_cmd_force_single_coil(h, 1, quantity, 0xFF00);
    case 5:
        return mbus_cmd_preset_single_register(h, 1, 0, quantity);
    case 6: {
        std::vector<uint8_t> coils((quantity + 7) / 8 + 1u, 0xA5);
        return mbus_cmd_force_multiple_coils(h, 1, 0, quantity, coils.data());
    }
    default: {
        std::vector<uint16_t> values(quantity + 1u, 0x1234);
        return mbus_cmd_preset_multiple_registers(h, 1, 0, quantity, values.data());
    }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    std::thread answering(device, fds[1], data + 2, size - 2);

    mbus h;
    mbus_init(&h);
    h.socket = fds[0];
    h.timeout = 1;
    int r = runCommand(&h, data[0] & 7, data[1]);
    if (r < -1 || r > 1)
        std::abort();
    if (r == 0 && mbus_get_exception(&h) != 0)
        std::abort();  // a normal answer clears the stored exception code
    mbus_close(&h);  // closes fds[0]: a device still waiting for a request gives up
    answering.join();
    close(fds[1]);
    return 0;
}
