#include <atomic>
#include <thread>

#include "store_fixture.h"

using namespace sstest;

// One handle shared by a thread that changes and saves it and one that reads and reloads it:
// every read sees a whole node, and neither waits on the other for good.
TEST_F(StoreTest, ThreadsShareOneHandle)
{
    CreateStore();
    SecrSavNode first = Node("N_0", "u", "secret-0");
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &first), 0);
    std::atomic<int> bad{0};
    std::thread writer([&] {
        for (int i = 1; i < 30; ++i) {
            std::string secret = "secret-" + std::to_string(i);
            SecrSavNode n = Node("N_0", "u", secret);
            bad += SecrSav_DoOper(eSecrSavOper_SetNode, s, &n) != 0;
            bad += SecrSav_DoOper(eSecrSavOper_Save, s) != 0;
        }
    });
    for (int i = 0; i < 30; ++i) {
        SecrSavNode got{};
        got.size = sizeof got;
        bad += SecrSav_DoOper(eSecrSavOper_GetNode, s, "N_0", &got) != 0;
        bad += std::strncmp(reinterpret_cast<char*>(got.secret), "secret-", 7) != 0;
        uint8_t key[32];
        bad += SecrSav_DoOper(eSecrSavOper_GetSealedMasterKey, s, key, 32u) != 0;
    }
    writer.join();
    EXPECT_EQ(bad.load(), 0);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Reload, &s), 0);
    SecrSavNode got{};
    got.size = sizeof got;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetNode, s, "N_0", &got), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(got.secret), "secret-29");
}
