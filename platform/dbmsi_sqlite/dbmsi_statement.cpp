// Statements: prepare a text, bind its parameters by number, run it, and deliver its rows into
// the result buffers that the caller defined.
#include <cctype>
#include <cstring>
#include <new>

#include "dbmsi_internal.h"

using dbmsi::Bound;
using dbmsi::Defined;
using dbmsi::Statement;

namespace dbmsi {

// Runs SQL texts through handles that share their database's prepared statements. Prepare takes an
// idle statement of the same text or compiles one, then applies the values bound so far; a later
// bind goes straight to SQLite. Execute makes the first step and holds back its row, which the
// first fetch delivers into the defined buffers; later fetches step on. Columns are defined after
// Prepare, which drops earlier definitions. Finalize gives the prepared statement back and ends
// the handle's hold on the database.
std::string ParamName(uint32_t number)
{
    return ":p" + std::to_string(number);
}

// SQLite's index of the placeholder of a parameter number (0: none in the text), looked up once
// per prepared text for the numbers a statement can hold.
static int ParamIndex(Statement* s, uint32_t number)
{
    constexpr uint32_t kKeptNumbers = 65536;
    // Numbers from 65536 up are looked up at each bind, so one large number cannot make the vector
    // grow to its size.
    if (number >= kKeptNumbers)
        return sqlite3_bind_parameter_index(s->stmt, ParamName(number).c_str());
    if (number >= s->paramIndexes.size())
        s->paramIndexes.resize(number + 1, 0);
    int& index = s->paramIndexes[number];
    if (index == 0) {
        index = sqlite3_bind_parameter_index(s->stmt, ParamName(number).c_str());
        // SQLite reports a missing name as 0, which in this vector means not looked up yet. The
        // miss is kept as -1 and returned as 0.
        if (index == 0)
            index = -1;
    }
    return index < 0 ? 0 : index;
}

HxResult ApplyBound(Statement* s, const Bound& b)
{
    int index = ParamIndex(s, b.number);
    if (index == 0)
        return DBMSI_E_ARG;  // the text has no placeholder of that number
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the Bound holding them may be replaced
    // by a later bind or moved when the vector grows. An empty string's data() is not null, so a
    // value of length 0 is bound as empty, not as NULL.
    int rc;
    if (b.null)
        rc = sqlite3_bind_null(s->stmt, index);
    else if (b.type == DBMSI_TYPE_BLOB)
        rc = sqlite3_bind_blob64(s->stmt, index, b.bytes.data(), b.bytes.size(), SQLITE_TRANSIENT);
    else if (b.type == DBMSI_TYPE_TEXT || b.type == DBMSI_TYPE_TEXT2 || b.type == DBMSI_TYPE_TEXT3)
        rc = sqlite3_bind_text64(s->stmt, index, b.bytes.data(), b.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else
        rc = sqlite3_bind_int64(s->stmt, index, b.integer);
    return rc == SQLITE_OK ? HX_OK : DBMSI_E_ARG;
}

}  // namespace dbmsi

namespace {

bool KnownType(uint32_t type)
{
    return type >= DBMSI_TYPE_INT16 && type <= DBMSI_TYPE_UINT32;
}

// Copies the value out of the caller's memory, which therefore need not outlive the bind call.
// Null data means SQL NULL, whatever the type.
bool ReadValue(Bound& b, uint32_t length, const void* data)
{
    if (!data) {
        b.null = true;
        return true;
    }
    switch (b.type) {
    case DBMSI_TYPE_INT16: { int16_t v; std::memcpy(&v, data, sizeof v); b.integer = v; return true; }
    case DBMSI_TYPE_INT32: { int32_t v; std::memcpy(&v, data, sizeof v); b.integer = v; return true; }
    case DBMSI_TYPE_UINT32: { uint32_t v; std::memcpy(&v, data, sizeof v); b.integer = v; return true; }
    case DBMSI_TYPE_INT64: { int64_t v; std::memcpy(&v, data, sizeof v); b.integer = v; return true; }
    case DBMSI_TYPE_BLOB: b.bytes.assign(static_cast<const char*>(data), length); return true;
    default: break;
    }
    const char* text = static_cast<const char*>(data);
    // A length of 0 or 1 takes the text up to its terminator; a larger one is an upper limit.
    // "abc" with length 10 gives 3 bytes, with length 2 it gives "ab".
    b.bytes.assign(text, length > 1 ? strnlen(text, length) : std::strlen(text));
    return true;
}

template <typename T>
void Store(void* buffer, T value)
{
    std::memcpy(buffer, &value, sizeof value);
}

// The caller's buffer receives a pointer, not the bytes. It points into d.blob, which the next
// row's delivery refills and Prepare or Finalize releases. With 3 bytes and a defined length of 8,
// the block is 12 bytes: 0 0 0 3, the data, five zeros.
void DeliverBlob(sqlite3_stmt* stmt, int col, Defined& d)
{
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, col));
    // SQLite also returns a null pointer for a blob of length 0, so the column type decides
    // whether this is NULL.
    if (!bytes && sqlite3_column_type(stmt, col) == SQLITE_NULL) {
        Store<const uint8_t*>(d.buffer, nullptr);
        return;
    }
    uint32_t n = static_cast<uint32_t>(sqlite3_column_bytes(stmt, col));
    // Padded up to the defined length, so a reader that copies that many bytes stays inside.
    d.blob.assign(4 + (n > d.length ? n : d.length), 0);
    d.blob[0] = static_cast<uint8_t>(n >> 24);
    d.blob[1] = static_cast<uint8_t>(n >> 16);
    d.blob[2] = static_cast<uint8_t>(n >> 8);
    d.blob[3] = static_cast<uint8_t>(n);
    if (n)
        std::memcpy(d.blob.data() + 4, bytes, n);
    Store<const uint8_t*>(d.buffer, d.blob.data());
}

void Deliver(Statement* s)
{
    for (size_t i = 0; i < s->defined.size(); ++i) {
        Defined& d = s->defined[i];
        if (!d.buffer)
            continue;
        int col = static_cast<int>(i);
        sqlite3_int64 v = sqlite3_column_int64(s->stmt, col);  // 0 for NULL
        switch (d.type) {
        case DBMSI_TYPE_INT16: Store(d.buffer, static_cast<int16_t>(v)); break;
        case DBMSI_TYPE_INT32: Store(d.buffer, static_cast<int32_t>(v)); break;
        case DBMSI_TYPE_UINT32: Store(d.buffer, static_cast<uint32_t>(v)); break;
        case DBMSI_TYPE_INT64: Store(d.buffer, static_cast<int64_t>(v)); break;
        case DBMSI_TYPE_BLOB: DeliverBlob(s->stmt, col, d); break;
        // Text is handed out as SQLite's own pointer, valid only until the statement is stepped,
        // reset or finalized; NULL arrives as a null pointer.
        default:
            Store(d.buffer, reinterpret_cast<const char*>(sqlite3_column_text(s->stmt, col)));
            break;
        }
    }
}

HxResult Step(Statement* s)
{
    int rc = sqlite3_step(s->stmt);
    if (rc == SQLITE_ROW)
        return HX_OK;
    if (rc == SQLITE_DONE) {
        s->done = true;
        return DBMSI_S_NO_ROW;
    }
    // A failed run ends here: the reset ends SQLite's execution, and done makes later fetches
    // report no row instead of starting the query again.
    sqlite3_reset(s->stmt);
    s->done = true;
    return DBMSI_E_EXECUTE;
}

// Accepts whitespace and semicolons up to the end or a NUL. After "SELECT 1;" a tail of " ; "
// passes, while " SELECT 2" or a trailing comment does not.
bool OnlySpace(const char* p, const char* end)
{
    for (; p < end && *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';')
            return false;
    return true;
}

}  // namespace

extern "C" {

HxResult Dbmsi_NewStatement(DBMSConnection connection, DBMSStatement* out)
{
    auto* conn = static_cast<dbmsi::Connection*>(connection);
    if (!conn || !out)
        return DBMSI_E_ARG;
    if (!conn->database)
        return DBMSI_E_NOTOPEN;
    auto* s = new (std::nothrow) Statement;
    if (!s)
        return DBMSI_E_NOMEM;
    s->database = conn->database;
    // The handle refers to the database, not the connection, so it can outlive the connection;
    // this count keeps the database open until Finalize.
    ++s->database->liveStatements;
    *out = s;
    return HX_OK;
}

HxResult Dbmsi_Prepare(DBMSStatement statement, const char* text, uint32_t length)
{
    auto* s = static_cast<Statement*>(statement);
    if (!s || !text)
        return DBMSI_E_ARG;
    dbmsi::Database* d = s->database;
    if (!d->attached)
        return DBMSI_E_NOTOPEN;
    try {
        // Must come before the new text is assigned, because the old statement is filed for reuse
        // under s->text.
        dbmsi::ReturnStatement(d, s);
        s->paramIndexes.clear();
        s->defined.clear();
        s->executed = s->rowPending = s->done = false;
        s->text.assign(text, length);
        if (!dbmsi::TakeStatement(d, s)) {
            const char* tail = nullptr;
            int rc = sqlite3_prepare_v2(d->db, text, static_cast<int>(length), &s->stmt, &tail);
            // One statement per text: whatever follows the first is refused, not silently dropped.
            if (rc != SQLITE_OK || !s->stmt || !OnlySpace(tail, text + length)) {
                // Also reached when the first statement compiled but more text follows; finalizing
                // a null statement does nothing.
                sqlite3_finalize(s->stmt);
                s->stmt = nullptr;
                return DBMSI_E_PREPARE;
            }
        }
        s->defined.resize(static_cast<size_t>(sqlite3_column_count(s->stmt)));
        // Bound values belong to the handle and survive a new Prepare, so each needs a placeholder
        // in the new text too.
        for (const Bound& b : s->bound) {
            HxResult r = dbmsi::ApplyBound(s, b);
            if (r != HX_OK)
                return r;
        }
    } catch (const std::bad_alloc&) {
        return DBMSI_E_NOMEM;
    }
    return HX_OK;
}

HxResult Dbmsi_BindParam(DBMSStatement statement, uint32_t number, uint32_t type, uint32_t length, const void* data)
{
    auto* s = static_cast<Statement*>(statement);
    if (!s || !KnownType(type))
        return DBMSI_E_ARG;
    try {
        Bound b;
        b.number = number;
        b.type = type;
        ReadValue(b, length, data);
        // Parameters come in ascending order as a rule: only a number not above the last one
        // can have been bound before.
        Bound* slot = nullptr;
        if (!s->bound.empty() && number <= s->bound.back().number)
            for (Bound& old : s->bound)
                if (old.number == number)
                    slot = &old;
        if (slot) {
            *slot = std::move(b);
        } else {
            s->bound.push_back(std::move(b));
            slot = &s->bound.back();
        }
        if (!s->stmt)
            return HX_OK;  // applied when the text is prepared
        // SQLite refuses to bind while a statement is running, so it is reset first. The rows of
        // that run are gone, and a fetch needs a new Execute.
        if (s->executed) {
            sqlite3_reset(s->stmt);
            s->executed = s->rowPending = s->done = false;
        }
        return dbmsi::ApplyBound(s, *slot);
    } catch (const std::bad_alloc&) {
        return DBMSI_E_NOMEM;
    }
}

HxResult Dbmsi_DefineColumn(DBMSStatement statement, uint32_t number, uint32_t type, uint32_t length, void* buffer)
{
    auto* s = static_cast<Statement*>(statement);
    if (!s || !buffer || !KnownType(type))
        return DBMSI_E_ARG;
    if (!s->stmt)
        return DBMSI_E_STATE;
    if (number < 1 || number > s->defined.size())
        return DBMSI_E_ARG;
    // Columns count from 1, so column 1 uses slot 0. The buffer is written at each fetch and must
    // stay valid that long; the definition lasts over repeated executes.
    Defined& d = s->defined[number - 1];
    d.type = type;
    d.length = length;
    d.buffer = buffer;
    return HX_OK;
}

HxResult Dbmsi_Execute(DBMSStatement statement)
{
    auto* s = static_cast<Statement*>(statement);
    if (!s)
        return DBMSI_E_ARG;
    if (!s->stmt)
        return DBMSI_E_STATE;
    if (s->executed)
        sqlite3_reset(s->stmt);
    s->executed = true;
    s->rowPending = s->done = false;
    // The first step is made here so that a statement without rows, such as an INSERT, has run
    // completely when Execute returns. Having no row is success at this point. A reset keeps the
    // bindings, so executing again uses the same values.
    HxResult r = Step(s);
    if (r == HX_OK)
        s->rowPending = true;
    return r == DBMSI_S_NO_ROW ? HX_OK : r;
}

HxResult Dbmsi_FetchFirst(DBMSStatement statement)
{
    // Does not rewind: a second call delivers the next row. Only Execute starts over.
    return Dbmsi_FetchNext(statement);
}

HxResult Dbmsi_FetchNext(DBMSStatement statement)
{
    auto* s = static_cast<Statement*>(statement);
    if (!s)
        return DBMSI_E_ARG;
    if (!s->executed)
        return DBMSI_E_STATE;
    // With two rows, the first fetch delivers the row Execute stepped onto, the second steps to
    // row two, and the third reaches the end; further fetches stop at done.
    if (s->rowPending) {
        s->rowPending = false;
        Deliver(s);
        return HX_OK;
    }
    // After the last row SQLite would start the query again: the end is sticky instead.
    if (s->done)
        return DBMSI_S_NO_ROW;
    HxResult r = Step(s);
    if (r == HX_OK)
        Deliver(s);
    return r;
}

HxResult Dbmsi_Finalize(DBMSStatement* statement)
{
    if (!statement || !*statement)
        return DBMSI_E_ARG;
    auto* s = static_cast<Statement*>(*statement);
    // The order matters: ReturnStatement needs the database and s->text, and EndStatement may
    // delete the database when this was the last handle of a closed connection.
    dbmsi::ReturnStatement(s->database, s);
    dbmsi::EndStatement(s->database);
    delete s;
    *statement = nullptr;
    return HX_OK;
}

}  // extern "C"
