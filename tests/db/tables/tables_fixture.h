// A scratch station for the table modules: registry settings and Config.xml pointing at scratch
// folders, the main and Log databases laid out from the suite's table schema, and a database
// object opened on them. The sqlite3 command looks into the files from outside the library.
#pragma once

#include <halvexa/maindb.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/test_support.h"

namespace tabletest {

extern const char kStation[];
extern const char kOtherStation[];

// Runs sql through the sqlite3 command on path; its output with "|" between values.
std::string Sqlite(const std::string& path, const std::string& sql);

// A stand-in secure store: nodes by name, read through operation 15.
struct FakeStore {
    struct Node {
        std::string user;
        std::string secret;
    };
    std::map<std::string, Node> nodes;
    HxResult failure = HX_OK;  // returned by every lookup when set
    static HxResult Operation(int32_t operation, ...);  // the secure store's signature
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
    FakeStore store;
    MainDB* db = nullptr;
};

}  // namespace tabletest
