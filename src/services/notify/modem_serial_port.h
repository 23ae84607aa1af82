// The modem's serial port: a gsmlib port on the system's serial line. Opening it sets the line,
// resets the modem and sends the init string; from then on gsmlib's MeTa and GsmAt speak through
// it. Including this header brings in gsmlib's, which need C++14, so it is not installed with
// the public headers; the class stays exported as it was.
#pragma once

#include <halvexa/export.h>

#include <gsmlib/gsm_port.h>

#include <cstdint>
#include <string>

struct PlatSerial;

namespace QNTR {

class HALVEXA_API ModemSerialPort : public gsmlib::Port {
public:
    // Opens "\\.\" + device with the line settings (flowControl 0: XON/XOFF, else none; parity
    // 1..4 odd, even, mark, space, anything else none; stopBits 0 one, 1 one and a half, 2 two),
    // then resets the modem with ATZ and sends "AT" + initString, in up to three tries with
    // hold-offs of 400, 1000 and 2000 ms. Every failure raises GsmException.
    ModemSerialPort(const std::string& device, uint32_t lineSpeed, uint32_t flowControl, uint8_t byteSize,
                    uint8_t stopBits, int32_t parity, const std::string& initString) throw(gsmlib::GsmException);
    ModemSerialPort(const ModemSerialPort&) = delete;
    ModemSerialPort& operator=(const ModemSerialPort&) = delete;

    // A line with its line-end characters; raises on a time-out or when the device is gone.
    // The time-out runs from the last line written (or from the start of an unasked line that
    // wait() saw), not from the last line read: all lines of one answer share it.
    std::string getLine() throw(gsmlib::GsmException) override;
    // Writes the line, and a carriage return after it unless told otherwise.
    void putLine(std::string line, bool carriageReturn = true) throw(gsmlib::GsmException) override;
    // Whether something can be read within the time (null: wait until there is).
    bool wait(gsmlib::GsmTime timeout) throw(gsmlib::GsmException) override;
    void putBack(unsigned char c) override;
    // The next byte, -1 when the device is gone; raises after the time-out, as getLine.
    int readByte() throw(gsmlib::GsmException) override;
    // Seconds that writes and answers of every modem port may take (0: no limit; gsmlib's
    // default is 60).
    void setTimeOut(unsigned int timeout) override;
    ~ModemSerialPort() override;

private:
    bool Reset(uint32_t holdOffMs, uint32_t lineSpeed, uint32_t flowControl, uint8_t byteSize, uint8_t stopBits,
               int32_t parity, const std::string& initString);
    bool Answered();
    int ReadByteBefore(int64_t deadlineMs);
    bool ReadLineBefore(int64_t deadlineMs, std::string* line);
    void RaiseOs(const char* what);

    std::string m_device;
    PlatSerial* m_serial = nullptr;
    int m_putBack = -1;
    int64_t m_answerFromMs = 0;  // the last line written: reads count their time-out from here
};

// The port as gsmlib holds it, opened as above.
HALVEXA_API gsmlib::Ref<gsmlib::Port> ModemSerialPortOpen(const std::string& device, uint32_t lineSpeed,
                                                          uint32_t flowControl, uint8_t byteSize, uint8_t stopBits,
                                                          int32_t parity, const std::string& initString);

}  // namespace QNTR
