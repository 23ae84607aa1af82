// Serial devices on termios, with the modem lines through ioctl.
#include "plat_serial.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "plat_conf.h"
#include "plat_errno.h"

struct PlatSerial {
    int fd;
    PlatSerialTimeouts timeouts;
};

namespace {

// The host path of "\\.\name", or "" when the name is not mapped.
std::string DevicePath(const char* path)
{
    std::string name(path);
    if (name.compare(0, 4, "\\\\.\\") == 0)
        name.erase(0, 4);
    if (!name.empty() && name[0] == '/')
        return name;
    auto conf = PlatConf_Get("serial.conf");
    const std::string* host = conf->Find("", name);
    return host ? *host : std::string();
}

struct Speed {
    uint32_t rate;
    speed_t code;
};

const Speed kSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool SpeedCode(uint32_t rate, speed_t* code)
{
    for (const auto& s : kSpeeds)
        if (s.rate == rate) {
            *code = s.code;
            return true;
        }
    return false;
}

uint32_t SpeedRate(speed_t code)
{
    for (const auto& s : kSpeeds)
        if (s.code == code)
            return s.rate;
    return 0;
}

// A device without modem lines (a pseudo-terminal) refuses these requests as not its kind.
bool NoModemLines(int err) { return err == ENOTTY || err == EINVAL || err == ENOSYS; }

uint32_t SetModemLine(int fd, int bit, int on)
{
    if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit) != 0 && !NoModemLines(errno))
        return Plat_FailErrno(errno);
    return Plat_Succeed();
}

int64_t NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Milliseconds left before deadline (-1: none) for poll.
int Left(int64_t deadline)
{
    if (deadline < 0)
        return -1;
    int64_t left = deadline - NowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

int64_t Deadline(uint32_t multiplier, uint32_t constant, size_t size)
{
    if (multiplier == 0 && constant == 0)
        return -1;
    return NowMs() + static_cast<int64_t>(multiplier) * static_cast<int64_t>(size) + constant;
}

// What a UART takes: five to eight data bits; one and a half stop bits with five data bits
// only, two stop bits with six or more; no DSR flow control, which termios lacks.
bool Settable(const PlatSerialLine& line)
{
    if (line.byteSize < 5 || line.byteSize > 8 || line.parity > 4 || line.stopBits > 2)
        return false;
    if (line.stopBits == 1 && line.byteSize != 5)
        return false;
    if (line.stopBits == 2 && line.byteSize == 5)
        return false;
    return line.fBinary && !line.fOutxDsrFlow;
}

bool Valid(const PlatSerial* serial) { return serial && serial->fd >= 0; }

}  // namespace

extern "C" {

uint32_t Plat_SerialOpen(const char* path, PlatSerial** out)
{
    if (!path || !out)
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    std::string host = DevicePath(path);
    if (host.empty())
        return Plat_FailCode(PLAT_ERROR_FILE_NOT_FOUND);
    int fd = open(host.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Plat_FailErrno(errno);
    // No sharing: a second opener, in this process or another, is refused.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        return Plat_FailErrno(err);
    }
    auto* serial = new PlatSerial{fd, {}};
    *out = serial;
    return Plat_Succeed();
}

void Plat_SerialClose(PlatSerial* serial)
{
    if (!serial)
        return;
    if (serial->fd >= 0)
        close(serial->fd);
    delete serial;
}

uint32_t Plat_SerialFlush(PlatSerial* serial)
{
    if (!Valid(serial))
        return Plat_FailCode(PLAT_ERROR_INVALID_HANDLE);
    if (tcdrain(serial->fd) != 0 && errno != ENOTTY)
        return Plat_FailErrno(errno);
    return Plat_Succeed();
}

uint32_t Plat_SerialSetDtr(PlatSerial* serial, int on)
{
    if (!Valid(serial))
        return Plat_FailCode(PLAT_ERROR_INVALID_HANDLE);
    return SetModemLine(serial->fd, TIOCM_DTR, on);
}

uint32_t Plat_SerialGetLine(PlatSerial* serial, PlatSerialLine* line)
{
    if (!Valid(serial) || !line)
        return Plat_FailCode(!line ? PLAT_ERROR_INVALID_PARAMETER : PLAT_ERROR_INVALID_HANDLE);
    termios t;
    if (tcgetattr(serial->fd, &t) != 0)
        return Plat_FailCode(PLAT_ERROR_INVALID_FUNCTION);
    std::memset(line, 0, sizeof *line);
    line->baudRate = SpeedRate(cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5: line->byteSize = 5; break;
    case CS6: line->byteSize = 6; break;
    case CS7: line->byteSize = 7; break;
    default: line->byteSize = 8; break;
    }
    if (t.c_cflag & CSTOPB)
        line->stopBits = line->byteSize == 5 ? 1 : 2;
    if (t.c_cflag & PARENB) {
        bool odd = (t.c_cflag & PARODD) != 0;
        line->parity = (t.c_cflag & CMSPAR) ? (odd ? 3 : 4) : (odd ? 1 : 2);
    }
    line->fParity = (t.c_iflag & INPCK) != 0;
    line->fOutX = (t.c_iflag & IXON) != 0;
    line->fInX = (t.c_iflag & IXOFF) != 0;
    line->fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    line->fBinary = !(t.c_oflag & OPOST) && !(t.c_lflag & ICANON);
    int bits = TIOCM_DTR | TIOCM_RTS;  // lines that do not exist count as held on
    if (ioctl(serial->fd, TIOCMGET, &bits) != 0 && !NoModemLines(errno))
        return Plat_FailErrno(errno);
    line->fDtrOn = (bits & TIOCM_DTR) != 0;
    line->fRtsOn = (bits & TIOCM_RTS) != 0;
    return Plat_Succeed();
}

uint32_t Plat_SerialSetLine(PlatSerial* serial, const PlatSerialLine* line)
{
    if (!Valid(serial) || !line)
        return Plat_FailCode(!line ? PLAT_ERROR_INVALID_PARAMETER : PLAT_ERROR_INVALID_HANDLE);
    speed_t speed;
    if (!SpeedCode(line->baudRate, &speed) || !Settable(*line))
        return Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER);
    termios t;
    if (tcgetattr(serial->fd, &t) != 0)
        return Plat_FailCode(PLAT_ERROR_INVALID_FUNCTION);
    // Raw bytes both ways: no echo, no line editing, no translation of line ends.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                                        IXANY | INPCK);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL;
    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSizes[line->byteSize - 5];
    if (line->stopBits != 0)
        t.c_cflag |= CSTOPB;
    static const tcflag_t kParity[] = {0, PARENB | PARODD, PARENB, PARENB | PARODD | CMSPAR, PARENB | CMSPAR};
    t.c_cflag |= kParity[line->parity];
    if (line->fParity)
        t.c_iflag |= INPCK;
    if (line->fOutX)
        t.c_iflag |= IXON;
    if (line->fInX)
        t.c_iflag |= IXOFF;
    if (line->fOutxCtsFlow)
        t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    if (tcsetattr(serial->fd, TCSANOW, &t) != 0)
        return errno == EINVAL ? Plat_FailCode(PLAT_ERROR_INVALID_PARAMETER) : Plat_FailErrno(errno);
    uint32_t rc = SetModemLine(serial->fd, TIOCM_DTR, line->fDtrOn);
    if (rc != PLAT_ERROR_SUCCESS)
        return rc;
    return SetModemLine(serial->fd, TIOCM_RTS, line->fRtsOn);
}

uint32_t Plat_SerialGetTimeouts(PlatSerial* serial, PlatSerialTimeouts* timeouts)
{
    if (!Valid(serial) || !timeouts)
        return Plat_FailCode(!timeouts ? PLAT_ERROR_INVALID_PARAMETER : PLAT_ERROR_INVALID_HANDLE);
    *timeouts = serial->timeouts;
    return Plat_Succeed();
}

uint32_t Plat_SerialSetTimeouts(PlatSerial* serial, const PlatSerialTimeouts* timeouts)
{
    if (!Valid(serial) || !timeouts)
        return Plat_FailCode(!timeouts ? PLAT_ERROR_INVALID_PARAMETER : PLAT_ERROR_INVALID_HANDLE);
    serial->timeouts = *timeouts;
    return Plat_Succeed();
}

uint32_t Plat_SerialSetupQueues(PlatSerial* serial, uint32_t, uint32_t)
{
    return Plat_FailCode(Valid(serial) ? PLAT_ERROR_SUCCESS : PLAT_ERROR_INVALID_HANDLE);
}

uint32_t Plat_SerialPurgeInput(PlatSerial* serial)
{
    if (!Valid(serial))
        return Plat_FailCode(PLAT_ERROR_INVALID_HANDLE);
    if (tcflush(serial->fd, TCIFLUSH) != 0 && errno != ENOTTY)
        return Plat_FailErrno(errno);
    return Plat_Succeed();
}

uint32_t Plat_SerialWait(PlatSerial* serial, uint32_t timeoutMs, int* ready)
{
    if (!Valid(serial) || !ready)
        return Plat_FailCode(!ready ? PLAT_ERROR_INVALID_PARAMETER : PLAT_ERROR_INVALID_HANDLE);
    *ready = 0;
    int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        pollfd p{serial->fd, POLLIN, 0};
        int n = poll(&p, 1, Left(deadline));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Plat_FailErrno(errno);
        // A hang-up also counts: the next read tells it.
        *ready = n > 0;
        return Plat_Succeed();
    }
}

uint32_t Plat_SerialRead(PlatSerial* serial, void* buf, size_t size, size_t* got)
{
    if (!Valid(serial) || !buf || !got)
        return Plat_FailCode(Valid(serial) ? PLAT_ERROR_INVALID_PARAMETER : PLAT_ERROR_INVALID_HANDLE);
    *got = 0;
    const PlatSerialTimeouts& to = serial->timeouts;
    int64_t deadline = Deadline(to.readTotalMultiplier, to.readTotalConstant, size);
    auto* bytes = static_cast<unsigned char*>(buf);
    while (*got < size) {
        int wait = Left(deadline);
        if (*got > 0 && to.readInterval > 0 && (wait < 0 || wait > static_cast<int>(to.readInterval)))
            wait = static_cast<int>(to.readInterval);
        pollfd p{serial->fd, POLLIN, 0};
        int n = poll(&p, 1, wait);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Plat_FailErrno(errno);
        if (n == 0)
            break;
        ssize_t r = read(serial->fd, bytes + *got, size - *got);
        if (r > 0) {
            *got += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // End of file, or EIO from a pseudo-terminal whose other side has closed.
        if (r == 0 || errno == EIO)
            return Plat_FailCode(*got > 0 ? PLAT_ERROR_SUCCESS : PLAT_ERROR_HANDLE_EOF);
        return Plat_FailErrno(errno);
    }
    return Plat_Succeed();
}

uint32_t Plat_SerialWrite(PlatSerial* serial, const void* buf, size_t size, size_t* written)
{
    if (!Valid(serial) || !buf || !written)
        return Plat_FailCode(Valid(serial) ? PLAT_ERROR_INVALID_PARAMETER : PLAT_ERROR_INVALID_HANDLE);
    *written = 0;
    const PlatSerialTimeouts& to = serial->timeouts;
    int64_t deadline = Deadline(to.writeTotalMultiplier, to.writeTotalConstant, size);
    const auto* bytes = static_cast<const unsigned char*>(buf);
    while (*written < size) {
        ssize_t w = write(serial->fd, bytes + *written, size - *written);
        if (w > 0) {
            *written += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            return Plat_FailErrno(errno);
        pollfd p{serial->fd, POLLOUT, 0};
        int n = poll(&p, 1, Left(deadline));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Plat_FailErrno(errno);
        if (n == 0)
            break;
    }
    return Plat_Succeed();
}

}  // extern "C"
