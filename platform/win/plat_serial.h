/* Serial devices: the comm calls of the original design on termios. A device is named as the
   system names it, "\\.\" and the port name: a name that begins with "/" is a host device path
   ("\\.\/dev/ttyUSB0"); any other name ("COM3") maps through serial.conf in the settings folder,
   "COM3 = /dev/ttyUSB0", names compared without regard to case.

   The modem lines (DTR, RTS) are switched through ioctl. A device without modem lines, such as a
   pseudo-terminal, takes the requests as done: there is nothing to switch.

   Every call returns a Windows status code (0 on success) and keeps it as the last error. */
#ifndef HALVEXA_PLAT_SERIAL_H
#define HALVEXA_PLAT_SERIAL_H

#include <stddef.h>
#include <stdint.h>

#include "plat.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlatSerial PlatSerial;

/* The line, as the device control block holds it. */
typedef struct PlatSerialLine {
    uint32_t baudRate;   /* bits per second; only the rates termios knows */
    uint8_t byteSize;    /* 5..8 */
    uint8_t stopBits;    /* 0 one, 1 one and a half (five data bits only), 2 two */
    uint8_t parity;      /* 0 none, 1 odd, 2 even, 3 mark, 4 space */
    uint8_t fParity;     /* check the parity of what arrives */
    uint8_t fOutX;       /* XON/XOFF on what is sent */
    uint8_t fInX;        /* XON/XOFF on what arrives */
    uint8_t fOutxCtsFlow;
    uint8_t fOutxDsrFlow; /* termios has no DSR flow control: must be 0 */
    uint8_t fBinary;      /* must be 1: bytes pass unchanged */
    uint8_t fDtrOn;       /* DTR held on */
    uint8_t fRtsOn;       /* RTS held on */
} PlatSerialLine;

/* Time-outs of reads and writes, in milliseconds. A read waits at most
   readTotalConstant + readTotalMultiplier * size for all it asks, and ends early when no byte
   follows the last one within readInterval (0: no interval bound). A write waits at most
   writeTotalConstant + writeTotalMultiplier * size. */
typedef struct PlatSerialTimeouts {
    uint32_t readInterval;
    uint32_t readTotalMultiplier;
    uint32_t readTotalConstant;
    uint32_t writeTotalMultiplier;
    uint32_t writeTotalConstant;
} PlatSerialTimeouts;

/* Opens "\\.\name" for reading and writing, shared with no other opener. 2 when the device does
   not exist or the name is not mapped, 5 when it is taken or refused. */
uint32_t Plat_SerialOpen(const char* path, PlatSerial** out);
/* Closes the device; a null one is ignored. */
void Plat_SerialClose(PlatSerial* serial);

/* Waits until what was written has gone out. */
uint32_t Plat_SerialFlush(PlatSerial* serial);
/* Raises (on nonzero) or drops DTR. */
uint32_t Plat_SerialSetDtr(PlatSerial* serial, int on);
/* The line as it is; 1 when the device is not a terminal. */
uint32_t Plat_SerialGetLine(PlatSerial* serial, PlatSerialLine* line);
/* Sets the line; 87 for values the device cannot take. */
uint32_t Plat_SerialSetLine(PlatSerial* serial, const PlatSerialLine* line);
uint32_t Plat_SerialGetTimeouts(PlatSerial* serial, PlatSerialTimeouts* timeouts);
uint32_t Plat_SerialSetTimeouts(PlatSerial* serial, const PlatSerialTimeouts* timeouts);
/* Sizes of the driver's queues; the host driver keeps its own, so only the handle is checked. */
uint32_t Plat_SerialSetupQueues(PlatSerial* serial, uint32_t inSize, uint32_t outSize);
/* Drops whatever has arrived and not been read. */
uint32_t Plat_SerialPurgeInput(PlatSerial* serial);

/* Waits at most timeoutMs for something to read: *ready is 1 or 0. */
uint32_t Plat_SerialWait(PlatSerial* serial, uint32_t timeoutMs, int* ready);
/* Reads up to size bytes under the read time-outs; *got may be less, also 0. 38 when the other
   end has hung up. */
uint32_t Plat_SerialRead(PlatSerial* serial, void* buf, size_t size, size_t* got);
/* Writes up to size bytes under the write time-outs; *written may be less. */
uint32_t Plat_SerialWrite(PlatSerial* serial, const void* buf, size_t size, size_t* written);

#ifdef __cplusplus
}
#endif

#endif
