// The line settings and time-outs that the modem port puts on its serial device.
#pragma once

#include <cstdint>

#include "plat_serial.h"

namespace QNTR {

PlatSerialLine ModemSerialLine(const PlatSerialLine& current, uint32_t lineSpeed, uint32_t flowControl,
                               uint8_t byteSize, uint8_t stopBits, int32_t parity);
PlatSerialTimeouts ModemSerialTimeouts();

}  // namespace QNTR
