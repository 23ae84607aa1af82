// Conversion of element text and attribute values into record fields.
#include "common/xml/reader_internal.h"

#include <halvexa/encoding.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/str/utf8_walk.h"

namespace hx_xml {
namespace {

constexpr size_t kBase64Slice = 60000;  // characters decoded per call: 45000 bytes

// Copying by bytes lets a field lie at any offset, aligned or not.
template <typename T>
void Put(uint8_t* dst, T v)
{
    std::memcpy(dst, &v, sizeof v);
}

// Values out of range stick to the nearest limit instead of wrapping: 300 stored as an 8-bit
// integer becomes 127, and -200 becomes -128.
int64_t Clamp(long long v, int64_t lo, int64_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Binary values: the block's address at dst, its byte count in the 8 bytes before.
void PutBinary(uint8_t* dst, uint8_t* block, uint64_t count)
{
    Put(dst - 8, count);
    Put(dst, block);
}

bool StoreHex(XmlReader* r, const Node* n, uint8_t* dst, const char* text, size_t len)
{
    // An odd length is reported but does not stop the parse; the last character is dropped, so
    // "abc" decodes as "ab" to one byte.
    if (len % 2)
        Report(r, XMLR_ERR_HEX_LENGTH, n->name);
    size_t bytes = len / 2;
    // The extra byte keeps the request above zero for an empty value.
    auto* block = static_cast<uint8_t*>(Pool_Alloc(&r->valuePool, bytes + 1));
    if (!block) {
        Report(r, XMLR_ERR_NOMEM, n->name);
        return false;
    }
    if (Hex_Decode(block, text, static_cast<int32_t>(bytes * 2)) != 0) {
        Report(r, XMLR_ERR_HEX_DECODE, n->name);
        // The field stays untouched, and the block remains in the value pool until that is
        // cleared.
        return false;
    }
    PutBinary(dst, block, bytes);
    return true;
}

bool StoreBase64(XmlReader* r, const Node* n, uint8_t* dst, const char* text, size_t len)
{
    if (len % 4)
        Report(r, XMLR_ERR_BASE64_LENGTH, n->name);
    // Characters beyond the last full group of four are left out. A length of 100002 gives 100000
    // to decode and room for 75001 bytes.
    size_t whole = len - len % 4, cap = whole / 4 * 3 + 1;
    auto* block = static_cast<uint8_t*>(Pool_Alloc(&r->valuePool, cap));
    if (!block) {
        Report(r, XMLR_ERR_NOMEM, n->name);
        return false;
    }
    size_t out = 0;
    // The slice length is a multiple of four, so no group is split between calls. 100000
    // characters go as 60000 and 40000.
    for (size_t pos = 0; pos < whole; pos += kBase64Slice) {
        size_t slice = whole - pos < kBase64Slice ? whole - pos : kBase64Slice;
        int32_t got = Base64_Decode(text + pos, static_cast<uint32_t>(slice), block + out,
                                    static_cast<uint32_t>(cap - out));
        if (got < 0) {
            Report(r, XMLR_ERR_BASE64_DECODE, n->name);
            return false;
        }
        // The decoder's own count moves the output on, since padding can make a group yield fewer
        // than three bytes.
        out += static_cast<size_t>(got);
    }
    PutBinary(dst, block, out);
    return true;
}

}  // namespace

// The schema checks have already proved that dst has room. The text must end in a zero, because
// the number and boolean cases ignore len; OnText keeps that terminator in place. False, which
// stops the parse, comes only from binary values.
bool Value_Store(XmlReader* r, const Node* n, uint8_t* dst, uint32_t size, const char* text, size_t len)
{
    switch (n->type) {
    case XMLR_T_INT:
    case XMLR_T_INT32:
        Put<int32_t>(dst, static_cast<int32_t>(Clamp(std::strtoll(text, nullptr, 10), INT32_MIN, INT32_MAX)));
        return true;
    case XMLR_T_INT64:
        Put<int64_t>(dst, std::strtoll(text, nullptr, 10));
        return true;
    case XMLR_T_INT8:
        Put<int8_t>(dst, static_cast<int8_t>(Clamp(std::strtoll(text, nullptr, 10), INT8_MIN, INT8_MAX)));
        return true;
    case XMLR_T_BOOL:
        // The comparison is exact: "TRUE" or " 1" stores 0.
        Put<uint32_t>(dst, std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
        return true;
    case XMLR_T_FLOAT:
        Put<float>(dst, std::strtof(text, nullptr));
        return true;
    case XMLR_T_TEXT: {
        // The size is unsigned, so size - 1 below would wrap for zero. A size of 8 keeps at most 7
        // bytes and the terminator.
        if (size == 0)
            return true;
        // A cut never splits a UTF-8 character: the text stays valid when it is written back.
        size_t keep = hx::utf8::CutAtChar(std::string_view(text, len), size - 1);
        // Expat never hands out a zero character, so the kept bytes copy whole.
        std::memcpy(dst, text, keep);
        dst[keep] = 0;
        return true;
    }
    case XMLR_T_BINARY:
        return n->encoding == XMLR_ENC_HEX ? StoreHex(r, n, dst, text, len) : StoreBase64(r, n, dst, text, len);
    default:
        return true;
    }
}

}  // namespace hx_xml
