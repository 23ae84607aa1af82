// Arbitrary bytes, in arbitrary chunkings, through a reader with the configuration store's
// schema and through the store's load. The first two bytes pick the chunking. Besides surviving,
// each input must succeed or fail alike whole and chunked, with the same result, and a document
// the store loads must save and load again to the same properties.
#include <halvexa/keyvalue_doc.h>
#include <halvexa/xml_reader.h>

#include "common/xml/keyvalue_schema.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Outcome {
    HxResult rc;
    std::string dump;
};

void Append(std::string& s, const char* text)
{
    s += text;
    s += '\x01';
}

std::string Dump(const XmlKvRoot* root)
{
    std::string s;
    for (uint64_t i = 0; i < root->propertyCount; ++i) {
        Append(s, root->properties[i].key);
        Append(s, root->properties[i].value);
    }
    for (uint64_t i = 0; i < root->serverCount; ++i) {
        Append(s, root->servers[i].name);
        for (uint64_t m = 0; m < root->servers[i].moduleCount; ++m) {
            const XmlKvModule& mod = root->servers[i].modules[m];
            Append(s, mod.name);
            for (uint64_t f = 0; f < mod.functionCount; ++f)
                Append(s, mod.functions[f]);
        }
    }
    return s;
}

// Chunk lengths from a small generator seeded by the input's first bytes; seed 0 feeds it whole.
Outcome Parse(const uint8_t* data, size_t size, uint32_t seed)
{
    XmlReader* r = nullptr;
    XmlReaderCreate args{sizeof args, 1, 0, nullptr, hx_xml::KeyValue_Schema(), nullptr, nullptr, nullptr, nullptr};
    if (XmlReader_Create(&r, &args) != HX_OK)
        std::abort();
    Outcome out{HX_OK, ""};
    size_t pos = 0;
    while (out.rc == HX_OK && pos < size) {
        size_t n = size - pos;
        if (seed) {
            seed = seed * 1103515245u + 12345u;
            size_t pick = (seed >> 16) % 64 + 1;
            n = n < pick ? n : pick;
        }
        XmlReaderChunk c{sizeof c, data + pos, static_cast<uint32_t>(n), 0};
        out.rc = XmlReader_Parse(r, &c);
        pos += n;
    }
    if (out.rc == HX_OK) {
        XmlReaderChunk last{sizeof last, nullptr, 0, 1};
        out.rc = XmlReader_Parse(r, &last);
    }
    void* rec = nullptr;
    XmlReader_GetResult(r, &rec);
    if (out.rc == HX_OK)
        out.dump = Dump(static_cast<XmlKvRoot*>(rec));
    XmlReader_Free(&r);
    return out;
}

std::string TempName(const char* tag)
{
    return "/tmp/hx_xml_fuzz_" + std::to_string(getpid()) + "_" + tag + ".xml";
}

bool WriteAll(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

HxResult Load(const std::string& path, XmlKeyValueDoc** doc)
{
    XmlKeyValueDocLoad args{};
    args.size = sizeof args;
    args.version = 1;
    std::strncpy(args.path, path.c_str(), sizeof args.path - 1);
    return XmlKeyValueDoc_Load(doc, &args);
}

void ExpectProperties(XmlKeyValueDoc* doc, const XmlKvRoot* root)
{
    for (uint64_t i = 0; i < root->propertyCount; ++i) {
        const char* v = nullptr;
        if (XmlKeyValueDoc_GetValue(doc, root->properties[i].key, &v) != HX_OK ||
            std::strcmp(v, root->properties[i].value) != 0)
            std::abort();
    }
}

// The store's load, and when it succeeds a save and a second load of the saved text.
void LoadAndSave(const uint8_t* data, size_t size)
{
    const std::string in = TempName("in"), out = TempName("out");
    if (!WriteAll(in, data, size))
        return;
    XmlKeyValueDoc* doc = nullptr;
    if (Load(in, &doc) == HX_OK) {
        XmlReader* r = nullptr;
        XmlReaderCreate args{sizeof args, 1, 0, nullptr, hx_xml::KeyValue_Schema(), nullptr, nullptr, nullptr, nullptr};
        XmlReaderChunk all{sizeof all, data, static_cast<uint32_t>(size), 1};
        void* rec = nullptr;
        if (XmlReader_Create(&r, &args) != HX_OK || XmlReader_Parse(r, &all) != HX_OK ||
            XmlReader_GetResult(r, &rec) != HX_OK)
            std::abort();
        const XmlKvRoot* root = static_cast<XmlKvRoot*>(rec);
        ExpectProperties(doc, root);
        if (XmlKeyValueDoc_Save(doc, out.c_str()) != HX_OK)
            std::abort();
        XmlKeyValueDoc* again = nullptr;
        if (Load(out, &again) != HX_OK)
            std::abort();
        ExpectProperties(again, root);
        XmlKeyValueDoc_Free(&again);
        XmlReader_Free(&r);
        XmlKeyValueDoc_Free(&doc);
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    uint32_t seed = data[0] | data[1] << 8 | 1u << 16;
    data += 2;
    size -= 2;
    Outcome whole = Parse(data, size, 0);
    Outcome chunked = Parse(data, size, seed);
    // Expat may name a fault differently by where a chunk ends; success and results never differ.
    if ((whole.rc == HX_OK) != (chunked.rc == HX_OK) || whole.dump != chunked.dump)
        std::abort();
    LoadAndSave(data, size);
    return 0;
}
