#include "tables_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace tabletest {

const char kStation[] = "{8E7C0A42-5D1B-4F2A-9C3E-1A2B3C4D5E6F}";
const char kOtherStation[] = "{00000000-1111-2222-3333-444444444444}";

bool WaitForFile(const std::string& name, int ms)
{
    for (int i = 0; i < ms; ++i) {
        if (access(name.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::string Code(HxResult rc)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(rc));
    return text;
}


Store::~Store()
{
    if (handle)
        SecrSav_DoOper(eSecrSavOper_Close, &handle);
}

void Store::Create(const std::string& folder)
{
    SecrSavOpenParam p{};
    p.size = sizeof p;
    p.version = 1;
    std::snprintf(p.identityPath, sizeof p.identityPath, "%s/identity.key", folder.c_str());
    std::snprintf(p.storePath, sizeof p.storePath, "%s/store.dat", folder.c_str());
    p.mode = SECRSAV_MODE_CREATE;
    p.initialAccount.size = sizeof p.initialAccount;
    std::strcpy(p.initialAccount.name, "admin");
    std::memcpy(p.initialAccount.secret, "admin-secret", 12);
    p.initialAccount.secretLen = 12;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &handle, &p), 0);
}

void Store::AddNode(const char* name, const char* user, const std::string& secret)
{
    SecrSavNode n{};
    n.size = sizeof n;
    std::strncpy(n.name, name, sizeof n.name - 1);
    std::strncpy(n.user, user, sizeof n.user - 1);
    std::memcpy(n.secret, secret.data(), std::min(secret.size(), sizeof n.secret));
    n.secretLen = static_cast<uint32_t>(std::min(secret.size(), sizeof n.secret));
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, handle, &n), 0);
}

void Store::DeleteNode(const char* name)
{
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_DeleteNode, handle, name), 0);
}

void StationTest::SetUp()
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd = cwd;
    std::string dbFolder = work.file("db"), logFolder = work.file("log");
    ASSERT_EQ(mkdir(dbFolder.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(logFolder.c_str(), 0700), 0);
    etc.write("registry.conf", "[SOFTWARE\\QUENTAR, Inc.\\ORLA]\nDB_PATH = " + dbFolder + "\nDB_LOG_PATH = " +
                                   logFolder + "\n");
    work.write("Config.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n") +
                                 "  <Property Key=\"StationGUID\">" + kStation + "</Property>\n" +
                                 "  <Property Key=\"DBMSInterface\">SQLite</Property>\n</Configuration>\n");
    mainFile = dbFolder + "/station.db";
    logFile = logFolder + "/station_Log.db";
    std::string schema = std::string(HALVEXA_SOURCE_DIR) + "/host/schema/";
    Sqlite(mainFile, hxtest::ReadFile(schema + "main.sql"));
    Sqlite(logFile, hxtest::ReadFile(schema + "log.sql"));
    for (const char* name : {"_Alarm", "_Seamless", "_Snapshot"})
        Sqlite(logFolder + "/station" + name + ".db", "PRAGMA user_version = 0");
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    store.Create(work.path());
    // No operation given: the object reads the library's own secure store.
    ASSERT_EQ(MainDB_OpenAll(&db, "tester", 0, "station", "", "", nullptr), HX_OK);
}

void StationTest::TearDown()
{
    if (db) {
        EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
    }
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);
}

}  // namespace tabletest
