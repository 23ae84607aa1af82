// halvexa-host [--log-level N] <command> [options]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <halvexa/version.h>

#include "host.h"
#include "host_args.h"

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
                 "       halvexa-host --version\n"
                 "  --log-level N   write the library's messages up to level N (2 failures, 3 state,\n"
                 "                  4 notices, 5 traces; 0 none; default 4)\n\ncommands:\n");
    for (const auto& c : Host_Commands())
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'halvexa-host <command> --help' shows a command's options.\n");
}

static int refuse(const std::string& text)
{
    std::fprintf(stderr, "halvexa-host: %s\nsee 'halvexa-host --help'\n", text.c_str());
    return 2;
}

static bool isHelp(const char* arg) { return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"); }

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
        if (isHelp(argv[i])) {
            usage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--log-level") != 0)
            return refuse(std::string("unknown option ") + argv[i]);
        if (i + 1 >= argc)
            return refuse("--log-level needs a value");
        long level = 0;
        if (!Host_ParseNumber(argv[++i], 0, 5, &level))
            return refuse(std::string("--log-level ") + argv[i] + ": not a whole number in 0..5");
        ctx.logLevel = static_cast<int>(level);
    }
    if (i >= argc) {
        usage(stderr);
        return 2;
    }
    for (const auto& c : Host_Commands()) {
        if (std::strcmp(c.name, argv[i]) != 0)
            continue;
        if (i + 1 < argc && isHelp(argv[i + 1])) {
            std::printf("usage: halvexa-host %s [options]\n%s\n%s", c.name, c.summary, c.usage);
            return 0;
        }
        HostArgs args(c.name);
        c.declare(args);
        if (!args.Parse(argc - i - 1, argv + i + 1))
            return 2;
        Host_SetCommand(c.name);
        if (!Host_PrepareStation() || !Host_StartLibrary(ctx))
            return 1;
        int rc = c.run(ctx);
        Host_StopLibrary(ctx);
        return rc;
    }
    return refuse(std::string("unknown command ") + argv[i]);
}
