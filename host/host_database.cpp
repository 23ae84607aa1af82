// Opening the databases a command works on, and saying which file a failed open was about.
#include <halvexa/maindb.h>
#include <halvexa/registry.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host.h"

namespace {

// The kinds in the order MainDB_OpenAll opens them, with the suffix of each one's name.
const struct {
    uint32_t kind;
    const char* suffix;
} kOpenOrder[] = {{MAINDB_KIND_MAIN, ""},
                  {MAINDB_KIND_ALARM, "_Alarm"},
                  {MAINDB_KIND_LOG, "_Log"},
                  {MAINDB_KIND_SEAMLESS, "_Seamless"},
                  {MAINDB_KIND_SNAPSHOT, "_Snapshot"}};

// The file the library opens for the database name of kind: name.db in DB_PATH for the main
// kind, in DB_LOG_PATH for the others.
std::string fileOf(const std::string& name, uint32_t kind)
{
    const char* value = kind == MAINDB_KIND_MAIN ? "DB_PATH" : "DB_LOG_PATH";
    char folder[1024] = "";
    uint32_t size = sizeof folder - 1;
    if (Registry_QueryValue(value, HX_REGISTRY_PRODUCT_KEY, folder, &size) != 0)
        return std::string("<") + value + ">\\" + name + ".db";
    return Host_ShownPath((std::string(folder) + "\\" + name + ".db").c_str());
}

HxResult open(MainDB** db, const std::string& name, uint32_t kind)
{
    if (kind == 0)
        return MainDB_OpenAll(db, "halvexa-host", 0, name.c_str(), "", "", nullptr);
    return MainDB_OpenByKind(db, "halvexa-host", 0, name.c_str(), "", "", nullptr, kind);
}

// The one database of the group that the engine cannot open: opening each on its own again, in
// the library's order, finds it.
std::string unopenedFile(const std::string& name, uint32_t kind)
{
    if (kind != 0)
        return fileOf(name, kind);
    for (const auto& k : kOpenOrder) {
        MainDB* one = nullptr;
        if (open(&one, name + k.suffix, k.kind) != HX_OK)
            return fileOf(name + k.suffix, k.kind);
        MainDB_CloseTransaction(&one);
    }
    return "";
}

// The configuration document the database object reads: Config.xml in the current folder.
std::string configFile()
{
    char* here = getcwd(nullptr, 0);
    std::string file = std::string(here ? here : ".") + "/Config.xml";
    std::free(here);
    return file;
}

}  // namespace

int Host_OpenDatabase(MainDB** db, const std::string& name, uint32_t kind)
{
    HxResult rc = open(db, name, kind);
    if (rc == HX_OK)
        return 0;
    const char* what = kind == 0 ? "MainDB_OpenAll" : "MainDB_OpenByKind";
    const uint32_t facility = static_cast<uint32_t>(rc) >> 16;
    std::string detail;
    if (rc == HX_E_MAINDB_OPENFAILED)
        detail = unopenedFile(name, kind);
    else if (facility == HX_FACILITY_XMLREADER || facility == HX_FACILITY_KEYVALUEDOC || rc == HX_E_MAINDB_NOTSQLITE)
        detail = "reading " + configFile();
    return Host_Fail(what, rc, detail);
}
