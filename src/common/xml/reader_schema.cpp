// The schema tree: built once from the caller's tables, checked so that no value can be written
// outside the record that holds it, and narrowed by a binding path.
#include "common/xml/reader_internal.h"

#include <cstring>

namespace hx_xml {
namespace {

constexpr int kMaxNesting = 16;  // nested tables deeper than this are taken to refer to themselves

bool TypeKnown(uint32_t t)
{
    switch (t) {
    case XMLR_T_INT: case XMLR_T_INT32: case XMLR_T_INT64: case XMLR_T_BOOL: case XMLR_T_INT8:
    case XMLR_T_BINARY: case XMLR_T_FLOAT: case XMLR_T_TEXT: case XMLR_T_RECORD:
        return true;
    default:
        return false;
    }
}

// The checks every named row passes, whatever its kind.
bool RowValid(const XmlElementDesc& row)
{
    // The flags word packs four fields: row kind in 0xF000, encoding in 0xF00, type in 0xF0 and
    // mode in 0xF. A word of 0x1234 splits into 0x1000, 0x200, 0x30 and 4. The kind is left to the
    // callers, which accept different kinds.
    uint32_t enc = row.flags & 0xF00u, type = row.flags & 0xF0u, mode = row.flags & 0xFu;
    // Limits the wrong way round could never be met when CloseChildren compares the count, and an
    // empty name could match no element.
    if (row.minOccurs > row.maxOccurs || !row.name || !row.name[0] || row.size == 0)
        return false;
    if (!TypeKnown(type) || mode < XMLR_M_IGNORE || mode > XMLR_M_VALUE_POSITION)
        return false;
    // Value_Store treats a binary encoding other than hex as base64, so nothing but these two may
    // get through here.
    if (type == XMLR_T_BINARY)
        return enc == XMLR_ENC_HEX || enc == XMLR_ENC_BASE64;
    return enc == XMLR_ENC_TEXT;
}

// The fewest bytes a field needs for Value_Store to write the type: a text needs room for its
// terminator, a binary value for its block address. The byte count that precedes a binary address
// is checked separately, through the offset.
uint64_t TypeWidth(uint32_t type)
{
    switch (type) {
    case XMLR_T_INT64: return 8;
    case XMLR_T_INT8: return 1;
    case XMLR_T_TEXT: return 1;
    case XMLR_T_BINARY: return 8;
    default: return 4;
    }
}

uint64_t ValueWidth(const Node* n)
{
    return n->isRecord ? n->size : TypeWidth(n->type);
}

bool NameIs(const Node* n, const char* name, size_t len)
{
    return n->nameLen == len && std::memcmp(n->name, name, len) == 0;
}

Node* NewNode(XmlReader* r, const XmlElementDesc& row)
{
    // The block comes zeroed, so links, counters and the array start out empty. The pool owns the
    // node from here on, which is why later checks can fail without freeing it.
    Node* n = static_cast<Node*>(Pool_Alloc(&r->nodePool, sizeof(Node)));
    if (!n)
        return nullptr;
    // The name is kept as a pointer into the caller's table, so the table's strings must outlive
    // the reader.
    n->name = row.name;
    n->nameLen = row.name ? static_cast<uint32_t>(std::strlen(row.name)) : 0;
    n->type = row.flags & 0xF0u;
    n->encoding = row.flags & 0xF00u;
    n->mode = row.flags & 0xFu;
    n->offset = row.offset;
    n->size = row.size;
    n->minOccurs = row.minOccurs;
    n->maxOccurs = row.maxOccurs;
    n->hasValue = n->type != XMLR_T_RECORD;
    n->valueSize = row.size;
    return n;
}

// Must agree with ChildRecord in the parser: an element that is no record passes on the record it
// lies in itself, so the offsets of its children and attributes count from that same record.
uint32_t ChildRecordSize(const Node* n)
{
    return n->isRecord ? n->size : n->recordSize;
}

HxResult BuildRows(XmlReader* r, Node* top, const XmlElementDesc* rows, int depth);

// A header row merges into the element that refers to its table: it gives the element's own
// value, and the element becomes a record of the referring row's size.
HxResult MergeNested(XmlReader* r, Node* n, const XmlElementDesc* table, int depth)
{
    // The root's rows are built at depth 0 and each nested table adds one, so sixteen levels below
    // the root table are accepted. A table that refers to itself ends here instead of recursing
    // without limit.
    if (!table || depth >= kMaxNesting || (table[0].flags & 0xF000u) != XMLR_HEADER || !RowValid(table[0]))
        return XMLR_E_SCHEMA;
    const XmlElementDesc& h = table[0];
    // Name, mode, offset, size and limits stay those of the referring row; the header replaces
    // just the type, the encoding and the place of the value.
    n->isRecord = true;
    n->type = h.flags & 0xF0u;
    n->encoding = h.flags & 0xF00u;
    n->hasValue = n->type != XMLR_T_RECORD;
    n->valueOffset = h.offset;
    n->valueSize = h.size;
    // The header's value has to lie within the record. In a record of 16 bytes a binary value fits
    // at offset 8 alone: its count takes bytes 0 to 7 and its address bytes 8 to 15. The sums are
    // made in 64 bits so that a large offset cannot wrap round and pass.
    if (n->hasValue && (h.size < TypeWidth(n->type) ||
                        (n->type == XMLR_T_BINARY ? h.offset < 8 || uint64_t(h.offset) + 8 > n->size
                                                  : uint64_t(h.offset) + h.size > n->size)))
        return XMLR_E_SCHEMA;
    return BuildRows(r, n, table + 1, depth + 1);
}

HxResult AddElement(XmlReader* r, Node* parent, const XmlElementDesc& row, int depth, Node** out)
{
    if (!RowValid(row))
        return XMLR_E_SCHEMA;
    // OnStart takes the first child whose name matches, so a second sibling of the same name would
    // never be reached.
    for (Node* c = parent->firstChild; c; c = c->next)
        if (NameIs(c, row.name, std::strlen(row.name)))
            return XMLR_E_SCHEMA;
    Node* n = NewNode(r, row);
    if (!n)
        return HX_E_NOMEM;
    // The parent and record size are set before the node is linked, because Schema_Fits reads
    // both. The link is made last, so a refused row never shows up in the tree.
    n->parent = parent;
    n->recordSize = ChildRecordSize(parent);
    if (n->type == XMLR_T_RECORD) {
        HxResult rc = MergeNested(r, n, row.nested, depth);
        if (rc != HX_OK)
            return rc;
    }
    // This has to follow MergeNested, which decides whether the node is a record and so how wide
    // its field is.
    if (!Schema_Fits(n, n->mode))
        return XMLR_E_SCHEMA;
    (parent->lastChild ? parent->lastChild->next : parent->firstChild) = n;
    parent->lastChild = n;
    *out = n;
    return HX_OK;
}

HxResult AddAttribute(XmlReader* r, Node* owner, const XmlElementDesc& row)
{
    uint32_t mode = row.flags & 0xFu;
    // An attribute occurs at most once and holds plain text, so it is either stored singly or
    // ignored.
    if (!RowValid(row) || (mode != XMLR_M_IGNORE && mode != XMLR_M_SINGLE) || (row.flags & 0xF0u) == XMLR_T_RECORD)
        return XMLR_E_SCHEMA;
    // The walk that looks for a duplicate also leaves tail at the empty link where the new
    // attribute is attached, which keeps the table's order.
    Node** tail = &owner->firstAttr;
    for (; *tail; tail = &(*tail)->next)
        if (std::strcmp((*tail)->name, row.name) == 0)
            return XMLR_E_SCHEMA;
    Node* a = NewNode(r, row);
    if (!a)
        return HX_E_NOMEM;
    a->isAttribute = true;
    a->parent = owner;
    a->recordSize = ChildRecordSize(owner);
    if (!Schema_Fits(a, a->mode))
        return XMLR_E_SCHEMA;
    *tail = a;
    return HX_OK;
}

// Each row is placed relative to cur, the element added last. The rows child a, child b, sibling
// c, parent d put a under top, b and c under a, and d beside a. A row with zero flags ends the
// table.
HxResult BuildRows(XmlReader* r, Node* top, const XmlElementDesc* rows, int depth)
{
    Node* cur = top;
    for (const XmlElementDesc* row = rows; row->flags != 0; ++row) {
        HxResult rc = HX_OK;
        switch (row->flags & 0xF000u) {
        case XMLR_CHILD:
            rc = AddElement(r, cur, *row, depth, &cur);
            break;
        case XMLR_SIBLING:
            // Refusing to go beside or above top keeps a nested table from adding rows to the
            // element tree that refers to it.
            rc = cur == top ? XMLR_E_SCHEMA : AddElement(r, cur->parent, *row, depth, &cur);
            break;
        case XMLR_PARENT:
            if (cur == top)
                return XMLR_E_SCHEMA;
            // A parent row always steps up one level; with a name it then adds a sibling of the
            // element it reached, without one it just moves cur.
            cur = cur->parent;
            if (row->name)
                rc = cur == top ? XMLR_E_SCHEMA : AddElement(r, cur->parent, *row, depth, &cur);
            break;
        case XMLR_ATTR:
            rc = AddAttribute(r, cur, *row);
            break;
        default:
            return XMLR_E_SCHEMA;
        }
        if (rc != HX_OK)
            return rc;
    }
    return HX_OK;
}

// The whole subtree is marked, so giving this element another mode later does not wake its
// descendants: each must be set again by its own path.
void IgnoreSubtree(Node* n)
{
    n->mode = XMLR_M_IGNORE;
    for (Node* a = n->firstAttr; a; a = a->next)
        a->mode = XMLR_M_IGNORE;
    for (Node* c = n->firstChild; c; c = c->next)
        IgnoreSubtree(c);
}

// The next "/"-separated segment of *path, or false at the end.
bool NextSegment(const char** path, const char** seg, size_t* len)
{
    // Runs of slashes count as one and a trailing slash adds nothing: "//a/b/" gives "a", then
    // "b", then false. On success *path stops at the slash after the segment, ready for the next
    // call.
    const char* p = *path;
    while (*p == '/')
        ++p;
    if (!*p)
        return false;
    const char* e = std::strchr(p, '/');
    if (!e)
        e = p + std::strlen(p);
    *seg = p;
    *len = static_cast<size_t>(e - p);
    *path = e;
    return true;
}

// The path is passed by value, so each child is tested against the same remainder. With "a/b" the
// root a stays, its children other than b are ignored, and everything below b keeps its mode
// because the path has run out.
void ApplyPath(Node* n, const char* path)
{
    const char* seg;
    size_t len;
    if (!NextSegment(&path, &seg, &len))
        return;
    if (!NameIs(n, seg, len)) {
        // Descendants keep their modes, since the parser skips an ignored element with all its
        // content. Setting this element back later therefore makes them active again.
        n->mode = XMLR_M_IGNORE;
        for (Node* a = n->firstAttr; a; a = a->next)
            a->mode = XMLR_M_IGNORE;
        return;
    }
    for (Node* c = n->firstChild; c; c = c->next)
        ApplyPath(c, path);
}

}  // namespace

// Whether the node's field, stored in the given mode, lies inside the record that holds it.
bool Schema_Fits(const Node* n, uint32_t mode)
{
    // Enter binds the root without looking at its mode, and there is no outer record to take a
    // count, a block address or a position.
    if (!n->parent)  // the root record is sized from its row
        return mode == XMLR_M_IGNORE || mode == XMLR_M_SINGLE;
    uint64_t off = n->offset, rec = n->recordSize, width = ValueWidth(n);
    // A binary field takes the 8 bytes of its address whatever size the row gives; Enter reckons
    // the same way when it places a position after the value.
    bool binary = !n->isRecord && n->type == XMLR_T_BINARY;
    uint64_t field = binary ? 8 : n->size;
    switch (mode) {
    case XMLR_M_IGNORE:
        return true;
    case XMLR_M_ARRAY:
        // The count goes in the 8 bytes before the offset and the block address at it, so the
        // smallest record that fits has 16 bytes. Binary elements are refused because their count
        // would be written in front of the array slot.
        return !binary && !n->isAttribute && off >= 8 && off + 8 <= rec && n->size >= width;
    case XMLR_M_POSITION:
        return off + 8 <= rec;
    case XMLR_M_SINGLE:
    case XMLR_M_VALUE_POSITION:
        if ((binary && off < 8) || n->size < width)
            return false;
        // A position follows directly after the value. A 4-byte integer at offset 12 ends at 16
        // and fits a record of 20 as a single value, but with its position it needs 24.
        return off + field + (mode == XMLR_M_VALUE_POSITION ? 8 : 0) <= rec;
    default:
        return false;
    }
}

HxResult Schema_Build(XmlReader* r, const XmlElementDesc* table)
{
    const XmlElementDesc& h = table[0];
    if ((h.flags & 0xF000u) != XMLR_HEADER || !RowValid(h))
        return XMLR_E_SCHEMA;
    Node* root = NewNode(r, h);
    if (!root)
        return HX_E_NOMEM;
    root->isRecord = true;
    if (root->hasValue) {
        // A root with a value of its own: its record holds that value at the row's offset.
        if ((root->type == XMLR_T_BINARY && h.offset < 8) || h.size < TypeWidth(root->type) ||
            uint64_t(h.offset) + h.size > 0x7fffffffu)
            return XMLR_E_SCHEMA;
        root->valueOffset = h.offset;
        root->valueSize = h.size;
        // The record ends where the value ends: a text of 32 bytes at offset 16 gives 48, a binary
        // value there gives 24. A root without a value keeps the size of its row.
        root->size = h.offset + (root->type == XMLR_T_BINARY ? 8 : h.size);
    }
    // The value's place has moved to valueOffset, and the root record itself starts at 0.
    root->offset = 0;
    HxResult rc = BuildRows(r, root, table + 1, 0);
    if (rc != HX_OK)
        return rc;
    // The tree is published only when complete. After a failure r->root stays null and the node
    // pool still holds the nodes for release.
    r->root = root;
    return HX_OK;
}

void Schema_ApplyPath(Node* root, const char* path)
{
    if (path && *path)
        ApplyPath(root, path);
}

Node* Schema_Find(Node* root, const char* path)
{
    const char* seg;
    size_t len;
    // The first segment must name the root itself, so a path of slashes alone finds nothing.
    if (!path || !NextSegment(&path, &seg, &len) || !NameIs(root, seg, len))
        return nullptr;
    Node* n = root;
    while (NextSegment(&path, &seg, &len)) {
        Node* c = n->firstChild;
        while (c && !NameIs(c, seg, len))
            c = c->next;
        if (!c)
            return nullptr;
        n = c;
    }
    return n;
}

HxResult Schema_SetMode(Node* n, uint32_t mode)
{
    // A mode set at run time passes the same bounds check as one from the table, and a refusal
    // leaves the node as it was.
    if (mode < XMLR_M_IGNORE || mode > XMLR_M_VALUE_POSITION || !Schema_Fits(n, mode))
        return HX_E_INVALIDARG;
    if (mode == XMLR_M_IGNORE)
        IgnoreSubtree(n);
    else
        n->mode = mode;
    return HX_OK;
}

}  // namespace hx_xml
