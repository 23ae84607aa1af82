// Debugger text: one line on standard error per call, written in one piece so that lines of
// several threads do not mix.
#include "plat_debug.h"

#include <unistd.h>

#include <string>

extern "C" void Plat_OutputDebugText(const char* text)
{
    if (!text)
        return;
    std::string line(text);
    if (line.empty() || line.back() != '\n')
        line += '\n';
    ssize_t rc = write(STDERR_FILENO, line.data(), line.size());
    (void)rc;
}
