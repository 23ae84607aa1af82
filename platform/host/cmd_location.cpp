// location: renames location folders and exports them by date, on the folders given.
#include <halvexa/location.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host.h"

static int report(HxResult rc, const std::list<std::string>& messages)
{
    for (const auto& m : messages)
        std::printf("message: %s\n", m.c_str());
    std::printf("result: 0x%08x\n", static_cast<uint32_t>(rc));
    return HX_FAILED(rc) ? 1 : 0;
}

static int runRename(int argc, char** argv)
{
    std::map<std::string, std::string> renameMap;
    for (int i = 3; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq) {
            std::fprintf(stderr, "halvexa-host location rename: %s is not OLD=NEW\n", argv[i]);
            return 2;
        }
        renameMap.emplace(std::string(argv[i], static_cast<size_t>(eq - argv[i])), std::string(eq + 1));
    }
    std::list<std::string> messages;
    return report(RenameLocationFolder(argv[2], renameMap, messages), messages);
}

static int runExport(int argc, char** argv)
{
    std::list<std::string> locations(argv + 6, argv + argc);
    std::list<std::string> messages;
    try {
        return report(ExportFiles(argv[2], locations, argv[3], argv[4], argv[5], messages), messages);
    } catch (const std::filesystem::filesystem_error& e) {
        // Nothing matched and the empty destination could not be removed.
        std::fprintf(stderr, "halvexa-host location export: %s\n", e.what());
        return 1;
    }
}

static int runLocation(HostContext&, int argc, char** argv)
{
    if (argc >= 3 && !std::strcmp(argv[1], "rename"))
        return runRename(argc, argv);
    if (argc >= 6 && !std::strcmp(argv[1], "export"))
        return runExport(argc, argv);
    std::fprintf(stderr, "halvexa-host location: rename TARGET OLD=NEW... | export SOURCE FROM TO DESTINATION LOC...\n");
    return 2;
}

HOST_COMMAND(location, "location", "rename location folders, or export them by date",
             "  rename TARGET OLD=NEW...\n"
             "      in every date folder of TARGET, move location folders to new locations:\n"
             "      Loc7-Lobby=Loc9 renames 7-Lobby to 9-Lobby (folders holding their date's .db file)\n"
             "  export SOURCE FROM TO DESTINATION LOC...\n"
             "      copy the folders of locations LOC (Loc7 ...) of the date folders FROM..TO\n"
             "      (YYYY-MM-DD) of SOURCE into DESTINATION, which must be empty or missing\n"
             "  Prints each message and the result code; exits 1 when the result is a failure.\n",
             runLocation);
