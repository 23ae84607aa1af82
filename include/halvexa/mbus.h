/* libmbus: a Modbus TCP client that frames one request at a time, sends it over a blocking
   socket, reads the response and checks it.

   Results are 0 on success, 1 when the device answered with an exception response (its code is
   then in the handle, see mbus_get_exception) and -1 on any other failure. The library writes its
   own error messages to standard error. It takes no locks: one request at a time per handle.

   Frame on the wire (big-endian): transaction id (2), protocol id (2, sent as 0), length (2,
   bytes that follow), unit id (1), function code (1, bit 7 set in an exception response), data
   (up to 252).

   A call takes only the answer to its own request: each request carries the next transaction id
   of its handle and an answer with another id (a late or repeated answer to an earlier request)
   is passed over. What is waiting on the socket before a request is thrown away, and after a
   failed exchange the next request starts on a new connection to the same host and port, made
   within the handle's time-out. */
#ifndef HALVEXA_MBUS_H
#define HALVEXA_MBUS_H

#include <stdint.h>

#include <halvexa/export.h>

HALVEXA_BEGIN_C

#define MBUS_MAGIC 0x1EACu
#define MBUS_FRAME_SIZE 260
#define MBUS_HOST_SIZE 256
#define MBUS_DEFAULT_TIMEOUT 10u
#define MBUS_FLAG_ALLOCATED 0x1u /* mbus_close frees the handle */

/* A handle may live in the caller's memory (passed to mbus_init) or be allocated by mbus_init. */
typedef struct mbus {
    int32_t socket;               /* connected socket, -1 when none */
    char host[MBUS_HOST_SIZE];    /* host of the last connect */
    uint16_t port;                /* port of the last connect */
    uint32_t timeout;             /* seconds each socket read or write may wait; 0 waits forever */
    uint32_t flags;               /* replaced by the flags argument of mbus_connect */
    uint32_t magic;               /* MBUS_MAGIC in a valid handle */
    uint8_t exception;            /* exception code of the last response, 0 after a normal one */
    uint8_t frame[MBUS_FRAME_SIZE];
    uint8_t drain;                /* nonzero: the next request starts on a new connection; set by every
                                     failed exchange, and a caller may set it too */
    uint16_t transaction;         /* transaction id of the last request */
} mbus;

/* Null: allocates a zeroed handle that mbus_close frees; else prepares the caller's handle.
   Returns the handle, or null when the allocation fails. */
HALVEXA_API mbus* mbus_init(mbus* handle);
/* Connects to host (dotted IPv4 text or a name) and port, storing flags as the handle's flags
   word; a connected handle reconnects to its stored host and port instead. */
HALVEXA_API int32_t mbus_connect(mbus* handle, const char* host, uint16_t port, uint16_t flags);
HALVEXA_API int32_t mbus_reconnect(mbus* handle);
/* Closes the socket; frees the handle when its flags word has MBUS_FLAG_ALLOCATED. */
HALVEXA_API int32_t mbus_close(mbus* handle);
/* 1 when a socket is held, 0 when not, -1 (0xFFFFFFFF) for an invalid handle. */
HALVEXA_API int32_t mbus_is_connected(const mbus* handle);
/* Exception code of the last response; 255 for an invalid handle. */
HALVEXA_API int32_t mbus_get_exception(const mbus* handle);
HALVEXA_API const char* mbus_version(void);

/* Reads quantity coils from start into out, first coil in bit 0 of out[0]; out holds
   (quantity + 7) / 8 bytes. Unit 1..247. */
HALVEXA_API int32_t mbus_cmd_read_coil_status(mbus* handle, uint8_t unit, uint16_t start, uint16_t quantity,
                                              uint8_t* out);
/* Reads quantity holding registers from start into out (quantity entries). Unit 1..247. */
HALVEXA_API int32_t mbus_cmd_read_holding_registers(mbus* handle, uint8_t unit, uint16_t start, uint16_t quantity,
                                                    uint16_t* out);
/* Writes one coil; value is sent as given (0xFF00 on, 0x0000 off). Unit 0..247 (0 broadcasts). */
HALVEXA_API int32_t mbus_cmd_force_single_coil(mbus* handle, uint8_t unit, uint16_t coil, uint16_t value);
HALVEXA_API int32_t mbus_cmd_preset_single_register(mbus* handle, uint8_t unit, uint16_t reg, uint16_t value);
/* Sends sub-function and *data; the device's data word replaces *data. Unit 1..247. */
HALVEXA_API int32_t mbus_cmd_diagnostics(mbus* handle, uint8_t unit, uint16_t subfunction, uint16_t* data);
/* Writes quantity coils (1..1968) from the (quantity + 7) / 8 bytes of coils. Unit 0..247. */
HALVEXA_API int32_t mbus_cmd_force_multiple_coils(mbus* handle, uint8_t unit, uint16_t start, uint16_t quantity,
                                                  const uint8_t* coils);
/* Writes quantity registers (1..123) from values. Unit 0..247. */
HALVEXA_API int32_t mbus_cmd_preset_multiple_registers(mbus* handle, uint8_t unit, uint16_t start,
                                                       uint16_t quantity, const uint16_t* values);
/* On entry *count is the size of out in bytes; on success it holds the number of bytes the
   device reported, copied to out. Unit 1..247. */
HALVEXA_API int32_t mbus_cmd_report_slave_id(mbus* handle, uint8_t unit, uint8_t* count, uint8_t* out);

HALVEXA_END_C

#endif
