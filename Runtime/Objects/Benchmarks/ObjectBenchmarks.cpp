// Instance-identifier lookups at 100k live objects: the object model's map
// against std::unordered_map over the same identifiers, measured in one run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
constexpr int kObjectCount = 100000;
constexpr int kLookupsPerIteration = 4096;

struct Population
{
    Population()
    {
        InitCleanupRegistry::InitializeAll();
        RegisterAllClasses(*GetClassRegistry());
        GetClassRegistry()->AssignRuntimeTypeIndices();
        const ClassRecord* record = &ObjectStandIns::GameObject::GetClassRecordStatic();
        for (int i = 0; i < kObjectCount; ++i)
        {
            Object* object = CreateObjectFromClassRecord(record, 0, MemLabel::BaseObject, kCreateObjectDefault);
            ids.push_back(object->GetInstanceID());
            reference.emplace(object->GetInstanceID(), object);
        }
        // The same random probe sequence for both maps.
        std::mt19937 random(12345);
        std::uniform_int_distribution<size_t> pick(0, ids.size() - 1);
        for (int i = 0; i < kLookupsPerIteration; ++i)
            probes.push_back(ids[pick(random)]);
    }

    std::vector<InstanceID> ids;
    std::vector<InstanceID> probes;
    std::unordered_map<InstanceID, Object*> reference;
};

Population& GetPopulation()
{
    static Population population;
    return population;
}

void BM_InstanceIDMapLookup(benchmark::State& state)
{
    const Population& population = GetPopulation();
    for (auto _ : state)
    {
        for (InstanceID id : population.probes)
            benchmark::DoNotOptimize(Object::IDToPointer(id));
    }
    state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
}
BENCHMARK(BM_InstanceIDMapLookup);

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const Population& population = GetPopulation();
    for (auto _ : state)
    {
        for (InstanceID id : population.probes)
        {
            auto found = population.reference.find(id);
            benchmark::DoNotOptimize(found != population.reference.end() ? found->second : nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
}
BENCHMARK(BM_UnorderedMapLookup);

// Misses: identifiers that name nothing, as after destruction.
void BM_InstanceIDMapMiss(benchmark::State& state)
{
    const Population& population = GetPopulation();
    for (auto _ : state)
    {
        for (InstanceID id : population.probes)
            benchmark::DoNotOptimize(Object::IDToPointer(-id));
    }
    state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
}
BENCHMARK(BM_InstanceIDMapMiss);

void BM_UnorderedMapMiss(benchmark::State& state)
{
    const Population& population = GetPopulation();
    for (auto _ : state)
    {
        for (InstanceID id : population.probes)
            benchmark::DoNotOptimize(population.reference.find(-id) != population.reference.end());
    }
    state.SetItemsProcessed(state.iterations() * kLookupsPerIteration);
}
BENCHMARK(BM_UnorderedMapMiss);
} // namespace

BENCHMARK_MAIN();
