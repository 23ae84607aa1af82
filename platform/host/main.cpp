// halvexa-host [--log-level N] <command> [options]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <halvexa/version.h>

#include "host.h"

static std::vector<HostCommand>& commands()
{
    static std::vector<HostCommand> list;
    return list;
}

HostCommandRegistrar::HostCommandRegistrar(const HostCommand& cmd) { commands().push_back(cmd); }
const std::vector<HostCommand>& Host_Commands() { return commands(); }

static void usage(FILE* out)
{
    std::fprintf(out,
                 "usage: halvexa-host [--log-level N] <command> [options]\n"
                 "  --log-level N   write the library's messages up to level N (2 failures, 3 state,\n"
                 "                  4 notices, 5 traces; default 4)\n\ncommands:\n");
    for (const auto& c : Host_Commands())
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'halvexa-host <command> --help' shows a command's options.\n");
}

int main(int argc, char** argv)
{
    // The version of the library the host has loaded.
    if (argc == 2 && !std::strcmp(argv[1], "--version")) {
        std::printf("halvexa-host %s\n", Halvexa_Version());
        return 0;
    }
    // The library may log until the process ends: the scheduled reboot's worker is ended by the
    // library's static destructors, after main has returned. The table stays for that long.
    static HostContext& ctx = *new HostContext;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            usage(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--log-level") && i + 1 < argc) {
            ctx.logLevel = std::atoi(argv[++i]);
            continue;
        }
        std::fprintf(stderr, "halvexa-host: unknown option %s\n", argv[i]);
        usage(stderr);
        return 2;
    }
    if (i >= argc) {
        usage(stderr);
        return 2;
    }
    for (const auto& c : Host_Commands()) {
        if (std::strcmp(c.name, argv[i]) != 0)
            continue;
        if (i + 1 < argc && (!std::strcmp(argv[i + 1], "--help") || !std::strcmp(argv[i + 1], "-h"))) {
            std::printf("usage: halvexa-host %s [options]\n%s\n%s", c.name, c.summary, c.usage);
            return 0;
        }
        if (!Host_PrepareStation() || !Host_StartLibrary(ctx))
            return 1;
        int rc = c.run(ctx, argc - i, argv + i);
        Host_StopLibrary(ctx);
        return rc;
    }
    std::fprintf(stderr, "halvexa-host: unknown command %s\n", argv[i]);
    usage(stderr);
    return 2;
}
