#include "tables_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <fstream>

namespace tabletest {

const char kStation[] = "{8E7C0A42-5D1B-4F2A-9C3E-1A2B3C4D5E6F}";
const char kOtherStation[] = "{00000000-1111-2222-3333-444444444444}";

std::string Sqlite(const std::string& path, const std::string& sql)
{
    std::string script = path + ".sql";
    std::ofstream(script) << sql << ";\n";
    int status = -1;
    std::string out = hxtest::RunCommand("sqlite3 -batch '" + path + "' < '" + script + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

static FakeStore* g_store = nullptr;

HxResult FakeStore::Operation(int32_t operation, ...)
{
    if (operation != 15 || !g_store)
        return 0x802B0010u;
    va_list args;
    va_start(args, operation);
    va_arg(args, void*);  // the caller's context
    const char* name = va_arg(args, const char*);
    auto* node = va_arg(args, uint8_t*);
    va_end(args);
    if (g_store->failure != HX_OK)
        return static_cast<uint32_t>(g_store->failure);
    auto it = g_store->nodes.find(name);
    if (it == g_store->nodes.end())
        return 0x802B000Bu;
    uint16_t size = 0;
    std::memcpy(&size, node, 2);
    if (size != 204)
        return 0x80000003u;
    std::strncpy(reinterpret_cast<char*>(node + 4), name, 64);
    std::strncpy(reinterpret_cast<char*>(node + 69), it->second.user.c_str(), 64);
    std::memcpy(node + 134, it->second.secret.data(), std::min<size_t>(it->second.secret.size(), 64));
    uint32_t length = static_cast<uint32_t>(it->second.secret.size());
    std::memcpy(node + 200, &length, 4);
    return 0;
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
    std::string schema = std::string(HALVEXA_SOURCE_DIR) + "/platform/host/schema/";
    Sqlite(mainFile, hxtest::ReadFile(schema + "main.sql"));
    Sqlite(logFile, hxtest::ReadFile(schema + "log.sql"));
    for (const char* name : {"_Alarm", "_Seamless", "_Snapshot"})
        Sqlite(logFolder + "/station" + name + ".db", "PRAGMA user_version = 0");
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    g_store = &store;
    ASSERT_EQ(MainDB_OpenAll(&db, "tester", 0, "station", "", "", &FakeStore::Operation), HX_OK);
}

void StationTest::TearDown()
{
    if (db) {
        EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
    }
    g_store = nullptr;
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);
}

}  // namespace tabletest
