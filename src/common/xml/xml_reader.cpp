// XmlReader: creation, chunked parsing, results, reset and element modes.
#include "common/xml/reader_internal.h"
#include "common/xml/reader_stream.h"

#include <cstdlib>
#include <cstring>

using namespace hx_xml;

namespace {

constexpr uint32_t kMaxExpatChunk = 1u << 30;  // Expat takes an int length

// Array blocks are grown with realloc and belong to their node, not to a pool, until CloseChildren
// hands a large one over and clears the pointer. The capacity is cleared with the pointer, because
// GrowArray trusts it.
void FreeArrays(Node* n)
{
    for (; n; n = n->next) {
        std::free(n->array);
        n->array = nullptr;
        n->arrayCap = 0;
        FreeArrays(n->firstChild);
    }
}

// Also serves a reader whose Setup failed halfway, so the parser and the tree may be absent. The
// arrays go before the node pool, since the nodes that point to them live in that pool.
void Destroy(XmlReader* r)
{
    if (r->parser)
        XML_ParserFree(r->parser);
    if (r->root)
        FreeArrays(r->root);
    Pool_Clear(&r->valuePool);
    Pool_Clear(&r->nodePool);
    std::free(r->text);
    std::free(r);
}

HxResult NewRootRecord(XmlReader* r)
{
    // The root record lives in the value pool with the rest of the result, so clearing that pool
    // takes it away and a new one is needed before the next parse.
    r->rootRecord = static_cast<uint8_t*>(Pool_Alloc(&r->valuePool, r->root->size));
    return r->rootRecord ? HX_OK : HX_E_NOMEM;
}

// The schema comes first because the root record takes its size from it. A failure leaves what was
// built in place for the caller to destroy.
HxResult Setup(XmlReader* r, const XmlReaderCreate* args)
{
    HxResult rc = Schema_Build(r, args->schema);
    if (rc != HX_OK)
        return rc;
    Schema_ApplyPath(r->root, args->path);
    r->text = static_cast<char*>(ZeroAlloc(kTextStart));
    if (!r->text)
        return HX_E_NOMEM;
    r->textCap = kTextStart;
    rc = Parse_CreateParser(r);
    return rc != HX_OK ? rc : NewRootRecord(r);
}

}  // namespace

extern "C" {

HxResult XmlReader_Create(XmlReader** reader, const XmlReaderCreate* args)
{
    if (!reader || !args || args->size != sizeof(XmlReaderCreate))
        return HX_E_INVALIDARG;
    if (args->version != 1 || args->flags > 0)
        return HX_E_UNSUPPORTED;
    // A null or empty namespace means the default one. The length is checked below before strcpy
    // copies the name into the reader.
    const char* ns = args->defaultNamespace && *args->defaultNamespace ? args->defaultNamespace : XMLREADER_DEFAULT_NAMESPACE;
    if (!args->schema || std::strlen(ns) > XMLREADER_NAMESPACE_MAX)
        return HX_E_INVALIDARG;
    auto* r = static_cast<XmlReader*>(ZeroAlloc(sizeof(XmlReader)));
    if (!r)
        return HX_E_NOMEM;
    r->magic = HX_MAGIC_XMLREADER;
    r->separator = XMLREADER_SEPARATOR;
    std::strcpy(r->defaultNamespace, ns);
    r->nsLen = std::strlen(ns);
    r->onError = args->onError;
    r->errorContext = args->context;
    // The caller's pointer is written only after this succeeds, so a failed call leaves it
    // unchanged.
    HxResult rc = Setup(r, args);
    if (rc != HX_OK) {
        Destroy(r);
        return rc;
    }
    *reader = r;
    return HX_OK;
}

HxResult XmlReader_Parse(XmlReader* r, const XmlReaderChunk* chunk)
{
    HxResult rc = Handle_Check(r, HX_MAGIC_XMLREADER);
    if (rc != HX_OK)
        return rc;
    if (!r->parser || !r->root)
        return HX_E_HANDLE;
    // Null data is accepted only as an empty final chunk, which ends the document without adding
    // text.
    if (!chunk || chunk->size != sizeof(XmlReaderChunk) || (!chunk->data && (chunk->length || !chunk->final)))
        return HX_E_INVALIDARG;
    const char* data = static_cast<const char*>(chunk->data);
    uint32_t left = chunk->length;
    // The body runs at least once, so an empty final chunk still reaches Expat. A length of
    // 1610612736 goes as 1073741824 and then 536870912, and only the second piece can be marked
    // final.
    do {
        uint32_t n = left < kMaxExpatChunk ? left : kMaxExpatChunk;
        left -= n;
        int isFinal = chunk->final && left == 0;
        // A handler that calls Stop also ends up here: Expat reports the abort as an error, which
        // maps to XMLR_E_PARSE. The precise cause has by then gone to the error callback.
        if (XML_Parse(r->parser, data, static_cast<int>(n), isFinal) == XML_STATUS_ERROR)
            return Parse_MapError(r->parser);
        if (data)
            data += n;
    } while (left);
    return HX_OK;
}

// The record stays the reader's and is gone after a reset or free. Array fields are filled in when
// the enclosing element ends, so before the document is complete they may still be zero.
HxResult XmlReader_GetResult(XmlReader* r, void** record)
{
    HxResult rc = Handle_Check(r, HX_MAGIC_XMLREADER);
    if (rc != HX_OK)
        return rc;
    if (!record)
        return HX_E_INVALIDARG;
    *record = r->rootRecord;
    return HX_OK;
}

HxResult XmlReader_Reset(XmlReader* r)
{
    HxResult rc = Handle_Check(r, HX_MAGIC_XMLREADER);
    if (rc != HX_OK)
        return rc;
    if (!r->root)
        return HX_E_HANDLE;
    // Records obtained earlier become invalid here. Modes, callbacks and streaming settings stay
    // in the tree, and arrays still held by their nodes keep their capacity for the next document.
    Pool_Clear(&r->valuePool);
    r->rootRecord = nullptr;
    Parse_ClearState(r);
    if (r->parser)
        XML_ParserFree(r->parser);
    // Cleared at once so that the failure path below cannot free the old parser again.
    r->parser = nullptr;
    if (Parse_CreateParser(r) != HX_OK || NewRootRecord(r) != HX_OK) {
        if (r->parser)
            XML_ParserFree(r->parser);
        r->parser = nullptr;
        // Without a parser XmlReader_Parse answers HX_E_HANDLE, but the tree is intact, so another
        // reset can be tried.
        return XMLR_E_RESET;
    }
    return HX_OK;
}

HxResult XmlReader_SetElementMode(XmlReader* r, const XmlReaderElementMode* args)
{
    HxResult rc = Handle_Check(r, HX_MAGIC_XMLREADER);
    if (rc != HX_OK)
        return rc;
    if (!r->root)
        return HX_E_HANDLE;
    if (!args || args->size != sizeof(XmlReaderElementMode) || !args->path)
        return HX_E_INVALIDARG;
    // Tested before the lookup, so a mode out of range gives HX_E_INVALIDARG even when the path
    // matches nothing. The mode is not looked at unless its apply bit is set.
    if ((args->apply & XMLR_APPLY_MODE) && (args->mode < XMLR_M_IGNORE || args->mode > XMLR_M_VALUE_POSITION))
        return HX_E_INVALIDARG;
    Node* n = Schema_Find(r->root, args->path);
    if (!n)
        return XMLR_E_PATH_NOT_FOUND;
    // The mode is the one part that can be refused, so it goes first: on failure the callback and
    // context are still the old ones.
    if (args->apply & XMLR_APPLY_MODE) {
        rc = Schema_SetMode(n, args->mode);
        if (rc != HX_OK)
            return rc;
    }
    if (args->apply & XMLR_APPLY_CALLBACK)
        n->onElement = args->onElement;
    if (args->apply & XMLR_APPLY_CONTEXT)
        n->context = args->context;
    return HX_OK;
}

HxResult XmlReader_Free(XmlReader** reader)
{
    if (!reader || !*reader)
        return HX_E_INVALIDARG;
    HxResult rc = Handle_Check(*reader, HX_MAGIC_XMLREADER);
    if (rc != HX_OK)
        return rc;
    // The handle was checked first, and the caller's pointer is cleared afterwards, so a second
    // call through the same variable returns HX_E_INVALIDARG.
    Destroy(*reader);
    *reader = nullptr;
    return HX_OK;
}

}  // extern "C"

HxResult hx_xml::Reader_StreamArray(XmlReader* r, const char* path, XmlReaderElementFn onElement, void* context)
{
    HxResult rc = Handle_Check(r, HX_MAGIC_XMLREADER);
    if (rc != HX_OK)
        return rc;
    Node* n = r->root ? Schema_Find(r->root, path) : nullptr;
    if (!n)
        return XMLR_E_PATH_NOT_FOUND;
    // The element must already be in array mode, from the schema or from XmlReader_SetElementMode;
    // OnEnd ignores the streamed flag in other modes.
    if (n->mode != XMLR_M_ARRAY || !onElement)
        return HX_E_INVALIDARG;
    // These are the same two fields that XmlReader_SetElementMode sets, so the later call wins.
    n->onElement = onElement;
    n->context = context;
    // OnEnd takes one off arrayLen after the callback, so the next occurrence overwrites the same
    // slot and the callback must copy what it wants to keep. The occurrence count is separate and
    // goes on rising.
    n->streamed = true;
    return HX_OK;
}
