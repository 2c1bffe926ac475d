// The scene components' costs, each beside a baseline measured in the same
// run: the fake 2D step over 300 static trigger boxes and one moving body
// against a plain loop over the same boxes' bounds, and reading 1,000 box
// collider records against reading 1,000 transform records.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/PlayerFakes/PlayerFakes.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
constexpr int kStaticBoxes = 300;
constexpr int kRecords = 1000;

struct EngineForBenchmarks
{
    EngineForBenchmarks() { InitializeEngineClasses(); }
    ~EngineForBenchmarks() { CleanupEngineClasses(); }
};

void StartEngine()
{
    static EngineForBenchmarks s_Engine;
    SetPlayerFakeOutput([](const std::string&) {});
}

// 300 trigger boxes on a grid and a kinematic body among them.
struct TriggerField
{
    TriggerField()
    {
        for (int i = 0; i < kStaticBoxes; ++i)
        {
            GameObject* box = CreateGameObjectWithComponents("Box", "Transform", "BoxCollider2D", nullptr);
            box->GetTransform().SetPosition(Vector3f(static_cast<float>(i % 20), static_cast<float>(i / 20), 0.0f));
            BoxCollider2D& collider = *static_cast<BoxCollider2D*>(box->QueryComponentByType(BoxCollider2D::GetClassRecordStatic()));
            collider.SetIsTrigger(true);
            collider.SetSize(Vector2f(0.5f, 0.5f));
            made.push_back(box);
        }
        mover = CreateGameObjectWithComponents("Mover", "Transform", "Rigidbody2D", "BoxCollider2D", nullptr);
        body = static_cast<Rigidbody2D*>(mover->QueryComponentByType(Rigidbody2D::GetClassRecordStatic()));
        body->SetBodyType(Rigidbody2D::kKinematic);
        made.push_back(mover);
    }
    ~TriggerField()
    {
        for (GameObject* gameObject : made)
            DestroyObjectHighLevel(gameObject);
    }

    std::vector<GameObject*> made;
    GameObject* mover = nullptr;
    Rigidbody2D* body = nullptr;
};

void BM_FakePhysics2DStep300Triggers(benchmark::State& state)
{
    StartEngine();
    TriggerField field;
    FakePhysics2DPage page;
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x >= 20.0f ? 0.0f : x + 0.25f;
        page.MovePosition(*field.body, Vector2f(x, 7.0f));
        page.Step();
    }
}
BENCHMARK(BM_FakePhysics2DStep300Triggers);

// The same boxes as bounds in an array, every pair tested as the step tests them.
void BM_PlainLoopOverThe301Boxes(benchmark::State& state)
{
    struct Bounds
    {
        float minX, minY, maxX, maxY;
    };
    std::vector<Bounds> boxes;
    for (int i = 0; i < kStaticBoxes; ++i)
    {
        const float cx = static_cast<float>(i % 20);
        const float cy = static_cast<float>(i / 20);
        boxes.push_back({cx - 0.25f, cy - 0.25f, cx + 0.25f, cy + 0.25f});
    }
    boxes.push_back({0, 0, 0, 0});
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x >= 20.0f ? 0.0f : x + 0.25f;
        boxes.back() = {x - 0.5f, 6.5f, x + 0.5f, 7.5f};
        int overlapping = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            for (size_t k = i + 1; k < boxes.size(); ++k)
            {
                const Bounds& a = boxes[i];
                const Bounds& b = boxes[k];
                overlapping += (a.minX < b.maxX && b.minX < a.maxX && a.minY < b.maxY && b.minY < a.maxY) ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(overlapping);
    }
}
BENCHMARK(BM_PlainLoopOverThe301Boxes);

// kRecords records of the class written one after the other, read back into
// as many objects.
template <class T> void ReadRecords(benchmark::State& state, const ClassRecord& record)
{
    StartEngine();
    std::vector<T*> objects;
    for (int i = 0; i < kRecords; ++i)
        objects.push_back(static_cast<T*>(CreateObjectFromClassRecord(&record, 0, MemLabel::BaseObject, kCreateObjectDefault)));
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    {
        StreamWriteTransfer transfer;
        transfer.SetFlagsAndTarget(kTransferSkipGameObjectReference, StreamWriteTransfer::kUnknownTarget);
        transfer.GetCachedWriter().InitWrite(memory);
        for (T* object : objects)
            object->Transfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
    }
    for (auto _ : state)
    {
        MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
        StreamReadTransfer transfer;
        transfer.SetFlags(kTransferSkipGameObjectReference);
        transfer.GetCachedReader().InitRead(source, 0, memory.GetFileLength());
        for (T* object : objects)
            object->Transfer(transfer);
        benchmark::DoNotOptimize(transfer.GetCachedReader().End());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    for (T* object : objects)
        DestroySingleObject(object);
}

void BM_Read1000BoxCollider2DRecords(benchmark::State& state)
{
    StartEngine();
    ReadRecords<BoxCollider2D>(state, BoxCollider2D::GetClassRecordStatic());
}
BENCHMARK(BM_Read1000BoxCollider2DRecords);

void BM_Read1000TransformRecords(benchmark::State& state)
{
    StartEngine();
    ReadRecords<Transform>(state, Transform::GetClassRecordStatic());
}
BENCHMARK(BM_Read1000TransformRecords);
} // namespace

BENCHMARK_MAIN();
