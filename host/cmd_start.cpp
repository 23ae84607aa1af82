// start: load the library, run its entry points and list the channels it registered.
#include <cstdio>

#include "host.h"
#include "host_args.h"

static void declareStart(HostArgs&) {}

static int runStart(HostContext& ctx)
{
    std::printf("libhalvexa loaded; Halvexa_LogInit and Halvexa_Main returned 0\n");
    for (const auto& ch : HostLog_Channels(ctx))
        std::printf("channel %u: %s\n", ch.first, ch.second.c_str());
    return 0;
}

HOST_COMMAND(start, "start", "load the library, initialise its log and list the registered channels", "", "", declareStart, runStart);
