// A scratch station for the network-share manager: a main database with table NASServer, a
// share map whose shares are folders of the test, and a secure store that answers from a table.
#pragma once

#include <halvexa/maindb.h>
#include <halvexa/maindb_nasserver.h>
#include <halvexa/nas.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace nastest {

// Log-ons by node name, and the node names asked for.
struct FakeSecureStore {
    struct Logon {
        std::string user, secret;
    };
    std::mutex lock;
    std::map<std::string, Logon> nodes;
    std::vector<std::string> asked;
    int32_t failWith = 0;  // nonzero: every read answers this

    static int32_t Operation(uint32_t operation, ...);
};

// Paths the reconnect callback was told about.
struct Reconnects {
    std::mutex lock;
    std::vector<std::string> paths;
    static int32_t Callback(void* context, const char* path);
    size_t Count();
};

class NasStationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A row of NASServer; returns its id.
    int32_t AddServer(const std::string& host, const std::string& domain = "", int count = 0, int invalid = 0);
    int32_t CountOf(int32_t id);
    // Maps \\server\share to a new folder of the test, which exists when reachable is true.
    std::string AddShare(const std::string& server, const std::string& share, bool reachable = true);
    // The folder of a mapped share.
    std::string Folder(const std::string& server, const std::string& share) const;

    hxtest::EtcDir etc;
    hxtest::TempDir work;
    MainDB* db = nullptr;
    FakeSecureStore store;
    Reconnects reconnects;
    std::string sharesConf;
    std::string oldCwd;
};

}  // namespace nastest
