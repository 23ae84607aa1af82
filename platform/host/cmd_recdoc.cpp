// recdoc: writes the station's recording documents, or moves location folders after one.
#include <halvexa/maindb.h>
#include <halvexa/recording_doc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"

static int runRecdoc(HostContext&, int argc, char** argv)
{
    bool write = argc == 3 && !std::strcmp(argv[2], "write");
    bool sync = argc == 4 && !std::strcmp(argv[2], "sync");
    if (!write && !sync) {
        std::fprintf(stderr, "halvexa-host recdoc: NAME write | NAME sync FOLDER\n");
        return 2;
    }
    // The folder is the caller's, so it is taken before the host may enter the default station.
    std::string folder;
    if (sync) {
        char* full = realpath(argv[3], nullptr);
        folder = full ? full : argv[3];
        std::free(full);
    }
    Host_EnterStation();
    MainDB* db = nullptr;
    HxResult rc = MainDB_OpenByKind(&db, "halvexa-host", 0, argv[1], "", "", nullptr, MAINDB_KIND_MAIN);
    if (rc != HX_OK) {
        std::printf("MainDB_OpenByKind: 0x%08x\n", static_cast<uint32_t>(rc));
        return 1;
    }
    rc = write ? WriteDownRecCamMapping(db) : SyncRecordingDocument(db, folder.c_str());
    MainDB_CloseTransaction(&db);
    std::printf("result: 0x%08x\n", static_cast<uint32_t>(rc));
    return HX_FAILED(rc) ? 1 : 0;
}

HOST_COMMAND(recdoc, "recdoc", "write the recording documents, or move location folders after one",
             "  NAME write\n"
             "      write \"Recording Doc.csv\" into every recording path of the station of the main\n"
             "      database NAME: one line per channel whose camera is known\n"
             "  NAME sync FOLDER\n"
             "      read FOLDER's document and move its location folders to the locations the\n"
             "      channels of its cameras now have\n"
             "  The engine and the station come from Config.xml in the current folder (else the default\n"
             "  station's, whose main database is \"station\"). Prints the\n"
             "  result code; exits 1 when it is a failure.\n",
             runRecdoc);
