// A scratch station: registry settings with DB_PATH and DB_LOG_PATH in a scratch folder, and a
// Config.xml in a working folder that the test makes current.
#pragma once

#include <halvexa/maindb.h>

#include <gtest/gtest.h>

#include <string>

#include "db_fixture.h"
#include "support/test_support.h"

namespace dbtest {

class StationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Config.xml with these property values (null leaves the property out).
    void WriteConfig(const char* engine, const char* station = "{8E7C0A42-5D1B-4F2A-9C3E-1A2B3C4D5E6F}");
    // registry.conf with these folders (null leaves the value out).
    void WriteRegistry(const char* dbPath, const char* logPath);
    MainDB* OpenAll(HxResult expect = HX_OK);
    // An empty database file, as the station's layout leaves one: the engine never creates them.
    static void NewDatabase(const std::string& file);
    // Creates the test table in the group's file through a handle of db.
    void CreateItems(MainDB* db);
    // Inserts a row through a table object.
    static HxResult InsertRow(SqlTable* t, int32_t id, const char* name);
    std::string Main() const { return dbFolder + "/station.db"; }
    std::string Rows(const std::string& file) { return Sqlite(file, "SELECT ID, Name FROM Items ORDER BY ID"); }

    hxtest::EtcDir etc;
    hxtest::TempDir work;
    std::string dbFolder, logFolder;
    std::string oldCwd;
};

}  // namespace dbtest
