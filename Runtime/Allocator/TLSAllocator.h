#pragma once

#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"

class OrderedMutex;

namespace TLSAllocatorDetail
{
// The calling thread's stack allocator: the one thread-local slot every instance
// shares. Constant-initialised, so reading it from other files is a plain
// thread-local load.
// The engine's libraries are linked into their programs, never loaded later:
// the initial-exec model reads the slot with one load, where position-
// independent code would otherwise call the general thread-local lookup.
extern constinit thread_local StackAllocator* t_CurrentStackAllocator __attribute__((tls_model("initial-exec")));
} // namespace TLSAllocatorDetail

// Routes TempAlloc to the calling thread's own stack allocator, held in one
// process-wide thread-local slot. Only the registry of the threads' allocators is
// shared; its mutex is process-wide too, so only one instance is meant to exist.
template <class StackAllocatorT> class TLSAllocator : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    // Without a stack allocator on the calling thread these return null, false or 0.
    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* block, size_t size, size_t alignment) override;
    void Deallocate(void* block) override;
    bool TryDeallocate(void* block) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* block) const override;
    bool IsAssigned() const override;
    bool CheckIntegrity() override { return true; }

    // Sums over the registered stack allocators.
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;

    // Takes the thread's stack allocator; ThreadCleanup destroys it and frees its
    // record with the label Manager.
    void ThreadInitialize(StackAllocator* allocator) override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's stack allocator, or null.
    static StackAllocatorT* GetCurrentAllocator() { return static_cast<StackAllocatorT*>(TLSAllocatorDetail::t_CurrentStackAllocator); }
    static constexpr int kMaxThreads = 128;

private:
    template <class Getter> size_t Sum(Getter getter) const;

    static OrderedMutex& RegistryMutex();
    static std::atomic<int> s_Instances;
    StackAllocatorT* m_Registry[kMaxThreads];
};
