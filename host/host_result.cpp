// The library's result codes and what they mean, in one table, and the host's failure line.
#include <halvexa/winapi_error.h>

#include <cstdio>
#include <cstring>

#include "host.h"

namespace {

struct CodeText {
    uint32_t code;
    const char* text;
};

// Codes that mean one thing wherever they come from. A few numbers are shared by two callers
// of one facility (0x8036000a); their text covers both.
const CodeText kCodes[] = {
    // common codes
    {0xffffffff, "failed (or nothing found)"},
    {0x80000001, "null handle or wrong type"},
    {0x80000002, "out of memory"},
    {0x80000003, "invalid argument"},
    {0x80000005, "unsupported record version or flags, or an empty required text"},
    {0x80000101, "string hash table: out of memory"},
    {0x80000102, "string hash table: key already present"},
    {0x80000103, "string hash table: key not found"},
    {0x80000104, "index out of range"},
    {0x80001107, "container: out of memory"},
    {0x80001108, "file or folder is not writable"},
    {0x80001109, "file is not readable"},
    {0x8000110b, "path does not exist, or a file operation failed"},
    {0x8000110d, "path does not exist"},
    {0x80001110, "not a folder"},
    {0x80001111, "source or folder does not exist"},
    {0x80001112, "volume or free-space query failed"},
    {0x80001115, "network-share connection failed"},
    {0x80001116, "network-share disconnection failed"},
    {0x80001117, "a processor name did not convert"},
    {0x80004005, "unspecified failure"},
    // text buffer and XML writer
    {0x80120001, "XML writer: out of memory"},
    {0x80120004, "XML writer: the output refused the text"},
    {0x80120005, "XML writer: no pending element"},
    {0x80120006, "XML writer: no open element"},
    {0x80120007, "XML writer: second root element"},
    {0x80120008, "XML writer: document already started"},
    {0x80120009, "XML writer: document not started"},
    {0x8012000a, "XML writer: invalid name"},
    {0x8012000b, "XML writer: no root element yet"},
    {0x8012000c, "XML writer: freed while a document was open"},
    {0x8012000d, "XML writer: attribute after content"},
    // secure store
    {0x802b0001, "identity file write short, or key derivation failed"},
    {0x802b0003, "account name missing or empty"},
    {0x802b0005, "account already exists"},
    {0x802b0006, "no such account"},
    {0x802b0007, "no account to save"},
    {0x802b0008, "no sealed master key"},
    {0x802b0009, "node name empty or contains '/'"},
    {0x802b000a, "node already exists"},
    {0x802b000b, "no such node"},
    {0x802b000c, "secret or nonce mismatch"},
    {0x802b000e, "account table full"},
    {0x802b000f, "node table full"},
    {0x802b0010, "operation code outside 1-41"},
    {0x802b0011, "no identity path"},
    {0x802b0012, "file cannot be opened"},
    {0x802b0014, "store file whose first byte is not 1"},
    {0x802b0015, "file seek failed"},
    {0x802b0016, "field tag or length not as expected"},
    {0x802b0017, "file read short"},
    {0x802b0019, "path status query failed"},
    {0x802b001a, "file does not exist"},
    {0x802b001b, "path is a folder"},
    {0x802b001c, "identity or store path empty"},
    {0x802b001d, "rights blob malformed"},
    {0x802b001e, "account name longer than 64"},
    {0x802b001f, "store information without text"},
    {0x802b0021, "output buffer too small"},
    {0x802b0023, "node in file with an empty name or secret"},
    {0x802b0024, "record name empty"},
    {0x802b0025, "record name contains '/'"},
    {0x802b0026, "record already exists"},
    {0x802b0027, "no such record"},
    {0x802b0028, "record table full"},
    {0x802b0029, "required record field empty in file"},
    {0x802b0030, "record table cannot be counted"},
    {0x802b0031, "node table cannot be counted"},
    {0x802b0032, "account table cannot be counted"},
    {0x802b0033, "identity changed by another handle since the load: reload and repeat"},
    // crypto facade
    {0x802d0001, "crypto: chunk size selector out of range"},
    {0x802d0002, "crypto: key size selector out of range"},
    {0x802d0003, "crypto: mode selector out of range"},
    {0x802d0004, "crypto: no key set"},
    {0x802d0005, "crypto: data length not a whole number of chunks"},
    {0x802d0006, "crypto: digest type out of range"},
    {0x802d0007, "crypto: operation code outside 1..12"},
    {0x802d0008, "crypto: key length does not fit the key size"},
    {0x802d0009, "crypto: stored key length does not fit the key size"},
    // SQL table binder and statement builder
    {0x80340000, "SQL: out of memory"},
    {0x80340001, "SQL: table name empty or over 64 characters"},
    {0x80340002, "SQL: no descriptor array"},
    {0x80340003, "SQL: table not bound"},
    {0x80340004, "SQL: column name not found"},
    {0x80340005, "SQL: table is read-only"},
    {0x80340006, "SQL: no open SELECT"},
    {0x80340007, "SQL: no key column set"},
    {0x80340008, "SQL: key column not enabled"},
    {0x80340009, "SQL: key column not enabled for the SELECT"},
    {0x8034000a, "SQL: columns changed while a query is open"},
    {0x8034000b, "SQL: a query statement is already open"},
    {0x8034000c, "SQL: INSERT while a SELECT is open"},
    {0x8034000d, "SQL: SELECT over several tables without joins"},
    {0x8034000e, "SQL: transaction already active"},
    {0x8034000f, "SQL: no active transaction"},
    {0x80340010, "SQL: the engine gave no connection"},
    // XML reader
    {0x80350001, "XML reader: parser creation failed"},
    {0x80350002, "XML reader: parse failed"},
    {0x80350003, "XML reader: reset failed"},
    {0x80350004, "XML reader: invalid schema"},
    {0x80350005, "XML reader: syntax error"},
    {0x80350006, "XML reader: no element found"},
    {0x80350007, "XML reader: invalid token"},
    {0x80350008, "XML reader: unclosed token"},
    {0x80350009, "XML reader: mismatched tag"},
    {0x8035000a, "XML reader: duplicate attribute"},
    {0x8035000b, "XML reader: element path not found"},
    // table record functions
    {0x80360001, "the login account belongs to a valid user"},
    {0x80360002, "the user is invalid already"},
    {0x80360003, "no such user"},
    {0x80360006, "no camera with that identifier"},
    {0x8036000a, "a secure-store node cannot be read"},
    {0x8036000c, "the station revision exists already"},
    {0x8036001d, "user 1 is never invalidated"},
    {0x8036001f, "no share server with that id or host"},
    {0x80360020, "a valid share server with that host exists already"},
    {0x80360021, "the share server is invalid already"},
    {0x80360022, "the share server is in use"},
    {0x80360023, "the configured engine is not SQLite"},
    {0x80360101, "a recording database with that id exists already"},
    {0x80360102, "no recording database with that id"},
    {0x80360103, "the station has a recording path of that name already"},
    {0x80360104, "no such recording path"},
    {0x80360105, "a channel with that alias exists already"},
    {0x80360106, "no such channel"},
    // module-configuration store (Config.xml)
    {0x803a0001, "the document file cannot be opened"},
    {0x803a0002, "property key not found"},
    {0x803a0004, "server name not found"},
    {0x803a0005, "building the document text failed"},
    {0x803a0006, "writing the document file was incomplete"},
    // database object and its engine
    {0x004c0000, "no row"},
    {0x804c0001, "database: invalid argument"},
    {0x804c0002, "database: out of memory"},
    {0x804c0003, "database: the statement was refused"},
    {0x804c0004, "database: the statement failed"},
    {0x804c0005, "database: call out of order"},
    {0x804c0006, "the database file could not be opened"},
    {0x804c0007, "database: keys are not handed out in advance"},
    {0x804c0008, "database: the connection is not open"},
    {0x804c0009, "database: begin, commit or roll back failed"},
    // network shares
    {0x80541001, "the path's share server is invalid"},
    {0x80541002, "the server is connected under another user"},
    // mail
    {0x80580001, "server empty"},
    {0x80580003, "no to recipient"},
    {0x80580004, "message text empty"},
    {0x80580005, "transfer failed"},
    {0x80580006, "login denied"},
    {0x80580007, "server name not resolved, or TLS required but not offered"},
    {0x80580008, "building the payload failed"},
    {0x80580009, "setting the recipient list failed"},
    {0x8058000a, "setting the sender failed"},
    {0x8058000b, "time-out"},
    // GSM modem
    {0x805a0001, "opening the port or the modem failed"},
    {0x805a0002, "the device is open already"},
    {0x805a0003, "the device is not open"},
    {0x805a0004, "text conversion or sending failed"},
    {0x805a0005, "text too long for one part"},
    {0x805a0006, "no port configured"},
    {0x805a0007, "the worker is running already"},
    {0x805a0008, "applying the PIN failed"},
    // location folders
    {0x006c0101, "no location folder matched; nothing was exported"},
    {0x806c0101, "the location list is invalid"},
    {0x806c0102, "a folder creation or copy failed"},
    {0x806c0103, "the source is no folder, or an empty one"},
    {0x806c0104, "the destination is not an empty folder, or cannot be created"},
    {0x806c0105, "from or to is not a date-folder name"},
    {0x806c0106, "the location list is empty"},
    {0x806c0107, "a file-system error ended the walk"},
    {0x806c0201, "the target is not a folder"},
    {0x806c0202, "the rename map is invalid"},
    {0x806c0203, "the rename map is empty"},
    {0x806c0204, "at least one folder kept its name"},
};

const char* g_command = "";

}  // namespace

std::string Host_ResultText(HxResult rc)
{
    const auto code = static_cast<uint32_t>(rc);
    if (code == 0)
        return "done";
    for (const auto& c : kCodes)
        if (c.code == code)
            return c.text;
    // A Windows status handed up in negative form: its own text, without the numbers.
    if ((code >> 16) == 0x8007) {
        char text[256];
        WinApi_FormatError(code & 0xFFFFu, text, sizeof text);
        const char* close = std::strstr(text, "] ");
        return close ? close + 2 : text;
    }
    return "no text for this code";
}

std::string Host_Code(HxResult rc)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", static_cast<uint32_t>(rc));
    return std::string(hex) + " " + Host_ResultText(rc);
}

void Host_SetCommand(const char* name) { g_command = name; }

int Host_Fail(const std::string& what, HxResult rc, const std::string& detail)
{
    return Host_FailText(what + ": " + Host_Code(rc) + (detail.empty() ? "" : " (" + detail + ")"));
}

int Host_FailText(const std::string& text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "halvexa-host%s%s: %s\n", *g_command ? " " : "", g_command, text.c_str());
    return 1;
}
