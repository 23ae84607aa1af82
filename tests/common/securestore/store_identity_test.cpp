// The identity a store opens under: one that does not open it is refused, a leftover pending
// identity that cannot be one is passed over, and a link to an identity not yet written is written
// through.
#include <filesystem>
#include <functional>
#include <map>
#include <utility>

#include "store_fixture.h"

using namespace sstest;
namespace fs = std::filesystem;

class StoreIdentity : public StoreTest {
protected:
    // A store with one node and the store information, saved and closed.
    void MakeStore()
    {
        CreateStore();
        SecrSavNode n = Node("N_1", "nasuser", "ab");
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &n), 0);
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
        SecrSav_DoOper(eSecrSavOper_Close, &s);
    }
    void ExpectSecretsRead(const SecrSavOpenParam& p)
    {
        SecrSavStore* st = nullptr;
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &st, &p), 0) << p.identityPath;
        Content got;
        EXPECT_EQ(ReadContent(st, got), 0);
        EXPECT_EQ(got.accounts, (std::map<std::string, std::string>{{"admin", "admin-secret"}}));
        EXPECT_EQ(got.nodes["N_1"], std::make_pair(std::string("nasuser"), std::string("ab")));
        SecrSav_DoOper(eSecrSavOper_Close, &st);
    }
};

// Whenever the identity given does not open the store's "server" account, open refuses it and
// writes nothing; the store still opens with its own identity.
TEST_F(StoreIdentity, OpenRefusesAnIdentityThatDoesNotOpenTheStore)
{
    const std::string copy = dir.file("copy.dat"), imported = dir.file("imported.key"),
                      wrong = dir.file("wrong.key");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string identity, store;  // refused
        std::string rightIdentity;    // opens it
    } cases[] = {
        {"an empty copy after its original was rekeyed",
         [&] {
             ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_CreateEmptyCopy, identity().c_str(), store().c_str(), copy.c_str()),
                       0);
             SecrSavOpenParam p = Param(0);
             ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &s, &p), 0);
             ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Rekey, s), 0);
             SecrSav_DoOper(eSecrSavOper_Close, &s);
         },
         identity(), copy, ""},
        {"the first identity path after an import and a later rekey",
         [&] {
             WriteNewIdentity(imported);
             SecrSavOpenParam p = Param(0);
             ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &s, &p), 0);
             ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_ImportIdentity, s, imported.c_str()), 0);
             ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Rekey, s), 0);  // writes the imported path only
             SecrSav_DoOper(eSecrSavOper_Close, &s);
         },
         identity(), store(), imported},
        {"another identity file",
         [&] {
             WriteNewIdentity(wrong);
         },
         wrong, store(), identity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearFolder(dir.path());
        ASSERT_NO_FATAL_FAILURE(MakeStore());
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        const auto before = Files(dir.path());
        SecrSavOpenParam p = OpenParam(c.identity, c.store);
        EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &s, &p), HX_E_SECRSAV_MISMATCH);
        EXPECT_EQ(s, nullptr);
        if (s)
            SecrSav_DoOper(eSecrSavOper_Close, &s);
        EXPECT_EQ(Files(dir.path()), before);
        if (!c.rightIdentity.empty())
            ExpectSecretsRead(OpenParam(c.rightIdentity, c.store));
    }
}

// A leftover pending identity of any size but an identity's is no key of anything: it goes, and
// the open goes on. One of the identity's size is judged as before (OpenSettlesAnInterruptedRekey).
TEST_F(StoreIdentity, PendingIdentityOfAnotherSizeIsRemoved)
{
    ASSERT_NO_FATAL_FAILURE(MakeStore());
    const auto before = Files(dir.path());
    for (size_t size : {0, 1, 40, 95, 97, 192, 5000}) {
        SCOPED_TRACE(size);
        WriteBytes(pending(), std::string(size, 'p'));
        ExpectSecretsRead(Param(0));
        EXPECT_FALSE(fs::exists(pending()));
        EXPECT_EQ(Files(dir.path()), before);
    }
}

// A first create through a link to a file that does not exist yet writes the file the link names,
// and the link stays, as it does for a link to an existing file.
TEST_F(StoreIdentity, CreateThroughALinkToAMissingFileWritesItsTarget)
{
    hxtest::TempDir target;
    struct Case {
        const char* what;
        bool identityLinked, storeLinked;
    } cases[] = {{"identity", true, false}, {"store", false, true}, {"both", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearFolder(dir.path());
        ClearFolder(target.path());
        // A relative link for the identity, a link to a link for the store.
        if (c.identityLinked)
            fs::create_symlink(fs::relative(target.file("id.key"), dir.path()), identity());
        if (c.storeLinked) {
            fs::create_symlink(target.file("store.dat"), target.file("store.link"));
            fs::create_symlink(target.file("store.link"), store());
        }
        CreateStore();
        SecrSavNode n = Node("N_1", "nasuser", "ab");
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &n), 0);
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
        SecrSav_DoOper(eSecrSavOper_Close, &s);
        EXPECT_EQ(fs::is_symlink(identity()), c.identityLinked);
        EXPECT_EQ(fs::is_symlink(store()), c.storeLinked);
        for (const auto& [linked, file] : {std::make_pair(c.identityLinked, target.file("id.key")),
                                           std::make_pair(c.storeLinked, target.file("store.dat"))}) {
            EXPECT_EQ(fs::is_regular_file(fs::symlink_status(file)), linked) << file;
            if (linked) {
                EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;
            }
        }
        ExpectSecretsRead(Param(0));
    }
}
