// Transactions on a table object's connection.
#include <cstdlib>

#include "db/sqltable_internal.h"

namespace {

HxResult Check(SqlTable* t)
{
    if (!t)
        return HX_E_INVALIDARG;
    return Handle_Check(t, HX_MAGIC_SQLTABLE);
}

// A transaction starts on a freshly opened connection, opened from the stored parameters. The
// handle itself stays, so that clones sharing it see the new connection too.
HxResult Reconnect(SqlTable* t)
{
    const SqlConnParams* p = t->params;
    if (!p || !p->path)
        return HX_E_SQL_NOCONNECTION;
    if (!t->connection && (t->engine->createConnection(nullptr, &t->connection, 1234) != HX_OK || !t->connection))
        return HX_E_SQL_NOCONNECTION;
    t->engine->close(t->connection);
    if (t->engine->open(t->connection, p->path, p->user, p->password, p->option) != HX_OK)
        return HX_E_SQL_NOCONNECTION;
    return HX_OK;
}

HxResult End(SqlTable* t, bool commit)
{
    HxResult rc = Check(t);
    if (rc != HX_OK)
        return rc;
    if (!t->tx || !t->tx->active)
        return HX_E_SQL_NOTX;
    rc = commit ? t->engine->commit(t->connection) : t->engine->rollback(t->connection);
    t->tx->active = 0;
    return rc;
}

}  // namespace

extern "C" {

HxResult SqlTable_BeginTransaction(SqlTable* t)
{
    HxResult rc = Check(t);
    if (rc != HX_OK)
        return rc;
    if (t->tx && t->tx->active)
        return HX_E_SQL_TXACTIVE;
    if (!t->tx) {
        t->tx = static_cast<SqlTxState*>(ZeroAlloc(sizeof(SqlTxState)));
        if (!t->tx)
            return HX_E_SQL_NOMEM;
    }
    // A clone shares its owner's connection: it begins there, without reconnecting.
    rc = t->sharesConnection ? HX_OK : Reconnect(t);
    if (rc == HX_OK)
        rc = t->engine->beginTransaction(t->connection);
    if (rc != HX_OK) {
        if (!t->sharesConnection) {
            std::free(t->tx);
            t->tx = nullptr;
        }
        return rc;
    }
    t->tx->active = 1;
    return HX_OK;
}

HxResult SqlTable_CommitTransaction(SqlTable* t)
{
    return End(t, true);
}

HxResult SqlTable_RollbackTransaction(SqlTable* t)
{
    return End(t, false);
}

}  // extern "C"
