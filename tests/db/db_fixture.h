// A scratch SQLite file, the engine table and a table object on it, plus the sqlite3 command to
// look into the file from outside the library.
#pragma once

#include <halvexa/sqltable.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "support/test_support.h"

namespace dbtest {

// The row image of the test table: one column of every kind the binder handles.
struct Row {
    int32_t id;
    char guid[39];
    int16_t small;
    int64_t big;
    uint32_t version;
    char name[16];
    char* note;       // caller's buffer of 32 bytes
    const char* tag;  // replaced by the engine's text on fetch
    uint8_t blob[12]; // raw field bytes
};

constexpr ColumnDescriptor Col(size_t offset, size_t length, uint16_t type, uint16_t storage, const char* name)
{
    ColumnDescriptor c{};
    c.offset = offset;
    c.length = length;
    c.type = type;
    c.storage = storage;
    for (size_t i = 0; name[i] && i < sizeof c.name - 1; ++i)
        c.name[i] = name[i];
    c.enabled = 1;
    return c;
}

extern const ColumnDescriptor kRowColumns[9];
constexpr uint32_t kRowColumnCount = 9;

// "CREATE TABLE name (...)" from descriptors; the first column is the integer key.
std::string CreateTableText(const char* name, const ColumnDescriptor* columns, uint32_t count);

using hxtest::Sqlite;

class DbTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A further table object on the same file.
    SqlTable* Open(uint32_t option = 0);
    void Bind(SqlTable* t) { ASSERT_EQ(SqlTable_BindColumns(t, "Items", kRowColumns, kRowColumnCount), HX_OK); }
    std::string Query(const std::string& sql) { return Sqlite(path, sql); }

    hxtest::TempDir dir;
    std::string path;
    DBMSInterfaceTable engine{};
    SqlTable* table = nullptr;
};

}  // namespace dbtest
