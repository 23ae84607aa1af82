// libmbus: the handle, request framing, the transaction and the commands.
#include <halvexa/mbus.h>

#include <chrono>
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

using Clock = std::chrono::steady_clock;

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
Clock::time_point deadlineIn(uint32_t timeout)
{
    if (timeout == 0)
        return Clock::time_point::max();
    return Clock::now() + std::chrono::seconds(timeout);
}

// A failed exchange leaves its connection in doubt: what the device sends after it would be taken
// for the next answer, and a partly read answer leaves the stream between two frames. The next
// request starts on a new connection. -1.
int fail(mbus* h)
{
    if (h->socket >= 0)
        h->drain = 1;
    return -1;
}

// Before a request: whatever is waiting already is stale (a late or repeated answer) and goes. A
// connection in doubt, or one the device has ended, is replaced; the new one is bounded by the
// time-out, so that a device that has gone away does not hold its caller (and the manager's lock)
// for as long as the system keeps trying to connect. 0, or -1 when no connection came.
int prepare(mbus* h)
{
    if (h->socket >= 0 && !h->drain && mbus_sock_discard(h->socket) != 0)
        h->drain = 1;
    if (!h->drain)
        return 0;
    mbus_sock_close(h->socket);
    h->socket = mbus_sock_connect_within(h->host, h->port, h->timeout);
    if (h->socket < 0)
        return -1;  // the flag stays: the next request tries again
    h->drain = 0;
    return 0;
}

// Reads one answer frame into the frame buffer; *body gets its length byte. 0 or -1.
int readAnswer(mbus* h, Clock::time_point deadline, int* body)
{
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

// Sends the request whose PDU (unit, function, data) is n bytes long and reads its answer into
// the frame. On 0, *body holds the answer's length byte: the bytes from the unit id on.
// The time-out bounds each wait and also the whole answer: a device that trickles its answer a
// byte at a time would otherwise hold its caller (and the manager's lock) for as many waits as
// the answer has bytes. Every request has a transaction id of its own, and the answer must carry
// it: an answer to an earlier request that comes late, or a second copy of one, arrives in good
// order and would otherwise be taken for this request's.
int transaction(mbus* h, int n, int* body)
{
    if (prepare(h) != 0)
        return -1;
    uint16_t id = ++h->transaction;
    put16(h->frame, id);
    std::memset(h->frame + 2, 0, MBAP_SIZE - 2);
    h->frame[OFF_LENGTH_LOW] = static_cast<uint8_t>(n);
    if (mbus_sock_write(h->socket, h->frame, n + MBAP_SIZE, h->timeout) != n + MBAP_SIZE) {
        MBUS_ERROR("mbus_sock_write(): can't write request");
        return fail(h);
    }
    auto deadline = deadlineIn(h->timeout);
    for (;;) {
        if (readAnswer(h, deadline, body) != 0)
            return fail(h);
        if (get16(h->frame) == id)
            return 0;
        if (Clock::now() >= deadline) {
            MBUS_ERROR("mbus_sock_read(): can't read response header");
            return fail(h);
        }
    }
}

// 0 normal answer to fc, 1 exception answer (code stored), -1 anything else.
int checkResponse(mbus* h, uint8_t unit, uint8_t fc, int body)
{
    if (h->frame[OFF_UNIT] != unit)
        return fail(h);
    uint8_t got = h->frame[OFF_FUNCTION];
    if (got == fc) {
        h->exception = 0;
        return 0;
    }
    if (got == (fc | 0x80) && body >= 3) {
        h->exception = h->frame[OFF_DATA];
        return 1;
    }
    return fail(h);
}

// Transaction and check together: 0, 1 or -1 as the commands return them.
int exchange(mbus* h, uint8_t unit, uint8_t fc, int n, int* body)
{
    if (transaction(h, n, body) != 0)
        return -1;
    return checkResponse(h, unit, fc, *body);
}

// A read answer of command: byte count, then that many bytes. The count must lie in least..most
// (at least 1) and must have arrived; a read of a quantity asks for one count exactly, since a
// shorter one would leave the rest of the caller's output as it was. The count, or -1.
int readCount(mbus* h, const char* command, int body, int least, int most)
{
    int count = body >= 3 ? h->frame[OFF_DATA] : 0;
    if (count >= 1 && count >= least && count <= most && count <= body - 3)
        return count;
    std::fprintf(stderr, "libmbus: %s(): response byte count out of range (file %s, line %d)\n", command, __FILE__,
                 __LINE__);
    return fail(h);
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
    return echoes(h, body, first, second) ? 0 : fail(h);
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
    return echoes(h, body, start, quantity) ? 0 : fail(h);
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
        h->transaction = 0;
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
    h->drain = 0;
    h->socket = mbus_sock_connect(h->host, h->port);
    return h->socket >= 0 ? 0 : -1;
}

int32_t mbus_reconnect(mbus* h)
{
    if (!valid(h) || h->socket == -1)
        return -1;
    mbus_sock_close(h->socket);
    h->drain = 0;  // nothing stale can wait on a new connection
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
    h->drain = 0;  // a closed handle does not connect again by itself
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
    int count = readCount(h, "mbus_cmd_read_coil_status", body, (quantity + 7) / 8, (quantity + 7) / 8);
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
    int count = readCount(h, "mbus_cmd_read_holding_registers", body, quantity * 2, quantity * 2);
    if (count < 0)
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
        return fail(h);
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
    int n = readCount(h, "mbus_cmd_report_slave_id", body, 1, *count);
    if (n < 0)
        return -1;
    *count = static_cast<uint8_t>(n);
    std::memcpy(out, h->frame + OFF_DATA + 1, static_cast<size_t>(n));
    return 0;
}
