// Accounts: their records, and the operations that read and change them.
#include <halvexa/str.h>

#include <cstdlib>

#include "common/securestore/store_internal.h"

namespace hx::secrsav {

namespace {

HxResult findAccount(SecrSavStore* s, const char* name, Account** out)
{
    if (!name || !*name)
        return HX_E_SECRSAV_NONAME;
    void* value = nullptr;
    if (StrHashTable_Find(s->accounts, name, &value) != HX_OK || !value)
        return HX_E_SECRSAV_NOACCOUNT;
    *out = static_cast<Account*>(value);
    return HX_OK;
}

// The plain secret of the named account, opened under the store's master key.
HxResult openAccountSecret(SecrSavStore* s, const char* name, SecretBuffer& plain)
{
    Account* a = nullptr;
    HxResult rc = findAccount(s, name, &a);
    KeyBuffer masterKey;
    if (rc == HX_OK)
        rc = UnsealMasterKey(s, masterKey);
    if (rc == HX_OK)
        rc = OpenSecret(masterKey, a->desc.secret, plain);
    return rc;
}

void freeAccount(Account* a)
{
    Wipe(a, sizeof *a);
    std::free(a);
}

HxResult rightsOf(const uint8_t* blob, uint32_t* level, uint32_t* length)
{
    HxResult rc = ParseRights(blob, 257, level, length);
    if (rc == HX_OK && *length > kRightsFileLimit)
        rc = HX_E_SECRSAV_RIGHTS;
    return rc;
}

}  // namespace

HxResult BuildAccount(SecrSavStore* s, const char* name, const uint8_t* secret, uint32_t secretLen,
                      const uint8_t* rightsBlob, const KeyBuffer& masterKey, Account** out)
{
    uint32_t level = 0, blobLen = 0;
    HxResult rc = rightsOf(rightsBlob, &level, &blobLen);
    if (rc != HX_OK)
        return rc;
    if (secretLen > kSecretSize || (!secret && secretLen))
        return HX_E_INVALIDARG;
    auto* a = static_cast<Account*>(ZeroAlloc(sizeof(Account)));
    if (!a)
        return HX_E_NOMEM;
    a->size = sizeof(Account);
    a->desc.size = sizeof(SecrSavAccountDesc);
    Str_Copy(a->desc.name, name, sizeof a->desc.name);
    SecretBuffer padded;
    if (secretLen)
        std::memcpy(padded.bytes, secret, secretLen);
    rc = Crypto_DoOper(eCryptoOper_RandomBytes, a->salt, 32u);
    if (rc == HX_OK)
        rc = Crypto_DoOper(eCryptoOper_Digest, s->digest, padded.bytes, static_cast<uint32_t>(kSecretSize), a->digest);
    if (rc == HX_OK)
        rc = SealSecret(masterKey, padded.bytes, kSecretSize, a->desc.secret);
    // The account's own copy of the master key, sealed under the first 16 bytes of its secret.
    if (rc == HX_OK)
        rc = Cipher(true, padded.bytes, masterKey.bytes, kKeySize, a->sealedMasterKey);
    if (rc != HX_OK) {
        freeAccount(a);
        return rc;
    }
    a->desc.secretLen = kSecretSize;
    a->rights.size = sizeof(SecrSavRights);
    a->rights.level = level;
    std::memcpy(a->rights.blob, rightsBlob, blobLen);
    a->rights.blobLen = blobLen;
    *out = a;
    return HX_OK;
}

HxResult AddAccountLocked(SecrSavStore* s, const SecrSavAccountDesc* desc, const uint8_t* blob)
{
    void* existing = nullptr;
    if (StrHashTable_Find(s->accounts, desc->name, &existing) == HX_OK)
        return HX_E_SECRSAV_EXISTS;
    if (!s->sealedMasterKey)
        return HX_E_SECRSAV_NOMASTERKEY;
    int32_t count = StrHashTable_Count(s->accounts);
    if (count < 0)
        return HX_E_SECRSAV_ACCOUNTCOUNT;
    if (count >= kTableLimit)
        return HX_E_SECRSAV_ACCOUNTSFULL;
    KeyBuffer masterKey;
    HxResult rc = UnsealMasterKey(s, masterKey);
    Account* a = nullptr;
    if (rc == HX_OK)
        rc = BuildAccount(s, desc->name, desc->secret, desc->secretLen, blob, masterKey, &a);
    if (rc != HX_OK)
        return rc;
    rc = StrHashTable_Insert(s->accounts, a->desc.name, a);
    if (rc != HX_OK)
        freeAccount(a);
    return rc;
}

HxResult ModifyAccountLocked(SecrSavStore* s, const char* name, const SecrSavAccountDesc* desc, const uint8_t* blob,
                             uint32_t flags)
{
    Account* old = nullptr;
    HxResult rc = findAccount(s, name, &old);
    if (rc != HX_OK)
        return rc;
    bool rename = flags & SECRSAV_MODIFY_RENAME, newSecret = flags & SECRSAV_MODIFY_SECRET;
    bool newRights = flags & (SECRSAV_MODIFY_RIGHTS | SECRSAV_MODIFY_RIGHTS2);
    if ((rename || newSecret) && (!desc || desc->size != sizeof(SecrSavAccountDesc)))
        return HX_E_INVALIDARG;
    if (newRights && !blob)
        return HX_E_INVALIDARG;
    if (!rename && !newSecret && !newRights)
        return HX_OK;
    if (strnlen(name, 65) > 64)
        return HX_E_SECRSAV_LONGNAME;
    const char* newName = name;
    if (rename) {
        newName = desc->name;
        if (!newName[0])
            return HX_E_SECRSAV_NONAME;
        if (strnlen(newName, sizeof desc->name) > 64)
            return HX_E_SECRSAV_LONGNAME;
        void* clash = nullptr;
        if (StrHashTable_Find(s->accounts, newName, &clash) == HX_OK)
            return HX_E_SECRSAV_EXISTS;
    }
    KeyBuffer masterKey;
    rc = UnsealMasterKey(s, masterKey);
    SecretBuffer oldSecret;
    if (rc == HX_OK && !newSecret)
        rc = OpenSecret(masterKey, old->desc.secret, oldSecret);
    // The new record is built whole before the old one goes, so that a failure loses nothing.
    Account* fresh = nullptr;
    if (rc == HX_OK)
        rc = BuildAccount(s, newName, newSecret ? desc->secret : oldSecret.bytes,
                          newSecret ? desc->secretLen : static_cast<uint32_t>(kSecretSize),
                          newRights ? blob : old->rights.blob, masterKey, &fresh);
    if (rc != HX_OK)
        return rc;
    StrHashTable_Remove(s->accounts, old->desc.name);
    rc = StrHashTable_Insert(s->accounts, fresh->desc.name, fresh);
    if (rc != HX_OK) {
        StrHashTable_Insert(s->accounts, old->desc.name, old);
        freeAccount(fresh);
        return rc;
    }
    freeAccount(old);
    return HX_OK;
}

HxResult DeleteAccount(SecrSavStore* s, const char* name)
{
    Guard guard(s);
    Account* a = nullptr;
    HxResult rc = findAccount(s, name, &a);
    if (rc != HX_OK)
        return rc;
    StrHashTable_Remove(s->accounts, a->desc.name);
    freeAccount(a);
    return HX_OK;
}

HxResult AddAccount(SecrSavStore* s, const SecrSavAccountDesc* desc, const uint8_t* blob)
{
    if (!desc || desc->size != sizeof(SecrSavAccountDesc))
        return HX_E_INVALIDARG;
    if (!desc->name[0])
        return HX_E_SECRSAV_NONAME;
    if (strnlen(desc->name, sizeof desc->name) > 64)
        return HX_E_SECRSAV_LONGNAME;
    if (!blob)
        return HX_E_INVALIDARG;
    Guard guard(s);
    return AddAccountLocked(s, desc, blob);
}

HxResult ModifyAccount(SecrSavStore* s, const char* name, const SecrSavAccountDesc* desc, const uint8_t* blob,
                       uint32_t flags)
{
    Guard guard(s);
    return ModifyAccountLocked(s, name, desc, blob, flags);
}

// Salt (field 0) or digest field (field 1): 32 bytes.
HxResult GetAccountBytes(SecrSavStore* s, const char* name, uint8_t* out, uint32_t* length, int which)
{
    if (!out || !length)
        return HX_E_INVALIDARG;
    Guard guard(s);
    Account* a = nullptr;
    HxResult rc = findAccount(s, name, &a);
    if (rc != HX_OK)
        return rc;
    std::memcpy(out, which == 0 ? a->salt : a->digest, 32);
    *length = 32;
    return HX_OK;
}

HxResult CheckAccountSecret(SecrSavStore* s, const char* name, const uint8_t* secret, uint32_t length)
{
    if (!secret || length == 0)
        return HX_E_INVALIDARG;
    Guard guard(s);
    SecretBuffer plain;
    HxResult rc = openAccountSecret(s, name, plain);
    if (rc != HX_OK)
        return rc;
    size_t stored = strnlen(reinterpret_cast<const char*>(plain.bytes), kSecretSize);
    return stored == length && std::memcmp(plain.bytes, secret, length) == 0 ? HX_OK : HX_E_SECRSAV_MISMATCH;
}

HxResult GetAccountRights(SecrSavStore* s, const char* name, SecrSavRights* out)
{
    if (!out || out->size != sizeof(SecrSavRights))
        return HX_E_INVALIDARG;
    Guard guard(s);
    Account* a = nullptr;
    HxResult rc = findAccount(s, name, &a);
    if (rc == HX_OK)
        *out = a->rights;
    return rc;
}

HxResult GetAccountHash(SecrSavStore* s, const char* name, const char* realm, uint8_t* out, uint32_t* capacity)
{
    if (!out || !capacity || !realm)
        return HX_E_INVALIDARG;
    if (*capacity < 32)
        return HX_E_FAIL;
    Guard guard(s);
    SecretBuffer plain;
    HxResult rc = openAccountSecret(s, name, plain);
    if (rc != HX_OK)
        return rc;
    char text[257];
    int n = Str_Format(text, sizeof text, "%s:%s:%s", name, realm, reinterpret_cast<const char*>(plain.bytes));
    if (n < 0) {
        Wipe(text, sizeof text);
        return HX_E_INVALIDARG;
    }
    uint8_t digest[16];
    rc = Crypto_DoOper(eCryptoOper_Digest, s->digest, text, static_cast<uint32_t>(n), digest);
    Wipe(text, sizeof text);
    if (rc != HX_OK)
        return rc;
    std::memcpy(out, digest, 16);
    std::memset(out + 16, 0, 16);
    *capacity = 32;
    return HX_OK;
}

HxResult GetAccountCount(SecrSavStore* s, uint32_t* count)
{
    if (!count)
        return HX_E_INVALIDARG;
    Guard guard(s);
    return CountEntries(s->accounts, count, HX_E_SECRSAV_ACCOUNTCOUNT);
}

namespace {

HxResult describe(const Account& a, const KeyBuffer& masterKey, SecrSavAccountDesc* out)
{
    SecretBuffer plain;
    HxResult rc = OpenSecret(masterKey, a.desc.secret, plain);
    if (rc != HX_OK)
        return rc;
    std::memset(out, 0, sizeof *out);
    out->size = sizeof *out;
    std::memcpy(out->name, a.desc.name, sizeof out->name);
    std::memcpy(out->secret, plain.bytes, kSecretSize);
    out->secretLen = kSecretSize;
    return HX_OK;
}

}  // namespace

HxResult ListAccounts(SecrSavStore* s, SecrSavAccountDesc* out, uint32_t count)
{
    if (!out && count)
        return HX_E_INVALIDARG;
    Guard guard(s);
    KeyBuffer masterKey;
    HxResult rc = count ? UnsealMasterKey(s, masterKey) : HX_OK;
    if (rc != HX_OK)
        return rc;
    auto fill = [&](const Account& a, SecrSavAccountDesc* desc) { return describe(a, masterKey, desc); };
    return ListEntries<Account>(s->accounts, out, count, HX_E_SECRSAV_NOACCOUNT, fill);
}

HxResult GetAccount(SecrSavStore* s, const char* name, SecrSavAccountDesc* out)
{
    if (!out || out->size != sizeof(SecrSavAccountDesc))
        return HX_E_INVALIDARG;
    Guard guard(s);
    Account* a = nullptr;
    HxResult rc = findAccount(s, name, &a);
    KeyBuffer masterKey;
    if (rc == HX_OK)
        rc = UnsealMasterKey(s, masterKey);
    if (rc == HX_OK)
        rc = describe(*a, masterKey, out);
    return rc;
}

HxResult Unseal(SecrSavStore* s, SecrSavUnsealParam* p)
{
    if (!p || p->size != sizeof(SecrSavUnsealParam))
        return HX_E_INVALIDARG;
    if (!p->accountName || !p->sealed || !p->nonce || !p->out || !p->sealedLen || !p->nonceLen || !p->outCapacity)
        return HX_E_INVALIDARG;
    if (p->sealedLen % 16 || p->sealedLen > 4096 || p->nonceLen > p->sealedLen)
        return HX_E_INVALIDARG;
    if (!p->accountName[0])
        return HX_E_SECRSAV_NONAME;
    Guard guard(s);
    SecretBuffer plain;
    HxResult rc = openAccountSecret(s, p->accountName, plain);
    if (rc != HX_OK)
        return rc;
    size_t secretLen = strnlen(reinterpret_cast<const char*>(plain.bytes), kSecretSize);
    if (p->nonceLen + secretLen > 96)
        return HX_E_INVALIDARG;
    // The message key: MD5 of the nonce and the account's secret in a 96-byte zeroed buffer.
    uint8_t material[96] = {};
    std::memcpy(material, p->nonce, p->nonceLen);
    std::memcpy(material + p->nonceLen, plain.bytes, secretLen);
    uint8_t key[16];
    rc = Crypto_DoOper(eCryptoOper_Digest, s->digest, material, 96u, key);
    Wipe(material, sizeof material);
    uint8_t work[4096];
    if (rc == HX_OK)
        rc = Cipher(false, key, p->sealed, p->sealedLen, work);
    Wipe(key, sizeof key);
    if (rc == HX_OK && std::memcmp(work, p->nonce, p->nonceLen) != 0)
        rc = HX_E_SECRSAV_MISMATCH;
    uint32_t payload = p->sealedLen - p->nonceLen;
    if (rc == HX_OK && payload > p->outCapacity)
        rc = HX_E_SECRSAV_SMALLBUFFER;
    if (rc == HX_OK) {
        std::memcpy(p->out, work + p->nonceLen, payload);
        p->outLen = payload;
    }
    Wipe(work, p->sealedLen);
    return rc;
}

}  // namespace hx::secrsav
