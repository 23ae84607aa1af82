// The default station's pieces: the settings files, Config.xml, the reboot program, the main and
// per-station databases laid out from the suite's table schema (built into the host) with one
// share server for the share of the settings, and a secure store that holds that server's log-on.
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <halvexa/securestore.h>
#include <halvexa/uid.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host.h"
#include "station_pieces.h"
#include "station_schema.h"

namespace {

const char kStationGuid[] = "{5A3F1C20-7B44-4E19-A0D2-6C8E9B1F2A37}";

std::string registryText(const std::string& top)
{
    return "# The station's registry, 64-bit view (laid out by halvexa-host).\n"
           "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\n"
           "INSTALL_PATH = " + top + "\n"
           "DB_PATH = " + top + "/db\n"
           "DB_LOG_PATH = " + top + "/log\n"
           "SERVER_TYPE = 1\n"
           "\n[SOFTWARE\\QUENTAR, Inc.]\n"
           "STUNNEL_PATH = " + top + "/stunnel\n";
}

// The text of a text or program piece.
std::string textOf(const std::string& path, const std::string& top)
{
    if (path == "etc/registry.conf")
        return registryText(top);
    if (path == "etc/registry32.conf")
        return "# The 32-bit view: empty, every key lives in the 64-bit view.\n";
    if (path == "etc/services.conf")
        return "# Installed services: one [service name] section each. None here.\n";
    if (path == "etc/shares.conf")
        return "# Network shares and the folders where the system mounts them.\n"
               "\\\\nas1\\rec = " + top + "/shares/nas1/rec\n";
    if (path == "etc/drives.conf")
        return "# Drive letters and their folders.\nD: = " + top + "/d\n";
    if (path == "etc/mail.conf")
        return "[smtp]\nconnect_timeout = 30\nstall_timeout = 60\n";
    if (path == "Config.xml")
        return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<Configuration xmlns=\"urn:halvexa:configuration\">\n"
                           "  <Property Key=\"StationGUID\">") + kStationGuid + "</Property>\n"
               "  <Property Key=\"DBMSInterface\">SQLite</Property>\n"
               "</Configuration>\n";
    // The station's reboot program, which the scheduled reboot starts at its reboot time: this
    // one only notes the request beside the station and leaves the machine running.
    return "#!/bin/sh\n"
           "# The station's reboot program, laid out by halvexa-host: it notes the request and never\n"
           "# restarts the machine.\n"
           "echo \"$(date -u +%Y-%m-%dT%H:%M:%SZ) reboot requested\" >> \"$(dirname \"$0\")/../reboot-requests.log\"\n";
}

// The main database carries one share server, a reboot schedule (off: 03:00 every day once
// setting 67 is 1) and one recording path on the share with one channel and its camera (names
// are stored as the suite writes them, behind an N' that readers drop).
std::string mainScript()
{
    const std::string g = std::string("'") + kStationGuid + "'";
    return std::string(kMainSchema) +
           "\nINSERT INTO NASServer (StationGUID, Host, Domain, Count, InValid) VALUES (" + g + ", 'nas1', '', 0, 0);\n"
           "INSERT INTO StationCfgInt (CfgIntID, StationGUID, CfgIntValue) VALUES (67, " + g + ", 0), (68, " + g +
           ", 10800), (69, " + g + ", 127);\n"
           "INSERT INTO RecordPath (StationGUID, RecDBID, Path, NetworkPath, Available) VALUES (" + g +
           ", 1, '\\\\nas1\\rec', 1, 1);\n"
           "INSERT INTO ChannelInfo (StationGUID, RecDBID, Alias, LocName, Available) VALUES (" + g +
           ", 1, 'C_1', 'Loc1', 1);\n"
           "INSERT INTO CameraMng (CamName, StationGUID, CamIP, MAC, Channel) VALUES ('N''Lobby', " + g +
           ", '192.0.2.10', '0A0B0C0D0E0F', 1);\n";
}

std::string scriptOf(const std::string& path)
{
    if (path == "db/station.db")
        return mainScript();
    if (path == "log/station_Log.db")
        return kLogSchema;
    return "PRAGMA user_version = 0;";
}

// A new file holding text, on the disk before it is moved into place.
std::string writeFile(const std::string& path, const std::string& text, mode_t mode)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return std::strerror(errno);
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data += n;
        left -= static_cast<size_t>(n);
    }
    int error = left > 0 ? (errno ? errno : EIO) : fsync(fd) != 0 ? errno : 0;
    if (close(fd) != 0 && !error)
        error = errno;
    return error ? std::strerror(error) : "";
}

std::string makeDatabase(const std::string& path, const std::string& script)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, script.c_str(), nullptr, nullptr, &message);
    std::string why = message ? message : (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_free(message);
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK)
        return "the database did not close";
    return rc == SQLITE_OK ? "" : why;
}

// Printable random text, so that the secret also reads back as a terminated text.
bool randomSecret(uint8_t* out, uint32_t length)
{
    return Rand_FillBytes(out, length, 127, 33) == HX_OK;
}

// A new store whose first account and whose share log-on get random secrets: nothing here is a
// password anyone types, and none of it is written anywhere in the clear.
std::string makeStore(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) != 0)
        return std::strerror(errno);
    const std::string identity = folder + "/identity", storeFile = folder + "/store";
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
    return rc == HX_OK ? "" : Host_Code(rc);
}

// "" for a regular file that holds something, else what it is instead.
std::string checkFile(const std::string& file)
{
    struct stat st;
    if (stat(file.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISREG(st.st_mode))
        return "it is not a regular file";
    return st.st_size > 0 ? "" : "it is empty";
}

std::string checkDatabase(const std::string& file)
{
    std::string why = checkFile(file);
    if (!why.empty())
        return why;
    static const char kHeader[16] = "SQLite format 3";  // and its terminating zero
    char head[sizeof kHeader] = {};
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return std::strerror(errno);
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return got == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0 ? "" : "it is no SQLite database";
}

// A folder without entries, which the move of a whole store folder replaces.
bool isEmptyFolder(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool empty = true;
    for (dirent* e = readdir(dir); e && empty; e = readdir(dir))
        empty = !std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..");
    closedir(dir);
    return empty;
}

}  // namespace

const std::vector<StationPiece>& Station_Pieces()
{
    using K = StationPieceKind;
    static const std::vector<StationPiece> pieces = {
        {"etc/registry.conf", K::Text},      {"etc/registry32.conf", K::Text},     {"etc/services.conf", K::Text},
        {"etc/shares.conf", K::Text},        {"etc/drives.conf", K::Text},         {"etc/mail.conf", K::Text},
        {"Server/RebootApp.exe", K::Program}, {"Config.xml", K::Text},             {"db/station.db", K::Database},
        {"log/station_Log.db", K::Database}, {"log/station_Alarm.db", K::Database}, {"log/station_Seamless.db", K::Database},
        {"log/station_Snapshot.db", K::Database}, {"secure", K::Store},
    };
    return pieces;
}

std::string Station_BuildPiece(const StationPiece& piece, const std::string& scratch, const std::string& top)
{
    const std::string file = scratch + "/" + piece.path;
    switch (piece.kind) {
    case StationPieceKind::Text: return writeFile(file, textOf(piece.path, top), 0600);
    case StationPieceKind::Program: return writeFile(file, textOf(piece.path, top), 0700);
    case StationPieceKind::Database: return makeDatabase(file, scriptOf(piece.path));
    case StationPieceKind::Store: return makeStore(file);
    }
    return "unknown piece";
}

StationPieceState Station_CheckPiece(const StationPiece& piece, const std::string& file, std::string* why)
{
    struct stat st;
    if (lstat(file.c_str(), &st) != 0 && errno == ENOENT)
        return StationPieceState::Missing;
    if (piece.kind == StationPieceKind::Store) {
        if (S_ISDIR(st.st_mode) && isEmptyFolder(file))
            return StationPieceState::Missing;
        for (const char* name : {"identity", "store"}) {
            *why = checkFile(file + "/" + name);
            if (!why->empty()) {
                *why = std::string("its file ") + name + ": " + *why;
                break;
            }
        }
    } else {
        *why = piece.kind == StationPieceKind::Database ? checkDatabase(file) : checkFile(file);
    }
    return why->empty() ? StationPieceState::Whole : StationPieceState::Damaged;
}
