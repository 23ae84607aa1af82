/* XmlReader: binds an XML document to plain records through a static schema table.

   The caller describes the expected elements and attributes in a table of XmlElementDesc rows,
   feeds the document text in chunks with XmlReader_Parse and takes one root record filled with
   the values from XmlReader_GetResult. Parsing is done by Expat with namespace processing.

   Schema rows. The first row of a table (kind XMLR_HEADER) is the element the table describes;
   for the top table that is the document's root. XMLR_CHILD makes a first child of the current
   element, XMLR_SIBLING a next sibling of it, XMLR_PARENT goes back to the parent (and, when
   the row has a name, makes a sibling at that level), XMLR_ATTR adds an attribute of the
   current element. Each new element becomes the current one. A row whose flag word is 0 ends
   the table. A row of type XMLR_T_RECORD names another table in `nested`: that table's header
   row gives the record's own value (when its type is not XMLR_T_RECORD) and its further rows
   the record's children and attributes, with offsets inside the nested record.

   Where values go:
   - XMLR_M_SINGLE: at `offset` of the enclosing record (a nested record is held inline there);
   - XMLR_M_ARRAY: collected, and at the end of the enclosing element copied into one block whose
     address is stored at `offset` and whose element count (uint64_t) is stored in the 8 bytes
     before it; `size` is the size of one element. No occurrence stores count 0 and null;
   - binary values (XMLR_T_BINARY) store their address at `offset` and their byte count
     (uint64_t) in the 8 bytes before it;
   - XMLR_M_POSITION stores the byte offset of the element's start tag in the input (int64_t) at
     `offset` and reads nothing else of the element; XMLR_M_VALUE_POSITION stores the value as
     XMLR_M_SINGLE does and the start tag's byte offset (int64_t) in the 8 bytes after the field;
   - text keeps at most size - 1 bytes and is always terminated.
   The enclosing record of an element or attribute is the record of the nearest enclosing
   element of type XMLR_T_RECORD (or the root record). Every field must lie inside its record.
   All records, arrays and binary values belong to the reader and are freed with it.

   Names: an element name in the reader's namespace (the creation record's, else
   XMLREADER_DEFAULT_NAMESPACE) or in no namespace is matched by its local part; a name in any
   other namespace matches no row. Attributes are matched by their exact name. */
#ifndef HALVEXA_XML_READER_H
#define HALVEXA_XML_READER_H

#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

/* The namespace whose elements the reader matches by local name when the creation record names
   none. */
#define XMLREADER_DEFAULT_NAMESPACE "urn:halvexa:configuration"
#define XMLREADER_NAMESPACE_MAX 127 /* characters of a namespace given in the creation record */
#define XMLREADER_SEPARATOR '|'

/* Row kinds (bits 12-15). */
#define XMLR_HEADER  0x1000u
#define XMLR_SIBLING 0x2000u
#define XMLR_CHILD   0x3000u
#define XMLR_PARENT  0x4000u
#define XMLR_ATTR    0x5000u
/* Encodings (bits 8-11). */
#define XMLR_ENC_TEXT   0x100u
#define XMLR_ENC_HEX    0x200u
#define XMLR_ENC_BASE64 0x300u
/* Value types (bits 4-7). */
#define XMLR_T_INT      0x10u /* int32_t */
#define XMLR_T_INT32    0x20u /* int32_t */
#define XMLR_T_INT64    0x30u /* int64_t */
#define XMLR_T_BOOL     0x40u /* uint32_t: 1 for "true" or "1", else 0 */
#define XMLR_T_INT8     0x50u /* int8_t */
#define XMLR_T_BINARY   0x60u /* with XMLR_ENC_HEX or XMLR_ENC_BASE64 only */
#define XMLR_T_FLOAT    0x70u /* float */
#define XMLR_T_TEXT     0x80u
#define XMLR_T_RECORD   0xA0u
/* Binding modes (bits 0-3). */
#define XMLR_M_IGNORE         1u /* the element and its subtree are skipped */
#define XMLR_M_SINGLE         2u
#define XMLR_M_ARRAY          3u
#define XMLR_M_POSITION       4u
#define XMLR_M_VALUE_POSITION 5u

#define XMLR_UNBOUNDED 2147483647

typedef struct XmlElementDesc {
    uint32_t flags; /* kind | encoding | type | mode; 0 ends the table */
    const char* name;
    uint32_t offset;
    uint32_t size;
    int32_t minOccurs;
    int32_t maxOccurs;
    const struct XmlElementDesc* nested; /* for XMLR_T_RECORD */
} XmlElementDesc;

/* Codes passed to the error callback. 1, 2, 5, 7 and 8 also stop the parser. */
#define XMLR_ERR_TOO_FEW        1u
#define XMLR_ERR_TOO_MANY       2u
#define XMLR_ERR_UNEXPECTED     3u
#define XMLR_ERR_HEX_LENGTH     4u
#define XMLR_ERR_HEX_DECODE     5u
#define XMLR_ERR_BASE64_LENGTH  6u
#define XMLR_ERR_BASE64_DECODE  7u
#define XMLR_ERR_NOMEM          8u

typedef void (*XmlReaderErrorFn)(void* context, uint32_t code, const char* name);
/* Called at each end of an element with its record (single) or its last array element. */
typedef void (*XmlReaderElementFn)(void* context, void* record);

/* Result codes of the reader (facility 0x8035). */
#define XMLR_E_CREATE      HX_CODE(0x8035, 0x0001) /* parser creation failed */
#define XMLR_E_PARSE       HX_CODE(0x8035, 0x0002) /* any other parse failure, a stop included */
#define XMLR_E_RESET       HX_CODE(0x8035, 0x0003)
#define XMLR_E_SCHEMA      HX_CODE(0x8035, 0x0004)
#define XMLR_E_SYNTAX      HX_CODE(0x8035, 0x0005)
#define XMLR_E_NO_ELEMENTS HX_CODE(0x8035, 0x0006)
#define XMLR_E_INVALID_TOKEN  HX_CODE(0x8035, 0x0007)
#define XMLR_E_UNCLOSED_TOKEN HX_CODE(0x8035, 0x0008)
#define XMLR_E_TAG_MISMATCH   HX_CODE(0x8035, 0x0009)
#define XMLR_E_DUPLICATE_ATTRIBUTE HX_CODE(0x8035, 0x000a)
#define XMLR_E_PATH_NOT_FOUND HX_CODE(0x8035, 0x000b)

typedef struct XmlReader XmlReader;

typedef struct XmlReaderCreate {
    uint16_t size;    /* sizeof(XmlReaderCreate) = 56 */
    uint16_t version; /* 1 */
    int32_t flags;    /* 0 or less */
    void* reserved;
    const XmlElementDesc* schema; /* required */
    const char* path;             /* optional: "/"-separated local names from the root */
    XmlReaderErrorFn onError;     /* optional */
    void* context;
    const char* defaultNamespace; /* optional */
} XmlReaderCreate;
HALVEXA_STATIC_ASSERT(sizeof(XmlReaderCreate) == 56, "creation record layout");

typedef struct XmlReaderChunk {
    uint8_t size; /* sizeof(XmlReaderChunk) = 24 */
    const void* data;
    uint32_t length;
    uint32_t final; /* 1 for the last call */
} XmlReaderChunk;
HALVEXA_STATIC_ASSERT(sizeof(XmlReaderChunk) == 24, "parse record layout");

#define XMLR_APPLY_MODE     1u
#define XMLR_APPLY_CALLBACK 2u
#define XMLR_APPLY_CONTEXT  4u

typedef struct XmlReaderElementMode {
    uint32_t size;    /* sizeof(XmlReaderElementMode) = 48 */
    const char* path; /* "/"-separated local names from the root */
    uint32_t mode;    /* 1..5 */
    XmlReaderElementFn onElement;
    void* context;
    uint32_t apply; /* XMLR_APPLY_* */
} XmlReaderElementMode;
HALVEXA_STATIC_ASSERT(sizeof(XmlReaderElementMode) == 48, "element mode record layout");

HALVEXA_API HxResult XmlReader_Create(XmlReader** reader, const XmlReaderCreate* args);
HALVEXA_API HxResult XmlReader_Parse(XmlReader* reader, const XmlReaderChunk* chunk);
HALVEXA_API HxResult XmlReader_GetResult(XmlReader* reader, void** record);
HALVEXA_API HxResult XmlReader_Reset(XmlReader* reader);
HALVEXA_API HxResult XmlReader_SetElementMode(XmlReader* reader, const XmlReaderElementMode* args);
HALVEXA_API HxResult XmlReader_Free(XmlReader** reader);

HALVEXA_END_C

#endif
