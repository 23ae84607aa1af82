// Sort of ContainerList: ascending and stable, as adjacent swaps of strictly greater pairs would
// leave it, in O(n log n) compares. Every compare takes an earlier item first and a later one
// second, and a later item goes before an earlier one only when the earlier compares greater.
//
// The items of a long list are sorted in an array beside their nodes, so that the merges stream
// through memory instead of chasing nodes scattered over the heap; the nodes are then linked once
// in the new order. A short list, or one without memory for the array, is merged where it is.
#include "common/container/container_internal.h"

#include <cstdlib>
#include <utility>

namespace hx::container {
namespace {

struct Entry {
    void* item;
    Node* node;
};

constexpr size_t kFirstRun = 8;   // runs sorted by insertion before the merges begin
constexpr int32_t kArrayFrom = 64;  // lists this long are sorted through the array

void InsertionSort(ContainerList_CompareFn compare, Entry* e, size_t n)
{
    for (size_t i = 1; i < n; ++i) {
        Entry later = e[i];
        size_t j = i;
        for (; j > 0 && compare(e[j - 1].item, later.item) > 0; --j)
            e[j] = e[j - 1];
        e[j] = later;
    }
}

// Sorts n entries with spare as room for as many; returns the array that holds the result.
Entry* SortEntries(ContainerList_CompareFn compare, Entry* e, Entry* spare, size_t n)
{
    for (size_t lo = 0; lo < n; lo += kFirstRun)
        InsertionSort(compare, e + lo, n - lo < kFirstRun ? n - lo : kFirstRun);
    for (size_t width = kFirstRun; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = lo + width < n ? lo + width : n;
            size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                spare[k++] = compare(e[i].item, e[j].item) > 0 ? e[j++] : e[i++];
            while (i < mid)
                spare[k++] = e[i++];
            while (j < hi)
                spare[k++] = e[j++];
        }
        std::swap(e, spare);
    }
    return e;
}

// Merges two chains linked by next only, a holding the earlier items.
Node* Merge(ContainerList_CompareFn compare, Node* a, Node* b)
{
    Node head{};
    Node* t = &head;
    while (a && b) {
        if (compare(a->item, b->item) > 0) {
            t->next = b;
            b = b->next;
        } else {
            t->next = a;
            a = a->next;
        }
        t = t->next;
    }
    t->next = a ? a : b;
    return head.next;
}

// The sort that needs no memory: nodes taken one by one from the head into sorted runs of 1, 2,
// 4 ... nodes, each merged into the next larger as soon as two of a size meet, so that runs
// further up always hold earlier items than those below. Links by next only.
Node* SortChain(ContainerList_CompareFn compare, Node* chain)
{
    constexpr int kRuns = 64;
    Node* runs[kRuns] = {};
    while (chain) {
        Node* carry = chain;
        chain = chain->next;
        carry->next = nullptr;
        int i = 0;
        for (; i < kRuns - 1 && runs[i]; ++i) {
            carry = Merge(compare, runs[i], carry);
            runs[i] = nullptr;
        }
        runs[i] = runs[i] ? Merge(compare, runs[i], carry) : carry;
    }
    Node* sorted = nullptr;
    for (int i = 0; i < kRuns; ++i)
        if (runs[i])
            sorted = sorted ? Merge(compare, runs[i], sorted) : runs[i];
    return sorted;
}

// Sorts through an array of the items and their nodes and links the nodes in its order; false
// when there is no memory for it.
bool SortInArray(Container& c)
{
    size_t n = static_cast<size_t>(c.count);
    auto* e = static_cast<Entry*>(std::malloc(2 * n * sizeof(Entry)));
    if (!e)
        return false;
    size_t k = 0;
    for (Node* node = c.head; node && k < n; node = node->next)
        e[k++] = {node->item, node};
    Entry* sorted = SortEntries(c.compare, e, e + n, k);
    Node* prev = nullptr;
    for (size_t i = 0; i < k; ++i) {
        Node* node = sorted[i].node;
        node->prev = prev;
        (prev ? prev->next : c.head) = node;
        prev = node;
    }
    prev->next = nullptr;
    c.tail = prev;
    std::free(e);
    return true;
}

// Links each node of a chain sorted by next back to its predecessor.
void LinkPrevious(Container& c)
{
    Node* prev = nullptr;
    for (Node* n = c.head; n; n = n->next) {
        n->prev = prev;
        prev = n;
    }
    c.tail = prev;
}

}  // namespace
}  // namespace hx::container

using namespace hx::container;

extern "C" HxResult ContainerList_Sort(ContainerList* list)
{
    if (!list)
        return HX_E_INVALIDARG;
    Container* c = nullptr;
    HxResult rc = Open(list, &c);
    if (rc != HX_OK)
        return rc;
    if (!c->compare || c->count == 0 || (c->flags & kSearchMode))
        return HX_E_FAIL;
    if (c->count < kArrayFrom || !SortInArray(*c)) {
        c->head = SortChain(c->compare, c->head);
        LinkPrevious(*c);
    }
    c->current = c->head;
    return HX_OK;
}
