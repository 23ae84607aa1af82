// Text keys longer than their columns, in every table module that looks a row up by one. Cut to
// the column such a key is the key of another row, which is therefore laid out here: every
// call must refuse the key before any statement, return nothing and change nothing.
#include <halvexa/maindb_camera.h>
#include <halvexa/maindb_channelinfo.h>
#include <halvexa/maindb_nasserver.h>
#include <halvexa/maindb_recordpath.h>
#include <halvexa/maindb_stationcfg.h>
#include <halvexa/maindb_user.h>

#include <cstring>
#include <functional>
#include <string>

#include "tables_fixture.h"

namespace tabletest {
namespace {

// The keys of the rows: each as wide as its column allows.
const std::string kPath(RECORDPATH_PATH_LEN - 1, 'p');
const std::string kAlias(CHANNEL_ALIAS_LEN - 1, 'a');
const std::string kLoc(CHANNEL_LOCNAME_LEN - 1, 'l');
const std::string kHost(NASSERVER_HOST_LEN - 1, 'h');
const std::string kName(CAMERA_NAME_LEN - 1, 'n');
const std::string kMac = "0A0B0C0D0E0F";
const std::string kAccount(MAINDB_ACCOUNT_LEN - 1, 'u');
const std::string kAddress(MAINDB_ADDRESS_LEN - 1, 'r');

// One character more: the same key once cut.
std::string Longer(const std::string& key)
{
    return key + "x";
}

// A record field filled to its end with no terminator: a text one character too long.
template <size_t N>
void Fill(char (&field)[N], const std::string& key)
{
    std::memset(field, key[0], N);
}

class KeyWidthTest : public StationTest {
protected:
    void SetUp() override
    {
        StationTest::SetUp();
        const std::string s = std::string("'") + kStation + "'";
        Main("INSERT INTO RecordPath (StationGUID, RecDBID, Path) VALUES (" + s + ", 1, '" + kPath + "');"
             "INSERT INTO ChannelInfo (StationGUID, RecDBID, Alias, LocName) VALUES (" + s + ", 1, '" + kAlias +
             "/c1', '" + kLoc + "');"
             "INSERT INTO ChannelInfo (StationGUID, RecDBID, Alias, LocName) VALUES (" + s + ", 1, '" + kAlias +
             "', '');"
             "INSERT INTO NASServer (StationGUID, Host) VALUES (" + s + ", '" + kHost + "');"
             "INSERT INTO CameraMng (CamID, CamName, StationGUID, MAC, Brand) VALUES (1, '" + kName + "', " + s +
             ", '" + kMac + "', 'AXIS');"
             "INSERT INTO UserInfo (UserID, StationGUID, LoginAccount, ADClass) VALUES (2, " + s + ", '" + kAccount +
             "', 0), (3, " + s + ", '" + kAccount + "', 2), (4, " + s + ", '" + kAccount + "', 3);"
             "INSERT INTO UserHistory (StationGUID, LoginAccount, Address) VALUES (" + s + ", '" + kAccount +
             "', '" + kAddress + "')");
    }
    std::string Everything() { return Main(".dump\nSELECT 'end'") + Log(".dump\nSELECT 'end'"); }

    // Room for any record a call fills; it must stay all zero.
    alignas(8) unsigned char out[16384] = {};
    template <typename T>
    T* Out()
    {
        static_assert(sizeof(T) <= sizeof out, "record fits");
        return reinterpret_cast<T*>(out);
    }
};

TEST_F(KeyWidthTest, OverLongKeysFindChangeAndDeleteNothing)
{
    const std::string path = Longer(kPath), alias = Longer(kAlias), loc = Longer(kLoc), host = Longer(kHost),
                      name = Longer(kName), mac = Longer(kMac), account = Longer(kAccount),
                      address = Longer(kAddress), station = Longer(kStation);
    MainDBCursor* cursor = nullptr;
    int64_t count = 0;
    uint32_t flag = 0;
    int32_t id = 0;
    struct Case {
        const char* what;
        std::function<HxResult()> call;
    } cases[] = {
        {"GetRecordPathByPath", [&] { return MainDB_GetRecordPathByPath(db, path.c_str(), Out<RecordPathRecord>()); }},
        {"DeleteRecordPath", [&] { return MainDB_DeleteRecordPath(db, path.c_str()); }},
        {"UpdateRecordPath", [&] {
             RecordPathChange c{};
             Fill(c.Info.Path, kPath);
             c.ChangeMask = RECORDPATH_MASK_RESERVESPACE;
             return MainDB_UpdateRecordPath(db, &c);
         }},
        {"AddRecordPath", [&] {
             RecordPathRecord r{};
             Fill(r.Path, kPath);
             r.RecDBID = 1;
             return MainDB_AddRecordPath(db, &r);
         }},
        {"GetChannel", [&] { return MainDB_GetChannel(db, alias.c_str(), 1, Out<ChannelInfoRecord>()); }},
        {"GetChannelByAlias", [&] { return MainDB_GetChannelByAlias(db, alias.c_str(), Out<ChannelInfoRecord>()); }},
        {"GetChannelByLocName", [&] { return MainDB_GetChannelByLocName(db, loc.c_str(), Out<ChannelInfoRecord>()); }},
        {"GetChannelByAliasPrefix",
         [&] { return MainDB_GetChannelByAliasPrefix(db, alias.c_str(), Out<ChannelInfoRecord>()); }},
        {"GetChannelListByAlias",
         [&] { return MainDB_GetChannelListByAlias(db, alias.c_str(), &cursor, Out<ChannelInfoRecord>()); }},
        {"DeleteChannel", [&] { return MainDB_DeleteChannel(db, alias.c_str(), 1); }},
        {"DeleteChannelByLocName", [&] { return MainDB_DeleteChannelByLocName(db, loc.c_str()); }},
        {"UpdateChannel", [&] {
             ChannelInfoChange c{};
             Fill(c.Info.Alias, kAlias);
             c.Info.RecDBID = 1;
             c.ChangeMask = CHANNEL_MASK_AVAILABLE;
             c.Info.Available = 1;
             return MainDB_UpdateChannel(db, &c);
         }},
        {"AddChannel", [&] {
             ChannelInfoRecord r{};
             Fill(r.Alias, kAlias);
             r.RecDBID = 1;
             return MainDB_AddChannel(db, &r);
         }},
        {"GetNASServerInfoByHost",
         [&] { return MainDB_GetNASServerInfoByHost(db, host.c_str(), Out<NASServerRecord>(), 0); }},
        {"InvalidateNASServerByHost", [&] { return MainDB_InvalidateNASServerByHost(db, host.c_str()); }},
        {"AddNASServer", [&] {
             NASServerRecord r{};
             Fill(r.Host, kHost);
             return MainDB_AddNASServer(db, &r, &id);
         }},
        {"GetCameraByName",
         [&] { return MainDB_GetCameraByName(db, nullptr, name.c_str(), &cursor, Out<CameraRecord>()); }},
        {"GetCameraIDListByMAC", [&] { return MainDB_GetCameraIDListByMAC(db, mac.c_str(), &cursor, &id); }},
        {"CameraExists", [&] { return MainDB_CameraExists(db, 0x53495841u, mac.c_str(), &flag); }},
        {"UpdateCameraIPByMAC", [&] { return MainDB_UpdateCameraIPByMAC(db, "192.0.2.99", mac.c_str()); }},
        {"GetCameraCountByBrand", [&] { return MainDB_GetCameraCountByBrand(db, &count, "AXISx"); }},
        {"GetNoMACCameraCountByBrand", [&] { return MainDB_GetNoMACCameraCountByBrand(db, &count, "AXISx"); }},
        {"GetCameraMACCountByBrand", [&] { return MainDB_GetCameraMACCountByBrand(db, &count, "AXISx"); }},
        {"GetCameraByStationChannel",
         [&] { return MainDB_GetCameraByStationChannel(db, station.c_str(), "C_1", Out<CameraRecord>()); }},
        {"GetStationCameraList",
         [&] { return MainDB_GetStationCameraList(db, station.c_str(), &cursor, Out<CameraRecord>()); }},
        {"DeleteStationCameras", [&] { return MainDB_DeleteStationCameras(db, station.c_str()); }},
        {"GetUser", [&] { return MainDB_GetUser(db, account.c_str(), Out<UserInfoRow>()); }},
        {"GetDirectoryUserRow", [&] { return MainDB_GetDirectoryUserRow(db, account.c_str(), Out<UserInfoRow>()); }},
        {"GetDirectoryUserID", [&] { return MainDB_GetDirectoryUserID(db, account.c_str(), &id); }},
        {"GetUserIDByAccount", [&] { return MainDB_GetUserIDByAccount(db, account.c_str(), &id); }},
        {"GetValidUserID", [&] { return MainDB_GetValidUserID(db, account.c_str(), Out<UserInfoRow>()); }},
        {"GetUserList", [&] { return MainDB_GetUserList(db, account.c_str(), &cursor, Out<UserInfoRecord>()); }},
        {"GetUserListWithDirectory",
         [&] { return MainDB_GetUserListWithDirectory(db, account.c_str(), &cursor, Out<UserInfoRecord>()); }},
        {"InvalidateUser", [&] { return MainDB_InvalidateUser(db, "admin", "10.0.0.9", account.c_str()); }},
        {"InvalidateUser by an over-long operator",
         [&] { return MainDB_InvalidateUser(db, account.c_str(), "10.0.0.9", kAccount.c_str()); }},
        {"SetUserAccessibleDevice", [&] { return MainDB_SetUserAccessibleDevice(db, account.c_str(), 3); }},
        {"SetUserLatestLoginTime", [&] { return MainDB_SetUserLatestLoginTime(db, account.c_str()); }},
        {"SetUserPlaybackRange", [&] { return MainDB_SetUserPlaybackRange(db, account.c_str(), 1, 60); }},
        {"SetUserTimecardID", [&] { return MainDB_SetUserTimecardID(db, account.c_str(), 5); }},
        {"AddUser", [&] {
             UserInfoChange c{};
             Fill(c.LoginAccount, kAccount);
             return MainDB_AddUser(db, &c);
         }},
        {"UpdateUser", [&] {
             UserInfoChange c{};
             Fill(c.LoginAccount, kAccount);
             return MainDB_UpdateUser(db, &c);
         }},
        {"SetDirectoryUser", [&] {
             UserInfoChange c{};
             Fill(c.LoginAccount, kAccount);
             return MainDB_SetDirectoryUser(db, &c);
         }},
        {"GetUserHistoryID, account", [&] { return MainDB_GetUserHistoryID(db, account.c_str(), "a", &id); }},
        {"GetUserHistoryID, address",
         [&] { return MainDB_GetUserHistoryID(db, kAccount.c_str(), address.c_str(), &id); }},
        {"AddLoginHistory", [&] {
             LoginHistoryRecord r{};
             Fill(r.LoginAccount, kAccount);
             return MainDB_AddLoginHistory(db, &r);
         }},
    };
    const std::string before = Everything();
    for (const Case& c : cases) {
        std::memset(out, 0, sizeof out);
        id = 0;
        flag = 0;
        count = 0;
        EXPECT_EQ(c.call(), HX_E_INVALIDARG) << c.what;
        EXPECT_EQ(cursor, nullptr) << c.what;
        EXPECT_TRUE(id == 0 && flag == 0 && count == 0) << c.what;
        bool zero = true;
        for (unsigned char b : out)
            zero = zero && b == 0;
        EXPECT_TRUE(zero) << c.what;
        if (cursor)
            MainDB_CloseCursor(&cursor);
    }
    EXPECT_EQ(Everything(), before);
    // Keys as wide as their columns still find their rows.
    EXPECT_EQ(MainDB_GetRecordPathByPath(db, kPath.c_str(), Out<RecordPathRecord>()), HX_OK);
    EXPECT_EQ(MainDB_GetChannel(db, kAlias.c_str(), 1, Out<ChannelInfoRecord>()), HX_OK);
    EXPECT_EQ(MainDB_GetNASServerInfoByHost(db, kHost.c_str(), Out<NASServerRecord>(), 0), HX_OK);
    EXPECT_EQ(MainDB_CameraExists(db, 0x53495841u, kMac.c_str(), &flag), HX_OK);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(MainDB_GetUser(db, kAccount.c_str(), Out<UserInfoRow>()), HX_OK);
    EXPECT_EQ(MainDB_GetUserHistoryID(db, kAccount.c_str(), kAddress.c_str(), &id), HX_OK);
    EXPECT_EQ(Main("SELECT count(*) FROM UserHistory"), "1");
}

}  // namespace
}  // namespace tabletest
