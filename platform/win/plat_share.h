/* Network-share connections. On Linux the system mounts shares itself (fstab, autofs) and the
   share map (shares.conf) tells where; connecting here checks that the mapped folder is reachable
   and records the process's connection and its user per server, so that a second connection to
   the same server under another user fails with PLAT_ERROR_SESSION_CREDENTIAL_CONFLICT as on
   Windows. User names compare without regard to case; "\\user" (an empty domain) is "user".
   Cancelling forgets the connection; the server's user is forgotten with its last one. Passwords
   are passed on to nothing and kept nowhere. */
#ifndef HALVEXA_PLAT_SHARE_H
#define HALVEXA_PLAT_SHARE_H

#include <stdint.h>

#include "plat.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PLAT_CONNECT_UPDATE_PROFILE 0x1u

/* localName may be null or empty (no local device); user may be null or empty (the process's own
   user). remoteName "\\server" alone makes a session with the server: it is reachable when a
   share of that server in the share map is. 0; PLAT_ERROR_BAD_NETPATH for a remote name that is
   neither "\\server\share..." nor "\\server", or is not in the share map;
   PLAT_ERROR_BAD_NET_NAME when its folder cannot be reached; PLAT_ERROR_ALREADY_ASSIGNED for a local name in use; PLAT_ERROR_SESSION_CREDENTIAL_CONFLICT. */
uint32_t Plat_ShareConnect(const char* localName, const char* remoteName, const char* user, const char* password,
                           uint32_t flags);
/* name: a local name or a remote name of a connection. 0, or PLAT_ERROR_NOT_CONNECTED. */
uint32_t Plat_ShareCancel(const char* name, uint32_t flags, int force);

#ifdef __cplusplus
}
#endif

#endif
