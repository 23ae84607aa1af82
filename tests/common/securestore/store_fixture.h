// A store in a scratch folder, and small builders of the records the operations take.
#pragma once

#include <gtest/gtest.h>

#include <halvexa/crypto.h>
#include <halvexa/securestore.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

namespace sstest {

inline SecrSavAccountDesc Account(const char* name, const std::string& secret)
{
    SecrSavAccountDesc d{};
    d.size = sizeof d;
    std::strncpy(d.name, name, sizeof d.name - 1);
    std::memcpy(d.secret, secret.data(), secret.size());
    d.secretLen = static_cast<uint32_t>(secret.size());
    return d;
}

inline SecrSavNode Node(const char* name, const char* user, const std::string& secret)
{
    SecrSavNode n{};
    n.size = sizeof n;
    std::strncpy(n.name, name, sizeof n.name - 1);
    std::strncpy(n.user, user, sizeof n.user - 1);
    std::memcpy(n.secret, secret.data(), secret.size());
    return n;
}

inline SecrSavRecord Record(const char* name, uint32_t seed)
{
    SecrSavRecord r{};
    r.size = sizeof r;
    std::strncpy(r.name, name, sizeof r.name - 1);
    uint32_t* words = &r.v35;
    for (int i = 0; i < 27; ++i)
        words[i] = seed * 1000 + i + 1;  // required ones must be non-zero in length only, all set here
    std::memcpy(r.s40, "sixteen-chars-ok", 16);
    std::memset(r.s72, 'L', 256);
    std::strncpy(r.s81, "last", sizeof r.s81 - 1);
    return r;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A new identity at path, as a store makes one (on another machine, say).
inline void WriteNewIdentity(const std::string& path)
{
    std::string bytes(96, '\0');
    ASSERT_EQ(Crypto_DoOper(eCryptoOper_MakeNoise, bytes.data(), 32u), 0);
    WriteBytes(path, bytes);
}

// The open record of the store at store keyed by identity; a create makes "admin" its account.
inline SecrSavOpenParam OpenParam(const std::string& identity, const std::string& store, uint32_t mode = 0)
{
    SecrSavOpenParam p{};
    p.size = sizeof p;
    p.version = 1;
    std::strncpy(p.identityPath, identity.c_str(), sizeof p.identityPath - 1);
    std::strncpy(p.storePath, store.c_str(), sizeof p.storePath - 1);
    p.mode = mode;
    p.initialAccount = Account("admin", "admin-secret");
    return p;
}

inline const uint8_t kFull[16] = {0x00, 0x0E, 0x01, 0x01, 0xFF, 0x02, 0x01, 0x00,
                                  0x03, 0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// What a store gives back to its callers: every account but "server" with its secret, every node
// with its user and secret.
struct Content {
    std::map<std::string, std::string> accounts;
    std::map<std::string, std::pair<std::string, std::string>> nodes;  // name -> user, secret
    bool SameContent(const Content& o) const { return accounts == o.accounts && nodes == o.nodes; }
};

inline std::string SecretText(const uint8_t* secret)
{
    const char* p = reinterpret_cast<const char*>(secret);
    return std::string(p, strnlen(p, 64));
}

// Adds what the open store s holds to out, every secret deciphered.
inline HxResult ReadContent(SecrSavStore* s, Content& out)
{
    uint32_t accounts = 0, nodes = 0;
    HxResult rc = SecrSav_DoOper(eSecrSavOper_GetAccountCount, s, &accounts);
    if (rc == 0)
        rc = SecrSav_DoOper(eSecrSavOper_GetNodeCount, s, &nodes);
    std::vector<SecrSavAccountDesc> a(accounts);
    std::vector<SecrSavNode> n(nodes);
    for (auto& d : a)
        d.size = sizeof d;
    for (auto& d : n)
        d.size = sizeof d;
    if (rc == 0 && accounts)
        rc = SecrSav_DoOper(eSecrSavOper_ListAccounts, s, a.data(), accounts);
    if (rc == 0 && nodes)
        rc = SecrSav_DoOper(eSecrSavOper_ListNodes, s, n.data(), nodes);
    for (const auto& d : a)
        if (std::strcmp(d.name, "server") != 0)
            out.accounts[d.name] = SecretText(d.secret);
    for (const auto& d : n)
        out.nodes[d.name] = {d.user, SecretText(d.secret)};
    return rc;
}

// Every entry below folder, by path, with a digest of what it holds (a link: the name it gives),
// so that a change anywhere shows and a difference prints short.
inline std::map<std::string, std::string> Files(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_symlink()) {
            out[e.path()] = "link to " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            std::string bytes = hxtest::ReadFile(e.path());
            out[e.path()] = std::to_string(bytes.size()) + " bytes, " + std::to_string(std::hash<std::string>()(bytes));
        }
    }
    return out;
}

inline void ClearFolder(const std::string& folder)
{
    for (const auto& e : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(e.path());
}

class StoreTest : public ::testing::Test {
protected:
    std::string identity() const { return dir.file("identity.key"); }
    std::string store() const { return dir.file("store.dat"); }
    std::string backup() const { return store() + ".bak"; }
    // Where a change of identity keeps the new identity until the store is saved under it.
    std::string pending() const { return store() + ".identity.new"; }

    SecrSavOpenParam Param(uint32_t mode) const { return OpenParam(identity(), store(), mode); }
    // Creates a new store with the account "admin" and leaves it open in s.
    void CreateStore()
    {
        SecrSavOpenParam p = Param(SECRSAV_MODE_CREATE);
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Open, &s, &p), 0);
    }
    HxResult OpenExisting(SecrSavStore** out)
    {
        SecrSavOpenParam p = Param(0);
        return SecrSav_DoOper(eSecrSavOper_Open, out, &p);
    }
    void TearDown() override
    {
        if (s)
            SecrSav_DoOper(eSecrSavOper_Close, &s);
    }

    hxtest::TempDir dir;
    SecrSavStore* s = nullptr;
};

}  // namespace sstest
