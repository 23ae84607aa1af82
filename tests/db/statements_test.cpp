// Statements through the binder on a real file: values of every kind in and out, conditions,
// updates by enabled columns, deletes, aggregates, and the failures.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db_fixture.h"

namespace dbtest {
namespace {

// Every value follows from id, so a test can tell rows apart and work out what to expect. For id
// 2, small is -2, big is 5000000002, version is 4026531842 and the blob runs from 0x20 to 0x2B.
// Big needs more than 32 bits and version more than a signed 32 bit number, so a narrowed or
// sign-extended value shows. The note and tag pointers are stored as given, so their text must
// outlive the row's use.
Row MakeRow(int32_t id, const char* guid, const char* name, char* note, const char* tag)
{
    Row r{};
    r.id = id;
    std::strcpy(r.guid, guid);
    r.small = static_cast<int16_t>(-id);
    r.big = 5000000000LL + id;
    r.version = 0xF0000000u + static_cast<uint32_t>(id);
    std::strcpy(r.name, name);
    r.note = note;
    r.tag = tag;
    for (int i = 0; i < 12; ++i)
        r.blob[i] = static_cast<uint8_t>(id * 16 + i);
    return r;
}

// The text the engine was last given to prepare, passed on to its own prepare.
std::string g_prepared;
// RecordingPrepare is a plain function and cannot carry state, so the real prepare is kept here.
// It must be set before the hook is installed, or the hook would call a null pointer.
DBMSI_PrepareFn g_enginePrepare;

HxResult RecordingPrepare(DBMSStatement s, const char* text, uint32_t length)
{
    // The text comes with its length, so exactly that many characters are taken. It is recorded
    // before the engine sees it, so a text the engine refuses can still be compared.
    g_prepared.assign(text, length);
    return g_enginePrepare(s, text, length);
}

// A fixed key makes the INSERT text predictable, and it is one the engine would not choose by
// itself in a nearly empty table.
HxResult ReserveKey41(DBMSConnection, const char*, const char*, int64_t* key)
{
    *key = 41;
    return HX_OK;
}

// An INSERT as the VALUES pattern builds it when applied to the whole list at each placeholder,
// after the reserved key 41 when key names its column.
std::string PatternInsert(const char* pattern, const std::vector<std::string>& names, const char* key)
{
    // A reserved key goes in as plain text, not as a placeholder. The numbering therefore starts
    // at 1 with or without it, while the first name needs a comma only after a key.
    std::string columns = key ? key : "", list = key ? " VALUES(41" : " VALUES(";
    for (size_t i = 0; i < names.size(); ++i) {
        if (key || i) {
            columns += ", ";
            list += ", ";
        }
        columns += names[i];
        // The buffer is sized anew on each pass, as the pattern wraps the whole list so far; the
        // 64 spare bytes take what one pass adds.
        std::vector<char> next(list.size() + 64);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // With "<%s>:p%d;" the list " VALUES(" becomes "< VALUES(>:p1;" and, after the comma, "<<
        // VALUES(>:p1;, >:p2;". Text before the list piles up at the front, and text after it
        // follows each placeholder.
        std::snprintf(next.data(), next.size(), pattern, list.c_str(), static_cast<int>(i + 1));
#pragma GCC diagnostic pop
        list = next.data();
    }
    return "INSERT INTO Items (" + columns + ")" + list + ")";
}

class Statements : public DbTest {
protected:
    void SetUp() override
    {
        // The base comes first, because binding needs a table that is already open.
        DbTest::SetUp();
        Bind(table);
    }
    // Inserts rows 1..3 of stations A, A, B.
    void Fill()
    {
        // The notes live only in this function, which is enough: each Insert has run its statement
        // before Fill returns.
        char n1[] = "first note", n2[] = "second", n3[] = "third";
        Row rows[] = {MakeRow(1, "A", "one", n1, "t1"), MakeRow(2, "A", "two", n2, "t2"),
                      MakeRow(3, "B", "three", n3, "t3")};
        for (auto& r : rows) {
            // A failed ASSERT here leaves only Fill, and the calling test goes on with fewer rows.
            ASSERT_EQ(SqlTable_Insert(table, &r), HX_OK);
        }
    }
    // A condition list on the named columns of value.
    SqlWhereList* Where(const Row& value, const char* names, uint32_t combination = 1)
    {
        SqlWhereList* w = nullptr;
        EXPECT_EQ(SqlWhereList_Create(&w, table, &value, nullptr, combination), HX_OK);
        EXPECT_EQ(SqlWhereList_Clear(w, 0), HX_OK);
        EXPECT_EQ(SqlWhereList_AddByNames(w, names, 1, 0), HX_OK);
        return w;
    }
};

TEST_F(Statements, InsertedValuesReadBackThroughEveryStorage)
{
    Fill();
    EXPECT_EQ(Query("SELECT ID, StationGUID, Small, Big, Version, Name, Note, Tag, hex(Data) FROM Items WHERE ID = 2"),
              "2|A|-2|5000000002|4026531842|two|second|t2|202122232425262728292A2B");
    Row out{};
    char note[32] = "old";
    // The caller supplies the buffer for note, while tag is left null for the call to set.
    out.note = note;
    Row value{};
    value.id = 2;
    SqlWhereList* w = Where(value, "ID");
    ASSERT_EQ(SqlTable_Select(table, &out, w), HX_OK);
    EXPECT_EQ(out.id, 2);
    EXPECT_STREQ(out.guid, "A");
    EXPECT_EQ(out.small, -2);
    EXPECT_EQ(out.big, 5000000002LL);
    EXPECT_EQ(out.version, 0xF0000002u);
    EXPECT_STREQ(out.name, "two");
    EXPECT_STREQ(note, "second");  // copied into the caller's buffer
    // This pointer belongs to the engine, and SQLite keeps such text only until the next step or
    // finalize, so it is read before the next fetch.
    ASSERT_NE(out.tag, nullptr);
    EXPECT_STREQ(out.tag, "t2");  // the engine's own text
    EXPECT_EQ(out.blob[0], 0x20);
    EXPECT_EQ(out.blob[11], 0x2B);
    EXPECT_EQ(SqlTable_FetchRow(table, nullptr), HX_S_NO_ROW);
    EXPECT_EQ(SqlTable_FetchRow(table, nullptr), HX_S_NO_ROW);  // stays at the end
    EXPECT_EQ(SqlTable_Finalize(table), HX_OK);
    // Reaching the last row did not close the query, but Finalize did; from here on there is none
    // to finalize or fetch from.
    EXPECT_EQ(SqlTable_Finalize(table), HX_E_SQL_NOQUERY);
    EXPECT_EQ(SqlTable_FetchRow(table, &out), HX_E_SQL_NOQUERY);
    SqlWhereList_Free(&w);
}

TEST_F(Statements, SelectWalksRowsInTailOrder)
{
    Fill();
    Row value{};
    std::strcpy(value.guid, "A");
    SqlWhereList* w = Where(value, "StationGUID");
    ASSERT_EQ(SqlWhereList_SetSuffix(w, " ORDER BY ID DESC"), HX_OK);
    // The refused text does not replace the earlier suffix: the SELECT below still starts with row
    // 2.
    EXPECT_EQ(SqlWhereList_SetSuffix(w, std::string(513, ' ').c_str()), HX_E_INVALIDARG);
    Row out{};
    ASSERT_EQ(SqlTable_Select(table, &out, w), HX_OK);
    EXPECT_EQ(out.id, 2);
    // One table holds one open query. A second SELECT, an insert, a change of columns and a new
    // binding are each refused until Finalize, and the open query survives the attempts, as the
    // fetch below shows.
    EXPECT_EQ(SqlTable_Select(table, &out, w), HX_E_SQL_QUERYBUSY);
    EXPECT_EQ(SqlTable_Insert(table, &out), HX_E_SQL_INSERTINQUERY);
    // Columns and bindings stay as they are while the query is open.
    EXPECT_EQ(SqlTable_EnableColumn(table, "Name", 0, 0), HX_E_SQL_QUERYOPEN);
    EXPECT_EQ(SqlTable_BindColumns(table, "Items", kRowColumns, kRowColumnCount), HX_E_SQL_QUERYBUSY);
    Row next{};
    ASSERT_EQ(SqlTable_FetchRow(table, &next), HX_OK);  // a new record becomes the target
    EXPECT_EQ(next.id, 1);
    EXPECT_STREQ(next.name, "one");
    // A null record keeps the last target, here next.
    EXPECT_EQ(SqlTable_FetchRow(table, nullptr), HX_S_NO_ROW);
    EXPECT_EQ(SqlTable_Finalize(table), HX_OK);

    // The limit works together with the suffix: of rows 2 and 1 only row 2 is left.
    ASSERT_EQ(SqlWhereList_SetLimit(w, 1), HX_OK);
    ASSERT_EQ(SqlTable_Select(table, &out, w), HX_OK);
    EXPECT_EQ(SqlTable_FetchRow(table, nullptr), HX_S_NO_ROW);
    EXPECT_EQ(SqlTable_Finalize(table), HX_OK);
    SqlWhereList_Free(&w);
}

TEST_F(Statements, ConditionListsTable)
{
    Fill();
    // Each column points at a different row: ID and Small at row 1, Name at row 2, StationGUID at
    // row 3. So ID with StationGUID gives nothing under AND and rows 1 and 3 under OR. The base
    // text is joined in the same way: Name or "ID = 3" gives 2 and 3.
    Row value = MakeRow(1, "B", "two", nullptr, nullptr);
    struct Case {
        const char* names;
        uint32_t combination;
        const char* base;
        const char* ids;
    } cases[] = {
        {"StationGUID", 1, nullptr, "3"},
        {"ID|StationGUID", 1, nullptr, ""},
        {"ID|StationGUID", 2, nullptr, "1,3"},
        {"Name|Small", 2, nullptr, "1,2"},
        {"", 1, nullptr, "1,2,3"},       // no flag set: no WHERE clause
        {"", 1, "Big > 5000000001", "2,3"},  // the base text alone
        {"StationGUID", 1, "ID < 3", ""},
        {"Name", 2, "ID = 3", "2,3"},
    };
    for (const auto& c : cases) {
        SqlWhereList* w = nullptr;
        ASSERT_EQ(SqlWhereList_Create(&w, table, &value, c.base, c.combination), HX_OK);
        // The reset switches off every column first, so an empty name list leaves no column in the
        // condition.
        ASSERT_EQ(SqlWhereList_AddByNames(w, c.names, 1, 1), HX_OK) << c.names;
        ASSERT_EQ(SqlWhereList_SetSuffix(w, " ORDER BY ID"), HX_OK);
        std::string ids;
        Row out{};
        HxResult rc = SqlTable_Select(table, &out, w);
        // Select already delivers the first row, so the id is noted before the next fetch.
        while (rc == HX_OK) {
            ids += (ids.empty() ? "" : ",") + std::to_string(out.id);
            rc = SqlTable_FetchRow(table, nullptr);
        }
        // This tells the end of the rows from a failure in the middle, which would also end the
        // loop.
        EXPECT_EQ(rc, HX_S_NO_ROW) << c.names;
        // Needed even when no row was found, or the next case's SELECT would be refused as busy.
        EXPECT_EQ(SqlTable_Finalize(table), HX_OK);
        EXPECT_EQ(ids, c.ids) << c.names << " / " << c.combination << " / " << (c.base ? c.base : "");
        SqlWhereList_Free(&w);
    }
}

TEST_F(Statements, ConditionTextKeepsValuesOutOfTheText)
{
    Row value{};
    std::strcpy(value.name, "x' OR '1'='1");
    SqlWhereList* w = Where(value, "Name|Small");
    DBMSStatement stmt = nullptr;
    ASSERT_EQ(SqlTable_NewStatement(table, &stmt), HX_OK);
    char* text = nullptr;
    // The 4 is the number of the first placeholder, so that conditions can follow values already
    // numbered in the same statement. The conditions come in column order, Small before Name, not
    // in the order of the names given.
    ASSERT_EQ(SqlWhereList_Build(w, stmt, &text, 4), HX_OK);
    EXPECT_STREQ(text, "Small = :p4 AND Name = :p5");
    // The text belongs to the caller and is released with free.
    free(text);
    // This statement was made apart from the table's own query, so it is ended through the engine
    // and not with SqlTable_Finalize.
    engine.finalize(&stmt);

    // The value is compared as a whole and matches nothing.
    Fill();
    Row out{};
    // Put into the text, the value would give Small = 0 AND Name = 'x' OR '1'='1', which is true
    // for every row. As a bound value it is only an odd name.
    EXPECT_EQ(SqlTable_Select(table, &out, w), HX_S_NO_ROW);
    EXPECT_EQ(out.id, 0);
    EXPECT_EQ(SqlTable_Finalize(table), HX_OK);
    EXPECT_EQ(SqlWhereList_SetCondition(w, "Missing", 0, 1, 0), HX_E_SQL_NOCOLUMN);
    EXPECT_EQ(SqlWhereList_Free(&w), HX_OK);
    // The first Free set the handle to null, so the second reports a handle error.
    EXPECT_EQ(SqlWhereList_Free(&w), HX_E_HANDLE);
    EXPECT_EQ(SqlWhereList_Free(nullptr), HX_E_INVALIDARG);
}

TEST_F(Statements, UpdateWritesOnlyEnabledColumns)
{
    Fill();
    // The id 0, the station Z and the null note differ from every stored row, so any column
    // written by mistake would show.
    Row change = MakeRow(0, "Z", "renamed", nullptr, nullptr);
    change.big = 42;
    ASSERT_EQ(SqlTable_EnableAll(table, 0), HX_OK);
    ASSERT_EQ(SqlTable_EnableByNames(table, "Name|Big", 1, 0), HX_OK);
    Row value{};
    std::strcpy(value.guid, "A");
    value.id = 2;
    SqlWhereList* w = nullptr;
    ASSERT_EQ(SqlWhereList_Create(&w, table, &value, nullptr, 1), HX_OK);
    // ID and StationGUID are switched off for writing and still serve as conditions: the list
    // keeps its own choice of columns, apart from the table's.
    ASSERT_EQ(SqlWhereList_AddByNames(w, "ID|StationGUID", 1, 1), HX_OK);
    ASSERT_EQ(SqlTable_Update(table, &change, w), HX_OK);
    EXPECT_EQ(Query("SELECT ID, StationGUID, Name, Big, Note FROM Items ORDER BY ID"),
              "1|A|one|5000000001|first note\n2|A|renamed|42|second\n3|B|three|5000000003|third");
    EXPECT_EQ(SqlTable_Update(table, nullptr, w), HX_E_INVALIDARG);
    SqlWhereList_Free(&w);
}

TEST_F(Statements, DeleteByConditions)
{
    Fill();
    Row value{};
    std::strcpy(value.guid, "A");
    value.id = 1;
    SqlWhereList* w = Where(value, "ID|StationGUID");
    // Both conditions must hold, so row 2, which is also of station A, stays.
    ASSERT_EQ(SqlTable_Delete(table, w), HX_OK);
    EXPECT_EQ(Query("SELECT group_concat(ID) FROM Items"), "2,3");
    // Without a condition list the statement covers every row of the table.
    ASSERT_EQ(SqlTable_Delete(table, nullptr), HX_OK);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Items"), "0");
    SqlWhereList_Free(&w);
}

TEST_F(Statements, OptionRefusesWrites)
{
    SqlTable* ro = Open(1);
    Bind(ro);
    Row row{};
    EXPECT_EQ(SqlTable_Insert(ro, &row), HX_E_SQL_READONLY);
    EXPECT_EQ(SqlTable_Update(ro, &row, nullptr), HX_E_SQL_READONLY);
    EXPECT_EQ(SqlTable_Update(ro, nullptr, nullptr), HX_E_INVALIDARG);  // the record is checked first
    EXPECT_EQ(SqlTable_Delete(ro, nullptr), HX_E_SQL_READONLY);
    EXPECT_EQ(SqlTable_Select(ro, &row, nullptr), HX_S_NO_ROW);
    SqlTable_Free(&ro);  // frees the open query too
}

TEST_F(Statements, InsertGetIdReturnsTheNewKey)
{
    Fill();
    // With ID left enabled, the record's 0 would be written instead of a key chosen by the engine.
    ASSERT_EQ(SqlTable_EnableColumn(table, "ID", 0, 0), HX_OK);
    Row row = MakeRow(0, "C", "auto", nullptr, nullptr);
    int32_t key = -1;
    // The call is refused before anything is inserted: the next one still gets key 4, the one
    // after the three filled rows.
    EXPECT_EQ(SqlTable_InsertGetId(table, &row, "ID", nullptr), HX_E_INVALIDARG);
    ASSERT_EQ(SqlTable_InsertGetId(table, &row, "ID", &key), HX_OK);
    EXPECT_EQ(key, 4);
    EXPECT_EQ(Query("SELECT Name, Note IS NULL, Tag IS NULL FROM Items WHERE ID = 4"), "auto|1|1");
}

// The INSERT text is the one the engine's VALUES pattern gives when it is applied to the list so
// far for each placeholder, whatever text the pattern puts before and after the list.
TEST_F(Statements, InsertTextIsTheValuesPatternAppliedPerPlaceholder)
{
    g_enginePrepare = engine.prepare;
    // The table works through the engine struct it was created with, so changes made to it here
    // take effect on the next statement.
    engine.prepare = RecordingPrepare;
    // A disabled column in the middle shows that placeholders are numbered by position in the list
    // and not by column index.
    ASSERT_EQ(SqlTable_EnableColumn(table, "Small", 0, 0), HX_OK);
    std::vector<std::string> names;
    for (const ColumnDescriptor& c : kRowColumns)
        if (std::strcmp(c.name, "Small") != 0)
            names.push_back(c.name);
    // ID is the first name, and it is left out because the reserved key supplies that column.
    std::vector<std::string> withoutID(names.begin() + 1, names.end());
    char note[] = "note";
    Row row = MakeRow(5, "A", "five", note, "t5");
    for (const char* pattern : {"%s:p%d", "<%s>:p%d;", "%s?%d"}) {
        std::strcpy(engine.valuesPattern, pattern);
        // Only this pattern gives an insert that succeeds. For the others the statement fails, and
        // just the recorded text is compared.
        bool engines = std::strcmp(pattern, "%s:p%d") == 0;
        engine.reserveKey = nullptr;
        EXPECT_EQ(SqlTable_Insert(table, &row) == HX_OK, engines) << pattern;
        EXPECT_EQ(g_prepared, PatternInsert(pattern, names, nullptr));
        engine.reserveKey = ReserveKey41;
        // ID must not be listed twice, once with the reserved key and once as an enabled column.
        ASSERT_EQ(SqlTable_EnableColumn(table, "ID", 0, 0), HX_OK);
        int32_t key = 0;
        EXPECT_EQ(SqlTable_InsertGetId(table, &row, "ID", &key) == HX_OK, engines) << pattern;
        EXPECT_EQ(g_prepared, PatternInsert(pattern, withoutID, "ID"));
        ASSERT_EQ(SqlTable_EnableColumn(table, "ID", 0, 1), HX_OK);
    }
    // One working pattern gives two rows, the record's own key 5 and the reserved 41. The failed
    // patterns left nothing.
    EXPECT_EQ(Query("SELECT ID, Name, Note FROM Items ORDER BY ID"), "5|five|note\n41|five|note");
}

TEST_F(Statements, AggregatesTable)
{
    Fill();
    // A null condition means all rows, while an empty one is refused. An unknown column is not
    // checked against the bound ones; the engine's prepare reports it. The SUM case adds
    // 5000000002 and 5000000003, which needs 64 bits.
    struct Case {
        uint32_t function;
        const char* column;
        const char* where;
        uint32_t distinct;
        HxResult rc;
        int64_t value;
    } cases[] = {
        {SQL_AGG_COUNT, "ID", nullptr, 0, HX_OK, 3},
        {SQL_AGG_COUNT, "StationGUID", nullptr, 1, HX_OK, 2},
        {SQL_AGG_MAX, "ID", "StationGUID = 'A'", 0, HX_OK, 2},
        {SQL_AGG_MIN, "Small", nullptr, 0, HX_OK, -3},
        {SQL_AGG_AVG, "ID", nullptr, 0, HX_OK, 2},
        {SQL_AGG_SUM, "Big", "ID > 1", 0, HX_OK, 10000000005LL},
        {5, "ID", "ID = 3", 0, HX_OK, 3},  // no function: the column itself
        {SQL_AGG_COUNT, "", nullptr, 0, HX_E_INVALIDARG, 0},
        {SQL_AGG_COUNT, "ID", "", 0, HX_E_INVALIDARG, 0},
        {SQL_AGG_COUNT, "NoSuchColumn", nullptr, 0, DBMSI_E_PREPARE, 0},
    };
    for (const auto& c : cases) {
        int64_t v = 0;
        EXPECT_EQ(SqlTable_Aggregate(table, c.column, c.function, c.where, &v, c.distinct), c.rc) << c.column;
        // The value is compared for failures too: v stays 0 when the call is refused.
        EXPECT_EQ(v, c.value) << c.function << " " << c.column;
    }
    int64_t v = 0;
    EXPECT_EQ(SqlTable_Aggregate(table, "ID", 0, std::string(513, 'x').c_str(), &v, 0), HX_E_INVALIDARG);
}

TEST_F(Statements, FailingStatementLeavesTableUsable)
{
    SqlTable* other = Open();
    // Binding accepts a table that does not exist; the error comes with the first statement.
    ASSERT_EQ(SqlTable_BindColumns(other, "Missing", kRowColumns, kRowColumnCount), HX_OK);
    Row row{};
    EXPECT_EQ(SqlTable_Insert(other, &row), DBMSI_E_PREPARE);
    EXPECT_EQ(SqlTable_Select(other, &row, nullptr), DBMSI_E_PREPARE);
    EXPECT_EQ(SqlTable_FetchRow(other, nullptr), HX_E_SQL_NOQUERY);  // nothing left open
    ASSERT_EQ(SqlTable_ExecText(other, "CREATE UNIQUE INDEX ByName ON Items(Name)"), HX_OK);
    // Binding again would be refused as busy if the failed SELECT had left a query open.
    Bind(other);
    Row dup = MakeRow(7, "A", "same", nullptr, nullptr);
    EXPECT_EQ(SqlTable_Insert(other, &dup), HX_OK);
    // A new id leaves the equal name as the only thing that collides, so the error comes from the
    // unique index.
    dup.id = 8;
    EXPECT_EQ(SqlTable_Insert(other, &dup), DBMSI_E_EXECUTE);  // the engine's constraint
    // ExecText reports even a syntax error as an execution failure, where the table's own
    // statements report a prepare failure.
    EXPECT_EQ(SqlTable_ExecText(other, "NOT SQL"), DBMSI_E_EXECUTE);
    EXPECT_EQ(SqlTable_Select(other, &row, nullptr), HX_OK);
    EXPECT_EQ(row.id, 7);
    EXPECT_EQ(SqlTable_Finalize(other), HX_OK);
    SqlTable_Free(&other);
}

TEST_F(Statements, EmptyColumnListFailsInTheEngine)
{
    ASSERT_EQ(SqlTable_EnableAll(table, 0), HX_OK);
    Row row{};
    // No check of its own stops the table from building a statement without columns; SQLite finds
    // the syntax error, and nothing is written.
    EXPECT_EQ(SqlTable_Insert(table, &row), DBMSI_E_PREPARE);
    EXPECT_EQ(SqlTable_Update(table, &row, nullptr), DBMSI_E_PREPARE);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM Items"), "0");
}

TEST_F(Statements, LongTextsAreCutAndNullsReadEmpty)
{
    // The rows are written with plain SQL, since a Row has no room for a name this long.
    Query("INSERT INTO Items (ID, Name, Note, Data) VALUES (1, 'a name far longer than sixteen', '" +
          std::string(40, 'n') + "', x'0102')");
    Query("INSERT INTO Items (ID) VALUES (2)");
    char note[32];
    // Filling the buffer without a terminator, and the blob with 0xEE, makes sure that the ending
    // and the zeros checked below were written by the SELECT.
    std::memset(note, 'x', sizeof note);
    Row out{};
    out.note = note;
    std::memset(out.blob, 0xEE, sizeof out.blob);
    ASSERT_EQ(SqlTable_Select(table, &out, nullptr), HX_OK);
    EXPECT_STREQ(out.name, "a name far long");  // 15 characters and the terminator
    EXPECT_EQ(std::string(note), std::string(31, 'n'));
    EXPECT_EQ(out.blob[0], 1);
    EXPECT_EQ(out.blob[1], 2);
    EXPECT_EQ(out.blob[2], 0);  // a shorter blob leaves zeros behind it
    // For a column in the engine's storage NULL gives a null pointer, whereas note and name become
    // empty text.
    EXPECT_EQ(out.tag, nullptr);
    // The second row goes into the same record, so whatever the call failed to overwrite would
    // still show row 1.
    ASSERT_EQ(SqlTable_FetchRow(table, nullptr), HX_OK);
    EXPECT_EQ(out.id, 2);
    EXPECT_STREQ(out.name, "");  // NULL: empty, not the previous row's
    EXPECT_STREQ(note, "");
    EXPECT_EQ(out.small, 0);
    EXPECT_EQ(out.blob[0], 0);
    EXPECT_EQ(SqlTable_Finalize(table), HX_OK);
}

// Blobs through pointers: the caller's data and the engine's results carry a big-endian length.
TEST_F(Statements, PointerBlobsCarryBigEndianLengths)
{
    struct BlobRow {
        int32_t id;
        uint8_t* data;
    };
    // The 24 is the size of the buffer pointed to, not of the pointer, and it counts the four
    // length bytes.
    const ColumnDescriptor cols[] = {
        Col(offsetof(BlobRow, id), 4, DBMSI_TYPE_INT32, SQL_STORAGE_INLINE, "ID"),
        Col(offsetof(BlobRow, data), 24, DBMSI_TYPE_BLOB, SQL_STORAGE_POINTER, "Data"),
    };
    ASSERT_EQ(SqlTable_ExecText(table, "CREATE TABLE Blobs (ID INTEGER PRIMARY KEY, Data BLOB)"), HX_OK);
    ASSERT_EQ(SqlTable_BindColumns(table, "Blobs", cols, 2), HX_OK);
    // Read in little-endian order, these four bytes would announce 268435456 bytes instead of 16.
    uint8_t in[4 + 16] = {0, 0, 0, 16};
    for (int i = 0; i < 16; ++i)
        in[4 + i] = static_cast<uint8_t>(0xA0 + i);
    BlobRow row{1, in};
    ASSERT_EQ(SqlTable_Insert(table, &row), HX_OK);
    // The stored blob has 16 bytes, so the length prefix itself does not reach the database.
    EXPECT_EQ(Query("SELECT length(Data), hex(substr(Data, 1, 2)) FROM Blobs"), "16|A0A1");

    uint8_t out[24] = {};
    BlobRow back{0, out};
    ASSERT_EQ(SqlTable_Select(table, &back, nullptr), HX_OK);
    // The 20 bytes compared are the prefix and the data, so the length is rebuilt in the same byte
    // order on reading.
    EXPECT_EQ(std::memcmp(out, in, sizeof in), 0);
    EXPECT_EQ(SqlTable_Finalize(table), HX_OK);

    // An UPDATE reads the length-prefixed data from a pointer field (storage 2) as well.
    ColumnDescriptor upd[2] = {cols[0], cols[1]};
    upd[1].storage = SQL_STORAGE_ENGINE;
    ASSERT_EQ(SqlTable_BindColumns(table, "Blobs", upd, 2), HX_OK);
    // Otherwise the UPDATE would also write the id 0 from change.
    ASSERT_EQ(SqlTable_EnableColumn(table, "ID", 0, 0), HX_OK);
    uint8_t shorter[4 + 2] = {0, 0, 0, 2, 0x55, 0x66};
    BlobRow change{0, shorter};
    ASSERT_EQ(SqlTable_Update(table, &change, nullptr), HX_OK);
    EXPECT_EQ(Query("SELECT hex(Data) FROM Blobs"), "5566");
}

// A pointer blob of either storage is inserted, updated and read back through the caller's
// pointer: the field holds the address of the length-prefixed data in INSERT and UPDATE alike.
TEST_F(Statements, PointerBlobsUpdateAsTheyInsert)
{
    struct BlobRow {
        int32_t id;
        uint8_t* data;
    };
    ASSERT_EQ(SqlTable_ExecText(table, "CREATE TABLE Blobs (ID INTEGER PRIMARY KEY, Data BLOB)"), HX_OK);
    // The storage number serves as the row's ID too, so both rounds can use one table and find
    // their own row.
    for (uint16_t storage : {SQL_STORAGE_POINTER, SQL_STORAGE_ENGINE}) {
        const ColumnDescriptor cols[] = {
            Col(offsetof(BlobRow, id), 4, DBMSI_TYPE_INT32, SQL_STORAGE_INLINE, "ID"),
            Col(offsetof(BlobRow, data), 24, DBMSI_TYPE_BLOB, storage, "Data"),
        };
        ASSERT_EQ(SqlTable_BindColumns(table, "Blobs", cols, 2), HX_OK);
        uint8_t first[4 + 3] = {0, 0, 0, 3, 0x01, 0x02, 0x03};
        BlobRow row{storage, first};
        ASSERT_EQ(SqlTable_Insert(table, &row), HX_OK) << storage;
        ASSERT_EQ(SqlTable_EnableColumn(table, "ID", 0, 0), HX_OK);
        // The new data is longer than the old, so the update must take its length from the new
        // prefix.
        uint8_t second[4 + 5] = {0, 0, 0, 5, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5};
        BlobRow change{0, second};
        SqlWhereList* where = nullptr;
        // The null data pointer is never compared, as only ID is switched on in the list.
        BlobRow cond{storage, nullptr};
        ASSERT_EQ(SqlWhereList_Create(&where, table, &cond, nullptr, 1), HX_OK);
        ASSERT_EQ(SqlWhereList_AddByNames(where, "ID", 1, 1), HX_OK);
        EXPECT_EQ(SqlTable_Update(table, &change, where), HX_OK) << storage;
        EXPECT_EQ(Query("SELECT hex(Data) FROM Blobs WHERE ID = " + std::to_string(storage)), "C1C2C3C4C5");

        // ID was off for the update and has to be selected again for back.id to be filled.
        ASSERT_EQ(SqlTable_EnableColumn(table, "ID", 0, 1), HX_OK);
        uint8_t out[24] = {};
        BlobRow back{0, out};
        ASSERT_EQ(SqlTable_Select(table, &back, where), HX_OK) << storage;
        EXPECT_EQ(back.id, storage);
        ASSERT_NE(back.data, nullptr);
        // The comparison uses back.data and not out, so it holds whether the call filled the
        // buffer or set the pointer, and it is made before Finalize could release the engine's
        // memory.
        EXPECT_EQ(std::memcmp(back.data, second, sizeof second), 0) << storage;
        EXPECT_EQ(SqlTable_Finalize(table), HX_OK);
        SqlWhereList_Free(&where);
    }
    EXPECT_EQ(Query("SELECT ID, hex(Data) FROM Blobs ORDER BY ID"), "1|C1C2C3C4C5\n2|C1C2C3C4C5");
}

// Column names that carry their table select over several tables with join conditions.
TEST_F(Statements, JoinsOverDottedNames)
{
    ASSERT_EQ(SqlTable_ExecText(table, "CREATE TABLE Cam (ID INTEGER, Name TEXT)"), HX_OK);
    ASSERT_EQ(SqlTable_ExecText(table, "CREATE TABLE Path (CamID INTEGER, Dir TEXT)"), HX_OK);
    // Only camera 2 has a path, so an inner join gives one row and an outer join two.
    Query("INSERT INTO Cam VALUES (1, 'door'), (2, 'yard'); INSERT INTO Path VALUES (2, 'D:\\y')");
    struct Joined {
        char name[8];
        char* dir;
    };
    // The engine supplies the text for dir, so no buffer is given and the size is 0.
    const ColumnDescriptor cols[] = {
        Col(offsetof(Joined, name), 8, DBMSI_TYPE_TEXT, SQL_STORAGE_INLINE, "Cam.Name"),
        Col(offsetof(Joined, dir), 0, DBMSI_TYPE_TEXT, SQL_STORAGE_ENGINE, "Path.Dir"),
    };
    struct Case {
        bool quoting;
        bool join;
        bool outer;
        HxResult rc;
        const char* rows;
    } cases[] = {
        {false, false, false, HX_E_SQL_NOJOIN, ""},
        {false, true, false, HX_OK, "yard D:\\y;"},
        {true, true, false, HX_OK, "yard D:\\y;"},
    };
    for (const auto& c : cases) {
        SqlTable* t = Open();
        // Quoting affects only names bound later, so it is set before binding. A dotted name must
        // be quoted part by part; as a whole it would mean one column called Cam.Name.
        ASSERT_EQ(SqlTable_SetQuoting(t, 0, c.quoting), HX_OK);
        ASSERT_EQ(SqlTable_BindColumns(t, "Cam", cols, 2), HX_OK);
        if (c.join) {
            ASSERT_EQ(SqlTable_AddJoinCondition(t, "Cam.ID", "Path.CamID"), HX_OK);
        }
        Joined out{};
        std::string rows;
        HxResult rc = SqlTable_Select(t, &out, nullptr);
        EXPECT_EQ(rc, c.rc) << c.quoting;
        while (rc == HX_OK) {
            // The text of dir is copied into rows before the next fetch, since the engine owns it.
            rows += std::string(out.name) + " " + (out.dir ? out.dir : "null") + ";";
            rc = SqlTable_FetchRow(t, nullptr);
        }
        if (c.rc == HX_OK) {
            EXPECT_EQ(SqlTable_Finalize(t), HX_OK);
        }
        EXPECT_EQ(rows, c.rows) << c.quoting;
        SqlTable_Free(&t);
    }

    // An outer join from an explicit base keeps the camera without a path.
    SqlTable* t = Open();
    ASSERT_EQ(SqlTable_BindColumns(t, "Cam", cols, 2), HX_OK);
    ASSERT_EQ(SqlTable_SetJoinBase(t, "Cam"), HX_OK);
    ASSERT_EQ(SqlTable_UseExplicitJoin(t, 1), HX_OK);
    // A condition that is true for every row: it supplies the join condition a SELECT over two
    // tables asks for and leaves the real matching to the outer join.
    ASSERT_EQ(SqlTable_AddJoinCondition(t, "1", "1"), HX_OK);
    ASSERT_EQ(SqlTable_AddOuterJoin(t, "Path", "Cam.ID = Path.CamID"), HX_OK);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(SqlTable_AddOuterJoin(t, "Path", "1 = 1"), HX_OK);
    }
    EXPECT_EQ(SqlTable_AddOuterJoin(t, "Path", "1 = 1"), HX_E_FAIL);  // the list holds three
    // The full list takes a join again after this, and the base, the explicit form and the
    // condition are set anew with it.
    ASSERT_EQ(SqlTable_ClearJoins(t), HX_OK);
    ASSERT_EQ(SqlTable_SetJoinBase(t, "Cam"), HX_OK);
    ASSERT_EQ(SqlTable_UseExplicitJoin(t, 1), HX_OK);
    ASSERT_EQ(SqlTable_AddJoinCondition(t, "1", "1"), HX_OK);
    ASSERT_EQ(SqlTable_AddOuterJoin(t, "Path", "Cam.ID = Path.CamID"), HX_OK);
    SqlWhereList* w = nullptr;
    // The list has no record because it carries only the ordering and compares no column.
    ASSERT_EQ(SqlWhereList_Create(&w, t, nullptr, nullptr, 1), HX_OK);
    // No leading space is given here, so the separation from the text before it has to come from
    // the builder.
    ASSERT_EQ(SqlWhereList_SetSuffix(w, "ORDER BY Cam.ID"), HX_OK);
    Joined out{};
    ASSERT_EQ(SqlTable_Select(t, &out, w), HX_OK);
    EXPECT_STREQ(out.name, "door");
    // The outer join fills the missing path with NULL, which arrives as a null pointer.
    EXPECT_EQ(out.dir, nullptr);
    ASSERT_EQ(SqlTable_FetchRow(t, nullptr), HX_OK);
    EXPECT_STREQ(out.name, "yard");
    EXPECT_EQ(SqlTable_Finalize(t), HX_OK);
    SqlWhereList_Free(&w);
    SqlTable_Free(&t);
}

}  // namespace
}  // namespace dbtest
