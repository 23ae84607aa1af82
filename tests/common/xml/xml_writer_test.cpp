#include "xml_test_util.h"

#include <halvexa/xml_writer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One writer call: S start document, E start element, A attribute, T text, R raw, / end
// element, G get document.
struct Step {
    char op;
    std::string a;
    std::string b;
    HxResult rc;
};

struct Played {
    std::vector<HxResult> codes;
    std::string doc;
};

Played Play(const std::vector<Step>& steps, const XmlWriterCreate* args = nullptr)
{
    XmlWriterCreate plain{sizeof plain, 1, 0, 0, nullptr, nullptr};
    XmlWriter* w = nullptr;
    Played run;
    EXPECT_EQ(XmlWriter_Create(&w, args ? args : &plain), HX_OK);
    for (const auto& s : steps) {
        HxResult rc = HX_OK;
        const char* text = nullptr;
        size_t len = 0;
        switch (s.op) {
        case 'S': rc = XmlWriter_StartDocument(w); break;
        case 'E': rc = XmlWriter_StartElement(w, s.a.c_str()); break;
        case 'A': rc = XmlWriter_AddAttribute(w, s.a.c_str(), s.b.c_str()); break;
        case 'T': rc = XmlWriter_AddText(w, s.a.data(), s.a.size()); break;
        case 'R': rc = XmlWriter_AddRaw(w, s.a.data(), s.a.size()); break;
        case '/': rc = XmlWriter_EndElement(w); break;
        case 'G':
            rc = XmlWriter_GetDocument(w, &text, &len);
            if (rc == HX_OK)
                run.doc.assign(text, len);
            break;
        }
        run.codes.push_back(rc);
    }
    XmlWriter_Free(&w);
    return run;
}

TEST(XmlWriter, StateTable)
{
    const std::string n256(256, 'n'), n257(257, 'n');
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::string doc;
    } cases[] = {
        {"root with an escaped attribute and no content",
         {{'S', "", "", HX_OK}, {'E', "root", "", HX_OK}, {'A', "a", "x<y", HX_OK}, {'G', "", "", HX_OK}},
         "<root a=\"x&lt;y\" />"},
        {"root with a child holding text",
         {{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'E', "c", "", HX_OK}, {'T', "v", "", HX_OK},
          {'/', "", "", HX_OK}, {'/', "", "", HX_OK}, {'G', "", "", HX_OK}},
         "<r>\r\n<c>v</c>\r\n</r>"},
        {"child without content, open elements closed by the document",
         {{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'E', "a", "", HX_OK}, {'/', "", "", HX_OK},
          {'E', "b", "", HX_OK}, {'E', "c", "", HX_OK}, {'T', "&'\"", "", HX_OK}, {'G', "", "", HX_OK}},
         "<r>\r\n<a /><b>\r\n<c>&amp;&apos;&quot;</c>\r\n</b>\r\n</r>"},
        {"line breaks read back as written",
         {{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'A', "a", "1\t2\r\n3", HX_OK}, {'T', "x\r\n\ty", "", HX_OK},
          {'G', "", "", HX_OK}},
         "<r a=\"1&#9;2&#13;&#10;3\">x&#13;\n\ty</r>"},
        {"root with text", {{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'T', "a>b", "", HX_OK}, {'G', "", "", HX_OK}},
         "<r>a&gt;b</r>"},
        {"empty text writes nothing", {{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'T', "", "", HX_OK},
                                       {'A', "a", "1", HX_OK}, {'G', "", "", HX_OK}}, "<r a=\"1\" />"},
        {"raw text closes the start tag",
         {{'S', "", "", HX_OK}, {'R', "<?pi x?>", "", HX_OK}, {'E', "r", "", HX_OK}, {'R', "<x/>", "", HX_OK},
          {'A', "a", "1", XMLW_E_AFTER_CONTENT}, {'G', "", "", HX_OK}},
         "<?pi x?><r><x/></r>"},
        {"attribute after text", {{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'T', "t", "", HX_OK},
                                  {'A', "a", "1", XMLW_E_AFTER_CONTENT}, {'G', "", "", HX_OK}}, "<r>t</r>"},
        {"second root", {{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'/', "", "", HX_OK},
                         {'E', "s", "", XMLW_E_SECOND_ROOT}, {'/', "", "", XMLW_E_NOTHING_OPEN},
                         {'T', "x", "", XMLW_E_NO_ELEMENT}, {'A', "a", "1", XMLW_E_NO_ELEMENT}, {'G', "", "", HX_OK}},
         "<r />"},
        {"not started", {{'E', "r", "", XMLW_E_NOT_STARTED}, {'R', "x", "", XMLW_E_NOT_STARTED},
                         {'G', "", "", XMLW_E_NOT_STARTED}, {'S', "", "", HX_OK}, {'S', "", "", XMLW_E_STARTED},
                         {'G', "", "", XMLW_E_NO_ROOT}, {'/', "", "", XMLW_E_NOTHING_OPEN},
                         {'E', "r", "", HX_OK}, {'G', "", "", HX_OK}, {'G', "", "", XMLW_E_NOT_STARTED}},
         "<r />"},
        {"names", {{'S', "", "", HX_OK}, {'E', "1r", "", XMLW_E_NAME}, {'E', "-r", "", XMLW_E_NAME},
                   {'E', ".r", "", XMLW_E_NAME}, {'E', "a b", "", XMLW_E_NAME}, {'E', "a/b", "", XMLW_E_NAME},
                   {'E', "a<b", "", XMLW_E_NAME}, {'E', "a=b", "", XMLW_E_NAME}, {'E', "a\tb", "", XMLW_E_NAME},
                   {'E', "", "", XMLW_E_NAME}, {'E', n257, "", HX_E_INVALIDARG}, {'E', n256, "", HX_OK},
                   {'A', "x!", "v", XMLW_E_NAME}, {'A', "x", n257, HX_E_INVALIDARG}, {'A', "x", n256, HX_OK},
                   {'E', "r1-2.x_y:z\xc3\xa9", "", HX_OK}, {'G', "", "", HX_OK}},
         "<" + n256 + " x=\"" + n256 + "\">\r\n<r1-2.x_y:z\xc3\xa9 /></" + n256 + ">"},
        {"a new document after the last", {{'S', "", "", HX_OK}, {'E', "a", "", HX_OK}, {'G', "", "", HX_OK},
                                           {'S', "", "", HX_OK}, {'E', "b", "", HX_OK}, {'G', "", "", HX_OK}},
         "<b />"},
    };
    for (const auto& c : cases) {
        Played run = Play(c.steps);
        ASSERT_EQ(run.codes.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(run.codes[i], c.steps[i].rc) << c.what << ", step " << i;
        EXPECT_EQ(run.doc, c.doc) << c.what;
        EXPECT_EQ(xmltest::Lint(run.doc), "") << c.what;
    }
}

// Bytes that are not well-formed UTF-8, and characters that XML 1.0 cannot carry.
const char* const kNotXmlText[] = {
    "a\x01" "b", "\x1f", "\x08", "a\xff" "b", "a\xc3", "\xe2\x82", "\x80", "\xc0\xaf", "\xed\xa0\x80",
    "\xed\xbf\xbf", "\xef\xbf\xbe", "\xef\xbf\xbf", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80",
};

TEST(XmlWriter, TextThatXmlCannotCarryIsRefused)
{
    for (const char* bad : kNotXmlText) {
        const std::string b = bad;
        Played run = Play({{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'T', "x" + b, "", XMLW_E_TEXT},
                           {'A', "a", b, XMLW_E_TEXT}, {'E', "n" + b, "", XMLW_E_NAME}, {'A', "k" + b, "v", XMLW_E_NAME},
                           {'A', "a", "kept", HX_OK}, {'G', "", "", HX_OK}});
        EXPECT_EQ(run.codes, (std::vector<HxResult>{HX_OK, HX_OK, XMLW_E_TEXT, XMLW_E_TEXT, XMLW_E_NAME, XMLW_E_NAME,
                                                    HX_OK, HX_OK}))
            << testing::PrintToString(b);
        EXPECT_EQ(run.doc, "<r a=\"kept\" />") << testing::PrintToString(b);  // nothing of the refused calls
    }
    // The edges of what may be written.
    const std::string good = "\t\n\r \x7f\xc2\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbd\xf0\x90\x80\x80\xf4\x8f\xbf\xbf";
    Played run = Play({{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'A', "a", good, HX_OK}, {'T', good, "", HX_OK},
                       {'G', "", "", HX_OK}});
    EXPECT_EQ(xmltest::Lint(run.doc), "");
}

TEST(XmlWriter, NamespacedDocument)
{
    XmlWriterCreate ns{sizeof ns, 1, 0, XMLW_NAMESPACED, "urn:x?a=\"1\"", "p"};
    Played run = Play({{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'E', "c", "", HX_OK}, {'G', "", "", HX_OK}}, &ns);
    EXPECT_EQ(run.doc, "<p:r xmlns=\"urn:x?a=&quot;1&quot;\" xmlns:p=\"urn:x?a=&quot;1&quot;\">\r\n<p:c /></p:r>");
    EXPECT_EQ(xmltest::Lint(run.doc), "");
    XmlWriterCreate bare{sizeof bare, 1, 0, XMLW_NAMESPACED, "urn:y", nullptr};
    run = Play({{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}, {'G', "", "", HX_OK}}, &bare);
    EXPECT_EQ(run.doc, "<r xmlns=\"urn:y\" />");
}

TEST(XmlWriter, LongDocumentSpansChunks)
{
    std::vector<Step> steps{{'S', "", "", HX_OK}, {'E', "r", "", HX_OK}};
    std::string expect = "<r>\r\n";
    for (int i = 0; i < 500; ++i) {
        std::string v = "value<" + std::to_string(i) + ">";
        steps.push_back({'E', "item", "", HX_OK});
        steps.push_back({'A', "n", std::to_string(i), HX_OK});
        steps.push_back({'T', v, "", HX_OK});
        steps.push_back({'/', "", "", HX_OK});
        expect += "<item n=\"" + std::to_string(i) + "\">value&lt;" + std::to_string(i) + "&gt;</item>\r\n";
    }
    steps.push_back({'G', "", "", HX_OK});
    Played run = Play(steps);
    EXPECT_EQ(run.doc, expect + "</r>");
    EXPECT_EQ(xmltest::Lint(run.doc), "");
}

TEST(XmlWriter, CreateAndFree)
{
    XmlWriter* w = nullptr;
    std::string uri129(129, 'u'), prefix33(33, 'p');
    struct Case {
        XmlWriterCreate args;
        HxResult rc;
    } cases[] = {
        {{31, 1, 0, 0, nullptr, nullptr}, HX_E_INVALIDARG},
        {{32, 0, 0, 0, nullptr, nullptr}, HX_E_UNSUPPORTED},
        {{32, 1, 1, 0, nullptr, nullptr}, HX_E_UNSUPPORTED},
        {{32, 1, 0, XMLW_NAMESPACED, nullptr, nullptr}, HX_E_INVALIDARG},
        {{32, 1, 0, XMLW_NAMESPACED, uri129.c_str(), nullptr}, HX_E_INVALIDARG},
        {{32, 1, 0, XMLW_NAMESPACED, "urn:a", prefix33.c_str()}, HX_E_INVALIDARG},
        {{32, 1, 0, XMLW_NAMESPACED, "urn:a", "a b"}, HX_E_INVALIDARG},
        {{32, 1, -5, 0, nullptr, nullptr}, HX_OK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlWriter_Create(&w, &c.args), c.rc);
        EXPECT_EQ(w != nullptr, c.rc == HX_OK);
        XmlWriter_Free(&w);
    }
    ASSERT_EQ(XmlWriter_Create(&w, &cases[7].args), HX_OK);
    ASSERT_EQ(XmlWriter_StartDocument(w), HX_OK);
    ASSERT_EQ(XmlWriter_StartElement(w, "r"), HX_OK);
    EXPECT_EQ(XmlWriter_Free(&w), XMLW_E_OPEN_DOCUMENT);  // freed all the same
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(XmlWriter_Free(&w), HX_E_INVALIDARG);
}

}  // namespace
