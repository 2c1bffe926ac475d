// One GC handle's life (New, GetTarget, Free) against the same on a plain
// std::vector with a free list, the cheapest table one could write: the
// difference is the handle lock and the bitmap search.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gc/GCHandle.h"
#include "gc/GarbageCollector.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Both benchmarks share this object. The static's initializer runs once, on the first call, and
// sets up the thread and memory manager before the collector.
TarvicObject* BenchmarkObject()
{
    static TarvicObject** const s_Root = []()
    {
        ::Thread::InitMainThreadID();
        GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
        tarvic::gc::GarbageCollector::Initialize();
        // Fixed memory is scanned by the collector while this program's data is not, so the object
        // stays alive through this block and not through s_Root.
        auto** root = static_cast<TarvicObject**>(tarvic::gc::GarbageCollector::AllocateFixed(sizeof(TarvicObject*), 0));
        *root = static_cast<TarvicObject*>(tarvic::gc::GarbageCollector::Allocate(32));
        return root;
    }();
    return *s_Root;
}

void GCHandleNewGetFree(benchmark::State& state)
{
    TarvicObject* const object = BenchmarkObject();
    // Some live handles, so the search has words to pass.
    std::vector<uint32_t> live;
    for (int i = 0; i < 100; ++i)
        live.push_back(tarvic::gc::GCHandle::New(object, false));
    for (auto _ : state)
    {
        const uint32_t handle = tarvic::gc::GCHandle::New(object, false);
        // Keeps the compiler from dropping a read whose result nothing uses.
        benchmark::DoNotOptimize(tarvic::gc::GCHandle::GetTarget(handle));
        tarvic::gc::GCHandle::Free(handle);
    }
    // The handle table outlives this call, and the library may call the function several times;
    // unfreed handles would pile up.
    for (const uint32_t handle : live)
        tarvic::gc::GCHandle::Free(handle);
}
BENCHMARK(GCHandleNewGetFree);

class VectorFreeList
{
public:
    uint32_t New(void* object)
    {
        // The slot freed last is reused first. With 100 live entries the first timed New appends
        // slot 100, and each later one pops 100 again, so the vector stops growing.
        if (m_Free.empty())
        {
            m_Entries.push_back(object);
            return static_cast<uint32_t>(m_Entries.size() - 1);
        }
        const uint32_t slot = m_Free.back();
        m_Free.pop_back();
        m_Entries[slot] = object;
        return slot;
    }
    void* GetTarget(uint32_t slot) const { return slot < m_Entries.size() ? m_Entries[slot] : nullptr; }
    // Free a slot only once: a second Free would list it twice, and two later New calls would
    // share it.
    void Free(uint32_t slot)
    {
        m_Entries[slot] = nullptr;
        m_Free.push_back(slot);
    }

private:
    std::vector<void*> m_Entries;
    std::vector<uint32_t> m_Free;
};

void VectorFreeListNewGetFree(benchmark::State& state)
{
    TarvicObject* const object = BenchmarkObject();
    // The table is local, so its 100 live entries go with it.
    VectorFreeList table;
    for (int i = 0; i < 100; ++i)
        table.New(object);
    for (auto _ : state)
    {
        const uint32_t handle = table.New(object);
        benchmark::DoNotOptimize(table.GetTarget(handle));
        table.Free(handle);
    }
}
BENCHMARK(VectorFreeListNewGetFree);
} // namespace

BENCHMARK_MAIN();
