// Where the identifier generator gets the machine's MAC address from. The source is a seam so
// that tests can stand in a machine without adapters.
#pragma once

#include <halvexa/result.h>

// Writes twelve upper-case hex digits and a zero byte into mac (13 bytes): 0; -1 when there is
// no adapter; HX_E_NOMEM when out of memory.
using UidMacSource = HxResult (*)(char* mac);

// The first network adapter of the machine.
HxResult Uid_FirstAdapterMac(char* mac);

// Replaces the source (null restores the default) and forgets the address read so far, so that
// the next identifier reads it again.
void Uid_SetMacSource(UidMacSource source);
