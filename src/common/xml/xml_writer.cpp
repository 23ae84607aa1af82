// XmlWriter: element state, name checks and escaping over the chunked text buffer.
#include <halvexa/xml_writer.h>

#include <halvexa/container.h>
#include <halvexa/str.h>

#include "common/xml/block_pool.h"
#include "common/xml/text_buffer.h"
#include "common/xml/xml_text.h"

#include <cstdlib>
#include <cstring>

using namespace hx_xml;

namespace {

constexpr uint32_t kStackKind = 4;

// One open element. The name is kept for the end tag, tagClosed records that the ">" of the start
// tag was written, and hasContent decides between " />" and a full end tag.
struct Pending {
    char name[XMLW_NAME_MAX + 1];
    bool hasContent;
    bool tagClosed;
};

}  // namespace

// The innermost open element is in pending, its ancestors are on the stack, and depth counts them.
// With a, b and c nested, pending is c, the stack holds a and b, and depth is 2. A null pending
// together with rootWritten means that no further element can start.
struct XmlWriter {
    uint32_t magic;
    const OutputOps* out;
    void* output;
    BlockPool* pool;
    ContainerList* stack;  // open elements above the pending one
    Pending* pending;
    uint32_t depth;        // open elements below the root
    bool rootWritten;
    bool started;
    uint32_t nsMode;
    char nsUri[XMLW_URI_MAX + 1];
    char nsPrefix[XMLW_PREFIX_MAX + 1];
};

namespace {

// Returns max when no terminator turns up in the first max bytes. Callers therefore pass their
// limit plus one: a result above the limit means too long, and the bytes beyond are not read.
size_t BoundedLen(const char* s, size_t max)
{
    const void* z = std::memchr(s, 0, max);
    return z ? static_cast<size_t>(static_cast<const char*>(z) - s) : max;
}

bool NeedsEscape(unsigned char c)
{
    return c == '"' || c == '&' || c == '\'' || c == '<' || c == '>';
}

// A null or overlong name is an invalid argument, a badly formed one is XMLW_E_NAME. "a1" passes
// and "1a" does not; a colon is not refused, so "p:a" passes too.
HxResult CheckName(const char* name)
{
    if (!name)
        return HX_E_INVALIDARG;
    size_t len = BoundedLen(name, XMLW_NAME_MAX + 1);
    if (len > XMLW_NAME_MAX)
        return HX_E_INVALIDARG;
    if (len == 0 || (name[0] >= '0' && name[0] <= '9') || name[0] == '-' || name[0] == '.')
        return XMLW_E_NAME;
    // Bytes above 0x7f pass this loop and are judged as UTF-8 by IsXmlText below.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        if (*p <= ' ' || *p == 0x7f || NeedsEscape(*p) || std::strchr("!@#%^*()[]{}|\\?~,+$/=;`", *p))
            return XMLW_E_NAME;
    return IsXmlText({name, len}) ? HX_OK : XMLW_E_NAME;
}

// Callers rely on a successful Get taking the item off the stack: ClearElements loops until this
// returns null, and EndElement lowers depth along with it.
Pending* PopParent(XmlWriter* w)
{
    void* item = nullptr;
    return ContainerList_Get(w->stack, &item) == HX_OK ? static_cast<Pending*>(item) : nullptr;
}

// Leaves started and rootWritten as they are, so after a refused write StartElement answers
// XMLW_E_SECOND_ROOT instead of going on in the middle of the tree.
void ClearElements(XmlWriter* w)
{
    BlockPool_Free(w->pool, w->pending);
    w->pending = nullptr;
    while (Pending* p = PopParent(w))
        BlockPool_Free(w->pool, p);
    w->depth = 0;
}

// Every write goes through here: a refusal clears the element state.
HxResult Put(XmlWriter* w, const char* text, size_t len)
{
    if (w->out->write(w->output, text, len) == HX_OK)
        return HX_OK;
    // This frees w->pending, so after a failed write a caller must return without touching any
    // Pending pointer it kept.
    ClearElements(w);
    return XMLW_E_OUTPUT;
}

HxResult PutStr(XmlWriter* w, const char* s)
{
    return Put(w, s, std::strlen(s));
}

// A parser turns a raw carriage return into a line feed, and line breaks and tabs in attribute
// values into spaces; written as references they read back as they were.
HxResult PutEscaped(XmlWriter* w, const char* s, size_t len, bool attribute = false)
{
    // Start of the bytes not yet written. For "a<b" the loop writes "a" and "&lt;", sets run to 2,
    // and the last Put writes "b".
    size_t run = 0;
    for (size_t i = 0; i < len; ++i) {
        const char* entity = nullptr;
        switch (s[i]) {
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '\'': entity = "&apos;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '\r': entity = "&#13;"; break;
        case '\n': entity = attribute ? "&#10;" : nullptr; break;
        case '\t': entity = attribute ? "&#9;" : nullptr; break;
        default: continue;
        }
        // A line feed or tab in element text needs no reference and stays part of the current run.
        if (!entity)
            continue;
        HxResult rc = Put(w, s + run, i - run);
        if (rc == HX_OK)
            rc = PutStr(w, entity);
        if (rc != HX_OK)
            return rc;
        run = i + 1;
    }
    return Put(w, s + run, len - run);
}

// The element name as written in tags: with the prefix when namespaced.
HxResult PutName(XmlWriter* w, const char* name)
{
    // Only element names get the prefix; PutAttribute writes its names as given.
    if (w->nsMode == XMLW_NAMESPACED && w->nsPrefix[0]) {
        HxResult rc = PutStr(w, w->nsPrefix);
        if (rc == HX_OK)
            rc = PutStr(w, ":");
        if (rc != HX_OK)
            return rc;
    }
    return PutStr(w, name);
}

// Checks neither name nor value: AddAttribute does that before it calls.
HxResult PutAttribute(XmlWriter* w, const char* name, const char* value)
{
    HxResult rc = PutStr(w, " ");
    if (rc == HX_OK)
        rc = PutStr(w, name);
    if (rc == HX_OK)
        rc = PutStr(w, "=\"");
    if (rc == HX_OK)
        rc = PutEscaped(w, value, std::strlen(value), true);
    return rc == HX_OK ? PutStr(w, "\"") : rc;
}

// Succeeds without an open element, which lets AddRaw write before and after the root.
HxResult CloseStartTag(XmlWriter* w)
{
    if (!w->pending || w->pending->tagClosed)
        return HX_OK;
    // Set before the write, because a refused write frees the element.
    w->pending->tagClosed = true;
    return PutStr(w, ">");
}

// Binds the URI as the default namespace and, if there is a prefix, to that as well: prefix p and
// URI u give xmlns="u" xmlns:p="u". Written on the root only, since descendants inherit it.
HxResult DeclareNamespace(XmlWriter* w)
{
    HxResult rc = PutAttribute(w, "xmlns", w->nsUri);
    if (rc != HX_OK || !w->nsPrefix[0])
        return rc;
    // "xmlns:" takes 6 characters, so the longest prefix and the terminator still fit.
    char name[XMLW_PREFIX_MAX + 8] = "xmlns:";
    std::strcat(name, w->nsPrefix);
    return PutAttribute(w, name, w->nsUri);
}

// Turns the pending element into a parent on the stack. On success pending is null until
// StartElement puts the child there.
HxResult OpenChild(XmlWriter* w)
{
    if (!w->pending)
        return XMLW_E_NO_ELEMENT;
    HxResult rc = CloseStartTag(w);
    // The line break goes only before the first content. If text came first, hasContent is already
    // set and nothing is added to it.
    if (rc == HX_OK && !w->pending->hasContent) {
        w->pending->hasContent = true;
        rc = PutStr(w, "\r\n");
    }
    if (rc != HX_OK)
        return rc;
    if (ContainerList_Add(w->stack, w->pending) != HX_OK)
        return XMLW_E_NOMEM;
    w->pending = nullptr;
    ++w->depth;
    return HX_OK;
}

HxResult Entry(XmlWriter* w)
{
    return Handle_Check(w, HX_MAGIC_XMLWRITER);
}

// A null source leaves dst as it is, which is an empty string in the zeroed writer. Text that
// would not fit with its terminator is refused, not cut.
HxResult CopyOption(char* dst, size_t cap, const char* src)
{
    if (!src)
        return HX_OK;
    size_t len = BoundedLen(src, cap);
    if (len >= cap)
        return HX_E_INVALIDARG;
    std::memcpy(dst, src, len + 1);
    return HX_OK;
}

// Elements are blocks of the pool and the output was created on it, so the pool is destroyed after
// both.
void Destroy(XmlWriter* w)
{
    ClearElements(w);
    if (w->output)
        w->out->release(w->output);
    if (w->stack)
        ContainerList_Destroy(&w->stack);
    BlockPool_Destroy(&w->pool);
    std::free(w);
}

}  // namespace

extern "C" {

HxResult XmlWriter_Create(XmlWriter** writer, const XmlWriterCreate* args)
{
    if (!writer || !args || args->size != sizeof(XmlWriterCreate))
        return HX_E_INVALIDARG;
    if (args->version != 1 || args->flags > 0)
        return HX_E_UNSUPPORTED;
    bool ns = args->nsMode == XMLW_NAMESPACED;
    // The URI is required in namespaced mode; a null or empty prefix is accepted and leaves just
    // the default namespace.
    if (ns && (!args->nsUri || (args->nsPrefix && args->nsPrefix[0] && CheckName(args->nsPrefix) != HX_OK)))
        return HX_E_INVALIDARG;
    auto* w = static_cast<XmlWriter*>(ZeroAlloc(sizeof(XmlWriter)));
    if (!w)
        return XMLW_E_NOMEM;
    w->magic = HX_MAGIC_XMLWRITER;
    w->out = &kTextBufferOps;
    w->nsMode = args->nsMode;
    HxResult rc = ns ? CopyOption(w->nsUri, sizeof w->nsUri, args->nsUri) : HX_OK;
    if (rc == HX_OK && ns)
        rc = CopyOption(w->nsPrefix, sizeof w->nsPrefix, args->nsPrefix);
    if (rc != HX_OK) {
        std::free(w);
        return rc;
    }
    ContainerListCreateArgs stack{sizeof(ContainerListCreateArgs), kStackKind, nullptr};
    // The pool comes first because the text buffer is created on it.
    if (BlockPool_Create(&w->pool, false) != HX_OK || ContainerList_Create(&w->stack, &stack) != HX_OK ||
        TextBuffer_Create(&w->output, w->pool) != HX_OK) {
        Destroy(w);
        return XMLW_E_NOMEM;
    }
    *writer = w;
    return HX_OK;
}

HxResult XmlWriter_StartDocument(XmlWriter* w)
{
    HxResult rc = Entry(w);
    if (rc != HX_OK)
        return rc;
    // Only a successful GetDocument clears started, so a document has to be fetched before the
    // next one begins.
    if (w->started)
        return XMLW_E_STARTED;
    ClearElements(w);
    w->rootWritten = false;
    if (w->out->start(w->output) != HX_OK)
        return XMLW_E_NOMEM;
    w->started = true;
    return HX_OK;
}

HxResult XmlWriter_StartElement(XmlWriter* w, const char* name)
{
    HxResult rc = Entry(w);
    if (rc != HX_OK)
        return rc;
    if ((rc = CheckName(name)) != HX_OK)
        return rc;
    if (!w->started)
        return XMLW_E_NOT_STARTED;
    bool root = !w->rootWritten;
    // The root was written and nothing is open any more, so this would be a second root.
    if (!root && !w->pending && w->depth == 0)
        return XMLW_E_SECOND_ROOT;
    // Allocated before the parent is touched, so running out of memory here leaves the document as
    // it was.
    auto* e = static_cast<Pending*>(BlockPool_Alloc(w->pool, sizeof(Pending)));
    if (!e)
        return XMLW_E_NOMEM;
    Str_Copy(e->name, name, sizeof e->name);
    if (!root && (rc = OpenChild(w)) != HX_OK) {
        BlockPool_Free(w->pool, e);
        return rc;
    }
    // From here on the writer owns the element: if one of the writes below fails, ClearElements
    // frees it, and this method must not.
    w->pending = e;
    w->rootWritten = true;
    rc = PutStr(w, "<");
    if (rc == HX_OK)
        rc = PutName(w, name);
    if (rc == HX_OK && root && w->nsMode == XMLW_NAMESPACED)
        rc = DeclareNamespace(w);
    return rc;
}

HxResult XmlWriter_AddAttribute(XmlWriter* w, const char* name, const char* value)
{
    HxResult rc = Entry(w);
    if (rc != HX_OK)
        return rc;
    if ((rc = CheckName(name)) != HX_OK)
        return rc;
    // Values share the length limit of names. The check also proves that there is a terminator,
    // which the strlen in PutAttribute needs.
    size_t len = value ? BoundedLen(value, XMLW_NAME_MAX + 1) : 0;
    if (!value || len > XMLW_NAME_MAX)
        return HX_E_INVALIDARG;
    if (!IsXmlText({value, len}))
        return XMLW_E_TEXT;
    if (!w->pending)
        return XMLW_E_NO_ELEMENT;
    if (w->pending->tagClosed)
        return XMLW_E_AFTER_CONTENT;
    return PutAttribute(w, name, value);
}

HxResult XmlWriter_AddText(XmlWriter* w, const char* text, size_t length)
{
    HxResult rc = Entry(w);
    if (rc != HX_OK)
        return rc;
    if (!text && length)
        return HX_E_INVALIDARG;
    if (!w->pending)
        return XMLW_E_NO_ELEMENT;
    // length is an upper bound: the text ends at the first zero byte, so "ab", a zero and "cd"
    // with length 5 writes "ab".
    size_t len = text ? BoundedLen(text, length) : 0;
    // Empty text returns before the start tag is closed, so the element can still take attributes.
    if (len == 0)
        return HX_OK;
    if (!IsXmlText({text, len}))
        return XMLW_E_TEXT;
    if ((rc = CloseStartTag(w)) != HX_OK)
        return rc;
    w->pending->hasContent = true;
    return PutEscaped(w, text, len);
}

// Writes the text unescaped and without the IsXmlText check, so the caller answers for its being
// well-formed. It needs a started document but no open element.
HxResult XmlWriter_AddRaw(XmlWriter* w, const char* text, size_t length)
{
    HxResult rc = Entry(w);
    if (rc != HX_OK)
        return rc;
    if (!text && length)
        return HX_E_INVALIDARG;
    if (!w->started)
        return XMLW_E_NOT_STARTED;
    size_t len = text ? BoundedLen(text, length) : 0;
    if ((rc = CloseStartTag(w)) != HX_OK)
        return rc;
    if (w->pending && len)
        w->pending->hasContent = true;
    return Put(w, text, len);
}

HxResult XmlWriter_EndElement(XmlWriter* w)
{
    HxResult rc = Entry(w);
    if (rc != HX_OK)
        return rc;
    Pending* e = w->pending;
    if (!e)
        return XMLW_E_NOTHING_OPEN;
    bool root = w->depth == 0;
    if (!e->hasContent)
        rc = PutStr(w, " />");
    else {
        rc = PutStr(w, e->tagClosed ? "</" : "></");
        if (rc == HX_OK)
            rc = PutName(w, e->name);
        if (rc == HX_OK)
            rc = PutStr(w, root ? ">" : ">\r\n");
    }
    if (rc != HX_OK)
        return rc;  // the element state is cleared already
    BlockPool_Free(w->pool, e);
    // The parent returns with tagClosed set by OpenChild, so it takes more children or text but no
    // attributes.
    w->pending = root ? nullptr : PopParent(w);
    if (!root)
        --w->depth;
    return HX_OK;
}

HxResult XmlWriter_GetDocument(XmlWriter* w, const char** text, size_t* length)
{
    HxResult rc = Entry(w);
    if (rc != HX_OK)
        return rc;
    if (!text || !length)
        return HX_E_INVALIDARG;
    if (!w->started)
        return XMLW_E_NOT_STARTED;
    if (!w->rootWritten)
        return XMLW_E_NO_ROOT;
    // Elements still open are closed here, innermost first, so callers need not end them.
    while (w->pending)
        if ((rc = XmlWriter_EndElement(w)) != HX_OK)
            return rc;
    char* all = nullptr;
    size_t len = 0;
    if (w->out->finish(w->output, &all, &len) != HX_OK)
        return XMLW_E_OUTPUT;
    w->started = false;
    *text = all;
    *length = len;
    return HX_OK;
}

// An open document does not stop the release: the writer is destroyed and the pointer cleared even
// when XMLW_E_OPEN_DOCUMENT is returned.
HxResult XmlWriter_Free(XmlWriter** writer)
{
    if (!writer || !*writer)
        return HX_E_INVALIDARG;
    HxResult rc = Handle_Check(*writer, HX_MAGIC_XMLWRITER);
    if (rc != HX_OK)
        return rc;
    rc = (*writer)->started ? XMLW_E_OPEN_DOCUMENT : HX_OK;
    Destroy(*writer);
    *writer = nullptr;
    return rc;
}

}  // extern "C"
