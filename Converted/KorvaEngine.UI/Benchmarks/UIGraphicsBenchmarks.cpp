// The UI graphics' collections against their peers in one run: 10,000
// removals in a random order from an indexed set against List<T>.Remove of
// the same items, and lists from the list pool against new lists left to
// the collector. Both sides of each pair make the same by-name calls.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Converted/KorvaEngine.UI/Benchmarks/UIBenchmarkMain.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
constexpr int kUIBenchItems = 10000;
constexpr int kUIBenchLists = 1000;

using ui_graphics::Call;

std::vector<void*> UIBenchItems()
{
    std::vector<void*> items;
    for (int i = 0; i < kUIBenchItems; ++i)
        items.push_back(tarvic::vm::String::New(std::to_string(i).c_str()));
    return items;
}

std::vector<void*> UIBenchRemovalOrder(const std::vector<void*>& items)
{
    std::vector<void*> order = items;
    std::shuffle(order.begin(), order.end(), std::mt19937(1234));
    return order;
}

void IndexedSetRemovesInRandomOrder(benchmark::State& state)
{
    const std::vector<void*> items = UIBenchItems();
    const std::vector<void*> order = UIBenchRemovalOrder(items);
    auto* set = UIFixtures_SetProbe_NewSet(nullptr);
    TarvicClass* setClass = reinterpret_cast<TarvicObject*>(set)->klass;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (void* item : items)
            Call<bool>(setClass, "AddUnique", 1, set, item);
        state.ResumeTiming();
        for (void* item : order)
            Call<bool>(setClass, "Remove", 1, set, item);
    }
    state.SetItemsProcessed(state.iterations() * kUIBenchItems);
}
BENCHMARK(IndexedSetRemovesInRandomOrder)->Unit(benchmark::kMillisecond);

void ListRemovesInRandomOrder(benchmark::State& state)
{
    const std::vector<void*> items = UIBenchItems();
    const std::vector<void*> order = UIBenchRemovalOrder(items);
    auto* set = UIFixtures_SetProbe_NewSet(nullptr);
    TarvicClass* listClass = reinterpret_cast<TarvicObject*>(set->m_List)->klass;
    TarvicObject* list = tarvic::vm::Object::New(listClass);
    Call<void>(listClass, ".ctor", 0, list);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (void* item : items)
            Call<void>(listClass, "Add", 1, list, item);
        state.ResumeTiming();
        for (void* item : order)
            Call<bool>(listClass, "Remove", 1, list, item);
    }
    state.SetItemsProcessed(state.iterations() * kUIBenchItems);
}
BENCHMARK(ListRemovesInRandomOrder)->Unit(benchmark::kMillisecond);

void ListPoolGetAndRelease(benchmark::State& state)
{
    for (auto _ : state)
        UIFixtures_SetProbe_PoolRounds(kUIBenchLists, nullptr);
    state.SetItemsProcessed(state.iterations() * kUIBenchLists);
}
BENCHMARK(ListPoolGetAndRelease);

void NewListsForTheCollector(benchmark::State& state)
{
    for (auto _ : state)
        UIFixtures_SetProbe_NewListRounds(kUIBenchLists, nullptr);
    state.SetItemsProcessed(state.iterations() * kUIBenchLists);
}
BENCHMARK(NewListsForTheCollector);
} // namespace

int main(int argc, char** argv)
{
    return RunUIBenchmarks(argc, argv);
}
