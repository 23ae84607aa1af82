// modbus: add a Modbus TCP device, poll its inputs and outputs, print the bits, switch an output.
#include <halvexa/modbus_manager.h>

#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host.h"
#include "host_args.h"

using QNTR::KP9020::ModbusManager;
using QNTR::KP9020::ptModbusDeviceInfo;

namespace {

struct ModbusArgs {
    std::string ip;
    long port = 502;
    long di = 8;
    long dout = 8;
    std::string set;  // N=on|off; empty: switch nothing
    long output = 0;
    bool on = false;
};
ModbusArgs g_args;

std::string checkIp(const std::string& ip)
{
    in_addr addr;
    return inet_pton(AF_INET, ip.c_str(), &addr) == 1 ? "" : "not an IPv4 address";
}

// Splits N=on|off into g_args.output and g_args.on.
bool splitSet(const std::string& text)
{
    const size_t eq = text.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string state = text.substr(eq + 1);
    if (state != "on" && state != "off")
        return false;
    g_args.on = state == "on";
    return Host_ParseNumber(text.substr(0, eq).c_str(), 1, ModbusManager::kMaxCoils, &g_args.output);
}

std::string checkSet(const std::string& text)
{
    return splitSet(text) ? "" : "not N=on or N=off with N in 1.." + std::to_string(ModbusManager::kMaxCoils);
}

void declareModbus(HostArgs& args)
{
    args.Text("--ip", &g_args.ip, checkIp).Required()
        .Number("--port", 1, 65535, &g_args.port)
        .Number("--di", 0, ModbusManager::kMaxCoils, &g_args.di)
        .Number("--do", 0, ModbusManager::kMaxCoils, &g_args.dout)
        .Text("--set", &g_args.set, checkSet);
}

std::string device(const ModbusArgs& a) { return a.ip + " port " + std::to_string(a.port); }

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
    int32_t rc = mgr.PollingStatus(dev, &connected, static_cast<int>(a.di), static_cast<int>(a.dout));
    if (rc != 0)
        return Host_Fail("PollingStatus, reading the inputs and outputs of " + device(a), rc);
    uint8_t di[ModbusManager::kMaxBytes] = {}, dout[ModbusManager::kMaxBytes] = {};
    mgr.GetDIStatus(dev, di, sizeof di);
    mgr.GetDOStatus(dev, dout, sizeof dout);
    std::printf("connected %d\nDI %s\nDO %s\n", connected, bitText(di, static_cast<int>(a.di)).c_str(),
                bitText(dout, static_cast<int>(a.dout)).c_str());
    return connected ? 0 : Host_FailText("the device at " + device(a) + " did not answer the poll");
}

int runModbus(HostContext&)
{
    const ModbusArgs& a = g_args;
    ModbusManager mgr;
    ptModbusDeviceInfo* dev = nullptr;
    int32_t rc = mgr.AddDevice(&dev, a.ip.c_str(), static_cast<int32_t>(a.port));
    if (rc != 0)
        return Host_Fail("AddDevice, connecting to " + device(a), rc);
    int status = poll(mgr, dev, a);
    if (status == 0 && a.output != 0) {
        rc = mgr.SetDO(dev, static_cast<int>(a.output), a.on);
        std::printf("SetDO %ld %s: %s\n", a.output, a.on ? "on" : "off", rc == 0 ? "done" : "failed");
        status = rc == 0 ? poll(mgr, dev, a) : Host_Fail("SetDO, switching output " + std::to_string(a.output) + " of " + device(a), rc);
    }
    mgr.RemoveDevice(&dev);
    return status;
}

}  // namespace

HOST_COMMAND(modbus, "modbus", "poll a Modbus TCP device's inputs and outputs and switch an output",
             "--ip ADDRESS [--port N] [--di N] [--do N] [--set N=on|off]",
             "  --ip ADDRESS      the device's IPv4 address (required)\n"
             "  --port N          its Modbus TCP port, 1..65535 (default 502)\n"
             "  --di N            inputs to read, coils 0.. (0..32, default 8)\n"
             "  --do N            outputs to read, coils 16.. (0..32, default 8)\n"
             "  --set N=on|off    switch output N (1..32; coil N + 15), then poll again\n"
             "Prints 'connected 0|1', then the DI and DO bits, the first coil first; exits 1 when the\n"
             "device cannot be reached or does not answer.\n",
             declareModbus, runModbus);
