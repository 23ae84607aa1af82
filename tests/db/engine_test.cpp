// The engine library's table and slots, called directly as the database object calls them.
#include <cstdio>
#include <cstring>
#include <string>

#include "db_fixture.h"

namespace dbtest {
namespace {

TEST(Engine, TableIsFilledOnlyForItsSizeAndVersion)
{
    struct Case {
        uint16_t size;
        uint32_t version;
        uint32_t flags;
        HxResult rc;
    } cases[] = {
        {240, 2, 0, HX_OK}, {239, 2, 0, DBMSI_E_ARG}, {241, 2, 0, DBMSI_E_ARG},
        {240, 1, 0, DBMSI_E_ARG}, {240, 2, 1, DBMSI_E_ARG},
    };
    for (const auto& c : cases) {
        DBMSInterfaceTable t{};
        t.size = c.size;
        EXPECT_EQ(GetDBMSInterface_SQLITE(&t, c.version, c.flags), c.rc) << c.size << " " << c.version;
        EXPECT_EQ(t.open != nullptr, c.rc == HX_OK);
    }
    EXPECT_EQ(GetDBMSInterface_SQLITE(nullptr, 2, 0), DBMSI_E_ARG);
}

class EngineSlots : public ::testing::Test {
protected:
    void SetUp() override
    {
        e.size = DBMSI_TABLE_SIZE;
        ASSERT_EQ(GetDBMSInterface_SQLITE(&e, DBMSI_VERSION, 0), HX_OK);
        ASSERT_EQ(e.createConnection(nullptr, &conn, 1), HX_OK);
        Sqlite(dir.file("e.db"), "PRAGMA user_version = 0");
        ASSERT_EQ(e.open(conn, (dir.path() + "\\e.db").c_str(), nullptr, nullptr, 0), HX_OK);
        const char* create = "CREATE TABLE T (A INTEGER, B TEXT)";
        ASSERT_EQ(e.execText(conn, create, static_cast<uint32_t>(std::strlen(create))), HX_OK);
    }
    void TearDown() override
    {
        EXPECT_EQ(e.close(conn), HX_OK);
        EXPECT_EQ(e.destroyConnection(&conn), HX_OK);
        EXPECT_EQ(conn, nullptr);
    }
    HxResult Prepare(DBMSStatement s, const std::string& text)
    {
        return e.prepare(s, text.c_str(), static_cast<uint32_t>(text.size()));
    }

    hxtest::TempDir dir;
    DBMSInterfaceTable e{};
    DBMSConnection conn = nullptr;
};

TEST_F(EngineSlots, StatementTextsAreCheckedBeforeTheyRun)
{
    struct Case {
        const char* text;
        HxResult rc;
    } cases[] = {
        {"INSERT INTO T (A) VALUES (1)", HX_OK},
        {"INSERT INTO T (A) VALUES (1);  ", HX_OK},
        {"INSERT INTO T (A) VALUES (2); DELETE FROM T", DBMSI_E_PREPARE},
        {"INSERT INTO Nowhere (A) VALUES (1)", DBMSI_E_PREPARE},
        {"", DBMSI_E_PREPARE},
    };
    for (const auto& c : cases) {
        DBMSStatement s = nullptr;
        ASSERT_EQ(e.newStatement(conn, &s), HX_OK);
        EXPECT_EQ(Prepare(s, c.text), c.rc) << c.text;
        if (c.rc == HX_OK) {
            EXPECT_EQ(e.execute(s), HX_OK);
        }
        EXPECT_EQ(e.finalize(&s), HX_OK);
        EXPECT_EQ(s, nullptr);
    }
    EXPECT_EQ(Sqlite(dir.file("e.db"), "SELECT COUNT(*) FROM T"), "2");
}

TEST_F(EngineSlots, ParametersBindByNumberBeforeOrAfterPrepare)
{
    DBMSStatement s = nullptr;
    ASSERT_EQ(e.newStatement(conn, &s), HX_OK);
    int32_t a = 0;  // parameter numbers may start at 0
    EXPECT_EQ(e.bindParam(s, 0, DBMSI_TYPE_INT32, 1, &a), HX_OK);
    ASSERT_EQ(Prepare(s, "INSERT INTO T (A, B) VALUES (:p0, :p1)"), HX_OK);
    char text[8] = "abcdefg";
    EXPECT_EQ(e.bindParam(s, 1, DBMSI_TYPE_TEXT, 3, text), HX_OK);  // at most 3 bytes
    EXPECT_EQ(e.bindParam(s, 2, DBMSI_TYPE_TEXT, 1, text), DBMSI_E_ARG);  // no such placeholder
    EXPECT_EQ(e.bindParam(s, 1, 12, 1, text), DBMSI_E_ARG);               // no such type
    EXPECT_EQ(e.execute(s), HX_OK);
    a = 9;
    EXPECT_EQ(e.bindParam(s, 0, DBMSI_TYPE_INT32, 1, &a), HX_OK);
    EXPECT_EQ(e.bindParam(s, 1, DBMSI_TYPE_TEXT, 1, nullptr), HX_OK);  // NULL
    EXPECT_EQ(e.execute(s), HX_OK);
    EXPECT_EQ(e.finalize(&s), HX_OK);
    EXPECT_EQ(Sqlite(dir.file("e.db"), "SELECT A, coalesce(B, 'null') FROM T ORDER BY A"), "0|abc\n9|null");
}

// A prepared statement keeps where its parameters are for the next use of its text; texts that
// place the same numbers otherwise each keep their own, through reuse by one handle and by the next.
TEST_F(EngineSlots, ParameterPlacesStayWithTheirText)
{
    const std::string texts[] = {"INSERT INTO T (A, B) VALUES (:p1, :p2)", "INSERT INTO T (B, A) VALUES (:p1, :p2)",
                                 "INSERT INTO T (A, B) VALUES (:p2, :p1)"};
    int32_t a = 0;
    char b[8] = "";
    for (int round = 0; round < 2; ++round) {
        DBMSStatement s = nullptr;
        ASSERT_EQ(e.newStatement(conn, &s), HX_OK);
        for (int t = 0; t < 3; ++t) {
            ASSERT_EQ(Prepare(s, texts[t]), HX_OK);
            a = round * 10 + t;
            std::snprintf(b, sizeof b, "r%dt%d", round, t);
            uint32_t textNumber = t == 0 ? 2 : 1;  // the number of B's placeholder
            EXPECT_EQ(e.bindParam(s, 3 - textNumber, DBMSI_TYPE_INT32, 1, &a), HX_OK);
            EXPECT_EQ(e.bindParam(s, textNumber, DBMSI_TYPE_TEXT, 1, b), HX_OK);
            EXPECT_EQ(e.execute(s), HX_OK) << texts[t];
        }
        EXPECT_EQ(e.finalize(&s), HX_OK);
    }
    EXPECT_EQ(Sqlite(dir.file("e.db"), "SELECT A || '=' || B FROM T ORDER BY A"),
              "0=r0t0\n1=r0t1\n2=r0t2\n10=r1t0\n11=r1t1\n12=r1t2");
}

TEST_F(EngineSlots, FetchDeliversIntoDefinedBuffersUntilTheEnd)
{
    Sqlite(dir.file("e.db"), "INSERT INTO T VALUES (70000, 'x'), (2, NULL)");
    DBMSStatement s = nullptr;
    ASSERT_EQ(e.newStatement(conn, &s), HX_OK);
    EXPECT_EQ(e.defineColumn(s, 1, DBMSI_TYPE_INT32, 1, &s), DBMSI_E_STATE);  // nothing prepared
    ASSERT_EQ(Prepare(s, "SELECT A, B FROM T ORDER BY A DESC"), HX_OK);
    int16_t a = 0;
    const char* b = "unset";
    EXPECT_EQ(e.defineColumn(s, 3, DBMSI_TYPE_INT16, 1, &a), DBMSI_E_ARG);
    ASSERT_EQ(e.defineColumn(s, 1, DBMSI_TYPE_INT16, 1, &a), HX_OK);
    ASSERT_EQ(e.defineColumn(s, 2, DBMSI_TYPE_TEXT, 1, &b), HX_OK);
    EXPECT_EQ(e.fetchFirst(s), DBMSI_E_STATE);  // not executed yet
    ASSERT_EQ(e.execute(s), HX_OK);
    ASSERT_EQ(e.fetchFirst(s), HX_OK);
    EXPECT_EQ(a, static_cast<int16_t>(70000));  // the low 16 bits
    EXPECT_STREQ(b, "x");
    ASSERT_EQ(e.fetchNext(s), HX_OK);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e.fetchNext(s), DBMSI_S_NO_ROW);
    }
    EXPECT_EQ(e.finalize(&s), HX_OK);
    EXPECT_EQ(e.finalize(&s), DBMSI_E_ARG);
}

TEST_F(EngineSlots, KeysAndTransactions)
{
    int64_t key = 0;
    EXPECT_EQ(e.reserveKey(conn, "T", "A", &key), DBMSI_E_NOKEY);
    EXPECT_EQ(e.commit(conn), DBMSI_E_TRANSACTION);  // none is active
    ASSERT_EQ(e.beginTransaction(conn), HX_OK);
    const char* insert = "INSERT INTO T (A) VALUES (5)";
    ASSERT_EQ(e.execText(conn, insert, static_cast<uint32_t>(std::strlen(insert))), HX_OK);
    EXPECT_EQ(e.lastInsertKey(conn, "T", "A", &key), HX_OK);
    EXPECT_EQ(key, 1);
    EXPECT_EQ(e.rollback(conn), HX_OK);
    EXPECT_EQ(Sqlite(dir.file("e.db"), "SELECT COUNT(*) FROM T"), "0");
    EXPECT_EQ(e.open(conn, dir.file("e.db").c_str(), nullptr, nullptr, 0), DBMSI_E_STATE);  // already open
}

}  // namespace
}  // namespace dbtest

namespace dbtest {
namespace {

// Opening never creates: a file that is not there fails as a failed open and stays absent.
TEST_F(EngineSlots, MissingFileFailsToOpenAndStaysAbsent)
{
    for (const std::string& path : {dir.file("none.db"), dir.path() + "\\none.db", dir.file("sub/none.db")}) {
        DBMSConnection c = nullptr;
        ASSERT_EQ(e.createConnection(nullptr, &c, 1), HX_OK);
        EXPECT_EQ(e.open(c, path.c_str(), nullptr, nullptr, 0), DBMSI_E_OPEN) << path;
        EXPECT_EQ(e.execText(c, "SELECT 1", 8), DBMSI_E_NOTOPEN) << path;
        EXPECT_EQ(e.destroyConnection(&c), HX_OK);
    }
    EXPECT_EQ(hxtest::RunCommand("ls '" + dir.path() + "'").find("none"), std::string::npos);
}

// Closed databases wait for the next open of the same file; none may carry anything over.
class EngineReuse : public EngineSlots {
protected:
    HxResult Exec(DBMSConnection c, const std::string& text)
    {
        return e.execText(c, text.c_str(), static_cast<uint32_t>(text.size()));
    }
    DBMSConnection Reopen()
    {
        DBMSConnection c = nullptr;
        EXPECT_EQ(e.createConnection(nullptr, &c, 1), HX_OK);
        EXPECT_EQ(e.open(c, dir.file("e.db").c_str(), nullptr, nullptr, 0), HX_OK);
        return c;
    }
    void Drop(DBMSConnection& c)
    {
        EXPECT_EQ(e.close(c), HX_OK);
        EXPECT_EQ(e.destroyConnection(&c), HX_OK);
    }
};

TEST_F(EngineReuse, TransactionLeftOpenIsRolledBack)
{
    DBMSConnection c = Reopen();
    ASSERT_EQ(e.beginTransaction(c), HX_OK);
    ASSERT_EQ(Exec(c, "INSERT INTO T (A) VALUES (1)"), HX_OK);
    Drop(c);
    DBMSConnection again = Reopen();
    EXPECT_EQ(e.commit(again), DBMSI_E_TRANSACTION);  // nothing is active
    EXPECT_EQ(Sqlite(dir.file("e.db"), "SELECT COUNT(*) FROM T"), "0");
    Drop(again);
}

TEST_F(EngineReuse, ReplacedFileIsOpenedAfresh)
{
    DBMSConnection c = Reopen();
    ASSERT_EQ(Exec(c, "INSERT INTO T (A) VALUES (1)"), HX_OK);
    Drop(c);
    EXPECT_EQ(e.close(conn), HX_OK);  // the fixture's own connection goes to the pool as well
    ASSERT_EQ(std::remove(dir.file("e.db").c_str()), 0);
    Sqlite(dir.file("e.db"), "CREATE TABLE Other (X INTEGER); INSERT INTO Other VALUES (7)");
    DBMSConnection fresh = Reopen();
    EXPECT_EQ(Exec(fresh, "INSERT INTO T (A) VALUES (2)"), DBMSI_E_EXECUTE);  // no table T any more
    EXPECT_EQ(Exec(fresh, "INSERT INTO Other VALUES (8)"), HX_OK);
    Drop(fresh);
    EXPECT_EQ(e.open(conn, dir.file("e.db").c_str(), nullptr, nullptr, 0), HX_OK);
    ASSERT_EQ(Exec(conn, "CREATE TABLE T (A INTEGER, B TEXT)"), HX_OK);
    EXPECT_EQ(Sqlite(dir.file("e.db"), "SELECT group_concat(X) FROM Other"), "7,8");
}

// Every connection of a file that closes leaves its database to the pool, and as many opens of
// the file later find them all again: the access layer holds several connections of one file at
// once (a database object's, its transaction's, one per statement). A temporary table lives as
// long as its database handle, so each one found again marks a handle reused.
TEST_F(EngineReuse, EveryIdleDatabaseOfAFileIsReused)
{
    constexpr int kCount = 3;
    DBMSConnection c[kCount];
    for (int i = 0; i < kCount; ++i) {
        c[i] = Reopen();
        ASSERT_EQ(Exec(c[i], "CREATE TEMP TABLE Mark" + std::to_string(i) + " (X INTEGER)"), HX_OK);
    }
    for (auto& x : c)
        Drop(x);
    int marks = 0;
    for (auto& x : c) {
        x = Reopen();
        for (int i = 0; i < kCount; ++i)
            marks += Exec(x, "SELECT X FROM temp.Mark" + std::to_string(i)) == HX_OK ? 1 : 0;
    }
    EXPECT_EQ(marks, kCount);
    for (auto& x : c)
        Drop(x);
}

TEST_F(EngineReuse, StatementOutlivesItsConnection)
{
    DBMSConnection c = Reopen();
    DBMSStatement s = nullptr;
    ASSERT_EQ(e.newStatement(c, &s), HX_OK);
    ASSERT_EQ(Prepare(s, "SELECT COUNT(*) FROM T"), HX_OK);
    ASSERT_EQ(e.execute(s), HX_OK);
    Drop(c);
    int64_t n = -1;
    ASSERT_EQ(e.defineColumn(s, 1, DBMSI_TYPE_INT64, 8, &n), HX_OK);
    EXPECT_EQ(e.fetchFirst(s), HX_OK);  // the row it stepped onto is still there
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Prepare(s, "SELECT 1"), DBMSI_E_NOTOPEN);
    EXPECT_EQ(e.finalize(&s), HX_OK);
}

}  // namespace
}  // namespace dbtest
