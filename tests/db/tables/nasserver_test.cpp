// Table NASServer on a real station database.
#include <halvexa/maindb_nasserver.h>

#include <cstring>

#include "tables_fixture.h"

namespace tabletest {
namespace {

class NASServerTest : public StationTest {
protected:
    int32_t Add(const char* host, const char* domain = "", HxResult expect = HX_OK)
    {
        NASServerRecord r{};
        std::strcpy(r.Host, host);
        std::strcpy(r.Domain, domain);
        int32_t id = 0;
        EXPECT_EQ(MainDB_AddNASServer(db, &r, &id), expect) << host;
        return id;
    }
    std::string Row(int32_t id)
    {
        return Main("SELECT StationGUID, Host, Domain, Count, InValid FROM NASServer WHERE NASServerID = " +
                    std::to_string(id));
    }
    void SetCount(int32_t id, int count)
    {
        Main("UPDATE NASServer SET Count = " + std::to_string(count) + " WHERE NASServerID = " + std::to_string(id));
    }
};

TEST_F(NASServerTest, AddWritesStationAndReadsBack)
{
    int32_t id = Add("filer\\rec", "CORP");
    ASSERT_GE(id, 1);
    EXPECT_EQ(Row(id), std::string(kStation) + "|filer\\rec|CORP|0|0");
    NASServerRecord r{};
    ASSERT_EQ(MainDB_GetNASServerInfoByHost(db, "filer\\rec", &r, 1), HX_OK);
    EXPECT_EQ(r.NASServerID, id);
    EXPECT_STREQ(r.Domain, "CORP");
    EXPECT_STREQ(r.StationGUID, kStation);
    NASServerRecord byId{};
    ASSERT_EQ(MainDB_GetNASServerInfoByID(db, id, &byId), HX_OK);
    EXPECT_EQ(std::memcmp(&r, &byId, sizeof r), 0);
    Add("filer\\rec", "OTHER", HX_E_NASSERVER_EXISTS);
    EXPECT_EQ(Main("SELECT COUNT(*) FROM NASServer"), "1");
}

TEST_F(NASServerTest, AddOfAnInvalidHostRevivesItsRow)
{
    int32_t id = Add("nas1", "OLD");
    ASSERT_EQ(MainDB_InvalidateNASServer(db, id), HX_OK);
    NASServerRecord r{};
    EXPECT_EQ(MainDB_GetNASServerInfoByHost(db, "nas1", &r, 1), HX_S_NO_ROW);
    EXPECT_EQ(MainDB_GetNASServerInfoByID(db, id, &r), HX_S_NO_ROW);
    EXPECT_EQ(Add("nas1", "NEW"), id);
    EXPECT_EQ(Row(id), std::string(kStation) + "|nas1|NEW|0|0");
    Add("nas1", "NEW", HX_E_NASSERVER_EXISTS);
}

TEST_F(NASServerTest, CountsMoveByOneAndNeverBelowZero)
{
    int32_t id = Add("nas1");
    struct Case {
        int start;
        bool increase;
        int expected;
    } cases[] = {{4, true, 5}, {0, true, 1}, {5, false, 4}, {1, false, 0}, {0, false, 0}, {-2, false, -2}};
    for (const Case& c : cases) {
        SetCount(id, c.start);
        HxResult rc = c.increase ? MainDB_IncreaseNASServerCount(db, id) : MainDB_DecreaseNASServerCount(db, id);
        EXPECT_EQ(rc, HX_OK);
        EXPECT_EQ(Main("SELECT Count FROM NASServer"), std::to_string(c.expected)) << c.start << c.increase;
    }
    EXPECT_EQ(MainDB_IncreaseNASServerCount(db, id + 1), HX_E_NASSERVER_MISSING);
    EXPECT_EQ(MainDB_DecreaseNASServerCount(db, id + 1), HX_E_NASSERVER_MISSING);
}

TEST_F(NASServerTest, InvalidateRefusesServersInUseAndTwice)
{
    int32_t used = Add("nas1"), idle = Add("nas2");
    SetCount(used, 1);
    EXPECT_EQ(MainDB_InvalidateNASServer(db, used), HX_E_NASSERVER_INUSE);
    EXPECT_EQ(Row(used), std::string(kStation) + "|nas1||1|0");
    EXPECT_EQ(MainDB_InvalidateNASServer(db, idle), HX_OK);
    EXPECT_EQ(MainDB_InvalidateNASServer(db, idle), HX_E_NASSERVER_INVALID);
    EXPECT_EQ(MainDB_InvalidateNASServer(db, idle + 10), HX_E_NASSERVER_MISSING);
    // By host: every row of the host, whatever its count.
    EXPECT_EQ(MainDB_InvalidateNASServerByHost(db, "nas1"), HX_OK);
    EXPECT_EQ(Row(used), std::string(kStation) + "|nas1||1|1");
    EXPECT_EQ(MainDB_InvalidateNASServerByHost(db, "nas1"), HX_E_NASSERVER_INVALID);
    EXPECT_EQ(MainDB_InvalidateNASServerByHost(db, "nas9"), HX_E_NASSERVER_MISSING);
}

TEST_F(NASServerTest, UpdateWritesOnlyTheNonEmptyFields)
{
    int32_t id = Add("nas1", "D1");
    struct Case {
        const char* host;
        const char* domain;
        const char* row;
    } cases[] = {
        {"", "", "nas1|D1"}, {"", "D2", "nas1|D2"}, {"nas2", "", "nas2|D2"}, {"nas3", "D3", "nas3|D3"}};
    for (const Case& c : cases) {
        NASServerRecord r{};
        std::strcpy(r.Host, c.host);
        std::strcpy(r.Domain, c.domain);
        EXPECT_EQ(MainDB_UpdateNASServer(db, id, &r), HX_OK);
        EXPECT_EQ(Main("SELECT Host, Domain FROM NASServer"), c.row);
    }
    NASServerRecord r{};
    std::strcpy(r.Domain, "D4");
    EXPECT_EQ(MainDB_UpdateNASServer(db, id + 1, &r), HX_E_NASSERVER_MISSING);
    ASSERT_EQ(MainDB_InvalidateNASServer(db, id), HX_OK);
    EXPECT_EQ(MainDB_UpdateNASServer(db, id, &r), HX_E_NASSERVER_INVALID);
}

TEST_F(NASServerTest, WalkSeesOnlyThisStation)
{
    MainDBCursor* cursor = nullptr;
    NASServerRecord r{};
    // No row: the cursor is open all the same and is ended by the caller.
    ASSERT_EQ(MainDB_GetNASServerInfoFirst(db, &cursor, &r), HX_S_NO_ROW);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(MainDB_GetNASServerInfoEnd(&cursor), HX_OK);
    EXPECT_EQ(cursor, nullptr);

    Add("nas1");
    Add("nas2");
    Main(std::string("INSERT INTO NASServer (StationGUID, Host) VALUES ('") + kOtherStation + "', 'nas1')");
    ASSERT_EQ(MainDB_GetNASServerInfoFirst(db, &cursor, &r), HX_OK);
    std::string hosts = r.Host;
    HxResult rc;
    while ((rc = MainDB_GetNASServerInfoNext(cursor, &r)) == HX_OK)
        hosts += std::string(",") + r.Host;
    EXPECT_EQ(rc, HX_S_NO_ROW);
    EXPECT_EQ(MainDB_GetNASServerInfoNext(cursor, &r), HX_S_NO_ROW);
    EXPECT_EQ(r.Host[0], 0);
    EXPECT_EQ(MainDB_GetNASServerInfoEnd(&cursor), HX_OK);
    EXPECT_EQ(hosts, "nas1,nas2");
    // The other station's row is neither found nor invalidated.
    EXPECT_EQ(MainDB_InvalidateNASServerByHost(db, "nas1"), HX_OK);
    EXPECT_EQ(Main(std::string("SELECT InValid FROM NASServer WHERE StationGUID = '") + kOtherStation + "'"), "0");
}

TEST_F(NASServerTest, HostsAreValuesNeverStatementText)
{
    const char* hostile = "x' OR '1'='1";
    NASServerRecord r{};
    Add("nas1");
    EXPECT_EQ(MainDB_GetNASServerInfoByHost(db, hostile, &r, 0), HX_S_NO_ROW);
    int32_t id = Add(hostile, "D'");
    EXPECT_EQ(Row(id), std::string(kStation) + "|x' OR '1'='1|D'|0|0");
}

TEST_F(NASServerTest, BadArgumentsRunNoStatement)
{
    NASServerRecord r{};
    int32_t id = 0;
    MainDBCursor* cursor = nullptr;
    HxResult results[] = {
        MainDB_GetNASServerInfoByHost(nullptr, "h", &r, 0), MainDB_GetNASServerInfoByHost(db, nullptr, &r, 0),
        MainDB_GetNASServerInfoByHost(db, "", &r, 0),       MainDB_GetNASServerInfoByHost(db, "h", nullptr, 0),
        MainDB_GetNASServerInfoByID(db, 0, &r),             MainDB_GetNASServerInfoFirst(db, nullptr, &r),
        MainDB_GetNASServerInfoFirst(db, &cursor, nullptr), MainDB_GetNASServerInfoNext(nullptr, &r),
        MainDB_IncreaseNASServerCount(db, 0),               MainDB_DecreaseNASServerCount(nullptr, 1),
        MainDB_AddNASServer(db, nullptr, &id),              MainDB_AddNASServer(db, &r, &id),
        MainDB_AddNASServer(db, &r, nullptr),               MainDB_UpdateNASServer(db, 0, &r),
        MainDB_UpdateNASServer(db, 1, nullptr),             MainDB_InvalidateNASServerByHost(db, nullptr),
        MainDB_InvalidateNASServer(db, 0),
    };
    for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i)
        EXPECT_EQ(results[i], HX_E_INVALIDARG) << "case " << i;
    EXPECT_EQ(Main("SELECT COUNT(*) FROM NASServer"), "0");
}

TEST_F(NASServerTest, CountRaisedInsideATransactionIsKeptOnlyOnCommit)
{
    int32_t id = Add("nas1");
    for (bool commit : {false, true}) {
        MainDB* tx = nullptr;
        ASSERT_EQ(MainDB_BeginTransaction(db, &tx), HX_OK);
        NASServerRecord r{};
        ASSERT_EQ(MainDB_GetNASServerInfoByHost(tx, "nas1", &r, 1), HX_OK);
        ASSERT_EQ(MainDB_IncreaseNASServerCount(tx, r.NASServerID), HX_OK);
        EXPECT_EQ(commit ? MainDB_CommitTransaction(tx) : MainDB_RollBackTransaction(tx), HX_OK);
        EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);
        EXPECT_EQ(Row(id), std::string(kStation) + "|nas1||" + (commit ? "1" : "0") + "|0");
    }
}

}  // namespace
}  // namespace tabletest
