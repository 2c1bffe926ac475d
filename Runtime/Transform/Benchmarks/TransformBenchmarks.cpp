// Transform costs, each beside a baseline measured in the same run:
// - world-position reads down a chain against the full matrix walk;
// - reparenting inside a large tree against a notifying local write;
// - one frame of 1,000 behaviours, each moving its own root transform in its
//   Update (GetLocalPosition, then SetLocalPosition), and the same calls as a
//   plain loop over the 1,000 transforms, both against that loop over a plain
//   array of positions written through the same change marks (compare, store,
//   the slot's system bits, the hierarchy's changed systems);
// - making 100,000 game objects with a transform.
// The process starts the memory manager as the player's start-up does, so the
// objects and hierarchies come from the engine's own allocators.
//
// Targets on this kind of machine: the behaviours' frame at most 30 us, the
// plain loop at most 20 us, the 100,000 game objects at most 0.3 s.
// Three processes pinned to one core of the busy 15-core machine (`taskset -c 7
// TransformBenchmarks --benchmark_repetitions=5
// --benchmark_enable_random_interleaving=true`, a release build beside it on
// three other cores), the medians of each, min / median / max: behaviours
// 32.5 / 33.0 / 33.3 us, plain loop 21.5 / 23.2 / 24.0 us, plain array
// 7.29 / 7.78 / 7.79 us, so 4.2 / 4.2 / 4.6 and 3.0 / 3.0 / 3.3 times the
// array; 100,000 game objects 217 / 312 / 369 ms. On the same core with the
// machine quieter: behaviours 24.7 to 29.3 us, the loop 18.5 to 21.5 us. The
// loop's time is mostly the four lines of each root's hierarchy and the
// transform's own line coming from beyond the first-level cache.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Behaviours/BehaviourListNode.h"
#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/GameObjectTestSupport.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

namespace
{
constexpr int kMovers = 1000;
constexpr int kManyGameObjects = 100000;

// A native behaviour that moves its transform a step each frame, holding the
// transform as a script holds its cached `transform`.
class MovingBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(MovingBehaviour, Behaviour)

public:
    static constexpr int32_t kClassID = 1200;

    MovingBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}
    void Update() override;

    Transform* m_Transform = nullptr;
    Vector3f m_Step{0.25f, -0.5f, 0.125f};
    BehaviourListNode m_Node;

protected:
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { m_Node.Unlink(); }
};
KORVA_IMPLEMENT_OBJECT_CLASS(MovingBehaviour)

// Out of line, as a script's Update is.
__attribute__((noinline)) void MovingBehaviour::Update()
{
    m_Transform->SetLocalPosition(m_Transform->GetLocalPosition() + m_Step);
}

// The object model for the whole run, with the behaviour classes besides the
// game-object ones; the benchmarks' objects live in it.
struct ObjectModel
{
    ObjectModel()
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                RegisterGameObjectClassesForTests(registry);
                RegisterClassForTest<Behaviour, true>(registry, Behaviour::kClassID, "Behaviour", true);
                RegisterClassForTest<MovingBehaviour>(registry, MovingBehaviour::kClassID, "MovingBehaviour");
            });
    }
    ~ObjectModel() { RunObjectModelShutdown(); }
};

ObjectModel& GetObjectModel()
{
    static ObjectModel s_Model;
    return s_Model;
}

// A chain of depth + 1 transforms; returns the deepest.
Transform& MakeChain(TestObjects& objects, int depth)
{
    Transform* parent = objects.MakeGameObject("root").QueryTransform();
    parent->SetLocalTRS({1, 2, 3}, Quaternionf(0, 0.6f, 0, 0.8f), {1.5f, 1.5f, 1.5f});
    for (int i = 0; i < depth; ++i)
    {
        Transform* child = objects.MakeGameObject("link").QueryTransform();
        child->SetParent(parent, Transform::kLocalPositionStays);
        child->SetLocalTRS({0.5f, -1, 2}, Quaternionf(0.28f, 0, 0, 0.96f), {1.1f, 1.1f, 1.1f});
        parent = child;
    }
    return *parent;
}

void BM_GetPositionDepth10(benchmark::State& state)
{
    GetObjectModel();
    TestObjects objects;
    Transform& leaf = MakeChain(objects, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(leaf.GetPosition());
}
BENCHMARK(BM_GetPositionDepth10);

void BM_GetLocalToWorldMatrixDepth10(benchmark::State& state)
{
    GetObjectModel();
    TestObjects objects;
    Transform& leaf = MakeChain(objects, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(leaf.GetLocalToWorldMatrix());
}
BENCHMARK(BM_GetLocalToWorldMatrixDepth10);

// A random tree of 1,000 transforms under one root, and a mover with a subtree of
// the given size that goes back and forth between two fathers of the tree.
struct Tree
{
    explicit Tree(TestObjects& objects, int subtreeSize)
    {
        std::mt19937 random(7);
        nodes.push_back(objects.MakeGameObject("root").QueryTransform());
        for (int i = 1; i < 1000; ++i)
        {
            Transform* node = objects.MakeGameObject("node").QueryTransform();
            node->SetParent(nodes[random() % nodes.size()], Transform::kLocalPositionStays);
            nodes.push_back(node);
        }
        mover = objects.MakeGameObject("mover").QueryTransform();
        Transform* last = mover;
        for (int i = 1; i < subtreeSize; ++i)
        {
            Transform* node = objects.MakeGameObject("moved").QueryTransform();
            node->SetParent(i % 4 == 0 ? mover : last, Transform::kLocalPositionStays);
            last = node;
        }
        mover->SetParent(nodes[17], Transform::kLocalPositionStays);
    }
    std::vector<Transform*> nodes;
    Transform* mover = nullptr;
};

void BM_SetParentIn1000Tree(benchmark::State& state)
{
    GetObjectModel();
    TestObjects objects;
    Tree tree(objects, static_cast<int>(state.range(0)));
    Transform* fathers[2] = {tree.nodes[500], tree.nodes[17]};
    int next = 0;
    for (auto _ : state)
    {
        tree.mover->SetParent(fathers[next], Transform::kWorldPositionStays);
        next ^= 1;
    }
}
BENCHMARK(BM_SetParentIn1000Tree)->Arg(1)->Arg(32);

void BM_SetLocalPositionIn1000Tree(benchmark::State& state)
{
    GetObjectModel();
    TestObjects objects;
    Tree tree(objects, static_cast<int>(state.range(0)));
    float x = 0.0f;
    for (auto _ : state)
    {
        x += 1.0f;
        tree.mover->SetLocalPosition({x, 0, 0});
    }
}
BENCHMARK(BM_SetLocalPositionIn1000Tree)->Arg(1)->Arg(32);

// 1,000 game objects, each a root with a moving behaviour, made one after the
// other as a scene's objects are.
struct Movers
{
    explicit Movers(TestObjects& objects)
    {
        for (int i = 0; i < kMovers; ++i)
        {
            GameObject& gameObject = objects.MakeGameObject("mover", false);
            auto& mover = objects.AddComponent<MovingBehaviour>(gameObject);
            mover.m_Transform = gameObject.QueryTransform();
            mover.m_Transform->SetLocalPosition({static_cast<float>(i), 0, 0});
            behaviours.push_back(&mover);
            gameObject.Activate();
        }
        // The first frame integrates the new behaviours; the measured ones only
        // update.
        GetBehaviourManager().Update();
    }
    std::vector<MovingBehaviour*> behaviours;
};

void BM_MovingBehaviours1000(benchmark::State& state)
{
    GetObjectModel();
    TestObjects objects;
    Movers movers(objects);
    for (auto _ : state)
        GetBehaviourManager().Update();
    state.SetItemsProcessed(state.iterations() * kMovers);
}
BENCHMARK(BM_MovingBehaviours1000)->Unit(benchmark::kMicrosecond);

void BM_MoveLoop1000Transforms(benchmark::State& state)
{
    GetObjectModel();
    TestObjects objects;
    Movers movers(objects);
    std::vector<Transform*> transforms;
    for (MovingBehaviour* mover : movers.behaviours)
        transforms.push_back(mover->m_Transform);
    const Vector3f step = movers.behaviours[0]->m_Step;
    for (auto _ : state)
    {
        for (Transform* transform : transforms)
            transform->SetLocalPosition(transform->GetLocalPosition() + step);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMovers);
}
BENCHMARK(BM_MoveLoop1000Transforms)->Unit(benchmark::kMicrosecond);

// The floor of both: positions in one plain array, each write compared, stored
// and marked for the interested systems as a slot's is.
void BM_MoveLoop1000PlainPositions(benchmark::State& state)
{
    struct alignas(16) PlainPosition
    {
        Vector3f position;
        float w;
    };
    std::vector<PlainPosition> positions(kMovers);
    std::vector<uint32_t> systemChanged(kMovers, 0);
    std::vector<uint32_t> systemInterested(kMovers, 1);
    for (int i = 0; i < kMovers; ++i)
        positions[i].position = Vector3f(static_cast<float>(i), 0, 0);
    uint32_t positionMask = 1;
    benchmark::DoNotOptimize(positionMask);
    uint32_t changedSystems = 0;
    const Vector3f step(0.25f, -0.5f, 0.125f);
    for (auto _ : state)
    {
        for (int i = 0; i < kMovers; ++i)
        {
            const Vector3f moved = positions[i].position + step;
            if (positions[i].position == moved)
                continue;
            positions[i].position = moved;
            const uint32_t marked = positionMask & systemInterested[i];
            systemChanged[i] |= marked;
            changedSystems |= marked;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(changedSystems);
    state.SetItemsProcessed(state.iterations() * kMovers);
}
BENCHMARK(BM_MoveLoop1000PlainPositions)->Unit(benchmark::kMicrosecond);

// Made as code makes them: a game object, its transform attached and awoken,
// then activated. Destroying them is not measured.
void BM_Make100000GameObjects(benchmark::State& state)
{
    GetObjectModel();
    std::vector<Object*> made;
    made.reserve(2 * kManyGameObjects);
    for (auto _ : state)
    {
        for (int i = 0; i < kManyGameObjects; ++i)
        {
            auto* gameObject = static_cast<GameObject*>(
                CreateObjectFromClassRecord(&GameObject::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
            gameObject->ResetToDefaults();
            gameObject->SetName("object");
            gameObject->AwakeAfterLoad(kInstantiateOrCreateFromCode);
            auto* transform = static_cast<Transform*>(
                CreateObjectFromClassRecord(&Transform::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
            transform->ResetToDefaults();
            gameObject->AddComponentInternal(*transform);
            transform->ResetAndNotify();
            transform->AwakeAfterLoad(kInstantiateOrCreateFromCode);
            gameObject->Activate();
            made.push_back(gameObject);
            made.push_back(transform);
        }
        state.PauseTiming();
        DestroyTellingGameObjectsFirst(made);
        made.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kManyGameObjects);
}
BENCHMARK(BM_Make100000GameObjects)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    // The player's start-up: the memory manager creates its allocators.
    Thread::InitMainThreadID();
    GetMemoryManager().ThreadInitialize(MemoryManager::kMainThreadTempAllocatorSize);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
