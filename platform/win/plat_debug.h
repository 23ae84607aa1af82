/* Debugger text of the process. Windows hands it to an attached debugger; here it goes to the
   standard error stream, one line per call. */
#ifndef HALVEXA_PLAT_DEBUG_H
#define HALVEXA_PLAT_DEBUG_H

#ifdef __cplusplus
extern "C" {
#endif

void Plat_OutputDebugText(const char* text);

#ifdef __cplusplus
}
#endif

#endif
