/*
 * Builds a scratch recording station on disk and stands in for the secure store and the reconnect
 * callback that the manager is given. SetUp writes the configuration first, then opens the
 * database and creates the NASServer table; tests add server rows and shares afterwards. Rows are
 * inserted and counted with the sqlite3 command instead of the open handle, so a count shows what
 * has reached the database file. The two callbacks receive their object as a context pointer and
 * lock it while they use it.
 */
#include "nas_station.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>

#include <halvexa/securestore.h>
#include <halvexa/sqltable.h>

namespace nastest {

// Answers a single operation, reading its arguments in the order context, node name, node to fill.
int32_t FakeSecureStore::Operation(uint32_t operation, ...)
{
    va_list args;
    va_start(args, operation);
    auto* self = static_cast<FakeSecureStore*>(va_arg(args, void*));
    const char* name = va_arg(args, const char*);
    auto* node = va_arg(args, SecrSavNode*);
    va_end(args);
    // Refused calls return before the name is recorded, so asked holds real lookups only.
    if (operation != eSecrSavOper_GetNode || node->size != sizeof(SecrSavNode))
        return HX_E_INVALIDARG;
    std::lock_guard<std::mutex> guard(self->lock);
    // Recorded ahead of failWith and the search, so a test can see which node was asked for even
    // when the lookup fails.
    self->asked.push_back(name);
    if (self->failWith)
        return self->failWith;
    auto it = self->nodes.find(name);
    if (it == self->nodes.end())
        return HX_E_SECRSAV_NONODE;
    std::strncpy(node->name, name, sizeof node->name - 1);
    std::strncpy(node->user, it->second.user.c_str(), sizeof node->user - 1);
    std::memcpy(node->secret, it->second.secret.data(), std::min(it->second.secret.size(), sizeof node->secret));
    node->secretLen = static_cast<uint32_t>(it->second.secret.size());
    return 0;
}

int32_t Reconnects::Callback(void* context, const char* path)
{
    auto* self = static_cast<Reconnects*>(context);
    std::lock_guard<std::mutex> guard(self->lock);
    self->paths.push_back(path);
    return 0;
}

// Takes the lock because a callback may be adding a path while a test counts.
size_t Reconnects::Count()
{
    std::lock_guard<std::mutex> guard(lock);
    return paths.size();
}

// Stands both in Config.xml and in each row of AddServer, which ties those rows to this station.
static const char kStation[] = "{5A1F0C33-7B2E-4D10-9E8A-0C1D2E3F4A5B}";

void NasStationTest::SetUp()
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Kept for TearDown, since the test runs from the work folder, where Config.xml is written.
    oldCwd = cwd;
    ASSERT_EQ(mkdir(work.file("db").c_str(), 0700), 0);
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    etc.write("registry.conf", "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\nDB_PATH = " + work.file("db") +
                                   "\nDB_LOG_PATH = " + work.file("db") + "\n");
    work.write("Config.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n"
                                         "  <Property Key=\"StationGUID\">") +
                                 kStation + "</Property>\n  <Property Key=\"DBMSInterface\">SQLite</Property>\n"
                                            "</Configuration>\n");
    // A station starts without shares; AddShare rewrites this file.
    etc.write("shares.conf", "");
    hxtest::Sqlite(work.file("db/station.db"), "PRAGMA user_version = 0");
    ASSERT_EQ(MainDB_OpenByKind(&db, "nas-test", 0, "station", "", "", nullptr, MAINDB_KIND_MAIN), HX_OK);
    SqlTable* t = nullptr;
    ASSERT_EQ(MainDB_AcquireHandle(db, &t), HX_OK);
    // Ids start at 1 in this new table and rise with each insert, which is why tests can expect
    // node names such as N_1.
    EXPECT_EQ(SqlTable_ExecText(t, "CREATE TABLE NASServer (NASServerID INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "StationGUID TEXT NOT NULL, Host TEXT NOT NULL, Domain TEXT NOT NULL DEFAULT '', "
                                   "Count INTEGER NOT NULL DEFAULT 0, InValid INTEGER NOT NULL DEFAULT 0)"),
              HX_OK);
    EXPECT_EQ(MainDB_ReleaseHandle(db, &t), HX_OK);
}

void NasStationTest::TearDown()
{
    // TearDown also runs when an ASSERT in SetUp failed, and db may not have been opened by then.
    if (db)
        MainDB_CloseTransaction(&db);
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);
}

// Makes an SQL literal by doubling single quotes: a'b becomes 'a''b'.
static std::string sqlText(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

int32_t NasStationTest::AddServer(const std::string& host, const std::string& domain, int count, int invalid)
{
    // The id is asked for in the same command because last_insert_rowid belongs to the connection
    // that did the insert.
    std::string sql = "INSERT INTO NASServer (StationGUID, Host, Domain, Count, InValid) VALUES (" +
                      sqlText(kStation) + ", " + sqlText(host) + ", " + sqlText(domain) + ", " +
                      std::to_string(count) + ", " + std::to_string(invalid) + "); SELECT last_insert_rowid();";
    int status = 0;
    std::string out = hxtest::RunCommand("sqlite3 " + work.file("db/station.db") + " \"" + sql + "\"", &status);
    EXPECT_EQ(status, 0) << out;
    return std::atoi(out.c_str());
}

int32_t NasStationTest::CountOf(int32_t id)
{
    std::string out = hxtest::RunCommand("sqlite3 " + work.file("db/station.db") +
                                         " \"SELECT Count FROM NASServer WHERE NASServerID = " + std::to_string(id) +
                                         "\"");
    // An id without a row prints nothing, which reads as 0, the same as an unused server.
    return std::atoi(out.c_str());
}

std::string NasStationTest::Folder(const std::string& server, const std::string& share) const
{
    return work.file("shares/" + server + "/" + share);
}

std::string NasStationTest::AddShare(const std::string& server, const std::string& share, bool reachable)
{
    std::string folder = Folder(server, share);
    // An unreachable share gets its line in shares.conf but no folder.
    if (reachable)
        hxtest::RunCommand("mkdir -p '" + folder + "'");
    // The text grows with each call and the file is written whole, so earlier shares stay listed.
    sharesConf += "\\\\" + server + "\\" + share + " = " + folder + "\n";
    etc.write("shares.conf", sharesConf);
    return folder;
}

}  // namespace nastest
