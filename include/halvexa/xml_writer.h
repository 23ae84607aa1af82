/* XmlWriter: XML text written element by element into an in-memory buffer.

   StartDocument, then StartElement for the root; each further StartElement opens a child of
   the element written last (the pending element), EndElement closes it and makes its parent
   pending again. Attributes go on the pending element while its start tag is open; text and
   raw text close the start tag. GetDocument closes every open element and hands out the text,
   which stays the writer's until the next StartDocument or XmlWriter_Free.

   Names: refused (XMLW_E_NAME) when empty, when they begin with a digit, "-" or ".", or when
   they hold a space or another whitespace or control character, one of ! @ # % ^ * ( ) [ ] { }
   | \ ? ~ , + $ / = ; ` or a character that needs escaping. Names and attribute values longer
   than 256 characters give HX_E_INVALIDARG. The characters " & ' < > of values and text are
   written as &quot; &amp; &apos; &lt; &gt;, a carriage return as &#13;, and a line feed or tab
   of an attribute value as &#10; or &#9;, so that a parser reads back the very text.

   Text, attribute values and names must be well-formed UTF-8 of characters that XML 1.0 can
   carry: no control character other than TAB, LF and CR, no U+FFFE or U+FFFF, no surrogate, no
   cut or overlong sequence. Text and values that break this are refused with XMLW_E_TEXT, names
   with XMLW_E_NAME, and nothing is written. */
#ifndef HALVEXA_XML_WRITER_H
#define HALVEXA_XML_WRITER_H

#include <stddef.h>
#include <stdint.h>

#include <halvexa/export.h>
#include <halvexa/result.h>

HALVEXA_BEGIN_C

#define XMLW_NAME_MAX   256
#define XMLW_URI_MAX    128
#define XMLW_PREFIX_MAX 32
#define XMLW_NAMESPACED 1u

/* Result codes of the writer (facility 0x8012). */
#define XMLW_E_NOMEM          HX_CODE(0x8012, 0x0001)
#define XMLW_E_OUTPUT         HX_CODE(0x8012, 0x0004) /* the output refused the text; element state cleared */
#define XMLW_E_NO_ELEMENT     HX_CODE(0x8012, 0x0005) /* no pending element for an attribute, text or child */
#define XMLW_E_NOTHING_OPEN   HX_CODE(0x8012, 0x0006)
#define XMLW_E_SECOND_ROOT    HX_CODE(0x8012, 0x0007)
#define XMLW_E_STARTED        HX_CODE(0x8012, 0x0008)
#define XMLW_E_NOT_STARTED    HX_CODE(0x8012, 0x0009)
#define XMLW_E_NAME           HX_CODE(0x8012, 0x000a)
#define XMLW_E_NO_ROOT        HX_CODE(0x8012, 0x000b)
#define XMLW_E_OPEN_DOCUMENT  HX_CODE(0x8012, 0x000c) /* freed while a document was open (it is discarded) */
#define XMLW_E_AFTER_CONTENT  HX_CODE(0x8012, 0x000d)
#define XMLW_E_TEXT           HX_CODE(0x8012, 0x000e) /* text or value that XML 1.0 cannot carry */

typedef struct XmlWriter XmlWriter;

typedef struct XmlWriterCreate {
    uint16_t size;      /* sizeof(XmlWriterCreate) = 32 */
    uint16_t version;   /* 1 */
    int32_t flags;      /* 0 or less */
    uint32_t nsMode;    /* XMLW_NAMESPACED: the root declares the URI, names carry the prefix */
    const char* nsUri;  /* required when namespaced */
    const char* nsPrefix; /* optional */
} XmlWriterCreate;
HALVEXA_STATIC_ASSERT(sizeof(XmlWriterCreate) == 32, "writer creation record layout");

HALVEXA_API HxResult XmlWriter_Create(XmlWriter** writer, const XmlWriterCreate* args);
HALVEXA_API HxResult XmlWriter_StartDocument(XmlWriter* writer);
HALVEXA_API HxResult XmlWriter_StartElement(XmlWriter* writer, const char* name);
HALVEXA_API HxResult XmlWriter_AddAttribute(XmlWriter* writer, const char* name, const char* value);
HALVEXA_API HxResult XmlWriter_AddText(XmlWriter* writer, const char* text, size_t length);
HALVEXA_API HxResult XmlWriter_AddRaw(XmlWriter* writer, const char* text, size_t length);
HALVEXA_API HxResult XmlWriter_EndElement(XmlWriter* writer);
HALVEXA_API HxResult XmlWriter_GetDocument(XmlWriter* writer, const char** text, size_t* length);
/* Frees the writer in every case; XMLW_E_OPEN_DOCUMENT tells that an unfinished document went. */
HALVEXA_API HxResult XmlWriter_Free(XmlWriter** writer);

HALVEXA_END_C

#endif
