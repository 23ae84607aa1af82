// libmbus: the handle, request framing, the transaction and the commands.
#include <halvexa/mbus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "services/modbus/mbus_sock.h"

#define MBUS_ERROR(what) std::fprintf(stderr, "libmbus: " what " (file %s, line %d)\n", __FILE__, __LINE__)

namespace {

enum : uint8_t {
    FC_READ_COILS = 1,
    FC_READ_HOLDING = 3,
    FC_WRITE_COIL = 5,
    FC_WRITE_REGISTER = 6,
    FC_DIAGNOSTICS = 8,
    FC_WRITE_COILS = 15,
    FC_WRITE_REGISTERS = 16,
    FC_REPORT_SLAVE_ID = 17,
};

// Frame offsets.
constexpr int MBAP_SIZE = 6;
constexpr int OFF_LENGTH_LOW = 5;
constexpr int OFF_UNIT = 6;
constexpr int OFF_FUNCTION = 7;
constexpr int OFF_DATA = 8;
// Unit id, function code and data must fit behind the header.
constexpr int MAX_BODY = MBUS_FRAME_SIZE - MBAP_SIZE;
constexpr int MAX_WRITE_COILS = 1968;     // 246 value bytes
constexpr int MAX_WRITE_REGISTERS = 123;  // 246 value bytes
constexpr uint8_t MAX_UNIT = 247;
constexpr int DRAIN_BYTES = 11;
constexpr uint32_t DRAIN_WAIT = 1;

bool valid(const mbus* h) { return h && h->magic == MBUS_MAGIC; }

void put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Starts a request of function fc to unit: the PDU's first two bytes.
void begin(mbus* h, uint8_t unit, uint8_t fc)
{
    h->frame[OFF_UNIT] = unit;
    h->frame[OFF_FUNCTION] = fc;
}

// The end of a read that may take at most timeout seconds from now in all (none for 0).
std::chrono::steady_clock::time_point deadlineIn(uint32_t timeout)
{
    if (timeout == 0)
        return std::chrono::steady_clock::time_point::max();
    return std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
}

// Sends the request whose PDU (unit, function, data) is n bytes long and reads the response into
// the frame. On 0, *body holds the response's length byte: the bytes from the unit id on.
// The time-out bounds each wait and also the whole answer: a device that trickles its answer a
// byte at a time would otherwise hold its caller (and the manager's lock) for as many waits as
// the answer has bytes.
int transaction(mbus* h, int n, int* body)
{
    std::memset(h->frame, 0, MBAP_SIZE);
    h->frame[OFF_LENGTH_LOW] = static_cast<uint8_t>(n);
    if (h->drain) {
        // What a failed exchange left on the socket would be taken for the next answer.
        uint8_t scratch[DRAIN_BYTES];
        mbus_sock_read_by(h->socket, scratch, DRAIN_BYTES, DRAIN_WAIT, deadlineIn(DRAIN_WAIT));
        h->drain = 0;
    }
    if (mbus_sock_write(h->socket, h->frame, n + MBAP_SIZE, h->timeout) != n + MBAP_SIZE) {
        MBUS_ERROR("mbus_sock_write(): can't write request");
        return -1;
    }
    auto deadline = deadlineIn(h->timeout);
    if (mbus_sock_read_by(h->socket, h->frame, MBAP_SIZE, h->timeout, deadline) != MBAP_SIZE) {
        MBUS_ERROR("mbus_sock_read(): can't read response header");
        return -1;
    }
    int len = h->frame[OFF_LENGTH_LOW];
    // Less than a unit id and a function code would leave the request's own bytes to be checked.
    if (len < 2 || len > MAX_BODY) {
        MBUS_ERROR("mbus_transaction(): response length out of range");
        return -1;
    }
    if (mbus_sock_read_by(h->socket, h->frame + MBAP_SIZE, len, h->timeout, deadline) != len) {
        MBUS_ERROR("mbus_sock_read(): can't read response body");
        return -1;
    }
    *body = len;
    return 0;
}

// 0 normal answer to fc, 1 exception answer (code stored), -1 anything else.
int checkResponse(mbus* h, uint8_t unit, uint8_t fc, int body)
{
    if (h->frame[OFF_UNIT] != unit)
        return -1;
    uint8_t got = h->frame[OFF_FUNCTION];
    if (got == fc) {
        h->exception = 0;
        return 0;
    }
    if (got == (fc | 0x80) && body >= 3) {
        h->exception = h->frame[OFF_DATA];
        return 1;
    }
    return -1;
}

// Transaction and check together: 0, 1 or -1 as the commands return them.
int exchange(mbus* h, uint8_t unit, uint8_t fc, int n, int* body)
{
    if (transaction(h, n, body) != 0)
        return -1;
    return checkResponse(h, unit, fc, *body);
}

// A read answer: byte count, then that many bytes. The count must be nonzero, must have arrived
// and must not exceed what was asked (the caller's buffer is sized for that). -1 or the count.
int readCount(const mbus* h, int body, int asked)
{
    if (body < 3)
        return -1;
    int count = h->frame[OFF_DATA];
    if (count == 0 || count > body - 3 || count > asked)
        return -1;
    return count;
}

// Address/value request (functions 1, 3, 5, 6, 8).
int addressValue(mbus* h, uint8_t unit, uint8_t fc, uint16_t first, uint16_t second, int* body)
{
    begin(h, unit, fc);
    put16(h->frame + OFF_DATA, first);
    put16(h->frame + OFF_DATA + 2, second);
    return exchange(h, unit, fc, 6, body);
}

// A write answer echoes the request's two words.
bool echoes(const mbus* h, int body, uint16_t first, uint16_t second)
{
    return body >= 6 && get16(h->frame + OFF_DATA) == first && get16(h->frame + OFF_DATA + 2) == second;
}

int writeEcho(mbus* h, uint8_t unit, uint8_t fc, uint16_t first, uint16_t second)
{
    if (!valid(h) || unit > MAX_UNIT)
        return -1;
    int body = 0;
    int r = addressValue(h, unit, fc, first, second, &body);
    if (r != 0)
        return r;
    return echoes(h, body, first, second) ? 0 : -1;
}

// Multiple-write request (functions 15, 16) whose values are already in place behind the header.
int writeMultiple(mbus* h, uint8_t unit, uint8_t fc, uint16_t start, uint16_t quantity, int bytes)
{
    begin(h, unit, fc);
    put16(h->frame + OFF_DATA, start);
    put16(h->frame + OFF_DATA + 2, quantity);
    h->frame[OFF_DATA + 4] = static_cast<uint8_t>(bytes);
    int body = 0;
    int r = exchange(h, unit, fc, bytes + 7, &body);
    if (r != 0)
        return r;
    return echoes(h, body, start, quantity) ? 0 : -1;
}

const char kBanner[] =
    "\n"
    " libmbus version 0.1.1\n"
    " Modbus TCP client of the Halvexa services library\n";

}  // namespace

mbus* mbus_init(mbus* h)
{
    if (!h) {
        h = static_cast<mbus*>(std::calloc(1, sizeof(mbus)));
        if (!h)
            return nullptr;
        h->flags = MBUS_FLAG_ALLOCATED;
    } else {
        h->flags = 0;
        h->exception = 0;
        h->drain = 0;
    }
    h->socket = -1;
    h->timeout = MBUS_DEFAULT_TIMEOUT;
    h->magic = MBUS_MAGIC;
    return h;
}

int32_t mbus_connect(mbus* h, const char* host, uint16_t port, uint16_t flags)
{
    if (!valid(h))
        return -1;
    if (h->socket != -1)
        return mbus_reconnect(h);
    if (!host)
        return -1;
    std::snprintf(h->host, sizeof h->host, "%s", host);
    h->port = port;
    h->flags = flags;
    h->socket = mbus_sock_connect(h->host, h->port);
    return h->socket >= 0 ? 0 : -1;
}

int32_t mbus_reconnect(mbus* h)
{
    if (!valid(h) || h->socket == -1)
        return -1;
    mbus_sock_close(h->socket);
    h->socket = mbus_sock_connect(h->host, h->port);
    return h->socket >= 0 ? 0 : -1;
}

int32_t mbus_close(mbus* h)
{
    if (!valid(h))
        return -1;
    if (h->socket != -1)
        mbus_sock_close(h->socket);
    h->socket = -1;
    if (h->flags & MBUS_FLAG_ALLOCATED) {
        h->magic = 0;
        std::free(h);
    }
    return 0;
}

int32_t mbus_is_connected(const mbus* h)
{
    if (!valid(h))
        return -1;
    return h->socket != -1 ? 1 : 0;
}

int32_t mbus_get_exception(const mbus* h) { return valid(h) ? h->exception : 255; }

const char* mbus_version(void) { return kBanner; }

int32_t mbus_cmd_read_coil_status(mbus* h, uint8_t unit, uint16_t start, uint16_t quantity, uint8_t* out)
{
    if (!valid(h) || unit < 1 || unit > MAX_UNIT || !out)
        return -1;
    int body = 0;
    int r = addressValue(h, unit, FC_READ_COILS, start, quantity, &body);
    if (r != 0)
        return r;
    int count = readCount(h, body, (quantity + 7) / 8);
    if (count < 0)
        return -1;
    std::memcpy(out, h->frame + OFF_DATA + 1, static_cast<size_t>(count));
    return 0;
}

int32_t mbus_cmd_read_holding_registers(mbus* h, uint8_t unit, uint16_t start, uint16_t quantity, uint16_t* out)
{
    if (!valid(h) || unit < 1 || unit > MAX_UNIT || !out)
        return -1;
    int body = 0;
    int r = addressValue(h, unit, FC_READ_HOLDING, start, quantity, &body);
    if (r != 0)
        return r;
    int count = readCount(h, body, quantity * 2);
    if (count < 2)
        return -1;
    for (int i = 0; i < count / 2; ++i)
        out[i] = get16(h->frame + OFF_DATA + 1 + 2 * i);
    return 0;
}

int32_t mbus_cmd_force_single_coil(mbus* h, uint8_t unit, uint16_t coil, uint16_t value)
{
    return writeEcho(h, unit, FC_WRITE_COIL, coil, value);
}

int32_t mbus_cmd_preset_single_register(mbus* h, uint8_t unit, uint16_t reg, uint16_t value)
{
    return writeEcho(h, unit, FC_WRITE_REGISTER, reg, value);
}

int32_t mbus_cmd_diagnostics(mbus* h, uint8_t unit, uint16_t subfunction, uint16_t* data)
{
    if (!valid(h) || unit < 1 || unit > MAX_UNIT || !data)
        return -1;
    int body = 0;
    int r = addressValue(h, unit, FC_DIAGNOSTICS, subfunction, *data, &body);
    if (r != 0)
        return r;
    if (body < 6 || get16(h->frame + OFF_DATA) != subfunction)
        return -1;
    *data = get16(h->frame + OFF_DATA + 2);
    return 0;
}

int32_t mbus_cmd_force_multiple_coils(mbus* h, uint8_t unit, uint16_t start, uint16_t quantity, const uint8_t* coils)
{
    if (!valid(h) || unit > MAX_UNIT || !coils || quantity < 1 || quantity > MAX_WRITE_COILS)
        return -1;
    int bytes = (quantity + 7) / 8;
    std::memcpy(h->frame + OFF_DATA + 5, coils, static_cast<size_t>(bytes));
    return writeMultiple(h, unit, FC_WRITE_COILS, start, quantity, bytes);
}

int32_t mbus_cmd_preset_multiple_registers(mbus* h, uint8_t unit, uint16_t start, uint16_t quantity,
                                           const uint16_t* values)
{
    if (!valid(h) || unit > MAX_UNIT || !values || quantity < 1 || quantity > MAX_WRITE_REGISTERS)
        return -1;
    for (int i = 0; i < quantity; ++i)
        put16(h->frame + OFF_DATA + 5 + 2 * i, values[i]);
    return writeMultiple(h, unit, FC_WRITE_REGISTERS, start, quantity, quantity * 2);
}

int32_t mbus_cmd_report_slave_id(mbus* h, uint8_t unit, uint8_t* count, uint8_t* out)
{
    if (!valid(h) || unit < 1 || unit > MAX_UNIT || !count || !out)
        return -1;
    begin(h, unit, FC_REPORT_SLAVE_ID);
    int body = 0;
    int r = exchange(h, unit, FC_REPORT_SLAVE_ID, 2, &body);
    if (r != 0)
        return r;
    int n = readCount(h, body, *count);
    if (n < 0)
        return -1;
    *count = static_cast<uint8_t>(n);
    std::memcpy(out, h->frame + OFF_DATA + 1, static_cast<size_t>(n));
    return 0;
}
