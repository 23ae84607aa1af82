// The engine and the station, as the suite's Config.xml names them.
#include <strings.h>
#include <unistd.h>

#include <cstring>

#include <halvexa/keyvalue_doc.h>
#include <halvexa/str.h>

#include "db/maindb_internal.h"

namespace {

// Case is ignored. An unknown name gives MAINDB_ENGINE_NONE and no error, so loading still
// succeeds and the caller has to look at engineKind.
uint32_t EngineOfName(const char* name)
{
    if (strcasecmp(name, "ODBC") == 0)
        return MAINDB_ENGINE_ODBC;
    if (strcasecmp(name, "PGSQL") == 0)
        return MAINDB_ENGINE_PGSQL;
    if (strcasecmp(name, "SQLite") == 0)
        return MAINDB_ENGINE_SQLITE;
    return MAINDB_ENGINE_NONE;
}

// "<current directory>\Config.xml", the path text kept as the suite writes it.
HxResult ConfigPath(char* out, size_t size)
{
    // A current directory longer than MAINDB_FOLDER_MAX makes getcwd fail, and so the load.
    char cwd[MAINDB_FOLDER_MAX + 1];
    if (!getcwd(cwd, sizeof cwd))
        return HX_E_INVALIDARG;
    int n = Str_Format(out, size, "%s\\%s", cwd, MAINDB_CONFIG_FILE);
    // A path that was cut to fit is refused, as it would name another file.
    if (n < 0 || static_cast<size_t>(n) >= size)
        return HX_E_INVALIDARG;
    return HX_OK;
}

// Both keys are required. The station is stored before the engine is looked up, so if
// DBMSInterface is missing, stationId is already new while engineKind keeps its old value.
HxResult ReadDocument(MainDB* db, XmlKeyValueDoc* doc)
{
    const char* value = nullptr;
    HxResult rc = XmlKeyValueDoc_GetValue(doc, "StationGUID", &value);
    if (rc != HX_OK)
        return rc;
    Str_Copy(db->stationId, value, sizeof db->stationId);
    rc = XmlKeyValueDoc_GetValue(doc, "DBMSInterface", &value);
    if (rc != HX_OK)
        return rc;
    db->engineKind = EngineOfName(value);
    return HX_OK;
}

}  // namespace

extern "C" HxResult MainDB_LoadEngineKind(MainDB* db)
{
    if (!db)
        return HX_E_INVALIDARG;
    XmlKeyValueDocLoad args{};
    args.size = sizeof args;
    args.version = 1;
    HxResult rc = ConfigPath(args.path, sizeof args.path);
    if (rc != HX_OK)
        return rc;
    XmlKeyValueDoc* doc = nullptr;
    rc = XmlKeyValueDoc_Load(&doc, &args);
    if (rc != HX_OK)
        return rc;
    // The result is held until the document is freed, so a missing key does not leak it.
    rc = ReadDocument(db, doc);
    XmlKeyValueDoc_Free(&doc);
    return rc;
}
