// A minimal embedding host: hands the library a service table whose log slots print to standard
// output, initialises the library's log, polls the inputs and outputs of one Modbus TCP device
// and tears down again.
//
//   halvexa-embed-example IP PORT
#include <halvexa/host.h>
#include <halvexa/modbus_manager.h>
#include <halvexa/version.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The host's side of the log: channel ids handed out in turn, messages up to level 3 written.
struct ExampleLog {
    uint32_t nextId = 1;
};

int RegisterLogModule(void* context, int /*kind*/, const char* name, uint32_t* moduleId)
{
    *moduleId = static_cast<ExampleLog*>(context)->nextId++;
    std::printf("channel %u: %s\n", *moduleId, name);
    return 0;
}

int32_t IsLogEnabled(void*, uint32_t code, int, const char* sourceFile, int line)
{
    if ((code & 0xff) > 3)
        return 1;  // dropped
    std::printf("[%u] %s:%d ", code & 0xff, sourceFile, line);
    return 0;  // written
}

void WriteLog(void*, const char* format, va_list args)
{
    std::vprintf(format, args);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IP PORT\n", argv[0]);
        return 2;
    }
    std::printf("libhalvexa %s\n", Halvexa_Version());

    // The library keeps the table and may log until the process ends: it stays for that long.
    static ExampleLog log;
    static HostServiceTable table{};
    table.loggerContext = &log;
    table.RegisterLogModule = RegisterLogModule;
    table.IsLogEnabled = IsLogEnabled;
    table.WriteLog = WriteLog;
    Halvexa_LogInit(&table);

    QNTR::KP9020::ModbusManager modbus;
    QNTR::KP9020::ptModbusDeviceInfo* device = nullptr;
    if (modbus.AddDevice(&device, argv[1], std::atoi(argv[2])) != 0) {
        std::printf("no device at %s:%s\n", argv[1], argv[2]);
        return 1;
    }
    int connected = 0;
    uint8_t inputs = 0, outputs = 0;
    int32_t rc = modbus.PollingStatus(device, &connected, 8, 8);
    if (rc == 0 && connected) {
        modbus.GetDIStatus(device, &inputs, 1);
        modbus.GetDOStatus(device, &outputs, 1);
        std::printf("inputs %02x outputs %02x\n", inputs, outputs);
    } else {
        std::printf("poll failed: %x\n", static_cast<unsigned>(rc));
    }
    modbus.RemoveDevice(&device);
    return rc == 0 && connected ? 0 : 1;
}
