// Two processes that hold one store open: when one changes the identity (rekey, import) and the
// other then writes what it had loaded, the write is refused and the store keeps the first one's
// state; the second reloads and repeats its change. The other process is this test program run
// again (exec), so that it shares nothing with this one but the files and the named mutex.
#include <unistd.h>

#include <functional>
#include <map>

#include "store_fixture.h"

using namespace sstest;

namespace {

std::string selfExe()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    return n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
}

SecrSavStoreInfo Info()
{
    SecrSavStoreInfo info{};
    info.size = sizeof info;
    std::strcpy(info.name, "station");
    std::strcpy(info.text, "text");
    std::strcpy(info.user, "ddns");
    std::strcpy(reinterpret_cast<char*>(info.secret), "ddns-pass");
    return info;
}

}  // namespace

// The other process: opens the store, adds a node of its own, and rekeys or imports (either saves).
TEST(StoreSharedChild, DISABLED_OtherProcess)
{
    const char* job = std::getenv("HX_SHARED_JOB");
    const char* identity = std::getenv("HX_SHARED_IDENTITY");
    const char* store = std::getenv("HX_SHARED_STORE");
    if (!job || !identity || !store)
        GTEST_SKIP() << "started by StoreShared.WriteAfterAnotherProcessChangedTheIdentityIsRefused";
    SecrSavOpenParam p = OpenParam(identity, store);
    SecrSavStore* s = nullptr;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &s, &p), 0);
    SecrSavNode n = Node("N_other", "other-user", "other-secret");
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &n), 0);
    if (std::strcmp(job, "rekey") == 0)
        EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Rekey, s), 0);
    else
        EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_ImportIdentity, s, job), 0);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Close, &s), 0);
}

class StoreShared : public StoreTest {
protected:
    std::string imported() const { return dir.file("imported.key"); }

    // Runs the other process with job ("rekey", or the path of an identity to import).
    void RunOtherProcess(const std::string& job)
    {
        const std::string log = logs.file("other.log");
        const std::string command = "HX_SHARED_JOB='" + job + "' HX_SHARED_IDENTITY='" + identity() +
                                    "' HX_SHARED_STORE='" + store() + "' '" + selfExe() +
                                    "' --gtest_filter=StoreSharedChild.DISABLED_OtherProcess"
                                    " --gtest_also_run_disabled_tests >'" + log + "' 2>&1";
        int status = -1;
        hxtest::RunCommand(command, &status);
        std::string out = hxtest::ReadFile(log);
        ASSERT_EQ(status, 0) << out;
        ASSERT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    }

    // What a new handle reads under the identity file at path; the store information's secret too.
    Content OpenAndRead(const std::string& path)
    {
        SecrSavOpenParam p = OpenParam(path, store());
        SecrSavStore* fresh = nullptr;
        Content got;
        EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &fresh, &p), 0) << path;
        if (!fresh)
            return got;
        EXPECT_EQ(ReadContent(fresh, got), 0);
        SecrSavStoreInfo info{};
        info.size = sizeof info;
        EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_GetStoreInfo, fresh, &info), 0);
        EXPECT_STREQ(reinterpret_cast<char*>(info.secret), "ddns-pass");
        SecrSav_DoOper(eSecrSavOper_Close, &fresh);
        return got;
    }

    hxtest::TempDir logs;
};

TEST_F(StoreShared, WriteAfterAnotherProcessChangedTheIdentityIsRefused)
{
    struct Change {
        const char* what;
        std::function<HxResult(SecrSavStore*)> apply;
        std::function<void(Content&)> expect;
    };
    const Change none{"no change", [](SecrSavStore*) { return HxResult(0); }, [](Content&) {}};
    const Change node{"changed node",
                      [](SecrSavStore* st) {
                          SecrSavNode n = Node("N_1", "nasuser", "changed");
                          return SecrSav_DoOper(eSecrSavOper_SetNode, st, &n);
                      },
                      [](Content& c) { c.nodes["N_1"] = {"nasuser", "changed"}; }};
    const Change account{"added account",
                         [](SecrSavStore* st) {
                             SecrSavAccountDesc d = Account("p1", "p1-secret");
                             return SecrSav_DoOper(eSecrSavOper_AddAccount, st, &d, kFull);
                         },
                         [](Content& c) { c.accounts["p1"] = "p1-secret"; }};
    struct Row {
        bool import;
        Change change;
    } rows[] = {{false, none}, {false, node}, {true, none}, {true, account}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.import ? "import, " : "rekey, ") + row.change.what);
        ClearFolder(dir.path());
        CreateStore();
        SecrSavAccountDesc op = Account("operator", "op-pass");
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddAccount, s, &op, kFull), 0);
        SecrSavNode n1 = Node("N_1", "nasuser", "ab");
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &n1), 0);
        SecrSavStoreInfo info = Info();
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_SetStoreInfo, s, &info), 0);
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
        Content other;
        other.accounts = {{"admin", "admin-secret"}, {"operator", "op-pass"}};
        other.nodes = {{"N_1", {"nasuser", "ab"}}, {"N_other", {"other-user", "other-secret"}}};

        if (row.import) {
            WriteNewIdentity(imported());
        }
        ASSERT_NO_FATAL_FAILURE(RunOtherProcess(row.import ? imported() : "rekey"));
        const auto files = Files(dir.path());
        // Under the old identity path and the imported one alike.
        std::vector<std::string> identities = {identity()};
        if (row.import)
            identities.push_back(imported());

        ASSERT_EQ(row.change.apply(s), 0);
        EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Rekey, s), HX_E_SECRSAV_IDCHANGED);
        EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), HX_E_SECRSAV_IDCHANGED);
        EXPECT_EQ(Files(dir.path()), files);  // nothing written
        for (const std::string& path : identities)
            EXPECT_TRUE(OpenAndRead(path).SameContent(other)) << path;

        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Reload, &s), 0);
        ASSERT_EQ(row.change.apply(s), 0);
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
        SecrSav_DoOper(eSecrSavOper_Close, &s);
        row.change.expect(other);
        for (const std::string& path : identities)
            EXPECT_TRUE(OpenAndRead(path).SameContent(other)) << path;
    }
}
