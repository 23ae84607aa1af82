// registry: the suite's registry values as the library reads them from HALVEXA_ETC.
#include <halvexa/registry.h>
#include <halvexa/service.h>
#include <halvexa/winapi_error.h>

#include <cstdio>
#include <cstdlib>

#include "host.h"

// Text when the data is a terminated string of printable characters, else its bytes in hex.
static void printData(const unsigned char* data, uint32_t size)
{
    bool text = size > 0 && data[size - 1] == 0;
    for (uint32_t i = 0; text && i + 1 < size; ++i)
        text = data[i] >= 0x20 && data[i] != 0x7f;
    if (text) {
        std::printf("%s\n", reinterpret_cast<const char*>(data));
        return;
    }
    std::printf("hex:");
    for (uint32_t i = 0; i < size; ++i)
        std::printf("%s%02x", i ? "," : "", data[i]);
    std::printf("\n");
}

static void printValue(const char* name, const char* key)
{
    char value[1024];
    uint32_t size = sizeof value - 1;
    int32_t rc = Registry_QueryValue(name, key, value, &size);
    if (rc == 0) {
        std::printf("  %s = ", name);
        printData(reinterpret_cast<const unsigned char*>(value), size);
        return;
    }
    char text[256];
    WinApi_FormatError(static_cast<uint32_t>(rc), text, sizeof text);
    std::printf("  %s: %s\n", name, text);
}

static int runRegistry(HostContext&, int argc, char** argv)
{
    if (argc > 3) {
        std::fprintf(stderr, "halvexa-host registry: too many arguments\n");
        return 2;
    }
    const char* etc = std::getenv("HALVEXA_ETC");
    std::printf("settings folder: %s\n", etc && *etc ? etc : "/etc/halvexa");
    if (argc >= 2) {
        const char* key = argc == 3 ? argv[2] : HX_REGISTRY_PRODUCT_KEY;
        std::printf("%s\n", key);
        printValue(argv[1], key);
        return 0;
    }
    std::printf("%s\n", HX_REGISTRY_PRODUCT_KEY);
    for (const char* name : {"INSTALL_PATH", "DB_PATH", "DB_LOG_PATH", "SERVER_TYPE", "NVR"})
        printValue(name, HX_REGISTRY_PRODUCT_KEY);
    std::printf("%s\n", HX_REGISTRY_MAKER_KEY);
    printValue("STUNNEL_PATH", HX_REGISTRY_MAKER_KEY);
    std::printf("server type: %s\nrecorder: %s\nfailover server installed: %s\n", Install_IsServerType() ? "yes" : "no",
                Install_IsRecorder() ? "yes" : "no", Service_IsFailoverInstalled() ? "yes" : "no");
    return 0;
}

HOST_COMMAND(registry, "registry", "print the suite's registry values, or one value",
             "  (no argument)          the product key's values, the tunnel path and the flags\n"
             "  <value> [key path]     one value of the product key, or of the key path given\n",
             runRegistry);
