// Table UserInfo: lookups with their directory fallbacks, lists, and the stamped writes.
#include <halvexa/maindb_user.h>

#include <cstring>

#include "tables_fixture.h"

namespace tabletest {
namespace {

class UserTest : public StationTest {
protected:
    UserInfoChange Change(const char* account, const char* name = "Name")
    {
        UserInfoChange c{};
        std::strcpy(c.OperatorAccount, "admin");
        std::strcpy(c.OperatorAddress, "10.0.0.1");
        std::strcpy(c.LoginAccount, account);
        std::strcpy(c.NickName, name);
        c.AuthType = 1;
        c.AccessibleDevice = 3;
        c.LoginLimitEachDay = 60;
        c.EnablePlaybackRange = 1;
        c.PlaybackRangeMinutes = 90;
        return c;
    }
    uint32_t Add(const char* account, HxResult expect = HX_OK)
    {
        UserInfoChange c = Change(account);
        EXPECT_EQ(MainDB_AddUser(db, &c), expect) << account;
        return c.UserID;
    }
    // A row written from outside: station, account, class, validity.
    void Raw(int id, const char* station, const char* account, int adClass, int invalid = 0, int group = 0)
    {
        Main("INSERT INTO UserInfo (UserID, StationGUID, LoginAccount, ADClass, InValid, ADGroupID, CrTime) VALUES (" +
             std::to_string(id) + ", '" + station + "', '" + account + "', " + std::to_string(adClass) + ", " +
             std::to_string(invalid) + ", " + std::to_string(group) + ", '2026-01-0" + std::to_string(id % 10) +
             "')");
    }
    std::string Accounts(HxResult rc, MainDBCursor*& cursor, UserInfoRecord& r)
    {
        if (rc != HX_OK)
            return rc == HX_S_NO_ROW && !cursor ? "none" : "failed";
        std::string seen = r.LoginAccount;
        while (MainDB_GetUserNext(cursor, &r) == HX_OK)
            seen += std::string(",") + r.LoginAccount;
        EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);
        return seen;
    }
};

TEST_F(UserTest, AddStampsOperatorAndTimeAndReadsBack)
{
    uint32_t id = Add("alice");
    ASSERT_GE(id, 1u);
    EXPECT_EQ(Main("SELECT StationGUID, InValid, LoginAccount, NickName, CrUserID = ModUserID, CrTime = ModTime, "
                   "length(CrTime), AccessibleDevice, LoginLimitEachDay, EnablePlaybackRange, PlaybackRangeMinutes "
                   "FROM UserInfo"),
              std::string(kStation) + "|0|alice|Name|1|1|19|3|60|1|90");
    EXPECT_EQ(Main("SELECT LoginAccount, Address FROM UserHistory WHERE UHID = (SELECT CrUserID FROM UserInfo)"),
              "admin|10.0.0.1");
    UserInfoRow row{};
    ASSERT_EQ(MainDB_GetUser(db, "alice", &row), HX_OK);
    EXPECT_EQ(row.UserID, static_cast<int32_t>(id));
    EXPECT_EQ(row.AuthType, 1);
    EXPECT_EQ(row.PlaybackRangeMinutes, 90);
    int32_t byAccount = 0;
    ASSERT_EQ(MainDB_GetUserIDByAccount(db, "alice", &byAccount), HX_OK);
    EXPECT_EQ(byAccount, static_cast<int32_t>(id));
    Add("alice", HX_E_USER_INUSE);
}

TEST_F(UserTest, InvalidateKeepsTheRowAndAddBringsItBack)
{
    Raw(1, kStation, "root", 0);
    uint32_t id = Add("bob");
    struct Case {
        const char* account;
        HxResult expected;
    } cases[] = {{"root", HX_E_USER_BUILTIN}, {"bob", HX_OK}, {"bob", HX_E_USER_INVALID}, {"nobody", HX_E_USER_MISSING}};
    for (const Case& c : cases)
        EXPECT_EQ(MainDB_InvalidateUser(db, "admin", "10.0.0.2", c.account), c.expected) << c.account;
    EXPECT_EQ(Main("SELECT UserID, InValid FROM UserInfo ORDER BY UserID"), "1|0\n" + std::to_string(id) + "|-1");
    UserInfoRow row{};
    ASSERT_EQ(MainDB_GetUser(db, "bob", &row), HX_OK);
    EXPECT_EQ(row.InValid, -1);
    EXPECT_EQ(MainDB_GetValidUserID(db, "bob", &row), HX_S_NO_ROW);
    EXPECT_EQ(Add("bob"), id);
    EXPECT_EQ(Main("SELECT COUNT(*), InValid FROM UserInfo WHERE LoginAccount = 'bob'"), "1|0");
}

TEST_F(UserTest, DirectoryUsersAreFoundOnAnyStation)
{
    Raw(22, kOtherStation, "dave", USER_CLASS_GROUPED);
    Raw(30, kOtherStation, "erin", USER_CLASS_MEMBER);
    int32_t id = 0;
    EXPECT_EQ(MainDB_GetDirectoryUserID(db, "dave", &id), HX_S_NO_ROW);  // class 2 is not class 3
    ASSERT_EQ(MainDB_GetDirectoryUserID(db, "erin", &id), HX_OK);
    EXPECT_EQ(id, 30);
    ASSERT_EQ(MainDB_GetUserIDByAccount(db, "dave", &id), HX_OK);
    EXPECT_EQ(id, 22);
    UserInfoRow row{};
    ASSERT_EQ(MainDB_GetDirectoryUserRow(db, "dave", &row), HX_OK);
    EXPECT_EQ(row.UserID, 22);
    EXPECT_EQ(row.ADClass, USER_CLASS_GROUPED);
    // Neither has a row of this station.
    EXPECT_EQ(MainDB_GetUser(db, "dave", &row), HX_S_NO_ROW);
    EXPECT_EQ(MainDB_GetUser(db, "erin", &row), HX_S_NO_ROW);
    EXPECT_EQ(row.UserID, 0);
    // A class-2 user of any station counts as existing for an add.
    Add("dave", HX_E_USER_INUSE);
}

TEST_F(UserTest, ListsOfValidUsers)
{
    Raw(2, kStation, "g1", USER_CLASS_GROUPED);
    Raw(1, kStation, "g2", USER_CLASS_GROUPED);  // created earlier: listed first
    Raw(3, kStation, "g3", USER_CLASS_GROUPED, -1);
    Raw(4, kOtherStation, "g4", USER_CLASS_GROUPED);
    Raw(5, kStation, "m1", USER_CLASS_MEMBER, 0, 7);
    Raw(6, kStation, "m2", USER_CLASS_MEMBER, 0, 8);
    Raw(7, kStation, "amber", 0);
    Raw(8, kStation, "andy", 0, -1);
    MainDBCursor* cursor = nullptr;
    UserInfoRecord r{};
    EXPECT_EQ(Accounts(MainDB_GetDirectoryUserList(db, &cursor, &r), cursor, r), "g2,g1");
    EXPECT_EQ(Accounts(MainDB_GetGroupUserList(db, 7, &cursor, &r), cursor, r), "m1");
    EXPECT_EQ(Accounts(MainDB_GetGroupUserList(db, 9, &cursor, &r), cursor, r), "none");
    EXPECT_EQ(Accounts(MainDB_GetUserList(db, "amber", &cursor, &r), cursor, r), "amber");
    EXPECT_EQ(Accounts(MainDB_GetUserList(db, "andy", &cursor, &r), cursor, r), "none");
    EXPECT_EQ(Accounts(MainDB_GetUserListByPattern(db, "a%", &cursor, &r), cursor, r), "amber");
    EXPECT_EQ(Accounts(MainDB_GetUserListByPattern(db, "g_", &cursor, &r), cursor, r), "g2,g1");
    // The pattern is a value: a quote in it matches nothing and changes nothing.
    EXPECT_EQ(Accounts(MainDB_GetUserListByPattern(db, "x' OR '1'='1", &cursor, &r), cursor, r), "none");
    EXPECT_EQ(r.UserID, 0u);
    EXPECT_EQ(Main("SELECT COUNT(*) FROM UserInfo"), "8");
}

TEST_F(UserTest, ListWithDirectoryTakesOneFallbackPass)
{
    // An account whose only row is invalid: one fallback pass, then nothing.
    Raw(40, kStation, "frank", USER_CLASS_MEMBER, -1);
    MainDBCursor* cursor = nullptr;
    UserInfoRecord r{};
    EXPECT_EQ(Accounts(MainDB_GetUserListWithDirectory(db, "frank", &cursor, &r), cursor, r), "none");
}

TEST_F(UserTest, UpdateRefusesAnAccountOfAnotherValidUser)
{
    uint32_t alice = Add("alice");
    Add("bob");
    UserInfoChange c = Change("bob", "Alice B");
    c.UserID = alice;
    EXPECT_EQ(MainDB_UpdateUser(db, &c), HX_E_USER_INUSE);
    c = Change("alice2", "Alice B");
    c.UserID = alice;
    c.ADClass = 2;
    ASSERT_EQ(MainDB_UpdateUser(db, &c), HX_OK);
    EXPECT_EQ(Main("SELECT LoginAccount, NickName, ADClass FROM UserInfo WHERE UserID = " + std::to_string(alice)),
              "alice2|Alice B|2");
    c.UserID = 999;
    EXPECT_EQ(MainDB_UpdateUser(db, &c), HX_E_USER_MISSING);
}

TEST_F(UserTest, SingleColumnSetters)
{
    Add("alice");
    ASSERT_EQ(MainDB_SetUserAccessibleDevice(db, "alice", 9), HX_OK);
    ASSERT_EQ(MainDB_SetUserPlaybackRange(db, "alice", 0, 15), HX_OK);
    ASSERT_EQ(MainDB_SetUserTimecardID(db, "alice", 44), HX_OK);
    ASSERT_EQ(MainDB_SetUserLatestLoginTime(db, "alice"), HX_OK);
    EXPECT_EQ(Main("SELECT AccessibleDevice, EnablePlaybackRange, PlaybackRangeMinutes, TimecardID, "
                   "length(LatestLoginTime), NickName FROM UserInfo"),
              "9|0|15|44|19|Name");
    HxResult missing[] = {MainDB_SetUserAccessibleDevice(db, "zed", 1), MainDB_SetUserPlaybackRange(db, "zed", 1, 1),
                          MainDB_SetUserTimecardID(db, "zed", 1), MainDB_SetUserLatestLoginTime(db, "zed")};
    for (HxResult rc : missing)
        EXPECT_EQ(rc, HX_E_USER_MISSING);
}

TEST_F(UserTest, DirectoryUserIsSetOrAdded)
{
    UserInfoChange c = Change("henry");
    c.ADGroupID = 5;
    ASSERT_EQ(MainDB_SetDirectoryUser(db, &c), HX_OK);
    EXPECT_EQ(Main("SELECT UserID, ADClass, ADGroupID FROM UserInfo"), std::to_string(c.UserID) + "|2|5");
    c.ADGroupID = 6;
    c.ADClass = 3;
    uint32_t first = c.UserID;
    ASSERT_EQ(MainDB_SetDirectoryUser(db, &c), HX_OK);
    EXPECT_EQ(c.UserID, first);
    EXPECT_EQ(Main("SELECT COUNT(*), ADClass, ADGroupID FROM UserInfo"), "1|3|6");
}

TEST_F(UserTest, BadArguments)
{
    UserInfoRow row{};
    UserInfoRecord r{};
    MainDBCursor* cursor = nullptr;
    int32_t id = 0;
    UserInfoChange empty{};
    HxResult results[] = {
        MainDB_GetUser(db, "", &row),           MainDB_GetUser(nullptr, "a", &row),
        MainDB_GetUserByID(db, 0, &row),        MainDB_GetDirectoryUserID(db, "a", nullptr),
        MainDB_GetUserList(db, "a", nullptr, &r), MainDB_GetUserListByPattern(db, "", &cursor, &r),
        MainDB_GetUserNext(nullptr, &r),        MainDB_AddUser(db, &empty),
        MainDB_AddUser(db, nullptr),            MainDB_UpdateUser(db, &empty),
        MainDB_InvalidateUser(db, nullptr, "", "a"), MainDB_SetUserTimecardID(db, "", 1),
        MainDB_GetUserIDByAccount(db, nullptr, &id),
    };
    for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i)
        EXPECT_EQ(results[i], HX_E_INVALIDARG) << "case " << i;
}

}  // namespace
}  // namespace tabletest
