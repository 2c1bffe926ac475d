// The device interface's costs against their plain peers, in one run:
// 1000 DrawBuffers through the interface on the null device against the same
// statistics bookkeeping called directly; vertex declaration lookups from 8
// threads in the locked pending map, in the merged lock-free map and in a
// mutex-guarded std::unordered_map; FindBuiltinVector against an
// std::unordered_map<std::string, int> of the same names.
#include <benchmark/benchmark.h>

#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

// Holds just its layout, which is all the cache and the map below need to create and delete a
// declaration.
struct VertexDeclaration
{
    VertexChannelLayout layout;
};

namespace
{
// One timed iteration issues this many draws, so a reported time covers all of them: 5000 ns an
// iteration would be 5 ns a draw.
constexpr int32_t kDrawCalls = 1000;
constexpr int32_t kLayoutCount = 16;

const DrawBuffersRange kRange = {kPrimitiveTriangles, 0, 36, 0, 0, 24, 1};

void BM_DrawBuffersThroughInterface(benchmark::State& state)
{
    NullGfxDevice null;
    GfxDevice* device = &null;
    for (auto _ : state)
    {
        // Makes the pointer opaque to the compiler at each iteration. Without it the compiler
        // could see that it points at a NullGfxDevice and call the method directly, and the cost
        // of the interface would vanish from the result.
        benchmark::DoNotOptimize(device);
        for (int32_t i = 0; i < kDrawCalls; ++i)
            device->DrawBuffers(nullptr, nullptr, 0, &kRange, 1, nullptr, 0);
        benchmark::DoNotOptimize(null.GetFrameStats().drawCalls);
    }
}
BENCHMARK(BM_DrawBuffersThroughInterface);

void BM_DrawBuffersBookkeepingDirect(benchmark::State& state)
{
    GfxDeviceStats stats;
    int64_t calls = 0;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kDrawCalls; ++i)
        {
            ++calls;
            stats.AddDrawBuffers(&kRange, 1);
        }
        benchmark::DoNotOptimize(stats.drawCalls);
    }
    // Read after the loop so that the counter's increments are not removed as dead code.
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_DrawBuffersBookkeepingDirect);

// The layouts differ in one byte, the dimension of channel 7, and n from 0 to 15 gives 16 distinct
// keys. The zero initialisation matters because LayoutHash and LayoutEqual work on raw bytes.
VertexChannelLayout BenchmarkLayout(int32_t n)
{
    VertexChannelLayout layout = {};
    layout.channels[0] = {0, 0, 0, 3};
    layout.channels[2] = {0, 12, 2, 4};
    layout.channels[7].dimension = static_cast<uint8_t>(n);
    return layout;
}

// A cache filled with the 16 layouts before the first lookup. The constructor's flag decides
// whether the lookups find them in the pending map or in the merged one.
class BenchmarkDeclarationCache final : public VertexDeclarationCache
{
public:
    // The overrides below are already reachable from this constructor's body, because the object
    // has this class's type by then.
    explicit BenchmarkDeclarationCache(bool merge)
    {
        for (int32_t n = 0; n < kLayoutCount; ++n)
            GetVertexDeclaration(BenchmarkLayout(n));
        if (merge)
            MergePending();
    }
    // Clears here rather than leaving it to the base class: once the base destructor runs, a
    // virtual call no longer reaches DestroyVertexDeclaration below.
    ~BenchmarkDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override { return new VertexDeclaration{layout}; }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};

// Hashes the same bytes that LayoutEqual compares, so equal keys have equal hashes. A new field in
// the layout is covered without a change here.
struct LayoutHash
{
    size_t operator()(const VertexChannelLayout& layout) const
    {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&layout), sizeof(layout)));
    }
};
struct LayoutEqual
{
    bool operator()(const VertexChannelLayout& a, const VertexChannelLayout& b) const { return std::memcmp(&a, &b, sizeof(a)) == 0; }
};

// The peer: one mutex around a hash map.
struct GuardedDeclarationMap
{
    // Takes no lock, since no other thread can reach the map until its construction is done. The
    // keys are distinct, so each emplace takes in its new declaration; for a duplicate key the
    // pointer would be dropped.
    GuardedDeclarationMap()
    {
        for (int32_t n = 0; n < kLayoutCount; ++n)
            map.emplace(BenchmarkLayout(n), new VertexDeclaration{BenchmarkLayout(n)});
    }
    ~GuardedDeclarationMap()
    {
        for (auto& entry : map)
            delete entry.second;
    }
    // The lock is held for the search alone. The returned pointer stays valid after it, because
    // entries are deleted only by the destructor.
    VertexDeclaration* Find(const VertexChannelLayout& layout)
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = map.find(layout);
        return found != map.end() ? found->second : nullptr;
    }
    std::mutex mutex;
    std::unordered_map<VertexChannelLayout, VertexDeclaration*, LayoutHash, LayoutEqual> map;
};

// Built by the first thread that gets here while the others wait, and only read afterwards, so the
// threads share it without a lock.
const std::vector<VertexChannelLayout>& BenchmarkLayouts()
{
    static const std::vector<VertexChannelLayout> s_Layouts = []
    {
        std::vector<VertexChannelLayout> layouts;
        for (int32_t n = 0; n < kLayoutCount; ++n)
            layouts.push_back(BenchmarkLayout(n));
        return layouts;
    }();
    return s_Layouts;
}

// The layouts are fetched before the timed loop, so building them is not measured. The lookup is a
// template parameter, which lets the compiler inline it instead of adding an indirect call. An
// iteration counts as 16 items.
template <class Lookup> void RunLookups(benchmark::State& state, Lookup lookup)
{
    const std::vector<VertexChannelLayout>& layouts = BenchmarkLayouts();
    for (auto _ : state)
    {
        for (const VertexChannelLayout& layout : layouts)
            benchmark::DoNotOptimize(lookup(layout));
    }
    state.SetItemsProcessed(state.iterations() * kLayoutCount);
}

void BM_DeclarationLookupPending(benchmark::State& state)
{
    // Static, so that all 8 threads contend for one cache. Passing false leaves the layouts
    // unmerged.
    static BenchmarkDeclarationCache s_Cache(false);
    RunLookups(state, [](const VertexChannelLayout& layout) { return s_Cache.GetVertexDeclaration(layout); });
}
// Wall time is used because a thread blocked on a lock uses no processor time, and its wait would
// otherwise be missing from the result.
BENCHMARK(BM_DeclarationLookupPending)->Threads(8)->UseRealTime();

void BM_DeclarationLookupMerged(benchmark::State& state)
{
    static BenchmarkDeclarationCache s_Cache(true);
    RunLookups(state, [](const VertexChannelLayout& layout) { return s_Cache.GetVertexDeclaration(layout); });
}
BENCHMARK(BM_DeclarationLookupMerged)->Threads(8)->UseRealTime();

void BM_DeclarationLookupMutexUnorderedMap(benchmark::State& state)
{
    static GuardedDeclarationMap s_Map;
    RunLookups(state, [](const VertexChannelLayout& layout) { return s_Map.Find(layout); });
}
BENCHMARK(BM_DeclarationLookupMutexUnorderedMap)->Threads(8)->UseRealTime();

// Every vector name once, in index order.
std::vector<const char*> VectorNames()
{
    std::vector<const char*> names;
    for (int32_t i = 0; i < kBuiltinVectorCount; ++i)
        names.push_back(GetBuiltinVectorParamName(i));
    return names;
}

void BM_FindBuiltinVector(benchmark::State& state)
{
    // Setup and cleanup of the names stand outside the loop, so neither is timed.
    InitBuiltinShaderParamNames();
    const std::vector<const char*> names = VectorNames();
    for (auto _ : state)
    {
        for (const char* name : names)
        {
            int32_t index = -1;
            benchmark::DoNotOptimize(FindBuiltinVector(name, index));
            benchmark::DoNotOptimize(index);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBuiltinVectorCount);
    CleanupBuiltinShaderParamNames();
}
BENCHMARK(BM_FindBuiltinVector);

void BM_VectorNamesUnorderedMap(benchmark::State& state)
{
    const std::vector<const char*> raw = VectorNames();
    std::unordered_map<std::string, int> map;
    std::vector<std::string> names;
    for (int32_t i = 0; i < kBuiltinVectorCount; ++i)
    {
        map.emplace(raw[static_cast<size_t>(i)], i);
        // The keys are made into strings before the loop, so that a lookup times the hash and the
        // comparison and not the construction of a temporary string.
        names.emplace_back(raw[static_cast<size_t>(i)]);
    }
    for (auto _ : state)
    {
        for (const std::string& name : names)
        {
            const auto found = map.find(name);
            benchmark::DoNotOptimize(found != map.end() ? found->second : -1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBuiltinVectorCount);
}
BENCHMARK(BM_VectorNamesUnorderedMap);
} // namespace

BENCHMARK_MAIN();
