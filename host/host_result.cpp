// The library's result codes and what they mean, in one table, and the host's failure line.
#include <halvexa/crypto.h>
#include <halvexa/dbmsi.h>
#include <halvexa/gsm_sms_text.h>
#include <halvexa/keyvalue_doc.h>
#include <halvexa/location.h>
#include <halvexa/maindb.h>
#include <halvexa/maindb_camera.h>
#include <halvexa/maindb_channelinfo.h>
#include <halvexa/maindb_nasserver.h>
#include <halvexa/maindb_recdbinfo.h>
#include <halvexa/maindb_recordpath.h>
#include <halvexa/maindb_stationcfg.h>
#include <halvexa/maindb_user.h>
#include <halvexa/nas.h>
#include <halvexa/result.h>
#include <halvexa/securestore.h>
#include <halvexa/smtp_transfer.h>
#include <halvexa/sqltable.h>
#include <halvexa/winapi_error.h>
#include <halvexa/xml_reader.h>
#include <halvexa/xml_writer.h>

#include <cstdio>
#include <cstring>

#include "host.h"

namespace {

// One row of the lookup table below. Host_ResultText walks the rows from the top and stops at the
// first match, so a second row with the same number would compile but its text would never be
// shown. Rows can otherwise be added or moved freely, since nothing depends on their position.
struct CodeText {
    // Compared for equality over the whole value, so a row covers exactly one code and never a
    // range or a whole facility.
    HxResult code;
    // Points at a string literal and is copied into the returned string. It is printed after the
    // hex code, sometimes followed by a detail in parentheses, which is why the texts are short
    // phrases without a closing full stop.
    const char* text;
};

// Codes that mean one thing wherever they come from, by the names the library's headers give
// them. A few numbers are shared by two names of one facility (HX_E_MAINDB_SECURESTORE is
// HX_E_CAMERA_LOGON too); their text covers both.
const CodeText kCodes[] = {
    // common codes
    {HX_E_FAIL, "failed (or nothing found)"},
    {HX_E_HANDLE, "null handle or wrong type"},
    {HX_E_NOMEM, "out of memory"},
    {HX_E_INVALIDARG, "invalid argument"},
    {HX_E_UNSUPPORTED, "unsupported record version or flags, or an empty required text"},
    {HX_E_HASH_NOMEM, "string hash table: out of memory"},
    {HX_E_HASH_EXISTS, "string hash table: key already present"},
    {HX_E_HASH_NOTFOUND, "string hash table: key not found"},
    {HX_E_INDEX, "index out of range"},
    {HX_E_CONTAINER_NOMEM, "container: out of memory"},
    {HX_E_FILE_NOTWRITABLE, "file or folder is not writable"},
    {HX_E_FILE_NOTREADABLE, "file is not readable"},
    {HX_E_FILE, "path does not exist, or a file operation failed"},
    {HX_E_FILE_MISSING, "path does not exist"},
    {HX_E_FILE_NOTDIR, "not a folder"},
    {HX_E_FILE_NOSOURCE, "source or folder does not exist"},
    {HX_E_FILE_VOLUME, "volume or free-space query failed"},
    {HX_E_FILE_CONNECT, "network-share connection failed"},
    {HX_E_FILE_DISCONNECT, "network-share disconnection failed"},
    {HX_E_SYSINFO_CPUNAME, "a processor name did not convert"},
    {HX_E_UNSPECIFIED, "unspecified failure"},
    // text buffer and XML writer
    {XMLW_E_NOMEM, "XML writer: out of memory"},
    {XMLW_E_OUTPUT, "XML writer: the output refused the text"},
    {XMLW_E_NO_ELEMENT, "XML writer: no pending element"},
    {XMLW_E_NOTHING_OPEN, "XML writer: no open element"},
    {XMLW_E_SECOND_ROOT, "XML writer: second root element"},
    {XMLW_E_STARTED, "XML writer: document already started"},
    {XMLW_E_NOT_STARTED, "XML writer: document not started"},
    {XMLW_E_NAME, "XML writer: invalid name"},
    {XMLW_E_NO_ROOT, "XML writer: no root element yet"},
    {XMLW_E_OPEN_DOCUMENT, "XML writer: freed while a document was open"},
    {XMLW_E_AFTER_CONTENT, "XML writer: attribute after content"},
    // secure store
    {HX_E_SECRSAV_IDWRITE, "identity file write short, or key derivation failed"},
    {HX_E_SECRSAV_NONAME, "account name missing or empty"},
    {HX_E_SECRSAV_EXISTS, "account already exists"},
    {HX_E_SECRSAV_NOACCOUNT, "no such account"},
    {HX_E_SECRSAV_NOTHINGTOSAVE, "no account to save"},
    {HX_E_SECRSAV_NOMASTERKEY, "no sealed master key"},
    {HX_E_SECRSAV_NODENAME, "node name empty or contains '/'"},
    {HX_E_SECRSAV_NODEEXISTS, "node already exists"},
    {HX_E_SECRSAV_NONODE, "no such node"},
    {HX_E_SECRSAV_MISMATCH, "secret or nonce mismatch"},
    {HX_E_SECRSAV_ACCOUNTSFULL, "account table full"},
    {HX_E_SECRSAV_NODESFULL, "node table full"},
    {HX_E_SECRSAV_OPCODE, "operation code outside 1-41"},
    {HX_E_SECRSAV_NOIDPATH, "no identity path"},
    {HX_E_SECRSAV_OPEN, "file cannot be opened"},
    {HX_E_SECRSAV_VERSION, "store file whose first byte is not 1"},
    {HX_E_SECRSAV_SEEK, "file seek failed"},
    {HX_E_SECRSAV_FIELD, "field tag or length not as expected"},
    {HX_E_SECRSAV_SHORTREAD, "file read short"},
    {HX_E_SECRSAV_STATUS, "path status query failed"},
    {HX_E_SECRSAV_MISSING, "file does not exist"},
    {HX_E_SECRSAV_FOLDER, "path is a folder"},
    {HX_E_SECRSAV_NOPATH, "identity or store path empty"},
    {HX_E_SECRSAV_RIGHTS, "rights blob malformed"},
    {HX_E_SECRSAV_LONGNAME, "account name longer than 64"},
    {HX_E_SECRSAV_NOTEXT, "store information without text"},
    {HX_E_SECRSAV_SMALLBUFFER, "output buffer too small"},
    {HX_E_SECRSAV_BADNODE, "node in file with an empty name or secret"},
    {HX_E_SECRSAV_RECORDNAME, "record name empty"},
    {HX_E_SECRSAV_RECORDSLASH, "record name contains '/'"},
    {HX_E_SECRSAV_RECORDEXISTS, "record already exists"},
    {HX_E_SECRSAV_NORECORD, "no such record"},
    {HX_E_SECRSAV_RECORDSFULL, "record table full"},
    {HX_E_SECRSAV_BADRECORD, "required record field empty in file"},
    {HX_E_SECRSAV_RECORDCOUNT, "record table cannot be counted"},
    {HX_E_SECRSAV_NODECOUNT, "node table cannot be counted"},
    {HX_E_SECRSAV_ACCOUNTCOUNT, "account table cannot be counted"},
    {HX_E_SECRSAV_IDCHANGED, "identity changed by another handle since the load: reload and repeat"},
    // crypto facade
    {HX_E_CRYPTO_CHUNK, "crypto: chunk size selector out of range"},
    {HX_E_CRYPTO_KEYSIZE, "crypto: key size selector out of range"},
    {HX_E_CRYPTO_MODE, "crypto: mode selector out of range"},
    {HX_E_CRYPTO_NOKEY, "crypto: no key set"},
    {HX_E_CRYPTO_LENGTH, "crypto: data length not a whole number of chunks"},
    {HX_E_CRYPTO_DIGEST, "crypto: digest type out of range"},
    {HX_E_CRYPTO_OPCODE, "crypto: operation code outside 1..12"},
    {HX_E_CRYPTO_KEYLENGTH, "crypto: key length does not fit the key size"},
    {HX_E_CRYPTO_STOREDKEY, "crypto: stored key length does not fit the key size"},
    // SQL table binder and statement builder
    {HX_E_SQL_NOMEM, "SQL: out of memory"},
    {HX_E_SQL_TABLENAME, "SQL: table name empty or over 64 characters"},
    {HX_E_SQL_NODESC, "SQL: no descriptor array"},
    {HX_E_SQL_NOTBOUND, "SQL: table not bound"},
    {HX_E_SQL_NOCOLUMN, "SQL: column name not found"},
    {HX_E_SQL_READONLY, "SQL: table is read-only"},
    {HX_E_SQL_NOQUERY, "SQL: no open SELECT"},
    {HX_E_SQL_NOKEY, "SQL: no key column set"},
    {HX_E_SQL_KEYDISABLED, "SQL: key column not enabled"},
    {HX_E_SQL_KEYNOTSELECTED, "SQL: key column not enabled for the SELECT"},
    {HX_E_SQL_QUERYOPEN, "SQL: columns changed while a query is open"},
    {HX_E_SQL_QUERYBUSY, "SQL: a query statement is already open"},
    {HX_E_SQL_INSERTINQUERY, "SQL: INSERT while a SELECT is open"},
    {HX_E_SQL_NOJOIN, "SQL: SELECT over several tables without joins"},
    {HX_E_SQL_TXACTIVE, "SQL: transaction already active"},
    {HX_E_SQL_NOTX, "SQL: no active transaction"},
    {HX_E_SQL_NOCONNECTION, "SQL: the engine gave no connection"},
    // XML reader
    {XMLR_E_CREATE, "XML reader: parser creation failed"},
    {XMLR_E_PARSE, "XML reader: parse failed"},
    {XMLR_E_RESET, "XML reader: reset failed"},
    {XMLR_E_SCHEMA, "XML reader: invalid schema"},
    {XMLR_E_SYNTAX, "XML reader: syntax error"},
    {XMLR_E_NO_ELEMENTS, "XML reader: no element found"},
    {XMLR_E_INVALID_TOKEN, "XML reader: invalid token"},
    {XMLR_E_UNCLOSED_TOKEN, "XML reader: unclosed token"},
    {XMLR_E_TAG_MISMATCH, "XML reader: mismatched tag"},
    {XMLR_E_DUPLICATE_ATTRIBUTE, "XML reader: duplicate attribute"},
    {XMLR_E_PATH_NOT_FOUND, "XML reader: element path not found"},
    // table record functions
    {HX_E_USER_INUSE, "the login account belongs to a valid user"},
    {HX_E_USER_INVALID, "the user is invalid already"},
    {HX_E_USER_MISSING, "no such user"},
    {HX_E_CAMERA_MISSING, "no camera with that identifier"},
    {HX_E_MAINDB_SECURESTORE, "a secure-store node cannot be read"},
    {HX_E_STATIONREVISION_EXISTS, "the station revision exists already"},
    {HX_E_USER_BUILTIN, "user 1 is never invalidated"},
    {HX_E_NASSERVER_MISSING, "no share server with that id or host"},
    {HX_E_NASSERVER_EXISTS, "a valid share server with that host exists already"},
    {HX_E_NASSERVER_INVALID, "the share server is invalid already"},
    {HX_E_NASSERVER_INUSE, "the share server is in use"},
    {HX_E_MAINDB_NOTSQLITE, "the configured engine is not SQLite"},
    {HX_E_RECDBINFO_EXISTS, "a recording database with that id exists already"},
    {HX_E_RECDBINFO_MISSING, "no recording database with that id"},
    {HX_E_RECORDPATH_EXISTS, "the station has a recording path of that name already"},
    {HX_E_RECORDPATH_MISSING, "no such recording path"},
    {HX_E_CHANNEL_EXISTS, "a channel with that alias exists already"},
    {HX_E_CHANNEL_MISSING, "no such channel"},
    // module-configuration store (Config.xml)
    {XMLKV_E_OPEN, "the document file cannot be opened"},
    {XMLKV_E_NO_KEY, "property key not found"},
    {XMLKV_E_NO_SERVER, "server name not found"},
    {XMLKV_E_BUILD, "building the document text failed"},
    {XMLKV_E_WRITE, "writing the document file was incomplete"},
    // database object and its engine
    {HX_S_NO_ROW, "no row"},
    {DBMSI_E_ARG, "database: invalid argument"},
    {DBMSI_E_NOMEM, "database: out of memory"},
    {DBMSI_E_PREPARE, "database: the statement was refused"},
    {DBMSI_E_EXECUTE, "database: the statement failed"},
    {DBMSI_E_STATE, "database: call out of order"},
    {DBMSI_E_OPEN, "the database file could not be opened"},
    {DBMSI_E_NOKEY, "database: keys are not handed out in advance"},
    {DBMSI_E_NOTOPEN, "database: the connection is not open"},
    {DBMSI_E_TRANSACTION, "database: begin, commit or roll back failed"},
    // network shares
    {HX_E_NAS_INVALIDSERVER, "the path's share server is invalid"},
    {HX_E_NAS_CREDCONFLICT, "the server is connected under another user"},
    // mail
    {QNTR::kSmtpNoServer, "server empty"},
    {QNTR::kSmtpNoRecipient, "no to recipient"},
    {QNTR::kSmtpNoMessage, "message text empty"},
    {QNTR::kSmtpTransferFailed, "transfer failed"},
    {QNTR::kSmtpLoginDenied, "login denied"},
    {QNTR::kSmtpUnreachable, "server name not resolved, or TLS required but not offered"},
    {QNTR::kSmtpPayloadFailed, "building the payload failed"},
    {QNTR::kSmtpRecipientsFailed, "setting the recipient list failed"},
    {QNTR::kSmtpSenderFailed, "setting the sender failed"},
    {QNTR::kSmtpTimedOut, "time-out"},
    // GSM modem
    {QNTR::kGsmOpenFailed, "opening the port or the modem failed"},
    {QNTR::kGsmAlreadyOpen, "the device is open already"},
    {QNTR::kGsmNotOpen, "the device is not open"},
    {QNTR::kGsmSendFailed, "text conversion or sending failed"},
    {QNTR::kGsmTooLong, "text too long for one part"},
    {QNTR::kGsmNoDevice, "no port configured"},
    {QNTR::kGsmThreadExists, "the worker is running already"},
    {QNTR::kGsmPinFailed, "applying the PIN failed"},
    // location folders
    {HX_S_LOCATION_NOTHING_EXPORTED, "no location folder matched; nothing was exported"},
    {HX_E_LOCATION_LIST, "the location list is invalid"},
    {HX_E_LOCATION_COPY, "a folder creation or copy failed"},
    {HX_E_LOCATION_SOURCE, "the source is no folder, or an empty one"},
    {HX_E_LOCATION_DESTINATION, "the destination is not an empty folder, or cannot be created"},
    {HX_E_LOCATION_DATE, "from or to is not a date-folder name"},
    {HX_E_LOCATION_LIST_EMPTY, "the location list is empty"},
    {HX_E_LOCATION_WALK, "a file-system error ended the walk"},
    {HX_E_LOCATION_TARGET, "the target is not a folder"},
    {HX_E_LOCATION_MAP, "the rename map is invalid"},
    {HX_E_LOCATION_MAP_EMPTY, "the rename map is empty"},
    {HX_E_LOCATION_RENAME, "at least one folder kept its name"},
};

// Name of the running command for the failure line. It starts as an empty string and not as null
// because Host_FailText reads its first character without a null check, and a failure can be
// reported before a command has been chosen.
const char* g_command = "";

}  // namespace

// Turns a code into words in three steps: zero, then the table, then the system-style codes that
// carry their own number. The order matters: a code beginning with 0x8007 that also has a row in
// the table gets the table's wording, and the general message serves only the rest. The result is
// never empty for an unknown code, so callers can append it without a check.
std::string Host_ResultText(HxResult rc)
{
    // The unsigned copy is for the shift further down. Shifting a negative signed value right
    // would normally fill the upper bits with ones, giving 0xffff8007 instead of 0x8007, and the
    // comparison would then fail for the very codes it is meant to catch.
    const auto code = static_cast<uint32_t>(rc);
    // Only zero counts as done here. Other codes that report an outcome and not a failure, such as
    // HX_S_NO_ROW, are not zero and get their wording from the table.
    if (code == 0)
        return "done";
    // A linear search is enough, as a text is looked up for a message and not in a loop over data.
    // The comparison uses rc itself, in the same type as the rows, and not the unsigned copy.
    for (const auto& c : kCodes)
        if (c.code == rc)
            return c.text;
    // A Windows status handed up in negative form: its own text, without the numbers.
    if ((code >> 16) == 0x8007) {
        // The message is built in this local buffer, and its size is passed along as the limit.
        // Returning a pointer into it is fine only because the function returns std::string, which
        // copies the characters before the buffer goes away.
        char text[256];
        // Only the low 16 bits are the status number. For example rc = -2147024891 is 0x80070005:
        // the upper half is 0x8007, so the branch is taken, and 0x0005 is passed on as 5.
        WinApi_FormatError(code & 0xFFFFu, text, sizeof text);
        // Looks for the end of a bracketed prefix. Host_Code already prints the full number in
        // front, so repeating it here would only lengthen the line.
        const char* close = std::strstr(text, "] ");
        // The 2 skips the bracket and the blank after it. A message without that pair is returned
        // whole.
        return close ? close + 2 : text;
    }
    // Reached by a code that is neither in the table nor of the 0x8007 form. Host_Code still puts
    // the number in front, so the message continues to identify the failure.
    return "no text for this code";
}

// Gives the number and its meaning together, so that a message can be both read and searched for.
// Zero gives "0x00000000 done"; the function does not judge whether the code is a failure, and
// callers test that first.
std::string Host_Code(HxResult rc)
{
    // The text takes 11 bytes: two for 0x, eight digits and the closing zero.
    char hex[16];
    // The cast makes a negative code print as its 32-bit pattern, and %08x keeps the leading zeros
    // so that the width is constant.
    std::snprintf(hex, sizeof hex, "0x%08x", static_cast<uint32_t>(rc));
    return std::string(hex) + " " + Host_ResultText(rc);
}

// Keeps the pointer and not a copy, so the string must outlive every later failure line and must
// not be null. runCommand passes the name held in the registered command, whose list lasts until
// the process ends, and does so before parsing the arguments.
void Host_SetCommand(const char* name) { g_command = name; }

// Reports a failed library call and returns 1, so a caller can write it as its return statement,
// as Host_OpenDatabase does. Here what names the call that failed and detail adds the
// circumstance, such as the file concerned.
int Host_Fail(const std::string& what, HxResult rc, const std::string& detail)
{
    // With what "MainDB_OpenAll" and a detail, the line reads "MainDB_OpenAll: 0x... text
    // (detail)". An empty detail leaves out the blank and the parentheses too, so callers can pass
    // it on without testing it.
    return Host_FailText(what + ": " + Host_Code(rc) + (detail.empty() ? "" : " (" + detail + ")"));
}

// The common end of the failure paths that have a finished sentence, with or without a result
// code. It always returns 1, which main passes on as the exit status; wrong arguments end with 2
// instead.
int Host_FailText(const std::string& text)
{
    // Output printed so far may still sit in the stdout buffer, while stderr is written at once.
    // Without the flush the failure line could appear ahead of results that came before it when
    // both go to the same terminal or file. A failed flush is not handled here, because main
    // checks stdout again before the process ends.
    std::fflush(stdout);
    // The blank is printed only when a command is set: "halvexa-host: text" before that,
    // "halvexa-host name: text" after. The message goes in as an argument and not as the format,
    // so a percent sign in a path or a library text is printed as it stands.
    std::fprintf(stderr, "halvexa-host%s%s: %s\n", *g_command ? " " : "", g_command, text.c_str());
    return 1;
}
