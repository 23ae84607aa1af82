// Private layout of the XML reader: the schema tree built from the caller's tables, the pools
// that own the tree and the result, and the parse state shared by the Expat handlers.
#pragma once

#include <halvexa/xml_reader.h>

#include <expat.h>

#include <cstddef>
#include <cstdint>

namespace hx_xml {

// A list of heap blocks freed together: 32 pointers per block, blocks chained.
struct PoolBlock;
struct Pool {
    PoolBlock* head = nullptr;
};
void* Pool_Alloc(Pool* pool, size_t size);  // zeroed, owned by the pool; null when out of memory
bool Pool_Adopt(Pool* pool, void* block);   // a heap block the pool frees from now on; false when out of memory
void Pool_Clear(Pool* pool);

struct Node {
    // From the schema.
    const char* name;
    uint32_t nameLen;
    uint32_t type;      // XMLR_T_*; for a nested record: the header's type
    uint32_t encoding;  // XMLR_ENC_*
    uint32_t mode;      // XMLR_M_*
    uint32_t offset;    // in the enclosing record
    uint32_t size;      // field size; record size for a nested record; element size for arrays
    int32_t minOccurs;
    int32_t maxOccurs;
    bool isRecord;       // children and attributes go into this element's own record
    bool isAttribute;
    bool hasValue;       // the element's text is converted somewhere
    uint32_t valueOffset;  // of the value inside the element's own record (records only)
    uint32_t valueSize;
    uint32_t recordSize;   // of the record that holds this node's field
    Node* parent;
    Node* firstChild;
    Node* lastChild;
    Node* next;
    Node* firstAttr;
    XmlReaderElementFn onElement;
    void* context;
    bool streamed;  // an array whose occurrences go to onElement alone, none kept

    // Parse state.
    int64_t count;      // occurrences since the enclosing element started
    uint8_t* rec;       // the record that holds this occurrence's field
    uint8_t* slot;      // where this occurrence's value (or record) lives
    uint8_t* array;     // collected elements of an array, heap, reused between flushes
    size_t arrayLen;    // elements
    size_t arrayCap;
};

}  // namespace hx_xml

struct XmlReader {
    uint32_t magic;
    hx_xml::Node* root;
    hx_xml::Node* current;
    XML_Parser parser;
    char* text;
    size_t textCap;
    size_t textLen;
    uint8_t* rootRecord;
    hx_xml::Pool nodePool;
    hx_xml::Pool valuePool;
    XmlReaderErrorFn onError;
    void* errorContext;
    char defaultNamespace[XMLREADER_NAMESPACE_MAX + 1];
    char separator;
    // Parse state beside the fields above.
    size_t nsLen;
    uint32_t skipDepth;  // levels of an ignored or unexpected subtree still open
    bool stopped;
};

namespace hx_xml {

constexpr size_t kTextStart = 1024;

// Schema tree (reader_schema.cpp).
HxResult Schema_Build(XmlReader* r, const XmlElementDesc* table);
void Schema_ApplyPath(Node* root, const char* path);
Node* Schema_Find(Node* root, const char* path);
HxResult Schema_SetMode(Node* node, uint32_t mode);
bool Schema_Fits(const Node* node, uint32_t mode);

// Parser and handlers (reader_parse.cpp).
HxResult Parse_CreateParser(XmlReader* r);
HxResult Parse_MapError(XML_Parser parser);
void Parse_ClearState(XmlReader* r);
void Report(XmlReader* r, uint32_t code, const char* name);

// Value conversion (reader_value.cpp).
// Converts text (len bytes) into the field at dst, of size bytes, by the node's type and
// encoding. false when the parser is to stop (the code was reported).
bool Value_Store(XmlReader* r, const Node* n, uint8_t* dst, uint32_t size, const char* text, size_t len);
void Stop(XmlReader* r);

}  // namespace hx_xml
