/* Result codes, type magics and the handle conventions shared by the C-style libraries.

   Result codes: 0 is success; every failure has the top bit set, so a caller treats any negative
   value as failure. -1 is the generic failure and, in list and search operations, also "nothing
   found", "container empty" or "no further item". A library's own failures carry its 16-bit
   facility in the upper half and its code number in the lower half (HX_CODE(0x8035, 4) is
   0x80350004). The OS layer returns 0, -1, 2 or 3 instead, and the registry functions return the
   Windows status code of the failing call.

   Handle conventions, followed by every handle-based library:
   1. A create function takes the address of the caller's handle variable (and, where it has
      options, an argument record whose first 16-bit field is its own size and, where versioned,
      whose second 16-bit field is version 1, followed by a signed 32-bit flags word that must be
      0 or less). It allocates the record with ZeroAlloc, writes the type magic into the first
      field and stores the handle through the address only when everything succeeded; on failure
      it frees what it allocated. A size that does not match gives HX_E_INVALIDARG; another
      version or positive flags give HX_E_UNSUPPORTED.
   2. Every other operation takes the handle and starts with Handle_Check, returning its result
      when it is not 0.
   3. A free function takes the address of the handle variable, releases the record and all it
      owns and sets the variable to null; called again with the nulled variable it returns
      HX_E_INVALIDARG.
   4. The libraries share no object between threads themselves: a caller that does guards the
      handle with its own critical section. */
#ifndef HALVEXA_RESULT_H
#define HALVEXA_RESULT_H

#include <stddef.h>
#include <stdint.h>

#include <halvexa/export.h>

HALVEXA_BEGIN_C

typedef int32_t HxResult;

#define HX_CODE(facility, number) ((HxResult)(((uint32_t)(facility) << 16) | (uint32_t)(number)))
#define HX_FAILED(r) ((HxResult)(r) < 0)

/* Common codes (facility 0x8000). */
#define HX_OK                 ((HxResult)0)
#define HX_E_FAIL             ((HxResult)-1)
#define HX_E_HANDLE           HX_CODE(0x8000, 0x0001) /* null handle or wrong type magic */
#define HX_E_NOMEM            HX_CODE(0x8000, 0x0002)
#define HX_E_INVALIDARG       HX_CODE(0x8000, 0x0003)
#define HX_E_UNSUPPORTED      HX_CODE(0x8000, 0x0005) /* record version, flags, or empty required text */
#define HX_E_HASH_NOMEM       HX_CODE(0x8000, 0x0101)
#define HX_E_HASH_EXISTS      HX_CODE(0x8000, 0x0102)
#define HX_E_HASH_NOTFOUND    HX_CODE(0x8000, 0x0103)
#define HX_E_INDEX            HX_CODE(0x8000, 0x0104)
#define HX_E_CONTAINER_NOMEM  HX_CODE(0x8000, 0x1107)
#define HX_E_FILE_NOTWRITABLE HX_CODE(0x8000, 0x1108) /* file or folder is not writable */
#define HX_E_FILE_NOTREADABLE HX_CODE(0x8000, 0x1109) /* file is not readable */
#define HX_E_FILE             HX_CODE(0x8000, 0x110b)
#define HX_E_FILE_MISSING     HX_CODE(0x8000, 0x110d) /* readable and writable file checks */
#define HX_E_FILE_NOTDIR      HX_CODE(0x8000, 0x1110) /* writable folder check */
#define HX_E_FILE_NOSOURCE    HX_CODE(0x8000, 0x1111) /* source or folder missing; no drive or share part */
#define HX_E_FILE_VOLUME      HX_CODE(0x8000, 0x1112) /* volume or free-space query failed */
#define HX_E_FILE_CONNECT     HX_CODE(0x8000, 0x1115) /* network-share connection failed */
#define HX_E_FILE_DISCONNECT  HX_CODE(0x8000, 0x1116) /* network-share disconnection failed */
#define HX_E_SYSINFO_CPUNAME  HX_CODE(0x8000, 0x1117)
#define HX_E_UNSPECIFIED      HX_CODE(0x8000, 0x4005) /* worker-thread and reboot services */

/* Database layer: no row, or no further row (top bit clear). */
#define HX_S_NO_ROW           ((HxResult)0x004c0000)

/* Facilities of the libraries. */
#define HX_FACILITY_COMMON        0x8000
#define HX_FACILITY_XMLWRITER     0x8012 /* text buffer and XML writer */
#define HX_FACILITY_SECURESTORE   0x802b /* secure-store files and operations */
#define HX_FACILITY_CRYPTO        0x802d
#define HX_FACILITY_SQLTABLE      0x8034 /* table binder and statement builder */
#define HX_FACILITY_XMLREADER     0x8035
#define HX_FACILITY_TABLES        0x8036 /* table record functions */
#define HX_FACILITY_KEYVALUEDOC   0x803a /* module-configuration store */
#define HX_FACILITY_MAINDB        0x804c /* database object */
#define HX_FACILITY_NAS           0x8054 /* network-share connection manager */
#define HX_FACILITY_SMTP          0x8058 /* SMTP transfer and mail client */
#define HX_FACILITY_GSM           0x805a /* GSM modem manager */
#define HX_FACILITY_LOCATION      0x806c /* location-folder operations */

/* Type magics: the first 32-bit field of each library's handle record. */
#define HX_MAGIC_CONTAINER     0x4001u
#define HX_MAGIC_STRHASHTABLE  0x123456u
#define HX_MAGIC_SQLTABLE      0x75013400u
#define HX_MAGIC_SQLWHERELIST  0x75013401u
#define HX_MAGIC_CRYPTO        0x75012d00u
#define HX_MAGIC_SECURESTORE   0x75012b00u
#define HX_MAGIC_XMLREADER     0x75013500u
#define HX_MAGIC_XMLWRITER     0x75011200u
#define HX_MAGIC_KEYVALUEDOC   0x75013a00u

/* HX_E_HANDLE for a null handle or a first field other than magic; -1 when magic is 0; else 0. */
HALVEXA_API HxResult Handle_Check(const void* handle, uint32_t magic);

/* size zeroed bytes from the process heap, released with free(); null when the heap is exhausted. */
HALVEXA_API void* ZeroAlloc(size_t size);

/* ZeroAlloc into *out: 0, or -1 when out of memory (or out is null). */
HALVEXA_API HxResult Mem_AllocZero(void** out, size_t size);
/* free(p) when p is not null; the two further arguments fit the free callbacks and are ignored. */
HALVEXA_API void Mem_FreeIfNotNull(void* p, void* unused1, void* unused2);
/* Fills size bytes of buf with value. */
HALVEXA_API void Mem_Fill(void* buf, uint8_t value, size_t size);
/* Reverses size bytes of buf in place; returns 0. */
HALVEXA_API HxResult Mem_Reverse(void* buf, size_t size);
/* For a value with exactly one bit set, stores its bit index (0..31) and returns 0; else -1. */
HALVEXA_API HxResult Mem_BitIndex(uint32_t value, uint32_t* index);

HALVEXA_END_C

#endif
