// A liveness walk over 100,000 managed objects (50,000 LivenessFixtures.Node
// objects in an object array, each holding a LivenessFixtures.Target, which is
// the filter) against GC_gcollect of the same heap, in one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "gc/GCHandle.h"
#include "libtarvic/gc/Bdwgc.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Liveness.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;

// One node and its target are made per step, so 50,000 nodes give the 100,000 objects of the next
// constant; the array that holds the nodes is not in that count.
constexpr int32_t kLivenessBenchNodes = 50000;
constexpr int32_t kLivenessBenchObjects = 2 * kLivenessBenchNodes;

struct LivenessBenchHeap
{
    TarvicClass* target = nullptr;
    TarvicObject* root = nullptr;
};

TarvicClass* LivenessBenchClass(const char* name)
{
    TarvicClass* klass = Image::ClassFromName(Assembly::GetImage(Assembly::Load("LivenessFixtures")), "LivenessFixtures", name);
    Class::Init(klass);
    return klass;
}

// Made once; a pinned handle keeps it alive for the collections.
const LivenessBenchHeap& Heap()
{
    // The lambda runs on the first call only, and both benchmarks make that call before their
    // timed loops, so building the heap is in neither time.
    static const LivenessBenchHeap s_Heap = []
    {
        tarvic::vm::testing::StartClassModel(std::string(LIVENESS_FIXTURES_DATA_DIR) + "/Managed");
        LivenessBenchHeap heap;
        heap.target = LivenessBenchClass("Target");
        TarvicClass* node = LivenessBenchClass("Node");
        // The offset is added to the object's own address below, so it counts from the start of
        // the object, header included.
        const int32_t firstOffset = Class::GetFieldFromName(node, "First")->offset;
        TarvicArray* array = Array::New(g_CoreClasses.objectClass, kLivenessBenchNodes);
        // Taken before the loop, because the 100,000 allocations that follow may themselves start
        // a collection while the array is still being filled.
        tarvic::gc::GCHandle::New(reinterpret_cast<TarvicObject*>(array), true);
        for (int32_t i = 0; i < kLivenessBenchNodes; ++i)
        {
            TarvicObject* element = Object::New(node);
            TarvicObject* target = Object::New(heap.target);
            std::memcpy(reinterpret_cast<uint8_t*>(element) + firstOffset, &target, sizeof(target));
            std::memcpy(Array::GetElementAddress(array, sizeof(element), size_t(i)), &element, sizeof(element));
        }
        heap.root = reinterpret_cast<TarvicObject*>(array);
        return heap;
    }();
    return s_Heap;
}

// Adds the size of the reported batch, so the total is the same whether targets arrive in one call
// or in many.
void CountLivenessReport(TarvicObject** /*objects*/, int32_t count, void* userData)
{
    *static_cast<int64_t*>(userData) += count;
}

void LivenessWalk100kObjects(benchmark::State& state)
{
    const LivenessBenchHeap& heap = Heap();
    int64_t reported = 0;
    for (auto _ : state)
    {
        // The counter is not reset between iterations; it gathers the reports of all of them.
        LivenessState* walk = Liveness::Begin(heap.target, kLivenessBenchObjects, &CountLivenessReport, &reported, nullptr, nullptr);
        Liveness::FromRoot(heap.root, walk);
        Liveness::End(walk);
    }
    // Only the targets match the filter, so three iterations must have counted 150,000, not
    // 300,000. A walk that missed objects would otherwise look fast.
    if (reported != int64_t(state.iterations()) * kLivenessBenchNodes)
        state.SkipWithError("the walk did not report every target");
}
BENCHMARK(LivenessWalk100kObjects)->Unit(benchmark::kMillisecond);

void GcCollect100kObjects(benchmark::State& state)
{
    // Called for its effect alone: the heap must exist before the loop even when this benchmark is
    // run without the other one.
    Heap();
    for (auto _ : state)
        GC_gcollect();
}
BENCHMARK(GcCollect100kObjects)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
