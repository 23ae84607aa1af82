// modbus: add a Modbus TCP device, poll its inputs and outputs, print the bits, switch an output.
#include <halvexa/modbus_manager.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"

using QNTR::KP9020::ModbusManager;
using QNTR::KP9020::ptModbusDeviceInfo;

namespace {

struct ModbusArgs {
    const char* ip = nullptr;
    int port = 502;
    int di = 8;
    int dout = 8;
    int output = 0;  // 0: switch nothing
    bool on = false;
};

bool parseSet(const char* text, ModbusArgs& a)
{
    const char* eq = std::strchr(text, '=');
    if (!eq)
        return false;
    a.output = std::atoi(text);
    if (!std::strcmp(eq + 1, "on"))
        a.on = true;
    else if (std::strcmp(eq + 1, "off") != 0)
        return false;
    return a.output >= 1;
}

bool parseArgs(int argc, char** argv, ModbusArgs& a)
{
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--ip") && hasValue)
            a.ip = argv[++i];
        else if (!std::strcmp(argv[i], "--port") && hasValue)
            a.port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--di") && hasValue)
            a.di = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--do") && hasValue)
            a.dout = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--set") && hasValue) {
            if (!parseSet(argv[++i], a))
                return false;
        } else
            return false;
    }
    return a.ip != nullptr;
}

// Bits in coil order, the first coil first.
std::string bitText(const uint8_t* bytes, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s.push_back((bytes[i / 8] >> (i % 8)) & 1 ? '1' : '0');
    return s;
}

int poll(ModbusManager& mgr, ptModbusDeviceInfo* dev, const ModbusArgs& a)
{
    int connected = 0;
    int32_t rc = mgr.PollingStatus(dev, &connected, a.di, a.dout);
    if (rc != 0) {
        std::fprintf(stderr, "halvexa-host: PollingStatus returned %x\n", static_cast<unsigned>(rc));
        return 1;
    }
    uint8_t di[ModbusManager::kMaxBytes] = {}, dout[ModbusManager::kMaxBytes] = {};
    mgr.GetDIStatus(dev, di, sizeof di);
    mgr.GetDOStatus(dev, dout, sizeof dout);
    std::printf("connected %d\nDI %s\nDO %s\n", connected, bitText(di, a.di).c_str(), bitText(dout, a.dout).c_str());
    return connected ? 0 : 1;
}

int runModbus(HostContext&, int argc, char** argv)
{
    ModbusArgs a;
    if (!parseArgs(argc, argv, a)) {
        std::fprintf(stderr, "halvexa-host modbus: bad arguments; see 'halvexa-host modbus --help'\n");
        return 2;
    }
    ModbusManager mgr;
    ptModbusDeviceInfo* dev = nullptr;
    int32_t rc = mgr.AddDevice(&dev, a.ip, a.port);
    if (rc != 0) {
        std::fprintf(stderr, "halvexa-host: AddDevice returned %x\n", static_cast<unsigned>(rc));
        return 1;
    }
    int status = poll(mgr, dev, a);
    if (status == 0 && a.output != 0) {
        rc = mgr.SetDO(dev, a.output, a.on);
        std::printf("SetDO %d %s: %s\n", a.output, a.on ? "on" : "off", rc == 0 ? "done" : "failed");
        status = rc == 0 ? poll(mgr, dev, a) : 1;
    }
    mgr.RemoveDevice(&dev);
    return status;
}

}  // namespace

HOST_COMMAND(modbus, "modbus", "poll a Modbus TCP device's inputs and outputs and switch an output",
             "  --ip ADDRESS      the device's IPv4 address (required)\n"
             "  --port N          its Modbus TCP port (default 502)\n"
             "  --di N            inputs to read, coils 0.. (0..32, default 8)\n"
             "  --do N            outputs to read, coils 16.. (0..32, default 8)\n"
             "  --set N=on|off    switch output N (from 1; coil N + 15), then poll again\n"
             "Prints 'connected 0|1', then the DI and DO bits, the first coil first.\n",
             runModbus);
