// Creation, insertion and removal of ContainerList, the handle-based chain of caller-owned items.
#include "common/container/container_internal.h"

#include <cstdlib>

namespace hx::container {
namespace {

constexpr uint32_t kKindFlags[] = {0x333, 0x211, 0x111, 0x1211, 0x1111, 0x3211, 0x1811, 0x833, 0x4000};

void* HeapAllocNode(size_t size, void*)
{
    return ZeroAlloc(size);
}

void HeapFreeNode(void* node)
{
    std::free(node);
}

void LinkFirst(Container& c, Node* node)
{
    node->next = c.head;
    if (c.head)
        c.head->prev = node;
    else
        c.tail = node;
    c.head = node;
}

void LinkAfter(Container& c, Node* at, Node* node)
{
    if (!at) {
        LinkFirst(c, node);
        return;
    }
    node->prev = at;
    node->next = at->next;
    if (at->next)
        at->next->prev = node;
    else
        c.tail = node;
    at->next = node;
}

// Before the first node of a greater priority; equal priorities keep their insertion order.
void LinkByPriority(Container& c, Node* node)
{
    Node* before = c.head;
    while (before && before->priority <= node->priority)
        before = before->next;
    LinkAfter(c, before ? before->prev : c.tail, node);
}

}  // namespace

uint32_t FlagsOfKind(uint32_t kind)
{
    return kKindFlags[kind];
}

Where ReadPosition(uint32_t flags)
{
    switch (flags & kReadMask) {
    case kReadHead: return Where::Head;
    case kReadTail: return Where::Tail;
    default: return Where::Current;
    }
}

Where RemovePosition(uint32_t flags)
{
    switch (flags & kRemoveMask) {
    case kRemoveHead: return Where::Head;
    case kRemoveTail: return Where::Tail;
    default: return Where::Current;
    }
}

Node* NodeAt(const Container& c, Where where)
{
    switch (where) {
    case Where::Head: return c.head;
    case Where::Tail: return c.tail;
    default: return c.current;
    }
}

void RemoveNode(Container& c, Node* node, Where where)
{
    // A current node at either end goes as that end does.
    if (where == Where::Current)
        where = node == c.head ? Where::Head : node == c.tail ? Where::Tail : Where::Current;
    if (node->prev)
        node->prev->next = node->next;
    if (node->next)
        node->next->prev = node->prev;
    switch (where) {
    case Where::Head:
        c.head = node->next;
        c.current = c.head;
        if (node == c.tail)
            c.tail = nullptr;
        break;
    case Where::Tail:
        c.tail = node->prev;
        c.current = c.tail;
        break;
    default: c.current = node->next; break;
    }
    c.freeNode(node);
    if (--c.count == 0)
        c.head = c.tail = c.current = nullptr;
}

HxResult Open(ContainerList* list, Container** c)
{
    if (!list)
        return HX_E_INVALIDARG;
    HxResult rc = Handle_Check(list, HX_MAGIC_CONTAINER);
    if (rc != HX_OK)
        return rc;
    *c = list->container;
    return HX_OK;
}

HxResult OpenForItem(ContainerList* list, void** item, Container** c)
{
    if (!list || !item)
        return HX_E_INVALIDARG;
    *item = nullptr;
    return Open(list, c);
}

}  // namespace hx::container

using namespace hx::container;

extern "C" {

HxResult ContainerList_Create(ContainerList** list, const ContainerListCreateArgs* args)
{
    if (!list || !args || args->size != sizeof(ContainerListCreateArgs) || args->kind > CONTAINERLIST_KIND_SEARCH_LIST)
        return HX_E_INVALIDARG;
    *list = nullptr;
    auto* handle = static_cast<ContainerList*>(ZeroAlloc(sizeof(ContainerList)));
    auto* c = static_cast<Container*>(ZeroAlloc(sizeof(Container)));
    if (!handle || !c) {
        std::free(handle);
        std::free(c);
        return HX_E_CONTAINER_NOMEM;
    }
    c->flags = FlagsOfKind(args->kind);
    c->allocNode = HeapAllocNode;
    c->freeNode = HeapFreeNode;
    c->compare = args->compare;
    handle->magic = HX_MAGIC_CONTAINER;
    handle->container = c;
    *list = handle;
    return HX_OK;
}

HxResult ContainerList_Destroy(ContainerList** list)
{
    if (!list || !*list)
        return HX_E_INVALIDARG;
    Container* c = nullptr;
    HxResult rc = Open(*list, &c);
    if (rc != HX_OK)
        return rc;
    while (c->head)
        RemoveNode(*c, c->head, Where::Head);
    std::free(c);
    (*list)->magic = 0;
    std::free(*list);
    *list = nullptr;
    return HX_OK;
}

HxResult ContainerList_Add(ContainerList* list, void* item)
{
    return ContainerList_AddWithPriority(list, item, CONTAINERLIST_PRIORITY_LAST);
}

HxResult ContainerList_AddWithPriority(ContainerList* list, void* item, uint32_t priority)
{
    if (!list || !item)
        return HX_E_INVALIDARG;
    Container* c = nullptr;
    HxResult rc = Open(list, &c);
    if (rc != HX_OK)
        return rc;
    auto* node = static_cast<Node*>(c->allocNode(sizeof(Node), item));
    if (!node)
        return HX_E_FAIL;
    node->item = item;
    node->priority = priority;
    switch (c->flags & kInsertMask) {
    case kInsertHead: LinkFirst(*c, node); break;
    case kInsertTail: LinkAfter(*c, c->tail, node); break;
    case kInsertPriority: LinkByPriority(*c, node); break;
    default: LinkAfter(*c, c->current ? c->current : c->tail, node); break;
    }
    c->current = node;
    ++c->count;
    return HX_OK;
}

HxResult ContainerList_Get(ContainerList* list, void** item)
{
    Container* c = nullptr;
    HxResult rc = OpenForItem(list, item, &c);
    if (rc != HX_OK)
        return rc;
    Where where = ReadPosition(c->flags);
    Node* node = NodeAt(*c, where);
    if (!node)
        return HX_E_FAIL;
    *item = node->item;
    if (c->flags & kTakes)
        RemoveNode(*c, node, where);
    return HX_OK;
}

HxResult ContainerList_Remove(ContainerList* list)
{
    if (!list)
        return HX_E_INVALIDARG;
    Container* c = nullptr;
    HxResult rc = Open(list, &c);
    if (rc != HX_OK)
        return rc;
    Where where = RemovePosition(c->flags);
    Node* node = NodeAt(*c, where);
    if (!node)
        return where == Where::Current ? HX_OK : HX_E_FAIL;
    RemoveNode(*c, node, where);
    return HX_OK;
}

HxResult ContainerList_Count(ContainerList* list, uint32_t* count)
{
    if (!list || !count)
        return HX_E_INVALIDARG;
    Container* c = nullptr;
    HxResult rc = Open(list, &c);
    if (rc != HX_OK)
        return rc;
    *count = static_cast<uint32_t>(c->count);
    return HX_OK;
}

}  // extern "C"
