// Cutting message texts into parts and their 7-bit or UCS2 user data, checked against gsmlib's
// own PDU encoder and decoder.
#include <halvexa/gsm_sms_text.h>

#include <gsmlib/gsm_sms.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gsm_pdu.h"
#include "support/test_support.h"

using gsmtest::DecodeSubmit;
using gsmtest::Hex;
using gsmtest::SubmitPdu;
using QNTR::GSMShortMessageText;

namespace {

// Appends s n times; an n of zero or less gives the empty string.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Twelve characters, since the doubled backslash is one. None of them has its ASCII code in the
// GSM default alphabet: '@' is 0x00 and '$' is 0x02 there, for example. Sending them as plain
// 7-bit text would show something else on the phone.
const std::string kNotInGsm = "$@[\\]^_`{|}~";
const std::string kSmile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units

class GsmSmsText : public ::testing::Test {
protected:
    // The table is static, so it is shared by all the tests; filling it here lets each test run
    // alone or in any order.
    void SetUp() override { GSMShortMessageText::InitASCIIMapGSMTable(); }
    GSMShortMessageText text;
};

TEST_F(GsmSmsText, SevenBitOnlyForAsciiOutsideTheMarkedTwelve)
{
    GSMShortMessageText::InitASCIIMapGSMTable();  // a second run changes nothing
    // Code 0 is left out because it would make s the empty string, which has its own row below.
    for (int c = 1; c < 128; ++c) {
        const char s[2] = {static_cast<char>(c), 0};
        bool marked = kNotInGsm.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(text.CanBeTranslateByUTF8(s), !marked) << "code " << c;
        EXPECT_EQ(GSMShortMessageText::sm_aeASCIIMapGSMTable[c], marked ? QNTR::eASCIIMap_NotInGSM : QNTR::eASCIIMap_Same);
    }
    // An empty text counts as 7-bit, while a null pointer does not. One character outside the set
    // is enough to turn the whole text down: the two camera rows differ in their endings, and the
    // '$' decides the second.
    struct Case {
        const char* text;
        bool sevenBit;
    } cases[] = {
        {"", true},
        {"Camera 12 lost video. Check cable.", true},
        {"Camera 12 lost video. Costs $5", false},
        {"caf\xC3\xA9", false},
        {"\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text.CanBeTranslateByUTF8(c.text), c.sevenBit) << c.text;
    EXPECT_FALSE(text.CanBeTranslateByUTF8(nullptr));
}

TEST_F(GsmSmsText, SplitsAtSeventyCharactersOfAnyWidth)
{
    // The limit counts characters, neither bytes nor UTF-16 units. Seventy smiles are 280 bytes
    // and 140 units, yet they stay one part here; the encoder is what refuses such a part later.
    // An empty or null text gives no parts at all, not one empty part.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> parts;
    } cases[] = {
        {"empty", "", {}},
        {"70 ascii", Repeat("a", 70), {Repeat("a", 70)}},
        {"71 ascii", Repeat("a", 71), {Repeat("a", 70), "a"}},
        {"150 ascii", Repeat("b", 150), {Repeat("b", 70), Repeat("b", 70), Repeat("b", 10)}},
        {"two-byte", Repeat("\xC3\xA9", 71), {Repeat("\xC3\xA9", 70), "\xC3\xA9"}},
        {"three-byte", Repeat("\xE4\xB8\xAD", 75), {Repeat("\xE4\xB8\xAD", 70), Repeat("\xE4\xB8\xAD", 5)}},
        {"four-byte fills the buffer", Repeat(kSmile, 70), {Repeat(kSmile, 70)}},
        {"mixed", Repeat("a\xC3\xA9", 35) + "xyz", {Repeat("a\xC3\xA9", 35), "xyz"}},
        // A lead byte whose character runs past the end of the text ends the cutting there.
        {"cut three-byte tail", "ab\xE4\xB8", {"ab"}},
        {"cut four-byte tail", Repeat("c", 69) + "\xF0\x9F", {Repeat("c", 69)}},
        {"lone lead byte", "\xE4", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GSMShortMessageText::SplitShortMessage(c.text.c_str()), c.parts) << c.name;
    EXPECT_TRUE(GSMShortMessageText::SplitShortMessage(nullptr).empty());
}

TEST_F(GsmSmsText, UserDataIsTheTextOrBigEndianUcs2)
{
    // One character outside the 7-bit set moves the whole part to UCS2, so "$1" becomes 0024 0031
    // with the digit widened too. Characters beyond U+FFFF take a surrogate pair: U+1F600 becomes
    // D83D DE00.
    struct Case {
        std::string part;
        unsigned char coding;
        std::string userDataHex;  // empty: the part itself
    } cases[] = {
        {"Door 3 opened.", QNTR::kSmsCodingDefault, ""},
        {"", QNTR::kSmsCodingDefault, ""},
        {"$1", QNTR::kSmsCodingUcs2, "00240031"},
        {"a{b}", QNTR::kSmsCodingUcs2, "0061007B0062007D"},
        {"caf\xC3\xA9", QNTR::kSmsCodingUcs2, "00630061006600E9"},
        {"\xE4\xB8\xAD\xE6\x96\x87", QNTR::kSmsCodingUcs2, "4E2D6587"},
        {kSmile, QNTR::kSmsCodingUcs2, "D83DDE00"},
        {"\xFF", QNTR::kSmsCodingUcs2, "FFFD"},  // not UTF-8: the replacement character
        {Repeat("\xE4\xB8\xAD", 70), QNTR::kSmsCodingUcs2, Repeat("4E2D", 70)},
        {Repeat(kSmile, 35), QNTR::kSmsCodingUcs2, Repeat("D83DDE00", 35)},
    };
    for (const auto& c : cases) {
        std::string data;
        // A value that neither coding uses, so the check below proves that the call wrote the
        // output.
        unsigned char coding = 0xEE;
        ASSERT_EQ(text.EncodeShortMessagePart(c.part.c_str(), &data, &coding), HX_OK) << c.part;
        EXPECT_EQ(coding, c.coding) << c.part;
        // An empty userDataHex stands for the part's own bytes, which also covers the empty part:
        // both sides are then empty.
        EXPECT_EQ(Hex(data), c.userDataHex.empty() ? Hex(c.part) : c.userDataHex) << c.part;
    }
}

TEST_F(GsmSmsText, MoreThanSeventyUnitsIsTooLongAndNothingIsProduced)
{
    hxtest::LogCapture log;
    // 36 smiles are 72 units, the first count of them over the limit; 35 of them, exactly 70
    // units, pass in the test above. 70 smiles is what the splitter can hand over as one part.
    for (const std::string& part : {Repeat(kSmile, 36), Repeat(kSmile, 70)}) {
        std::string data = "untouched";
        unsigned char coding = 0xEE;
        EXPECT_EQ(text.EncodeShortMessagePart(part.c_str(), &data, &coding), QNTR::kGsmTooLong);
        EXPECT_EQ(data, "untouched");
        EXPECT_EQ(coding, 0xEE);
    }
    // One line for each of the two refused parts. The count is taken before the null-argument
    // calls, so it says nothing about what those log.
    EXPECT_EQ(log.host.Count("GSMModemManager::SubmitShortMessage Fail: Exceed maximum length."), 2u);
    std::string data;
    unsigned char coding;
    EXPECT_EQ(text.EncodeShortMessagePart(nullptr, &data, &coding), HX_E_INVALIDARG);
    EXPECT_EQ(text.EncodeShortMessagePart("x", nullptr, &coding), HX_E_INVALIDARG);
    EXPECT_EQ(text.EncodeShortMessagePart("x", &data, nullptr), HX_E_INVALIDARG);
}

// Every part the splitter makes, encoded as the manager sends it, goes through gsmlib's PDU
// encoder: UCS2 parts byte for byte (140 bytes at most), 7-bit parts as septets that are the
// same ASCII codes, since none of the marked characters is among them.
TEST_F(GsmSmsText, PartsSurviveGsmlibPduEncoding)
{
    // 5 * 20 ASCII characters, 80 Chinese ones and the '$' make 181 characters, cut into 70, 70
    // and 41. The first part is pure ASCII and goes as 7-bit; the second mixes 30 ASCII with 40
    // Chinese characters and the third holds 40 Chinese and the '$', so both go as UCS2.
    const std::string message = Repeat("Motion on camera 7. ", 5) + Repeat("\xE4\xB8\xAD", 80) + "$";
    auto parts = GSMShortMessageText::SplitShortMessage(message.c_str());
    ASSERT_EQ(parts.size(), 3u);
    for (const auto& part : parts) {
        std::string data;
        unsigned char coding;
        ASSERT_EQ(text.EncodeShortMessagePart(part.c_str(), &data, &coding), HX_OK);
        gsmlib::SMSSubmitMessage msg;
        gsmlib::Address to("+4917012345678");
        msg.setDestinationAddress(to);
        msg.setDataCodingScheme(gsmlib::DataCodingScheme(coding));
        msg.setUserData(data);
        SubmitPdu pdu = DecodeSubmit(msg.encode());
        EXPECT_EQ(pdu.coding, coding);
        EXPECT_EQ(Hex(pdu.userData), Hex(data));
        // The length field of a PDU counts octets for UCS2 but septets for 7-bit text, where each
        // character of the part is one septet.
        EXPECT_EQ(pdu.length, coding == QNTR::kSmsCodingUcs2 ? data.size() : part.size());
        EXPECT_LE(pdu.length, coding == QNTR::kSmsCodingUcs2 ? 140u : 70u);
    }
}

}  // namespace
