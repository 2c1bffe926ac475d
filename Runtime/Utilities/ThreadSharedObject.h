#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"

// The base of objects that several threads hold at once. The count starts at
// 1 for the creator; the last Release destroys the object through its virtual
// (deleting) destructor, so it must have been made with plain new.
class ThreadSharedObject
{
public:
    virtual ~ThreadSharedObject() = default;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Several references in one step, for holders that count theirs first.
    void AddRef(int32_t count) { m_RefCount.fetch_add(count, std::memory_order_relaxed); }
    void Release()
    {
        // acq_rel: every holder's writes happen before the destruction.
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

protected:
    ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

private:
    std::atomic<int32_t> m_RefCount{1};
};

// The shared record behind weak pointers; subclasses add the pointer to the
// target. It carries the label its owners free it under.
class WeakPtrSharedData : public ThreadSharedObject
{
public:
    explicit WeakPtrSharedData(MemoryLabel label) : m_Label(label) {}
    ~WeakPtrSharedData() override {}

    MemoryLabel GetMemoryLabel() const { return m_Label; }

private:
    MemoryLabel m_Label;
};
