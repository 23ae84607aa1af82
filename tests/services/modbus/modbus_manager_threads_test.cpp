// Several host threads driving one manager at once: polls, reads, outputs, devices coming and
// going, against a libmodbus server.
#include <gtest/gtest.h>
#include <halvexa/modbus_manager.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "peers/modbus_peer.h"
#include "peers/modbus_raw_peer.h"

using QNTR::KP9020::ModbusManager;
using QNTR::KP9020::ptModbusDeviceInfo;

TEST(ModbusManagerThreads, ConcurrentPollsOfSeveralDevices)
{
    hxtest::ModbusPeer peer;
    ModbusManager mgr;
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    std::vector<ptModbusDeviceInfo*> devices(kThreads, nullptr);
    for (auto& d : devices)
        ASSERT_EQ(mgr.AddDevice(&d, "127.0.0.1", peer.port()), 0);

    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ModbusManager mine(mgr);  // a copy shares the same devices
            for (int i = 0; i < kRounds; ++i) {
                int connected = 0;
                uint8_t bits[4];
                if (mine.PollingStatus(devices[t], &connected, 16, 16) != 0 || connected != 1)
                    ++failures;
                if (mine.GetDIStatus(devices[t], bits, 2) != 0 || mine.GetDOStatus(devices[t], bits, 2) != 0)
                    ++failures;
                if (mine.SetDO(devices[t], t + 1, (i & 1) != 0) != 0)
                    ++failures;
            }
        });
    }
    // Meanwhile devices are added and removed on another thread.
    threads.emplace_back([&] {
        for (int i = 0; i < 10; ++i) {
            ptModbusDeviceInfo* extra = nullptr;
            if (mgr.AddDevice(&extra, "127.0.0.1", peer.port()) != 0 || mgr.RemoveDevice(&extra) != 0)
                ++failures;
        }
    });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    for (auto& d : devices)
        EXPECT_EQ(mgr.RemoveDevice(&d), 0);
}

// Two host threads poll two devices at once: one answers every read, the other answers every read
// for another unit. Each poll reports how it went itself, however the two interleave: the
// manager's flag, which the other poll sets meanwhile, is not what its caller is told.
TEST(ModbusManagerThreads, EachPollReportsItsOwnOutcome)
{
    hxtest::ModbusPeer good;
    hxtest::RawModbusPeer bad([](const std::string& req, int) {
        // Bytes after the answer, so that no wait for leftovers slows the failing polls down.
        return hxtest::RawAnswer{hxtest::ModbusFrame(req, std::string("\x02\x01\x02\x00\x00", 5)) +
                                 std::string(11, '\0')};
    });
    ModbusManager mgr;
    ptModbusDeviceInfo* goodDev = nullptr;
    ptModbusDeviceInfo* badDev = nullptr;
    ASSERT_EQ(mgr.AddDevice(&goodDev, "127.0.0.1", good.port()), 0);
    ASSERT_EQ(mgr.AddDevice(&badDev, "127.0.0.1", bad.port()), 0);
    constexpr int kRounds = 1000;
    std::atomic<int> wrong{0};
    auto polls = [&](ptModbusDeviceInfo* dev, int expected) {
        for (int i = 0; i < kRounds; ++i) {
            int connected = -1;
            if (mgr.PollingStatus(dev, &connected, 16, 16) != 0 || connected != expected)
                ++wrong;
        }
    };
    std::thread goodPolls(polls, goodDev, 1);
    std::thread badPolls(polls, badDev, 0);
    goodPolls.join();
    badPolls.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(mgr.RemoveDevice(&goodDev), 0);
    EXPECT_EQ(mgr.RemoveDevice(&badDev), 0);
}
