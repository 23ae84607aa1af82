#include "xml_test_util.h"

#include "common/xml/keyvalue_schema.h"

namespace xmltest {

void Collect(void* context, uint32_t code, const char* name)
{
    static_cast<Reports*>(context)->emplace_back(code, name ? name : "");
}

HxResult Feed(XmlReader* r, const std::string& text, size_t chunk)
{
    if (chunk == 0)
        chunk = text.size() ? text.size() : 1;
    for (size_t pos = 0; pos < text.size(); pos += chunk) {
        size_t n = text.size() - pos < chunk ? text.size() - pos : chunk;
        XmlReaderChunk c{sizeof c, text.data() + pos, static_cast<uint32_t>(n), 0};
        HxResult rc = XmlReader_Parse(r, &c);
        if (rc != HX_OK)
            return rc;
    }
    XmlReaderChunk last{sizeof last, nullptr, 0, 1};
    return XmlReader_Parse(r, &last);
}

std::string Dump(const XmlKvRoot* root)
{
    std::string s;
    for (uint64_t i = 0; i < root->propertyCount; ++i)
        s += std::string("P[") + root->properties[i].key + "=" + root->properties[i].value + "]";
    for (uint64_t i = 0; i < root->serverCount; ++i) {
        const XmlKvServer& sv = root->servers[i];
        s += std::string("S[") + sv.name + ":";
        for (uint64_t m = 0; m < sv.moduleCount; ++m) {
            s += std::string("M(") + sv.modules[m].name + "|";
            for (uint64_t f = 0; f < sv.modules[m].functionCount; ++f)
                s += (f ? "," : "") + std::string(sv.modules[m].functions[f]);
            s += ")";
        }
        s += "]";
    }
    return s;
}

Parsed ParseConfig(const std::string& text, size_t chunk, const char* ns)
{
    Parsed p{};
    XmlReader* r = nullptr;
    XmlReaderCreate args{sizeof args, 1, 0, nullptr, hx_xml::KeyValue_Schema(), nullptr, Collect, &p.reports, ns};
    p.rc = XmlReader_Create(&r, &args);
    if (p.rc != HX_OK)
        return p;
    p.rc = Feed(r, text, chunk);
    void* rec = nullptr;
    XmlReader_GetResult(r, &rec);
    p.dump = Dump(static_cast<XmlKvRoot*>(rec));
    XmlReader_Free(&r);
    return p;
}

}  // namespace xmltest

#include "support/test_support.h"

namespace xmltest {

std::string Lint(const std::string& text)
{
    hxtest::TempDir dir;
    dir.write("doc.xml", text);
    int status = -1;
    std::string out = hxtest::RunCommand("xmllint --noout " + dir.file("doc.xml") + " 2>&1", &status);
    return status == 0 ? "" : "xmllint " + std::to_string(status) + ": " + out;
}

}  // namespace xmltest
