/*
 * Tests the schema-driven XML reader on documents held in memory. A reader is created from a table
 * of element rows, fed text in one or more chunks, and asked for the record it filled; faults
 * arrive beside the return code through a callback that collects them. Most tests use the
 * configuration schema and compare a text dump of its record, while the value types have a record
 * and table of their own. Modes, callbacks and streaming are set on a reader before it is fed, and
 * records are looked at before it is freed.
 */
#include "xml_test_util.h"

#include "common/xml/keyvalue_schema.h"
#include "common/xml/reader_stream.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

using xmltest::Feed;
using xmltest::ParseConfig;
using xmltest::Reports;

namespace {

// Shared by several tests, whose expected strings depend on its details: properties stand on both
// sides of a server, module m2 has its function before its name, and s2 is empty.
const std::string kServers =
    "<Configuration>\n"
    "  <Property Key=\"StationGUID\">{A1}</Property>\n"
    "  <Server Name=\"s1\">\n"
    "    <Module><Name>m1</Name><InitialFunction>f1</InitialFunction><InitialFunction>f2</InitialFunction></Module>\n"
    "    <Module><InitialFunction>g</InitialFunction><Name>m2</Name></Module>\n"
    "  </Server>\n"
    "  <Property Key=\"DBMSInterface\">SQLITE</Property>\n"
    "  <Server Name=\"s2\"/>\n"
    "</Configuration>\n";

TEST(XmlReader, ConfigForms)
{
    // Each is longer than the field it goes to. Keys are cut to 64 bytes, server names and
    // functions to 128, values and module names to 256, and no report is made of it.
    const std::string p300(300, 'v'), k80(80, 'k'), n200(200, 'n');
    // In a dump, P is a property, S a server and M a module with its functions after the bar.
    // Properties come first wherever they stood in the document. A report pairs a code with the
    // element's name, and an unexpected element is reported without failing the parse.
    struct Case {
        const char* what;
        std::string doc;
        HxResult rc;
        std::string dump;
        Reports reports;
    } cases[] = {
        {"only properties", "<Configuration><Property Key=\"a\">1</Property><Property Key=\"b\"></Property></Configuration>",
         HX_OK, "P[a=1]P[b=]", {}},
        {"properties and servers", kServers, HX_OK,
         "P[StationGUID={A1}]P[DBMSInterface=SQLITE]S[s1:M(m1|f1,f2)M(m2|g)]S[s2:]", {}},
        {"module without Name", "<Configuration><Server Name=\"s\"><Module><InitialFunction>f</InitialFunction>"
         "</Module></Server></Configuration>", XMLR_E_PARSE, "", {{XMLR_ERR_TOO_FEW, "Name"}}},
        {"module without function", "<Configuration><Server><Module><Name>m</Name></Module></Server></Configuration>",
         XMLR_E_PARSE, "", {{XMLR_ERR_TOO_FEW, "InitialFunction"}}},
        {"two names", "<Configuration><Server><Module><Name>a</Name><Name>b</Name><InitialFunction>f</InitialFunction>"
         "</Module></Server></Configuration>", XMLR_E_PARSE, "", {{XMLR_ERR_TOO_MANY, "Name"}}},
        {"unknown element skipped with its subtree",
         "<Configuration><Other><Property Key=\"x\">y</Property></Other><Property Key=\"a\">b</Property></Configuration>",
         HX_OK, "P[a=b]", {{XMLR_ERR_UNEXPECTED, "Other"}}},
        {"other root", "<Settings><Property Key=\"a\">b</Property></Settings>", HX_OK, "",
         {{XMLR_ERR_UNEXPECTED, "Settings"}}},
        {"values longer than their fields",
         "<Configuration><Property Key=\"" + k80 + "\">" + p300 + "</Property><Server Name=\"" + n200 +
             "\"><Module><Name>" + p300 + "</Name><InitialFunction>" + n200 + "</InitialFunction></Module></Server>"
             "</Configuration>",
         HX_OK,
         "P[" + k80.substr(0, 64) + "=" + p300.substr(0, 256) + "]S[" + n200.substr(0, 128) + ":M(" +
             p300.substr(0, 256) + "|" + n200.substr(0, 128) + ")]",
         {}},
        {"missing Key gives an empty key", "<Configuration><Property>v</Property></Configuration>", HX_OK, "P[=v]", {}},
        {"entities and character references keep the decoded text",
         "<Configuration><Property Key=\"a&amp;b\">x&lt;&#x41;&#66;y&gt;</Property></Configuration>", HX_OK,
         "P[a&b=x<ABy>]", {}},
        {"CDATA", "<Configuration><Property Key=\"c\"><![CDATA[<raw>&]]></Property></Configuration>", HX_OK,
         "P[c=<raw>&]", {}},
        {"default namespace", "<Configuration xmlns=\"" XMLREADER_DEFAULT_NAMESPACE "\"><Property Key=\"a\">b</Property>"
         "</Configuration>", HX_OK, "P[a=b]", {}},
        {"prefixed default namespace", "<c:Configuration xmlns:c=\"" XMLREADER_DEFAULT_NAMESPACE "\">"
         "<c:Property Key=\"a\">b</c:Property></c:Configuration>", HX_OK, "P[a=b]", {}},
        {"foreign namespace matches nothing", "<Configuration xmlns=\"urn:other\"><Property Key=\"a\">b</Property>"
         "</Configuration>", HX_OK, "", {{XMLR_ERR_UNEXPECTED, "urn:other|Configuration"}}},
    };
    for (const auto& c : cases) {
        auto p = ParseConfig(c.doc);
        EXPECT_EQ(p.rc, c.rc) << c.what;
        // The record is compared only after a successful parse; the reports are compared in both
        // cases, as they tell why a parse failed.
        if (c.rc == HX_OK) {
            EXPECT_EQ(p.dump, c.dump) << c.what;
        }
        EXPECT_EQ(p.reports, c.reports) << c.what;
    }
}

TEST(XmlReader, EveryChunkSizeGivesTheSameResult)
{
    // Chosen for places where a chunk may end awkwardly: inside an entity, between the bytes of a
    // character, in a CDATA section whose content is itself two closing brackets, or within a line
    // break. The last two documents fail, one for a missing function and one for an unclosed root.
    const std::string docs[] = {
        kServers,
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Configuration xmlns=\"" XMLREADER_DEFAULT_NAMESPACE "\">"
        "<Property Key=\"k\">a&amp;b&#233;\xc3\xa9<![CDATA[]]]]></Property></Configuration>",
        "<Configuration><Server><Module><Name>m</Name></Module></Server></Configuration>",
        "<Configuration><Property Key='a'>b</Property>",
    };
    for (const auto& doc : docs) {
        auto whole = ParseConfig(doc);
        // Runs from single bytes, where every multi-byte sequence is split, up to the whole
        // document in one chunk.
        for (size_t chunk = 1; chunk <= doc.size(); ++chunk) {
            auto p = ParseConfig(doc, chunk);
            // Failing documents are held to the same rule: the code and the reports may not depend
            // on how the text was divided.
            ASSERT_EQ(p.rc, whole.rc) << chunk;
            ASSERT_EQ(p.dump, whole.dump) << chunk;
            ASSERT_EQ(p.reports, whole.reports) << chunk;
        }
    }
}

TEST(XmlReader, ExpatErrorsMap)
{
    // A root that is never closed gives the same code as an empty document, while text that ends
    // inside a tag gives XMLR_E_UNCLOSED_TOKEN. Junk after the root and an undefined entity come
    // back as the general XMLR_E_PARSE, which schema faults give too.
    struct Case {
        const char* doc;
        HxResult rc;
    } cases[] = {
        {"", XMLR_E_NO_ELEMENTS},
        {"<Configuration>", XMLR_E_NO_ELEMENTS},
        {"<Configuration></Other>", XMLR_E_TAG_MISMATCH},
        {"<Configuration a='1' a='2'/>", XMLR_E_DUPLICATE_ATTRIBUTE},
        {"<Configuration><\x01/></Configuration>", XMLR_E_INVALID_TOKEN},
        {"<Configuration/><Configuration/>", XMLR_E_PARSE},  // junk after the root
        {"<Configuration>&undefined;</Configuration>", XMLR_E_PARSE},
        {"<Configuration", XMLR_E_UNCLOSED_TOKEN},
        {"<!DOCTYPE x [ <!ELEMENT > ]><x/>", XMLR_E_SYNTAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseConfig(c.doc).rc, c.rc) << c.doc;
}

// A record of every value type, filled from attributes and child elements.
struct AllTypes {
    int32_t i;
    int64_t l;
    uint32_t b;
    int8_t c;
    float f;
    // Room for seven characters and the terminator; longer text is cut.
    char text[8];
    // The table names only the pointer that follows. The reader writes the count into the 8 bytes
    // before that pointer, so the two must stay together in this order; the same goes for b64 and
    // nums.
    uint64_t hexCount;
    uint8_t* hex;
    uint64_t b64Count;
    uint8_t* b64;
    int32_t attr;
    uint64_t numCount;
    int32_t* nums;
    // Receives only the place of the element in the document; its content is not converted.
    int64_t pos;
    int32_t vp;  // value, then its position in the 8 bytes after the field
    // Fills up the 8 bytes that the table gives to the field at vp, so that the position written
    // behind them lands in vpPos.
    int32_t pad;
    int64_t vpPos;
};

constexpr uint32_t T = XMLR_ENC_TEXT;
// The header row describes the root and the size of the whole record. The attribute comes next,
// then the first child, with the later elements as its siblings, and a zero row ends the table.
// The numbers in a row are offset, size, and least and greatest number of occurrences; for the
// array n the size is that of one element, and at most 3 are allowed.
const XmlElementDesc kAllTypes[] = {
    {XMLR_HEADER | T | XMLR_T_RECORD | XMLR_M_SINGLE, "r", 0, sizeof(AllTypes), 1, 1, nullptr},
    {XMLR_ATTR | T | XMLR_T_INT | XMLR_M_SINGLE, "a", offsetof(AllTypes, attr), 4, 0, 1, nullptr},
    {XMLR_CHILD | T | XMLR_T_INT32 | XMLR_M_SINGLE, "i", offsetof(AllTypes, i), 4, 0, 1, nullptr},
    {XMLR_SIBLING | T | XMLR_T_INT64 | XMLR_M_SINGLE, "l", offsetof(AllTypes, l), 8, 0, 1, nullptr},
    {XMLR_SIBLING | T | XMLR_T_BOOL | XMLR_M_SINGLE, "b", offsetof(AllTypes, b), 4, 0, 1, nullptr},
    {XMLR_SIBLING | T | XMLR_T_INT8 | XMLR_M_SINGLE, "c", offsetof(AllTypes, c), 1, 0, 1, nullptr},
    {XMLR_SIBLING | T | XMLR_T_FLOAT | XMLR_M_SINGLE, "f", offsetof(AllTypes, f), 4, 0, 1, nullptr},
    {XMLR_SIBLING | T | XMLR_T_TEXT | XMLR_M_SINGLE, "t", offsetof(AllTypes, text), 8, 0, 1, nullptr},
    {XMLR_SIBLING | XMLR_ENC_HEX | XMLR_T_BINARY | XMLR_M_SINGLE, "h", offsetof(AllTypes, hex), 8, 0, 1, nullptr},
    {XMLR_SIBLING | XMLR_ENC_BASE64 | XMLR_T_BINARY | XMLR_M_SINGLE, "s", offsetof(AllTypes, b64), 8, 0, 1, nullptr},
    {XMLR_SIBLING | T | XMLR_T_INT | XMLR_M_ARRAY, "n", offsetof(AllTypes, nums), 4, 0, 3, nullptr},
    {XMLR_SIBLING | T | XMLR_T_INT | XMLR_M_POSITION, "p", offsetof(AllTypes, pos), 8, 0, 1, nullptr},
    {XMLR_SIBLING | T | XMLR_T_INT | XMLR_M_VALUE_POSITION, "v", offsetof(AllTypes, vp), 8, 0, 1, nullptr},
    {0, nullptr, 0, 0, 0, 0, nullptr},
};

// Runs a whole parse in its constructor and keeps the reader alive for as long as the object
// lives, so that a test can read the record and the reports afterwards.
struct TypedReader {
    XmlReader* r = nullptr;
    Reports reports;
    HxResult rc = HX_OK;
    // Not freed separately. It is fetched even after a failed parse, so a test must look at rc
    // before using it.
    AllTypes* rec = nullptr;
    explicit TypedReader(const std::string& doc, const char* path = nullptr, const XmlElementDesc* schema = kAllTypes)
    {
        XmlReaderCreate args{sizeof args, 1, 0, nullptr, schema, path, xmltest::Collect, &reports, nullptr};
        rc = XmlReader_Create(&r, &args);
        // Keeps the creation error if there is one; otherwise rc takes the result of the parse.
        if (rc == HX_OK)
            rc = Feed(r, doc);
        if (r)
            XmlReader_GetResult(r, reinterpret_cast<void**>(&rec));
    }
    ~TypedReader() { XmlReader_Free(&r); }
};

TEST(XmlReader, ValueTypes)
{
    // Each value probes a rule: i is one more than a 32-bit integer holds, the hex digits mix
    // cases, t is too long for its field, and p contains text that is no number and an element the
    // table does not know.
    const std::string doc = "<r a='-7'><i>2147483648</i><l>-9000000000</l><b>true</b><c>-5</c><f>2.5</f>"
                            "<t>longer than eight</t><h>00aBff</h><s>YWJj</s><n>1</n><n>2</n><p>x<q/></p><v>42</v></r>";
    TypedReader t(doc);
    ASSERT_EQ(t.rc, HX_OK);
    // Neither the overflow nor the cut text is reported, and nothing inside p is looked at, since
    // that row asks for the position alone.
    EXPECT_TRUE(t.reports.empty());
    AllTypes* a = t.rec;
    EXPECT_EQ(a->attr, -7);
    // 2147483648 does not wrap round to a negative number but stops at the largest value.
    EXPECT_EQ(a->i, INT32_MAX);
    EXPECT_EQ(a->l, -9000000000LL);
    EXPECT_EQ(a->b, 1u);
    EXPECT_EQ(a->c, -5);
    EXPECT_FLOAT_EQ(a->f, 2.5f);
    EXPECT_STREQ(a->text, "longer ");
    ASSERT_EQ(a->hexCount, 3u);
    // Built with an explicit length, because the first decoded byte is zero and would otherwise
    // end the string.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a->hex), 3), std::string("\x00\xab\xff", 3));
    ASSERT_EQ(a->b64Count, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a->b64), 3), "abc");
    ASSERT_EQ(a->numCount, 2u);
    EXPECT_EQ(a->nums[0], 1);
    EXPECT_EQ(a->nums[1], 2);
    // The position is the byte offset of the element's opening bracket within the document.
    EXPECT_EQ(a->pos, static_cast<int64_t>(doc.find("<p>")));
    EXPECT_EQ(a->vp, 42);
    EXPECT_EQ(a->vpPos, static_cast<int64_t>(doc.find("<v>")));
}

// Only "1" and "true" are shown to read as true; "TRUE" and " true" give 0 without a report. An
// odd number of hex digits is reported but keeps the whole bytes, so "abc" gives one, whereas a
// character that is no hex digit fails the parse. A fourth n exceeds the limit of 3 in the table.
TEST(XmlReader, BooleansAndBinaryFaults)
{
    struct Case {
        const char* doc;
        HxResult rc;
        Reports reports;
        uint32_t b;
        uint64_t hexCount;
    } cases[] = {
        {"<r><b>1</b></r>", HX_OK, {}, 1, 0},
        {"<r><b>TRUE</b></r>", HX_OK, {}, 0, 0},
        {"<r><b> true</b></r>", HX_OK, {}, 0, 0},
        {"<r><h>abc</h></r>", HX_OK, {{XMLR_ERR_HEX_LENGTH, "h"}}, 0, 1},
        {"<r><h>0g</h></r>", XMLR_E_PARSE, {{XMLR_ERR_HEX_DECODE, "h"}}, 0, 0},
        {"<r><s>YWJjZ</s></r>", HX_OK, {{XMLR_ERR_BASE64_LENGTH, "s"}}, 0, 0},
        {"<r><n>1</n><n>2</n><n>3</n><n>4</n></r>", XMLR_E_PARSE, {{XMLR_ERR_TOO_MANY, "n"}}, 0, 0},
    };
    for (const auto& c : cases) {
        TypedReader t(c.doc);
        EXPECT_EQ(t.rc, c.rc) << c.doc;
        EXPECT_EQ(t.reports, c.reports) << c.doc;
        if (c.rc == HX_OK) {
            EXPECT_EQ(t.rec->b, c.b) << c.doc;
            EXPECT_EQ(t.rec->hexCount, c.hexCount) << c.doc;
        }
    }
}

TEST(XmlReader, LargeBase64ValueDecodesInSlices)
{
    // 100000 is 3 * 33333 + 1, so the encoded text ends in a group with a single byte and two
    // padding signs, and is 133336 characters long.
    std::string raw(100000, '\0');
    // Multiplying by 7 runs through all 256 byte values before repeating, so a lost or shifted
    // piece changes the result.
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = static_cast<char>(i * 7);
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string enc;
    for (size_t i = 0; i + 2 < raw.size() + 2; i += 3) {
        // Packs three bytes into 24 bits, with zeros for those past the end. The last group holds
        // only the byte 0x59, which gives "WQ==".
        uint32_t v = uint8_t(raw[i]) << 16 | (i + 1 < raw.size() ? uint8_t(raw[i + 1]) << 8 : 0) |
                     (i + 2 < raw.size() ? uint8_t(raw[i + 2]) : 0);
        enc += abc[v >> 18 & 63];
        enc += abc[v >> 12 & 63];
        enc += i + 1 < raw.size() ? abc[v >> 6 & 63] : '=';
        enc += i + 2 < raw.size() ? abc[v & 63] : '=';
    }
    TypedReader t("<r><s>" + enc + "</s></r>");
    ASSERT_EQ(t.rc, HX_OK);
    // The count has to leave out the padding: the last group adds one byte, not three.
    ASSERT_EQ(t.rec->b64Count, raw.size());
    EXPECT_EQ(std::memcmp(t.rec->b64, raw.data(), raw.size()), 0);
}

TEST(XmlReader, RepeatedElementWithoutOccurrenceStoresNull)
{
    TypedReader t("<r><i>1</i></r>");
    ASSERT_EQ(t.rc, HX_OK);
    // An array whose element never occurs has count 0 and a null pointer, so code that walks it
    // must go by the count.
    EXPECT_EQ(t.rec->numCount, 0u);
    EXPECT_EQ(t.rec->nums, nullptr);
}

TEST(XmlReader, InvalidSchemas)
{
    // R and S leave out the kind bits, which each row adds as header, child, sibling or attribute.
    constexpr uint32_t R = XMLR_ENC_TEXT | XMLR_T_RECORD | XMLR_M_SINGLE;
    constexpr uint32_t S = XMLR_ENC_TEXT | XMLR_T_TEXT | XMLR_M_SINGLE;
    const XmlElementDesc end{0, nullptr, 0, 0, 0, 0, nullptr};
    struct Case {
        const char* what;
        // Placed alone between the header of a 16-byte record and the end row, so the fault can
        // lie only here. For example, a field of 8 bytes at offset 10 would end at 18, and an
        // array at offset 0 has no 8 bytes before it for its count.
        XmlElementDesc row;
    } cases[] = {
        {"min above max", {XMLR_CHILD | S, "a", 0, 8, 2, 1, nullptr}},
        {"no name", {XMLR_CHILD | S, nullptr, 0, 8, 0, 1, nullptr}},
        {"size 0", {XMLR_CHILD | S, "a", 0, 0, 0, 1, nullptr}},
        {"attribute mode 3", {XMLR_ATTR | XMLR_ENC_TEXT | XMLR_T_INT | XMLR_M_ARRAY, "a", 8, 4, 0, 1, nullptr}},
        {"hex text", {XMLR_CHILD | XMLR_ENC_HEX | XMLR_T_TEXT | XMLR_M_SINGLE, "a", 0, 8, 0, 1, nullptr}},
        {"plain binary", {XMLR_CHILD | XMLR_ENC_TEXT | XMLR_T_BINARY | XMLR_M_SINGLE, "a", 8, 8, 0, 1, nullptr}},
        {"encoding 0", {XMLR_CHILD | XMLR_T_TEXT | XMLR_M_SINGLE, "a", 0, 8, 0, 1, nullptr}},
        {"type 0x90", {XMLR_CHILD | XMLR_ENC_TEXT | 0x90 | XMLR_M_SINGLE, "a", 0, 8, 0, 1, nullptr}},
        {"mode 6", {XMLR_CHILD | XMLR_ENC_TEXT | XMLR_T_TEXT | 6, "a", 0, 8, 0, 1, nullptr}},
        {"kind 0x6000", {0x6000 | S, "a", 0, 8, 0, 1, nullptr}},
        {"second header", {XMLR_HEADER | S, "a", 0, 8, 0, 1, nullptr}},
        {"sibling of the root", {XMLR_SIBLING | S, "a", 0, 8, 0, 1, nullptr}},
        {"field past the record", {XMLR_CHILD | S, "a", 10, 8, 0, 1, nullptr}},
        {"array without room for its count", {XMLR_CHILD | XMLR_ENC_TEXT | XMLR_T_INT | XMLR_M_ARRAY, "a", 0, 4, 0, 1, nullptr}},
        {"binary array", {XMLR_CHILD | XMLR_ENC_HEX | XMLR_T_BINARY | XMLR_M_ARRAY, "a", 8, 8, 0, 1, nullptr}},
        {"int in 2 bytes", {XMLR_CHILD | XMLR_ENC_TEXT | XMLR_T_INT | XMLR_M_SINGLE, "a", 0, 2, 0, 1, nullptr}},
        {"record without table", {XMLR_CHILD | R, "a", 0, 8, 0, 1, nullptr}},
    };
    for (const auto& c : cases) {
        const XmlElementDesc table[] = {{XMLR_HEADER | R, "r", 0, 16, 1, 1, nullptr}, c.row, end};
        XmlReader* r = nullptr;
        XmlReaderCreate args{sizeof args, 1, 0, nullptr, table, nullptr, nullptr, nullptr, nullptr};
        EXPECT_EQ(XmlReader_Create(&r, &args), XMLR_E_SCHEMA) << c.what;
        // A refused table must not leave a reader behind.
        EXPECT_EQ(r, nullptr);
    }
    // Two rows with the same name under one parent: an element "a" could belong to either.
    const XmlElementDesc twins[] = {{XMLR_HEADER | R, "r", 0, 16, 1, 1, nullptr},
                                    {XMLR_CHILD | S, "a", 0, 8, 0, 1, nullptr},
                                    {XMLR_SIBLING | S, "a", 8, 8, 0, 1, nullptr}, end};
    // The record contains itself through its own table, so following the rows down would never
    // end.
    const XmlElementDesc self[] = {{XMLR_HEADER | R, "r", 0, 16, 1, 1, nullptr},
                                   {XMLR_CHILD | R, "r", 0, 16, 0, 1, self}, end};
    for (const XmlElementDesc* table : {twins, self}) {
        XmlReader* r = nullptr;
        XmlReaderCreate args{sizeof args, 1, 0, nullptr, table, nullptr, nullptr, nullptr, nullptr};
        EXPECT_EQ(XmlReader_Create(&r, &args), XMLR_E_SCHEMA);
    }
}

TEST(XmlReader, CreateAndParseArguments)
{
    XmlReader* r = nullptr;
    const XmlElementDesc* s = hx_xml::KeyValue_Schema();
    // A namespace of 128 characters is too long and is refused at creation, not cut.
    std::string longNs(128, 'n');
    // The first number is the struct's size, 56, and the second its version. In the third field 0
    // and -1 are accepted and 1 is not. The last row is the valid one and is used again by its
    // index below, so new rows must not move it.
    struct Case {
        XmlReaderCreate args;
        HxResult rc;
    } cases[] = {
        {{55, 1, 0, nullptr, s, nullptr, nullptr, nullptr, nullptr}, HX_E_INVALIDARG},
        {{56, 2, 0, nullptr, s, nullptr, nullptr, nullptr, nullptr}, HX_E_UNSUPPORTED},
        {{56, 1, 1, nullptr, s, nullptr, nullptr, nullptr, nullptr}, HX_E_UNSUPPORTED},
        {{56, 1, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, HX_E_INVALIDARG},
        {{56, 1, 0, nullptr, s, nullptr, nullptr, nullptr, longNs.c_str()}, HX_E_INVALIDARG},
        {{56, 1, -1, nullptr, s, nullptr, nullptr, nullptr, nullptr}, HX_OK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlReader_Create(&r, &c.args), c.rc);
        XmlReader_Free(&r);
    }
    EXPECT_EQ(XmlReader_Create(nullptr, &cases[5].args), HX_E_INVALIDARG);
    ASSERT_EQ(XmlReader_Create(&r, &cases[5].args), HX_OK);
    // One chunk has a null data pointer, the other valid data but a wrong size field; both must be
    // turned down before anything is parsed.
    XmlReaderChunk noData{sizeof noData, nullptr, 0, 0}, badSize{23, "<", 1, 0};
    EXPECT_EQ(XmlReader_Parse(r, &noData), HX_E_INVALIDARG);
    EXPECT_EQ(XmlReader_Parse(r, &badSize), HX_E_INVALIDARG);
    // Passes a chunk as if it were a reader, which must be answered as a bad handle.
    EXPECT_EQ(XmlReader_Parse(reinterpret_cast<XmlReader*>(&noData), &noData), HX_E_HANDLE);
    EXPECT_EQ(XmlReader_Free(&r), HX_OK);
    EXPECT_EQ(XmlReader_Free(&r), HX_E_INVALIDARG);
}

TEST(XmlReader, OwnNamespaceAndBindingPath)
{
    // With its namespace given to the reader, the document matches the schema; in ConfigForms a
    // document in a namespace the reader was not given is reported and yields nothing.
    auto p = ParseConfig("<Configuration xmlns=\"urn:mine\"><Property Key=\"a\">b</Property></Configuration>", 0,
                         "urn:mine");
    EXPECT_EQ(p.dump, "P[a=b]");

    Reports reports;
    XmlReader* r = nullptr;
    // The path limits what is bound to the servers and what lies below them.
    XmlReaderCreate args{sizeof args, 1, 0, nullptr, hx_xml::KeyValue_Schema(), "/Configuration/Server",
                         xmltest::Collect, &reports, nullptr};
    ASSERT_EQ(XmlReader_Create(&r, &args), HX_OK);
    ASSERT_EQ(Feed(r, kServers), HX_OK);
    void* rec = nullptr;
    XmlReader_GetResult(r, &rec);
    // The properties are missing from the record although the document has two, and as the next
    // check shows, they are not reported as unexpected either.
    EXPECT_EQ(xmltest::Dump(static_cast<XmlKvRoot*>(rec)), "S[s1:M(m1|f1,f2)M(m2|g)]S[s2:]");
    EXPECT_TRUE(reports.empty());
    XmlReader_Free(&r);
}

struct Seen {
    std::vector<std::string> names;
};

// Gets the finished record of one module and the context that was registered with the callback.
// The name is copied into a string, so nothing refers to the record after the return.
void OnModule(void* context, void* record)
{
    static_cast<Seen*>(context)->names.push_back(static_cast<XmlKvModule*>(record)->name);
}

TEST(XmlReader, ElementModeAndReset)
{
    XmlReader* r = nullptr;
    XmlReaderCreate args{sizeof args, 1, 0, nullptr, hx_xml::KeyValue_Schema(), nullptr, nullptr, nullptr, nullptr};
    ASSERT_EQ(XmlReader_Create(&r, &args), HX_OK);
    Seen seen;
    // The apply bits select which members of the request take effect. The first case sets only the
    // callback and its context, so its mode of 0 is ignored and modules are still collected.
    struct Case {
        const char* path;
        uint32_t mode;
        uint32_t apply;
        HxResult rc;
    } cases[] = {
        {"/Configuration/Server/Module", 0, XMLR_APPLY_CALLBACK | XMLR_APPLY_CONTEXT, HX_OK},
        {"/Configuration/Property", XMLR_M_IGNORE, XMLR_APPLY_MODE, HX_OK},
        {"/Configuration/Nothing", XMLR_M_IGNORE, XMLR_APPLY_MODE, XMLR_E_PATH_NOT_FOUND},
        {"/Other", XMLR_M_IGNORE, XMLR_APPLY_MODE, XMLR_E_PATH_NOT_FOUND},
        {"/Configuration/Server", 6, XMLR_APPLY_MODE, HX_E_INVALIDARG},
        {"/Configuration/Server", XMLR_M_SINGLE, XMLR_APPLY_MODE, HX_E_INVALIDARG},  // a record does not fit the pointer
    };
    // All requests carry OnModule and seen, but only the first has the bits that put them to use.
    for (const auto& c : cases) {
        XmlReaderElementMode m{sizeof m, c.path, c.mode, OnModule, &seen, c.apply};
        EXPECT_EQ(XmlReader_SetElementMode(r, &m), c.rc) << c.path;
    }
    ASSERT_EQ(Feed(r, kServers), HX_OK);
    void* rec = nullptr;
    XmlReader_GetResult(r, &rec);
    // Shows both effects: ignored properties are gone, and servers are still collected as before,
    // so the refused requests for that path changed nothing.
    EXPECT_EQ(xmltest::Dump(static_cast<XmlKvRoot*>(rec)), "S[s1:M(m1|f1,f2)M(m2|g)]S[s2:]");
    // The callback ran once for each module, in document order, with the name already filled in
    // for m2 although it comes after the function there.
    EXPECT_EQ(seen.names, (std::vector<std::string>{"m1", "m2"}));

    // A reader takes one document; more text fails until it is reset.
    EXPECT_EQ(Feed(r, kServers), XMLR_E_PARSE);  // the parser has finished its document
    ASSERT_EQ(XmlReader_Reset(r), HX_OK);
    // The record is asked for again after the reset and is empty, with nothing left of the earlier
    // servers.
    XmlReader_GetResult(r, &rec);
    EXPECT_EQ(xmltest::Dump(static_cast<XmlKvRoot*>(rec)), "");
    ASSERT_EQ(Feed(r, "<Configuration><Server Name='x'/></Configuration>"), HX_OK);
    XmlReader_GetResult(r, &rec);
    EXPECT_EQ(xmltest::Dump(static_cast<XmlKvRoot*>(rec)), "S[x:]");
    XmlReader_Free(&r);
}

// Joins key and value into one string, so that a test can compare content and order together.
void OnProperty(void* context, void* record)
{
    auto* p = static_cast<XmlKvProperty*>(record);
    static_cast<Seen*>(context)->names.push_back(std::string(p->key) + "=" + p->value);
}

// For an array of text the record is the text itself, with no struct around it.
void OnFunction(void* context, void* record)
{
    static_cast<Seen*>(context)->names.push_back(static_cast<const char*>(record));
}

// A streamed array hands out each element as it ends, in document order and filled as the
// collected array would hold it, and keeps none; its occurrence limits still stop the parse.
TEST(XmlReader, StreamedArrayHandsOutEachElementAndKeepsNone)
{
    // Breaks the minimum of one function in a module, to show that the limit holds when the
    // elements are streamed.
    const std::string noFunction =
        "<Configuration><Server><Module><Name>m</Name></Module></Server></Configuration>";
    for (const std::string* doc : {&kServers, &noFunction}) {
        Reports reports;
        XmlReader* r = nullptr;
        XmlReaderCreate args{sizeof args, 1, 0, nullptr, hx_xml::KeyValue_Schema(), nullptr, xmltest::Collect,
                             &reports, nullptr};
        ASSERT_EQ(XmlReader_Create(&r, &args), HX_OK);
        Seen properties, functions;
        // Streaming is arranged after creation and before the first chunk, so that no element has
        // yet been collected.
        EXPECT_EQ(hx_xml::Reader_StreamArray(r, "/Configuration/Property", OnProperty, &properties), HX_OK);
        EXPECT_EQ(hx_xml::Reader_StreamArray(r, "/Configuration/Server/Module/InitialFunction", OnFunction, &functions),
                  HX_OK);
        EXPECT_EQ(hx_xml::Reader_StreamArray(r, "/Configuration/Server/Module/Name", OnFunction, &functions),
                  HX_E_INVALIDARG);  // not an array
        // The two refused requests leave the reader usable: the parse below still succeeds and
        // streams the other two paths.
        EXPECT_EQ(hx_xml::Reader_StreamArray(r, "/Configuration/Nothing", OnFunction, &functions),
                  XMLR_E_PATH_NOT_FOUND);
        if (doc == &kServers) {
            ASSERT_EQ(Feed(r, *doc), HX_OK);
            void* rec = nullptr;
            XmlReader_GetResult(r, &rec);
            // The streamed elements are absent from the record, so the modules keep their names
            // with empty function lists and no property appears.
            EXPECT_EQ(xmltest::Dump(static_cast<XmlKvRoot*>(rec)), "S[s1:M(m1|)M(m2|)]S[s2:]");
            EXPECT_EQ(properties.names, (std::vector<std::string>{"StationGUID={A1}", "DBMSInterface=SQLITE"}));
            // Functions of all modules arrive in one sequence. The g is handed out before the name
            // m2 has been read, so a handler cannot count on the rest of the module being there.
            EXPECT_EQ(functions.names, (std::vector<std::string>{"f1", "f2", "g"}));
            EXPECT_TRUE(reports.empty());
        } else {
            EXPECT_EQ(Feed(r, *doc), XMLR_E_PARSE);
            // The missing function is reported just as it is for a collected array.
            EXPECT_EQ(reports, (Reports{{XMLR_ERR_TOO_FEW, "InitialFunction"}}));
        }
        XmlReader_Free(&r);
    }
}

}  // namespace
