/*
 * Counts references: AddRef and Release return the new count, and reaching zero deletes nothing; a
 * RefAutoCounter built on a counter holds one reference until destroyed.
 */
#include <halvexa/refcount.h>

namespace QNTR {

ReferenceCount::ReferenceCount() : m_count(0) {}
ReferenceCount::~ReferenceCount() {}
int ReferenceCount::AddRef() { return ++m_count; }
int ReferenceCount::Release() { return --m_count; }

RefAutoCounter::RefAutoCounter() : m_counter(nullptr) {}
RefAutoCounter::RefAutoCounter(ReferenceCount& counter) : m_counter(&counter) { m_counter->AddRef(); }
RefAutoCounter::~RefAutoCounter()
{
    if (m_counter)
        m_counter->Release();
}

}  // namespace QNTR
