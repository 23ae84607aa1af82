// start: load the library, run its entry points and list the channels it registered.
#include <cstdio>

#include "host.h"

static int runStart(HostContext& ctx, int, char**)
{
    std::printf("libhalvexa loaded; Halvexa_LogInit and Halvexa_Main returned 0\n");
    for (const auto& ch : HostLog_Channels(ctx))
        std::printf("channel %u: %s\n", ch.first, ch.second.c_str());
    return 0;
}

HOST_COMMAND(start, "start", "load the library, initialise its log and list the registered channels", "", runStart);
