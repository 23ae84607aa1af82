// The reference host: its service table, its loaded library and its subcommands.
#pragma once

#include <halvexa/host.h>
#include <halvexa/result.h>

#include <cstdint>
#include <string>
#include <vector>

struct HostLog;

struct HostContext {
    void* library = nullptr;  // dlopen handle of libhalvexa
    HostServiceTable table{};
    HostLog* log = nullptr;
    int logLevel = 4;  // messages up to this level are written
};

// Fills the service table whose slots print the library's messages to standard output.
void HostLog_Setup(HostContext& ctx);
// The channels the library registered, in registration order: (module id, name).
std::vector<std::pair<uint32_t, std::string>> HostLog_Channels(const HostContext& ctx);

// Loads the library, resolves its entry points, calls Halvexa_LogInit and Halvexa_Main.
// Prints the reason and returns false on failure.
bool Host_StartLibrary(HostContext& ctx);
void Host_StopLibrary(HostContext& ctx);

// True when something exists at path.
bool Host_Exists(const std::string& path);

// The station folder of the embedded default: $HALVEXA_STATION, else under the user's state folder.
std::string Host_StationFolder();
// When HALVEXA_ETC is unset, lays out the embedded default station (settings, database and share
// folders) on first use and sets HALVEXA_ETC to its settings. False, with the reason printed, when
// the folder cannot be written.
bool Host_PrepareStation();
// Lays out the station's Config.xml, its databases (main "station" and its four per-station ones)
// with one share server, and its secure store under secure/, each only where it is missing.
bool Host_LayOutStationData(const std::string& top);
// A path the caller gave, made absolute: Host_EnterStation may change the current folder.
std::string Host_CallerPath(const std::string& path);
// The database object reads Config.xml from the working folder: when the current folder has none
// and the default station is in use, changes into the station folder.
void Host_EnterStation();

// The text of one of the library's result codes, from one table ("done" for 0).
std::string Host_ResultText(HxResult rc);
// "0x8058000b time-out": the code and its text.
std::string Host_Code(HxResult rc);
// The command whose failures Host_Fail reports.
void Host_SetCommand(const char* name);
// Writes "halvexa-host COMMAND: WHAT: CODE TEXT (DETAIL)" to standard error; returns 1, the exit
// code of a failure the library reported.
int Host_Fail(const std::string& what, HxResult rc, const std::string& detail = "");
// The same for a failure without a result code: "halvexa-host COMMAND: TEXT"; returns 1.
int Host_FailText(const std::string& text);
// A path of the library's databases as the host opens it. The database folders are host folders,
// so the one backslash is the separator the library joins the file name with.
std::string Host_ShownPath(const char* path);

class HostArgs;

// One subcommand. declare binds the command's arguments to variables of its own; main parses
// them before the station is prepared and the library loaded, then calls run.
struct HostCommand {
    const char* name;
    const char* summary;
    const char* usage;  // the options, one per line
    void (*declare)(HostArgs& args);
    int (*run)(HostContext& ctx);
};

struct HostCommandRegistrar {
    explicit HostCommandRegistrar(const HostCommand& cmd);
};
const std::vector<HostCommand>& Host_Commands();

#define HOST_COMMAND(ident, ...) static HostCommandRegistrar ident##_registrar(HostCommand{__VA_ARGS__})
