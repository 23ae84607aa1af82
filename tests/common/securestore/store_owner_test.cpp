// A store of a service account changed by root stays the service's: every file that a save, a
// rekey or an import replaces keeps its owner, group and mode.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "store_fixture.h"

using namespace sstest;

TEST_F(StoreTest, FilesOfAServiceAccountKeepTheirOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to own files as another user";
    const uid_t service = 4242;
    const gid_t group = 4243;
    CreateStore();
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);  // so that the backup exists too
    const std::string files[] = {identity(), store(), backup()};
    for (const std::string& f : files) {
        ASSERT_EQ(chown(f.c_str(), service, group), 0) << f;
        ASSERT_EQ(chmod(f.c_str(), 0640), 0) << f;
    }
    const std::string imported = dir.file("imported.key");
    WriteNewIdentity(imported);
    struct Case {
        const char* what;
        std::function<HxResult()> change;
    } cases[] = {
        {"save", [&] { return SecrSav_DoOper(eSecrSavOper_Save, s); }},
        {"rekey", [&] { return SecrSav_DoOper(eSecrSavOper_Rekey, s); }},
        {"import", [&] { return SecrSav_DoOper(eSecrSavOper_ImportIdentity, s, imported.c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string storeBefore = hxtest::ReadFile(store());
        ASSERT_EQ(c.change(), 0);
        EXPECT_NE(hxtest::ReadFile(store()), storeBefore);  // replaced, not left alone
        for (const std::string& f : files) {
            struct stat st {};
            ASSERT_EQ(stat(f.c_str(), &st), 0) << f;
            EXPECT_EQ(st.st_uid, service) << f;
            EXPECT_EQ(st.st_gid, group) << f;
            EXPECT_EQ(st.st_mode & 07777, 0640u) << f;
        }
    }
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    ASSERT_EQ(OpenExisting(&s), 0);  // the identity file was given the imported identity too
}
