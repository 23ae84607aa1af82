// The Expat side of the reader: element start and end, character data, and the mapping of
// Expat's errors onto the reader's codes.
#include "common/xml/reader_internal.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace hx_xml {
namespace {

// Collections at least this large are handed to the result rather than copied into it.
constexpr size_t kAdoptBytes = 64 * 1024;

bool NameIs(const Node* n, const char* name, size_t len)
{
    return n->nameLen == len && std::memcmp(n->name, name, len) == 0;
}

// Expat hands names as "namespace|local|prefix" (or "local" without a namespace). A name in the
// reader's namespace is matched by its local part; any other name is kept whole, which no
// schema row matches.
const char* LocalName(const XmlReader* r, const char* name, size_t* len)
{
    const char* sep = std::strchr(name, r->separator);
    if (sep && static_cast<size_t>(sep - name) == r->nsLen && std::memcmp(name, r->defaultNamespace, r->nsLen) == 0) {
        const char* local = sep + 1;
        const char* end = std::strchr(local, r->separator);
        *len = end ? static_cast<size_t>(end - local) : std::strlen(local);
        return local;
    }
    *len = std::strlen(name);
    return name;
}

void ClearText(XmlReader* r)
{
    r->textLen = 0;
    r->text[0] = 0;
    if (r->textCap > kTextStart) {
        if (char* t = static_cast<char*>(std::realloc(r->text, kTextStart))) {
            r->text = t;
            r->textCap = kTextStart;
        }
    }
}

uint8_t* ChildRecord(const Node* n)
{
    return n->isRecord ? n->slot : n->rec;
}

// A new zeroed element at the end of an array's collection.
uint8_t* GrowArray(Node* n)
{
    if (n->arrayLen == n->arrayCap) {
        size_t cap = n->arrayCap ? n->arrayCap * 2 : 4;
        auto* a = static_cast<uint8_t*>(std::realloc(n->array, cap * n->size));
        if (!a)
            return nullptr;
        n->array = a;
        n->arrayCap = cap;
    }
    uint8_t* e = n->array + n->arrayLen++ * n->size;
    std::memset(e, 0, n->size);
    return e;
}

void StorePosition(XmlReader* r, uint8_t* dst)
{
    int64_t pos = XML_GetCurrentByteIndex(r->parser);
    std::memcpy(dst, &pos, sizeof pos);
}

// Binds a matched element's occurrence to its place; false when the parser is to stop.
bool Enter(XmlReader* r, Node* n)
{
    if (!n->parent) {
        n->slot = r->rootRecord;
        return true;
    }
    n->rec = ChildRecord(n->parent);
    ++n->count;
    uint32_t field = !n->isRecord && n->type == XMLR_T_BINARY ? 8 : n->size;
    switch (n->mode) {
    case XMLR_M_ARRAY:
        n->slot = GrowArray(n);
        if (!n->slot) {
            Report(r, XMLR_ERR_NOMEM, n->name);
            return false;
        }
        return true;
    case XMLR_M_POSITION:
        StorePosition(r, n->rec + n->offset);
        return true;
    case XMLR_M_VALUE_POSITION:
        StorePosition(r, n->rec + n->offset + field);
        n->slot = n->rec + n->offset;
        return true;
    default:
        n->slot = n->rec + n->offset;
        return true;
    }
}

bool StoreAttributes(XmlReader* r, const Node* n, const char** atts)
{
    uint8_t* rec = ChildRecord(n);
    for (; atts[0]; atts += 2) {
        for (const Node* a = n->firstAttr; a; a = a->next) {
            if (std::strcmp(a->name, atts[0]) != 0)
                continue;
            if (a->mode == XMLR_M_SINGLE && !Value_Store(r, a, rec + a->offset, a->size, atts[1], std::strlen(atts[1])))
                return false;
            break;
        }
    }
    return true;
}

void XMLCALL OnStart(void* ud, const XML_Char* name, const XML_Char** atts)
{
    auto* r = static_cast<XmlReader*>(ud);
    if (r->stopped)
        return;
    if (r->skipDepth) {
        ++r->skipDepth;
        return;
    }
    ClearText(r);
    size_t len;
    const char* local = LocalName(r, name, &len);
    Node* n = r->root;
    if (r->current) {
        n = r->current->firstChild;
        while (n && !NameIs(n, local, len))
            n = n->next;
    }
    if (!n || !NameIs(n, local, len)) {
        Report(r, XMLR_ERR_UNEXPECTED, std::string(local, len).c_str());
        r->skipDepth = 1;
        return;
    }
    if (n->mode == XMLR_M_IGNORE) {
        r->skipDepth = 1;
        return;
    }
    if (!Enter(r, n))
        return Stop(r);
    if (n->mode == XMLR_M_POSITION) {
        r->skipDepth = 1;
        return;
    }
    r->current = n;
    if (!StoreAttributes(r, n, atts))
        Stop(r);
}

void XMLCALL OnText(void* ud, const XML_Char* s, int len)
{
    auto* r = static_cast<XmlReader*>(ud);
    if (r->stopped || r->skipDepth || !r->current || !r->current->hasValue || len <= 0)
        return;
    size_t need = r->textLen + static_cast<size_t>(len) + 1;
    if (need > r->textCap) {
        size_t cap = r->textCap * 2 > need ? r->textCap * 2 : need;
        char* t = static_cast<char*>(std::realloc(r->text, cap));
        if (!t) {
            Report(r, XMLR_ERR_NOMEM, r->current->name);
            return Stop(r);
        }
        r->text = t;
        r->textCap = cap;
    }
    std::memcpy(r->text + r->textLen, s, static_cast<size_t>(len));
    r->textLen += static_cast<size_t>(len);
    r->text[r->textLen] = 0;
}

// Occurrence checks and array blocks of an ending element's children; false to stop.
bool CloseChildren(XmlReader* r, Node* n)
{
    uint8_t* rec = ChildRecord(n);
    for (Node* c = n->firstChild; c; c = c->next) {
        if (c->mode == XMLR_M_IGNORE) {
            c->count = 0;
            continue;
        }
        if (c->count < c->minOccurs || c->count > c->maxOccurs) {
            Report(r, c->count < c->minOccurs ? XMLR_ERR_TOO_FEW : XMLR_ERR_TOO_MANY, c->name);
            return false;
        }
        if (c->mode == XMLR_M_ARRAY) {
            uint8_t* block = nullptr;
            uint64_t count = c->arrayLen;
            size_t bytes = c->arrayLen * c->size;
            if (bytes >= kAdoptBytes && Pool_Adopt(&r->valuePool, c->array)) {
                // A large collection goes to the result as it stands instead of being copied; the
                // next occurrence starts a collection of its own.
                block = c->array;
                c->array = nullptr;
                c->arrayCap = 0;
            } else if (count) {
                block = static_cast<uint8_t*>(Pool_Alloc(&r->valuePool, bytes));
                if (!block) {
                    Report(r, XMLR_ERR_NOMEM, c->name);
                    return false;
                }
                std::memcpy(block, c->array, bytes);
            }
            std::memcpy(rec + c->offset - 8, &count, sizeof count);
            std::memcpy(rec + c->offset, &block, sizeof block);
        }
        c->count = 0;
        c->arrayLen = 0;
    }
    return true;
}

void XMLCALL OnEnd(void* ud, const XML_Char*)
{
    auto* r = static_cast<XmlReader*>(ud);
    if (r->stopped)
        return;
    if (r->skipDepth) {
        --r->skipDepth;
        return;
    }
    Node* n = r->current;
    if (!n)
        return;
    if (n->hasValue) {
        uint8_t* dst = n->isRecord ? n->slot + n->valueOffset : n->slot;
        uint32_t size = n->isRecord ? n->valueSize : n->size;
        if (!Value_Store(r, n, dst, size, r->text, r->textLen))
            return Stop(r);
    }
    // The text is the element's own: a parent never takes its last child's text as its value.
    ClearText(r);
    if (!CloseChildren(r, n))
        return Stop(r);
    if (n->onElement)
        n->onElement(n->context, n->slot);
    // A streamed array's element has been handed out: its place serves the next occurrence.
    if (n->streamed && n->mode == XMLR_M_ARRAY && n->arrayLen)
        --n->arrayLen;
    r->current = n->parent;
}

void ClearNode(Node* n)
{
    for (; n; n = n->next) {
        n->count = 0;
        n->arrayLen = 0;
        ClearNode(n->firstChild);
    }
}

}  // namespace

void Report(XmlReader* r, uint32_t code, const char* name)
{
    if (r->onError)
        r->onError(r->errorContext, code, name);
}

void Stop(XmlReader* r)
{
    r->stopped = true;
    XML_StopParser(r->parser, XML_FALSE);
}

void Parse_ClearState(XmlReader* r)
{
    r->current = nullptr;
    r->skipDepth = 0;
    r->stopped = false;
    r->textLen = 0;
    r->text[0] = 0;
    ClearNode(r->root);
}

HxResult Parse_CreateParser(XmlReader* r)
{
    XML_Parser p = XML_ParserCreateNS("UTF-8", r->separator);
    if (!p)
        return XMLR_E_CREATE;
    XML_SetReturnNSTriplet(p, XML_TRUE);
    XML_SetUserData(p, r);
    XML_SetElementHandler(p, OnStart, OnEnd);
    XML_SetCharacterDataHandler(p, OnText);
    r->parser = p;
    return HX_OK;
}

HxResult Parse_MapError(XML_Parser parser)
{
    switch (XML_GetErrorCode(parser)) {
    case XML_ERROR_NO_MEMORY: return HX_E_NOMEM;
    case XML_ERROR_SYNTAX: return XMLR_E_SYNTAX;
    case XML_ERROR_NO_ELEMENTS: return XMLR_E_NO_ELEMENTS;
    case XML_ERROR_INVALID_TOKEN: return XMLR_E_INVALID_TOKEN;
    case XML_ERROR_UNCLOSED_TOKEN: return XMLR_E_UNCLOSED_TOKEN;
    case XML_ERROR_TAG_MISMATCH: return XMLR_E_TAG_MISMATCH;
    case XML_ERROR_DUPLICATE_ATTRIBUTE: return XMLR_E_DUPLICATE_ATTRIBUTE;
    default: return XMLR_E_PARSE;
    }
}

}  // namespace hx_xml
