/*
 * Exercises the key-value document through its public calls, with files in a temporary folder as
 * input and output. A test writes XML, loads it, reads values and servers back through the getters
 * and, in several cases, saves and loads again. Show turns the asked-for content into one string,
 * so that whole documents can be compared before and after a step. A document obtained from a load
 * is released with XmlKeyValueDoc_Free, and its pointer can then take the next load.
 */
#include "xml_test_util.h"

#include "support/test_support.h"

#include <halvexa/keyvalue_doc.h>
#include <halvexa/strhash.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fills in the size and version that the load checks and leaves the flags at 0. The struct starts
// zeroed and the copy stops one byte short of the array, so the path is terminated whatever its
// length; a path that does not fit is cut.
XmlKeyValueDocLoad LoadArgs(const std::string& path)
{
    XmlKeyValueDocLoad args{};
    args.size = sizeof args;
    args.version = 1;
    std::strncpy(args.path, path.c_str(), sizeof args.path - 1);
    return args;
}

// Returns the load's code without asserting it, so that tests can expect failures as well. After
// HX_OK the caller owns the document.
HxResult Load(const std::string& path, XmlKeyValueDoc** doc)
{
    XmlKeyValueDocLoad args = LoadArgs(path);
    return XmlKeyValueDoc_Load(doc, &args);
}

// "key=value;" for each key, then "server:module(f,g)" for each server; "?" for an absent one.
std::string Show(XmlKeyValueDoc* doc, const std::vector<std::string>& keys, const std::vector<std::string>& servers)
{
    std::string s;
    for (const auto& k : keys) {
        const char* v = nullptr;
        // A key that is present with an empty value shows as "empty=;", which keeps it apart from
        // an absent one, "absent=?;". The pointer v is read only after the call has succeeded.
        s += k + "=" + (XmlKeyValueDoc_GetValue(doc, k.c_str(), &v) == HX_OK ? v : "?") + ";";
    }
    for (const auto& name : servers) {
        const XmlKvModule* mods = nullptr;
        uint64_t count = 0;
        s += name + ":";
        // An absent server gives "x:?;", while one that exists without modules falls through to
        // the loop and gives "bare:;".
        if (XmlKeyValueDoc_GetServer(doc, name.c_str(), &mods, &count) != HX_OK) {
            s += "?;";
            continue;
        }
        for (uint64_t m = 0; m < count; ++m) {
            s += std::string(mods[m].name) + "(";
            // The comma goes before each function but the first, and modules follow one another
            // with no separator: m with f and g, then n with h, gives "m(f,g)n(h)".
            for (uint64_t f = 0; f < mods[m].functionCount; ++f)
                s += (f ? "," : "") + std::string(mods[m].functions[f]);
            s += ")";
        }
        s += ";";
    }
    return s;
}

TEST(XmlKeyValueDoc, LoadForms)
{
    hxtest::TempDir dir;
    const std::string v300(300, 'v');
    // In the failing cases shown stays empty and is not compared, because there is no document to
    // render. A schema fault, a repeated key and a missing Key attribute have codes of their own,
    // so rc also tells which stage refused the input.
    struct Case {
        const char* what;
        std::string doc;
        HxResult rc;
        std::string shown;
    } cases[] = {
        {"only properties",
         "<?xml version=\"1.0\"?>\n<Configuration><Property Key=\"StationGUID\">{G}</Property>"
         "<Property Key=\"DBMSInterface\">SQLITE</Property></Configuration>",
         HX_OK, "StationGUID={G};DBMSInterface=SQLITE;Other=?;s1:?;"},
        {"properties and servers",
         "<Configuration><Server Name=\"s1\"><Module><Name>m</Name><InitialFunction>f</InitialFunction>"
         "<InitialFunction>g</InitialFunction></Module><Module><Name>n</Name><InitialFunction>h</InitialFunction>"
         "</Module></Server><Property Key=\"StationGUID\">{G}</Property><Junk/></Configuration>",
         HX_OK, "StationGUID={G};DBMSInterface=?;Other=?;s1:m(f,g)n(h);"},
        {"value cut to 256", "<Configuration><Property Key=\"Other\">" + v300 + "</Property></Configuration>", HX_OK,
         "StationGUID=?;DBMSInterface=?;Other=" + v300.substr(0, 256) + ";s1:?;"},
        {"module without Name", "<Configuration><Server Name=\"s1\"><Module><InitialFunction>f</InitialFunction>"
         "</Module></Server></Configuration>", XMLR_E_PARSE, ""},
        {"key given twice", "<Configuration><Property Key=\"a\">1</Property><Property Key=\"a\">2</Property>"
         "</Configuration>", HX_E_HASH_EXISTS, ""},
        {"property without Key", "<Configuration><Property>1</Property></Configuration>", HX_E_INVALIDARG, ""},
        {"broken document", "<Configuration><Property Key=\"a\">1</Configuration>", XMLR_E_TAG_MISMATCH, ""},
        // A failure of the document outweighs one of adding its properties, wherever each comes.
        {"key given twice in a broken document", "<Configuration><Property Key=\"a\">1</Property><Property Key=\"a\">"
         "2</Property><Property Key=\"b\">3</Configuration>", XMLR_E_TAG_MISMATCH, ""},
        {"property without Key before a module without Name", "<Configuration><Property>1</Property><Server "
         "Name=\"s1\"><Module><InitialFunction>f</InitialFunction></Module></Server></Configuration>", XMLR_E_PARSE, ""},
        {"empty file", "", XMLR_E_NO_ELEMENTS, ""},
    };
    for (const auto& c : cases) {
        dir.write("Config.xml", c.doc);
        XmlKeyValueDoc* doc = nullptr;
        EXPECT_EQ(Load(dir.file("Config.xml"), &doc), c.rc) << c.what;
        // A failed load must leave the pointer null: the document is handed out whole or not at
        // all.
        EXPECT_EQ(doc != nullptr, c.rc == HX_OK) << c.what;
        if (doc) {
            // The same three keys and one server are asked for in each successful case, so
            // anything the input lacks must show as "?" and cannot slip in unnoticed.
            EXPECT_EQ(Show(doc, {"StationGUID", "DBMSInterface", "Other"}, {"s1"}), c.shown) << c.what;
        }
        // Also runs with a null document after a failed load. The call then reports an error,
        // which is of no interest here.
        XmlKeyValueDoc_Free(&doc);
    }
    XmlKeyValueDoc* doc = nullptr;
    // A file that does not exist is told apart from an empty one, which opens and then fails in
    // the parser with XMLR_E_NO_ELEMENTS.
    EXPECT_EQ(Load(dir.file("missing.xml"), &doc), XMLKV_E_OPEN);
    EXPECT_EQ(doc, nullptr);
}

// The properties' order as a caller sees it (walks, saves) is the order of a table that took them
// in document order, servers and other elements between them or not; each keeps its value.
TEST(XmlKeyValueDoc, PropertiesKeepTheirTableOrderAndValues)
{
    constexpr int kProperties = 700;
    std::string doc = "<Configuration>";
    StrHashTable* expected = nullptr;
    // The walking order of a hash table can depend on its number of buckets, so the reference
    // table is created with XMLKV_BUCKETS.
    StrHashTableParams params{sizeof params, XMLKV_BUCKETS};
    ASSERT_EQ(StrHashTable_Create(&expected, &params), HX_OK);
    std::vector<std::string> keys;
    // Gives k0, Key.7, Key.14, k3 and so on, all different, as a repeated key would make the load
    // fail. The vector is complete before the next loop takes any c_str(), so no later growth can
    // move the characters.
    for (int i = 0; i < kProperties; ++i)
        keys.push_back(i % 3 ? "Key." + std::to_string(i * 7) : "k" + std::to_string(i));
    for (int i = 0; i < kProperties; ++i) {
        doc += "<Property Key=\"" + keys[i] + "\">value " + std::to_string(i) + "</Property>";
        // Puts a server and an unknown element after properties 0, 50, 100 and so on, 14 times in
        // all, to show that they do not disturb the order.
        if (i % 50 == 0)
            doc += "<Server Name=\"s" + std::to_string(i) + "\"/><Junk>x</Junk>";
        // Stores i + 1, so that property 0 does not become a null pointer; the walk below
        // subtracts the 1 again.
        ASSERT_EQ(StrHashTable_Insert(expected, keys[i].c_str(), reinterpret_cast<void*>(static_cast<uintptr_t>(i + 1))),
                  HX_OK);
    }
    doc += "</Configuration>";
    hxtest::TempDir dir;
    dir.write("c.xml", doc);
    XmlKeyValueDoc* d = nullptr;
    ASSERT_EQ(Load(dir.file("c.xml"), &d), HX_OK);
    ASSERT_EQ(XmlKeyValueDoc_Save(d, dir.file("saved.xml").c_str()), HX_OK);
    XmlKeyValueDoc_Free(&d);

    std::string want;
    // Builds the expected text by walking the reference table by position, which yields the
    // table's order and not that of insertion.
    for (int32_t i = 0; i < StrHashTable_Count(expected); ++i) {
        void* v = nullptr;
        ASSERT_EQ(StrHashTable_GetAt(expected, i, &v), HX_OK);
        size_t n = reinterpret_cast<uintptr_t>(v) - 1;
        want += "<Property Key=\"" + keys[n] + "\">value " + std::to_string(n) + "</Property>";
    }
    StrHashTable_Destroy(&expected);
    std::string saved = hxtest::ReadFile(dir.file("saved.xml"));
    std::string got;
    // Cuts each property element out of the saved text and joins them, leaving servers and layout
    // aside. The 11 is the length of the closing tag, which belongs to the piece.
    for (size_t at = saved.find("<Property"); at != std::string::npos; at = saved.find("<Property", at + 1))
        got += saved.substr(at, saved.find("</Property>", at) + 11 - at);
    EXPECT_EQ(got, want);
}

TEST(XmlKeyValueDoc, LoadArguments)
{
    hxtest::TempDir dir;
    dir.write("c.xml", "<Configuration/>");
    XmlKeyValueDocLoad good = LoadArgs(dir.file("c.xml"));
    // Each variant is a copy of the good arguments with a single field spoiled, so the code that
    // comes back can be put down to that field.
    XmlKeyValueDocLoad badSize = good, badVersion = good, badFlags = good, empty = LoadArgs(""), open = good;
    badSize.size = 395;
    badVersion.version = 2;
    badFlags.flags = 1;
    // Leaves the path without a terminator. The load has to notice this inside the array, and
    // answers HX_E_INVALIDARG, whereas an empty path gives HX_E_UNSUPPORTED.
    std::memset(open.path, 'x', sizeof open.path);
    struct Case {
        const XmlKeyValueDocLoad* args;
        HxResult rc;
    } cases[] = {{nullptr, HX_E_INVALIDARG}, {&badSize, HX_E_INVALIDARG}, {&open, HX_E_INVALIDARG},
                 {&badVersion, HX_E_UNSUPPORTED}, {&badFlags, HX_E_UNSUPPORTED}, {&empty, HX_E_UNSUPPORTED},
                 {&good, HX_OK}};
    for (const auto& c : cases) {
        XmlKeyValueDoc* doc = nullptr;
        EXPECT_EQ(XmlKeyValueDoc_Load(&doc, c.args), c.rc);
        // Doubles as a check of the pointer: freeing works only if the load produced a document,
        // and a refused load leaves null, which the free rejects.
        EXPECT_EQ(XmlKeyValueDoc_Free(&doc), c.rc == HX_OK ? HX_OK : HX_E_INVALIDARG);
    }
    EXPECT_EQ(XmlKeyValueDoc_Load(nullptr, &good), HX_E_INVALIDARG);
}

// Collections of every size: thousands of properties and servers, and modules whose function
// lists are long and short in turn, so that large collections pass to the result whole while the
// next occurrence starts afresh. Every value comes back where it belongs.
TEST(XmlKeyValueDoc, LargeDocumentLoadsWhole)
{
    constexpr int kProperties = 3000, kServers = 600;
    // Used both to build the document and to check it. The first module of servers 0, 7, 14 and so
    // on gets 600 functions, the others 1 to 3: server 7 has 600 and then 1 + 8 % 3 = 3.
    auto functions = [](int s, int m) { return s % 7 == 0 && m == 0 ? 600 : 1 + (s + m) % 3; };
    std::string doc = "<Configuration>";
    // The value is three times the key's number, k5 holding v15, so a value that ended up under
    // another key is noticed.
    for (int i = 0; i < kProperties; ++i)
        doc += "<Property Key=\"k" + std::to_string(i) + "\">v" + std::to_string(i * 3) + "</Property>";
    for (int s = 0; s < kServers; ++s) {
        doc += "<Server Name=\"s" + std::to_string(s) + "\">";
        for (int m = 0; m < 2; ++m) {
            doc += "<Module><Name>m" + std::to_string(m) + "</Name>";
            // The text names its server, module and place, such as f7.0.599, so that a function
            // filed in the wrong list or position fails the comparison below.
            for (int f = 0; f < functions(s, m); ++f)
                doc += "<InitialFunction>f" + std::to_string(s) + "." + std::to_string(m) + "." + std::to_string(f) +
                       "</InitialFunction>";
            doc += "</Module>";
        }
        doc += "</Server>";
    }
    doc += "</Configuration>";
    hxtest::TempDir dir;
    dir.write("big.xml", doc);
    XmlKeyValueDoc* d = nullptr;
    ASSERT_EQ(Load(dir.file("big.xml"), &d), HX_OK);
    for (int i = 0; i < kProperties; ++i) {
        const char* v = nullptr;
        ASSERT_EQ(XmlKeyValueDoc_GetValue(d, ("k" + std::to_string(i)).c_str(), &v), HX_OK) << i;
        ASSERT_STREQ(v, ("v" + std::to_string(i * 3)).c_str());
    }
    for (int s = 0; s < kServers; ++s) {
        const XmlKvModule* mods = nullptr;
        uint64_t count = 0;
        // Stops at the first failure, because mods and count are used right after and mean nothing
        // without a successful call.
        ASSERT_EQ(XmlKeyValueDoc_GetServer(d, ("s" + std::to_string(s)).c_str(), &mods, &count), HX_OK) << s;
        ASSERT_EQ(count, 2u);
        for (int m = 0; m < 2; ++m) {
            ASSERT_STREQ(mods[m].name, ("m" + std::to_string(m)).c_str());
            ASSERT_EQ(mods[m].functionCount, static_cast<uint64_t>(functions(s, m))) << s << " " << m;
            for (int f = 0; f < functions(s, m); ++f)
                ASSERT_STREQ(mods[m].functions[f],
                             ("f" + std::to_string(s) + "." + std::to_string(m) + "." + std::to_string(f)).c_str());
        }
    }
    XmlKeyValueDoc_Free(&d);
}

TEST(XmlKeyValueDoc, GetAndSet)
{
    hxtest::TempDir dir;
    dir.write("c.xml", "<Configuration><Property Key=\"a\">1</Property></Configuration>");
    XmlKeyValueDoc* doc = nullptr;
    ASSERT_EQ(Load(dir.file("c.xml"), &doc), HX_OK);
    // A start value that the failing lookups must leave alone; a getter writes its result only
    // when it finds something.
    const char* v = "untouched";
    EXPECT_EQ(XmlKeyValueDoc_GetValue(doc, "b", &v), XMLKV_E_NO_KEY);
    // An empty key is looked up like any other and is simply not found; it does not count as a bad
    // argument.
    EXPECT_EQ(XmlKeyValueDoc_GetValue(doc, "", &v), XMLKV_E_NO_KEY);
    EXPECT_STREQ(v, "untouched");
    // Setting changes properties that exist and never adds one, which the "b=?" in the line
    // rendered below confirms.
    EXPECT_EQ(XmlKeyValueDoc_SetValue(doc, "b", "2"), XMLKV_E_NO_KEY);
    EXPECT_EQ(XmlKeyValueDoc_SetValue(doc, "a", "new value"), HX_OK);
    EXPECT_EQ(Show(doc, {"a", "b"}, {"x"}), "a=new value;b=?;x:?;");
    const XmlKvModule* mods = nullptr;
    uint64_t count = 7;
    EXPECT_EQ(XmlKeyValueDoc_GetServer(doc, "x", &mods, &count), XMLKV_E_NO_SERVER);
    EXPECT_EQ(count, 7u);
    // Passes the address of a plain integer as a document. The call must recognise that it is none
    // of its own and answer HX_E_HANDLE.
    EXPECT_EQ(XmlKeyValueDoc_GetValue(reinterpret_cast<XmlKeyValueDoc*>(&count), "a", &v), HX_E_HANDLE);
    EXPECT_EQ(XmlKeyValueDoc_Free(&doc), HX_OK);
    // The second call gives the same answer as for a null document.
    EXPECT_EQ(XmlKeyValueDoc_Free(&doc), HX_E_INVALIDARG);
}

TEST(XmlKeyValueDoc, SaveThenLoadKeepsEverything)
{
    hxtest::TempDir dir;
    const std::string v256(256, 'w');
    // Covers what a save could lose: markup characters, control characters in a key and in a
    // value, an empty value, one of exactly 256 bytes, and a server without modules. The value of
    // "cut" has 255 letters and a two-byte character, 257 bytes, so a plain cut at 256 would split
    // that character.
    dir.write("in.xml",
              "<Configuration xmlns=\"" XMLREADER_DEFAULT_NAMESPACE "\">"
              "<Property Key=\"StationGUID\">{5F1E}</Property>"
              "<Property Key=\"q&quot;&apos;&lt;&gt;&amp;\">a &lt;b&gt; &amp; &quot;c&quot; &apos;d&apos; \xc3\xa9</Property>"
              "<Property Key=\"t&#9;n&#10;r&#13;\">cr&#13;lf\ntab\t</Property>"
              "<Property Key=\"cut\">" + std::string(255, 'a') + "\xc3\xa9</Property>"
              "<Property Key=\"empty\"></Property><Property Key=\"long\">" + v256 + "</Property>"
              "<Server Name=\"s&amp;1\"><Module><Name>m1</Name><InitialFunction>Init&lt;1&gt;</InitialFunction>"
              "<InitialFunction>Start</InitialFunction></Module><Module><Name>m2</Name>"
              "<InitialFunction>x</InitialFunction></Module></Server><Server Name=\"bare\"/></Configuration>");
    // The keys as the parser decodes them. An XML parser turns a raw tab or line break in an
    // attribute into a space, and a raw carriage return in text into a line feed, so they survive
    // the round trip only if the save writes them as character references.
    const std::vector<std::string> keys{"StationGUID", "q\"'<>&", "t\tn\nr\r", "cut", "empty", "long", "absent"};
    const std::vector<std::string> servers{"s&1", "bare", "absent"};
    XmlKeyValueDoc* doc = nullptr;
    ASSERT_EQ(Load(dir.file("in.xml"), &doc), HX_OK);
    // Changed before the content is rendered, so the comparison after the reload also proves that
    // the save writes the current value and not the loaded one.
    ASSERT_EQ(XmlKeyValueDoc_SetValue(doc, "StationGUID", "{changed}"), HX_OK);
    const std::string before = Show(doc, keys, servers);
    ASSERT_EQ(XmlKeyValueDoc_Save(doc, dir.file("out.xml").c_str()), HX_OK);
    XmlKeyValueDoc_Free(&doc);

    const std::string saved = hxtest::ReadFile(dir.file("out.xml"));
    // Searching backwards from position 0 can match only at the very start, so the declaration has
    // to be the first thing in the file.
    EXPECT_EQ(saved.rfind(XMLKV_DECLARATION, 0), 0u);
    EXPECT_EQ(xmltest::Lint(saved), "");
    ASSERT_EQ(Load(dir.file("out.xml"), &doc), HX_OK);
    EXPECT_EQ(Show(doc, keys, servers), before);
    // Equal renderings could both be wrong in the same way, so the delicate parts are also
    // compared with literal text.
    EXPECT_NE(before.find("StationGUID={changed};"), std::string::npos);
    EXPECT_NE(before.find("t\tn\nr\r=cr\rlf\ntab\t;"), std::string::npos);
    EXPECT_NE(before.find("cut=" + std::string(255, 'a') + ";"), std::string::npos);  // never half a character
    EXPECT_NE(before.find("s&1:m1(Init<1>,Start)m2(x);bare:;"), std::string::npos);
    XmlKeyValueDoc_Free(&doc);
}

// A value that XML cannot carry is refused, and the saved document still loads with everything.
TEST(XmlKeyValueDoc, ValuesThatXmlCannotCarryAreRefused)
{
    hxtest::TempDir dir;
    dir.write("Config.xml", "<Configuration><Property Key=\"StationGUID\">{5F1E}</Property>"
                            "<Property Key=\"a\">old</Property></Configuration>");
    const std::string path = dir.file("Config.xml");
    struct Case {
        // Refused are control characters, stray and cut-off UTF-8 sequences, an overlong form, a
        // surrogate, U+FFFE, U+FFFF and a code above U+10FFFF. Accepted are tab, line feed,
        // carriage return, characters up to U+10FFFF and the empty string. Literals such as
        // "a\x01" "b" are split because the escape would otherwise take the b as a further hex
        // digit.
        std::string value;
        HxResult rc;
    } cases[] = {
        {"a\x01" "b", HX_E_INVALIDARG}, {"a\x1b[0m", HX_E_INVALIDARG}, {"a\xff" "b", HX_E_INVALIDARG},
        {"cut \xc3", HX_E_INVALIDARG}, {"cut \xe2\x82", HX_E_INVALIDARG}, {"\xc0\xaf", HX_E_INVALIDARG},
        {"\xed\xa0\x80", HX_E_INVALIDARG}, {"\xef\xbf\xbe", HX_E_INVALIDARG}, {"\xef\xbf\xbf", HX_E_INVALIDARG},
        {"\xf4\x90\x80\x80", HX_E_INVALIDARG}, {"\x80", HX_E_INVALIDARG},
        {"tab\tlf\ncr\r", HX_OK}, {"\xc3\xa9\xe2\x82\xac\xef\xbf\xbd\xf4\x8f\xbf\xbf", HX_OK}, {"", HX_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        XmlKeyValueDoc* doc = nullptr;
        ASSERT_EQ(Load(path, &doc), HX_OK);
        const std::string before = Show(doc, {"StationGUID", "a"}, {});
        EXPECT_EQ(XmlKeyValueDoc_SetValue(doc, "a", c.value.c_str()), c.rc);
        // A refused value must leave the old one in place, so the expectation is then the content
        // from before the call.
        const std::string expected = c.rc == HX_OK ? "StationGUID={5F1E};a=" + c.value + ";" : before;
        EXPECT_EQ(Show(doc, {"StationGUID", "a"}, {}), expected);
        // Saves after a refusal as well, since the file must stay loadable in either case.
        ASSERT_EQ(XmlKeyValueDoc_Save(doc, path.c_str()), HX_OK);
        XmlKeyValueDoc_Free(&doc);
        EXPECT_EQ(xmltest::Lint(hxtest::ReadFile(path)), "");
        ASSERT_EQ(Load(path, &doc), HX_OK);
        EXPECT_EQ(Show(doc, {"StationGUID", "a"}, {}), expected);
        // Puts the old value back in the file, because the next case loads the same path and
        // expects to start from it.
        XmlKeyValueDoc_SetValue(doc, "a", "old");
        ASSERT_EQ(XmlKeyValueDoc_Save(doc, path.c_str()), HX_OK);
        XmlKeyValueDoc_Free(&doc);
    }
}

TEST(XmlKeyValueDoc, SaveFailures)
{
    hxtest::TempDir dir;
    dir.write("c.xml", "<Configuration><Property Key=\"a\">1</Property></Configuration>");
    XmlKeyValueDoc* doc = nullptr;
    ASSERT_EQ(Load(dir.file("c.xml"), &doc), HX_OK);
    EXPECT_EQ(XmlKeyValueDoc_Save(doc, ""), HX_E_INVALIDARG);
    EXPECT_EQ(XmlKeyValueDoc_Save(doc, nullptr), HX_E_INVALIDARG);
    EXPECT_EQ(XmlKeyValueDoc_Save(doc, dir.file("no/such/folder.xml").c_str()), XMLKV_E_OPEN);
    // On Linux this device opens normally but fails writes for lack of space, which reaches the
    // write error and not the open error.
    EXPECT_EQ(XmlKeyValueDoc_Save(doc, "/dev/full"), XMLKV_E_WRITE);
    XmlKeyValueDoc_Free(&doc);
}

// A save that cannot be completed leaves the previous document whole, and leaves no scratch file.
TEST(XmlKeyValueDoc, FailedSaveKeepsThePreviousDocument)
{
    hxtest::TempDir dir;
    dir.write("c.xml", "<Configuration><Property Key=\"a\">" + std::string(300, 'x') + "</Property></Configuration>");
    const std::string before = hxtest::ReadFile(dir.file("c.xml"));
    XmlKeyValueDoc* doc = nullptr;
    ASSERT_EQ(Load(dir.file("c.xml"), &doc), HX_OK);
    ASSERT_EQ(XmlKeyValueDoc_SetValue(doc, "a", "changed"), HX_OK);
    // The size limit set below cannot be raised again by an ordinary process, so it is confined to
    // a child, which works on its own copy of the loaded document.
    pid_t child = fork();
    if (child == 0) {
        // Files of this process may grow to 64 bytes only: the write fails half-way.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Leaves without running destructors or exit handlers, so the child does not remove the
        // temporary folder that the parent still needs. The exit status carries the verdict.
        _exit(XmlKeyValueDoc_Save(doc, dir.file("c.xml").c_str()) == XMLKV_E_WRITE ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(hxtest::ReadFile(dir.file("c.xml")), before);

    // The parent has no limit, so the same document now saves, which shows that the earlier
    // failure came from the limit alone.
    ASSERT_EQ(XmlKeyValueDoc_Save(doc, dir.file("c.xml").c_str()), HX_OK);
    XmlKeyValueDoc_Free(&doc);
    ASSERT_EQ(Load(dir.file("c.xml"), &doc), HX_OK);
    const char* v = nullptr;
    EXPECT_EQ(XmlKeyValueDoc_GetValue(doc, "a", &v), HX_OK);
    EXPECT_STREQ(v, "changed");
    XmlKeyValueDoc_Free(&doc);
    // After one failed and one completed save the folder must hold nothing but the document.
    EXPECT_EQ(hxtest::RunCommand("ls " + dir.path()), "c.xml\n");
}

}  // namespace
