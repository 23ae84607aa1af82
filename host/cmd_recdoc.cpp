// recdoc: writes the station's recording documents, or moves location folders after one.
#include <halvexa/maindb.h>
#include <halvexa/recording_doc.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host.h"
#include "host_args.h"

namespace {

std::string g_name, g_form, g_folder;

std::string checkForm(const std::string& form) { return form == "write" || form == "sync" ? "" : "not write or sync"; }

std::string checkForms()
{
    if (g_form == "sync" && g_folder.empty())
        return "FOLDER is required";
    if (g_form == "write" && !g_folder.empty())
        return "unexpected argument " + g_folder;
    if (g_form == "sync") {
        std::string why = Host_CheckFolder(g_folder);
        if (!why.empty())
            return "FOLDER " + g_folder + ": " + why;
    }
    return "";
}

void declareRecdoc(HostArgs& args)
{
    args.Operand("NAME", &g_name).Operand("write|sync", &g_form, true, checkForm).Operand("FOLDER", &g_folder, false);
    args.Check(checkForms);
}

int runRecdoc(HostContext&)
{
    const std::string folder = Host_CallerPath(g_folder);
    Host_EnterStation();
    MainDB* db = nullptr;
    if (Host_OpenDatabase(&db, g_name, MAINDB_KIND_MAIN) != 0)
        return 1;
    HxResult rc = g_form == "write" ? WriteDownRecCamMapping(db) : SyncRecordingDocument(db, folder.c_str());
    MainDB_CloseTransaction(&db);
    std::printf("result: %s\n", Host_Code(rc).c_str());
    // The sync's bare failure is about the document it reads.
    if (g_form == "sync" && rc == HX_E_FAIL)
        return Host_FailText("reading " + folder + "/Recording Doc.csv: it is missing, unreadable, too large, "
                             "or has a line of fewer than five fields");
    return HX_FAILED(rc) ? 1 : 0;
}

}  // namespace

HOST_COMMAND(recdoc, "recdoc", "write the recording documents, or move location folders after one",
             "NAME write\nNAME sync FOLDER",
             "  NAME write\n"
             "      write \"Recording Doc.csv\" into every recording path of the station of the main\n"
             "      database NAME: one line per channel whose camera is known\n"
             "  NAME sync FOLDER\n"
             "      read the document of FOLDER (a folder that exists) and move its location folders\n"
             "      to the locations the channels of its cameras now have\n"
             "  The engine and the station come from Config.xml in the current folder (else the default\n"
             "  station's, whose main database is \"station\"). Prints the\n"
             "  result code and its text; exits 1 when it is a failure.\n",
             declareRecdoc, runRecdoc);
