// Install paths and server flags from the suite's registry keys.
#include <halvexa/registry.h>
#include <halvexa/result.h>

#include <cstring>

static int32_t readPath(char* buffer, uint32_t size)
{
    // Each attempt starts from the caller's size: a failed read may have changed it.
    uint32_t n = size;
    return Registry_QueryValue("INSTALL_PATH", HX_REGISTRY_PRODUCT_KEY, buffer, &n);
}

static int flagIsOne(const char* valueName)
{
    char value[HX_REGISTRY_FLAG_SIZE] = {0};
    uint32_t size = sizeof value;
    if (Registry_QueryValue(valueName, HX_REGISTRY_PRODUCT_KEY, value, &size) != 0)
        return 0;
    return strnlen(value, sizeof value) == 1 && value[0] == '1';
}

extern "C" {

int32_t Install_GetPathEx(char* buffer, uint32_t size, uint32_t* attempt)
{
    if (attempt)
        *attempt = 0;
    if (!buffer || size == 0)
        return HX_E_INVALIDARG;
    int32_t rc = readPath(buffer, size);
    uint32_t which = 1;
    if (rc != 0) {
        rc = readPath(buffer, size);
        which = 2;
    }
    if (attempt)
        *attempt = rc == 0 ? which : 0;
    return rc;
}

int32_t Install_GetPath(char* buffer, uint32_t size)
{
    return Install_GetPathEx(buffer, size, nullptr);
}

int32_t Install_GetTunnelPath(char* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return HX_E_INVALIDARG;
    char value[HX_REGISTRY_FLAG_SIZE] = {0};
    uint32_t n = sizeof value;
    int32_t rc = Registry_QueryValue("STUNNEL_PATH", HX_REGISTRY_MAKER_KEY, value, &n);
    if (rc != 0)
        return rc;
    size_t len = strnlen(value, sizeof value);
    if (len > size - 1)
        len = size - 1;
    std::memcpy(buffer, value, len);
    buffer[len] = '\0';
    return 0;
}

int Install_IsServerType(void)
{
    return flagIsOne("SERVER_TYPE");
}

int Install_IsRecorder(void)
{
    return flagIsOne("NVR");
}

}  // extern "C"
