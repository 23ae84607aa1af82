// Table LoginHistory of the Log database.
#include <halvexa/maindb_stationcfg.h>
#include <halvexa/maindb_user.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tables_fixture.h"

namespace tabletest {
namespace {

// Runs the test in a fixed zone eight hours ahead of UTC, without daylight time.
class LoginHistoryTest : public StationTest {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        hadTz = tz != nullptr;
        if (tz)
            oldTz = tz;
        setenv("TZ", "<+08>-8", 1);
        tzset();
        StationTest::SetUp();
    }
    void TearDown() override
    {
        StationTest::TearDown();
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    uint32_t Login(const char* account, uint32_t process, uint32_t code = 5)
    {
        LoginHistoryRecord r{};
        std::strcpy(r.LoginAccount, account);
        r.Code = code;
        r.Process = process;
        r.StillIn = 1;
        EXPECT_EQ(MainDB_AddLoginHistory(db, &r), HX_OK);
        return r.LoginID;
    }
    std::string oldTz;
    bool hadTz = false;
};

TEST_F(LoginHistoryTest, LoginStoresUtcLocalAndZone)
{
    Main(std::string("INSERT INTO UserInfo (UserID, StationGUID, LoginAccount) VALUES (12, '") + kStation +
         "', 'alice')");
    uint32_t id = Login("alice", 2);
    ASSERT_GE(id, 1u);
    EXPECT_EQ(Log("SELECT StationGUID, UserID, Process, LoginCode, LogoutCode, StillIn, LoginTimeZone, LoginDLSaving,"
                  " LogoutTimeZone, LoginTime = LogoutTime FROM LoginHistory"),
              std::string(kStation) + "|12|2|5|0|1|480|0|480|1");
    // The local text is the UTC text moved forward by the zone.
    EXPECT_EQ(Log("SELECT CAST(round((julianday(LoginLocalTime) - julianday(LoginTime)) * 24) AS INTEGER) FROM LoginHistory"), "8");
    Login("nobody", 2);  // no such user: -1
    EXPECT_EQ(Log("SELECT UserID FROM LoginHistory ORDER BY LoginID"), "12\n-1");
}

TEST_F(LoginHistoryTest, LogoutClosesOneOrAllOfAProcess)
{
    uint32_t a = Login("u", 1), b = Login("u", 1), c = Login("u", 2);
    Log("UPDATE LoginHistory SET LogoutLocalTime = 'kept', LogoutTime = 'old'");
    LoginHistoryRecord r{};
    r.LoginID = a;
    r.Code = 9;
    ASSERT_EQ(MainDB_UpdateLoginHistoryLogout(db, &r), HX_OK);
    ASSERT_EQ(MainDB_LogoutAllByProcess(db, 7, 1), HX_OK);
    std::string rows = Log("SELECT LoginID, StillIn, LogoutCode, LogoutTime = 'old', LogoutLocalTime = 'kept' "
                           "FROM LoginHistory ORDER BY LoginID");
    EXPECT_EQ(rows, std::to_string(a) + "|0|9|0|0\n" + std::to_string(b) + "|0|7|0|1\n" + std::to_string(c) +
                        "|1|0|1|1");
    EXPECT_EQ(MainDB_LogoutAllByProcess(db, 7, 8), HX_E_INVALIDARG);
    r.LoginID = 0;
    EXPECT_EQ(MainDB_UpdateLoginHistoryLogout(db, &r), HX_E_INVALIDARG);
}

}  // namespace
}  // namespace tabletest
