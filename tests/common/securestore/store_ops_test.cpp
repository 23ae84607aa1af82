#include <openssl/evp.h>

#include <set>

#include <vector>

#include "store_fixture.h"

using namespace sstest;

namespace {

std::vector<uint8_t> md5(const void* data, size_t n)
{
    std::vector<uint8_t> out(16);
    unsigned len = 0;
    EVP_Digest(data, n, out.data(), &len, EVP_md5(), nullptr);
    return out;
}

std::vector<uint8_t> aesEcbEncrypt(const uint8_t* key, const std::vector<uint8_t>& in)
{
    std::vector<uint8_t> out(in.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

TEST_F(StoreTest, OperationCodesAndArgumentChecks)
{
    CreateStore();
    SecrSavNode slash = Node("a/b", "u", "x"), empty = Node("", "u", "x"), missing = Node("N_404", "u", "x");
    SecrSavNode badSize = Node("N_1", "u", "x");
    badSize.size = 200;
    SecrSavNode out{};
    out.size = sizeof out;
    SecrSavAccountDesc admin = Account("admin", "x"), noName = Account("", "x");
    uint8_t longRights[70] = {0x00, 0x44, 0x01, 0x01, 0x05};
    uint8_t badRights[4] = {0x05, 0x02, 0x01, 0x01};
    SecrSavStoreInfo noText{};
    noText.size = sizeof noText;
    SecrSavRecord slashRec = Record("r/1", 1), noNameRec = Record("", 1);
    struct Case {
        const char* what;
        HxResult got;
        HxResult want;
    } cases[] = {
        {"opcode 0", SecrSav_DoOper(0, s), HX_E_SECRSAV_OPCODE},
        {"opcode 42", SecrSav_DoOper(42, s), HX_E_SECRSAV_OPCODE},
        {"null handle", SecrSav_DoOper(eSecrSavOper_Save, nullptr), HX_E_HANDLE},
        {"node with slash", SecrSav_DoOper(eSecrSavOper_AddNode, s, &slash), HX_E_SECRSAV_NODENAME},
        {"node without name", SecrSav_DoOper(eSecrSavOper_AddNode, s, &empty), HX_E_SECRSAV_NODENAME},
        {"node record size", SecrSav_DoOper(eSecrSavOper_AddNode, s, &badSize), HX_E_INVALIDARG},
        {"missing node", SecrSav_DoOper(eSecrSavOper_GetNode, s, "N_404", &out), HX_E_SECRSAV_NONODE},
        {"set missing node", SecrSav_DoOper(eSecrSavOper_SetNode, s, &missing), HX_E_SECRSAV_NONODE},
        {"delete missing node", SecrSav_DoOper(eSecrSavOper_DeleteNode, s, "N_404"), HX_E_SECRSAV_NONODE},
        {"account twice", SecrSav_DoOper(eSecrSavOper_AddAccount, s, &admin, kFull), HX_E_SECRSAV_EXISTS},
        {"account without name", SecrSav_DoOper(eSecrSavOper_AddAccount, s, &noName, kFull), HX_E_SECRSAV_NONAME},
        {"account without rights", SecrSav_DoOper(eSecrSavOper_AddAccount, s, &admin, nullptr), HX_E_INVALIDARG},
        {"rights longer than a file holds",
         SecrSav_DoOper(eSecrSavOper_AddAccount, s, &(noName = Account("long", "x")), longRights), HX_E_SECRSAV_RIGHTS},
        {"malformed rights",
         SecrSav_DoOper(eSecrSavOper_AddAccount, s, &(noName = Account("bad", "x")), badRights), HX_E_SECRSAV_RIGHTS},
        {"delete missing account", SecrSav_DoOper(eSecrSavOper_DeleteAccount, s, "nobody"), HX_E_SECRSAV_NOACCOUNT},
        {"wrong secret", SecrSav_DoOper(eSecrSavOper_CheckAccountSecret, s, "admin", "admin-secreT", 12u),
         HX_E_SECRSAV_MISMATCH},
        {"secret prefix", SecrSav_DoOper(eSecrSavOper_CheckAccountSecret, s, "admin", "admin", 5u),
         HX_E_SECRSAV_MISMATCH},
        {"secret of length 0", SecrSav_DoOper(eSecrSavOper_CheckAccountSecret, s, "admin", "", 0u), HX_E_INVALIDARG},
        {"info without text", SecrSav_DoOper(eSecrSavOper_SetStoreInfo, s, &noText), HX_E_SECRSAV_NOTEXT},
        {"record with slash", SecrSav_DoOper(eSecrSavOper_AddRecordA, s, &slashRec), HX_E_SECRSAV_RECORDSLASH},
        {"record without name", SecrSav_DoOper(eSecrSavOper_AddRecordB, s, &noNameRec), HX_E_SECRSAV_RECORDNAME},
        {"missing record", SecrSav_DoOper(eSecrSavOper_DeleteRecordA, s, "r2"), HX_E_SECRSAV_NORECORD},
        {"list more records than exist", SecrSav_DoOper(eSecrSavOper_ListRecordsA, s, &slashRec, 1u),
         HX_E_SECRSAV_NORECORD},
        {"sealed key too long", SecrSav_DoOper(eSecrSavOper_GetSealedMasterKey, s, longRights, 33u), HX_E_INVALIDARG},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    uint32_t nodes = 9;
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_GetNodeCount, s, &nodes), 0);
    EXPECT_EQ(nodes, 0u);  // the failed set added nothing
}

TEST_F(StoreTest, AccountsListModifyAndDigests)
{
    CreateStore();
    SecrSavAccountDesc got{};
    got.size = sizeof got;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetAccount, s, "admin", &got), 0);
    EXPECT_EQ(got.secretLen, 64u);
    EXPECT_STREQ(reinterpret_cast<char*>(got.secret), "admin-secret");

    // Digest field: MD5 of the zero-padded secret, then 16 zero bytes.
    uint8_t digest[32];
    uint32_t len = 0;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetAccountDigest, s, "admin", digest, &len), 0);
    EXPECT_EQ(len, 32u);
    uint8_t padded[64] = {};
    std::memcpy(padded, "admin-secret", 12);
    EXPECT_EQ(std::vector<uint8_t>(digest, digest + 16), md5(padded, 64));
    EXPECT_EQ(std::vector<uint8_t>(digest + 16, digest + 32), std::vector<uint8_t>(16, 0));

    uint8_t hash[32];
    std::memset(hash, 0xAA, sizeof hash);
    uint32_t capacity = 31;
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_GetAccountHash, s, "admin", "realm", hash, &capacity), HX_E_FAIL);
    EXPECT_EQ(hash[0], 0xAA);
    capacity = 32;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetAccountHash, s, "admin", "realm", hash, &capacity), 0);
    std::string text = "admin:realm:admin-secret";
    EXPECT_EQ(std::vector<uint8_t>(hash, hash + 16), md5(text.data(), text.size()));

    // Rename with a new secret; a failing rename changes nothing.
    SecrSavAccountDesc renamed = Account("chief", "new-pass");
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_ModifyAccount, s, "admin", &renamed, nullptr,
                             SECRSAV_MODIFY_RENAME | SECRSAV_MODIFY_SECRET),
              0);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_GetAccount, s, "admin", &got), HX_E_SECRSAV_NOACCOUNT);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_CheckAccountSecret, s, "chief", "new-pass", 8u), 0);
    SecrSavAccountDesc clash = Account("server", "x");
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_ModifyAccount, s, "chief", &clash, nullptr, SECRSAV_MODIFY_RENAME),
              HX_E_SECRSAV_EXISTS);
    uint8_t lowRights[] = {0x00, 0x03, 0x01, 0x01, 0x07};
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_ModifyAccount, s, "chief", nullptr, lowRights, SECRSAV_MODIFY_RIGHTS2), 0);
    SecrSavRights rights{};
    rights.size = sizeof rights;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetAccountRights, s, "chief", &rights), 0);
    EXPECT_EQ(rights.level, 7u);
    EXPECT_EQ(rights.blobLen, 5u);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_CheckAccountSecret, s, "chief", "new-pass", 8u), 0);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_ModifyAccount, s, "chief", nullptr, nullptr, 0u), 0);

    SecrSavAccountDesc list[2]{};
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_ListAccounts, s, list, 2u), 0);
    std::set<std::string> names{list[0].name, list[1].name};
    EXPECT_EQ(names, (std::set<std::string>{"server", "chief"}));
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_ListAccounts, s, list, 3u), HX_E_SECRSAV_NOACCOUNT);
}

TEST_F(StoreTest, UnsealOpensAMessageSealedForAnAccount)
{
    CreateStore();
    std::vector<uint8_t> nonce(16, 0x42), payload(32);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 3 + 1);
    uint8_t material[96] = {};
    std::memcpy(material, nonce.data(), nonce.size());
    std::memcpy(material + nonce.size(), "admin-secret", 12);
    std::vector<uint8_t> key = md5(material, sizeof material);
    std::vector<uint8_t> message = nonce;
    message.insert(message.end(), payload.begin(), payload.end());
    std::vector<uint8_t> sealed = aesEcbEncrypt(key.data(), message);

    uint8_t out[64] = {};
    SecrSavUnsealParam p{sizeof p, "admin", sealed.data(), static_cast<uint32_t>(sealed.size()), nonce.data(),
                         static_cast<uint32_t>(nonce.size()), out, sizeof out, 0};
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Unseal, s, &p), 0);
    EXPECT_EQ(p.outLen, 32u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 32), payload);
    p.outCapacity = 31;
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Unseal, s, &p), HX_E_SECRSAV_SMALLBUFFER);
    p.outCapacity = sizeof out;
    std::vector<uint8_t> otherNonce(16, 0x43);
    p.nonce = otherNonce.data();
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Unseal, s, &p), HX_E_SECRSAV_MISMATCH);
    p.accountName = "nobody";
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Unseal, s, &p), HX_E_SECRSAV_NOACCOUNT);
    p.sealedLen = 40;
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_Unseal, s, &p), HX_E_INVALIDARG);
}

TEST_F(StoreTest, NodeTableHoldsAtMost4096)
{
    CreateStore();
    for (int i = 0; i < 4096; ++i) {
        SecrSavNode n = Node(("N_" + std::to_string(i)).c_str(), "u", "p");
        ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &n), 0) << i;
    }
    SecrSavNode extra = Node("N_extra", "u", "p");
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_AddNode, s, &extra), HX_E_SECRSAV_NODESFULL);
    SecrSavNode set = Node("N_17", "other", "changed");
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_SetNode, s, &set), 0);  // replacing is not adding
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_Save, s), 0);
    SecrSav_DoOper(eSecrSavOper_Close, &s);
    ASSERT_EQ(OpenExisting(&s), 0);
    SecrSavNode got{};
    got.size = sizeof got;
    ASSERT_EQ(SecrSav_DoOper(eSecrSavOper_GetNode, s, "N_17", &got), 0);
    EXPECT_STREQ(got.user, "other");
    EXPECT_STREQ(reinterpret_cast<char*>(got.secret), "changed");
    std::vector<SecrSavNode> all(4096);
    EXPECT_EQ(SecrSav_DoOper(eSecrSavOper_ListNodes, s, all.data(), 4096u), 0);
}
