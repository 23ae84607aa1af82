// HALVEXA_CXX_ONLY
// Counted lifetime of shared service objects. The counter is a plain signed count: its owner
// serialises the calls and deletes itself when Release returns 0.
#pragma once

#include <halvexa/export.h>

namespace QNTR {

class HALVEXA_API ReferenceCount {
public:
    ReferenceCount();
    ~ReferenceCount();
    int AddRef();   // returns the new count
    int Release();  // returns the new count; never deletes anything

private:
    int m_count;
};

// Holds one count on a counter for the lifetime of a scope.
class HALVEXA_API RefAutoCounter {
public:
    explicit RefAutoCounter(ReferenceCount& counter);
    RefAutoCounter(const RefAutoCounter&) = delete;
    RefAutoCounter& operator=(const RefAutoCounter&) = delete;
    ~RefAutoCounter();

private:
    RefAutoCounter();
    ReferenceCount* m_counter;
};

}  // namespace QNTR
