// Records behind the binder's handles and the helpers its files share.
#pragma once

#include <halvexa/sqltable.h>

#include <new>
#include <string>

struct SqlConnParams {
    DBMSInterfaceTable* engine;
    char* path;
    char* user;      // null when the caller gave none
    char* password;  // null when the caller gave none; never logged
    uint32_t option;
};

struct SqlTxState {
    uint32_t active;
};

#define SQL_JOIN_MAX 3u
#define SQL_JOIN_TEXT 263u

struct SqlJoinList {
    char conditions[SQL_JOIN_MAX][SQL_JOIN_TEXT];
    uint32_t conditionCount;
    uint32_t explicitJoin;
    char baseTable[SQL_NAME_MAX + 1];
    char outerJoins[SQL_JOIN_MAX][SQL_JOIN_TEXT];
    uint32_t outerJoinCount;
};

struct SqlTable {
    uint32_t magic;
    DBMSInterfaceTable* engine;  // not owned
    uint32_t kind;
    uint32_t columnCount;
    ColumnDescriptor* columns;  // owned copy
    char tableName[SQL_NAME_MAX + 4];
    char keyColumn[SQL_NAME_MAX + 4];
    SqlJoinList* joins;
    uint32_t option;
    DBMSConnection connection;
    DBMSStatement query;
    void* fetchRecord;
    uint32_t queryState;
    uint32_t swapBlobLengths;
    uint32_t quoteIdentifiers;
    SqlTxState* tx;
    SqlConnParams* params;
    uint32_t sharesConnection;
};

typedef HxResult (*SqlWhereBuildFn)(SqlWhereList*, DBMSStatement, char**, uint32_t);
typedef HxResult (*SqlWhereTailFn)(SqlWhereList*, const char*);

struct SqlWhereList {
    uint32_t magic;
    SqlWhereBuildFn build;
    SqlWhereTailFn tail;
    const void* valueRecord;
    char* baseText;
    char tailText[SQL_TEXT_MAX + 1];
    char limitText[129];
    SqlTable* table;
    uint32_t combination;
    uint32_t* flags;
    uint32_t count;
};

namespace sqlb {

// printf into a std::string (the format is the system's own or the engine's checked pattern).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatParam(const char* pattern, uint32_t number);

// The VALUES list of an INSERT as the engine's pattern builds it, placeholder after placeholder,
// each added in time of its own length rather than of the whole list.
class ValuesList {
public:
    ValuesList(const char* pattern, const char* start);
    void Append(const std::string& text) { m_tail += text; }
    // The list with the placeholder of parameter number applied to it.
    void Add(uint32_t number);
    std::string Text() const;

private:
    std::string m_prefix;  // the pattern's text before its %s
    std::string m_beforeNumber;  // and from there up to its %d
    std::string m_afterNumber;
    size_t m_prefixes = 0;
    std::string m_tail;
};

// A name as quoting turns it: "name", or "schema"."table" for a dotted one.
std::string QuoteName(const char* name);
// The name to look up for a caller's column name: quoted when quoting is on.
std::string LookupName(const SqlTable* t, const char* name);

// Parameter bindings of one column value (the rules differ per statement kind).
enum class BindUse { Insert, Update, Condition };
HxResult BindValue(SqlTable* t, DBMSStatement stmt, uint32_t number, const ColumnDescriptor& c,
                   const void* record, BindUse use);
// Defines the enabled columns as the results of the open query, into record.
HxResult DefineResults(SqlTable* t, void* record);
// Copies the fetched row from the engine's results into the fetch record.
void CopyRow(SqlTable* t);

// Finalizes stmt (when set) and returns rc, so a failing step can end with one line.
HxResult FinalizeWith(SqlTable* t, DBMSStatement* stmt, HxResult rc);
// Prepares and executes text on stmt.
HxResult Run(SqlTable* t, DBMSStatement stmt, const std::string& text);
// Runs the query text on the table's query statement into record and fetches the first row:
// 0 with the row copied, HX_S_NO_ROW, or the failure; on success the query counts as open.
HxResult StartQuery(SqlTable* t, void* record, const std::string& text);
// Makes the table's query statement and has open build and start the query on it. A failure,
// an allocation failure included, finalizes the statement again, so that no query stays open.
template <typename Open>
HxResult OpenTableQuery(SqlTable* t, Open open)
{
    if (t->query || t->queryState)
        return HX_E_SQL_QUERYBUSY;
    HxResult rc = t->engine->newStatement(t->connection, &t->query);
    if (rc != HX_OK) {
        t->query = nullptr;
        return rc;
    }
    try {
        rc = open();
    } catch (const std::bad_alloc&) {
        rc = HX_E_SQL_NOMEM;
    }
    if (HX_FAILED(rc)) {
        FinalizeWith(t, &t->query, rc);
        t->queryState = 0;
    }
    return rc;
}

// The condition text of list (empty for none) with its values bound on stmt, parameters numbered
// from first.
HxResult ConditionText(SqlWhereList* list, DBMSStatement stmt, uint32_t first, std::string& out);
// The SELECT of the table's enabled columns WHERE the conditions of list (bound on the table's
// query statement from parameter 1) AND extra, when given, a further condition of the caller's.
HxResult SelectText(SqlTable* t, SqlWhereList* list, std::string& text, const std::string& extra = "");

// Runs run(stmt) on a new statement of t's connection and finalizes the statement after it; an
// allocation failure inside run ends as HX_E_SQL_NOMEM.
template <typename Run>
HxResult WithStatement(SqlTable* t, Run run)
{
    DBMSStatement stmt = nullptr;
    HxResult rc = t->engine->newStatement(t->connection, &stmt);
    if (rc != HX_OK)
        return rc;
    try {
        rc = run(stmt);
    } catch (const std::bad_alloc&) {
        rc = HX_E_SQL_NOMEM;
    }
    return FinalizeWith(t, &stmt, rc);
}

bool Bound(const SqlTable* t);
uint32_t ReadLength(const SqlTable* t, const void* lengthWord);
void WriteLength(const SqlTable* t, void* lengthWord, uint32_t length);
bool PatternsValid(const DBMSInterfaceTable* engine);

}  // namespace sqlb

// Catches allocation failure at the C boundary.
#define SQLB_GUARD_BEGIN try {
#define SQLB_GUARD_END                 \
    }                                  \
    catch (const std::bad_alloc&)      \
    {                                  \
        return HX_E_SQL_NOMEM;         \
    }
