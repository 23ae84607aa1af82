// Cutting message texts into parts and choosing between the GSM 7-bit alphabet and UCS2.
#include <halvexa/gsm_sms_text.h>
#include <halvexa/str.h>

#include <cstring>

#include "services/notify/gsm_log.h"

namespace QNTR {

EASCIIMapState GSMShortMessageText::sm_aeASCIIMapGSMTable[ASCII_TABLE_LEN] = {};

void GSMShortMessageText::InitASCIIMapGSMTable()
{
    // The default alphabet has these at other positions or only behind its escape code, and
    // has no backquote at all; as plain bytes they would arrive as other characters.
    static const unsigned char kNotInGsm[] = {'$', '@', '[', '\\', ']', '^', '_', '`', '{', '|', '}', '~'};
    for (unsigned char c : kNotInGsm)
        sm_aeASCIIMapGSMTable[c] = eASCIIMap_NotInGSM;
}

bool GSMShortMessageText::CanBeTranslateByUTF8(const char* text) const
{
    if (!text)
        return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p >= ASCII_TABLE_LEN || sm_aeASCIIMapGSMTable[*p] != eASCIIMap_Same)
            return false;
    }
    return true;
}

std::vector<std::string> GSMShortMessageText::SplitShortMessage(const char* text)
{
    std::vector<std::string> parts;
    if (!text)
        return parts;
    const char* pos = text;
    size_t left = std::strlen(text) + 1;  // the terminator ends the last part
    char part[kSmsPartBufferSize];
    while (left > 0) {
        const char* end = nullptr;
        if (Str_Utf8Prefix(pos, left, kSmsPartChars, part, sizeof part, &end) != HX_OK || end <= pos)
            break;
        parts.emplace_back(part);
        left -= static_cast<size_t>(end - pos);
        pos = end;
    }
    return parts;
}

HxResult GSMShortMessageText::EncodeShortMessagePart(const char* part, std::string* userData,
                                                     unsigned char* dataCodingScheme) const
{
    if (!part || !userData || !dataCodingScheme)
        return HX_E_INVALIDARG;
    if (CanBeTranslateByUTF8(part)) {
        // gsmlib packs these bytes into septets itself when it encodes the PDU.
        *userData = part;
        *dataCodingScheme = kSmsCodingDefault;
        return HX_OK;
    }
    HxWChar* wide = nullptr;
    size_t units = 0;
    if (Str_ToWide(part, std::strlen(part), STR_CP_UTF8, &wide, &units) != HX_OK) {
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::SubmitShortMessage Fail: Convert encoding error.");
        return kGsmSendFailed;
    }
    if (units + 1 > kSmsWideUnits) {
        Str_Free(&wide);
        GSM_LOG(HX_LOG_FAILURE, "GSMModemManager::SubmitShortMessage Fail: Exceed maximum length.");
        return kGsmTooLong;
    }
    std::string data;
    data.reserve(units * 2);
    for (size_t i = 0; i < units; ++i) {
        data.push_back(static_cast<char>(wide[i] >> 8));
        data.push_back(static_cast<char>(wide[i] & 0xFF));
    }
    Str_Free(&wide);
    *userData = std::move(data);
    *dataCodingScheme = kSmsCodingUcs2;
    return HX_OK;
}

}  // namespace QNTR
