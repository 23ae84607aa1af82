// Table objects: connection, bound descriptors, enabled columns, key column and quoting.
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <halvexa/str.h>

#include "db/sqltable_internal.h"

namespace sqlb {

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&out[0], out.size(), format, again);
        out.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The engine's patterns were checked at create: one %s then one %d, or a single %d.
std::string FormatParam(const char* pattern, uint32_t number)
{
    return Format(pattern, static_cast<int>(number));
}
#pragma GCC diagnostic pop

// The pattern applied to the list gives the text before its %s, the list, then the rest with
// the number: after k placeholders the list reads k copies of that first text, then everything
// else in the order it came. Kept apart, the list grows by its new part alone.
ValuesList::ValuesList(const char* pattern, const char* start) : m_tail(start)
{
    const char* list = std::strstr(pattern, "%s");
    const char* number = std::strstr(list + 2, "%d");
    m_prefix.assign(pattern, static_cast<size_t>(list - pattern));
    m_beforeNumber.assign(list + 2, static_cast<size_t>(number - list - 2));
    m_afterNumber = number + 2;
}

void ValuesList::Add(uint32_t number)
{
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int>(number)).ptr;  // as %d writes it
    ++m_prefixes;
    m_tail += m_beforeNumber;
    m_tail.append(digits, static_cast<size_t>(end - digits));
    m_tail += m_afterNumber;
}

std::string ValuesList::Text() const
{
    std::string text;
    text.reserve(m_prefix.size() * m_prefixes + m_tail.size());
    for (size_t i = 0; i < m_prefixes; ++i)
        text += m_prefix;
    text += m_tail;
    return text;
}

std::string QuoteName(const char* name)
{
    if (name[0] == '"')
        return name;
    const char* dot = std::strchr(name, '.');
    if (!dot)
        return "\"" + std::string(name) + "\"";
    std::string head = "\"" + std::string(name, static_cast<size_t>(dot - name)) + "\".\"";
    std::string rest = dot + 1;
    size_t room = head.size() + 1 < SQL_NAME_MAX ? SQL_NAME_MAX - head.size() - 1 : 0;
    if (rest.size() > room)
        rest.resize(room);
    return head + rest + "\"";
}

std::string LookupName(const SqlTable* t, const char* name)
{
    if (t->quoteIdentifiers && name[0] != '"')
        return QuoteName(name);
    return std::string(name, strnlen(name, SQL_NAME_MAX));
}

bool Bound(const SqlTable* t)
{
    return t->tableName[0] && t->columns && t->columnCount;
}

// Accepts exactly the conversions given, in order, and nothing else that printf would read.
static bool PatternHas(const char* pattern, size_t size, const char* conversions)
{
    if (strnlen(pattern, size) == size)
        return false;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] != *conversions)
            return false;
        ++conversions;
        ++p;
    }
    return *conversions == '\0';
}

bool PatternsValid(const DBMSInterfaceTable* e)
{
    return PatternHas(e->valuesPattern, sizeof e->valuesPattern, "sd") &&
           PatternHas(e->paramPattern, sizeof e->paramPattern, "d") && e->createConnection &&
           e->destroyConnection && e->open && e->close && e->execText && e->newStatement && e->prepare &&
           e->execute && e->finalize && e->bindParam && e->defineColumn && e->fetchFirst && e->fetchNext;
}

}  // namespace sqlb

namespace {

char* CopyText(const char* text, bool* failed)
{
    if (!text)
        return nullptr;
    char* copy = strdup(text);
    if (!copy)
        *failed = true;
    return copy;
}

void FreeParams(SqlConnParams* p)
{
    if (!p)
        return;
    std::free(p->path);
    std::free(p->user);
    if (p->password) {
        std::memset(p->password, 0, std::strlen(p->password));
        std::free(p->password);
    }
    std::free(p);
}

SqlConnParams* NewParams(DBMSInterfaceTable* engine, const char* path, const char* user, const char* password,
                         uint32_t option)
{
    auto* p = static_cast<SqlConnParams*>(ZeroAlloc(sizeof(SqlConnParams)));
    if (!p)
        return nullptr;
    bool failed = false;
    p->engine = engine;
    p->path = CopyText(path, &failed);
    p->user = CopyText(user, &failed);
    p->password = CopyText(password, &failed);
    p->option = option;
    if (failed) {
        FreeParams(p);
        return nullptr;
    }
    return p;
}

void CloseConnection(SqlTable* t)
{
    if (!t->connection)
        return;
    t->engine->close(t->connection);
    t->engine->destroyConnection(&t->connection);
    t->connection = nullptr;
}

}  // namespace

extern "C" {

HxResult SqlTable_Create(SqlTable** out, uint32_t kind, DBMSInterfaceTable* engine, const char* path,
                         const char* user, const char* password, uint32_t option)
{
    if (!out)
        return HX_E_INVALIDARG;
    if (*out)
        return HX_E_HANDLE;
    if (!engine || engine->size != DBMSI_TABLE_SIZE || !path || !*path || std::strlen(path) > SQL_PATH_MAX ||
        !sqlb::PatternsValid(engine))
        return HX_E_INVALIDARG;
    auto* t = static_cast<SqlTable*>(ZeroAlloc(sizeof(SqlTable)));
    if (!t)
        return HX_E_SQL_NOMEM;
    t->magic = HX_MAGIC_SQLTABLE;
    t->engine = engine;
    t->kind = kind;
    t->option = option;
    t->swapBlobLengths = 1;
    t->params = NewParams(engine, path, user, password, option);
    if (!t->params) {
        std::free(t);
        return HX_E_SQL_NOMEM;
    }
    if (engine->createConnection(nullptr, &t->connection, 1234) != HX_OK || !t->connection) {
        FreeParams(t->params);
        std::free(t);
        return HX_E_SQL_NOCONNECTION;
    }
    if (engine->open(t->connection, path, user, password, option) != HX_OK) {
        engine->destroyConnection(&t->connection);
        FreeParams(t->params);
        std::free(t);
        return HX_E_SQL_NOCONNECTION;
    }
    *out = t;
    return HX_OK;
}

HxResult SqlTable_Clone(SqlTable* source, SqlTable** out)
{
    HxResult rc = Handle_Check(source, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!out)
        return HX_E_INVALIDARG;
    // The transaction state belongs to the connection's owner; the clone sees the same record.
    if (!source->tx && !source->sharesConnection) {
        source->tx = static_cast<SqlTxState*>(ZeroAlloc(sizeof(SqlTxState)));
        if (!source->tx)
            return HX_E_SQL_NOMEM;
    }
    auto* t = static_cast<SqlTable*>(ZeroAlloc(sizeof(SqlTable)));
    if (!t)
        return HX_E_SQL_NOMEM;
    t->magic = HX_MAGIC_SQLTABLE;
    t->engine = source->engine;
    t->kind = source->kind;
    t->option = source->option;
    t->connection = source->connection;
    t->params = source->params;
    t->tx = source->tx;
    t->swapBlobLengths = 1;
    t->sharesConnection = 1;
    *out = t;
    return HX_OK;
}

HxResult SqlTable_Free(SqlTable** table)
{
    if (!table)
        return HX_E_INVALIDARG;
    HxResult rc = Handle_Check(*table, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    SqlTable* t = *table;
    std::free(t->columns);
    if (t->query)
        t->engine->finalize(&t->query);
    std::free(t->joins);
    if (!t->sharesConnection) {
        CloseConnection(t);
        FreeParams(t->params);
        std::free(t->tx);
    }
    t->magic = 0;
    std::free(t);
    *table = nullptr;
    return HX_OK;
}

HxResult SqlTable_BindColumns(SqlTable* t, const char* tableName, const ColumnDescriptor* columns, uint32_t count)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!tableName || !*tableName || std::strlen(tableName) > SQL_NAME_MAX)
        return HX_E_SQL_TABLENAME;
    if (!columns)
        return HX_E_SQL_NODESC;
    // An open query delivers its rows into the current copy.
    if (t->queryState)
        return HX_E_SQL_QUERYBUSY;
    SQLB_GUARD_BEGIN
    auto* copy = static_cast<ColumnDescriptor*>(std::calloc(count ? count : 1, sizeof(ColumnDescriptor)));
    if (!copy)
        return HX_E_SQL_NOMEM;
    std::memcpy(copy, columns, sizeof(ColumnDescriptor) * count);
    for (uint32_t i = 0; i < count; ++i) {
        ColumnDescriptor& c = copy[i];
        c.name[sizeof c.name - 1] = '\0';
        c.textResult = nullptr;
        c.blobResult = nullptr;
        if (t->quoteIdentifiers)
            Str_Copy(c.name, sqlb::QuoteName(c.name).c_str(), sizeof c.name);
    }
    std::free(t->columns);
    t->columns = copy;
    t->columnCount = count;
    std::string name = tableName;
    if (t->quoteIdentifiers && name[0] != '"')
        name = "\"" + name + "\"";
    Str_Copy(t->tableName, name.c_str(), sizeof t->tableName);
    t->keyColumn[0] = '\0';
    return HX_OK;
    SQLB_GUARD_END
}

HxResult SqlTable_GetColumnCount(SqlTable* t, uint32_t* count)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!count)
        return HX_E_INVALIDARG;
    *count = t->columnCount;
    return HX_OK;
}

HxResult SqlTable_FindColumn(SqlTable* t, const char* name, uint32_t* index)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!t->columns)
        return HX_E_SQL_NOTBOUND;
    if (!index || !name)
        return HX_E_INVALIDARG;
    for (uint32_t i = 0; i < t->columnCount; ++i) {
        if (std::strcmp(t->columns[i].name, name) == 0) {
            *index = i;
            return HX_OK;
        }
    }
    return HX_E_SQL_NOCOLUMN;
}

HxResult SqlTable_EnableColumn(SqlTable* t, const char* name, uint32_t index, uint32_t flag)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!t->columns)
        return HX_E_SQL_NOTBOUND;
    SQLB_GUARD_BEGIN
    if (name) {
        rc = SqlTable_FindColumn(t, sqlb::LookupName(t, name).c_str(), &index);
        if (rc != HX_OK)
            return rc;
    } else if (index >= t->columnCount) {
        return HX_E_INVALIDARG;
    }
    if (t->queryState)
        return HX_E_SQL_QUERYOPEN;
    t->columns[index].enabled = flag;
    return HX_OK;
    SQLB_GUARD_END
}

HxResult SqlTable_EnableAll(SqlTable* t, uint32_t flag)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    for (uint32_t i = 0; rc == HX_OK && i < t->columnCount; ++i)
        rc = SqlTable_EnableColumn(t, nullptr, i, flag);
    return rc;
}

HxResult SqlTable_EnableByNames(SqlTable* t, const char* names, uint32_t flag, uint32_t reset)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!names || std::strlen(names) > SQL_NAMES_MAX)
        return HX_E_INVALIDARG;
    if (reset == 1)
        for (uint32_t i = 0; rc == HX_OK && i < t->columnCount; ++i)
            rc = SqlTable_EnableColumn(t, nullptr, i, flag ? 0 : 1);
    char list[SQL_NAMES_MAX + 1];
    Str_Copy(list, names, sizeof list);
    char* save = nullptr;
    for (char* name = strtok_r(list, "|", &save); rc == HX_OK && name; name = strtok_r(nullptr, "|", &save))
        rc = SqlTable_EnableColumn(t, name, 0, flag);
    return rc;
}

HxResult SqlTable_SetKeyColumn(SqlTable* t, const char* name)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (name && std::strlen(name) > SQL_NAME_MAX)
        return HX_E_INVALIDARG;
    if (!sqlb::Bound(t))
        return HX_E_SQL_NOTBOUND;
    if (t->queryState)
        return HX_E_FAIL;
    if (!name || !*name) {
        t->keyColumn[0] = '\0';
        return HX_OK;
    }
    SQLB_GUARD_BEGIN
    uint32_t index = 0;
    rc = SqlTable_FindColumn(t, sqlb::LookupName(t, name).c_str(), &index);
    if (rc != HX_OK)
        return rc;
    if (!t->columns[index].enabled)
        return HX_E_SQL_KEYDISABLED;
    Str_Copy(t->keyColumn, t->columns[index].name, sizeof t->keyColumn);
    return HX_OK;
    SQLB_GUARD_END
}

HxResult SqlTable_SetQuoting(SqlTable* t, uint32_t selector, uint32_t on)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (selector != 0)
        return HX_E_INVALIDARG;
    t->quoteIdentifiers = on != 0;
    return HX_OK;
}

HxResult SqlTable_ExecText(SqlTable* t, const char* text)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!text)
        return HX_E_INVALIDARG;
    return t->engine->execText(t->connection, text, static_cast<uint32_t>(std::strlen(text)));
}

HxResult SqlTable_NewStatement(SqlTable* t, DBMSStatement* out)
{
    HxResult rc = Handle_Check(t, HX_MAGIC_SQLTABLE);
    if (rc != HX_OK)
        return rc;
    if (!out)
        return HX_E_INVALIDARG;
    return t->engine->newStatement(t->connection, out);
}

}  // extern "C"
