// Handle check and the small heap helpers that every handle-based library allocates through.
#include <halvexa/result.h>

#include <cstdlib>
#include <cstring>

extern "C" {

HxResult Handle_Check(const void* handle, uint32_t magic)
{
    if (!handle)
        return HX_E_HANDLE;
    if (magic == 0)
        return HX_E_FAIL;
    uint32_t stored;
    std::memcpy(&stored, handle, sizeof stored);
    return stored == magic ? HX_OK : HX_E_HANDLE;
}

void* ZeroAlloc(size_t size)
{
    return std::calloc(1, size ? size : 1);
}

HxResult Mem_AllocZero(void** out, size_t size)
{
    if (!out)
        return HX_E_FAIL;
    *out = ZeroAlloc(size);
    return *out ? HX_OK : HX_E_FAIL;
}

void Mem_FreeIfNotNull(void* p, void*, void*)
{
    if (p)
        std::free(p);
}

void Mem_Fill(void* buf, uint8_t value, size_t size)
{
    if (buf)
        std::memset(buf, value, size);
}

HxResult Mem_Reverse(void* buf, size_t size)
{
    auto* b = static_cast<unsigned char*>(buf);
    for (size_t i = 0, j = size; b && i + 1 < j; ++i, --j) {
        unsigned char t = b[i];
        b[i] = b[j - 1];
        b[j - 1] = t;
    }
    return HX_OK;
}

HxResult Mem_BitIndex(uint32_t value, uint32_t* index)
{
    if (value == 0 || (value & (value - 1)) != 0 || !index)
        return HX_E_FAIL;
    *index = static_cast<uint32_t>(__builtin_ctz(value));
    return HX_OK;
}

}  // extern "C"
