// halvexa-host [--log-level N] <command> [arguments]
#include <csignal>
#include <cerrno>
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
                 "usage: halvexa-host [--log-level N] <command> [arguments]\n"
                 "       halvexa-host --version\n"
                 "  --log-level N   write the library's messages up to level N (2 failures, 3 state,\n"
                 "                  4 notices, 5 traces; 0 none; default 4)\n\ncommands:\n");
    for (const auto& c : Host_Commands())
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out, "\n'halvexa-host <command> --help' shows a command's arguments.\n");
}

// One usage line per form of the command.
static void commandHelp(const HostCommand& c)
{
    const char* lead = "usage:";
    for (const char* form = c.synopsis;; lead = "      ") {
        const char* end = std::strchr(form, '\n');
        const int length = static_cast<int>(end ? end - form : std::strlen(form));
        std::printf("%s halvexa-host [--log-level N] %s%s%.*s\n", lead, c.name, length ? " " : "", length, form);
        if (!end)
            break;
        form = end + 1;
    }
    std::printf("%s\n%s", c.summary, c.usage);
}

static int refuse(const std::string& text)
{
    std::fprintf(stderr, "halvexa-host: %s\nsee 'halvexa-host --help'\n", text.c_str());
    return 2;
}

static bool isHelp(const char* arg) { return !std::strcmp(arg, "--help") || !std::strcmp(arg, "-h"); }

static int runCommand(const HostCommand& c, HostContext& ctx, int argc, char** argv)
{
    Host_SetCommand(c.name);
    HostArgs args(c.name);
    c.declare(args);
    if (args.AsksHelp(argc, argv)) {
        commandHelp(c);
        return 0;
    }
    if (!args.Parse(argc, argv))
        return 2;
    const std::string refusal = Host_StationRefusal();
    if (!refusal.empty())
        return Host_Refuse(c.name, refusal);
    if (!Host_PrepareStation() || !Host_StartLibrary(ctx))
        return 1;
    int rc = c.run(ctx);
    Host_StopLibrary(ctx);
    return rc;
}

static int run(int argc, char** argv)
{
    // The library may log until the process ends: the scheduled reboot's worker is ended by the
    // library's static destructors, after main has returned. The table stays for that long.
    static HostContext& ctx = *new HostContext;
    bool levelGiven = false;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        if (isHelp(argv[i])) {
            usage(stdout);
            return 0;
        }
        // The version of the library the host has loaded.
        if (!std::strcmp(argv[i], "--version")) {
            if (i + 1 < argc)
                return refuse(std::string("unexpected argument ") + argv[i + 1]);
            std::printf("halvexa-host %s\n", Halvexa_Version());
            return 0;
        }
        if (std::strcmp(argv[i], "--log-level") != 0)
            return refuse(std::string("unknown option ") + argv[i]);
        if (levelGiven)
            return refuse("--log-level given twice");
        levelGiven = true;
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
    for (const auto& c : Host_Commands())
        if (!std::strcmp(c.name, argv[i]))
            return runCommand(c, ctx, argc - i - 1, argv + i + 1);
    return refuse(std::string("unknown command ") + argv[i]);
}

int main(int argc, char** argv)
{
    // A file-size limit shows as a failed write with its reason, not as the end of the process.
    std::signal(SIGXFSZ, SIG_IGN);
    int rc = run(argc, argv);
    // What was printed must have arrived: a command whose output was lost did not do its job.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        Host_FailText(std::string("cannot write the output: ") + (error ? std::strerror(error) : "write error"));
        return rc != 0 ? rc : 1;
    }
    return rc;
}
