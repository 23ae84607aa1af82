// Hexadecimal text of binary values: upper case out, either case in.
#include <halvexa/encoding.h>

extern "C" {

HxResult Hex_Encode(char* output, const void* input, int32_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    if (!output || !input)
        return HX_OK;
    const auto* in = static_cast<const uint8_t*>(input);
    for (int32_t i = 0; i < count; ++i) {
        output[2 * i] = kDigits[in[i] >> 4];
        output[2 * i + 1] = kDigits[in[i] & 15];
    }
    return HX_OK;
}

int32_t Hex_DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

HxResult Hex_Decode(void* output, const char* input, int32_t count)
{
    if (count < 2)
        return HX_OK;
    if (!output || !input)
        return HX_E_FAIL;
    auto* out = static_cast<uint8_t*>(output);
    for (int32_t i = 0; i < count / 2; ++i) {
        int32_t hi = Hex_DigitValue(input[2 * i]);
        int32_t lo = Hex_DigitValue(input[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return HX_E_FAIL;
        out[i] = uint8_t((hi << 4) | lo);
    }
    return HX_OK;
}

}  // extern "C"
