// Station settings, revisions, operators, and the DDNS and proxy readers.
#include <halvexa/maindb_stationcfg.h>

#include <cstring>

#include "tables_fixture.h"

namespace tabletest {
namespace {

class StationCfgTest : public StationTest {
protected:
    void OtherStationRows()
    {
        std::string s = std::string("'") + kOtherStation + "'";
        Main("INSERT INTO StationCfgInt VALUES (1, " + s + ", 77); INSERT INTO StationCfgStr VALUES (2041, " + s +
             ", 'other'); INSERT INTO StationRevision VALUES (3, " + s + ", 9)");
    }
};

TEST_F(StationCfgTest, IntegerSettingsOfThisStation)
{
    OtherStationRows();
    uint32_t value = 5;
    EXPECT_EQ(MainDB_GetStationConfigInt(db, 1, &value), HX_S_NO_ROW);
    StationIntConfig all;
    std::memset(&all, 0xAB, sizeof all);
    EXPECT_EQ(MainDB_GetStationConfigIntAll(db, &all), HX_S_NO_ROW);

    ASSERT_EQ(MainDB_AddStationConfigInt(db, 1, 10), HX_OK);
    ASSERT_EQ(MainDB_AddStationConfigInt(db, 103, 0xFFFFFFFFu), HX_OK);
    ASSERT_EQ(MainDB_AddStationConfigInt(db, 500, 3), HX_OK);  // not one of the ten
    ASSERT_EQ(MainDB_UpdateStationConfigInt(db, 1, 11), HX_OK);
    ASSERT_EQ(MainDB_GetStationConfigInt(db, 1, &value), HX_OK);
    EXPECT_EQ(value, 11u);
    ASSERT_EQ(MainDB_GetStationConfigIntAll(db, &all), HX_OK);
    EXPECT_EQ(all.Cfg1, 11u);
    EXPECT_EQ(all.Cfg103, 0xFFFFFFFFu);
    EXPECT_EQ(all.Cfg2, 0xABABABABu);  // no row: left as it was
    EXPECT_EQ(all.Cfg52, 0xABABABABu);
    EXPECT_EQ(Main(std::string("SELECT CfgIntValue FROM StationCfgInt WHERE StationGUID = '") + kOtherStation + "'"),
              "77");
    // The same setting twice is refused by the table's key, not written twice.
    EXPECT_TRUE(HX_FAILED(MainDB_AddStationConfigInt(db, 1, 12)));
}

TEST_F(StationCfgTest, TextSettingsAreCutToTheCallersLength)
{
    OtherStationRows();
    std::string longest(400, 'x');
    ASSERT_EQ(MainDB_AddStationConfigStr(db, 2041, "abcdef"), HX_OK);
    ASSERT_EQ(MainDB_AddStationConfigStr(db, 2001, longest.c_str()), HX_OK);
    struct Case {
        uint32_t id, max;
        std::string expected;
    } cases[] = {{2041, 3, "abc"}, {2041, 6, "abcdef"}, {2041, 100, "abcdef"}, {2041, 0, ""},
                 {2001, 500, std::string(384, 'x')}};
    for (const Case& c : cases) {
        char text[512];
        std::memset(text, '#', sizeof text);
        ASSERT_EQ(MainDB_GetStationConfigStr(db, c.id, text, c.max), HX_OK);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(text[c.max + 1], '#');  // nothing written past the caller's n + 1 bytes
    }
    ASSERT_EQ(MainDB_UpdateStationConfigStr(db, 2041, "new"), HX_OK);
    StationStrConfig all{};
    ASSERT_EQ(MainDB_GetStationConfigStrAll(db, &all), HX_OK);
    EXPECT_STREQ(all.Cfg2041, "new");
    EXPECT_EQ(std::string(all.Cfg2001), std::string(384, 'x'));
    ASSERT_EQ(MainDB_DeleteStationConfigStr(db, 2041), HX_OK);
    char text[16];
    EXPECT_EQ(MainDB_GetStationConfigStr(db, 2041, text, 15), HX_S_NO_ROW);
    EXPECT_EQ(Main("SELECT StationGUID, CfgStrValue FROM StationCfgStr WHERE CfgStrID = 2041"),
              std::string(kOtherStation) + "|other");
}

TEST_F(StationCfgTest, Revisions)
{
    OtherStationRows();
    uint32_t number = 99;
    EXPECT_EQ(MainDB_GetStationRevision(db, 3, &number), HX_S_NO_ROW);
    EXPECT_EQ(number, 0u);
    ASSERT_EQ(MainDB_SetStationRevision(db, 3, 7), HX_OK);  // created, then set
    ASSERT_EQ(MainDB_GetStationRevision(db, 3, &number), HX_OK);
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(MainDB_AddStationRevision(db, 3, 1), HX_E_STATIONREVISION_EXISTS);
    ASSERT_EQ(MainDB_AddStationRevision(db, 4, 2), HX_OK);
    EXPECT_EQ(Main("SELECT RevID, StationGUID, RevNum FROM StationRevision ORDER BY StationGUID, RevID"),
              std::string("3|") + kOtherStation + "|9\n3|" + kStation + "|7\n4|" + kStation + "|2");
    HxResult invalid[] = {MainDB_GetStationRevision(db, 0, &number), MainDB_GetStationRevision(db, 1, nullptr),
                          MainDB_AddStationRevision(db, 0, 1), MainDB_AddStationRevision(db, 5, 0),
                          MainDB_SetStationRevision(db, 0, 1), MainDB_SetStationRevision(db, 5, 0)};
    for (HxResult rc : invalid)
        EXPECT_EQ(rc, HX_E_INVALIDARG);
}

TEST_F(StationCfgTest, OperatorIdentifiersAreFoundOrAddedOnce)
{
    int32_t first = 0, again = 0, other = 0;
    ASSERT_EQ(MainDB_GetUserHistoryID(db, "admin", "10.0.0.1", &first), HX_OK);
    ASSERT_EQ(MainDB_GetUserHistoryID(db, "admin", "10.0.0.1", &again), HX_OK);
    ASSERT_EQ(MainDB_GetUserHistoryID(db, "admin", "10.0.0.2", &other), HX_OK);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // A row of another station is found too: the operator is the same person.
    Main(std::string("INSERT INTO UserHistory (StationGUID, LoginAccount, Address) VALUES ('") + kOtherStation +
         "', 'op', 'host')");
    int32_t foreign = 0;
    ASSERT_EQ(MainDB_GetUserHistoryID(db, "op", "host", &foreign), HX_OK);
    EXPECT_EQ(Main("SELECT COUNT(*) FROM UserHistory"), "3");

    MainDBCursor* cursor = nullptr;
    UserHistoryRecord row{};
    ASSERT_EQ(MainDB_GetUserHistoryFirst(db, &cursor, &row), HX_OK);
    std::string seen = std::string(row.LoginAccount) + "@" + row.Address;
    while (MainDB_GetUserHistoryNext(cursor, &row) == HX_OK)
        seen += std::string(",") + row.LoginAccount + "@" + row.Address;
    EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);
    EXPECT_EQ(seen, "admin@10.0.0.1,admin@10.0.0.2");
}

TEST_F(StationCfgTest, DDNSSettingsJoinTheirNode)
{
    DDNSSettings s{};
    EXPECT_EQ(MainDB_GetDDNSSettings(db, store.handle, &s), HX_S_NO_ROW);  // no setting 53
    ASSERT_EQ(MainDB_AddStationConfigInt(db, 53, 1), HX_OK);
    ASSERT_EQ(MainDB_AddStationConfigStr(db, 2051, "provider"), HX_OK);
    ASSERT_EQ(MainDB_AddStationConfigStr(db, 2052, "cam.example.org"), HX_OK);
    // 2053 has no row: its field stays empty.
    ASSERT_EQ(MainDB_GetDDNSSettings(db, store.handle, &s), HX_OK);  // no node: empty user and secret
    EXPECT_EQ(s.Cfg53, 1u);
    EXPECT_STREQ(s.Cfg2051, "provider");
    EXPECT_STREQ(s.Cfg2052, "cam.example.org");
    EXPECT_STREQ(s.Cfg2053, "");
    EXPECT_STREQ(s.User, "");
    EXPECT_EQ(s.Secret[0], 0);

    store.AddNode("$$DDNS$$", "dnsuser", std::string("s\0cret", 6));
    ASSERT_EQ(MainDB_GetDDNSSettings(db, store.handle, &s), HX_OK);
    EXPECT_STREQ(s.User, "dnsuser");
    EXPECT_EQ(std::memcmp(s.Secret, "s\0cret", 6), 0);  // the bytes as they are
    // A store that cannot answer is a failure, not an empty node.
    EXPECT_EQ(MainDB_GetDDNSSettings(db, nullptr, &s), HX_E_HANDLE);
}

TEST_F(StationCfgTest, ProxySettingsJoinTheirNode)
{
    ProxySettings s{};
    EXPECT_EQ(MainDB_GetProxySettings(db, store.handle, &s), HX_S_NO_ROW);  // no revision 3
    ASSERT_EQ(MainDB_SetStationRevision(db, 3, 4), HX_OK);
    ASSERT_EQ(MainDB_AddStationConfigInt(db, 41, 1), HX_OK);
    ASSERT_EQ(MainDB_AddStationConfigInt(db, 42, 8080), HX_OK);
    ASSERT_EQ(MainDB_AddStationConfigStr(db, 2042, "proxy.lan"), HX_OK);
    store.AddNode("$$Proxy$$", "puser", std::string(64, 'p'));  // the longest secret: still terminated
    ASSERT_EQ(MainDB_GetProxySettings(db, store.handle, &s), HX_OK);
    EXPECT_EQ(s.Revision, 4u);
    EXPECT_EQ(s.Cfg41, 1u);
    EXPECT_EQ(s.Cfg42, 8080u);
    EXPECT_STREQ(s.Cfg2042, "proxy.lan");
    EXPECT_STREQ(s.User, "puser");
    EXPECT_EQ(std::string(s.Secret), std::string(64, 'p'));
    store.DeleteNode("$$Proxy$$");
    ASSERT_EQ(MainDB_GetProxySettings(db, store.handle, &s), HX_OK);
    EXPECT_STREQ(s.User, "");
    EXPECT_STREQ(s.Secret, "");
}

}  // namespace
}  // namespace tabletest
