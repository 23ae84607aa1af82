// Line settings of the modem port.
#include "services/notify/modem_serial_line.h"

namespace QNTR {

PlatSerialLine ModemSerialLine(const PlatSerialLine& current, uint32_t lineSpeed, uint32_t flowControl,
                               uint8_t byteSize, uint8_t stopBits, int32_t parity)
{
    PlatSerialLine line = current;
    line.baudRate = lineSpeed;
    line.byteSize = byteSize;
    line.stopBits = stopBits;
    bool withParity = parity >= 1 && parity <= 4;
    line.parity = withParity ? static_cast<uint8_t>(parity) : 0;
    line.fParity = withParity;
    // flowControl 0 is the software handshake; the modem has no use for hardware flow control.
    line.fOutX = line.fInX = flowControl == 0;
    line.fOutxCtsFlow = 0;
    line.fOutxDsrFlow = 0;
    line.fBinary = 1;
    line.fDtrOn = 1;
    line.fRtsOn = 1;
    return line;
}

PlatSerialTimeouts ModemSerialTimeouts()
{
    PlatSerialTimeouts t{};
    t.readInterval = 100;
    t.readTotalMultiplier = 10;
    t.readTotalConstant = 100;
    t.writeTotalMultiplier = 10;
    t.writeTotalConstant = 100;
    return t;
}

}  // namespace QNTR
