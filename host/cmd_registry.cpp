// registry: the suite's registry values as the library reads them from HALVEXA_ETC.
#include <halvexa/registry.h>
#include <halvexa/service.h>
#include <halvexa/winapi_error.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"
#include "host_args.h"

namespace {

// Text when the data is a terminated string of printable characters, else its bytes in hex.
void printData(const unsigned char* data, uint32_t size)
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

std::string g_value, g_key;

// What a value of the listing means when it is not set.
struct Listed {
    const char* name;
    const char* key;
    const char* whenMissing;
};
const Listed kListed[] = {
    {"INSTALL_PATH", HX_REGISTRY_PRODUCT_KEY, "no installation folder: the scheduled reboot finds no reboot program"},
    {"DB_PATH", HX_REGISTRY_PRODUCT_KEY, "no database folder: the databases cannot be opened"},
    {"DB_LOG_PATH", HX_REGISTRY_PRODUCT_KEY, "no folder for the per-station databases"},
    {"SERVER_TYPE", HX_REGISTRY_PRODUCT_KEY, "read as: not the server type"},
    {"NVR", HX_REGISTRY_PRODUCT_KEY, "read as: not a recorder"},
    {"STUNNEL_PATH", HX_REGISTRY_MAKER_KEY, "no tunnel folder"},
};

std::string windowsText(int32_t rc)
{
    char text[256];
    WinApi_FormatError(static_cast<uint32_t>(rc), text, sizeof text);
    return text;
}

// Prints the value, or what its absence means when whenMissing says; returns the registry's
// status otherwise.
int32_t printValue(const char* name, const char* key, const char* whenMissing)
{
    char value[1024];
    uint32_t size = sizeof value - 1;
    int32_t rc = Registry_QueryValue(name, key, value, &size);
    if (rc == 0) {
        std::printf("  %s = ", name);
        printData(reinterpret_cast<const unsigned char*>(value), size);
    } else if (rc == 2 && whenMissing) {
        std::printf("  %s: not set (%s)\n", name, whenMissing);
        return 0;
    }
    return rc;
}

void declareRegistry(HostArgs& args)
{
    args.Operand("VALUE", &g_value, false).Operand("KEY", &g_key, false);
}

int runRegistry(HostContext&)
{
    const char* etc = std::getenv("HALVEXA_ETC");
    std::printf("settings folder: %s\n", etc && *etc ? etc : "/etc/halvexa");
    if (!g_value.empty()) {
        const char* key = g_key.empty() ? HX_REGISTRY_PRODUCT_KEY : g_key.c_str();
        std::printf("%s\n", key);
        int32_t rc = printValue(g_value.c_str(), key, nullptr);
        return rc == 0 ? 0 : Host_FailText(g_value + ": " + windowsText(rc));
    }
    int status = 0;
    const char* shownKey = "";
    for (const auto& v : kListed) {
        if (std::strcmp(shownKey, v.key) != 0)
            std::printf("%s\n", shownKey = v.key);
        int32_t rc = printValue(v.name, v.key, v.whenMissing);
        if (rc != 0)
            status = Host_FailText(std::string(v.name) + ": " + windowsText(rc));
    }
    std::printf("server type: %s\nrecorder: %s\nfailover server installed: %s\n", Install_IsServerType() ? "yes" : "no",
                Install_IsRecorder() ? "yes" : "no", Service_IsFailoverInstalled() ? "yes" : "no");
    return status;
}

}  // namespace

HOST_COMMAND(registry, "registry", "print the suite's registry values, or one value", "[VALUE [KEY]]",
             "  (no argument)          the product key's values, the tunnel path and the flags; a value\n"
             "                         not set is shown with what that means\n"
             "  VALUE [KEY]            one value of the product key, or of the key path KEY; exits 1\n"
             "                         when it cannot be read\n",
             declareRegistry, runRegistry);
