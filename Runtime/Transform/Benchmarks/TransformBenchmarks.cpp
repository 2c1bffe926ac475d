// World-position reads down a chain and reparenting inside a large tree, each
// beside a baseline measured in the same run: the full matrix walk for the read,
// a notifying local write for the reparenting.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

namespace
{
// The object model for the whole run; the benchmarks' objects live in it.
struct ObjectModel
{
    ObjectModel() { StartObjectModelForTests(); }
    ~ObjectModel() { StopObjectModelForTests(); }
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
} // namespace

BENCHMARK_MAIN();
