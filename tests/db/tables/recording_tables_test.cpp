// Tables RecordDBInfo, RecordPath and ChannelInfo on a real station database.
#include <halvexa/maindb.h>
#include <halvexa/maindb_channelinfo.h>
#include <halvexa/maindb_recdbinfo.h>
#include <halvexa/maindb_recordpath.h>

#include <cstring>
#include <string>

#include "tables_fixture.h"

namespace tabletest {
namespace {

// The builders below fill records with recognisable, mostly distinct values, so a column that is
// swapped, dropped or stored against the rules shows up in the row that a test reads back.
class RecordingTablesTest : public StationTest {
protected:
    // RecPathID is set to 7 on purpose: adding must store 0 instead, and only an update with its
    // mask bit may write the 7.
    RecordDBInfoRecord RecDB(int32_t id, const char* group)
    {
        RecordDBInfoRecord r{};
        r.RecDBID = id;
        std::strcpy(r.RecGroupName, group);
        r.Cycle = 30;
        r.RecPathID = 7;
        r.Available = 1;
        r.TmBaseCycle = 2;
        r.ReserveTime = 3600;
        return r;
    }
    // Deleting, NetworkPath, RecoveryMode and the network account stay zero or empty unless a test
    // sets them.
    RecordPathRecord Path(const char* path, int32_t recDB)
    {
        RecordPathRecord r{};
        r.RecDBID = recDB;
        std::strcpy(r.Path, path);
        r.ReserveSpace = 1024;
        r.Available = 1;
        return r;
    }
    // TmShiftPreEvent 44 and MinPreBuffer 55 are values that MainDB_AddChannel does not store; the
    // tests expect 0 in both columns after an add.
    ChannelInfoRecord Channel(const char* alias, int32_t recDB, const char* loc = "")
    {
        ChannelInfoRecord r{};
        r.RecDBID = recDB;
        std::strcpy(r.Alias, alias);
        std::strcpy(r.RefAlias, "ref");
        std::strcpy(r.LocName, loc);
        r.Available = 1;
        r.Stream = 2;
        r.TmShiftMode = 3;
        r.TmShiftPreEvent = 44;
        r.MinPreBuffer = 55;
        r.PreEvent = 5;
        r.PostEvent = 10;
        r.SeamlessMode = 1;
        r.KeyFrameOnly = 1;
        return r;
    }
    // Inserts a foreign row with plain SQL, because the functions under test write under the
    // station db was opened for. The values are pasted in as SQL text, so callers put the quotes
    // around strings themselves.
    void OtherStation(const std::string& table, const std::string& columns, const std::string& values)
    {
        Main("INSERT INTO " + table + " (StationGUID, " + columns + ") VALUES ('" + kOtherStation + "', " + values +
             ")");
    }
    // The aliases of a channel walk, closed at the end.
    template <typename Next>
    std::string Walk(HxResult first, MainDBCursor** at, ChannelInfoRecord* r, Next next)
    {
        // The cursor comes by address because the call that opens it is an argument of the same
        // Walk call. C++ does not fix the order in which arguments are evaluated, so a cursor
        // passed by value could be read before it was set. The caller's variable is cleared for
        // its next use.
        MainDBCursor* cursor = *at;
        *at = nullptr;
        // A walk that found nothing must not hand out a cursor, so there is nothing to close. The
        // code becomes part of the text, which lets callers compare both outcomes the same way.
        if (first != HX_OK) {
            EXPECT_EQ(cursor, nullptr);
            return "rc " + std::to_string(first);
        }
        // The opening call has already filled the first record, so the loop starts with the
        // second. Skipping this line would lose one alias.
        std::string out = r->Alias;
        HxResult rc;
        while ((rc = next(cursor, r)) == HX_OK)
            out += std::string(",") + r->Alias;
        // The walk must end because the rows ran out, not through an error. Asking once more gives
        // the same answer, and the record is left cleared instead of holding the last row.
        EXPECT_EQ(rc, HX_S_NO_ROW);
        EXPECT_EQ(next(cursor, r), HX_S_NO_ROW);
        EXPECT_EQ(r->Alias[0], 0);
        EXPECT_EQ(MainDB_CloseChannelCursor(&cursor), HX_OK);
        return out;
    }
};

TEST_F(RecordingTablesTest, RecordDBInfoKeepsTheCallersKeyAndStoresNoPath)
{
    // The key 3 is chosen by the caller, not by the database, and must come back unchanged.
    RecordDBInfoRecord r = RecDB(3, "Group A");
    ASSERT_EQ(MainDB_AddRecordDBInfo(db, &r), HX_OK);
    // The record carried RecPathID 7, but the fifth value of the row is 0: adding ignores that
    // field.
    EXPECT_EQ(Main("SELECT RecDBID, StationGUID, RecGroupName, Cycle, RecPathID, Available, Deleting, TmBaseCycle, "
                   "ReserveTime FROM RecordDBInfo"),
              std::string("3|") + kStation + "|Group A|30|0|1|0|2|3600");
    EXPECT_EQ(MainDB_AddRecordDBInfo(db, &r), HX_E_RECDBINFO_EXISTS);
    // The other station already holds key 4. Our own add of key 4 must still succeed, since the
    // check for an existing key looks at one station only.
    OtherStation("RecordDBInfo", "RecDBID, RecGroupName", "4, 'theirs'");
    RecordDBInfoRecord mine = RecDB(4, "Group B");
    EXPECT_EQ(MainDB_AddRecordDBInfo(db, &mine), HX_OK);

    RecordDBInfoRecord got{};
    ASSERT_EQ(MainDB_GetRecordDBInfo(db, 3, &got), HX_OK);
    EXPECT_STREQ(got.RecGroupName, "Group A");
    EXPECT_EQ(got.Cycle, 30);
    EXPECT_EQ(got.RecPathID, 0);
    EXPECT_EQ(got.ReserveTime, 3600);
    // got still holds record 3 at this point. A read without a result must clear it, so a caller
    // who overlooks the code does not go on with old data.
    EXPECT_EQ(MainDB_GetRecordDBInfo(db, 9, &got), HX_S_NO_ROW);
    EXPECT_EQ(got.RecDBID, 0);

    MainDBCursor* cursor = nullptr;
    // Opening the list returns the first record together with the cursor; the following calls
    // return the rest. The other station's group must not appear.
    ASSERT_EQ(MainDB_GetRecordDBInfoList(db, &cursor, &got), HX_OK);
    std::string groups = got.RecGroupName;
    while (MainDB_GetRecordDBInfoNext(cursor, &got) == HX_OK)
        groups += std::string(",") + got.RecGroupName;
    EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);
    EXPECT_EQ(groups, "Group A,Group B");

    // Begins at -1, which is no possible count, so an output that was never written cannot pass
    // for a result.
    int64_t count = -1;
    ASSERT_EQ(MainDB_GetRecordDBCount(db, &count), HX_OK);
    EXPECT_EQ(count, 2);
    // A row marked as being deleted still exists but no longer counts, so the count falls from 2
    // to 1.
    Main("UPDATE RecordDBInfo SET Deleting = 1 WHERE RecDBID = 4");
    ASSERT_EQ(MainDB_GetRecordDBCount(db, &count), HX_OK);
    EXPECT_EQ(count, 1);

    // Deleting an unknown key is reported as an error of its own. The delete of key 4 must take
    // only our row; "theirs" has the same key and is still there at the end.
    EXPECT_EQ(MainDB_DeleteRecordDBInfo(db, 9), HX_E_RECDBINFO_MISSING);
    EXPECT_EQ(MainDB_DeleteRecordDBInfo(db, 4), HX_OK);
    EXPECT_EQ(Main("SELECT RecGroupName FROM RecordDBInfo ORDER BY RecGroupName"), "Group A\ntheirs");
}

TEST_F(RecordingTablesTest, RecordDBInfoUpdateWritesTheMaskedColumns)
{
    RecordDBInfoRecord r = RecDB(3, "old");
    ASSERT_EQ(MainDB_AddRecordDBInfo(db, &r), HX_OK);
    // The cases build on each other: every expected row is the one before it plus the columns of
    // the new mask, so their order matters. Mask 0 succeeds and changes nothing, and the undefined
    // top bit in the last case is ignored.
    struct Case {
        uint32_t mask;
        const char* row;  // RecGroupName|Cycle|RecPathID|Available|Deleting|TmBaseCycle|ReserveTime
    } cases[] = {
        {0, "old|30|0|1|0|2|3600"},
        {RECDBINFO_MASK_RECPATHID, "old|30|7|1|0|2|3600"},
        {RECDBINFO_MASK_RECGROUPNAME | RECDBINFO_MASK_CYCLE, "new|65535|7|1|0|2|3600"},
        {RECDBINFO_MASK_AVAILABLE | RECDBINFO_MASK_DELETING, "new|65535|7|0|1|2|3600"},
        {RECDBINFO_MASK_TMBASECYCLE | RECDBINFO_MASK_RESERVETIME | 0x80000000u, "new|65535|7|0|1|9|-5"},
    };
    // The values differ from the stored row in every column checked, so a column written without
    // its mask bit would be noticed.
    RecordDBInfoChange c{};
    c.Info = RecDB(3, "new");
    c.Info.Cycle = 65535;
    c.Info.Available = 0;
    c.Info.Deleting = 1;
    c.Info.TmBaseCycle = 9;
    c.Info.ReserveTime = -5;
    for (const Case& k : cases) {
        c.ChangeMask = k.mask;
        EXPECT_EQ(MainDB_UpdateRecordDBInfo(db, &c), HX_OK) << k.mask;
        // The bit mask makes the check independent of sign: 65535 kept in a signed 16-bit form is
        // -1, and -1 & 65535 is 65535 again.
        EXPECT_EQ(Main("SELECT RecGroupName, Cycle & 65535, RecPathID, Available, Deleting, TmBaseCycle, ReserveTime "
                       "FROM RecordDBInfo"),
                  k.row)
            << k.mask;
    }
    RecordDBInfoRecord got{};
    ASSERT_EQ(MainDB_GetRecordDBInfo(db, 3, &got), HX_OK);
    EXPECT_EQ(got.Cycle, 65535);  // 16-bit values come back whole, without sign
    // An update never creates a row; a key the station does not have is an error.
    c.Info.RecDBID = 8;
    EXPECT_EQ(MainDB_UpdateRecordDBInfo(db, &c), HX_E_RECDBINFO_MISSING);
}

TEST_F(RecordingTablesTest, RecordPathIsUniquePerStationAndUpdatesByPathOrIdentifiers)
{
    // The same path text at another station takes RecPathID 1. That is why our first path is
    // expected to get 2, and it shows that a path has to be unique only within its station.
    OtherStation("RecordPath", "RecDBID, Path", "1, 'D:\\rec'");
    RecordPathRecord r = Path("D:\\rec", 1);
    // Larger than 32767, the top of a signed 16-bit value. Kept signed it would be 40000 - 65536 =
    // -25536, so the queries mask it, and the read function must return 40000.
    r.RecoveryMode = 40000;
    r.CycleOnly = 1;
    std::strcpy(r.Domain, "CORP");
    std::strcpy(r.NetUserName, "rec");
    std::strcpy(r.NetPassword, "pw");
    int32_t id = 0;
    ASSERT_EQ(MainDB_AddRecordPathGetID(db, &r, &id), HX_OK);
    EXPECT_EQ(id, 2);
    // The add without a key output makes the same check as the one with it.
    EXPECT_EQ(MainDB_AddRecordPath(db, &r), HX_E_RECORDPATH_EXISTS);
    // After C++ escaping this is \\nas\share, which shows that leading double backslashes are
    // stored and read back unchanged.
    RecordPathRecord second = Path("\\\\nas\\share", 1);
    second.NetworkPath = 1;
    ASSERT_EQ(MainDB_AddRecordPath(db, &second), HX_OK);
    EXPECT_EQ(Main("SELECT RecPathID, StationGUID, RecDBID, Path, ReserveSpace, NetworkPath, Domain, NetUserName, "
                   "NetPassword, Available, Deleting, RecoveryMode & 65535, CycleOnly FROM RecordPath WHERE RecPathID = 2"),
              std::string("2|") + kStation + "|1|D:\\rec|1024|0|CORP|rec|pw|1|0|40000|1");

    RecordPathRecord got{};
    ASSERT_EQ(MainDB_GetRecordPathByPath(db, "D:\\rec", &got), HX_OK);
    EXPECT_EQ(got.RecPathID, 2);
    EXPECT_EQ(got.RecoveryMode, 40000u);
    EXPECT_STREQ(got.NetPassword, "pw");
    ASSERT_EQ(MainDB_GetRecordPathByID(db, 3, &got), HX_OK);
    EXPECT_STREQ(got.Path, "\\\\nas\\share");
    EXPECT_EQ(got.NetworkPath, 1);
    EXPECT_EQ(MainDB_GetRecordPathByID(db, 1, &got), HX_S_NO_ROW);  // the other station's

    RecordPathChange c{};
    // The path selects the row, while RecDBID 5 is a new value for it. This is the reverse of the
    // update by identifiers further down.
    c.Info = Path("D:\\rec", 5);
    c.Info.ReserveSpace = 77;
    // Set without its mask bit, so the column must still read 0 afterwards.
    c.Info.Deleting = 1;
    c.ChangeMask = RECORDPATH_MASK_RECDBID | RECORDPATH_MASK_RESERVESPACE | RECORDPATH_MASK_PATH;
    ASSERT_EQ(MainDB_UpdateRecordPath(db, &c), HX_OK);  // Path is no column of the update by path
    EXPECT_EQ(Main("SELECT RecDBID, Path, ReserveSpace, Deleting FROM RecordPath WHERE RecPathID = 2"),
              "5|D:\\rec|77|0");
    // The foreign row has the same path, and its RecDBID must not have become 5.
    EXPECT_EQ(Main("SELECT RecDBID FROM RecordPath WHERE RecPathID = 1"), "1");
    // By path, a row that cannot be found is an error; by identifiers it is not, as the F:\never
    // step shows.
    std::strcpy(c.Info.Path, "E:\\none");
    EXPECT_EQ(MainDB_UpdateRecordPath(db, &c), HX_E_RECORDPATH_MISSING);

    // By identifiers: RecDBID is the selection, not a column; identifiers matching nothing are
    // no failure.
    c.Info.RecPathID = 2;
    // Here the path is a value to write. The row is selected by RecPathID 2 together with RecDBID
    // 5, which the update above gave it.
    std::strcpy(c.Info.Path, "E:\\moved");
    c.ChangeMask = RECORDPATH_MASK_RECDBID | RECORDPATH_MASK_PATH | RECORDPATH_MASK_DELETING;
    ASSERT_EQ(MainDB_UpdateRecordPathByID(db, &c), HX_OK);
    EXPECT_EQ(Main("SELECT RecDBID, Path, Deleting FROM RecordPath WHERE RecPathID = 2"), "5|E:\\moved|1");
    // Row 3 belongs to recording database 1, but the change still says 5. The pair matches no row,
    // so the call succeeds and F:\never must be stored nowhere.
    c.Info.RecPathID = 3;
    std::strcpy(c.Info.Path, "F:\\never");
    ASSERT_EQ(MainDB_UpdateRecordPathByID(db, &c), HX_OK);
    EXPECT_EQ(Main("SELECT group_concat(Path, ';') FROM (SELECT Path FROM RecordPath ORDER BY RecPathID)"),
              "D:\\rec;E:\\moved;\\\\nas\\share");

    // Our row has moved to E:\moved, so D:\rec is now only the other station's path and counts as
    // missing here.
    EXPECT_EQ(MainDB_DeleteRecordPath(db, "D:\\rec"), HX_E_RECORDPATH_MISSING);
    EXPECT_EQ(MainDB_DeleteRecordPath(db, "E:\\moved"), HX_OK);
    // What remains is the foreign row and the network share.
    EXPECT_EQ(Main("SELECT COUNT(*) FROM RecordPath"), "2");
}

TEST_F(RecordingTablesTest, RecordPathListsAndCountsStayOnTheStation)
{
    MainDBCursor* cursor = nullptr;
    RecordPathRecord r{};
    // An empty list is no error, but it gives no cursor either, so a caller must not close or
    // advance one.
    EXPECT_EQ(MainDB_GetRecordPathList(db, &cursor, &r), HX_S_NO_ROW);
    EXPECT_EQ(cursor, nullptr);
    // Available and in recording database 1, so it would disturb both the lists and the counts if
    // the station were left out of a query.
    OtherStation("RecordPath", "RecDBID, Path, Available", "1, 'X:\\theirs', 1");
    for (const char* p : {"A:\\1", "B:\\2", "C:\\3"}) {
        // The drive letter decides the rest: A and C go to recording database 1 and B to 2, and
        // only C is unavailable.
        RecordPathRecord add = Path(p, p[0] == 'B' ? 2 : 1);
        add.Available = p[0] == 'C' ? 0 : 1;
        ASSERT_EQ(MainDB_AddRecordPath(db, &add), HX_OK);
    }
    // Lists include unavailable paths, counts do not: database 1 lists A and C but counts 1. A
    // value of -1 means no count is asked for. Database 3 has no paths, which makes its list
    // HX_S_NO_ROW but its count a normal 0.
    struct Case {
        int32_t recDB;  // 0: the whole station
        const char* paths;
        int64_t available;
    } cases[] = {{0, "A:\\1,B:\\2,C:\\3", -1}, {1, "A:\\1,C:\\3", 1}, {2, "B:\\2", 1}, {3, "", 0}};
    for (const Case& c : cases) {
        HxResult rc = c.recDB ? MainDB_GetRecordPathListByRecDB(db, c.recDB, &cursor, &r)
                              : MainDB_GetRecordPathList(db, &cursor, &r);
        std::string paths;
        if (rc == HX_OK) {
            paths = r.Path;
            while (MainDB_GetRecordPathNext(cursor, &r) == HX_OK)
                paths += std::string(",") + r.Path;
            // The cursor is closed only where one was handed out; the other branch checks that
            // there is none.
            EXPECT_EQ(MainDB_CloseRecordPathCursor(&cursor), HX_OK);
        } else {
            EXPECT_EQ(rc, HX_S_NO_ROW);
            EXPECT_EQ(cursor, nullptr);
        }
        EXPECT_EQ(paths, c.paths) << c.recDB;
        if (c.available < 0)
            continue;
        int64_t count = -1;
        ASSERT_EQ(MainDB_GetAvailableRecordPathCount(db, c.recDB, &count), HX_OK);
        EXPECT_EQ(count, c.available) << c.recDB;
    }
}

TEST_F(RecordingTablesTest, ChannelsAreFoundByAliasLocationAndPrefix)
{
    // Goes in first and into recording database 2, so the row with the lowest ChannelID is not the
    // one with the lowest RecDBID. The lookup by alias below depends on that difference.
    ChannelInfoRecord add = Channel("cam/c1", 2, "Lobby");
    ASSERT_EQ(MainDB_AddChannel(db, &add), HX_OK);
    EXPECT_EQ(MainDB_AddChannel(db, &add), HX_E_CHANNEL_EXISTS);
    // Alias and recording database together form the key of a channel: the same pair is refused,
    // the same alias in another database is accepted.
    add.RecDBID = 1;
    ASSERT_EQ(MainDB_AddChannel(db, &add), HX_OK);
    // cam1 begins with the letters "cam" but has no slash after them, so it is no match for that
    // prefix. Neither row has a location.
    for (const char* alias : {"cam1", "cam/x"}) {
        ChannelInfoRecord other = Channel(alias, 1);
        ASSERT_EQ(MainDB_AddChannel(db, &other), HX_OK);
    }
    // The only door channel belongs to the other station, which is why the prefix "door" finds
    // nothing.
    OtherStation("ChannelInfo", "RecDBID, Alias, LocName", "1, 'door/c1', 'Lobby'");
    // The zeros after TmShiftMode 3 are TmShiftPreEvent and MinPreBuffer; the record held 44 and
    // 55.
    EXPECT_EQ(Main("SELECT ChannelID, StationGUID, RecDBID, Alias, RefAlias, LocName, Stream, Available, Deleting, "
                   "TmShiftMode, TmShiftPreEvent, MinPreBuffer, PreEvent, PostEvent, SeamlessMode, KeyFrameOnly "
                   "FROM ChannelInfo WHERE ChannelID = 1"),
              std::string("1|") + kStation + "|2|cam/c1|ref|Lobby|2|1|0|3|0|0|5|10|1|1");

    ChannelInfoRecord r{};
    ASSERT_EQ(MainDB_GetChannel(db, "cam/c1", 2, &r), HX_OK);
    EXPECT_EQ(r.ChannelID, 1);
    EXPECT_EQ(r.TmShiftMode, 3u);
    EXPECT_EQ(r.PostEvent, 10);
    // The alias exists, but not in recording database 3, so the lookup is by both values.
    EXPECT_EQ(MainDB_GetChannel(db, "cam/c1", 3, &r), HX_S_NO_ROW);
    ASSERT_EQ(MainDB_GetChannelByAlias(db, "cam/c1", &r), HX_OK);
    EXPECT_EQ(r.RecDBID, 1);  // the lowest recording database first
    ASSERT_EQ(MainDB_GetChannelByLocName(db, "Lobby", &r), HX_OK);
    EXPECT_STREQ(r.Alias, "cam/c1");
    EXPECT_EQ(MainDB_GetChannelByLocName(db, "Hall", &r), HX_S_NO_ROW);

    // A prefix must be the whole text in front of a slash. "ca" stops short of it, and "cam/c1" is
    // a complete alias with no further slash behind it, so both find nothing.
    struct Case {
        const char* prefix;
        HxResult rc;
        const char* alias;
    } cases[] = {{"cam", HX_OK, "cam/c1"}, {"door", HX_S_NO_ROW, ""}, {"ca", HX_S_NO_ROW, ""},
                 {"cam/c1", HX_S_NO_ROW, ""}};
    for (const Case& c : cases) {
        ChannelInfoRecord p{};
        EXPECT_EQ(MainDB_GetChannelByAliasPrefix(db, c.prefix, &p), c.rc) << c.prefix;
        EXPECT_STREQ(p.Alias, c.alias) << c.prefix;
        if (c.rc == HX_OK) {
            EXPECT_STREQ(p.LocName, "Lobby");
            EXPECT_EQ(p.Available, 1);
            // The stored row has Stream 2 and PostEvent 10. The zeros show that this lookup
            // returns only part of a channel, so its record must not be used as a full one.
            EXPECT_EQ(p.Stream, 0);  // beyond the fields this read fills
            EXPECT_EQ(p.PostEvent, 0);
        }
    }
}

// A prefix is text, not a pattern: its %, _, quotes and escape character match only themselves;
// the engine's case rule stays as it is.
TEST_F(RecordingTablesTest, AliasPrefixMatchesItsTextAsWritten)
{
    // Each alias is a prefix, a slash and a numbered tail, so the number tells which row was
    // found. cam/c1 goes in first and would also fit c%m and c_m if those were read as patterns.
    for (const char* alias : {"cam/c1", "c%m/c2", "c_m/c3", "it's/c4", "a\\b/c5", "100%/c6"}) {
        ChannelInfoRecord add = Channel(alias, 1);
        ASSERT_EQ(MainDB_AddChannel(db, &add), HX_OK) << alias;
    }
    // As a pattern, "c%" would reach cam/c1 and "_" would stand for any single character; as text
    // they match nothing. "it''s" must stay two quotes and not shrink to one. "CAM" finds cam/c1
    // because LIKE in SQLite ignores the case of ASCII letters.
    struct Case {
        const char* prefix;
        const char* alias;  // empty: no row
    } cases[] = {
        {"cam", "cam/c1"},   {"CAM", "cam/c1"},    {"c%m", "c%m/c2"}, {"c_m", "c_m/c3"},
        {"%", ""},           {"_", ""},            {"c%", ""},        {"it's", "it's/c4"},
        {"it''s", ""},       {"a\\b", "a\\b/c5"}, {"a\\", ""},     {"a\\%", ""},
        {"100%", "100%/c6"}, {"100", ""},          {"'", ""},
    };
    for (const Case& c : cases) {
        ChannelInfoRecord p{};
        // An empty expected alias stands for HX_S_NO_ROW, and the record must then be empty as
        // well.
        EXPECT_EQ(MainDB_GetChannelByAliasPrefix(db, c.prefix, &p), *c.alias ? HX_OK : HX_S_NO_ROW) << c.prefix;
        EXPECT_STREQ(p.Alias, c.alias) << c.prefix;
    }
}

TEST_F(RecordingTablesTest, ChannelWalksAndCounts)
{
    MainDBCursor* cursor = nullptr;
    ChannelInfoRecord r{};
    // Run before any channel exists, this takes the branch of Walk that expects no cursor.
    EXPECT_EQ(Walk(MainDB_GetChannelList(db, &cursor, &r), &cursor, &r, MainDB_GetChannelNext),
              "rc " + std::to_string(HX_S_NO_ROW));
    // The two arrays are read in step: "a" exists in both recording databases, "b" only in 1 and
    // "c" only in 2. Index 1, "b", is the unavailable one.
    const char* aliases[] = {"a", "b", "a", "c"};
    const int32_t recDBs[] = {1, 1, 2, 2};
    for (int i = 0; i < 4; ++i) {
        ChannelInfoRecord add = Channel(aliases[i], recDBs[i]);
        add.Available = i == 1 ? 0 : 1;
        ASSERT_EQ(MainDB_AddChannel(db, &add), HX_OK);
    }
    // Adding stores 0 in these columns, so they are filled by SQL. Otherwise a field left empty by
    // the read could not be told from a stored zero.
    Main("UPDATE ChannelInfo SET TmShiftPreEvent = 44, MinPreBuffer = 55");
    OtherStation("ChannelInfo", "RecDBID, Alias, Available", "1, 'a', 1");

    EXPECT_EQ(Walk(MainDB_GetChannelList(db, &cursor, &r), &cursor, &r, MainDB_GetChannelNext), "a,b,a,c");
    EXPECT_EQ(Walk(MainDB_GetChannelListByAlias(db, "a", &cursor, &r), &cursor, &r, MainDB_GetChannelByAliasNext),
              "a,a");
    // Opened outside Walk because its first record differs from the later ones and has to be
    // looked at before the walk overwrites it.
    ASSERT_EQ(MainDB_GetChannelListByRecDB(db, 2, &cursor, &r), HX_OK);
    // The first record leaves the two pre-event columns zero; the records after it carry them.
    EXPECT_EQ(r.TmShiftPreEvent, 0);
    EXPECT_EQ(r.MinPreBuffer, 0);
    EXPECT_EQ(r.RecDBID, 2);
    EXPECT_EQ(r.Available, 1);
    // The open has already succeeded, so HX_OK is passed as its result. The function wrapped
    // around the next call checks both columns on each later record, but only on HX_OK, since the
    // record is cleared at the end. Here that is one record, "c".
    EXPECT_EQ(Walk(HX_OK, &cursor, &r, [](MainDBCursor* c, ChannelInfoRecord* out) {
                  HxResult rc = MainDB_GetChannelByRecDBNext(c, out);
                  if (rc == HX_OK) {
                      EXPECT_EQ(out->TmShiftPreEvent, 44);
                      EXPECT_EQ(out->MinPreBuffer, 55);
                  }
                  return rc;
              }),
              "a,c");

    // The first entry needs a small adapter because its function takes no recording database; the
    // 0 beside it is not used.
    struct Count {
        const char* what;
        HxResult (*count)(MainDB*, int32_t, int64_t*);
        int32_t recDB;
        // Of a, b, a and c only b is unavailable, which gives 3 for the station and, in database
        // 1, 2 in all and 1 available. A database without channels counts 0 with HX_OK, not
        // HX_S_NO_ROW.
        int64_t expected;
    } counts[] = {
        {"available", [](MainDB* d, int32_t, int64_t* n) { return MainDB_GetAvailableChannelCount(d, n); }, 0, 3},
        {"of 1", MainDB_GetChannelCountByRecDB, 1, 2},
        {"available of 1", MainDB_GetAvailableChannelCountByRecDB, 1, 1},
        {"of 3", MainDB_GetChannelCountByRecDB, 3, 0},
    };
    for (const Count& c : counts) {
        int64_t n = -1;
        ASSERT_EQ(c.count(db, c.recDB, &n), HX_OK) << c.what;
        EXPECT_EQ(n, c.expected) << c.what;
    }
}

TEST_F(RecordingTablesTest, ChannelUpdateAndDeletes)
{
    // a and b share the location Lobby and c has Hall, which the deletes by location at the end
    // rely on.
    for (const char* alias : {"a", "b", "c"}) {
        ChannelInfoRecord add = Channel(alias, 1, alias[0] == 'c' ? "Hall" : "Lobby");
        ASSERT_EQ(MainDB_AddChannel(db, &add), HX_OK);
    }
    OtherStation("ChannelInfo", "RecDBID, Alias, LocName", "1, 'a', 'Lobby'");
    ChannelInfoChange c{};
    // Alias and RecDBID select the row; the other fields are candidates for writing.
    c.Info = Channel("a", 1, "Yard");
    std::strcpy(c.Info.RefAlias, "newref");
    c.Info.Stream = 65535;
    // 0x12345 loses its top digit and becomes 0x2345, which is 9029 in the expected row.
    c.Info.TmShiftMode = 0x12345;  // narrowed to the column's 16 bits
    c.Info.MinPreBuffer = 99;      // no mask bit: never written
    // Each case starts from the row the previous one left, so they must stay in this order. The
    // alias bit in the second case changes nothing that can be seen, because the new alias equals
    // the one that selected the row.
    struct Case {
        uint32_t mask;
        const char* row;  // RefAlias|LocName|Stream|TmShiftMode|MinPreBuffer
    } cases[] = {
        {0, "ref|Lobby|2|3|0"},
        {CHANNEL_MASK_ALIAS | CHANNEL_MASK_REFALIAS, "newref|Lobby|2|3|0"},
        {CHANNEL_MASK_LOCNAME | CHANNEL_MASK_STREAM | CHANNEL_MASK_TMSHIFTMODE, "newref|Yard|65535|9029|0"},
    };
    for (const Case& k : cases) {
        c.ChangeMask = k.mask;
        ASSERT_EQ(MainDB_UpdateChannel(db, &c), HX_OK) << k.mask;
        EXPECT_EQ(Main("SELECT RefAlias, LocName, Stream & 65535, TmShiftMode, MinPreBuffer FROM ChannelInfo "
                       "WHERE ChannelID = 1"),
                  k.row)
            << k.mask;
    }
    ChannelInfoRecord r{};
    ASSERT_EQ(MainDB_GetChannel(db, "a", 1, &r), HX_OK);
    EXPECT_EQ(r.Stream, 65535);
    EXPECT_EQ(r.TmShiftMode, 0x2345u);
    // The alias "a" exists only in recording database 1, so with 2 the pair matches nothing.
    c.Info.RecDBID = 2;
    EXPECT_EQ(MainDB_UpdateChannel(db, &c), HX_E_CHANNEL_MISSING);

    // As with the update, the right alias in the wrong database deletes nothing and is an error.
    EXPECT_EQ(MainDB_DeleteChannel(db, "a", 2), HX_E_CHANNEL_MISSING);
    EXPECT_EQ(MainDB_DeleteChannel(db, "a", 1), HX_OK);
    // The update had moved channel a to Yard, and the line above deleted it, so no channel is left
    // at that location.
    EXPECT_EQ(MainDB_DeleteChannelByLocName(db, "Yard"), HX_E_CHANNEL_MISSING);
    // Only b is still at Lobby on this station; the other station's channel a is there too and
    // must survive.
    EXPECT_EQ(MainDB_DeleteChannelByLocName(db, "Lobby"), HX_OK);
    // Every Lobby row of the station went; the other station's stays.
    EXPECT_EQ(Main("SELECT group_concat(Alias || '@' || LocName) FROM (SELECT * FROM ChannelInfo ORDER BY ChannelID)"),
              "c@Hall,a@Lobby");
}

TEST_F(RecordingTablesTest, ArgumentsAreCheckedBeforeAnyStatement)
{
    // Zeroed records double as wrong input: a RecDBID of 0 and empty texts are what several of the
    // calls must refuse.
    MainDBCursor* cursor = nullptr;
    RecordDBInfoRecord d{};
    RecordDBInfoChange dc{};
    RecordPathRecord p{};
    RecordPathChange pc{};
    ChannelInfoRecord ch{};
    ChannelInfoChange cc{};
    int64_t n = 0;
    int32_t id = 0;
    p.RecDBID = 1;
    // The calls run while the array is being filled, in the order written, and the loop below only
    // compares the stored codes. A crash in one call would therefore come before any case is
    // reported.
    struct Case {
        const char* what;
        HxResult rc;
    } cases[] = {
        {"recdb 0", MainDB_GetRecordDBInfo(db, 0, &d)},
        {"recdb without db", MainDB_GetRecordDBInfo(nullptr, 1, &d)},
        {"recdb list without record", MainDB_GetRecordDBInfoList(db, &cursor, nullptr)},
        {"recdb add of key 0", MainDB_AddRecordDBInfo(db, &d)},
        {"recdb update of key 0", MainDB_UpdateRecordDBInfo(db, &dc)},
        {"recdb delete of -1", MainDB_DeleteRecordDBInfo(db, -1)},
        {"recdb count without output", MainDB_GetRecordDBCount(db, nullptr)},
        {"path empty", MainDB_GetRecordPathByPath(db, "", &p)},
        {"path null", MainDB_GetRecordPathByPath(db, nullptr, &p)},
        {"path id 0", MainDB_GetRecordPathByID(db, 0, &p)},
        {"path list of recdb 0", MainDB_GetRecordPathListByRecDB(db, 0, &cursor, &p)},
        {"path add without path", MainDB_AddRecordPath(db, &p)},
        {"path add without id output", MainDB_AddRecordPathGetID(db, &p, nullptr)},
        {"path update without path", MainDB_UpdateRecordPath(db, &pc)},
        {"path update by id without path", MainDB_UpdateRecordPathByID(db, &pc)},
        {"path delete empty", MainDB_DeleteRecordPath(db, "")},
        {"path next without cursor", MainDB_GetRecordPathNext(nullptr, &p)},
        {"channel empty alias", MainDB_GetChannel(db, "", 1, &ch)},
        {"channel by alias null", MainDB_GetChannelByAlias(db, nullptr, &ch)},
        {"channel prefix empty", MainDB_GetChannelByAliasPrefix(db, "", &ch)},
        {"channel list by null alias", MainDB_GetChannelListByAlias(db, nullptr, &cursor, &ch)},
        {"channel list of recdb 0", MainDB_GetChannelListByRecDB(db, 0, &cursor, &ch)},
        {"channel add without alias", MainDB_AddChannel(db, &ch)},
        {"channel update without alias", MainDB_UpdateChannel(db, &cc)},
        {"channel delete by empty location", MainDB_DeleteChannelByLocName(db, "")},
        {"channel count without output", MainDB_GetAvailableChannelCount(db, nullptr)},
        {"channel next without record", MainDB_GetChannelNext(nullptr, nullptr)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rc, HX_E_INVALIDARG) << c.what;
    // The four list cases share this variable. A refused call must leave it null, since a caller
    // would otherwise have something to close after a failure.
    EXPECT_EQ(cursor, nullptr);
    (void)n;
    (void)id;
}

}  // namespace
}  // namespace tabletest
