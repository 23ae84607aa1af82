// Where the identifier generator gets the machine's MAC address from: the first adapter of the
// system facts, behind a seam so that tests can stand in a machine without adapters.
#pragma once

#include <halvexa/result.h>

// Writes twelve upper-case hex digits and a zero byte into mac (13 bytes): 0; HX_E_NOMEM when
// out of memory; any other failure means no address.
using UidMacSource = HxResult (*)(char* mac);

// Replaces the source (null restores SysInfo_GetFirstMac) and forgets the address read so far,
// so that the next identifier reads it again.
void Uid_SetMacSource(UidMacSource source);
