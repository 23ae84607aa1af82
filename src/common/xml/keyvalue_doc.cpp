// XmlKeyValueDoc: the configuration document loaded through the reader into two tables (key ->
// value text, server name -> server record) and written back through the writer.
#include <halvexa/keyvalue_doc.h>

#include <halvexa/str.h>
#include <halvexa/strhash.h>
#include <halvexa/xml_reader.h>
#include <halvexa/xml_writer.h>

#include "common/xml/keyvalue_schema.h"
#include "common/xml/reader_stream.h"
#include "common/xml/xml_text.h"
#include "plat.h"
#include "plat_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

struct XmlKeyValueDoc {
    uint32_t magic;
    char path[XMLKV_PATH_SIZE];
    StrHashTable* properties;  // key -> heap copy of the value
    StrHashTable* servers;     // name -> one heap block: server, modules, functions
};

namespace {

constexpr size_t kHostPathMax = 4096;

char* CopyText(const char* s)
{
    size_t n = std::strlen(s) + 1;
    char* c = static_cast<char*>(std::malloc(n));
    if (c)
        std::memcpy(c, s, n);
    return c;
}

// The server record with its module and function arrays in one block, so one free releases it.
XmlKvServer* CopyServer(const XmlKvServer& s)
{
    size_t functions = 0;
    for (uint64_t m = 0; m < s.moduleCount; ++m)
        functions += s.modules[m].functionCount;
    size_t size = sizeof(XmlKvServer) + s.moduleCount * sizeof(XmlKvModule) + functions * XMLKV_FUNCTION_SIZE;
    auto* block = static_cast<uint8_t*>(std::malloc(size));
    if (!block)
        return nullptr;
    auto* copy = reinterpret_cast<XmlKvServer*>(block);
    *copy = s;
    copy->modules = s.moduleCount ? reinterpret_cast<XmlKvModule*>(block + sizeof(XmlKvServer)) : nullptr;
    uint8_t* fn = block + sizeof(XmlKvServer) + s.moduleCount * sizeof(XmlKvModule);
    for (uint64_t m = 0; m < s.moduleCount; ++m) {
        const XmlKvModule& from = s.modules[m];
        copy->modules[m] = from;
        size_t bytes = from.functionCount * XMLKV_FUNCTION_SIZE;
        copy->modules[m].functions = bytes ? reinterpret_cast<char(*)[XMLKV_FUNCTION_SIZE]>(fn) : nullptr;
        if (bytes)
            std::memcpy(fn, from.functions, bytes);
        fn += bytes;
    }
    return copy;
}

// Frees every value, then the table: a walk by ascending index visits each entry once, and
// destroying the table frees its entries as they are, without returning them one by one.
void Drain(StrHashTable** table)
{
    if (!*table)
        return;
    int32_t count = StrHashTable_Count(*table);
    for (int32_t i = 0; i < count; ++i) {
        void* value = nullptr;
        if (StrHashTable_GetAt(*table, i, &value) == HX_OK)
            std::free(value);
    }
    StrHashTable_Destroy(table);
}

void Destroy(XmlKeyValueDoc* d)
{
    Drain(&d->properties);
    Drain(&d->servers);
    std::free(d);
}

HxResult AddProperty(XmlKeyValueDoc* d, const XmlKvProperty& p)
{
    char* value = CopyText(p.value);
    if (!value)
        return HX_E_NOMEM;
    HxResult rc = StrHashTable_Insert(d->properties, p.key, value);
    if (rc != HX_OK)
        std::free(value);
    return rc;
}

// Properties go into their table as the reader completes each, so that a long document never
// holds them all twice. The first failure is kept and ends the load, but only once the whole
// document has parsed: a parse failure still wins, as when the properties are added afterwards.
struct PropertySink {
    XmlKeyValueDoc* doc;
    HxResult rc;
};

void OnProperty(void* context, void* record)
{
    auto* sink = static_cast<PropertySink*>(context);
    if (sink->rc == HX_OK)
        sink->rc = AddProperty(sink->doc, *static_cast<const XmlKvProperty*>(record));
}

HxResult Fill(XmlKeyValueDoc* d, const XmlKvRoot* root)
{
    for (uint64_t i = 0; i < root->propertyCount; ++i) {
        HxResult rc = AddProperty(d, root->properties[i]);
        if (rc != HX_OK)
            return rc;
    }
    for (uint64_t i = 0; i < root->serverCount; ++i) {
        XmlKvServer* s = CopyServer(root->servers[i]);
        if (!s)
            return HX_E_NOMEM;
        HxResult rc = StrHashTable_Insert(d->servers, s->name, s);
        if (rc != HX_OK) {
            std::free(s);
            return rc;
        }
    }
    return HX_OK;
}

HxResult ParseFile(XmlReader* r, const char* path)
{
    char host[kHostPathMax];
    if (Plat_HostPath(path, host, sizeof host) != 0)
        return XMLKV_E_OPEN;
    FILE* f = std::fopen(host, "r");
    if (!f)
        return XMLKV_E_OPEN;
    char buf[XMLKV_READ_CHUNK];
    HxResult rc = HX_OK;
    size_t n;
    while (rc == HX_OK && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        XmlReaderChunk chunk{sizeof chunk, buf, static_cast<uint32_t>(n), 0};
        rc = XmlReader_Parse(r, &chunk);
    }
    if (rc == HX_OK && std::ferror(f))
        rc = XMLKV_E_OPEN;
    std::fclose(f);
    if (rc != HX_OK)
        return rc;
    XmlReaderChunk last{sizeof last, nullptr, 0, 1};
    return XmlReader_Parse(r, &last);
}

HxResult LoadInto(XmlKeyValueDoc* d)
{
    StrHashTableParams params{sizeof params, XMLKV_BUCKETS};
    HxResult rc = StrHashTable_Create(&d->properties, &params);
    if (rc == HX_OK)
        rc = StrHashTable_Create(&d->servers, &params);
    if (rc != HX_OK)
        return rc;
    XmlReader* r = nullptr;
    XmlReaderCreate args{sizeof args, 1, 0, nullptr, hx_xml::KeyValue_Schema(), nullptr, nullptr, nullptr, nullptr};
    if ((rc = XmlReader_Create(&r, &args)) != HX_OK)
        return rc;
    PropertySink sink{d, HX_OK};
    rc = hx_xml::Reader_StreamArray(r, "/Configuration/Property", OnProperty, &sink);
    if (rc == HX_OK)
        rc = ParseFile(r, d->path);
    if (rc == HX_OK)
        rc = sink.rc;
    void* root = nullptr;
    if (rc == HX_OK && (rc = XmlReader_GetResult(r, &root)) == HX_OK)
        rc = Fill(d, static_cast<XmlKvRoot*>(root));
    XmlReader_Free(&r);
    return rc;
}

// Element with text, closed.
HxResult Leaf(XmlWriter* w, const char* name, const char* text)
{
    HxResult rc = XmlWriter_StartElement(w, name);
    if (rc == HX_OK)
        rc = XmlWriter_AddText(w, text, std::strlen(text));
    return rc == HX_OK ? XmlWriter_EndElement(w) : rc;
}

HxResult WriteServer(XmlWriter* w, const XmlKvServer* s)
{
    HxResult rc = XmlWriter_StartElement(w, "Server");
    if (rc == HX_OK)
        rc = XmlWriter_AddAttribute(w, "Name", s->name);
    for (uint64_t m = 0; rc == HX_OK && m < s->moduleCount; ++m) {
        const XmlKvModule& mod = s->modules[m];
        rc = XmlWriter_StartElement(w, "Module");
        if (rc == HX_OK)
            rc = Leaf(w, "Name", mod.name);
        for (uint64_t f = 0; rc == HX_OK && f < mod.functionCount; ++f)
            rc = Leaf(w, "InitialFunction", mod.functions[f]);
        if (rc == HX_OK)
            rc = XmlWriter_EndElement(w);
    }
    return rc == HX_OK ? XmlWriter_EndElement(w) : rc;
}

HxResult WriteBody(XmlKeyValueDoc* d, XmlWriter* w)
{
    HxResult rc = XmlWriter_StartDocument(w);
    if (rc == HX_OK)
        rc = XmlWriter_StartElement(w, "Configuration");
    int32_t count = StrHashTable_Count(d->properties);
    for (int32_t i = 0; rc == HX_OK && i < count; ++i) {
        StrHashEntry* entry = nullptr;
        void* value = nullptr;
        rc = StrHashTable_GetEntryAt(d->properties, i, &entry, &value);
        if (rc == HX_OK)
            rc = XmlWriter_StartElement(w, "Property");
        if (rc == HX_OK)
            rc = XmlWriter_AddAttribute(w, "Key", entry->key);
        if (rc == HX_OK)
            rc = XmlWriter_AddText(w, static_cast<const char*>(value), std::strlen(static_cast<const char*>(value)));
        if (rc == HX_OK)
            rc = XmlWriter_EndElement(w);
    }
    count = StrHashTable_Count(d->servers);
    for (int32_t i = 0; rc == HX_OK && i < count; ++i) {
        void* value = nullptr;
        rc = StrHashTable_GetAt(d->servers, i, &value);
        if (rc == HX_OK)
            rc = WriteServer(w, static_cast<const XmlKvServer*>(value));
    }
    return rc;
}

// A target that cannot be replaced (a device, a pipe) takes the document in place.
HxResult WriteInPlace(const char* path, const std::string& document)
{
    char host[kHostPathMax];
    if (Plat_HostPath(path, host, sizeof host) != 0)
        return XMLKV_E_OPEN;
    FILE* f = std::fopen(host, "wb");
    if (!f)
        return XMLKV_E_OPEN;
    bool whole = std::fwrite(document.data(), 1, document.size(), f) == document.size();
    whole = std::fflush(f) == 0 && whole;  // a full disk may show only when the buffer is flushed
    return std::fclose(f) == 0 && whole ? HX_OK : XMLKV_E_WRITE;
}

// A regular file (or a new one) is replaced whole, so that a full disk or a crash half-way
// leaves the previous document in place. Anything else (a device, a pipe) is written in place.
HxResult WriteFile(const char* path, const char* text, size_t len)
{
    std::string document = XMLKV_DECLARATION;
    document.append(text, len);
    uint32_t error = Plat_ReplaceFile(path, document.data(), document.size(), 0666);
    if (error == PLAT_ERROR_SUCCESS)
        return HX_OK;
    if (error == PLAT_ERROR_INVALID_FUNCTION)
        return WriteInPlace(path, document);
    return error == PLAT_ERROR_WRITE_FAULT || error == PLAT_ERROR_DISK_FULL ? XMLKV_E_WRITE : XMLKV_E_OPEN;
}

}  // namespace

extern "C" {

HxResult XmlKeyValueDoc_Load(XmlKeyValueDoc** doc, const XmlKeyValueDocLoad* args)
{
    if (!doc || !args || args->size != sizeof(XmlKeyValueDocLoad) || !std::memchr(args->path, 0, sizeof args->path))
        return HX_E_INVALIDARG;
    if (args->version != 1 || args->flags != 0 || !args->path[0])
        return HX_E_UNSUPPORTED;
    auto* d = static_cast<XmlKeyValueDoc*>(ZeroAlloc(sizeof(XmlKeyValueDoc)));
    if (!d)
        return HX_E_NOMEM;
    d->magic = HX_MAGIC_KEYVALUEDOC;
    Str_Copy(d->path, args->path, sizeof d->path);
    HxResult rc = LoadInto(d);
    if (rc != HX_OK) {
        Destroy(d);
        return rc;
    }
    *doc = d;
    return HX_OK;
}

HxResult XmlKeyValueDoc_GetValue(XmlKeyValueDoc* d, const char* key, const char** value)
{
    HxResult rc = Handle_Check(d, HX_MAGIC_KEYVALUEDOC);
    if (rc != HX_OK)
        return rc;
    if (!key || !value)
        return HX_E_INVALIDARG;
    void* v = nullptr;
    if (StrHashTable_Find(d->properties, key, &v) != HX_OK)
        return XMLKV_E_NO_KEY;
    *value = static_cast<const char*>(v);
    return HX_OK;
}

HxResult XmlKeyValueDoc_GetServer(XmlKeyValueDoc* d, const char* name, const XmlKvModule** modules, uint64_t* count)
{
    HxResult rc = Handle_Check(d, HX_MAGIC_KEYVALUEDOC);
    if (rc != HX_OK)
        return rc;
    if (!name || !modules || !count)
        return HX_E_INVALIDARG;
    void* v = nullptr;
    if (StrHashTable_Find(d->servers, name, &v) != HX_OK)
        return XMLKV_E_NO_SERVER;
    *modules = static_cast<XmlKvServer*>(v)->modules;
    *count = static_cast<XmlKvServer*>(v)->moduleCount;
    return HX_OK;
}

HxResult XmlKeyValueDoc_SetValue(XmlKeyValueDoc* d, const char* key, const char* value)
{
    HxResult rc = Handle_Check(d, HX_MAGIC_KEYVALUEDOC);
    if (rc != HX_OK)
        return rc;
    // A value the document cannot carry would make the next save write a file that no longer
    // loads.
    if (!key || !value || !hx_xml::IsXmlText(value))
        return HX_E_INVALIDARG;
    void* old = nullptr;
    if (StrHashTable_Find(d->properties, key, &old) != HX_OK)
        return XMLKV_E_NO_KEY;
    char* copy = CopyText(value);
    if (!copy)
        return HX_E_NOMEM;
    if ((rc = StrHashTable_Remove(d->properties, key)) == HX_OK && (rc = StrHashTable_Insert(d->properties, key, copy)) == HX_OK) {
        std::free(old);
        return HX_OK;
    }
    std::free(copy);
    void* probe = nullptr;
    if (StrHashTable_Find(d->properties, key, &probe) != HX_OK)
        StrHashTable_Insert(d->properties, key, old);  // put the old value back
    return rc;
}

HxResult XmlKeyValueDoc_Save(XmlKeyValueDoc* d, const char* path)
{
    HxResult rc = Handle_Check(d, HX_MAGIC_KEYVALUEDOC);
    if (rc != HX_OK)
        return rc;
    if (!path || !*path)
        return HX_E_INVALIDARG;
    XmlWriter* w = nullptr;
    XmlWriterCreate args{sizeof args, 1, 0, 0, nullptr, nullptr};
    const char* text = nullptr;
    size_t len = 0;
    if (XmlWriter_Create(&w, &args) != HX_OK)
        return XMLKV_E_BUILD;
    if (WriteBody(d, w) != HX_OK || XmlWriter_GetDocument(w, &text, &len) != HX_OK) {
        XmlWriter_Free(&w);
        return XMLKV_E_BUILD;
    }
    rc = WriteFile(path, text, len);
    XmlWriter_Free(&w);
    return rc;
}

HxResult XmlKeyValueDoc_Free(XmlKeyValueDoc** doc)
{
    if (!doc || !*doc)
        return HX_E_INVALIDARG;
    HxResult rc = Handle_Check(*doc, HX_MAGIC_KEYVALUEDOC);
    if (rc != HX_OK)
        return rc;
    Destroy(*doc);
    *doc = nullptr;
    return HX_OK;
}

}  // extern "C"
