/*
 * Forwards each request to the stack allocator in the calling thread's slot, so allocation takes
 * no lock here. A thread must call ThreadInitialize before it allocates and ThreadCleanup when it
 * is done. The registry exists only so that the memory totals can reach the stacks of other
 * threads; the mutex guards its entries and keeps a stack alive while it is being read.
 */
#include "Runtime/Allocator/TLSAllocator.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/LockOrder.h"

constinit thread_local StackAllocator* TLSAllocatorDetail::t_CurrentStackAllocator __attribute__((tls_model("initial-exec"))) = nullptr;

template <class StackAllocatorT> std::atomic<int> TLSAllocator<StackAllocatorT>::s_Instances{0};

template <class StackAllocatorT> OrderedMutex& TLSAllocator<StackAllocatorT>::RegistryMutex()
{
    // Built on first use and never destroyed: threads may clean up during exit.
    alignas(OrderedMutex) static char s_Storage[sizeof(OrderedMutex)];
    static OrderedMutex* s_Mutex = new (s_Storage) OrderedMutex(LockRank::kTempAllocatorRegistry);
    return *s_Mutex;
}

template <class StackAllocatorT> TLSAllocator<StackAllocatorT>::TLSAllocator(const char* name) : BaseAllocator(name), m_Registry{}
{
    // Called only to build the mutex now, ahead of the first thread that registers.
    RegistryMutex();
    // fetch_add returns the earlier count, so a second live instance sees 1 and logs the error;
    // its construction still goes on.
    if (s_Instances.fetch_add(1) > 0)
        LogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "", __LINE__, kLogModeError);
}

template <class StackAllocatorT> TLSAllocator<StackAllocatorT>::~TLSAllocator()
{
    s_Instances.fetch_sub(1);
}

template <class StackAllocatorT> void* TLSAllocator<StackAllocatorT>::Allocate(size_t size, size_t alignment)
{
    StackAllocatorT* stack = GetCurrentAllocator();
    return stack != nullptr ? stack->Allocate(size, alignment) : nullptr;
}

template <class StackAllocatorT> void* TLSAllocator<StackAllocatorT>::Reallocate(void* block, size_t size, size_t alignment)
{
    StackAllocatorT* stack = GetCurrentAllocator();
    return stack != nullptr ? stack->Reallocate(block, size, alignment) : nullptr;
}

template <class StackAllocatorT> void TLSAllocator<StackAllocatorT>::Deallocate(void* block)
{
    if (StackAllocatorT* stack = GetCurrentAllocator())
        stack->Deallocate(block);
}

template <class StackAllocatorT> bool TLSAllocator<StackAllocatorT>::TryDeallocate(void* block)
{
    StackAllocatorT* stack = GetCurrentAllocator();
    if (stack == nullptr)
        return false;
    // The result is dropped: with a stack present, the block counts as handled, whether it lay in
    // the buffer or went to the overflow allocator.
    stack->TryDeallocate(block);
    return true;
}

template <class StackAllocatorT> bool TLSAllocator<StackAllocatorT>::Contains(const void* pointer) const
{
    // Only the calling thread's stack is asked, so a block in another thread's buffer is not
    // found.
    StackAllocatorT* stack = GetCurrentAllocator();
    return stack != nullptr && stack->Contains(pointer);
}

template <class StackAllocatorT> size_t TLSAllocator<StackAllocatorT>::GetPtrSize(const void* block) const
{
    StackAllocatorT* stack = GetCurrentAllocator();
    return stack != nullptr ? stack->GetPtrSize(block) : 0;
}

template <class StackAllocatorT> bool TLSAllocator<StackAllocatorT>::IsAssigned() const
{
    return GetCurrentAllocator() != nullptr;
}

template <class StackAllocatorT> template <class Getter> size_t TLSAllocator<StackAllocatorT>::Sum(Getter getter) const
{
    // Under the registry mutex: a thread's clean-up destroys its allocator.
    OrderedMutex::AutoLock lock(RegistryMutex());
    // Owners do not take this mutex to allocate, so the total can mix values from slightly
    // different moments while other threads work.
    size_t total = 0;
    for (StackAllocatorT* stack : m_Registry)
        if (stack != nullptr)
            total += getter(stack);
    return total;
}

template <class StackAllocatorT> size_t TLSAllocator<StackAllocatorT>::GetAllocatedMemorySize() const
{
    return Sum([](StackAllocatorT* s) { return s->GetAllocatedMemorySize(); });
}

template <class StackAllocatorT> size_t TLSAllocator<StackAllocatorT>::GetReservedMemorySize() const
{
    return Sum([](StackAllocatorT* s) { return s->GetReservedMemorySize(); });
}

template <class StackAllocatorT> size_t TLSAllocator<StackAllocatorT>::GetBookKeepingMemorySize() const
{
    return Sum([](StackAllocatorT* s) { return s->GetBookKeepingMemorySize(); });
}

template <class StackAllocatorT> void TLSAllocator<StackAllocatorT>::ThreadInitialize(StackAllocator* base)
{
    StackAllocatorT* allocator = static_cast<StackAllocatorT*>(base);
    // The slot belongs to this thread alone and needs no lock; only the shared registry below
    // does.
    TLSAllocatorDetail::t_CurrentStackAllocator = allocator;
    OrderedMutex::AutoLock lock(RegistryMutex());
    // Takes the first free entry, including one left by a finished thread. With all 128 in use the
    // thread can still allocate, but the sums leave its stack out.
    for (StackAllocatorT*& entry : m_Registry)
        if (entry == nullptr)
        {
            entry = allocator;
            return;
        }
}

template <class StackAllocatorT> void TLSAllocator<StackAllocatorT>::ThreadCleanup()
{
    StackAllocatorT* stack = GetCurrentAllocator();
    // Cleared before the stack is destroyed, so nothing on this thread can reach it through the
    // slot any more. A second call finds null and returns.
    TLSAllocatorDetail::t_CurrentStackAllocator = nullptr;
    if (stack == nullptr)
        return;
    // Held to the end of the function, so Sum cannot be reading the stack while it is destroyed.
    OrderedMutex::AutoLock lock(RegistryMutex());
    for (StackAllocatorT*& entry : m_Registry)
        if (entry == stack)
            entry = nullptr;
    // Destructor and free are separate steps because the record is memory of the Manager label
    // with the object built in it; ThreadInitialize must be given such an object.
    stack->~StackAllocatorT();
    FreeWithLabel(stack, MemLabel::Manager);
}

template <class StackAllocatorT> void TLSAllocator<StackAllocatorT>::FrameMaintenance(bool cleanup)
{
    if (StackAllocatorT* stack = GetCurrentAllocator())
        stack->FrameMaintenance(cleanup);
}

// The member definitions are in this source file, not the header, so another stack type would need
// its own instantiation here.
template class TLSAllocator<StackAllocator>;
