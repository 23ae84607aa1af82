// One full poll of a device (16 inputs from coil 0, 16 outputs from coil 16) through the device
// manager, beside the same two reads through libmbus directly and through libmodbus's client,
// all against one local libmodbus server. The figure is dominated by two loopback round trips,
// so the ratio says what the manager's framing, checks and locking add to them. The figures are
// medians of interleaved repetitions.
#include <halvexa/mbus.h>
#include <halvexa/modbus_manager.h>

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "peers/modbus_peer.h"

namespace {

hxtest::ModbusPeer& Peer()
{
    static hxtest::ModbusPeer peer;
    return peer;
}

void BM_ManagerPoll(benchmark::State& state)
{
    QNTR::KP9020::ModbusManager mgr;
    QNTR::KP9020::ptModbusDeviceInfo* dev = nullptr;
    if (mgr.AddDevice(&dev, "127.0.0.1", Peer().port()) != 0) {
        state.SkipWithError("AddDevice failed");
        return;
    }
    for (auto _ : state) {
        int connected = 0;
        mgr.PollingStatus(dev, &connected, 16, 16);
        if (!connected) {
            state.SkipWithError("poll failed");
            break;
        }
    }
    mgr.RemoveDevice(&dev);
}
BENCHMARK(BM_ManagerPoll)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MbusReads(benchmark::State& state)
{
    mbus h;
    mbus_init(&h);
    if (mbus_connect(&h, "127.0.0.1", static_cast<uint16_t>(Peer().port()), 0) != 0) {
        state.SkipWithError("mbus_connect failed");
        return;
    }
    uint8_t di[2], dout[2];
    for (auto _ : state) {
        if (mbus_cmd_read_coil_status(&h, 1, 0, 16, di) != 0 || mbus_cmd_read_coil_status(&h, 1, 16, 16, dout) != 0) {
            state.SkipWithError("read failed");
            break;
        }
    }
    mbus_close(&h);
}
BENCHMARK(BM_MbusReads)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LibmodbusReads(benchmark::State& state)
{
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", Peer().port());
    if (!ctx || modbus_connect(ctx) != 0) {
        state.SkipWithError("modbus_connect failed");
        if (ctx)
            modbus_free(ctx);
        return;
    }
    modbus_set_slave(ctx, 1);
    uint8_t di[16], dout[16];
    for (auto _ : state) {
        if (modbus_read_bits(ctx, 0, 16, di) != 16 || modbus_read_bits(ctx, 16, 16, dout) != 16) {
            state.SkipWithError("read failed");
            break;
        }
    }
    modbus_close(ctx);
    modbus_free(ctx);
}
BENCHMARK(BM_LibmodbusReads)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    // Loopback round trips are at the mercy of whatever else the machine runs: interleave the
    // repetitions of the three and compare their medians.
    std::vector<char*> args = benchratio::Interleaved(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchratio::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double manager = reporter.times["BM_ManagerPoll"], mbusReads = reporter.times["BM_MbusReads"],
           libmodbus = reporter.times["BM_LibmodbusReads"];
    if (manager > 0 && libmodbus > 0)
        std::fprintf(stderr, "modbus: manager poll / libmodbus reads = %.2f (libmbus reads / libmodbus = %.2f)\n",
                     manager / libmodbus, mbusReads / libmodbus);
    benchmark::Shutdown();
    return 0;
}
