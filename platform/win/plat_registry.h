/* The machine-wide registry (HKEY_LOCAL_MACHINE) as settings files in HALVEXA_ETC.

   registry.conf holds the 64-bit view and registry32.conf the 32-bit view, which is the default
   view of the suite's processes. Each "[key path]" section is one key ("SOFTWARE\Maker\Product",
   without the hive; a trailing backslash is ignored, case is not significant) and each
   "name = value" line one value:
     text or "text"          a string (REG_SZ); the quotes keep leading or trailing blanks
     dword:0000000a          a 32-bit number (REG_DWORD), hexadecimal
     hex:01,02,ff            binary data (REG_BINARY)
     hex(N):41,00            data of registry type N (hexadecimal), e.g. hex(7) for a multi-string
   Keys under HARDWARE\DESCRIPTION\System\CentralProcessor\<n> that the files do not hold are
   answered from /proc/cpuinfo, as Windows fills that hive from the machine at start.

   Every call returns a Windows status code and also sets it as the thread's last error. */
#ifndef HALVEXA_PLAT_REGISTRY_H
#define HALVEXA_PLAT_REGISTRY_H

#include <stdint.h>

#include "plat.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PLAT_REG_VIEW_DEFAULT 0 /* registry32.conf */
#define PLAT_REG_VIEW_64      1 /* registry.conf */

#define PLAT_REG_READ  1u
#define PLAT_REG_WRITE 2u

/* Registry value types, numbered as Windows numbers them. */
#define PLAT_REG_NONE      0u
#define PLAT_REG_SZ        1u
#define PLAT_REG_EXPAND_SZ 2u
#define PLAT_REG_BINARY    3u
#define PLAT_REG_DWORD     4u
#define PLAT_REG_MULTI_SZ  7u
#define PLAT_REG_QWORD     11u

typedef struct PlatRegKey PlatRegKey;

/* Opens an existing key: 0 and *key, or PLAT_ERROR_FILE_NOT_FOUND when the view has no such key,
   PLAT_ERROR_INVALID_PARAMETER for a null argument or an unknown view, PLAT_ERROR_ACCESS_DENIED
   for writing to a key the files do not hold. */
uint32_t Plat_RegOpenKey(int view, const char* keyPath, uint32_t access, PlatRegKey** key);

/* Reads a value. *size is the buffer's size in bytes and becomes the data's size (strings with
   their terminator). A null data asks for the size only. PLAT_ERROR_FILE_NOT_FOUND when the value
   is absent, PLAT_ERROR_MORE_DATA when it does not fit (*size becomes what it needs; the buffer is
   left as it was), PLAT_ERROR_INVALID_DATA when the stored text cannot be decoded. String data is
   always terminated inside the buffer; other data gets a terminator after it when there is
   room. */
uint32_t Plat_RegQueryValue(PlatRegKey* key, const char* name, uint32_t* type, void* data,
                            uint32_t* size);

/* Writes a value into the key's file, replacing the file as a whole so that a reader never sees
   half of it. PLAT_ERROR_INVALID_PARAMETER for a name the file format cannot hold (empty, with
   "=", a line break or blanks at either end), PLAT_ERROR_ACCESS_DENIED for a key opened for
   reading or when the file cannot be written. */
uint32_t Plat_RegSetValue(PlatRegKey* key, const char* name, uint32_t type, const void* data,
                          uint32_t size);

void Plat_RegCloseKey(PlatRegKey* key);

#ifdef __cplusplus
}
#endif

#endif
