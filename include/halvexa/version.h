/* The library's version. These three numbers are the one place it is set: the build reads them
   for the project, the shared library's name, the CMake package and halvexa.pc.

   HALVEXA_VERSION_* are the version of the headers a host is built with; Halvexa_Version tells
   the version of the library it has loaded. */
#ifndef HALVEXA_VERSION_H
#define HALVEXA_VERSION_H

#include <halvexa/export.h>

#define HALVEXA_VERSION_MAJOR 0
#define HALVEXA_VERSION_MINOR 1
#define HALVEXA_VERSION_PATCH 0

#define HALVEXA_VERSION_TEXT_(n) #n
#define HALVEXA_VERSION_TEXT(n) HALVEXA_VERSION_TEXT_(n)
/* "MAJOR.MINOR.PATCH" */
#define HALVEXA_VERSION_STRING                                                                  \
    HALVEXA_VERSION_TEXT(HALVEXA_VERSION_MAJOR) "." HALVEXA_VERSION_TEXT(HALVEXA_VERSION_MINOR) \
        "." HALVEXA_VERSION_TEXT(HALVEXA_VERSION_PATCH)

HALVEXA_BEGIN_C

/* The loaded library's version, "MAJOR.MINOR.PATCH"; a static text. */
HALVEXA_API const char* Halvexa_Version(void);

HALVEXA_END_C

#endif
