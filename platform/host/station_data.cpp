// The default station's data: Config.xml, the main and per-station databases laid out from the
// suite's table schema (built into the host), one share server for the share of the settings,
// and a secure store that holds that server's log-on. Each piece is made only when it is missing,
// so a station that someone changed keeps its changes.
#include <sqlite3.h>
#include <sys/stat.h>

#include <halvexa/securestore.h>
#include <halvexa/uid.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host.h"
#include "station_schema.h"

namespace {

const char kStationGuid[] = "{5A3F1C20-7B44-4E19-A0D2-6C8E9B1F2A37}";

bool fail(const std::string& what, const std::string& why)
{
    std::fprintf(stderr, "halvexa-host: cannot lay out %s: %s\n", what.c_str(), why.c_str());
    return false;
}

// Runs the script on a new database file; a file already there is left alone.
bool makeDatabase(const std::string& path, const std::string& script)
{
    if (Host_Exists(path))
        return true;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
    std::string why = message ? message : (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        std::remove(path.c_str());
        return fail(path, why);
    }
    return true;
}

// Printable random text, so that the secret also reads back as a terminated text.
bool randomSecret(uint8_t* out, uint32_t length)
{
    return Rand_FillBytes(out, length, 127, 33) == HX_OK;
}

// A new store whose first account and whose share log-on get random secrets: nothing here is a
// password anyone types, and none of it is written anywhere in the clear.
bool makeStore(const std::string& folder)
{
    const std::string identity = folder + "/identity", storeFile = folder + "/store";
    if (Host_Exists(storeFile))
        return true;
    SecrSavOpenParam p{};
    p.size = sizeof p;
    p.version = 1;
    std::snprintf(p.identityPath, sizeof p.identityPath, "%s", identity.c_str());
    std::snprintf(p.storePath, sizeof p.storePath, "%s", storeFile.c_str());
    p.mode = SECRSAV_MODE_CREATE;
    p.initialAccount.size = sizeof p.initialAccount;
    std::snprintf(p.initialAccount.name, sizeof p.initialAccount.name, "admin");
    p.initialAccount.secretLen = 32;
    SecrSavStore* store = nullptr;
    HxResult rc = randomSecret(p.initialAccount.secret, p.initialAccount.secretLen)
                      ? SecrSav_DoOper(eSecrSavOper_Open, &store, &p)
                      : HX_E_FAIL;
    if (rc == HX_OK) {
        SecrSavNode node{};
        node.size = sizeof node;
        std::snprintf(node.name, sizeof node.name, "N_1");
        std::snprintf(node.user, sizeof node.user, "recorder");
        node.secretLen = 24;
        rc = randomSecret(node.secret, node.secretLen) ? SecrSav_DoOper(eSecrSavOper_AddNode, store, &node)
                                                        : HX_E_FAIL;
        if (rc == HX_OK)
            rc = SecrSav_DoOper(eSecrSavOper_Save, store);
        std::memset(&node, 0, sizeof node);
        SecrSav_DoOper(eSecrSavOper_Close, &store);
    }
    std::memset(&p, 0, sizeof p);
    if (rc != HX_OK) {
        std::remove(storeFile.c_str());
        std::remove(identity.c_str());
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(rc));
        return fail("the secure store " + storeFile, code);
    }
    return true;
}

}  // namespace

bool Host_LayOutStationData(const std::string& top)
{
    const std::string config = top + "/Config.xml";
    if (!Host_Exists(config)) {
        FILE* f = std::fopen(config.c_str(), "w");
        if (!f)
            return fail(config, std::strerror(errno));
        std::fprintf(f,
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<Configuration xmlns=\"urn:halvexa:configuration\">\n"
                     "  <Property Key=\"StationGUID\">%s</Property>\n"
                     "  <Property Key=\"DBMSInterface\">SQLite</Property>\n"
                     "</Configuration>\n",
                     kStationGuid);
        if (std::fclose(f) != 0)
            return fail(config, std::strerror(errno));
    }
    const std::string mainDb = top + "/db/station.db";
    const bool fresh = !Host_Exists(mainDb);
    std::string mainScript = kMainSchema;
    if (fresh)
        mainScript += std::string("\nINSERT INTO NASServer (StationGUID, Host, Domain, Count, InValid) VALUES ('") +
                      kStationGuid + "', 'nas1', '', 0, 0);\n"
                      // The reboot schedule, off: 03:00 every day once enabled (value 67 = 1).
                      "INSERT INTO StationCfgInt (CfgIntID, StationGUID, CfgIntValue) VALUES (67, '" + kStationGuid +
                      "', 0), (68, '" + kStationGuid + "', 10800), (69, '" + kStationGuid + "', 127);\n"
                      // One recording path on the share, with one channel and its camera (names are stored as the
                      // suite writes them, behind an N' that readers drop).
                      "INSERT INTO RecordPath (StationGUID, RecDBID, Path, NetworkPath, Available) VALUES ('" +
                      kStationGuid + "', 1, '\\\\nas1\\rec', 1, 1);\n"
                      "INSERT INTO ChannelInfo (StationGUID, RecDBID, Alias, LocName, Available) VALUES ('" +
                      kStationGuid + "', 1, 'C_1', 'Loc1', 1);\n"
                      "INSERT INTO CameraMng (CamName, StationGUID, CamIP, MAC, Channel) VALUES ('N''Lobby', '" +
                      kStationGuid + "', '192.0.2.10', '0A0B0C0D0E0F', 1);\n";
    if (!makeDatabase(mainDb, mainScript) || !makeDatabase(top + "/log/station_Log.db", kLogSchema))
        return false;
    for (const char* kind : {"_Alarm", "_Seamless", "_Snapshot"})
        if (!makeDatabase(top + "/log/station" + kind + ".db", "PRAGMA user_version = 0;"))
            return false;
    if (mkdir((top + "/secure").c_str(), 0700) != 0 && errno != EEXIST)
        return fail(top + "/secure", std::strerror(errno));
    return makeStore(top + "/secure");
}
