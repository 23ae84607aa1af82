// The library's version text, as its headers were when it was built.
#include <halvexa/version.h>

extern "C" const char* Halvexa_Version(void)
{
    return HALVEXA_VERSION_STRING;
}
