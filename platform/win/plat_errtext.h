/* Texts of the Windows status codes that the stand-ins and the system's own code use. */
#ifndef HALVEXA_PLAT_ERRTEXT_H
#define HALVEXA_PLAT_ERRTEXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A constant text for code, or null when the table does not know it (as the system's message
   lookup fails for a number it has no message for). */
const char* Plat_ErrorText(uint32_t code);

#ifdef __cplusplus
}
#endif

#endif
