// A scratch station for the GSM modem manager: settings and Config.xml in scratch folders, the
// main database laid out from the suite's table schema, and a database object on it. The
// sqlite3 command reads the queue from outside the library.
#pragma once

#include <halvexa/maindb.h>

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace gsmtest {

class GsmStation : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // sql through the sqlite3 command on the main database; rows on lines, "|" between values.
    std::string Main(const std::string& sql);

    hxtest::EtcDir etc;
    hxtest::TempDir work;
    std::string mainFile, oldCwd;
    MainDB* db = nullptr;
};

}  // namespace gsmtest
