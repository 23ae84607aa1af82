// The identity file, the store file and its backup: load, save through the backup, verify.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <halvexa/uid.h>

#include <cstdio>
#include <cstdlib>
#include <string>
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

// The decoded content of a store file, kept apart until it is known to be whole.
struct Scratch {
    SecrSavStore s{};
    Scratch() { s.info.size = sizeof s.info; }
    ~Scratch() { DestroyTables(&s); }
};

HxResult parse(std::vector<uint8_t>& bytes, Scratch& out, uint8_t* sealedMasterKey)
{
    if (bytes.empty() || bytes[0] != 1)
        return HX_E_SECRSAV_VERSION;
    if (bytes.size() < 3)
        return HX_E_SECRSAV_FIELD;
    uint8_t mask = bytes[2];
    for (size_t i = 3; i < bytes.size(); ++i)
        bytes[i] ^= mask;
    HxResult rc = CreateTables(&out.s);
    if (rc == HX_OK)
        rc = DecodeStore(&out.s, bytes.data() + 3, bytes.size() - 3);
    if (rc != HX_OK)
        return rc;
    void* server = nullptr;
    if (StrHashTable_Find(out.s.accounts, "server", &server) != HX_OK || !server)
        return HX_E_SECRSAV_NOACCOUNT;
    std::memcpy(sealedMasterKey, static_cast<Account*>(server)->sealedMasterKey, kKeySize);
    return HX_OK;
}

// Moves the loaded content into the store, whose tables are replaced.
HxResult adopt(SecrSavStore* s, Scratch& loaded, const uint8_t* identity, const uint8_t* sealedMasterKey)
{
    auto* id = static_cast<uint8_t*>(ZeroAlloc(kIdentitySize + 1));
    auto* key = static_cast<uint8_t*>(ZeroAlloc(kKeySize + 1));
    if (!id || !key) {
        std::free(id);
        std::free(key);
        return HX_E_NOMEM;
    }
    std::memcpy(id, identity, kIdentitySize);
    std::memcpy(key, sealedMasterKey, kKeySize);
    std::swap(s->accounts, loaded.s.accounts);
    std::swap(s->nodes, loaded.s.nodes);
    std::swap(s->recordsA, loaded.s.recordsA);
    std::swap(s->recordsB, loaded.s.recordsB);
    s->info = loaded.s.info;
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

// Creates a missing store file readable by its owner only, before the copy fills it.
void prepareStoreFile(const char* path)
{
    std::string host = Plat_HostPathString(path);
    if (host.empty())
        return;
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
}

std::string backupPath(const SecrSavStore* s)
{
    return std::string(s->storePath) + ".bak";
}

}  // namespace

HxResult LoadFile(SecrSavStore* s, const char* path, bool keep)
{
    uint8_t identity[kIdentitySize];
    HxResult rc = ReadIdentity(s->identityPath, identity);
    if (rc != HX_OK)
        return rc;
    NamedMutex_Wait(s->mutex, NAMEDMUTEX_INFINITE);
    std::vector<uint8_t> bytes;
    rc = readWhole(path, bytes);
    NamedMutex_Release(s->mutex);
    Scratch loaded;
    uint8_t sealed[kKeySize] = {};
    if (rc == HX_OK)
        rc = parse(bytes, loaded, sealed);
    if (rc == HX_OK && keep)
        rc = adopt(s, loaded, identity, sealed);
    Wipe(identity, sizeof identity);
    return rc;
}

HxResult LoadWithBackup(SecrSavStore* s)
{
    FileGuard guard(s);
    HxResult rc = LoadFile(s, s->storePath, true);
    if (rc == HX_OK)
        return HX_OK;
    std::string backup = backupPath(s);
    rc = LoadFile(s, backup.c_str(), true);
    if (rc != HX_OK)
        return rc;
    prepareStoreFile(s->storePath);
    FileUtil_CopyFile(backup.c_str(), s->storePath);
    return HX_OK;
}

HxResult SaveStore(SecrSavStore* s)
{
    FileGuard guard(s);
    std::string backup = backupPath(s);
    uint8_t mask = 0;
    HxResult rc = Rand_FillBytes(&mask, 1, 255, 1) == HX_OK ? HX_OK : HX_E_FAIL;
    uint8_t* data = nullptr;
    size_t length = 0;
    if (rc == HX_OK)
        rc = EncodeStore(s, mask, &data, &length);
    if (rc == HX_OK)
        rc = writeBackup(backup.c_str(), data, length);
    std::free(data);
    // Whatever happened above, a backup that reads whole replaces the store file.
    if (LoadFile(s, backup.c_str(), false) == HX_OK) {
        prepareStoreFile(s->storePath);
        HxResult copied = FileUtil_CopyFile(backup.c_str(), s->storePath);
        if (rc == HX_OK && copied != HX_OK)
            rc = copied;
    }
    return rc;
}

HxResult WriteIdentity(SecrSavStore* s, const uint8_t* identity)
{
    if (!s->identityPath[0])
        return HX_E_SECRSAV_NOIDPATH;
    std::string host = Plat_HostPathString(s->identityPath);
    int fd = host.empty() ? -1 : open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return HX_E_SECRSAV_OPEN;
    fchmod(fd, 0600);  // the identity is the root of every key: for its owner's eyes only
    FILE* f = fdopen(fd, "wb+");
    if (!f) {
        close(fd);
        return HX_E_SECRSAV_OPEN;
    }
    size_t n = std::fwrite(identity, 1, kIdentitySize, f);
    bool flushed = std::fflush(f) == 0 && fsync(fd) == 0;
    std::fclose(f);
    return n == kIdentitySize && flushed ? HX_OK : HX_E_SECRSAV_IDWRITE;
}

}  // namespace hx::secrsav
