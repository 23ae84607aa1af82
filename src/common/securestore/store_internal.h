// The store object, its account record and the helpers the operations share.
#pragma once

#include <halvexa/crypto.h>
#include <halvexa/fileutil.h>
#include <halvexa/os.h>
#include <halvexa/securestore.h>
#include <halvexa/strhash.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hx::secrsav {

constexpr int32_t kTableLimit = 4096;
constexpr size_t kPathSize = 260;
constexpr size_t kIdentitySize = 96;
constexpr size_t kKeySize = 32;
constexpr size_t kSecretSize = 64;
// Rights blobs longer than the loader accepts are refused when an account is added, so that a
// saved store always loads again.
constexpr uint32_t kRightsFileLimit = 64;

struct Account {
    uint16_t size;  // 576
    SecrSavAccountDesc desc;  // secret enciphered under the master key, secretLen 64
    uint8_t salt[65];
    uint8_t digest[65];
    uint8_t sealedMasterKey[32];  // the master key enciphered under this account's secret
    SecrSavRights rights;
};
static_assert(sizeof(Account) == 576, "account record is 576 bytes");

}  // namespace hx::secrsav

struct SecrSavStore {
    uint32_t magic;
    StrHashTable* accounts;
    StrHashTable* nodes;
    StrHashTable* recordsA;
    StrHashTable* recordsB;
    CryptoContext* digest;
    uint8_t* sealedMasterKey;  // 33-byte buffer, or null
    uint8_t* identity;         // 97-byte buffer, or null
    char identityPath[260];
    char storePath[260];
    SecrSavStoreInfo info;  // secret enciphered
    OSCritSec* lock;
    NamedMutexHandle mutex;
};

namespace hx::secrsav {

// Holds the store lock for a scope.
class Guard {
public:
    explicit Guard(SecrSavStore* s) : m_s(s) { OSCritSec_Enter(s->lock); }
    ~Guard() { OSCritSec_Leave(m_s->lock); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    SecrSavStore* m_s;
};

// Holds the named mutex, then the store lock, for a scope: the order every path takes them in.
class FileGuard {
public:
    explicit FileGuard(SecrSavStore* s) : m_s(s)
    {
        NamedMutex_Wait(s->mutex, NAMEDMUTEX_INFINITE);
        OSCritSec_Enter(s->lock);
    }
    ~FileGuard()
    {
        OSCritSec_Leave(m_s->lock);
        NamedMutex_Release(m_s->mutex);
    }
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;

private:
    SecrSavStore* m_s;
};

// Keys (store_keys.cpp). Plain keys live on the caller's stack and are wiped by KeyBuffer.
struct KeyBuffer {
    uint8_t bytes[kKeySize + 1] = {};
    ~KeyBuffer();
};
struct SecretBuffer {
    uint8_t bytes[kSecretSize + 1] = {};
    ~SecretBuffer();
};
void Wipe(void* p, size_t n);
HxResult Cipher(bool encrypt, const uint8_t* key16, const void* in, uint32_t length, void* out);
HxResult DeriveIdentityKey(const uint8_t* identity, KeyBuffer& key);
HxResult NewIdentity(uint8_t* identity);
HxResult NewMasterKey(KeyBuffer& key);
// The master key of the store: the sealed key unsealed with the identity key.
HxResult UnsealMasterKey(const SecrSavStore* s, KeyBuffer& masterKey);
HxResult SealSecret(const KeyBuffer& masterKey, const uint8_t* plain, uint32_t length, uint8_t* sealed64);
HxResult OpenSecret(const KeyBuffer& masterKey, const uint8_t* sealed64, SecretBuffer& plain);
// Level and whole length of a rights blob: 0 or HX_E_SECRSAV_RIGHTS.
HxResult ParseRights(const uint8_t* blob, size_t available, uint32_t* level, uint32_t* length);
extern const uint8_t kFullRights[16];

// Tables (store_tables.cpp).
HxResult CreateTables(SecrSavStore* s);
void EmptyTables(SecrSavStore* s);
void DestroyTables(SecrSavStore* s);
bool NameHasSlash(const char* name);
// The number of entries of a table into count (0 when the table cannot tell, with failed).
HxResult CountEntries(StrHashTable* table, uint32_t* count, HxResult failed);
// The first count entries of a table, in its order, each made into out[i] by fill(entry, &out[i]);
// the first code that is not 0 ends the walk, and an index the table does not hold gives missing.
template <typename Entry, typename Out, typename Fill>
HxResult ListEntries(StrHashTable* table, Out* out, uint32_t count, HxResult missing, Fill fill)
{
    HxResult rc = HX_OK;
    for (uint32_t i = 0; rc == HX_OK && i < count; ++i) {
        void* value = nullptr;
        if (StrHashTable_GetAt(table, static_cast<int32_t>(i), &value) != HX_OK || !value)
            return missing;
        rc = fill(*static_cast<Entry*>(value), &out[i]);
    }
    return rc;
}

// Accounts (store_accounts.cpp): the record of an account built from a plain secret.
HxResult BuildAccount(SecrSavStore* s, const char* name, const uint8_t* secret, uint32_t secretLen,
                      const uint8_t* rightsBlob, const KeyBuffer& masterKey, Account** out);
HxResult AddAccountLocked(SecrSavStore* s, const SecrSavAccountDesc* desc, const uint8_t* blob);
// Replaces an account by one of a new name, secret or rights in one step (flags of operation 8):
// the new record is complete before the old one goes.
HxResult ModifyAccountLocked(SecrSavStore* s, const char* name, const SecrSavAccountDesc* desc, const uint8_t* blob,
                             uint32_t flags);
HxResult AddAccount(SecrSavStore* s, const SecrSavAccountDesc* desc, const uint8_t* blob);
HxResult DeleteAccount(SecrSavStore* s, const char* name);
HxResult ModifyAccount(SecrSavStore* s, const char* name, const SecrSavAccountDesc* desc, const uint8_t* blob,
                       uint32_t flags);
HxResult GetAccountBytes(SecrSavStore* s, const char* name, uint8_t* out, uint32_t* length, int which);
HxResult CheckAccountSecret(SecrSavStore* s, const char* name, const uint8_t* secret, uint32_t length);
HxResult GetAccountRights(SecrSavStore* s, const char* name, SecrSavRights* out);
HxResult GetAccountHash(SecrSavStore* s, const char* name, const char* realm, uint8_t* out, uint32_t* capacity);
HxResult GetAccountCount(SecrSavStore* s, uint32_t* count);
HxResult ListAccounts(SecrSavStore* s, SecrSavAccountDesc* out, uint32_t count);
HxResult GetAccount(SecrSavStore* s, const char* name, SecrSavAccountDesc* out);
HxResult Unseal(SecrSavStore* s, SecrSavUnsealParam* p);

// Nodes and store information (store_nodes.cpp).
HxResult AddNode(SecrSavStore* s, const SecrSavNode* node);
HxResult SetNodeLocked(SecrSavStore* s, const SecrSavNode* node);
HxResult SetNode(SecrSavStore* s, const SecrSavNode* node);
HxResult DeleteNode(SecrSavStore* s, const char* name);
HxResult GetNode(SecrSavStore* s, const char* name, SecrSavNode* out);
HxResult GetNodeCount(SecrSavStore* s, uint32_t* count);
HxResult ListNodes(SecrSavStore* s, SecrSavNode* out, uint32_t count);
HxResult SetStoreInfoLocked(SecrSavStore* s, const SecrSavStoreInfo* info, const KeyBuffer& masterKey);
HxResult SetStoreInfo(SecrSavStore* s, const SecrSavStoreInfo* info);
HxResult GetStoreInfo(SecrSavStore* s, SecrSavStoreInfo* out);

// Attribute records (store_records.cpp), of the table that the member names.
HxResult AddRecord(SecrSavStore* s, StrHashTable* SecrSavStore::*table, const SecrSavRecord* rec);
HxResult DeleteRecord(SecrSavStore* s, StrHashTable* SecrSavStore::*table, const char* name);
HxResult SetRecord(SecrSavStore* s, StrHashTable* SecrSavStore::*table, const SecrSavRecord* rec);
HxResult ListRecords(SecrSavStore* s, StrHashTable* SecrSavStore::*table, SecrSavRecord* out, uint32_t count);
HxResult GetRecordCount(SecrSavStore* s, StrHashTable* SecrSavStore::*table, uint32_t* count);
HxResult GetRecord(SecrSavStore* s, StrHashTable* SecrSavStore::*table, const char* name, SecrSavRecord* out);

// Files (store_file.cpp, store_codec.cpp).
// A store file as read: its bytes, and its content decoded apart from any store until it is
// known to be whole.
struct StoreImage {
    std::vector<uint8_t> raw;
    SecrSavStore content{};
    uint8_t sealedMasterKey[kKeySize] = {};  // that of its "server" account
    StoreImage();
    ~StoreImage();
    StoreImage(const StoreImage&) = delete;
    StoreImage& operator=(const StoreImage&) = delete;
};
HxResult ReadImage(const char* path, StoreImage& out);
// True when identity is the one the image was sealed under: it deciphers the secret of "server".
bool IdentityOpens(const StoreImage& image, const uint8_t* identity);
// Replaces a file whole (a new one readable by its owner only): 0, HX_E_SECRSAV_OPEN when the
// scratch file cannot be made, HX_E_FAIL when writing it or renaming it failed.
HxResult ReplaceWhole(const char* path, const void* data, size_t length);
// Reads the store file at path and replaces the store's tables, keys and information by what it
// holds, with identity as the store's identity. Nothing of the store changes unless the whole file
// reads. The file as read goes to image when one is given. Takes the named mutex while it reads.
HxResult LoadFile(SecrSavStore* s, const char* path, const uint8_t* identity, StoreImage* image);
// LoadFile under the identity read from the store's identity file.
HxResult LoadFromDisk(SecrSavStore* s, const char* path, StoreImage* image);
// Open's load: the store file, else its backup, which then replaces the store file.
HxResult LoadWithBackup(SecrSavStore* s);
// Writes the backup, checks it by reading it back, and copies it over the store file; SaveLocked
// is for a caller that holds the FileGuard.
HxResult SaveStore(SecrSavStore* s);
HxResult SaveLocked(SecrSavStore* s);
std::string BackupPath(const SecrSavStore* s);
HxResult ReadIdentity(const char* path, uint8_t* identity);
// True for a regular file whose size is not an identity's.
bool CannotBeIdentity(const char* path);
// The store's sections after the 3-byte header, masked: 0, HX_E_SECRSAV_NOTHINGTOSAVE or a
// cipher code. *data is freed by the caller.
HxResult EncodeStore(SecrSavStore* s, uint8_t mask, uint8_t** data, size_t* length);
// Parses unmasked section bytes into the tables and store information of s.
HxResult DecodeStore(SecrSavStore* s, const uint8_t* data, size_t length);

// A change of identity (store_identity.cpp). The store's content under a new identity and
// master key, built apart from the store: accounts, nodes, store information and, with
// fresh (a create: nothing is taken from the store's content), the two record tables.
struct KeyedState {
    SecrSavStore s{};
    bool fresh = false;
    KeyedState();
    ~KeyedState();
    KeyedState(const KeyedState&) = delete;
    KeyedState& operator=(const KeyedState&) = delete;
};
// Puts next in place of the store's content, on disk and in memory, or changes nothing: 0 when
// the store file, its identity file and the store in memory all hold next (which then holds the
// old content), else the failure, with the store as it was.
HxResult ChangeIdentity(SecrSavStore* s, KeyedState& next);
// Finishes or undoes a change of this store that a crash or a failure interrupted, from what the
// files hold (the pending file is the store's own, named after its path);
// *pendingOpens (may be null) tells whether the store file belonged to the new identity. Called
// with the FileGuard held.
HxResult SettleIdentityChange(SecrSavStore* s, bool* pendingOpens);
// Whether the store in memory may be written: 0 when its identity file holds the identity it is
// sealed under (or its own pending file does, for a change of this store still under way);
// HX_E_SECRSAV_IDCHANGED when another handle or process has changed the identity since, or the
// code of the identity file's read. Called with the FileGuard held.
HxResult CheckSealedIdentity(const SecrSavStore* s);
// True when path, mapped to the host and resolved, is the store's pending identity file.
bool NamesPendingIdentity(const SecrSavStore* s, const char* path);

// Lifecycle (store_lifecycle.cpp).
HxResult Open(SecrSavStore** handle, const SecrSavOpenParam* p);
HxResult Close(SecrSavStore** handle);
HxResult Create(SecrSavStore* s, const SecrSavAccountDesc* first);
HxResult Rekey(SecrSavStore* s);
HxResult Reload(SecrSavStore** handle);
HxResult CreateEmptyCopy(const char* identityPath, const char* storePath, const char* newStorePath);
HxResult ImportIdentity(SecrSavStore* s, const char* path);
HxResult GetSealedMasterKey(SecrSavStore* s, uint8_t* out, uint32_t length);

}  // namespace hx::secrsav
