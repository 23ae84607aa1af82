// Loading the library and calling its entry points, as the suite's server does.
#include <dlfcn.h>

#include <cstdio>

#include "host.h"

using LogInitFn = int32_t (*)(HostServiceTable*);
using MainFn = int32_t (*)();

bool Host_StartLibrary(HostContext& ctx)
{
    // RTLD_NOW resolves the library's undefined functions during the load, so a missing one is
    // reported here through dlerror instead of ending the process at a later call.
    ctx.library = dlopen("libhalvexa.so.0", RTLD_NOW);
    if (!ctx.library) {
        std::fprintf(stderr, "halvexa-host: cannot load libhalvexa.so.0: %s\n", dlerror());
        return false;
    }
    auto logInit = reinterpret_cast<LogInitFn>(dlsym(ctx.library, "Halvexa_LogInit"));
    auto mainFn = reinterpret_cast<MainFn>(dlsym(ctx.library, "Halvexa_Main"));
    if (!logInit || !mainFn) {
        std::fprintf(stderr, "halvexa-host: libhalvexa lacks Halvexa_LogInit or Halvexa_Main\n");
        Host_StopLibrary(ctx);
        return false;
    }
    // Must come before logInit: it clears ctx.table and fills in the log slots, and logInit is
    // handed that table's address.
    HostLog_Setup(ctx);
    logInit(&ctx.table);
    int32_t rc = mainFn();
    if (rc != 0) {
        std::fprintf(stderr, "halvexa-host: Halvexa_Main: %s\n", Host_Code(rc).c_str());
        return false;
    }
    return true;
}

void Host_StopLibrary(HostContext& ctx)
{
    if (ctx.library)
        dlclose(ctx.library);
    // Cleared so that a second call finds null and does not close the handle twice.
    ctx.library = nullptr;
}
