/* The suite's settings in the machine-wide registry (HKEY_LOCAL_MACHINE) and the install paths
   read from them.

   These functions return Windows status codes rather than library codes: 0 on success, else the
   code of the failing open or read (2 when the key or value is absent, 234 when the value does
   not fit the buffer), so callers test for 0. */
#ifndef HALVEXA_REGISTRY_H
#define HALVEXA_REGISTRY_H

#include <stdint.h>

#include <halvexa/export.h>

HALVEXA_BEGIN_C

#define HX_REGISTRY_MAKER_KEY     "SOFTWARE\\QUENTAR, Inc.\\"
#define HX_REGISTRY_PRODUCT_NAME  "ORLA"
#define HX_REGISTRY_PRODUCT_KEY   HX_REGISTRY_MAKER_KEY HX_REGISTRY_PRODUCT_NAME
#define HX_REGISTRY_KEY_PATH_SIZE 260 /* characters of a key path, terminator included */
#define HX_REGISTRY_FLAG_SIZE     385 /* the buffer the flag and tunnel values are read into */

/* Registry value types, numbered as Windows numbers them. */
#define HX_REG_SZ        1u
#define HX_REG_EXPAND_SZ 2u
#define HX_REG_BINARY    3u
#define HX_REG_DWORD     4u
#define HX_REG_MULTI_SZ  7u

/* Reads valueName of keyPath (under HKEY_LOCAL_MACHINE) into buffer: the 64-bit view first and,
   when the key cannot be opened there, the default view. *size is the buffer's size in bytes and
   becomes the size of the data read (a string with its terminator). A string is always
   terminated inside the buffer. The value's type is not examined. On failure the buffer is left
   as it was. */
HALVEXA_API int32_t Registry_QueryValue(const char* valueName, const char* keyPath, void* buffer,
                                        uint32_t* size);

/* Writes the value into the existing key in the 64-bit view and then in the default view:
   0, or -1 when an open or a write fails in either (the other is still written). */
HALVEXA_API int32_t Registry_SetValue(const char* valueName, const char* keyPath, uint32_t type,
                                      const void* data, uint32_t size);

/* Reads valueName of the key HX_REGISTRY_MAKER_KEY followed by product. 0x80000003 when product
   or valueName is null or the key path does not fit HX_REGISTRY_KEY_PATH_SIZE. */
HALVEXA_API int32_t Registry_QueryProductValue(char* buffer, uint32_t size, const char* product,
                                               const char* valueName);

/* INSTALL_PATH of the product key; a failed read is tried once more. On failure the buffer is
   left as it was. 0x80000003 for a null buffer or a size of 0. */
HALVEXA_API int32_t Install_GetPath(char* buffer, uint32_t size);
/* Install_GetPath that also tells which attempt succeeded: 1 or 2, 0 when neither did. */
HALVEXA_API int32_t Install_GetPathEx(char* buffer, uint32_t size, uint32_t* attempt);

/* STUNNEL_PATH of the maker key, cut to size - 1 characters. 0x80000003 for a null buffer or a
   size of 0. */
HALVEXA_API int32_t Install_GetTunnelPath(char* buffer, uint32_t size);

/* 1 when SERVER_TYPE (or NVR) of the product key is "1", else 0 (a missing value included). */
HALVEXA_API int Install_IsServerType(void);
HALVEXA_API int Install_IsRecorder(void);

HALVEXA_END_C

#endif
