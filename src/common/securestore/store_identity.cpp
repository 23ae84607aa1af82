// A change of the store's identity (create, rekey, import) spans two files, the identity file and
// the store file. It is made so that after a crash at any point, or a failed write at any step,
// open gives either the state before the change or the state after it, with every secret
// readable:
//   1. the new identity goes to a pending file beside the store file (its path +
//      ".identity.new"), written whole and synced;
//   2. the store is saved under the new keys: the backup, then the store file replaced whole;
//   3. the identity file is replaced whole by the pending identity, and the pending file removed.
// The store file decides which state holds: the secret of its "server" account is the key of the
// identity it was sealed under. Whoever next finds a pending file (open, reload, the next change,
// and the change itself after step 2) finishes the change with step 3 when the pending identity
// opens the store file, and otherwise undoes it by removing the pending file. The named mutex is
// held from step 1 to the end, so that no other process settles a change still under way.
// The pending file is named after the store, as the mutex is: stores that share one identity file
// (an empty copy and its original) each see only their own change, never judge one that another
// store has under way, and the identity file need not be in the store's folder.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "common/securestore/store_internal.h"
#include "plat.h"

namespace hx::secrsav {

namespace {

std::string pendingPath(const SecrSavStore* s)
{
    return std::string(s->storePath) + ".identity.new";
}

void freeKey(uint8_t*& key, size_t size)
{
    if (key)
        Wipe(key, size);
    std::free(key);
    key = nullptr;
}

void swapState(SecrSavStore* s, KeyedState& next)
{
    std::swap(s->accounts, next.s.accounts);
    std::swap(s->nodes, next.s.nodes);
    if (next.fresh) {
        std::swap(s->recordsA, next.s.recordsA);
        std::swap(s->recordsB, next.s.recordsB);
    }
    std::swap(s->info, next.s.info);
    std::swap(s->identity, next.s.identity);
    std::swap(s->sealedMasterKey, next.s.sealedMasterKey);
}

// Undoing: a backup that the interrupted save left under the new identity gives way to the store
// file, so that the fallback still reads under the identity that stays.
void refreshBackup(const SecrSavStore* s, const StoreImage& store, const uint8_t* next)
{
    std::string path = BackupPath(s);
    StoreImage backup;
    if (ReadImage(path.c_str(), backup) == HX_OK && IdentityOpens(backup, next))
        ReplaceWhole(path.c_str(), store.raw.data(), store.raw.size());
}

// Decides whether the pending identity opens what the store holds (its store file, else its
// backup), and tidies the backup on the way: one that an interrupted save left under the pending
// identity is written again from the store file, and one that no open could read after a first
// create killed half-way is deleted. Fails when neither file reads, unless the store file is
// missing and so is the backup or the identity file.
HxResult weighPendingAndTidyBackup(const SecrSavStore* s, const uint8_t* next, bool* opens, bool* nothing)
{
    *opens = *nothing = false;
    StoreImage store;
    HxResult storeRc = ReadImage(s->storePath, store);
    if (storeRc == HX_OK) {
        *opens = IdentityOpens(store, next);
        if (!*opens)
            refreshBackup(s, store, next);
        return HX_OK;
    }
    std::string path = BackupPath(s);
    StoreImage backup;
    HxResult backupRc = ReadImage(path.c_str(), backup);
    if (backupRc == HX_OK) {
        *opens = IdentityOpens(backup, next);
        return HX_OK;
    }
    // A create that never wrote a store leaves nothing to decide. Nor does a first create killed
    // while it wrote its backup: with no identity file and no store file, a pending identity that
    // opens no backup is the key of no readable store, and the backup that does not read goes
    // with it. Anything else may be a store that cannot be read now, and both identities stay
    // for a later open.
    if (storeRc == HX_E_SECRSAV_MISSING && backupRc != HX_E_SECRSAV_MISSING &&
        FileUtil_Exists(s->identityPath) != HX_OK && FileUtil_DeleteFile(path.c_str()) == HX_OK)
        backupRc = HX_E_SECRSAV_MISSING;
    *nothing = storeRc == HX_E_SECRSAV_MISSING && backupRc == HX_E_SECRSAV_MISSING;
    return *nothing ? HX_OK : storeRc;
}

// Whether the identity file at path holds identity: 0, HX_E_SECRSAV_IDCHANGED when it holds
// another, or the code of its read.
HxResult holdsIdentity(const char* path, const uint8_t* identity)
{
    uint8_t held[kIdentitySize];
    HxResult rc = ReadIdentity(path, held);
    if (rc == HX_OK && std::memcmp(held, identity, kIdentitySize) != 0)
        rc = HX_E_SECRSAV_IDCHANGED;
    Wipe(held, sizeof held);
    return rc;
}

}  // namespace

KeyedState::KeyedState()
{
    s.info.size = sizeof s.info;
}

KeyedState::~KeyedState()
{
    DestroyTables(&s);
    freeKey(s.identity, kIdentitySize);
    freeKey(s.sealedMasterKey, kKeySize);
    Wipe(&s.info, sizeof s.info);
}

bool NamesPendingIdentity(const SecrSavStore* s, const char* path)
{
    std::string given = Plat_HostPathString(path), pending = Plat_HostPathString(pendingPath(s));
    if (given.empty() || pending.empty())
        return false;
    // Resolved, so that "." and "..", doubled slashes and links all come to the same name.
    std::error_code e1, e2;
    std::filesystem::path a = std::filesystem::weakly_canonical(given, e1);
    std::filesystem::path b = std::filesystem::weakly_canonical(pending, e2);
    return e1 || e2 ? given == pending : a == b;
}

HxResult CheckSealedIdentity(const SecrSavStore* s)
{
    if (!s->identity)
        return HX_OK;  // nothing is sealed: no account can be written
    HxResult rc = holdsIdentity(s->identityPath, s->identity);
    if (rc != HX_OK && holdsIdentity(pendingPath(s).c_str(), s->identity) == HX_OK)
        rc = HX_OK;  // this store's own change, whose rewrite of the identity file is still to come
    return rc;
}

HxResult SettleIdentityChange(SecrSavStore* s, bool* pendingOpens)
{
    if (pendingOpens)
        *pendingOpens = false;
    std::string pending = pendingPath(s);
    if (FileUtil_Exists(pending.c_str()) != HX_OK)
        return HX_OK;
    // The pending file is only ever put in place whole, so one of another size is the key of no
    // store: a leftover of something else, which would otherwise block every open.
    if (CannotBeIdentity(pending.c_str()))
        return FileUtil_DeleteFile(pending.c_str()) == HX_OK ? HX_OK : HX_E_SECRSAV_OPEN;
    uint8_t next[kIdentitySize];
    HxResult rc = ReadIdentity(pending.c_str(), next);
    bool opens = false, nothing = false;
    if (rc == HX_OK)
        rc = weighPendingAndTidyBackup(s, next, &opens, &nothing);
    // Finishing: written again, not renamed, since the pending file may be on another file system
    // than the identity file. A crash before the pending file goes only repeats this.
    if (rc == HX_OK && opens && ReplaceWhole(s->identityPath, next, kIdentitySize) != HX_OK)
        rc = HX_E_SECRSAV_IDWRITE;
    Wipe(next, sizeof next);
    if (pendingOpens)
        *pendingOpens = opens;
    if (rc != HX_OK)
        return rc;
    return FileUtil_DeleteFile(pending.c_str()) == HX_OK ? HX_OK : HX_E_SECRSAV_OPEN;
}

HxResult ChangeIdentity(SecrSavStore* s, KeyedState& next)
{
    if (!s->identityPath[0])
        return HX_E_SECRSAV_NOIDPATH;
    if (!next.s.identity || !next.s.sealedMasterKey)
        return HX_E_SECRSAV_NOMASTERKEY;
    FileGuard guard(s);
    HxResult rc = SettleIdentityChange(s, nullptr);  // one that an earlier failure left behind
    // A rekey or an import seals the store's content again: content sealed under an identity that
    // another process has replaced since would lose that process's change.
    if (rc == HX_OK && !next.fresh)
        rc = CheckSealedIdentity(s);
    if (rc != HX_OK)
        return rc;
    std::string pending = pendingPath(s);
    rc = ReplaceWhole(pending.c_str(), next.s.identity, kIdentitySize);
    if (rc != HX_OK)
        return rc == HX_E_FAIL ? HX_E_SECRSAV_IDWRITE : rc;
    swapState(s, next);
    HxResult saved = SaveLocked(s);
    bool took = false;
    rc = SettleIdentityChange(s, &took);
    // Once the store file holds the new keys the change has happened: a failed rewrite of the
    // identity file from the pending one is reported, and the next settle finishes it.
    if (took)
        return rc;
    swapState(s, next);
    if (saved != HX_OK)
        return saved;
    return rc != HX_OK ? rc : HX_E_FAIL;
}

}  // namespace hx::secrsav
