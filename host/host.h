// The reference host: its service table, its loaded library and its subcommands.
#pragma once

#include <halvexa/host.h>
#include <halvexa/result.h>

#include <cstdint>
#include <string>
#include <vector>

struct HostLog;
struct MainDB;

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
// Shown each message of up to level on its channel, whatever the log level, formatted, on the
// thread that logs it; a command watches the library's state changes this way. One watch at a
// time; null ends it.
using HostLogWatch = void (*)(void* context, const char* channel, const char* text);
void HostLog_Watch(HostContext& ctx, const char* channel, int level, HostLogWatch watch, void* context);

// Loads the library, resolves its entry points, calls Halvexa_LogInit and Halvexa_Main.
// Prints the reason and returns false on failure.
bool Host_StartLibrary(HostContext& ctx);
void Host_StopLibrary(HostContext& ctx);

// True when something exists at path.
bool Host_Exists(const std::string& path);

// The station folder of the embedded default, absolute: $HALVEXA_STATION, else under the user's
// state folder.
std::string Host_StationFolder();
// Why the default station cannot be used, when it is to be used (HALVEXA_ETC unset); else "".
std::string Host_StationRefusal();
// When HALVEXA_ETC is unset, lays out what is missing of the embedded default station (settings,
// Config.xml, databases, secure store, folders) and sets HALVEXA_ETC to its settings. False, with
// the reason printed, when the folder cannot be written or one of its files is damaged.
bool Host_PrepareStation();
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
// Opens the databases a command works on: kind 0 the main database name and its four
// per-station ones (MainDB_OpenAll), else the one database file name.db of that MAINDB_KIND_*
// (MainDB_OpenByKind). A failure is reported with the file that could not be opened, or the
// configuration document that could not be read; returns the exit code, 0 or 1.
int Host_OpenDatabase(MainDB** db, const std::string& name, uint32_t kind);
// A path of the library's databases as the host opens it. The database folders are host folders,
// so the one backslash is the separator the library joins the file name with.
std::string Host_ShownPath(const char* path);

class HostArgs;

// One subcommand. declare binds the command's arguments to variables of its own; main parses
// them before the station is prepared and the library loaded, then calls run.
struct HostCommand {
    const char* name;
    const char* summary;
    const char* synopsis;  // the arguments, one line per form
    const char* usage;     // the options, one per line
    void (*declare)(HostArgs& args);
    int (*run)(HostContext& ctx);
};

struct HostCommandRegistrar {
    explicit HostCommandRegistrar(const HostCommand& cmd);
};
const std::vector<HostCommand>& Host_Commands();

#define HOST_COMMAND(ident, ...) static HostCommandRegistrar ident##_registrar(HostCommand{__VA_ARGS__})
