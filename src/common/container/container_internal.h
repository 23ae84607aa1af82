// Records behind a ContainerList handle, shared by the files of the container library and by the
// string hash table, which keeps its own index of the nodes of its bucket lists.
#pragma once

#include <halvexa/container.h>

#include <cstddef>

namespace hx::container {

// Flag word bit groups.
constexpr uint32_t kReadMask = 0x000F;
constexpr uint32_t kReadHead = 0x0001;
constexpr uint32_t kReadTail = 0x0002;
constexpr uint32_t kRemoveMask = 0x00F0;
constexpr uint32_t kRemoveHead = 0x0010;
constexpr uint32_t kRemoveTail = 0x0020;
constexpr uint32_t kInsertMask = 0x0F00;
constexpr uint32_t kInsertHead = 0x0100;
constexpr uint32_t kInsertTail = 0x0200;
constexpr uint32_t kInsertPriority = 0x0800;
constexpr uint32_t kTakes = 0x1000;
constexpr uint32_t kWraps = 0x2000;
constexpr uint32_t kSearchMode = 0x4000;

struct Node {
    void* item;
    Node* next;
    Node* prev;
    uint32_t priority;
};

struct Container {
    Node* current;
    Node* head;
    Node* tail;
    int32_t count;
    uint32_t flags;
    // A zero-filled node for item, and its release; the heap's unless the owner chose others.
    void* (*allocNode)(size_t size, void* item);
    void (*freeNode)(void* node);
    ContainerList_CompareFn compare;
};

// Node positions the flag word names.
enum class Where { Head, Tail, Current };

uint32_t FlagsOfKind(uint32_t kind);
Where ReadPosition(uint32_t flags);
Where RemovePosition(uint32_t flags);
Node* NodeAt(const Container& c, Where where);
// Unlinks and frees node, which lies at where; fixes head, tail and current.
void RemoveNode(Container& c, Node* node, Where where);

}  // namespace hx::container

// The handle record: type magic, then the container.
struct ContainerList {
    uint32_t magic;
    hx::container::Container* container;
};

namespace hx::container {

// The node at the cursor of a valid list, and moving the cursor of a list's container to one of its
// nodes as a find that stopped there would. For callers that remember where their items' nodes are.
inline Node* CurrentNode(const ContainerList* list)
{
    return list->container->current;
}

inline void MoveCurrent(Container* c, Node* node)
{
    c->current = node;
}

// The first node of a valid list, and emptying a list without visiting its nodes: for an owner
// whose nodes live inside items it has freed itself.
inline Node* HeadNode(const ContainerList* list)
{
    return list->container->head;
}

inline void ForgetNodes(ContainerList* list)
{
    Container* c = list->container;
    c->head = c->tail = c->current = nullptr;
    c->count = 0;
}

// Lets the owner of a list keep each item's node inside the item itself.
inline void UseNodeStorage(ContainerList* list, void* (*allocNode)(size_t, void*), void (*freeNode)(void*))
{
    list->container->allocNode = allocNode;
    list->container->freeNode = freeNode;
}

// Null handle -> HX_E_INVALIDARG, foreign handle -> Handle_Check's result, else 0 and *c set.
HxResult Open(ContainerList* list, Container** c);
// The opening of a call that hands out an item: a null handle or item slot -> HX_E_INVALIDARG,
// else *item cleared and the handle opened as above.
HxResult OpenForItem(ContainerList* list, void** item, Container** c);

}  // namespace hx::container
