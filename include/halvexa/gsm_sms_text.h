// Short-message text: how a UTF-8 text is cut into parts and how each part becomes the user data
// of one message, either as plain text for the GSM 7-bit default alphabet or as UCS2.
// HALVEXA_CXX_ONLY
#pragma once

#include <halvexa/result.h>

#include <string>
#include <vector>

namespace QNTR {

// Result codes of the GSM modem manager.
constexpr HxResult kGsmOpenFailed = HX_CODE(HX_FACILITY_GSM, 0x01);     // opening port or modem failed
constexpr HxResult kGsmAlreadyOpen = HX_CODE(HX_FACILITY_GSM, 0x02);    // device already open
constexpr HxResult kGsmNotOpen = HX_CODE(HX_FACILITY_GSM, 0x03);        // device not open
constexpr HxResult kGsmSendFailed = HX_CODE(HX_FACILITY_GSM, 0x04);     // text conversion or sending failed
constexpr HxResult kGsmTooLong = HX_CODE(HX_FACILITY_GSM, 0x05);        // text too long for one part
constexpr HxResult kGsmNoDevice = HX_CODE(HX_FACILITY_GSM, 0x06);       // no port configured
constexpr HxResult kGsmThreadExists = HX_CODE(HX_FACILITY_GSM, 0x07);   // worker already running
constexpr HxResult kGsmPinFailed = HX_CODE(HX_FACILITY_GSM, 0x08);      // applying the PIN failed

// The most digits a destination number has.
constexpr size_t kGsmDestinationDigits = 20;

constexpr int ASCII_TABLE_LEN = 128;
constexpr unsigned kSmsPartChars = 70;        // characters of one part
constexpr size_t kSmsPartBufferSize = 281;    // 70 characters of up to four bytes, and a zero
constexpr size_t kSmsWideUnits = 71;          // 70 UTF-16 units, and a zero
constexpr unsigned char kSmsCodingDefault = 0;  // GSM 7-bit default alphabet
constexpr unsigned char kSmsCodingUcs2 = 8;     // UCS2, big-endian UTF-16

// Whether an ASCII character may go into a 7-bit text as it is. The GSM default alphabet places
// the characters of state 1 elsewhere, behind an escape, or not at all.
enum EASCIIMapState {
    eASCIIMap_Same = 0,
    eASCIIMap_NotInGSM = 1,
};

// The text half of the GSM modem manager, which takes these members as its own.
class HALVEXA_API GSMShortMessageText {
public:
    static EASCIIMapState sm_aeASCIIMapGSMTable[ASCII_TABLE_LEN];

    // Marks the twelve characters that must not be sent as 7-bit text; running it again changes
    // nothing.
    static void InitASCIIMapGSMTable();

    // True when every byte is below 128 and none is marked (an empty text too); false for null.
    bool CanBeTranslateByUTF8(const char* text) const;

    // The text cut into parts of at most 70 characters, as the UTF-8 splitter counts them. The
    // cutting stops when the splitter fails (a tail too short for its last character) or makes
    // no progress (the end of the text), so an empty text gives no part.
    static std::vector<std::string> SplitShortMessage(const char* text);

    // The user data and data coding scheme of one part: its own bytes for the 7-bit alphabet, or
    // its UTF-16 units most significant byte first with coding 8. 0; HX_E_INVALIDARG for a null
    // argument; kGsmTooLong when the part needs more than 70 UTF-16 units, kGsmSendFailed when
    // it cannot be converted (both logged as the send's failure).
    HxResult EncodeShortMessagePart(const char* part, std::string* userData, unsigned char* dataCodingScheme) const;
};

}  // namespace QNTR
