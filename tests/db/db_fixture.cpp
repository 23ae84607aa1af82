#include "db_fixture.h"


namespace dbtest {

const ColumnDescriptor kRowColumns[9] = {
    Col(offsetof(Row, id), 4, DBMSI_TYPE_INT32, SQL_STORAGE_INLINE, "ID"),
    Col(offsetof(Row, guid), 39, DBMSI_TYPE_TEXT3, SQL_STORAGE_INLINE, "StationGUID"),
    Col(offsetof(Row, small), 2, DBMSI_TYPE_INT16, SQL_STORAGE_INLINE, "Small"),
    Col(offsetof(Row, big), 8, DBMSI_TYPE_INT64, SQL_STORAGE_INLINE, "Big"),
    Col(offsetof(Row, version), 4, DBMSI_TYPE_UINT32, SQL_STORAGE_INLINE, "Version"),
    Col(offsetof(Row, name), 16, DBMSI_TYPE_TEXT, SQL_STORAGE_INLINE, "Name"),
    Col(offsetof(Row, note), 32, DBMSI_TYPE_TEXT, SQL_STORAGE_POINTER, "Note"),
    Col(offsetof(Row, tag), 0, DBMSI_TYPE_TEXT2, SQL_STORAGE_ENGINE, "Tag"),
    Col(offsetof(Row, blob), 12, DBMSI_TYPE_BLOB, SQL_STORAGE_INLINE, "Data"),
};

std::string CreateTableText(const char* name, const ColumnDescriptor* columns, uint32_t count)
{
    std::string text = std::string("CREATE TABLE ") + name + " (";
    for (uint32_t i = 0; i < count; ++i) {
        const ColumnDescriptor& c = columns[i];
        const char* type = c.type == DBMSI_TYPE_BLOB ? "BLOB"
                           : (c.type == DBMSI_TYPE_TEXT || c.type == DBMSI_TYPE_TEXT2 || c.type == DBMSI_TYPE_TEXT3)
                               ? "TEXT"
                               : "INTEGER";
        text += std::string(i ? ", " : "") + c.name + " " + type + (i == 0 ? " PRIMARY KEY" : "");
    }
    return text + ")";
}


void DbTest::SetUp()
{
    path = dir.file("main.db");
    engine.size = DBMSI_TABLE_SIZE;
    ASSERT_EQ(GetDBMSInterface_SQLITE(&engine, DBMSI_VERSION, 0), HX_OK);
    Sqlite(path, "PRAGMA user_version = 0");  // the engine opens only files that are there
    table = Open();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(SqlTable_ExecText(table, CreateTableText("Items", kRowColumns, kRowColumnCount).c_str()), HX_OK);
}

void DbTest::TearDown()
{
    if (table) {
        EXPECT_EQ(SqlTable_Free(&table), HX_OK);
    }
}

SqlTable* DbTest::Open(uint32_t option)
{
    SqlTable* t = nullptr;
    EXPECT_EQ(SqlTable_Create(&t, SQL_KIND_SQLITE, &engine, path.c_str(), nullptr, nullptr, option), HX_OK);
    return t;
}

}  // namespace dbtest
