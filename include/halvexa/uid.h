/* Random bytes within a range, and 40-character unique identifier texts. */
#ifndef HALVEXA_UID_H
#define HALVEXA_UID_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

/* Fills count bytes from the operating system's cryptographic generator, each byte taken modulo
   upper and raised to lower when below it (lower 32, upper 127 gives bytes 32..126). 0; -1 when
   count is 0, upper is not above lower, buffer is null or the generator fails. */
HALVEXA_API HxResult Rand_FillBytes(void* buffer, uint32_t count, uint8_t upper, uint8_t lower);

/* Writes a 40-character identifier and a zero byte into buffer (at least 41 bytes):
   "%04X%08X%08X%08X%s" of a random number, a process-wide counter, thread id XOR process id, the
   low 32 bits of the buffer's address and the first network adapter's MAC address (twelve hex
   digits; "1234567890AB" when the machine has none). 0; 0x80000002 when out of memory on first
   use; 0x80000003 for a null buffer. */
HALVEXA_API HxResult UniqueId_Create(char* buffer);

HALVEXA_END_C

#endif
