// The update walk over 10,000 behaviours against a plain loop of virtual calls
// over the same objects, which is the floor any update walk has to pay.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
constexpr int kBehaviourCount = 10000;

// Counts its updates, so each call has a small effect. AddToManager does nothing, since Population
// lists the node itself and picks the order.
class CountingBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(CountingBehaviour, Behaviour)

public:
    CountingBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    void Update() override { ++m_Count; }

    BehaviourListNode m_Node;
    int64_t m_Count = 0;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override { m_Node.Unlink(); }
};
KORVA_IMPLEMENT_OBJECT_CLASS(CountingBehaviour)

struct Population
{
    Population()
    {
        InitCleanupRegistry::InitializeAll();
        // The orders are -20, -10, 0, 10 and 20, with 2,000 behaviours each; i = 7, for example,
        // gives 2 * 10 - 20 = 0.
        for (int i = 0; i < kBehaviourCount; ++i)
        {
            Object* object = ProduceObject<CountingBehaviour>(MemLabel::BaseObject, kCreateObjectDefault);
            CountingBehaviour* behaviour = static_cast<CountingBehaviour*>(object);
            behaviours.push_back(behaviour);
            // Five execution orders, as a project with a few ordered scripts has.
            manager.AddBehaviour(behaviour->m_Node, (i % 5) * 10 - 20);
        }
        // Empties the pending lists now, so the first timed update finds all nodes in the running
        // lists.
        manager.IntegrateLists();
    }
    ~Population()
    {
        // Runs before the members are destroyed, so each node unlinks while the manager's list
        // heads still exist.
        for (CountingBehaviour* behaviour : behaviours)
            DestructAndFreeObject(behaviour);
    }

    BehaviourManager manager;
    std::vector<CountingBehaviour*> behaviours;
};

Population& GetPopulation()
{
    // Built on first use and shared, so both benchmarks call the same objects.
    static Population population;
    return population;
}

void BM_BehaviourManagerUpdate(benchmark::State& state)
{
    Population& population = GetPopulation();
    for (auto _ : state)
        population.manager.Update();
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_BehaviourManagerUpdate);

void BM_PlainVirtualLoop(benchmark::State& state)
{
    Population& population = GetPopulation();
    // Calls in creation order, while the manager groups the same objects by execution order.
    std::vector<Behaviour*> plain(population.behaviours.begin(), population.behaviours.end());
    for (auto _ : state)
    {
        for (Behaviour* behaviour : plain)
            behaviour->Update();
        // Makes the compiler assume that memory is read and written here, so it cannot merge the
        // counter increments of several iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBehaviourCount);
}
BENCHMARK(BM_PlainVirtualLoop);
} // namespace

BENCHMARK_MAIN();
