// Table objects: creation and its refusals, binding, enabling columns, the key column, quoting.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "db/sqltable_builder.h"
#include "db_fixture.h"

namespace dbtest {
namespace {

// Each refusal has its own code: a bad argument gives HX_E_INVALIDARG, a file that cannot be
// opened HX_E_SQL_NOCONNECTION. The path of 385 characters is never created, yet it must give the
// first code, so the length is judged before the file is looked for.
TEST_F(DbTest, CreateRefusesBadArguments)
{
    // A path of n characters: folders of 100 characters, then the file.
    std::string folder = dir.path();
    // Each pass adds 101 characters, the slash and a folder name, and the loop ends once the
    // folder has 183 or more. From a start of 17 characters it goes to 118 and 219, which leaves
    // 161 letters for the file name of the 384 path, well within what a file system takes for one
    // name.
    while (folder.size() + 101 + 100 < 384) {
        folder += "/" + std::string(100, 'f');
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    }
    // The 4 covers the slash and ".db", so the whole path comes to exactly n characters.
    auto pathOf = [&](size_t n) { return folder + "/" + std::string(n - folder.size() - 4, 'p') + ".db"; };
    std::string at384 = pathOf(384), at385 = pathOf(385), back = dir.path() + "\\back.db";
    std::string none = dir.file("none.db");
    ASSERT_EQ(at384.size(), 384u);
    // The file has to exist beforehand, since creation refuses a missing file and the 384 case
    // expects success.
    Sqlite(at384, "PRAGMA user_version = 0");
    Sqlite(dir.file("back.db"), "PRAGMA user_version = 0");  // opened only through the mapped path
    // Copies are spoiled rather than engine itself, which the cases that must succeed still use.
    DBMSInterfaceTable small = engine;
    small.size = 239;
    DBMSInterfaceTable badPattern = engine;
    // The pattern is filled with one text and one number, so a second %s would take an argument
    // that is not there.
    std::strcpy(badPattern.valuesPattern, "%s%s%d");
    struct Case {
        const char* what;
        DBMSInterfaceTable* engine;
        const char* path;
        HxResult rc;
    } cases[] = {
        {"no engine table", nullptr, path.c_str(), HX_E_INVALIDARG},
        {"table size not 240", &small, path.c_str(), HX_E_INVALIDARG},
        {"pattern with a stray conversion", &badPattern, path.c_str(), HX_E_INVALIDARG},
        {"no path", &engine, nullptr, HX_E_INVALIDARG},
        {"empty path", &engine, "", HX_E_INVALIDARG},
        {"path of 385 characters", &engine, at385.c_str(), HX_E_INVALIDARG},
        {"path of 384 characters", &engine, at384.c_str(), HX_OK},
        {"folder that does not exist", &engine, "/nonexistent/halvexa/x.db", HX_E_SQL_NOCONNECTION},
        {"file that does not exist", &engine, none.c_str(), HX_E_SQL_NOCONNECTION},
        {"backslashes of the system's paths", &engine, back.c_str(), HX_OK},
    };
    for (const auto& c : cases) {
        // The handle starts at null for each case, because a handle that already holds a table is
        // refused with HX_E_HANDLE, as the end of this test shows.
        SqlTable* t = nullptr;
        EXPECT_EQ(SqlTable_Create(&t, SQL_KIND_SQLITE, c.engine, c.path, nullptr, nullptr, 0), c.rc) << c.what;
        // The handle is set exactly when the call succeeds, so a caller has nothing to free after
        // a refusal.
        EXPECT_EQ(t != nullptr, c.rc == HX_OK) << c.what;
        if (t)
            SqlTable_Free(&t);
    }
    EXPECT_EQ(Query("SELECT 1").size(), 1u);
    // SQLite creates a missing file by default when it opens one; the failed case must not have
    // left an empty database behind.
    EXPECT_EQ(hxtest::RunCommand("ls '" + dir.path() + "'").find("none.db"), std::string::npos);

    SqlTable* set = table;  // an out handle that already holds a table
    // Overwriting the handle would lose the table it holds, so the call refuses and leaves it
    // alone.
    EXPECT_EQ(SqlTable_Create(&set, SQL_KIND_SQLITE, &engine, path.c_str(), nullptr, nullptr, 0), HX_E_HANDLE);
    EXPECT_EQ(SqlTable_Create(nullptr, SQL_KIND_SQLITE, &engine, path.c_str(), nullptr, nullptr, 0),
              HX_E_INVALIDARG);
}

TEST_F(DbTest, FileThatIsNoDatabaseGivesNoConnection)
{
    dir.write("text.db", "this is not a database file, just text that is long enough to be read");
    SqlTable* t = nullptr;
    // SQLite reads a file only when it is first used, not when it is opened. Getting the error
    // here means that creation already touches the contents, instead of leaving the failure to the
    // first statement.
    EXPECT_EQ(SqlTable_Create(&t, SQL_KIND_SQLITE, &engine, dir.file("text.db").c_str(), "u", "p", 0),
              HX_E_SQL_NOCONNECTION);
    EXPECT_EQ(t, nullptr);
}

TEST_F(DbTest, HandlesAreChecked)
{
    // The first word carries the mark of another object type, so a non-null pointer to the wrong
    // kind of object has to be refused by that mark. The same value must be turned down by calls
    // that read, write and run text.
    uint32_t fake[8] = {HX_MAGIC_SQLWHERELIST};
    auto* wrong = reinterpret_cast<SqlTable*>(fake);
    uint32_t count = 0;
    EXPECT_EQ(SqlTable_GetColumnCount(nullptr, &count), HX_E_HANDLE);
    EXPECT_EQ(SqlTable_GetColumnCount(wrong, &count), HX_E_HANDLE);
    EXPECT_EQ(SqlTable_Insert(wrong, fake), HX_E_HANDLE);
    EXPECT_EQ(SqlTable_ExecText(wrong, "SELECT 1"), HX_E_HANDLE);
    // A missing pointer to the handle is an argument error, while a pointer to a null handle is a
    // handle error.
    EXPECT_EQ(SqlTable_Free(nullptr), HX_E_INVALIDARG);
    SqlTable* none = nullptr;
    EXPECT_EQ(SqlTable_Free(&none), HX_E_HANDLE);
    SqlTable* t = Open();
    EXPECT_EQ(SqlTable_Free(&t), HX_OK);
    // Free also clears the caller's variable, so a second Free through it meets a null handle and
    // not a stale one.
    EXPECT_EQ(t, nullptr);
}

TEST_F(DbTest, BindColumnsChecksNameAndArray)
{
    std::string name64(64, 'n'), name65(65, 'n');
    struct Case {
        const char* name;
        const ColumnDescriptor* columns;
        HxResult rc;
    } cases[] = {
        {nullptr, kRowColumns, HX_E_SQL_TABLENAME},
        {"", kRowColumns, HX_E_SQL_TABLENAME},
        {name65.c_str(), kRowColumns, HX_E_SQL_TABLENAME},
        {name64.c_str(), kRowColumns, HX_OK},
        {"Items", nullptr, HX_E_SQL_NODESC},
    };
    // The order matters: the 64 character name is the one that binds, and the refused call after
    // it must leave that binding in place for the count read below. Binding does not ask the
    // database whether the table exists.
    for (const auto& c : cases) {
        // The message shows the length instead of the name, with 0 for null, because streaming a
        // null char pointer is undefined.
        EXPECT_EQ(SqlTable_BindColumns(table, c.name, c.columns, kRowColumnCount), c.rc)
            << (c.name ? std::strlen(c.name) : 0);
    }
    uint32_t count = 0;
    EXPECT_EQ(SqlTable_GetColumnCount(table, &count), HX_OK);
    EXPECT_EQ(count, kRowColumnCount);
    EXPECT_EQ(SqlTable_GetColumnCount(table, nullptr), HX_E_INVALIDARG);
}

TEST_F(DbTest, ColumnsAreFoundAndEnabledByName)
{
    uint32_t index = 99;
    EXPECT_EQ(SqlTable_FindColumn(table, "Name", &index), HX_E_SQL_NOTBOUND);
    EXPECT_EQ(SqlTable_EnableColumn(table, "Name", 0, 0), HX_E_SQL_NOTBOUND);
    Bind(table);
    struct Case {
        const char* name;
        HxResult rc;
        uint32_t index;
    } finds[] = {{"ID", HX_OK, 0}, {"Data", HX_OK, 8}, {"name", HX_E_SQL_NOCOLUMN, 0}, {"Nam", HX_E_SQL_NOCOLUMN, 0}};
    // Names are compared whole and by case, so "name" and "Nam" both miss "Name". The index 0 in
    // the failing cases is a filler and is not compared.
    for (const auto& c : finds) {
        EXPECT_EQ(SqlTable_FindColumn(table, c.name, &index), c.rc) << c.name;
        if (c.rc == HX_OK) {
            EXPECT_EQ(index, c.index) << c.name;
        }
    }
    EXPECT_EQ(SqlTable_FindColumn(table, "ID", nullptr), HX_E_INVALIDARG);
    // With a null name the column is chosen by index, and kRowColumnCount is one past the last
    // valid index.
    EXPECT_EQ(SqlTable_EnableColumn(table, nullptr, kRowColumnCount, 1), HX_E_INVALIDARG);
    // The length is checked before any lookup, otherwise the unknown name would give
    // HX_E_SQL_NOCOLUMN.
    EXPECT_EQ(SqlTable_EnableByNames(table, std::string(257, 'x').c_str(), 1, 0), HX_E_INVALIDARG);
    // Columns switched before the unknown name do not matter here, as the next call resets them
    // all.
    EXPECT_EQ(SqlTable_EnableByNames(table, "Small|Missing|Big", 1, 1), HX_E_SQL_NOCOLUMN);

    // reset 1 turns every column to the opposite first; the first failing name ends the call.
    EXPECT_EQ(SqlTable_EnableByNames(table, "Name|Version", 1, 1), HX_OK);
    Row row{};
    std::strcpy(row.name, "only");
    row.version = 7;
    EXPECT_EQ(SqlTable_Insert(table, &row), HX_OK);
    // Only Name and Version were in the INSERT. The engine chose the ID itself, and Small is NULL
    // although the record holds 0.
    EXPECT_EQ(Query("SELECT ID IS NOT NULL, Name, Version, Small IS NULL FROM Items"), "1|only|7|1");
}

TEST_F(DbTest, KeyColumnRules)
{
    EXPECT_EQ(SqlTable_SetKeyColumn(table, "ID"), HX_E_SQL_NOTBOUND);
    Bind(table);
    EXPECT_EQ(SqlTable_SetKeyColumn(table, std::string(65, 'k').c_str()), HX_E_INVALIDARG);
    EXPECT_EQ(SqlTable_SetKeyColumn(table, "Nope"), HX_E_SQL_NOCOLUMN);
    EXPECT_EQ(SqlTable_EnableColumn(table, "ID", 0, 0), HX_OK);
    // A column can become the key only while it is enabled. Disabling it afterwards is accepted,
    // and the conflict shows only when a SELECT is built.
    EXPECT_EQ(SqlTable_SetKeyColumn(table, "ID"), HX_E_SQL_KEYDISABLED);
    EXPECT_EQ(SqlTable_EnableColumn(table, "ID", 0, 1), HX_OK);
    EXPECT_EQ(SqlTable_SetKeyColumn(table, "ID"), HX_OK);
    // A SELECT must carry its key column.
    EXPECT_EQ(SqlTable_EnableColumn(table, "ID", 0, 0), HX_OK);
    Row row{};
    EXPECT_EQ(SqlTable_Select(table, &row, nullptr), HX_E_SQL_KEYNOTSELECTED);
    // A null name removes the key, so the same SELECT now passes without ID.
    EXPECT_EQ(SqlTable_SetKeyColumn(table, nullptr), HX_OK);
    // Finding no row still leaves the query open, which is why the next call fails and Finalize
    // has to succeed.
    EXPECT_EQ(SqlTable_Select(table, &row, nullptr), HX_S_NO_ROW);
    EXPECT_EQ(SqlTable_SetKeyColumn(table, "ID"), HX_E_FAIL);  // a query is open
    EXPECT_EQ(SqlTable_Finalize(table), HX_OK);
}

TEST_F(DbTest, QuotingWrapsNamesBoundAfterwards)
{
    EXPECT_EQ(SqlTable_SetQuoting(table, 1, 1), HX_E_INVALIDARG);
    EXPECT_EQ(SqlTable_SetQuoting(table, 0, 1), HX_OK);
    // One name is a keyword and the other comes with its quotes; binding must quote the first and
    // must not quote the second again.
    ColumnDescriptor cols[] = {
        Col(0, 4, DBMSI_TYPE_INT32, SQL_STORAGE_INLINE, "select"),
        Col(4, 8, DBMSI_TYPE_TEXT, SQL_STORAGE_INLINE, "\"Already\""),
    };
    // ExecText gets finished SQL, so the quotes are written out here.
    ASSERT_EQ(SqlTable_ExecText(table, "CREATE TABLE \"order\" (\"select\" INTEGER, \"Already\" TEXT)"), HX_OK);
    ASSERT_EQ(SqlTable_BindColumns(table, "order", cols, 2), HX_OK);
    uint32_t index = 9;
    // The bound name is kept with its quotes, and this lookup is given that form.
    EXPECT_EQ(SqlTable_FindColumn(table, "\"select\"", &index), HX_OK);
    EXPECT_EQ(SqlTable_EnableColumn(table, "select", 0, 1), HX_OK);  // looked up in quoted form
    struct {
        int32_t key;
        char text[8];
    } rec{5, "abc"};
    EXPECT_EQ(SqlTable_Insert(table, &rec), HX_OK);
    int64_t total = 0;
    // The plain name is quoted on its way into the statement; SUM(select) would be a syntax error.
    EXPECT_EQ(SqlTable_Aggregate(table, "select", SQL_AGG_SUM, nullptr, &total, 0), HX_OK);
    EXPECT_EQ(total, 5);
    EXPECT_EQ(Query("SELECT \"select\", Already FROM \"order\""), "5|abc");
}

// The statements the table modules need beyond the exported calls quote the columns they are
// given as the table's own are quoted: a column named by a keyword works in each.
TEST_F(DbTest, QuotingReachesTheTableModulesStatements)
{
    ASSERT_EQ(SqlTable_SetQuoting(table, 0, 1), HX_OK);
    ColumnDescriptor cols[] = {
        Col(0, 4, DBMSI_TYPE_INT32, SQL_STORAGE_INLINE, "select"),
        Col(4, 8, DBMSI_TYPE_TEXT, SQL_STORAGE_INLINE, "where"),
    };
    ASSERT_EQ(SqlTable_ExecText(table, "CREATE TABLE \"order\" (\"select\" INTEGER, \"where\" TEXT)"), HX_OK);
    ASSERT_EQ(SqlTable_ExecText(table, "INSERT INTO \"order\" VALUES (5, 'abc'), (7, 'abd'), (9, 'xyz')"), HX_OK);
    ASSERT_EQ(SqlTable_BindColumns(table, "order", cols, 2), HX_OK);
    struct {
        int32_t key;
        char text[8];
    } cond{7, ""}, row{};
    SqlWhereList* byKey = nullptr;
    ASSERT_EQ(SqlWhereList_Create(&byKey, table, &cond, nullptr, 1), HX_OK);
    ASSERT_EQ(SqlWhereList_Clear(byKey, 0), HX_OK);
    // Only the key is compared. The empty text in cond would match no row if it took part as well.
    ASSERT_EQ(SqlWhereList_AddByNames(byKey, "select", 1, 0), HX_OK);
    EXPECT_EQ(sqlb::UpdateStep(table, "select", true, "1 = 1", byKey), HX_OK);
    SqlWhereList* none = nullptr;
    ASSERT_EQ(SqlWhereList_Create(&none, table, &cond, nullptr, 1), HX_OK);
    ASSERT_EQ(SqlWhereList_Clear(none, 0), HX_OK);
    int64_t count = 0;
    // A list with no column switched on sets no condition, so all three rows count.
    EXPECT_EQ(sqlb::CountWhere(table, "where", true, none, &count), HX_OK);
    EXPECT_EQ(count, 3);
    // Both "abc" and "abd" fit the pattern, and the first row, with key 5, is read into row. The
    // query stays open until Finalize.
    EXPECT_EQ(sqlb::SelectLike(table, &row, none, "where", "ab%"), HX_OK);
    EXPECT_EQ(row.key, 5);
    EXPECT_EQ(SqlTable_Finalize(table), HX_OK);
    EXPECT_EQ(SqlWhereList_Free(&byKey), HX_OK);
    EXPECT_EQ(SqlWhereList_Free(&none), HX_OK);
    // Only the row with key 7 met the condition and went to 8.
    EXPECT_EQ(Query("SELECT \"select\" FROM \"order\" ORDER BY 1"), "5\n8\n9");
}

TEST_F(DbTest, CloneSharesTheConnection)
{
    SqlTable* clone = nullptr;
    EXPECT_EQ(SqlTable_Clone(table, nullptr), HX_E_INVALIDARG);
    ASSERT_EQ(SqlTable_Clone(table, &clone), HX_OK);
    Bind(clone);
    ASSERT_EQ(SqlTable_BeginTransaction(table), HX_OK);
    Row row{};
    row.id = 3;
    // The insert through the clone falls inside the transaction begun on table. The rollback can
    // remove it only if both use one connection, and only if freeing the clone did not close it.
    EXPECT_EQ(SqlTable_Insert(clone, &row), HX_OK);
    EXPECT_EQ(SqlTable_Free(&clone), HX_OK);  // the connection stays with its owner
    EXPECT_EQ(SqlTable_RollbackTransaction(table), HX_OK);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Items"), "0");
}

TEST_F(DbTest, TransactionsCommitAndRollBack)
{
    Bind(table);
    EXPECT_EQ(SqlTable_CommitTransaction(table), HX_E_SQL_NOTX);
    EXPECT_EQ(SqlTable_BeginTransaction(nullptr), HX_E_INVALIDARG);
    struct Case {
        bool commit;
        const char* count;
    } cases[] = {{false, "0"}, {true, "1"}};
    // The rollback comes first so that the table is empty again for the second round. In the other
    // order the count read inside the transaction would be 1, not 0.
    for (const auto& c : cases) {
        ASSERT_EQ(SqlTable_BeginTransaction(table), HX_OK);
        // The refused second begin leaves the running transaction as it was; the insert and the
        // ending below still belong to it.
        EXPECT_EQ(SqlTable_BeginTransaction(table), HX_E_SQL_TXACTIVE);
        Row row{};
        row.id = 1;
        EXPECT_EQ(SqlTable_Insert(table, &row), HX_OK);
        EXPECT_EQ(Query("SELECT COUNT(*) FROM Items"), "0");  // not visible to others yet
        EXPECT_EQ(c.commit ? SqlTable_CommitTransaction(table) : SqlTable_RollbackTransaction(table), HX_OK);
        EXPECT_EQ(Query("SELECT COUNT(*) FROM Items"), c.count);
        // Whichever way it ended, no transaction is left to roll back.
        EXPECT_EQ(SqlTable_RollbackTransaction(table), HX_E_SQL_NOTX);
    }
}

}  // namespace
}  // namespace dbtest
