// Table CameraMng on a real station database.
#include <halvexa/maindb.h>
#include <halvexa/maindb_camera.h>

#include <cstring>
#include <string>

#include "tables_fixture.h"

namespace tabletest {
namespace {

uint32_t Code(const char* four)
{
    uint32_t code = 0;
    std::memcpy(&code, four, std::strlen(four) < 4 ? std::strlen(four) : 4);
    return code;
}

class CameraTest : public StationTest {
protected:
    CameraRecord Camera(const char* name, const char* mac, const char* brand = "ACTI")
    {
        CameraRecord r{};
        std::strcpy(r.CamName, name);
        std::strcpy(r.MAC, mac);
        std::strcpy(r.CamIP, "10.0.0.5");
        r.Brand = Code(brand);
        r.Module = Code("B21");
        r.CamPort = 8080;
        r.Channel = 1;
        std::strcpy(r.LoginAccount, "admin");
        std::strcpy(r.Address, "127.0.0.1");
        return r;
    }
    int32_t Add(const CameraRecord& r)
    {
        int32_t id = 0;
        EXPECT_EQ(MainDB_AddCamera(db, &r, &id), HX_OK);
        return id;
    }
    void OtherCamera(int id, const char* mac, const char* brand = "ACTI")
    {
        Main("INSERT INTO CameraMng (CamID, StationGUID, CamName, MAC, Brand) VALUES (" + std::to_string(id) + ", '" +
             kOtherStation + "', 'C_theirs', '" + mac + "', '" + brand + "')");
    }
};

TEST_F(CameraTest, EveryFieldTravelsThroughTheTableAndBack)
{
    CameraRecord in = Camera("C_Lobby", "00112233AABB");
    std::memset(in.CamName, 'n', CAMERA_NAME_LEN - 1);
    std::strcpy(in.PseudoBrand, "Pseudo");
    std::strcpy(in.URL, "rtsp://cam/live");
    in.Protocol = 2;
    in.DefViewStm = 3;
    in.Revision = -7;
    in.DINumber = 4;
    in.DIAssociation = 123456;
    in.DONumber = 65535;
    in.DOAssociation = -1;
    in.CamHTTPSPort = 443;
    in.UseSSL = 1;
    std::strcpy(in.Model, "Model-1");
    in.MaxWidth = 3840;
    in.MaxHeight = 2160;
    in.PTSpeedLevel = 5;
    in.ZoomSpeedLevel = 6;
    in.PTZOperationMode = 2;
    in.EnableMulticast = 1;
    in.UsePCTimestamp = 1;
    in.RecStream = 2;
    in.TmShiftMode = 1;
    in.PreEvent = 10;
    in.PostEvent = 20;
    in.SeamlessMode = 1;
    in.KeyFrameOnly = 1;
    std::memset(in.ExtModel, 'e', sizeof in.ExtModel - 1);
    std::memset(in.QNTRModel, 'q', sizeof in.QNTRModel - 1);
    std::strcpy(in.LensModel, "Lens");
    in.NCh = 4;
    in.NStream = 3;
    in.NUart = 1;
    in.NVideoSet = 2;
    in.NAudioSet = 1;
    in.PTZCap = 0x1234;
    std::strcpy(in.CapVersion, "v2.1");
    in.EnHttps = 1;
    in.ePTZCap = 7;
    in.SeamlessStream = 2;
    std::strcpy(in.SeamlessCap, "seam");
    in.CountingCap = 1;
    in.ZelvoStreamVersion = 0xFFFFFFF0u;
    std::strcpy(in.XAPLShmVersion, "x1");
    in.WebsocketPort = 9000;
    in.ObjectMetaProtectCap = 1;
    in.NeuralLabLPRCap = 2;
    in.VaxtorLPRCap = 3;
    in.ThermalFlags[4] = 1;
    in.ThermalFlags[5] = 1;
    std::strcpy(in.VCAVersion, "vca");
    in.CamRTSPPort = 554;
    std::strcpy(in.Stream3URL, "s3");
    int32_t id = Add(in);
    ASSERT_EQ(id, 1);
    EXPECT_EQ(Main("SELECT StationGUID, Brand, Module, ThermalCap, ZelvoStreamVersion, VCAProject IS NULL, "
                   "length(ExtModel), CrUserID = ModUserID, CrTime <> '' FROM CameraMng"),
              std::string(kStation) + "|ACTI|B21|80|4294967280|1|32|1|1");
    EXPECT_EQ(Main("SELECT LoginAccount, Address FROM UserHistory WHERE UHID = (SELECT CrUserID FROM CameraMng)"),
              "admin|127.0.0.1");

    store.AddNode("C_1", "viewer", std::string(64, 's'));
    CameraRecord out{};
    ASSERT_EQ(MainDB_GetCamera(db, store.handle, id, &out), HX_OK);
    EXPECT_STREQ(out.CamUserName, "viewer");
    EXPECT_EQ(std::memcmp(out.CamPassword, std::string(64, 's').data(), 64), 0);
    // The record that went in, as the table hands it back: its key and station added, the
    // operator never read back, the logon from the store.
    CameraRecord expect = in;
    expect.CamID = 1;
    std::strcpy(expect.StationGUID, kStation);
    std::memset(expect.LoginAccount, 0, sizeof expect.LoginAccount);
    std::memset(expect.Address, 0, sizeof expect.Address);
    std::strcpy(expect.CamUserName, "viewer");
    std::memcpy(expect.CamPassword, out.CamPassword, 64);
    EXPECT_EQ(std::memcmp(&out, &expect, sizeof out), 0);
    EXPECT_EQ(out.NeuralLabLPRCap, 2u);
    EXPECT_EQ(out.ObjectMetaProtectCap, 1u);
    EXPECT_EQ(out.ThermalFlags[4] + out.ThermalFlags[5], 2u);
    EXPECT_EQ(MainDB_HasThermalCap(out.ThermalFlags), 1u);

    CameraMngRow row{};
    ASSERT_EQ(MainDB_GetCameraRow(db, id, &row), HX_OK);
    EXPECT_EQ(row.ThermalCap, 0x50);
    EXPECT_EQ(std::strlen(row.ExtModel), 32u);
    EXPECT_EQ(row.VCAProject, nullptr);
    EXPECT_EQ(MainDB_GetCameraRow(db, 2, &row), HX_S_NO_ROW);
    EXPECT_EQ(row.CamID, 0);
}

TEST_F(CameraTest, TheCapabilityWordMapsToTwelveFlags)
{
    int32_t id = Add(Camera("C_T", ""));
    struct Case {
        int word;
        std::string flags;  // flag i set at position i
    } cases[] = {
        {0x0050, "000011000000"},  // bit 6 is flag 4, bit 4 flag 5
        {0x0010, "000001000000"},
        {0x0F8F, "111100011111"},
        {0xF000, "000000000000"},
    };
    for (const Case& c : cases) {
        Main("UPDATE CameraMng SET ThermalCap = " + std::to_string(c.word));
        CameraRecord r{};
        ASSERT_EQ(MainDB_GetCamera(db, nullptr, id, &r), HX_OK);
        std::string got;
        for (uint32_t f : r.ThermalFlags)
            got += f ? '1' : '0';
        EXPECT_EQ(got, c.flags) << c.word;
        ASSERT_EQ(MainDB_UpdateCameraThermalCap(db, id, r.ThermalFlags), HX_OK);
        EXPECT_EQ(Main("SELECT ThermalCap FROM CameraMng"), std::to_string(c.word & 0x0FFF)) << c.word;
        EXPECT_EQ(MainDB_HasThermalCap(r.ThermalFlags), (c.word & 0x0FFF) ? 1u : 0u);
    }
    uint32_t flags[CAMERA_THERMAL_FLAGS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    EXPECT_EQ(MainDB_UpdateCameraThermalCap(db, id + 1, flags), HX_E_CAMERA_MISSING);
}

TEST_F(CameraTest, ChannelNamesFindTheirCameras)
{
    for (int i = 0; i < 12; ++i)
        Add(Camera(("C_" + std::to_string(i + 1)).c_str(), ""));
    OtherCamera(40, "");
    struct Case {
        const char* name;
        HxResult rc;
        int32_t camID;
    } cases[] = {
        {"C_12", HX_OK, 12},
        {"station/C_3", HX_OK, 3},
        {"C_007", HX_OK, 7},
        {"C_13", HX_S_NO_ROW, 0},
        {"C_40", HX_S_NO_ROW, 0},  // another station's camera
        {"C12", HX_E_INVALIDARG, 0},
        {"C_", HX_E_INVALIDARG, 0},
        {"C_x1", HX_E_INVALIDARG, 0},
        {"C_99999999999", HX_E_INVALIDARG, 0},
    };
    for (const Case& c : cases) {
        CameraRecord r{};
        EXPECT_EQ(MainDB_GetCameraByChannelName(db, nullptr, c.name, &r), c.rc) << c.name;
        EXPECT_EQ(r.CamID, c.camID) << c.name;
        EXPECT_EQ(r.CamUserName[0], 0);
    }
    CameraRecord r{};
    EXPECT_EQ(MainDB_GetCameraByStationChannel(db, kOtherStation, "C_40", &r), HX_OK);
    EXPECT_STREQ(r.CamName, "C_theirs");
    EXPECT_EQ(MainDB_GetCameraByStationChannel(db, kOtherStation, "C_12", &r), HX_S_NO_ROW);
    EXPECT_EQ(MainDB_GetCameraByStationChannel(db, kStation, "X_12", &r), HX_OK);
    EXPECT_EQ(r.CamID, 12);

    // With a context the logon comes from the store; a camera without a node fails the read.
    store.AddNode("C_12", "u12", std::string("p12"));
    ASSERT_EQ(MainDB_GetCameraByChannelName(db, store.handle, "C_12", &r), HX_OK);
    EXPECT_STREQ(r.CamUserName, "u12");
    EXPECT_STREQ(reinterpret_cast<const char*>(r.CamPassword), "p12");
    EXPECT_EQ(MainDB_GetCameraByChannelName(db, store.handle, "C_11", &r), HX_E_CAMERA_LOGON);
    EXPECT_EQ(r.CamID, 0);
}

TEST_F(CameraTest, ListsWalkTheStationInOrderAndKeepTheCursorWhenALogonFails)
{
    for (const char* name : {"C_a", "C_b", "C_a"})
        Add(Camera(name, "M1"));
    OtherCamera(10, "M1");
    store.AddNode("C_1", "u1", std::string("p1"));
    store.AddNode("C_2", "u2", std::string("p2"));

    MainDBCursor* cursor = nullptr;
    CameraRecord r{};
    ASSERT_EQ(MainDB_GetCameraList(db, store.handle, &cursor, &r), HX_OK);
    std::string walk = std::to_string(r.CamID) + r.CamUserName;
    HxResult rc;
    while ((rc = MainDB_GetCameraNext(cursor, store.handle, &r)) == HX_OK)
        walk += "," + std::to_string(r.CamID) + r.CamUserName;
    EXPECT_EQ(walk, "1u1,2u2");
    EXPECT_EQ(rc, HX_E_CAMERA_LOGON);  // camera 3 has no node
    EXPECT_EQ(r.CamID, 0);
    EXPECT_EQ(MainDB_GetCameraNext(cursor, nullptr, &r), HX_S_NO_ROW);
    EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);

    // The first row's logon fails: the cursor is the caller's to close.
    store.DeleteNode("C_1");
    store.DeleteNode("C_2");
    ASSERT_EQ(MainDB_GetCameraByName(db, store.handle, "C_a", &cursor, &r), HX_E_CAMERA_LOGON);
    ASSERT_NE(cursor, nullptr);
    ASSERT_EQ(MainDB_GetCameraNext(cursor, nullptr, &r), HX_OK);
    EXPECT_EQ(r.CamID, 3);
    EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);
    EXPECT_EQ(MainDB_GetCameraByName(db, store.handle, "C_none", &cursor, &r), HX_S_NO_ROW);
    EXPECT_EQ(cursor, nullptr);

    store.AddNode("C_1", "u1", std::string("p1"));
    ASSERT_EQ(MainDB_GetCameraLogonList(db, store.handle, &cursor, &r), HX_OK);
    EXPECT_STREQ(r.CamName, "C_a");
    EXPECT_STREQ(r.MAC, "M1");
    EXPECT_EQ(r.CamPort, 8080);
    EXPECT_STREQ(r.CamUserName, "u1");
    EXPECT_EQ(r.Brand, 0u);  // not selected
    EXPECT_EQ(r.Channel, 0);
    EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);

    ASSERT_EQ(MainDB_GetStationCameraList(db, kOtherStation, &cursor, &r), HX_OK);
    EXPECT_EQ(r.CamID, 10);
    EXPECT_EQ(MainDB_GetStationCameraNext(cursor, &r), HX_S_NO_ROW);
    EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);

    int32_t id = 0;
    ASSERT_EQ(MainDB_GetCameraIDListByMAC(db, "M1", &cursor, &id), HX_OK);
    std::string ids = std::to_string(id);
    while (MainDB_GetCameraIDNext(cursor, &id) == HX_OK)
        ids += "," + std::to_string(id);
    EXPECT_EQ(ids, "1,2,3,10");  // every station
    EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);
    EXPECT_EQ(MainDB_GetCameraIDListByMAC(db, "M1' OR '1'", &cursor, &id), HX_S_NO_ROW);  // bound, within the column
    EXPECT_EQ(cursor, nullptr);
}

TEST_F(CameraTest, CountsStayOnTheStationAndBindTheBrand)
{
    CameraRecord a = Camera("C_1", "M1");
    a.CountingCap = 1;
    Add(a);
    Add(Camera("C_2", "M1"));
    Add(Camera("C_3", "M2", "AXIS"));
    Add(Camera("C_4", "", "AXIS"));
    Add(Camera("C_5", "", "AXIS"));
    OtherCamera(20, "M9", "AXIS");
    OtherCamera(21, "", "AXIS");
    using Fn = HxResult (*)(MainDB*, int64_t*);
    using ByBrand = HxResult (*)(MainDB*, int64_t*, const char*);
    struct Case {
        const char* what;
        Fn fn;
        ByBrand byBrand;
        const char* brand;
        int64_t count;
    } cases[] = {
        {"cameras", MainDB_GetCameraCount, nullptr, nullptr, 5},
        {"MACs", MainDB_GetCameraMACCount, nullptr, nullptr, 3},  // M1, M2 and the empty one
        {"counting", MainDB_GetCountingCameraCount, nullptr, nullptr, 1},
        {"brand", nullptr, MainDB_GetCameraCountByBrand, "AXIS", 3},
        {"brand, no MAC", nullptr, MainDB_GetNoMACCameraCountByBrand, "AXIS", 2},
        {"brand MACs", nullptr, MainDB_GetCameraMACCountByBrand, "AXIS", 2},
        {"brand MACs", nullptr, MainDB_GetCameraMACCountByBrand, "ACTI", 1},
        {"quoted brand", nullptr, MainDB_GetCameraCountByBrand, "' OR", 0},
    };
    for (const Case& c : cases) {
        int64_t count = -1;
        EXPECT_EQ(c.fn ? c.fn(db, &count) : c.byBrand(db, &count, c.brand), HX_OK) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
    }
    uint32_t exists = 9;
    EXPECT_EQ(MainDB_CameraExists(db, Code("AXIS"), "M2", &exists), HX_OK);
    EXPECT_EQ(exists, 1u);
    EXPECT_EQ(MainDB_CameraExists(db, Code("ACTI"), "M2", &exists), HX_OK);
    EXPECT_EQ(exists, 0u);
    EXPECT_EQ(MainDB_CameraExists(db, Code("AXIS"), "M9", &exists), HX_OK);  // another station's
    EXPECT_EQ(exists, 0u);
}

TEST_F(CameraTest, UpdateWritesTheMaskedColumnsAndAlwaysTheOperator)
{
    int32_t id = Add(Camera("C_old", "M1"));
    Main("UPDATE CameraMng SET ModTime = 'then', ModUserID = 0");
    CameraRecord c = Camera("C_new", "M2");
    c.CamID = id;
    std::strcpy(c.CamIP, "10.9.9.9");
    std::strcpy(c.URL, "http://new");
    c.MaxWidth = 640;
    c.MaxHeight = 480;
    c.NStream = 4;
    c.NCh = 2;
    c.ThermalFlags[0] = 1;
    std::strcpy(c.Stream0URL, "s0");
    std::strcpy(c.LoginAccount, "operator");
    struct Case {
        uint32_t mask;
        const char* row;  // CamName|CamIP|URL|MAC|MaxWidth|MaxHeight|NStream|NCh|ThermalCap|Stream0URL
    } cases[] = {
        {0, "C_old|10.0.0.5||M1|0|0|0|0|0|"},
        {CAMERA_MASK_CAMIP | CAMERA_MASK_URL, "C_old|10.9.9.9|http://new|M1|0|0|0|0|0|"},
        {CAMERA_MASK_MAXSIZE | CAMERA_MASK_NSTREAM, "C_old|10.9.9.9|http://new|M1|640|480|4|0|0|"},
        {CAMERA_MASK_CAPABILITY, "C_old|10.9.9.9|http://new|M1|640|480|4|2|1|s0"},
        {CAMERA_MASK_CAMNAME | CAMERA_MASK_MAC, "C_new|10.9.9.9|http://new|M2|640|480|4|2|1|s0"},
    };
    for (const Case& k : cases) {
        c.ChangeMask = k.mask;
        ASSERT_EQ(MainDB_UpdateCamera(db, &c), HX_OK) << k.mask;
        EXPECT_EQ(Main("SELECT CamName, CamIP, URL, MAC, MaxWidth, MaxHeight, NStream, NCh, ThermalCap, Stream0URL "
                       "FROM CameraMng"),
                  k.row)
            << k.mask;
        EXPECT_EQ(Main("SELECT ModTime <> 'then', (SELECT LoginAccount FROM UserHistory WHERE UHID = ModUserID), "
                       "(SELECT LoginAccount FROM UserHistory WHERE UHID = CrUserID) FROM CameraMng"),
                  "1|operator|admin")
            << k.mask;
        Main("UPDATE CameraMng SET ModTime = 'then'");
    }
    c.CamID = id + 1;
    EXPECT_EQ(MainDB_UpdateCamera(db, &c), HX_E_CAMERA_MISSING);
    OtherCamera(30, "M1");
    c.CamID = 30;
    EXPECT_EQ(MainDB_UpdateCamera(db, &c), HX_E_CAMERA_MISSING);
}

TEST_F(CameraTest, PointerTextsAreCopiedOutAndIn)
{
    int32_t id = Add(Camera("C_1", "M1"));
    char untouched = 0;
    char* text = &untouched;
    EXPECT_EQ(MainDB_GetCameraVCAAE(db, id + 1, &text), HX_S_NO_ROW);
    EXPECT_EQ(text, &untouched);
    text = nullptr;
    ASSERT_EQ(MainDB_GetCameraVCAProject(db, id, &text), HX_OK);  // NULL column
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
    MainDB_FreeCameraText(&text);
    EXPECT_EQ(text, nullptr);
    MainDB_FreeCameraText(&text);
    MainDB_FreeCameraText(nullptr);

    std::string project(5000, 'p');
    ASSERT_EQ(MainDB_UpdateCameraVCAProject(db, id, project.c_str()), HX_OK);
    ASSERT_EQ(MainDB_UpdateCameraVCAAE(db, id, "<ae/>"), HX_OK);
    EXPECT_EQ(MainDB_UpdateCameraVCAAE(db, id + 1, "x"), HX_E_CAMERA_MISSING);
    ASSERT_EQ(MainDB_GetCameraVCAProject(db, id, &text), HX_OK);
    EXPECT_EQ(std::string(text), project);
    MainDB_FreeCameraText(&text);
    ASSERT_EQ(MainDB_GetCameraVCAAE(db, id, &text), HX_OK);
    EXPECT_STREQ(text, "<ae/>");
    MainDB_FreeCameraText(&text);

    // An update by mask and a new camera leave the texts alone or NULL.
    CameraRecord c = Camera("C_1", "M1");
    c.CamID = id;
    c.ChangeMask = 0xFFFFFFFFu;
    ASSERT_EQ(MainDB_UpdateCamera(db, &c), HX_OK);
    EXPECT_EQ(Main("SELECT length(VCAProject), VCAAE FROM CameraMng"), "5000|<ae/>");
}

TEST_F(CameraTest, AddWithIDDeleteAndAddressByMAC)
{
    CameraRecord r = Camera("C_9", "M1");
    r.CamID = 9;
    ASSERT_EQ(MainDB_AddCameraWithID(db, kOtherStation, &r), HX_OK);
    EXPECT_NE(MainDB_AddCameraWithID(db, kOtherStation, &r), HX_OK);  // the key is taken
    r.CamID = 5;
    ASSERT_EQ(MainDB_AddCameraWithID(db, kStation, &r), HX_OK);
    EXPECT_EQ(Main("SELECT CamID, StationGUID = '" + std::string(kOtherStation) +
                   "', CrTime = ModTime, VCAAE IS NULL FROM CameraMng ORDER BY CamID"),
              "5|0|1|1\n9|1|1|1");
    EXPECT_EQ(Add(Camera("C_10", "M2")), 10);

    ASSERT_EQ(MainDB_UpdateCameraIPByMAC(db, "192.168.1.50", "M1"), HX_OK);
    EXPECT_EQ(Main("SELECT CamID, CamIP FROM CameraMng ORDER BY CamID"),
              "5|192.168.1.50\n9|192.168.1.50\n10|10.0.0.5");

    EXPECT_EQ(MainDB_DeleteCamera(db, 9), HX_E_CAMERA_MISSING);  // another station's
    EXPECT_EQ(MainDB_DeleteCamera(db, 5), HX_OK);
    EXPECT_EQ(MainDB_DeleteCamera(db, 5), HX_E_CAMERA_MISSING);
    ASSERT_EQ(MainDB_DeleteStationCameras(db, kOtherStation), HX_OK);
    EXPECT_EQ(Main("SELECT CamID FROM CameraMng"), "10");
}

TEST_F(CameraTest, WritesInATransactionLastOnlyWhenCommitted)
{
    for (bool commit : {false, true}) {
        MainDB* tx = nullptr;
        ASSERT_EQ(MainDB_BeginTransaction(db, &tx), HX_OK);
        int32_t id = 0;
        CameraRecord r = Camera("C_tx", "M1");
        ASSERT_EQ(MainDB_AddCamera(tx, &r, &id), HX_OK);
        CameraRecord c = Camera("C_tx2", "M1");
        c.CamID = id;
        c.ChangeMask = CAMERA_MASK_CAMNAME;
        EXPECT_EQ(MainDB_UpdateCamera(tx, &c), HX_OK);  // sees the row added in the transaction
        EXPECT_EQ(commit ? MainDB_CommitTransaction(tx) : MainDB_RollBackTransaction(tx), HX_OK);
        EXPECT_EQ(MainDB_CloseTransaction(&tx), HX_OK);
        EXPECT_EQ(Main("SELECT group_concat(CamName) FROM CameraMng"), commit ? "C_tx2" : "") << commit;
    }
}

TEST_F(CameraTest, BadArgumentsRunNoStatement)
{
    CameraRecord r{};
    CameraMngRow row{};
    MainDBCursor* cursor = nullptr;
    int64_t count = 0;
    int32_t id = 0;
    uint32_t flag = 0;
    char* text = nullptr;
    uint32_t flags[CAMERA_THERMAL_FLAGS] = {};
    const HxResult results[] = {
        MainDB_GetCameraRow(db, 0, &row),
        MainDB_GetCameraRow(nullptr, 1, &row),
        MainDB_GetCamera(db, nullptr, -1, &r),
        MainDB_GetCamera(db, nullptr, 1, nullptr),
        MainDB_GetCameraByChannelName(db, nullptr, nullptr, &r),
        MainDB_GetCameraByStationChannel(db, "", "C_1", &r),
        MainDB_GetCameraByStationChannel(db, kStation, "C", &r),
        MainDB_GetCameraByName(db, nullptr, "", &cursor, &r),
        MainDB_GetCameraList(db, nullptr, nullptr, &r),
        MainDB_GetCameraNext(nullptr, nullptr, &r),
        MainDB_GetStationCameraList(db, nullptr, &cursor, &r),
        MainDB_GetCameraIDListByMAC(db, nullptr, &cursor, &id),
        MainDB_GetCameraCount(db, nullptr),
        MainDB_GetCameraCountByBrand(db, &count, nullptr),
        MainDB_CameraExists(db, 0, nullptr, &flag),
        MainDB_GetCameraVCAAE(db, 0, &text),
        MainDB_AddCamera(db, nullptr, &id),
        MainDB_AddCameraWithID(db, kStation, &r),  // CamID 0
        MainDB_UpdateCamera(db, &r),
        MainDB_UpdateCameraThermalCap(db, 0, flags),
        MainDB_UpdateCameraVCAProject(db, 1, nullptr),
        MainDB_UpdateCameraIPByMAC(db, "10.0.0.1", ""),
        MainDB_DeleteCamera(db, 0),
        MainDB_DeleteStationCameras(db, ""),
    };
    for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i)
        EXPECT_EQ(results[i], HX_E_INVALIDARG) << i;
    EXPECT_EQ(cursor, nullptr);
    MainDBCursor empty{db, nullptr, nullptr};
    EXPECT_EQ(MainDB_GetStationCameraNext(&empty, &r), HX_E_INVALIDARG);
    EXPECT_EQ(MainDB_GetCameraNext(&empty, nullptr, &r), HX_E_HANDLE);
    EXPECT_EQ(MainDB_GetCameraIDNext(&empty, &id), HX_E_HANDLE);
    EXPECT_EQ(Main("SELECT count(*) FROM CameraMng"), "0");
    EXPECT_EQ(Main("SELECT count(*) FROM UserHistory"), "0");
}

}  // namespace
}  // namespace tabletest
