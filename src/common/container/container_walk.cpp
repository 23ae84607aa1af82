// Positional access, stepping and search of ContainerList, and its ready-made compares.
#include "common/container/container_internal.h"

namespace hx::container {
namespace {

HxResult Deliver(Node* node, void** item)
{
    if (!node)
        return HX_E_FAIL;
    *item = node->item;
    return HX_OK;
}

Node* FindFromHead(const Container& c, const void* key)
{
    for (Node* n = c.head; n; n = n->next)
        if (c.compare(n->item, key) == 0)
            return n;
    return nullptr;
}

// Walks from the cursor towards the key: forward while the stored item orders before it,
// backward while after. A key that falls between two neighbours (or a chain out of order)
// would turn the walk round; the first turn ends it as "not found", so every walk is bounded.
// Returns the matching node or null; *last is the node where the walk ended.
Node* FindFromCurrent(const Container& c, const void* key, Node** last)
{
    Node* n = c.current ? c.current : c.head;
    int direction = 0;
    *last = n;
    while (n) {
        *last = n;
        int32_t r = c.compare(n->item, key);
        if (r == 0)
            return n;
        int step = r < 0 ? 1 : -1;
        if (direction != 0 && step != direction)
            return nullptr;
        direction = step;
        n = step > 0 ? n->next : n->prev;
    }
    *last = nullptr;
    return nullptr;
}

}  // namespace
}  // namespace hx::container

using namespace hx::container;

extern "C" {

HxResult ContainerList_Find(ContainerList* list, const void* key, void** item)
{
    Container* c = nullptr;
    HxResult rc = OpenForItem(list, item, &c);
    if (rc != HX_OK)
        return rc;
    if (!c->compare)
        return HX_E_FAIL;
    Node* found = nullptr;
    if (c->flags & kSearchMode) {
        Node* last = nullptr;
        found = FindFromCurrent(*c, key, &last);
        c->current = last;
    } else {
        found = FindFromHead(*c, key);
        if (found)
            c->current = found;
    }
    return Deliver(found, item);
}

HxResult ContainerList_Head(ContainerList* list, void** item)
{
    Container* c = nullptr;
    HxResult rc = OpenForItem(list, item, &c);
    return rc != HX_OK ? rc : Deliver(c->head, item);
}

HxResult ContainerList_Tail(ContainerList* list, void** item)
{
    Container* c = nullptr;
    HxResult rc = OpenForItem(list, item, &c);
    return rc != HX_OK ? rc : Deliver(c->tail, item);
}

HxResult ContainerList_GetAt(ContainerList* list, int32_t index, void** item)
{
    if (index < 1)
        return HX_E_INVALIDARG;
    Container* c = nullptr;
    HxResult rc = OpenForItem(list, item, &c);
    if (rc != HX_OK)
        return rc;
    if ((c->flags & kSearchMode) || index > c->count)
        return HX_E_FAIL;
    Node* n = c->head;
    for (int32_t i = 1; i < index; ++i)
        n = n->next;
    c->current = n;
    return Deliver(n, item);
}

HxResult ContainerList_Next(ContainerList* list, void** item)
{
    Container* c = nullptr;
    HxResult rc = OpenForItem(list, item, &c);
    if (rc != HX_OK)
        return rc;
    if (!c->current)
        return HX_E_FAIL;
    Node* n = c->current->next;
    if (!n && (c->flags & kWraps))
        n = c->head;
    if (!n)
        return HX_E_FAIL;
    c->current = n;
    return Deliver(n, item);
}

HxResult ContainerList_Prev(ContainerList* list, void** item)
{
    Container* c = nullptr;
    HxResult rc = OpenForItem(list, item, &c);
    if (rc != HX_OK)
        return rc;
    Node* n = c->current ? c->current->prev : nullptr;
    if (!n && (c->flags & kWraps))
        n = c->tail;
    if (!n)
        return HX_E_FAIL;
    c->current = n;
    return Deliver(n, item);
}

int32_t ContainerList_CompareDouble(const void* a, const void* b)
{
    if (!a || !b)
        return 0;
    double x = *static_cast<const double*>(a);
    double y = *static_cast<const double*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

int32_t ContainerList_CompareInt32(const void* a, const void* b)
{
    if (!a || !b)
        return 0;
    int32_t x = *static_cast<const int32_t*>(a);
    int32_t y = *static_cast<const int32_t*>(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

int32_t ContainerList_CompareString(const void* a, const void* b)
{
    if (!a || !b)
        return 0;
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    while (*x && *x == *y) {
        ++x;
        ++y;
    }
    return *x < *y ? -1 : *x > *y ? 1 : 0;
}

}  // extern "C"
