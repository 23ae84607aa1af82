// A scratch station for the table modules: registry settings and Config.xml pointing at scratch
// folders, the main and Log databases laid out from the suite's table schema, and a database
// object opened on them. The sqlite3 command looks into the files from outside the library.
#pragma once

#include <halvexa/maindb.h>
#include <halvexa/securestore.h>

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace tabletest {

extern const char kStation[];
extern const char kOtherStation[];

using hxtest::Sqlite;

// A result code as the suite writes it, "0x80360103", for messages that name it.
std::string Code(HxResult rc);

// Waits up to ms milliseconds for another process to make file name; whether it came.
bool WaitForFile(const std::string& name, int ms);

// A secure store of the station, created in the scratch folder, whose nodes the record
// functions read through the database object.
struct Store {
    ~Store();
    void Create(const std::string& folder);
    // Adds node name with user and secret (secret bytes as given).
    void AddNode(const char* name, const char* user, const std::string& secret);
    void DeleteNode(const char* name);
    SecrSavStore* handle = nullptr;
};

class StationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Main(const std::string& sql) { return Sqlite(mainFile, sql); }
    std::string Log(const std::string& sql) { return Sqlite(logFile, sql); }

    hxtest::EtcDir etc;
    hxtest::TempDir work;
    std::string mainFile, logFile, oldCwd;
    Store store;
    MainDB* db = nullptr;
};

}  // namespace tabletest
