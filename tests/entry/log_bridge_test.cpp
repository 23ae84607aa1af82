/*
 * Checks how the module's log channels reach the host, with a FakeHost that records what arrives
 * through the slots of its function table. Halvexa_LogInit registers the channels and gets a
 * module id for each from the host. After that an HX_LOG call first asks the host's filter and
 * goes on to the writer only if the answer is 0. The channels are globals that outlast a test, so
 * what one init leaves behind is still there for the next test unless it is reset.
 */
#include <gtest/gtest.h>

#include "common/log/log_channel.h"
#include "core/reboot_channel.h"
#include "services/modbus/modbus_log.h"
#include "services/storage/nas_log.h"
#include "support/test_support.h"

using hxtest::FakeHost;

namespace {
// A table with every slot null, for detaching the channels; it is static, so it outlives all
// tests.
HostServiceTable g_detached{};

class LogBridge : public ::testing::Test {
protected:
    // Points the global channels away from host, which is destroyed right after this.
    void TearDown() override { Halvexa_LogInit(&g_detached); }
    FakeHost host;
};

const char* const kChannels[] = {"Halvexa", "NASConnManager", "ScheduleReboot", "ModbusManager"};
}  // namespace

TEST_F(LogBridge, RegistersFourChannelsInOrderWithKind19)
{
    EXPECT_EQ(Halvexa_LogInit(&host.table), 0);
    ASSERT_EQ(host.registrations.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(host.registrations[i].name, kChannels[i]);
        EXPECT_EQ(host.registrations[i].kind, 19);
        EXPECT_EQ(host.registrations[i].context, &host);
    }
    // The ids follow the order of registration, so the four channels get 1 to 4.
    EXPECT_EQ(g_logHalvexa.moduleId, 1u);
    EXPECT_EQ(g_logModbusManager.moduleId, 4u);
}

TEST_F(LogBridge, FilterZeroWritesTheUnformattedFormatWithItsArguments)
{
    Halvexa_LogInit(&host.table);
    static const char* const kFormat = "MainDB_GetNASServerInfoFirst() failed:%x";
    // Has to stay directly above the HX_LOG line, whose number it predicts.
    int line = __LINE__ + 1;
    HX_LOG(g_logNASConnManager, HX_LOG_FAILURE, kFormat, 0x80540001u);

    ASSERT_EQ(host.filtered.size(), 1u);
    // Module id in the upper part, level in the low byte: channel 2 at level 2 gives 514.
    EXPECT_EQ(host.filtered[0].code, (2u << 8) | 2u);
    EXPECT_EQ(host.filtered[0].reserved, 0);
    EXPECT_EQ(host.filtered[0].file, __FILE__);
    EXPECT_EQ(host.filtered[0].line, line);
    ASSERT_EQ(host.written.size(), 1u);
    EXPECT_EQ(host.written[0].format, kFormat);
    EXPECT_EQ(host.written[0].text, "MainDB_GetNASServerInfoFirst() failed:80540001");
}

TEST_F(LogBridge, NonZeroFilterDropsEverything)
{
    Halvexa_LogInit(&host.table);
    for (int32_t answer : {1, -1, 7}) {
        host.filterResult = answer;
        HX_LOG(g_logHalvexa, HX_LOG_NOTICE, "dropped %d", answer);
    }
    // The filter is asked for every call, and 1, -1 and 7 all mean no.
    EXPECT_EQ(host.filtered.size(), 3u);
    EXPECT_TRUE(host.written.empty());
}

TEST_F(LogBridge, NullContextRegistersButNeverFiltersOrWrites)
{
    host.table.loggerContext = nullptr;
    // With a null context the slots cannot find the FakeHost; count through a static instead.
    static int registrations;
    registrations = 0;
    // The slots are plain function pointers, so these lambdas cannot capture anything.
    host.table.RegisterLogModule = [](void* ctx, int, const char*, uint32_t*) {
        EXPECT_EQ(ctx, nullptr);
        ++registrations;
        return 0;
    };
    host.table.IsLogEnabled = [](void*, uint32_t, int, const char*, int) -> int32_t {
        ADD_FAILURE() << "filter called with a null context";
        return 0;
    };
    Halvexa_LogInit(&host.table);
    EXPECT_EQ(registrations, 4);
    HX_LOG(g_logHalvexa, HX_LOG_FAILURE, "never %s", "seen");
}

TEST_F(LogBridge, NullRegistrationSlotKeepsModuleIdZero)
{
    // An earlier test may have left an id here; with 0 the code below is the bare level, 3.
    g_logScheduleReboot.moduleId = 0;
    host.table.RegisterLogModule = nullptr;
    Halvexa_LogInit(&host.table);
    EXPECT_TRUE(host.registrations.empty());
    HX_LOG(g_logScheduleReboot, HX_LOG_STATE, "state");
    ASSERT_EQ(host.filtered.size(), 1u);
    EXPECT_EQ(host.filtered[0].code, 3u);
    EXPECT_EQ(host.written.size(), 1u);
}

TEST_F(LogBridge, NullFilterOrWriteSlotDropsSilently)
{
    Halvexa_LogInit(&host.table);
    // Changed after the init and still effective: the channels read the host's table at each call
    // and keep no copy of its slots.
    host.table.WriteLog = nullptr;
    HX_LOG(g_logHalvexa, HX_LOG_FAILURE, "no writer");
    EXPECT_EQ(host.filtered.size(), 1u);
    host.table.IsLogEnabled = nullptr;
    HX_LOG(g_logHalvexa, HX_LOG_FAILURE, "no filter");
    EXPECT_EQ(host.filtered.size(), 1u);
    EXPECT_TRUE(host.written.empty());
}

TEST_F(LogBridge, SecondInitRegistersAgainAndReplacesTheTable)
{
    Halvexa_LogInit(&host.table);
    FakeHost other;
    // The new host hands out 10 to 13, so the last channel, ModbusManager, gets 13 and its code is
    // 13 * 256 + 4 = 3332.
    other.nextModuleId = 10;
    Halvexa_LogInit(&other.table);
    EXPECT_EQ(other.registrations.size(), 4u);
    EXPECT_EQ(g_logHalvexa.moduleId, 10u);
    HX_LOG(g_logModbusManager, HX_LOG_NOTICE, "to the new host");
    EXPECT_TRUE(host.written.empty());
    ASSERT_EQ(other.filtered.size(), 1u);
    EXPECT_EQ(other.filtered[0].code, (13u << 8) | 4u);
}

TEST(ModuleEntry, MainReturnsZeroAndNullTableIsHarmless)
{
    EXPECT_EQ(Halvexa_Main(), 0);
    EXPECT_EQ(Halvexa_LogInit(nullptr), 0);
    EXPECT_EQ(Halvexa_Main(), 0);
}

TEST(ModuleEntry, NothingIsLoggedBeforeInit)
{
    LogChannel fresh = {nullptr, 0, "Fresh"};
    HX_LOG(fresh, HX_LOG_FAILURE, "before init");  // must not crash or reach anyone
    SUCCEED();
}
