#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <halvexa/crypto.h>

#include "store_fixture.h"

using namespace sstest;

namespace {

// Fills a store with one of everything it keeps.
void fill(SecrSavStore* s)
{
    SecrSavAccountDesc op = Account("operator", "op-pass");
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddAccount, s, &op, kFull), 0);
    SecrSavNode n1 = Node("N_1", "nasuser", "ab");
    SecrSavNode n2 = Node("C_7", "cam", std::string(64, 'z'));
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &n1), 0);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &n2), 0);
    SecrSavStoreInfo info{};
    info.size = sizeof info;
    std::strcpy(info.name, "station");
    std::strcpy(info.text, std::string(200, 't').c_str());
    std::strcpy(info.user, "ddns");
    std::strcpy(reinterpret_cast<char*>(info.secret), "ddns-pass");
    info.number = 8080;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_SetStoreInfo, s, &info), 0);
    SecrSavRecord a = Record("rec-a", 1), b = Record("rec-b", 2);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddRecordA, s, &a), 0);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddRecordB, s, &b), 0);
}

void expectFilled(SecrSavStore* s)
{
    uint32_t count = 0;
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_GetAccountCount, s, &count), 0);
    EXPECT_EQ(count, 3u);  // server, admin, operator
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_CheckAccountSecret, s, "operator", "op-pass", 7u), 0);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_CheckAccountSecret, s, "admin", "admin-secret", 12u), 0);
    SecrSavNode n{};
    n.size = sizeof n;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetNode, s, "N_1", &n), 0);
    EXPECT_STREQ(n.user, "nasuser");
    EXPECT_EQ(n.secretLen, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(n.secret), 2), "ab");
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetNode, s, "C_7", &n), 0);
    EXPECT_EQ(n.secretLen, 64u);
    SecrSavStoreInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetStoreInfo, s, &info), 0);
    EXPECT_EQ(info.number, 8080);
    EXPECT_EQ(std::string(info.text), std::string(200, 't'));
    EXPECT_STREQ(reinterpret_cast<char*>(info.secret), "ddns-pass");
    EXPECT_EQ(info.secretLen, 9u);
    SecrSavRecord got{};
    got.size = sizeof got;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetRecordB, s, "rec-b", &got), 0);
    SecrSavRecord want = Record("rec-b", 2);
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_GetRecordA, s, "rec-b", &got), HX_E_SECRSAV_NORECORD);
    SecrSavRights rights{};
    rights.size = sizeof rights;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetAccountRights, s, "operator", &rights), 0);
    EXPECT_EQ(rights.level, 255u);
    EXPECT_EQ(rights.blobLen, 16u);
}

std::string unmasked(const std::string& file)
{
    std::string b = file;
    for (size_t i = 3; i < b.size(); ++i)
        b[i] = static_cast<char>(b[i] ^ b[2]);
    return b;
}

}  // namespace

TEST_F(StoreTest, RoundTripThroughSaveAndLoad)
{
    CreateStore();
    fill(s);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Close, &s), 0);
    EXPECT_EQ(s, nullptr);
    ASSERT_EQ(OpenExisting(&s), 0);
    expectFilled(s);
    std::string file = hxtest::ReadFile(store());
    EXPECT_EQ(file, hxtest::ReadFile(backup()));
    EXPECT_EQ(file.substr(0, 2), std::string("\x01\x01", 2));
    EXPECT_GE(static_cast<uint8_t>(file[2]), 1);
    EXPECT_LE(static_cast<uint8_t>(file[2]), 254);
    std::string plain = unmasked(file);
    EXPECT_NE(plain.find(std::string("\x0f\x81\xc8", 3) + std::string(200, 't')), std::string::npos);
    EXPECT_NE(plain.find(std::string("\x10\x02\x90\x1f", 4)), std::string::npos);  // 8080 in two bytes
    EXPECT_EQ(plain.find("op-pass"), std::string::npos);  // secrets only enciphered
    struct stat st;
    ASSERT_EQ(stat(identity().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_size, 96);
}

TEST_F(StoreTest, DamagedStoreFileFallsBackToTheBackup)
{
    CreateStore();
    fill(s);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Close, &s), 0);
    const std::string good = hxtest::ReadFile(store());
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"version 2", "\x02" + good.substr(1)},
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"garbage", std::string(good.size(), '\x01')},
    };
    for (const auto& c : cases) {
        WriteBytes(store(), c.bytes);
        ASSERT_EQ(OpenExisting(&s), 0) << c.what;
        expectFilled(s);
        SecrSav_DoOper(eSecrSavOper_Close, &s);
        EXPECT_EQ(hxtest::ReadFile(store()), good) << c.what;  // the backup replaced it
    }
    std::filesystem::remove(store());
    ASSERT_EQ(OpenExisting(&s), 0);
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    EXPECT_EQ(hxtest::ReadFile(store()), good);

    WriteBytes(store(), "\x02");
    WriteBytes(backup(), good.substr(0, 40));
    EXPECT_NE(OpenExisting(&s), 0);
    EXPECT_EQ(s, nullptr);
    std::filesystem::remove(identity());
    EXPECT_EQ(OpenExisting(&s), HX_E_SECRSAV_MISSING);
    EXPECT_EQ(s, nullptr);
}

TEST_F(StoreTest, SaveWithoutAccountsKeepsTheLastGoodStore)
{
    CreateStore();
    const std::string good = hxtest::ReadFile(store());
    for (const char* name : {"server", "admin"})
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_DeleteAccount, s, name), 0);
    WriteBytes(store(), "damaged");
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), HX_E_SECRSAV_NOTHINGTOSAVE);
    EXPECT_EQ(hxtest::ReadFile(store()), good);  // the readable backup came back
}

TEST_F(StoreTest, RekeyImportAndEmptyCopyKeepSecretsReadable)
{
    CreateStore();
    fill(s);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
    uint8_t before[32], after[32];
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetSealedMasterKey, s, before, 32u), 0);
    const std::string oldIdentity = hxtest::ReadFile(identity());
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Rekey, s), 0);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetSealedMasterKey, s, after, 32u), 0);
    EXPECT_NE(std::memcmp(before, after, 32), 0);
    EXPECT_NE(hxtest::ReadFile(identity()), oldIdentity);
    expectFilled(s);
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    ASSERT_EQ(OpenExisting(&s), 0);
    expectFilled(s);

    // An identity of another store becomes this one's.
    hxtest::TempDir other;
    std::string otherId = other.file("other.key");
    std::filesystem::copy_file(identity(), otherId);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_ImportIdentity, s, otherId.c_str()), 0);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_ImportIdentity, s, ""), HX_E_INVALIDARG);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_ImportIdentity, s, other.file("none").c_str()), HX_E_SECRSAV_MISSING);
    expectFilled(s);
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    std::filesystem::copy_file(otherId, identity(), std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(OpenExisting(&s), 0);
    expectFilled(s);
    SecrSav_DoOper(eSecrSavOper_Close, &s);

    std::string copy = dir.file("copy.dat");
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_CreateEmptyCopy, identity().c_str(), store().c_str(), copy.c_str()), 0);
    SecrSavOpenParam p = Param(0);
    std::strcpy(p.storePath, copy.c_str());
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &s, &p), 0);
    uint32_t accounts = 9, nodes = 9;
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_GetAccountCount, s, &accounts), 0);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_GetNodeCount, s, &nodes), 0);
    EXPECT_EQ(accounts, 1u);
    EXPECT_EQ(nodes, 0u);
    SecrSavStoreInfo info{};
    info.size = sizeof info;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetStoreInfo, s, &info), 0);  // kept, and still opens
    EXPECT_EQ(info.number, 8080);
    EXPECT_STREQ(reinterpret_cast<char*>(info.secret), "ddns-pass");
    uint8_t copyKey[32];
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetSealedMasterKey, s, copyKey, 32u), 0);
    SecrSavStore* original = nullptr;
    ASSERT_EQ(OpenExisting(&original), 0);
    uint8_t originalKey[32];
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetSealedMasterKey, original, originalKey, 32u), 0);
    EXPECT_EQ(std::memcmp(copyKey, originalKey, 32), 0);  // same identity and master key
    SecrSav_DoOper(eSecrSavOper_Close, &original);
}

TEST_F(StoreTest, ReloadSeesAnotherHandlesSave)
{
    CreateStore();
    SecrSavStore* other = nullptr;
    ASSERT_EQ(OpenExisting(&other), 0);
    SecrSavNode n = Node("N_9", "u", "pw");
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, other, &n), 0);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, other), 0);
    SecrSav_DoOper(eSecrSavOper_Close, &other);
    SecrSavNode got{};
    got.size = sizeof got;
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_GetNode, s, "N_9", &got), HX_E_SECRSAV_NONODE);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Reload, &s), 0);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetNode, s, "N_9", &got), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(got.secret), "pw");
    std::filesystem::remove(store());
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Reload, &s), HX_E_SECRSAV_MISSING);
    EXPECT_EQ(s, nullptr);  // closed
}

// A change of identity whose save fails changes nothing: neither the files nor the open store.
TEST_F(StoreTest, IdentityChangeWithAFailedSaveKeepsTheOldStore)
{
    hxtest::TempDir other;
    const std::string imported = other.file("imported.key");
    struct Case {
        const char* what;
        std::function<HxResult(SecrSavStore*)> change;
    } cases[] = {
        {"rekey", [](SecrSavStore* st) { return SecrSav_DoOper(eSecrSavOper_Rekey, st); }},
        {"import", [&](SecrSavStore* st) { return SecrSav_DoOper(eSecrSavOper_ImportIdentity, st, imported.c_str()); }},
        {"create over the store",
         [](SecrSavStore* st) {
             SecrSavAccountDesc first = Account("fresh", "fresh-secret");
             return SecrSav_DoOper(eSecrSavOper_Create, st, &first);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CreateStore();
        fill(s);
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
        WriteBytes(imported, std::string(96, 'i'));
        const std::string identityBefore = hxtest::ReadFile(identity());
        const std::string storeBefore = hxtest::ReadFile(store());
        std::filesystem::remove(backup());
        std::filesystem::create_directory(backup());  // the save cannot write its backup
        EXPECT_NE(c.change(s), 0);
        expectFilled(s);  // the open store kept its content and keys
        EXPECT_EQ(hxtest::ReadFile(identity()), identityBefore);
        EXPECT_EQ(hxtest::ReadFile(store()), storeBefore);
        EXPECT_FALSE(std::filesystem::exists(pending()));
        std::filesystem::remove(backup());
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);  // still sealed under the old identity
        SecrSav_DoOper(eSecrSavOper_Close, &s);
        ASSERT_EQ(OpenExisting(&s), 0);
        expectFilled(s);
        SecrSav_DoOper(eSecrSavOper_Close, &s);
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(e.path());
    }
}

// A rekey interrupted at each step between its writes: open finishes it when the store file
// already holds the new keys and undoes it otherwise, and the secrets read either way.
TEST_F(StoreTest, OpenSettlesAnInterruptedRekey)
{
    CreateStore();
    fill(s);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
    const std::string oldId = hxtest::ReadFile(identity()), oldStore = hxtest::ReadFile(store());
    // An empty copy shares the identity file but not the change: opening it first must leave the
    // original's pending identity alone.
    const std::string copy = dir.file("copy.dat");
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_CreateEmptyCopy, identity().c_str(), store().c_str(), copy.c_str()), 0);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Rekey, s), 0);
    const std::string newId = hxtest::ReadFile(identity()), newStore = hxtest::ReadFile(store());
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    ASSERT_NE(oldId, newId);
    const std::string none = "\x01missing";
    struct Case {
        const char* what;
        std::string identity, pending, store, backup;
        std::string identityAfter;
    } cases[] = {
        {"pending written", oldId, newId, oldStore, oldStore, oldId},
        {"backup written", oldId, newId, oldStore, newStore, oldId},
        {"store replaced", oldId, newId, newStore, newStore, newId},
        {"store replaced, backup damaged", oldId, newId, newStore, "damaged", newId},
        {"store damaged, backup new", oldId, newId, "damaged", newStore, newId},
        {"store damaged, backup old", oldId, newId, "damaged", oldStore, oldId},
        {"first create, store replaced", none, newId, newStore, newStore, newId},
        {"done", newId, none, newStore, newStore, newId},
    };
    for (const auto& c : cases) {
        for (bool copyFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (copyFirst ? ", the copy opened first" : ""));
            const std::pair<std::string, const std::string*> files[] = {
                {identity(), &c.identity}, {pending(), &c.pending}, {store(), &c.store}, {backup(), &c.backup}};
            for (const auto& [path, bytes] : files) {
                std::filesystem::remove(path);
                if (*bytes != none)
                    WriteBytes(path, *bytes);
            }
            if (copyFirst && c.identity != none) {
                SecrSavOpenParam p = Param(0);
                std::strcpy(p.storePath, copy.c_str());
                SecrSavStore* other = nullptr;
                // The copy is sealed under the old identity: once the rekey is done it no longer
                // opens with the identity file, and says so.
                EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &other, &p),
                          c.identity == oldId ? 0 : HX_E_SECRSAV_MISMATCH);
                SecrSav_DoOper(eSecrSavOper_Close, &other);
                EXPECT_EQ(std::filesystem::exists(pending()), c.pending != none);
                EXPECT_EQ(hxtest::ReadFile(identity()), c.identity);
            }
            ASSERT_EQ(OpenExisting(&s), 0);
            expectFilled(s);
            SecrSav_DoOper(eSecrSavOper_Close, &s);
            EXPECT_EQ(hxtest::ReadFile(identity()), c.identityAfter);
            EXPECT_FALSE(std::filesystem::exists(pending()));
            ASSERT_EQ(OpenExisting(&s), 0);  // and again, now that nothing is pending
            expectFilled(s);
            SecrSav_DoOper(eSecrSavOper_Close, &s);
        }
    }
}

// A pending identity that nothing was saved under goes; one beside a store that cannot be read
// stays, since it may be the only key to that store.
TEST_F(StoreTest, PendingIdentityOfAStoreThatCannotBeReadStays)
{
    CreateStore();
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    WriteBytes(pending(), std::string(96, 'p'));
    WriteBytes(store(), "damaged");
    WriteBytes(backup(), "damaged");
    EXPECT_NE(OpenExisting(&s), 0);
    EXPECT_TRUE(std::filesystem::exists(pending()));
    std::filesystem::remove(store());
    std::filesystem::remove(backup());
    EXPECT_EQ(OpenExisting(&s), HX_E_SECRSAV_MISSING);
    EXPECT_FALSE(std::filesystem::exists(pending()));
}

// A first create killed while it wrote its backup leaves a pending identity and nothing that it
// opens: no identity file, no store file, a backup empty or cut. That identity is the key of no
// store, and the next create goes ahead.
TEST_F(StoreTest, FirstCreateKilledInItsBackupDoesNotBlockTheNext)
{
    CreateStore();
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    const std::string id = hxtest::ReadFile(identity()), good = hxtest::ReadFile(backup());
    const std::string none = "\x01missing";
    struct Case {
        const char* what;
        std::string backup;
    } cases[] = {
        {"no backup yet", none},
        {"backup empty", ""},
        {"backup cut", good.substr(0, good.size() / 2)},
        {"backup zeros", std::string(4096, '\0')},
        {"backup not yet trimmed", good + std::string(4096 - good.size() % 4096, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            std::filesystem::remove_all(e.path());
        WriteBytes(pending(), id);
        if (c.backup != none)
            WriteBytes(backup(), c.backup);
        SecrSavOpenParam p = Param(SECRSAV_MODE_CREATE);
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &s, &p), 0);
        SecrSavNode n = Node("N_1", "nasuser", "ab");
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &n), 0);
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
        SecrSav_DoOper(eSecrSavOper_Close, &s);
        EXPECT_FALSE(std::filesystem::exists(pending()));
        ASSERT_EQ(OpenExisting(&s), 0);
        EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_CheckAccountSecret, s, "admin", "admin-secret", 12u), 0);
        SecrSavNode got{};
        got.size = sizeof got;
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetNode, s, "N_1", &got), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(got.secret), got.secretLen), "ab");
        SecrSav_DoOper(eSecrSavOper_Close, &s);
    }
}

// The store's own pending file is no identity to import, however its path is written: the
// import would settle it away and leave the store keyed by a file that is gone.
TEST_F(StoreTest, ImportOfTheStoresPendingFileIsRefused)
{
    CreateStore();
    fill(s);
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
    const std::string identityBefore = hxtest::ReadFile(identity());
    std::string caller(96, '\0');  // an identity as a store makes one
    ASSERT_EQ(Crypto_DoOper(eCryptoOper_MakeNoise, caller.data(), 32u), 0);
    hxtest::TempDir other;
    const std::string link = other.file("link.key");
    std::filesystem::create_symlink(pending(), link);
    std::string backslashed = pending();
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    const std::string dotted = dir.path() + "/./" + std::filesystem::path(pending()).filename().string();
    const std::string spellings[] = {pending(), backslashed, dotted, link};
    for (const std::string& path : spellings) {
        SCOPED_TRACE(path);
        WriteBytes(pending(), caller);
        EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_ImportIdentity, s, path.c_str()), HX_E_INVALIDARG);
        EXPECT_EQ(hxtest::ReadFile(pending()), caller);
        EXPECT_EQ(hxtest::ReadFile(identity()), identityBefore);
        expectFilled(s);
    }
    std::filesystem::remove(pending());
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    ASSERT_EQ(OpenExisting(&s), 0);
    expectFilled(s);
}
