/* ContainerList: a doubly linked chain of caller-owned items behind a handle.

   The kind chosen at creation fixes where items go in, where they are read and removed, whether
   reading removes them, whether next and previous wrap around, and whether find walks by
   comparison from the cursor:

     kind  flags    insert         read / remove   read takes  wraps  search mode
     0     0x333    after current  current         no          no     no   list with a cursor
     1     0x211    at tail        head            no          no     no   queue, read in place
     2     0x111    at head        head            no          no     no   stack, read in place
     3     0x1211   at tail        head            yes         no     no   queue
     4     0x1111   at head        head            yes         no     no   stack
     5     0x3211   at tail        head            yes         yes    no   circular queue
     6     0x1811   by priority    head            yes         no     no   priority queue
     7     0x833    by priority    current         no          no     no   priority-ordered list
     8     0x4000   after current  current         no          no     yes  list searched from its cursor

   The container never copies or frees items: removing and destroying only free its nodes.
   Results: 0 on success; HX_E_INVALIDARG for a null handle or required pointer; the result of
   Handle_Check for a foreign handle; -1 when there is no item to deliver. */
#ifndef HALVEXA_CONTAINER_H
#define HALVEXA_CONTAINER_H

#include <halvexa/result.h>

HALVEXA_BEGIN_C

typedef struct ContainerList ContainerList;

/* Negative when a orders before b, 0 when equal, positive when after. Find calls it as
   (stored item, key), sort as (earlier item, later item). */
typedef int32_t (*ContainerList_CompareFn)(const void* a, const void* b);

#define CONTAINERLIST_KIND_LIST           0u
#define CONTAINERLIST_KIND_QUEUE_PEEK     1u
#define CONTAINERLIST_KIND_STACK_PEEK     2u
#define CONTAINERLIST_KIND_QUEUE          3u
#define CONTAINERLIST_KIND_STACK          4u
#define CONTAINERLIST_KIND_CIRCULAR_QUEUE 5u
#define CONTAINERLIST_KIND_PRIORITY_QUEUE 6u
#define CONTAINERLIST_KIND_PRIORITY_LIST  7u
#define CONTAINERLIST_KIND_SEARCH_LIST    8u

/* Priority that ContainerList_Add gives: with it an item always goes after every other. */
#define CONTAINERLIST_PRIORITY_LAST 0xFFFFFFFFu

typedef struct ContainerListCreateArgs {
    uint16_t size; /* sizeof(ContainerListCreateArgs), 16 */
    uint32_t kind; /* 0..8 */
    ContainerList_CompareFn compare; /* may be null: find and sort then fail */
} ContainerListCreateArgs;

HALVEXA_STATIC_ASSERT(sizeof(ContainerListCreateArgs) == 16, "creation record is 16 bytes");

/* HX_E_INVALIDARG for a null argument, a size other than 16 or a kind above 8;
   HX_E_CONTAINER_NOMEM when memory runs out (*list is then null). */
HALVEXA_API HxResult ContainerList_Create(ContainerList** list, const ContainerListCreateArgs* args);
/* Frees every node (items untouched), the container and the handle, and nulls *list. */
HALVEXA_API HxResult ContainerList_Destroy(ContainerList** list);

/* Inserts with the lowest priority; the new item becomes the current one. A null item gives
   HX_E_INVALIDARG, a failed node allocation -1. */
HALVEXA_API HxResult ContainerList_Add(ContainerList* list, void* item);
/* Priority inserts go before the first item of a greater priority (unsigned). */
HALVEXA_API HxResult ContainerList_AddWithPriority(ContainerList* list, void* item, uint32_t priority);

/* The item at the read position; taking kinds also remove it. -1 and a null item when none. */
HALVEXA_API HxResult ContainerList_Get(ContainerList* list, void** item);
/* Drops the node at the removal position. 0 also when that is the current node and there is none. */
HALVEXA_API HxResult ContainerList_Remove(ContainerList* list);
/* The first item that compares equal to key; it becomes the current one. -1 and null when none
   or without a compare function. */
HALVEXA_API HxResult ContainerList_Find(ContainerList* list, const void* key, void** item);
HALVEXA_API HxResult ContainerList_Count(ContainerList* list, uint32_t* count);
/* First or last item; the current position stays. */
HALVEXA_API HxResult ContainerList_Head(ContainerList* list, void** item);
HALVEXA_API HxResult ContainerList_Tail(ContainerList* list, void** item);
/* The index-th item (from 1), which becomes the current one. HX_E_INVALIDARG for an index below
   1; -1 beyond the count or in search mode. */
HALVEXA_API HxResult ContainerList_GetAt(ContainerList* list, int32_t index, void** item);
/* Step the current position and deliver the item there; -1 when there is no further item. */
HALVEXA_API HxResult ContainerList_Next(ContainerList* list, void** item);
HALVEXA_API HxResult ContainerList_Prev(ContainerList* list, void** item);
/* Ascending and stable; afterwards the head is current. -1 without a compare function, without
   items, or in search mode. */
HALVEXA_API HxResult ContainerList_Sort(ContainerList* list);

/* Ready-made compare functions for items that point at a double, an int32_t or a NUL-terminated
   byte string (unsigned byte order). Each returns 0 when either pointer is null. */
HALVEXA_API int32_t ContainerList_CompareDouble(const void* a, const void* b);
HALVEXA_API int32_t ContainerList_CompareInt32(const void* a, const void* b);
HALVEXA_API int32_t ContainerList_CompareString(const void* a, const void* b);

HALVEXA_END_C

#endif
