// The store file and its backup: load, save through the backup, verify.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <halvexa/uid.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/securestore/store_internal.h"
#include "plat.h"
#include "plat_file.h"

namespace hx::secrsav {

namespace {

constexpr long kStoreFileLimit = 64L << 20;  // far above 4096 entries of every kind
constexpr size_t kBlock = 4096;

HxResult pathStatus(const char* path)
{
    if (FileUtil_Exists(path) != HX_OK)
        return HX_E_SECRSAV_MISSING;
    uint32_t directory = 0;
    if (FileUtil_GetPathAttributes(path, nullptr, nullptr, &directory) != HX_OK)
        return HX_E_SECRSAV_STATUS;
    return directory ? HX_E_SECRSAV_FOLDER : HX_OK;
}

FILE* openRead(const char* path)
{
    std::string host = Plat_HostPathString(path);
    return host.empty() ? nullptr : std::fopen(host.c_str(), "rb");
}

}  // namespace

HxResult ReadIdentity(const char* path, uint8_t* identity)
{
    HxResult rc = pathStatus(path);
    if (rc != HX_OK)
        return rc;
    FILE* f = openRead(path);
    if (!f)
        return HX_E_SECRSAV_OPEN;
    size_t n = std::fread(identity, 1, kIdentitySize, f);
    std::fclose(f);
    return n == kIdentitySize ? HX_OK : HX_E_SECRSAV_SHORTREAD;
}

bool CannotBeIdentity(const char* path)
{
    uint32_t size = 0;
    return pathStatus(path) == HX_OK && FileUtil_GetFileSize(path, &size) == HX_OK && size != kIdentitySize;
}

namespace {

HxResult readWhole(const char* path, std::vector<uint8_t>& bytes)
{
    HxResult rc = pathStatus(path);
    if (rc != HX_OK)
        return rc;
    FILE* f = openRead(path);
    if (!f)
        return HX_E_SECRSAV_OPEN;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return HX_E_SECRSAV_SEEK;
    }
    if (size > kStoreFileLimit) {
        std::fclose(f);
        return HX_E_SECRSAV_FIELD;
    }
    bytes.resize(static_cast<size_t>(size));
    size_t n = size ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
    std::fclose(f);
    return n == bytes.size() ? HX_OK : HX_E_SECRSAV_SHORTREAD;
}

}  // namespace

StoreImage::StoreImage()
{
    content.info.size = sizeof content.info;
}

StoreImage::~StoreImage()
{
    DestroyTables(&content);
    Wipe(sealedMasterKey, sizeof sealedMasterKey);
}

HxResult ReadImage(const char* path, StoreImage& out)
{
    HxResult rc = readWhole(path, out.raw);
    if (rc != HX_OK)
        return rc;
    if (out.raw.empty() || out.raw[0] != 1)
        return HX_E_SECRSAV_VERSION;
    if (out.raw.size() < 3)
        return HX_E_SECRSAV_FIELD;
    std::vector<uint8_t> bytes(out.raw.begin() + 3, out.raw.end());
    for (uint8_t& b : bytes)
        b ^= out.raw[2];
    rc = CreateTables(&out.content);
    if (rc == HX_OK)
        rc = DecodeStore(&out.content, bytes.data(), bytes.size());
    Wipe(bytes.data(), bytes.size());
    if (rc != HX_OK)
        return rc;
    void* server = nullptr;
    if (StrHashTable_Find(out.content.accounts, "server", &server) != HX_OK || !server)
        return HX_E_SECRSAV_NOACCOUNT;
    std::memcpy(out.sealedMasterKey, static_cast<Account*>(server)->sealedMasterKey, kKeySize);
    return HX_OK;
}

bool IdentityOpens(const StoreImage& image, const uint8_t* identity)
{
    void* value = nullptr;
    if (!identity || StrHashTable_Find(image.content.accounts, "server", &value) != HX_OK || !value)
        return false;
    const auto* server = static_cast<const Account*>(value);
    // The secret of "server" is the identity key: the identity that deciphers it is the one.
    KeyBuffer identityKey, masterKey;
    SecretBuffer secret;
    if (DeriveIdentityKey(identity, identityKey) != HX_OK ||
        Cipher(false, identityKey.bytes, server->sealedMasterKey, kKeySize, masterKey.bytes) != HX_OK ||
        OpenSecret(masterKey, server->desc.secret, secret) != HX_OK)
        return false;
    uint8_t expected[kSecretSize] = {};
    std::memcpy(expected, identityKey.bytes, kKeySize);
    bool same = std::memcmp(expected, secret.bytes, kSecretSize) == 0;
    Wipe(expected, sizeof expected);
    return same;
}

namespace {

// The path a new file is to take: a link to a file that does not exist yet is followed to the
// name it gives, so that a first create writes through it as later writes do (the replace follows
// only a link to an existing file, and would put the new file in the link's place).
std::string linkedName(const std::string& host)
{
    namespace fs = std::filesystem;
    fs::path p = host;
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(p, ec)); ++hops) {
        fs::path to = fs::read_symlink(p, ec);
        if (ec)
            break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

}  // namespace

HxResult ReplaceWhole(const char* path, const void* data, size_t length)
{
    std::string host = linkedName(Plat_HostPathString(path));
    if (host.empty())
        return HX_E_SECRSAV_OPEN;
    // New files are for their owner's eyes only: they hold the roots of every key.
    uint32_t error = Plat_ReplaceFile(host.c_str(), data, length, 0600);
    if (error == PLAT_ERROR_SUCCESS)
        return HX_OK;
    return error == PLAT_ERROR_WRITE_FAULT || error == PLAT_ERROR_DISK_FULL ? HX_E_FAIL : HX_E_SECRSAV_OPEN;
}

namespace {

// Moves the loaded content into the store, whose tables are replaced.
HxResult adopt(SecrSavStore* s, StoreImage& loaded, const uint8_t* identity)
{
    auto* id = static_cast<uint8_t*>(ZeroAlloc(kIdentitySize + 1));
    auto* key = static_cast<uint8_t*>(ZeroAlloc(kKeySize + 1));
    if (!id || !key) {
        std::free(id);
        std::free(key);
        return HX_E_NOMEM;
    }
    std::memcpy(id, identity, kIdentitySize);
    std::memcpy(key, loaded.sealedMasterKey, kKeySize);
    std::swap(s->accounts, loaded.content.accounts);
    std::swap(s->nodes, loaded.content.nodes);
    std::swap(s->recordsA, loaded.content.recordsA);
    std::swap(s->recordsB, loaded.content.recordsB);
    s->info = loaded.content.info;
    if (s->identity) {
        Wipe(s->identity, kIdentitySize);
        std::free(s->identity);
    }
    std::free(s->sealedMasterKey);
    s->identity = id;
    s->sealedMasterKey = key;
    return HX_OK;
}

HxResult writeBackup(const char* path, const uint8_t* data, size_t length)
{
    size_t padded = (length + kBlock - 1) / kBlock * kBlock;
    if (padded > UINT32_MAX)
        return HX_E_FAIL;
    auto* block = static_cast<uint8_t*>(std::aligned_alloc(kBlock, padded));
    if (!block)
        return HX_E_NOMEM;
    std::memcpy(block, data, length);
    std::memset(block + length, 0, padded - length);
    PlatFile* f = nullptr;
    HxResult rc = HX_OK;
    if (Plat_FileOpen(path, PLAT_GENERIC_WRITE, 0, PLAT_OPEN_ALWAYS,
                      PLAT_FILE_FLAG_WRITE_THROUGH | PLAT_FILE_FLAG_NO_BUFFERING | PLAT_FILE_ATTRIBUTE_NORMAL,
                      &f) != PLAT_ERROR_SUCCESS) {
        std::free(block);
        return HX_E_SECRSAV_OPEN;
    }
    uint32_t written = 0;
    if (Plat_FileWrite(f, block, static_cast<uint32_t>(padded), &written) != PLAT_ERROR_SUCCESS || written != padded)
        rc = HX_E_FAIL;
    if (Plat_FileFlush(f) != PLAT_ERROR_SUCCESS)
        rc = HX_E_FAIL;
    Plat_FileClose(f);
    std::free(block);
    if (rc != HX_OK)
        return rc;
    // Trim the block to the true length.
    if (Plat_FileOpen(path, PLAT_GENERIC_WRITE, 0, PLAT_OPEN_EXISTING, PLAT_FILE_ATTRIBUTE_NORMAL, &f) !=
        PLAT_ERROR_SUCCESS)
        return HX_E_SECRSAV_OPEN;
    if (Plat_FileSeek(f, length) != PLAT_ERROR_SUCCESS || Plat_FileSetEnd(f) != PLAT_ERROR_SUCCESS ||
        Plat_FileFlush(f) != PLAT_ERROR_SUCCESS)
        rc = HX_E_FAIL;
    Plat_FileClose(f);
    return rc;
}

}  // namespace

HxResult LoadFile(SecrSavStore* s, const char* path, const uint8_t* identity, StoreImage* image)
{
    StoreImage local;
    StoreImage& loaded = image ? *image : local;
    NamedMutex_Wait(s->mutex, NAMEDMUTEX_INFINITE);
    HxResult rc = ReadImage(path, loaded);
    NamedMutex_Release(s->mutex);
    // Under any other identity every secret would read as noise, and a save would seal them so.
    if (rc == HX_OK && !IdentityOpens(loaded, identity))
        rc = HX_E_SECRSAV_MISMATCH;
    return rc == HX_OK ? adopt(s, loaded, identity) : rc;
}

HxResult LoadFromDisk(SecrSavStore* s, const char* path, StoreImage* image)
{
    uint8_t identity[kIdentitySize];
    HxResult rc = ReadIdentity(s->identityPath, identity);
    if (rc == HX_OK)
        rc = LoadFile(s, path, identity, image);
    Wipe(identity, sizeof identity);
    return rc;
}

HxResult LoadWithBackup(SecrSavStore* s)
{
    FileGuard guard(s);
    HxResult rc = SettleIdentityChange(s, nullptr);
    if (rc != HX_OK)
        return rc;
    rc = LoadFromDisk(s, s->storePath, nullptr);
    if (rc == HX_OK)
        return HX_OK;
    std::string backup = BackupPath(s);
    StoreImage image;
    rc = LoadFromDisk(s, backup.c_str(), &image);
    if (rc != HX_OK)
        return rc;
    ReplaceWhole(s->storePath, image.raw.data(), image.raw.size());
    return HX_OK;
}

HxResult SaveLocked(SecrSavStore* s)
{
    std::string backup = BackupPath(s);
    uint8_t mask = 0;
    HxResult rc = Rand_FillBytes(&mask, 1, 255, 1) == HX_OK ? HX_OK : HX_E_FAIL;
    uint8_t* data = nullptr;
    size_t length = 0;
    if (rc == HX_OK)
        rc = EncodeStore(s, mask, &data, &length);
    if (rc == HX_OK)
        rc = writeBackup(backup.c_str(), data, length);
    std::free(data);
    // Whatever happened above, a backup that reads whole replaces the store file, if it was sealed
    // under the store's identity: one left by a change of identity that did not happen would
    // otherwise put secrets that read as noise in its place.
    uint8_t identity[kIdentitySize];
    bool known = s->identity || ReadIdentity(s->identityPath, identity) == HX_OK;
    StoreImage image;
    HxResult verified = known ? ReadImage(backup.c_str(), image) : HX_E_SECRSAV_NOMASTERKEY;
    if (verified == HX_OK && !IdentityOpens(image, s->identity ? s->identity : identity))
        verified = HX_E_SECRSAV_MISMATCH;
    if (verified == HX_OK)
        verified = ReplaceWhole(s->storePath, image.raw.data(), image.raw.size());
    // A backup just written that does not read back, or that cannot replace the store file, is a
    // failed save.
    if (rc == HX_OK)
        rc = verified;
    Wipe(identity, sizeof identity);
    return rc;
}

HxResult SaveStore(SecrSavStore* s)
{
    FileGuard guard(s);
    // A change that a crash of another process interrupted is settled first, so that the check
    // judges the identity that holds; one that cannot be settled now waits for a later open.
    SettleIdentityChange(s, nullptr);
    HxResult rc = CheckSealedIdentity(s);
    return rc == HX_OK ? SaveLocked(s) : rc;
}

std::string BackupPath(const SecrSavStore* s)
{
    return std::string(s->storePath) + ".bak";
}

}  // namespace hx::secrsav
