// Opening, creating, re-keying, saving, reloading and closing a store.
#include <halvexa/str.h>

#include <cstdlib>
#include <string>

#include "common/securestore/store_internal.h"

namespace hx::secrsav {

namespace {

// The mutex number of a store path: (s[0] + s[k] + s[2k] + s[3k] + s[n-1]) * n, k = n / 4,
// characters as signed bytes.
uint32_t mutexNumber(const char* path)
{
    uint32_t n = static_cast<uint32_t>(std::strlen(path));
    if (n == 0)
        return 0;
    auto at = [path](uint32_t i) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(path[i]))); };
    uint32_t k = n / 4;
    return (at(0) + at(k) + at(2 * k) + at(3 * k) + at(n - 1)) * n;
}

HxResult useMutexOf(SecrSavStore* s, const char* storePath)
{
    NamedMutexHandle fresh = nullptr;
    NamedMutex_Create(&fresh, mutexNumber(storePath));
    if (!fresh)
        return HX_E_FAIL;  // without it other processes could read a half-written file
    if (s->mutex)
        NamedMutex_Close(&s->mutex);
    s->mutex = fresh;
    return HX_OK;
}

void dropKeys(SecrSavStore* s)
{
    if (s->identity)
        Wipe(s->identity, kIdentitySize);
    if (s->sealedMasterKey)
        Wipe(s->sealedMasterKey, kKeySize);
    std::free(s->identity);
    std::free(s->sealedMasterKey);
    s->identity = nullptr;
    s->sealedMasterKey = nullptr;
}

void destroy(SecrSavStore* s)
{
    DestroyTables(s);
    if (s->digest)
        Crypto_DoOper(eCryptoOper_Release, &s->digest);
    dropKeys(s);
    if (s->lock)
        OSCritSec_Release(&s->lock);
    if (s->mutex)
        NamedMutex_Close(&s->mutex);
    Wipe(&s->info, sizeof s->info);
    s->magic = 0;
    std::free(s);
}

HxResult addServer(SecrSavStore* s)
{
    KeyBuffer identityKey;
    HxResult rc = DeriveIdentityKey(s->identity, identityKey);
    if (rc != HX_OK)
        return rc;
    SecrSavAccountDesc server{};
    server.size = sizeof server;
    Str_Copy(server.name, "server", sizeof server.name);
    std::memcpy(server.secret, identityKey.bytes, kKeySize);
    server.secretLen = kKeySize;
    rc = AddAccountLocked(s, &server, kFullRights);
    Wipe(&server, sizeof server);
    return rc;
}

// Everything sealed again under a new master key into out, "server" with the new identity key as
// its secret.
HxResult reseal(SecrSavStore* s, const KeyBuffer& oldKey, const KeyBuffer& newKey, const KeyBuffer& newIdentityKey,
                KeyedState& out)
{
    out.s.digest = s->digest;
    HxResult rc = CreateTables(&out.s);
    int32_t count = StrHashTable_Count(s->accounts);
    for (int32_t i = 0; rc == HX_OK && i < count; ++i) {
        void* value = nullptr;
        StrHashTable_GetAt(s->accounts, i, &value);
        const auto* a = static_cast<const Account*>(value);
        SecretBuffer plain;
        if (std::strcmp(a->desc.name, "server") == 0)
            std::memcpy(plain.bytes, newIdentityKey.bytes, kKeySize);
        else
            rc = OpenSecret(oldKey, a->desc.secret, plain);
        Account* fresh = nullptr;
        if (rc == HX_OK)
            rc = BuildAccount(&out.s, a->desc.name, plain.bytes, kSecretSize, a->rights.blob, newKey, &fresh);
        if (rc == HX_OK && (rc = StrHashTable_Insert(out.s.accounts, fresh->desc.name, fresh)) != HX_OK)
            std::free(fresh);
    }
    count = StrHashTable_Count(s->nodes);
    for (int32_t i = 0; rc == HX_OK && i < count; ++i) {
        void* value = nullptr;
        StrHashTable_GetAt(s->nodes, i, &value);
        auto* n = static_cast<SecrSavNode*>(ZeroAlloc(sizeof(SecrSavNode)));
        if (!n) {
            rc = HX_E_NOMEM;
            break;
        }
        *n = *static_cast<const SecrSavNode*>(value);
        SecretBuffer plain;
        rc = OpenSecret(oldKey, n->secret, plain);
        if (rc == HX_OK)
            rc = SealSecret(newKey, plain.bytes, kSecretSize, n->secret);
        if (rc == HX_OK)
            rc = StrHashTable_Insert(out.s.nodes, n->name, n);
        if (rc != HX_OK)
            std::free(n);
    }
    out.s.info = s->info;
    if (rc == HX_OK && s->info.secretLen) {
        SecretBuffer plain;
        rc = OpenSecret(oldKey, s->info.secret, plain);
        if (rc == HX_OK)
            rc = SealSecret(newKey, plain.bytes, kSecretSize, out.s.info.secret);
    }
    out.s.digest = nullptr;
    return rc;
}

// The keys of next: the identity, and a new master key sealed under the identity's key.
HxResult newKeys(KeyedState& next, const uint8_t* identity, KeyBuffer& masterKey, KeyBuffer& identityKey)
{
    next.s.identity = static_cast<uint8_t*>(ZeroAlloc(kIdentitySize + 1));
    next.s.sealedMasterKey = static_cast<uint8_t*>(ZeroAlloc(kKeySize + 1));
    if (!next.s.identity || !next.s.sealedMasterKey)
        return HX_E_NOMEM;
    std::memcpy(next.s.identity, identity, kIdentitySize);
    HxResult rc = NewMasterKey(masterKey);
    if (rc == HX_OK)
        rc = DeriveIdentityKey(identity, identityKey);
    if (rc == HX_OK)
        rc = Cipher(true, identityKey.bytes, masterKey.bytes, kKeySize, next.s.sealedMasterKey);
    return rc;
}

// The store's content under identity and a new master key, into next.
HxResult rekeyed(SecrSavStore* s, const uint8_t* identity, KeyedState& next)
{
    KeyBuffer oldKey, newKey, newIdentityKey;
    HxResult rc = UnsealMasterKey(s, oldKey);
    if (rc == HX_OK)
        rc = newKeys(next, identity, newKey, newIdentityKey);
    if (rc == HX_OK)
        rc = reseal(s, oldKey, newKey, newIdentityKey, next);
    return rc;
}

}  // namespace

HxResult Create(SecrSavStore* s, const SecrSavAccountDesc* first)
{
    if (!first || first->size != sizeof(SecrSavAccountDesc))
        return HX_E_INVALIDARG;
    if (!first->name[0])
        return HX_E_SECRSAV_NONAME;
    if (!s->identityPath[0])
        return HX_E_SECRSAV_NOIDPATH;
    KeyedState next;
    next.fresh = true;
    uint8_t identity[kIdentitySize];
    KeyBuffer masterKey, identityKey;
    HxResult rc = NewIdentity(identity);
    if (rc == HX_OK)
        rc = newKeys(next, identity, masterKey, identityKey);
    Wipe(identity, sizeof identity);
    if (rc == HX_OK)
        rc = CreateTables(&next.s);
    next.s.digest = s->digest;
    if (rc == HX_OK)
        rc = addServer(&next.s);
    if (rc == HX_OK)
        rc = AddAccountLocked(&next.s, first, kFullRights);
    next.s.digest = nullptr;
    return rc == HX_OK ? ChangeIdentity(s, next) : rc;
}

HxResult Rekey(SecrSavStore* s)
{
    FileGuard guard(s);  // nothing changes the store between its copy under the new keys and the save
    if (!s->identityPath[0])
        return HX_E_SECRSAV_NOIDPATH;
    uint8_t identity[kIdentitySize];
    KeyedState next;
    HxResult rc = NewIdentity(identity);
    if (rc == HX_OK)
        rc = rekeyed(s, identity, next);
    Wipe(identity, sizeof identity);
    return rc == HX_OK ? ChangeIdentity(s, next) : rc;
}

// The imported identity also replaces the content of the store's identity file, through the
// same change as a rekey, so that an open after a crash finds the store under either path. The
// store's own pending file is refused: the change would settle it away, and with it the
// caller's file.
HxResult ImportIdentity(SecrSavStore* s, const char* path)
{
    if (!path || !path[0] || strnlen(path, kPathSize) >= kPathSize)
        return HX_E_INVALIDARG;
    FileGuard guard(s);
    if (NamesPendingIdentity(s, path))
        return HX_E_INVALIDARG;
    if (!s->sealedMasterKey)
        return HX_E_SECRSAV_NOMASTERKEY;
    uint8_t identity[kIdentitySize];
    KeyedState next;
    HxResult rc = ReadIdentity(path, identity);
    if (rc == HX_OK)
        rc = rekeyed(s, identity, next);
    Wipe(identity, sizeof identity);
    if (rc == HX_OK)
        rc = ChangeIdentity(s, next);
    if (rc == HX_OK)
        Str_Copy(s->identityPath, path, sizeof s->identityPath);
    return rc;
}

HxResult Open(SecrSavStore** handle, const SecrSavOpenParam* p)
{
    if (!handle)
        return HX_E_INVALIDARG;
    if (*handle)
        return HX_E_HANDLE;
    if (!p || p->size != sizeof(SecrSavOpenParam))
        return HX_E_INVALIDARG;
    if (p->version != 1 || p->reserved != 0)
        return HX_E_UNSUPPORTED;
    if (!p->identityPath[0] || !p->storePath[0])
        return HX_E_SECRSAV_NOPATH;
    if (strnlen(p->identityPath, kPathSize) >= kPathSize || strnlen(p->storePath, kPathSize) >= kPathSize)
        return HX_E_INVALIDARG;
    OSThread_InitTls();
    OSTime_InitCounter();
    OSTime_Initial();
    auto* s = static_cast<SecrSavStore*>(ZeroAlloc(sizeof(SecrSavStore)));
    if (!s)
        return HX_E_NOMEM;
    s->info.size = sizeof s->info;
    HxResult rc = OSCritSec_Initial(&s->lock) == OS_OK ? HX_OK : HX_E_NOMEM;
    if (rc == HX_OK)
        rc = useMutexOf(s, p->storePath);
    s->magic = HX_MAGIC_SECURESTORE;
    if (rc == HX_OK)
        rc = CreateTables(s);
    CryptoVersion version{sizeof(CryptoVersion), 1, 0, {0, 0, 0, 0}};
    if (rc == HX_OK)
        rc = Crypto_DoOper(eCryptoOper_Create, &s->digest, &version);
    if (rc == HX_OK)
        rc = Crypto_DoOper(eCryptoOper_SetDigestType, s->digest, 1u);
    if (rc != HX_OK) {
        destroy(s);
        return rc;
    }
    Str_Copy(s->identityPath, p->identityPath, sizeof s->identityPath);
    Str_Copy(s->storePath, p->storePath, sizeof s->storePath);
    if (p->mode == SECRSAV_MODE_CREATE) {
        *handle = s;  // a failed create stays open for the close operation
        return Create(s, &p->initialAccount);
    }
    rc = LoadWithBackup(s);
    if (rc != HX_OK) {
        destroy(s);
        return rc;
    }
    *handle = s;
    return HX_OK;
}

HxResult Close(SecrSavStore** handle)
{
    if (!handle)
        return HX_E_INVALIDARG;
    HxResult rc = Handle_Check(*handle, HX_MAGIC_SECURESTORE);
    if (rc != HX_OK)
        return rc;
    destroy(*handle);
    *handle = nullptr;
    return HX_OK;
}

HxResult Reload(SecrSavStore** handle)
{
    if (!handle)
        return HX_E_INVALIDARG;
    HxResult rc = Handle_Check(*handle, HX_MAGIC_SECURESTORE);
    if (rc != HX_OK)
        return rc;
    SecrSavStore* s = *handle;
    {
        FileGuard guard(s);
        rc = SettleIdentityChange(s, nullptr);
        if (rc == HX_OK)
            rc = LoadFromDisk(s, s->storePath, nullptr);
        if (rc != HX_OK) {
            EmptyTables(s);
            dropKeys(s);
        }
    }
    if (rc == HX_E_SECRSAV_MISSING || rc == HX_E_SECRSAV_FOLDER) {
        destroy(s);
        *handle = nullptr;
    }
    return rc;
}

HxResult CreateEmptyCopy(const char* identityPath, const char* storePath, const char* newStorePath)
{
    if (!identityPath || !storePath || !newStorePath || !identityPath[0] || !storePath[0] || !newStorePath[0] ||
        strnlen(newStorePath, kPathSize) >= kPathSize)
        return HX_E_INVALIDARG;
    SecrSavOpenParam p{};
    p.size = sizeof p;
    p.version = 1;
    Str_Copy(p.identityPath, identityPath, sizeof p.identityPath);
    Str_Copy(p.storePath, storePath, sizeof p.storePath);
    SecrSavStore* s = nullptr;
    HxResult rc = Open(&s, &p);
    if (rc != HX_OK)
        return rc;
    {
        // The store information stays: it is sealed under the same master key.
        Guard guard(s);
        EmptyTables(s);
        rc = addServer(s);
        if (rc == HX_OK)
            rc = useMutexOf(s, newStorePath);
        if (rc == HX_OK)
            Str_Copy(s->storePath, newStorePath, sizeof s->storePath);
    }
    if (rc == HX_OK)
        rc = SaveStore(s);
    Close(&s);
    return rc;
}

HxResult GetSealedMasterKey(SecrSavStore* s, uint8_t* out, uint32_t length)
{
    if (!out || length == 0 || length > kKeySize)
        return HX_E_INVALIDARG;
    Guard guard(s);
    if (!s->sealedMasterKey)
        return HX_E_SECRSAV_NOMASTERKEY;
    std::memcpy(out, s->sealedMasterKey, length);
    return HX_OK;
}

}  // namespace hx::secrsav
