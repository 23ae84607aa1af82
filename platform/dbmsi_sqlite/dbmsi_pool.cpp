// The pool of closed databases in a clean state, and the statements each keeps for reuse.
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <new>

#include "dbmsi_internal.h"

namespace dbmsi {
namespace {

constexpr size_t kPoolMax = 8;             // idle databases kept by the process
constexpr size_t kIdleStatementsMax = 32;  // prepared statements kept by one database
// Another connection's write lock is waited for this long before a statement gives up.
constexpr int kBusyTimeoutMs = 5000;

void CloseDatabase(Database* d)
{
    for (auto& idle : d->idleStatements)
        sqlite3_finalize(idle.stmt);
    sqlite3_close_v2(d->db);
    delete d;
}

// Set once the pool is destroyed (at exit or unload): a connection closed by a later static
// destructor then closes its database directly. A plain flag outlives the pool object.
std::atomic<bool> g_poolGone{false};

struct Pool {
    std::mutex lock;
    std::list<Database*> idle;  // most recently closed first
    ~Pool()
    {
        std::lock_guard<std::mutex> guard(lock);
        g_poolGone = true;
        for (Database* d : idle)
            CloseDatabase(d);
        idle.clear();
    }
};

Pool& ThePool()
{
    static Pool pool;
    return pool;
}

bool Identify(const std::string& path, FileStamp* stamp)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    stamp->device = st.st_dev;
    stamp->inode = st.st_ino;
    stamp->size = st.st_size;
    stamp->modified = st.st_mtim;
    return true;
}

// An idle database of the same file: same path, and still the same file behind it.
Database* FromPool(const std::string& path)
{
    if (g_poolGone)
        return nullptr;
    FileStamp now;
    bool exists = Identify(path, &now);
    std::list<Database*> stale;
    Database* found = nullptr;
    {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> guard(pool.lock);
        for (auto it = pool.idle.begin(); it != pool.idle.end();) {
            Database* d = *it;
            bool sameFile = d->path == path && exists && d->stamp.device == now.device &&
                            d->stamp.inode == now.inode && (!d->readOnlyCopy || StillReadOnlyCopy(d, now));
            if (d->path != path || (sameFile && found)) {
                ++it;  // another file's, or one more of this file kept for a later open
            } else if (sameFile) {
                found = d;
                it = pool.idle.erase(it);
            } else {
                stale.push_back(d);
                it = pool.idle.erase(it);
            }
        }
    }
    for (Database* d : stale)
        CloseDatabase(d);
    return found;
}

// Opens path (as a read-only copy when asked) and reads its schema: SQLITE_OK, or the failure with
// nothing left open.
int OpenFile(const std::string& path, bool readOnlyCopy, sqlite3** db)
{
    // Never created here: a missing file is a mistyped name or folder, and an empty database in
    // its place would look like a station without data. Files are laid out from the schema.
    int status = readOnlyCopy ? OpenReadOnlyCopy(path, db)
                              : sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite reads the file lazily: reading the schema now refuses a file that is no database.
    // The read waits out another connection's commit like any statement.
    if (status == SQLITE_OK) {
        sqlite3_busy_timeout(*db, kBusyTimeoutMs);
        status = sqlite3_exec(*db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    }
    if (status != SQLITE_OK) {
        sqlite3_close_v2(*db);
        *db = nullptr;
    }
    return status;
}

}  // namespace

Database* AcquireDatabase(const std::string& path, HxResult* rc)
{
    if (Database* d = FromPool(path)) {
        d->attached = true;
        return d;
    }
    sqlite3* db = nullptr;
    bool readOnlyCopy = false;
    int status = OpenFile(path, false, &db);
    if (status != SQLITE_OK && IsReadOnlyCopy(path)) {
        readOnlyCopy = true;
        status = OpenFile(path, true, &db);
    }
    // Write-ahead journal: an open read (a cursor of this process, a reader in another one)
    // no longer holds off a writer's commit, nor a writer a reader. The mode stays with the
    // file; where it cannot be set (a read-only folder) the file keeps the journal it has.
    if (status == SQLITE_OK && !readOnlyCopy)
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (status != SQLITE_OK) {
        *rc = DBMSI_E_OPEN;
        return nullptr;
    }
    auto* d = new (std::nothrow) Database;
    if (!d) {
        sqlite3_close_v2(db);
        *rc = DBMSI_E_NOMEM;
        return nullptr;
    }
    d->db = db;
    d->readOnlyCopy = readOnlyCopy;
    try {
        d->path = path;
    } catch (const std::bad_alloc&) {
        CloseDatabase(d);
        *rc = DBMSI_E_NOMEM;
        return nullptr;
    }
    if (!Identify(path, &d->stamp))
        d->path.clear();  // never matched, so never reused
    return d;
}

void ReleaseDatabase(Database* d)
{
    d->attached = false;
    if (d->liveStatements > 0)
        return;  // closed when its last statement is finalized
    // A transaction left open is rolled back, as closing would do.
    if (!sqlite3_get_autocommit(d->db))
        sqlite3_exec(d->db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!sqlite3_get_autocommit(d->db) || d->path.empty() || g_poolGone) {
        CloseDatabase(d);
        return;
    }
    Database* victim = nullptr;
    {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> guard(pool.lock);
        try {
            pool.idle.push_front(d);
        } catch (const std::bad_alloc&) {
            victim = d;
        }
        if (!victim && pool.idle.size() > kPoolMax) {
            victim = pool.idle.back();
            pool.idle.pop_back();
        }
    }
    if (victim)
        CloseDatabase(victim);
}

bool TakeStatement(Database* d, Statement* s)
{
    for (auto it = d->idleStatements.begin(); it != d->idleStatements.end(); ++it) {
        if (it->text == s->text) {
            s->stmt = it->stmt;
            s->paramIndexes = std::move(it->paramIndexes);
            d->idleStatements.erase(it);
            return true;
        }
    }
    return false;
}

void ReturnStatement(Database* d, Statement* s)
{
    sqlite3_stmt* stmt = s->stmt;
    s->stmt = nullptr;
    if (!stmt)
        return;
    if (!d->attached) {
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    try {
        d->idleStatements.push_front({s->text, stmt, std::move(s->paramIndexes)});
    } catch (const std::bad_alloc&) {
        sqlite3_finalize(stmt);
        return;
    }
    if (d->idleStatements.size() > kIdleStatementsMax) {
        sqlite3_finalize(d->idleStatements.back().stmt);
        d->idleStatements.pop_back();
    }
}

void EndStatement(Database* d)
{
    if (--d->liveStatements == 0 && !d->attached)
        CloseDatabase(d);
}

}  // namespace dbmsi
