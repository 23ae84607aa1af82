// The reference host's nas command on a scratch station: a share server with its log-on in a
// real secure store, a local folder, and a share that cannot be reached.
#include <halvexa/securestore.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "nas_station.h"

namespace nastest {
namespace {

// Writes a secure store to disk through the library, then runs the host program as a process of
// its own, so the test judges it by its output, its exit status and the use count left in the
// database.
class NasHostTest : public NasStationTest {
protected:
    // A secure store holding these nodes (name, user, secret).
    void WriteStore(const std::vector<std::array<std::string, 3>>& nodes)
    {
        // Zeroed first: copying at most one byte less than the field then leaves a terminator at
        // the end of each path.
        SecrSavOpenParam p{};
        p.size = sizeof p;
        p.version = 1;
        std::strncpy(p.identityPath, work.file("identity.key").c_str(), sizeof p.identityPath - 1);
        std::strncpy(p.storePath, work.file("store.dat").c_str(), sizeof p.storePath - 1);
        p.mode = SECRSAV_MODE_CREATE;
        p.initialAccount.size = sizeof p.initialAccount;
        std::strcpy(p.initialAccount.name, "admin");
        std::memcpy(p.initialAccount.secret, "admin-secret", 12);
        p.initialAccount.secretLen = 12;
        SecrSavStore* s = nullptr;
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &s, &p), 0);
        for (const auto& node : nodes) {
            // A new zeroed node per entry, so that a shorter name or secret keeps no bytes of the
            // entry before it.
            SecrSavNode n{};
            n.size = sizeof n;
            std::strncpy(n.name, node[0].c_str(), sizeof n.name - 1);
            std::strncpy(n.user, node[1].c_str(), sizeof n.user - 1);
            std::memcpy(n.secret, node[2].data(), std::min(node[2].size(), sizeof n.secret));
            EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &n), 0);
        }
        // The nodes are saved before closing because the host process opens the store from its
        // file.
        EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
        SecrSav_DoOper(eSecrSavOper_Close, &s);
    }
    std::string Host(const std::string& args, int* status)
    {
        // The arguments go through a shell, so callers put paths in single quotes, which keep the
        // backslashes as they are. Standard error is merged into the returned text, so log lines
        // can be searched too.
        return hxtest::RunCommand("cd '" + work.path() + "' && " + HALVEXA_HOST_EXE + " --log-level 3 nas --identity '" +
                                      work.file("identity.key") + "' --store '" + work.file("store.dat") + "' " +
                                      args + " 2>&1",
                                  status);
    }
};

TEST_F(NasHostTest, ConnectsRetriesAndDisconnects)
{
    AddShare("nas1", "rec");
    AddShare("nas2", "vid", false);
    // Maps the drive to a scratch folder: D:\rec becomes d/rec under the work folder, which the
    // next line creates by writing a file into it.
    etc.write("drives.conf", "D: = " + work.file("d") + "\n");
    work.write("d/rec/.keep", "");  // a local recording path is a folder that exists
    int32_t id = AddServer("nas1", "CORP");
    int32_t unreachable = AddServer("nas2");
    // The store's node for a server is named after its row: id 1 is looked up as N_1.
    WriteStore({{"N_" + std::to_string(id), "ivan", "s3cret-pw"}, {"N_" + std::to_string(unreachable), "ivan", "pw2"}});

    int status = -1;
    std::string out = Host("--wait 1 '\\\\nas1\\rec\\cam1' 'D:\\rec' '\\\\nas2\\vid\\cam'", &status);
    EXPECT_EQ(status, 1) << out;  // nas2 never came back
    // Each text may stand anywhere in the output, so their order is not checked.
    for (const char* line : {"connect \\\\nas1\\rec\\cam1: 0x00000000 done\n",
                             "connect D:\\rec: 0x004c0000 no row (no share server: a local folder)\n",
                             "connect \\\\nas2\\vid\\cam: 0xffffffff failed (or nothing found)\n", "disconnect \\\\nas1\\rec\\cam1: 0x00000000 done\n",
                             "disconnect D:\\rec: 0x00000000 done\n", "WNetCancelConnection(): remote:\\\\nas1, 0",
                             "AddNASConnection path:\\\\nas2\\vid\\cam failed:FFFFFFFF"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    // A path that was not connected is not disconnected either, though the local folder is.
    EXPECT_EQ(out.find("disconnect \\\\nas2"), std::string::npos) << out;
    EXPECT_EQ(out.find("s3cret-pw"), std::string::npos) << out;
    // Connecting raised the count from 0 to 1 and disconnecting took it back.
    EXPECT_EQ(CountOf(id), 0);

    // Without paths the command explains itself.
    Host("", &status);
    // Status 2 means a wrong call, as opposed to 1 for a path that failed above.
    EXPECT_EQ(status, 2);
}

}  // namespace
}  // namespace nastest
