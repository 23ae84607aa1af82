// Tables GSMModem and ShortMessageStore on a real station database.
#include <halvexa/maindb.h>
#include <halvexa/maindb_gsmmodem.h>
#include <halvexa/maindb_shortmessage.h>

#include <cstring>
#include <string>

#include "tables_fixture.h"

namespace tabletest {
namespace {

class GSMTablesTest : public StationTest {
protected:
    void Queue(const char* phone, const char* text, int32_t status)
    {
        ShortMessageRecord m{};
        std::strcpy(m.PhoneNum, phone);
        std::strcpy(m.Message, text);
        m.Status = status;
        ASSERT_EQ(MainDB_AddShortMessage(db, &m), HX_OK);
    }
    // The numbers of the station's messages of status, walked through the cursor.
    std::string Walk(int32_t status)
    {
        MainDBCursor* cursor = nullptr;
        ShortMessageRecord m{};
        HxResult rc = MainDB_GetShortMessageList(db, status, &cursor, &m);
        if (rc != HX_OK) {
            EXPECT_EQ(cursor, nullptr);
            return "rc " + std::to_string(rc);
        }
        std::string out = m.PhoneNum;
        while ((rc = MainDB_GetShortMessageNext(cursor, &m)) == HX_OK)
            out += std::string(",") + m.PhoneNum;
        EXPECT_EQ(rc, HX_S_NO_ROW);
        EXPECT_EQ(m.PhoneNum[0], 0);
        EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);
        return out;
    }
};

TEST_F(GSMTablesTest, ModemSettingsRoundTripOnTheStation)
{
    MainDBCursor* cursor = nullptr;
    GSMModemRecord m{};
    // No row: no cursor stays open.
    EXPECT_EQ(MainDB_GetGSMModemList(db, &cursor, &m), HX_S_NO_ROW);
    EXPECT_EQ(cursor, nullptr);

    std::strcpy(m.Port, "COM3");
    m.BaudRate = 115200;
    m.FlowControl = 1;
    m.DataBits = 8;
    m.StopBits = 2;
    m.Parity = 4;
    std::strcpy(m.PinCode, "12345678");
    ASSERT_EQ(MainDB_AddGSMModem(db, &m), HX_OK);
    m.ID = 5;
    EXPECT_EQ(MainDB_AddGSMModem(db, &m), HX_E_INVALIDARG);
    Main(std::string("INSERT INTO GSMModem (StationGUID, Port) VALUES ('") + kOtherStation + "', 'COM9')");
    EXPECT_EQ(Main("SELECT ID, StationGUID, Port, BaudRate, FlowControl, DataBits, StopBits, Parity, PinCode "
                   "FROM GSMModem WHERE Port = 'COM3'"),
              std::string("1|") + kStation + "|COM3|115200|1|8|2|4|12345678");

    GSMModemRecord r{};
    ASSERT_EQ(MainDB_GetGSMModemList(db, &cursor, &r), HX_OK);
    EXPECT_EQ(r.ID, 1);
    EXPECT_STREQ(r.Port, "COM3");
    EXPECT_EQ(r.BaudRate, 115200);
    EXPECT_EQ(r.Parity, 4);
    EXPECT_STREQ(r.PinCode, "12345678");
    EXPECT_EQ(MainDB_GetGSMModemNext(cursor, &r), HX_S_NO_ROW);
    EXPECT_EQ(MainDB_CloseCursor(&cursor), HX_OK);

    r = GSMModemRecord{};
    r.ID = 1;
    std::strcpy(r.Port, "/dev/ttyUSB0");
    r.BaudRate = 9600;
    EXPECT_EQ(MainDB_UpdateGSMModem(db, &r), HX_OK);
    EXPECT_EQ(Main("SELECT Port, BaudRate, PinCode FROM GSMModem WHERE ID = 1"), "/dev/ttyUSB0|9600|");
    // The other station's row is neither updated nor deleted.
    r.ID = 2;
    EXPECT_EQ(MainDB_UpdateGSMModem(db, &r), HX_OK);
    EXPECT_EQ(MainDB_DeleteGSMModem(db, 2), HX_OK);
    EXPECT_EQ(Main("SELECT Port FROM GSMModem WHERE ID = 2"), "COM9");
    EXPECT_EQ(MainDB_DeleteGSMModem(db, 1), HX_OK);
    EXPECT_EQ(Main("SELECT COUNT(*) FROM GSMModem"), "1");
}

TEST_F(GSMTablesTest, ArgumentsAreChecked)
{
    MainDBCursor* cursor = nullptr;
    GSMModemRecord m{};
    ShortMessageRecord s{};
    struct Case {
        const char* what;
        HxResult rc;
    } cases[] = {
        {"list without db", MainDB_GetGSMModemList(nullptr, &cursor, &m)},
        {"list without cursor", MainDB_GetGSMModemList(db, nullptr, &m)},
        {"next without cursor", MainDB_GetGSMModemNext(nullptr, &m)},
        {"update of ID 0", MainDB_UpdateGSMModem(db, &m)},
        {"delete of ID 0", MainDB_DeleteGSMModem(db, 0)},
        {"add without record", MainDB_AddGSMModem(db, nullptr)},
        {"message list without record", MainDB_GetShortMessageList(db, 0, &cursor, nullptr)},
        {"message of ID 0", MainDB_GetShortMessage(db, 0, &s)},
        {"status of ID 0", MainDB_SetShortMessageStatus(db, 0, -1)},
        {"delete of message -1", MainDB_DeleteShortMessage(db, -1)},
        {"add message without db", MainDB_AddShortMessage(nullptr, &s)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rc, HX_E_INVALIDARG) << c.what;
    EXPECT_EQ(cursor, nullptr);
}

TEST_F(GSMTablesTest, QueueListsOneStatusOldestFirst)
{
    Queue("+111", "first", SHORTMESSAGE_PENDING);
    Queue("+222", "second", SHORTMESSAGE_FAILED);
    Queue("+333", "third", SHORTMESSAGE_PENDING);
    Main(std::string("INSERT INTO ShortMessageStore (StationGUID, PhoneNum, Message, Status) VALUES ('") +
         kOtherStation + "', '+999', 'elsewhere', 0)");
    EXPECT_EQ(Walk(SHORTMESSAGE_PENDING), "+111,+333");
    EXPECT_EQ(Walk(SHORTMESSAGE_FAILED), "+222");
    EXPECT_EQ(Walk(7), "rc " + std::to_string(HX_S_NO_ROW));

    // A sending failure moves the message out of the pending list.
    EXPECT_EQ(MainDB_SetShortMessageStatus(db, 1, SHORTMESSAGE_FAILED), HX_OK);
    EXPECT_EQ(Walk(SHORTMESSAGE_PENDING), "+333");
    // Status and delete of another station's row do nothing.
    EXPECT_EQ(MainDB_SetShortMessageStatus(db, 4, SHORTMESSAGE_FAILED), HX_OK);
    EXPECT_EQ(MainDB_DeleteShortMessage(db, 4), HX_OK);
    EXPECT_EQ(Main("SELECT Status FROM ShortMessageStore WHERE ID = 4"), "0");

    ShortMessageRecord m{};
    ASSERT_EQ(MainDB_GetShortMessage(db, 3, &m), HX_OK);
    EXPECT_EQ(m.ID, 3);
    EXPECT_STREQ(m.PhoneNum, "+333");
    EXPECT_STREQ(m.Message, "third");
    EXPECT_EQ(m.Status, 0);
    EXPECT_EQ(MainDB_GetShortMessage(db, 4, &m), HX_S_NO_ROW);
    EXPECT_EQ(m.ID, 0);
    EXPECT_EQ(MainDB_DeleteShortMessage(db, 3), HX_OK);
    EXPECT_EQ(Main("SELECT group_concat(ID) FROM (SELECT ID FROM ShortMessageStore ORDER BY ID)"), "1,2,4");
}

TEST_F(GSMTablesTest, MessageTextsKeepTheirFullWidthAndNoMore)
{
    // A full part of 280 UTF-8 bytes and a number of 20 characters come back whole; longer texts
    // are cut to the column width.
    std::string text(280, 'x'), phone(20, '9');
    ShortMessageRecord m{};
    std::memcpy(m.PhoneNum, phone.data(), phone.size());
    std::memcpy(m.Message, text.data(), text.size());
    ASSERT_EQ(MainDB_AddShortMessage(db, &m), HX_OK);
    Main("INSERT INTO ShortMessageStore (StationGUID, PhoneNum, Message) VALUES ('" + std::string(kStation) +
         "', 'äöü', '" + std::string(300, 'y') + "')");
    ShortMessageRecord r{};
    ASSERT_EQ(MainDB_GetShortMessage(db, 1, &r), HX_OK);
    EXPECT_EQ(std::string(r.Message), text);
    EXPECT_EQ(std::string(r.PhoneNum), phone);
    ASSERT_EQ(MainDB_GetShortMessage(db, 2, &r), HX_OK);
    EXPECT_STREQ(r.PhoneNum, "äöü");
    EXPECT_EQ(std::string(r.Message), std::string(280, 'y'));
}

}  // namespace
}  // namespace tabletest
