// Transactions seen from a second connection (the sqlite3 command), and cursors over rows.
#include <cstring>
#include <thread>
#include <vector>

#include "db/maindb_internal.h"
#include "maindb_fixture.h"

namespace dbtest {
namespace {

// Opens one database object with an empty Items table per test. Tests change data through db or a
// transaction begun from it, then look at the file with Rows(Main()), which goes through the other
// connection.
class TransactionTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        db = OpenAll();
        // A fatal failure in SetUp skips the test body but not TearDown, so TearDown has to cope
        // with a null db.
        ASSERT_NE(db, nullptr);
        CreateItems(db);
    }
    void TearDown() override
    {
        // A test may also close db itself, as CursorsLeftOpenAreClosedWithTheirObject does; the
        // pointer is then null and there is nothing left to close.
        if (db) {
            EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
        }
        StationTest::TearDown();
    }
    // Inserts ids through handles of object, as record functions do.
    void Insert(MainDB* object, std::vector<int32_t> ids)
    {
        for (int32_t id : ids) {
            SqlTable* t = nullptr;
            // A failed ASSERT leaves only this helper, not the calling test. Every row takes and
            // gives back a handle of its own, so inserting {1, 2} on a transaction uses two
            // handles but must still end as one unit.
            ASSERT_EQ(MainDB_AcquireHandle(object, &t), HX_OK);
            EXPECT_EQ(InsertRow(t, id, ("r" + std::to_string(id)).c_str()), HX_OK);
            EXPECT_EQ(MainDB_ReleaseHandle(object, &t), HX_OK);
        }
    }
    // A cursor over every row in ID order, with the first row in *row.
    MainDBCursor* List(MainDB* object, Row* row, char* note)
    {
        // The handle is not released in this function: it passes to the cursor, and is given up by
        // MainDB_CloseCursor or by closing the object the cursor belongs to.
        SqlTable* t = nullptr;
        EXPECT_EQ(MainDB_AcquireHandle(object, &t), HX_OK);
        EXPECT_EQ(SqlTable_BindColumns(t, "Items", kRowColumns, kRowColumnCount), HX_OK);
        SqlWhereList* where = nullptr;
        Row none{};
        EXPECT_EQ(SqlWhereList_Create(&where, t, &none, nullptr, 1), HX_OK);
        // The list is made from an empty row and then cleared, so no condition limits the select;
        // the suffix set next supplies just the order.
        EXPECT_EQ(SqlWhereList_Clear(where, 0), HX_OK);
        EXPECT_EQ(SqlWhereList_SetSuffix(where, "ORDER BY ID"), HX_OK);
        *row = Row{};
        // Must follow the reset above, which wipes the pointer, and come before the select, which
        // fills the buffer. The caller's row and note have to live as long as it fetches, because
        // later rows land in the same places.
        row->note = note;
        EXPECT_EQ(SqlTable_Select(t, row, where), HX_OK);
        // The list can go as soon as the select has run; later fetches work from the table object
        // alone.
        SqlWhereList_Free(&where);
        MainDBCursor* cursor = nullptr;
        EXPECT_EQ(MainDBCursor_New(object, t, &cursor), HX_OK);
        return cursor;
    }

    MainDB* db = nullptr;
};

TEST_F(TransactionTest, CommitRollBackAndCloseAsSeenFromOutside)
{
    enum End { Commit, RollBack, CloseOnly };
    struct Case {
        const char* what;
        End end;
        const char* after;
    } cases[] = {
        {"commit", Commit, "1|r1\n2|r2"},
        {"roll back", RollBack, ""},
        {"closed without either: rolled back", CloseOnly, ""},
    };
    for (const auto& c : cases) {
        MainDB* tx = nullptr;
        ASSERT_EQ(MainDB_BeginTransaction(db, &tx), HX_OK) << c.what;
        EXPECT_EQ(tx->groups[MAINDB_GROUP_MAIN].keep, 1u);
        EXPECT_STREQ(tx->stationId, db->stationId);
        Insert(tx, {1, 2});
        // Row 1 and row 2 are already inserted on tx here, so an empty answer shows that they are
        // held back from other connections.
        EXPECT_EQ(Rows(Main()), "") << c.what;  // not visible before the end
        if (c.end == Commit) {
            EXPECT_EQ(MainDB_CommitTransaction(tx), HX_OK);
        } else if (c.end == RollBack) {
            EXPECT_EQ(MainDB_RollBackTransaction(tx), HX_OK);
        }
        // Runs in all three cases. After a commit or roll back it only has to dispose of the
        // object; for CloseOnly it is also what ends the transaction, and the rows must be gone
        // afterwards.
        EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);
        EXPECT_EQ(Rows(Main()), c.after) << c.what;
        // Empties the table from outside, so that the rows of the commit case do not show up in
        // the expected "" of the next one.
        EXPECT_EQ(Sqlite(Main(), "DELETE FROM Items"), "");
    }
}

TEST_F(TransactionTest, PerStationTransactions)
{
    // The four function arrays and files run in parallel: index i means the same database in each,
    // 0 for alarm up to 3 for snapshot. A new entry has to go to the same place in all of them.
    HxResult (*begin[])(MainDB*, MainDB**) = {MainDB_BeginAlarmTransaction, MainDB_BeginLogTransaction,
                                               MainDB_BeginSeamlessTransaction, MainDB_BeginSnapshotTransaction};
    HxResult (*commit[])(MainDB*) = {MainDB_CommitAlarmTransaction, MainDB_CommitLogTransaction,
                                     MainDB_CommitSeamlessTransaction, MainDB_CommitSnapshotTransaction};
    HxResult (*rollBack[])(MainDB*) = {MainDB_RollBackAlarmTransaction, MainDB_RollBackLogTransaction,
                                       MainDB_RollBackSeamlessTransaction, MainDB_RollBackSnapshotTransaction};
    HxResult (*acquire[])(MainDB*, SqlTable**) = {MainDB_AcquireAlarmHandle, MainDB_AcquireLogHandle,
                                                    MainDB_AcquireSeamlessHandle, MainDB_AcquireSnapshotHandle};
    const char* files[] = {"station_Alarm", "station_Log", "station_Seamless", "station_Snapshot"};
    for (int i = 0; i < 4; ++i) {
        std::string file = logFolder + "/" + files[i] + ".db";
        Sqlite(file, "CREATE TABLE T (X INTEGER)");
        // The roll back pass comes first and inserts 2, the commit pass follows and inserts 1. One
        // look at the file after both then proves both ends: it must hold 1 and no 2.
        for (bool keep : {false, true}) {
            MainDB* tx = nullptr;
            ASSERT_EQ(begin[i](db, &tx), HX_OK) << files[i];
            EXPECT_EQ(tx->groups[MAINDB_GROUP_MAIN].path, nullptr);  // only that database is opened
            SqlTable* t = nullptr;
            ASSERT_EQ(acquire[i](tx, &t), HX_OK);
            EXPECT_EQ(SqlTable_ExecText(t, keep ? "INSERT INTO T VALUES (1)" : "INSERT INTO T VALUES (2)"), HX_OK);
            EXPECT_EQ(SqlTable_Free(&t), HX_OK);
            // The refused call must also leave the open transaction alone, since the matching
            // commit or roll back on the next line still has to succeed.
            EXPECT_EQ(MainDB_CommitTransaction(tx), HX_E_HANDLE);  // the main group is not its own
            EXPECT_EQ((keep ? commit[i] : rollBack[i])(tx), HX_OK);
            EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);
        }
        EXPECT_EQ(Sqlite(file, "SELECT X FROM T"), "1") << files[i];
    }
}

TEST_F(TransactionTest, HandlesOfATransactionShareItsConnection)
{
    MainDB* tx = nullptr;
    ASSERT_EQ(MainDB_BeginTransaction(db, &tx), HX_OK);
    SqlTable* kept = tx->groups[MAINDB_GROUP_MAIN].table;
    SqlTable* a = nullptr;
    SqlTable* b = nullptr;
    ASSERT_EQ(MainDB_AcquireHandle(tx, &a), HX_OK);
    ASSERT_EQ(MainDB_AcquireHandle(tx, &b), HX_OK);
    EXPECT_NE(a, kept);
    EXPECT_NE(a, b);
    // SQLite lets one connection write at a time. Both inserts succeed before any commit because a
    // and b work on the connection of the kept object, inside its transaction.
    EXPECT_EQ(InsertRow(a, 1, "a"), HX_OK);
    EXPECT_EQ(InsertRow(b, 2, "b"), HX_OK);
    EXPECT_EQ(MainDB_ReleaseHandle(tx, &a), HX_OK);
    EXPECT_EQ(MainDB_ReleaseHandle(tx, &b), HX_OK);
    // Giving back the kept object itself leaves it in place.
    SqlTable* same = kept;
    EXPECT_EQ(MainDB_ReleaseHandle(tx, &same), HX_OK);
    EXPECT_EQ(same, nullptr);
    EXPECT_EQ(tx->groups[MAINDB_GROUP_MAIN].table, kept);
    EXPECT_EQ(MainDB_CommitTransaction(tx), HX_OK);
    // The commit takes the kept object away. The transaction object itself stays usable, which the
    // acquire further down relies on.
    EXPECT_EQ(tx->groups[MAINDB_GROUP_MAIN].table, nullptr);
    EXPECT_EQ(Rows(Main()), "1|a\n2|b");

    // After the end the first acquire makes a new kept object, the next ones clones of it.
    ASSERT_EQ(MainDB_AcquireHandle(tx, &a), HX_OK);
    EXPECT_EQ(a, tx->groups[MAINDB_GROUP_MAIN].table);
    ASSERT_EQ(MainDB_AcquireHandle(tx, &b), HX_OK);
    EXPECT_NE(b, a);
    EXPECT_EQ(MainDB_ReleaseHandle(tx, &b), HX_OK);
    EXPECT_EQ(MainDB_ReleaseHandle(tx, &a), HX_OK);
    EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);
}

TEST_F(TransactionTest, TransactionErrors)
{
    MainDB* tx = nullptr;
    MainDB* logOnly = nullptr;
    ASSERT_EQ(MainDB_OpenByKind(&logOnly, "t", 0, "station_Log", "u", "p", nullptr, MAINDB_KIND_LOG), HX_OK);
    // The calls are made while the array is being filled, in the order written, so rc already
    // holds each result and the loop merely compares. That is why tx can be checked once after the
    // loop: no refused begin may have set it.
    struct Case {
        const char* what;
        HxResult rc;
        HxResult expect;
    } cases[] = {
        {"begin without parent", MainDB_BeginTransaction(nullptr, &tx), HX_E_HANDLE},
        {"begin without out", MainDB_BeginTransaction(db, nullptr), HX_E_HANDLE},
        {"begin on a database the parent lacks", MainDB_BeginTransaction(logOnly, &tx), HX_E_INVALIDARG},
        {"commit of no object", MainDB_CommitTransaction(nullptr), HX_E_HANDLE},
        {"commit of an object that is no transaction", MainDB_CommitTransaction(db), HX_E_HANDLE},
        {"roll back of an object that is no transaction", MainDB_RollBackLogTransaction(db), HX_E_HANDLE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.rc, c.expect) << c.what;
    EXPECT_EQ(tx, nullptr);
    // A second begin on the kept table object, and an end without begin, are the binder's.
    ASSERT_EQ(MainDB_BeginTransaction(db, &tx), HX_OK);
    EXPECT_EQ(SqlTable_BeginTransaction(tx->groups[MAINDB_GROUP_MAIN].table), HX_E_SQL_TXACTIVE);
    EXPECT_EQ(MainDB_CommitTransaction(tx), HX_OK);
    EXPECT_EQ(MainDB_CommitTransaction(tx), HX_E_HANDLE);  // its table object went with the commit
    EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);
    MainDB_CloseTransaction(&logOnly);
}

TEST_F(TransactionTest, CursorWalksEveryRow)
{
    // Inserted out of order, so the expected 1, 2, 3 comes from the ORDER BY and not from the
    // order of insertion.
    Insert(db, {3, 1, 2});
    Row row{};
    char note[32] = {};
    MainDBCursor* cursor = List(db, &row, note);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->db, db);
    EXPECT_EQ(cursor->secureOperation, nullptr);
    // The select in List has already delivered the first row, so it is recorded before the loop;
    // starting with a fetch would lose it.
    std::string seen = std::to_string(row.id) + row.name + note;
    HxResult rc;
    while ((rc = SqlTable_FetchRow(cursor->table, &row)) == HX_OK)
        seen += " " + std::to_string(row.id) + row.name + note;
    EXPECT_EQ(rc, HX_S_NO_ROW);
    // Fetching again past the end must repeat the answer instead of starting over.
    EXPECT_EQ(SqlTable_FetchRow(cursor->table, &row), HX_S_NO_ROW);
    EXPECT_EQ(seen, "1r1note 2r2note 3r3note");
    EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);
    EXPECT_EQ(cursor, nullptr);
}

TEST_F(TransactionTest, CursorErrors)
{
    // Lives on the stack with a db but no table. The close has to refuse it without freeing it,
    // which the unchanged pointer below confirms.
    MainDBCursor blank{};
    MainDBCursor* noTable = &blank;
    blank.db = db;
    MainDBCursor* none = nullptr;
    EXPECT_EQ(MainDB_CloseCursor(nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(MainDB_CloseCursor(&none), HX_E_INVALIDARG);
    EXPECT_EQ(MainDB_CloseCursor(&noTable), HX_E_HANDLE);
    EXPECT_EQ(noTable, &blank);  // nothing freed, nothing cleared
    SqlTable* t = nullptr;
    ASSERT_EQ(MainDB_AcquireHandle(db, &t), HX_OK);
    MainDBCursor noDb{nullptr, t, nullptr};
    MainDBCursor* noDbCursor = &noDb;
    EXPECT_EQ(MainDB_CloseCursor(&noDbCursor), HX_E_HANDLE);
    // A refused New does not take over t, so the test still has to release it.
    EXPECT_EQ(MainDBCursor_New(nullptr, t, &none), HX_E_INVALIDARG);
    EXPECT_EQ(MainDB_ReleaseHandle(db, &t), HX_OK);
}

TEST_F(TransactionTest, CursorsLeftOpenAreClosedWithTheirObject)
{
    Insert(db, {1, 2});
    Row row{};
    char note[32] = {};
    // Left open inside a transaction that commits, one that is only closed, and on the database
    // object: none of them may keep a statement or a connection alive (the sanitizer build
    // reports what leaks). A reader left open elsewhere would hold off a commit, as it does in
    // the engine, so the database object's cursor comes last.
    MainDB* tx = nullptr;
    ASSERT_EQ(MainDB_BeginTransaction(db, &tx), HX_OK);
    Insert(tx, {3});
    // The returned cursor is dropped on purpose, here and in the two calls below: ending the
    // owning object is the only thing left that can close it.
    List(tx, &row, note);
    EXPECT_EQ(MainDB_CommitTransaction(tx), HX_OK);
    EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);
    ASSERT_EQ(MainDB_BeginTransaction(db, &tx), HX_OK);
    Insert(tx, {4});
    List(tx, &row, note);
    EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);
    List(db, &row, note);
    EXPECT_EQ(MainDB_CloseTransaction(&db), HX_OK);
    // Row 3 was committed; row 4 belonged to the transaction that was only closed, so it is
    // missing.
    EXPECT_EQ(Rows(Main()), "1|r1\n2|r2\n3|r3");
}

TEST_F(TransactionTest, ThreadsOpenCursorsOnOneObject)
{
    Insert(db, {1, 2, 3});
    // The threads share db and nothing else: row, note and cursor are local to each pass.
    auto walk = [this] {
        for (int i = 0; i < 20; ++i) {
            Row row{};
            char note[32] = {};
            MainDBCursor* cursor = List(db, &row, note);
            // Starts at 1 for the row the select already fetched; two more successful fetches make
            // 3.
            int n = 1;
            while (SqlTable_FetchRow(cursor->table, &row) == HX_OK)
                ++n;
            EXPECT_EQ(n, 3);
            // Each thread closes 10 of its 20 cursors. The other 20 of both threads stay open
            // until TearDown closes db, which must still return HX_OK.
            if (i % 2 == 0) {
                EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);  // the others close with the object
            }
        }
    };
    std::thread a(walk), b(walk);
    a.join();
    b.join();
}

}  // namespace
}  // namespace dbtest
