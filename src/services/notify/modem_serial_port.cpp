// The modem's serial port: opening and resetting the modem, and line reads and writes for gsmlib.
#include "services/notify/modem_serial_port.h"

#include <halvexa/os.h>

#include <gsmlib/gsm_util.h>

#include <atomic>
#include <ctime>

#include "plat_serial.h"
#include "services/notify/modem_serial_line.h"

using gsmlib::GsmException;

namespace QNTR {

namespace {

// Seconds a read or write waits, for every modem port at once, as gsmlib's ports have it.
std::atomic<unsigned> g_timeoutSecs{gsmlib::TIMEOUT_SECS};

// The modem's answer to a reset line must begin within this; a silent modem ends the try.
constexpr int64_t kResetAnswerMs = 2000;
constexpr int kResetAnswerLines = 5;
constexpr uint32_t kHoldOffMs[] = {400, 1000, 2000};
constexpr uint32_t kQueueSize = 1024;

int64_t NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The port's time-out counted from fromMs; -1 (none) for a time-out of 0.
int64_t PortDeadline(int64_t fromMs = NowMs())
{
    unsigned secs = g_timeoutSecs.load();
    return secs == 0 ? -1 : fromMs + static_cast<int64_t>(secs) * 1000;
}

constexpr int kTimedOut = -2;

}  // namespace

ModemSerialPort::ModemSerialPort(const std::string& device, uint32_t lineSpeed, uint32_t flowControl,
                                 uint8_t byteSize, uint8_t stopBits, int32_t parity,
                                 const std::string& initString) throw(GsmException)
    : m_device(device)
{
    // The prefix lets any port name through, COM10 and beyond included.
    const std::string path = "\\\\.\\" + device;
    try {
        if (Plat_SerialOpen(path.c_str(), &m_serial) != PLAT_ERROR_SUCCESS) {
            uint32_t err = Plat_GetLastError();
            throw GsmException("opening device '" + path + "'. Error:" + std::to_string(err), gsmlib::OSError,
                               static_cast<int>(err));
        }
        for (uint32_t holdOff : kHoldOffMs) {
            if (Reset(holdOff, lineSpeed, flowControl, byteSize, stopBits, parity, initString))
                return;
        }
        throw GsmException("reset modem failed '" + device + "'", gsmlib::OtherError);
    } catch (const GsmException&) {
        Plat_SerialClose(m_serial);
        m_serial = nullptr;
        throw;
    } catch (const std::exception& e) {
        Plat_SerialClose(m_serial);
        m_serial = nullptr;
        throw GsmException(e.what(), gsmlib::OtherError);
    }
}

ModemSerialPort::~ModemSerialPort() { Plat_SerialClose(m_serial); }

void ModemSerialPort::RaiseOs(const char* what)
{
    uint32_t err = Plat_GetLastError();
    throw GsmException(std::string(what) + " device '" + m_device + "'", gsmlib::OSError, static_cast<int>(err));
}

// One reset try: DTR dropped for the hold-off, the line and time-outs set, the modem given the
// hold-off again to come up, then ATZ and the init string, each of which must be answered.
bool ModemSerialPort::Reset(uint32_t holdOffMs, uint32_t lineSpeed, uint32_t flowControl, uint8_t byteSize,
                            uint8_t stopBits, int32_t parity, const std::string& initString)
{
    Plat_SerialFlush(m_serial);
    if (Plat_SerialSetDtr(m_serial, 0) != PLAT_ERROR_SUCCESS)
        throw GsmException("clearing DTR failed", gsmlib::OSError, static_cast<int>(Plat_GetLastError()));
    OS_Sleep(holdOffMs);
    if (Plat_SerialSetDtr(m_serial, 1) != PLAT_ERROR_SUCCESS)
        throw GsmException("setting DTR failed", gsmlib::OSError, static_cast<int>(Plat_GetLastError()));

    PlatSerialLine line;
    if (Plat_SerialGetLine(m_serial, &line) != PLAT_ERROR_SUCCESS)
        RaiseOs("GetCommState");
    line = ModemSerialLine(line, lineSpeed, flowControl, byteSize, stopBits, parity);
    if (Plat_SerialSetLine(m_serial, &line) != PLAT_ERROR_SUCCESS)
        RaiseOs("SetCommState");

    PlatSerialTimeouts timeouts;
    if (Plat_SerialGetTimeouts(m_serial, &timeouts) != PLAT_ERROR_SUCCESS)
        RaiseOs("GetCommTimeouts");
    timeouts = ModemSerialTimeouts();
    if (Plat_SerialSetTimeouts(m_serial, &timeouts) != PLAT_ERROR_SUCCESS)
        RaiseOs("SetCommTimeouts");

    OS_Sleep(holdOffMs);
    if (Plat_SerialSetupQueues(m_serial, kQueueSize, kQueueSize) != PLAT_ERROR_SUCCESS)
        RaiseOs("SetupComm");
    Plat_SerialPurgeInput(m_serial);
    m_putBack = -1;

    putLine("ATZ");
    if (!Answered())
        return false;
    putLine("AT" + initString);
    return Answered();
}

// Up to five lines; the modem answered when one says OK (or is a data cable's greeting).
bool ModemSerialPort::Answered()
{
    for (int i = 0; i < kResetAnswerLines; ++i) {
        std::string line;
        if (!ReadLineBefore(NowMs() + kResetAnswerMs, &line))
            return false;
        if (line.find("OK") != std::string::npos || line.find("CABLE: GSM") != std::string::npos)
            return true;
    }
    return false;
}

// The next byte, -1 when the device is gone, kTimedOut at the deadline (-1: none).
int ModemSerialPort::ReadByteBefore(int64_t deadlineMs)
{
    if (m_putBack >= 0) {
        int c = m_putBack;
        m_putBack = -1;
        return c;
    }
    for (;;) {
        if (gsmlib::interrupted())
            throw GsmException("interrupted", gsmlib::InterruptException);
        unsigned char c;
        size_t got = 0;
        // Each read waits no longer than the line's read time-outs, so that interruptions and
        // the deadline are seen.
        uint32_t rc = Plat_SerialRead(m_serial, &c, 1, &got);
        if (rc == PLAT_ERROR_HANDLE_EOF)
            return -1;
        if (rc != PLAT_ERROR_SUCCESS)
            throw GsmException("reading from TA", gsmlib::OSError, static_cast<int>(rc));
        if (got == 1)
            return c;
        if (deadlineMs >= 0 && NowMs() >= deadlineMs)
            return kTimedOut;
    }
}

// A line up to and with its line feed: false at the deadline or when the device is gone.
bool ModemSerialPort::ReadLineBefore(int64_t deadlineMs, std::string* line)
{
    line->clear();
    for (;;) {
        int c = ReadByteBefore(deadlineMs);
        if (c < 0)
            return false;
        line->push_back(static_cast<char>(c));
        if (c == '\n')
            return true;
    }
}

// Reads end the port's time-out after the last line written: a modem that answers a command (or
// a message's PDU) with empty lines or other chatter must still have answered in whole within
// it, so that one send run is bounded in total.
std::string ModemSerialPort::getLine() throw(GsmException)
{
    std::string line;
    if (ReadLineBefore(PortDeadline(m_answerFromMs), &line))
        return line;
    throw GsmException("timeout when reading from TA", gsmlib::OSError);
}

void ModemSerialPort::putLine(std::string line, bool carriageReturn) throw(GsmException)
{
    if (carriageReturn)
        line += '\r';
    int64_t deadline = PortDeadline();
    size_t done = 0;
    while (done < line.size()) {
        size_t written = 0;
        uint32_t rc = Plat_SerialWrite(m_serial, line.data() + done, line.size() - done, &written);
        if (rc != PLAT_ERROR_SUCCESS)
            throw GsmException("writing to TA", gsmlib::OSError, static_cast<int>(rc));
        done += written;
        if (done < line.size() && deadline >= 0 && NowMs() >= deadline)
            throw GsmException("timeout when writing to TA", gsmlib::OSError);
    }
    m_answerFromMs = NowMs();
}

bool ModemSerialPort::wait(gsmlib::GsmTime timeout) throw(GsmException)
{
    if (m_putBack >= 0)
        return true;
    int64_t deadline = timeout ? NowMs() + timeout->tv_sec * 1000 + timeout->tv_usec / 1000 : -1;
    for (;;) {
        if (gsmlib::interrupted())
            throw GsmException("interrupted", gsmlib::InterruptException);
        int64_t left = deadline < 0 ? 1000 : deadline - NowMs();
        int ready = 0;
        uint32_t slice = static_cast<uint32_t>(left < 0 ? 0 : left > 1000 ? 1000 : left);
        if (Plat_SerialWait(m_serial, slice, &ready) != PLAT_ERROR_SUCCESS)
            throw GsmException("waiting for data from TA", gsmlib::OSError, static_cast<int>(Plat_GetLastError()));
        if (ready) {
            // A line the modem sends unasked has no command before it: it gets the time-out
            // from when it began to arrive.
            m_answerFromMs = NowMs();
            return true;
        }
        if (deadline >= 0 && NowMs() >= deadline)
            return false;
    }
}

void ModemSerialPort::putBack(unsigned char c) { m_putBack = c; }

int ModemSerialPort::readByte() throw(GsmException)
{
    int c = ReadByteBefore(PortDeadline(m_answerFromMs));
    if (c == kTimedOut)
        throw GsmException("timeout when reading from TA", gsmlib::OSError);
    return c;
}

void ModemSerialPort::setTimeOut(unsigned int timeout) { g_timeoutSecs.store(timeout); }

gsmlib::Ref<gsmlib::Port> ModemSerialPortOpen(const std::string& device, uint32_t lineSpeed, uint32_t flowControl,
                                              uint8_t byteSize, uint8_t stopBits, int32_t parity,
                                              const std::string& initString)
{
    return gsmlib::Ref<gsmlib::Port>(
        new ModemSerialPort(device, lineSpeed, flowControl, byteSize, stopBits, parity, initString));
}

}  // namespace QNTR
