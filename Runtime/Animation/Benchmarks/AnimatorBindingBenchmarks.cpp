// The binding cache's hot paths against their plain peers, measured in one run:
// - binding 1,000 float curves to component fields through the class tables,
//   against a linear search of a freshly generated type tree per curve;
// - WriteFloatBindings of 1,000 curves, against direct float stores in a loop.
// One release run, 9 interleaved repetitions (min / median / max ratio, load
// 17 to 21 on 15 processors): the tables 0.0051 / 0.0054 / 0.0072 of the
// search; the write-back of unchanged values 1.28 / 1.73 / 1.89 of the stores
// (a 40-byte record, a slot and a kind test per curve against an 8-byte
// pointer; the plain float path falls through the loop, 0.55 / 0.83 / 0.96 of
// the time of the loop that branched out for it); of changed values
// 198 / 213 / 314, each of the 100 cameras being told once through
// AwakeAfterLoad. The stores' own time moves by a third with where their loop
// lands in the program.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/AnimationBindingCache.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorBindings.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vorbelt/ValueArray.h"
#include "tools/TestSupport/VorbeltWriter.h"

namespace
{
constexpr int32_t kCurveCount = 1000;
constexpr int32_t kTargetCount = 100;
constexpr int32_t kCameraClassID = 20;
const char* const kFields[] = {
    "m_BackGroundColor.r", "m_BackGroundColor.g", "m_BackGroundColor.b", "m_BackGroundColor.a", "m_Depth",
    "near clip plane",     "far clip plane",      "field of view",       "orthographic size",   "m_StereoConvergence"};
constexpr int32_t kFieldCount = static_cast<int32_t>(sizeof(kFields) / sizeof(kFields[0]));

uint32_t Crc(const char* text)
{
    return CRC32End(UpdateCRC32(CRC32Begin(), text, std::strlen(text)));
}

// A root with 100 children that each hold a camera, and 1,000 curves spread
// over them, ten fields each.
struct Scene
{
    GameObject* root = nullptr;
    std::vector<GenericBinding> bindings;

    Scene()
    {
        root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
        std::vector<uint32_t> paths;
        for (int32_t i = 0; i < kTargetCount; ++i)
        {
            const std::string name = "Target" + std::to_string(i);
            GameObject* target = CreateGameObjectWithComponents(name.c_str(), "Transform", "Camera", nullptr);
            target->GetTransform().SetParent(&root->GetTransform());
            paths.push_back(Crc(name.c_str()));
        }
        for (int32_t i = 0; i < kCurveCount; ++i)
        {
            GenericBinding binding{};
            binding.path = paths[static_cast<size_t>(i / kFieldCount)];
            binding.attribute = Crc(kFields[i % kFieldCount]);
            binding.classID = kCameraClassID;
            bindings.push_back(binding);
        }
    }
    ~Scene() { DestroyObjectHighLevel(root, true); }
};

Scene* s_Scene = nullptr;

Transform* FindTarget(const dynamic_array<VisitedTransform>& visited, uint32_t path)
{
    for (const VisitedTransform& entry : visited)
        if (entry.path == path)
            return entry.transform;
    return nullptr;
}

void BindThroughTables(benchmark::State& state)
{
    dynamic_array<VisitedTransform> visited(MemLabel::TempAlloc);
    WalkTransformHierarchy(s_Scene->root->GetTransform(), CRC32Begin(), visited);
    std::vector<BoundCurve> bound(kCurveCount);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kCurveCount; ++i)
        {
            const GenericBinding& binding = s_Scene->bindings[static_cast<size_t>(i)];
            BindFloatCurve(*GetAnimationBindingCache(), binding, *FindTarget(visited, binding.path), bound[static_cast<size_t>(i)]);
        }
        benchmark::DoNotOptimize(bound.data());
    }
}

// The same bindings without tables: each curve generates its component's tree
// and walks it for the dotted path.
void BindByTypeTreeSearch(benchmark::State& state)
{
    dynamic_array<VisitedTransform> visited(MemLabel::TempAlloc);
    WalkTransformHierarchy(s_Scene->root->GetTransform(), CRC32Begin(), visited);
    std::vector<void*> bound(kCurveCount);
    const ClassRecord* camera = FindClassByClassID(kCameraClassID);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kCurveCount; ++i)
        {
            const GenericBinding& binding = s_Scene->bindings[static_cast<size_t>(i)];
            Korva::Component* component = FindTarget(visited, binding.path)->GetGameObject().QueryComponentByType(*camera);
            TypeTree tree(MemLabel::TypeTree);
            FindObjectTransferFunctions(component->GetClassRecord())->generateTypeTree(*component, tree, 0);
            std::vector<uint32_t> states(tree.GetNodeCount(), CRC32Begin());
            void* found = nullptr;
            for (uint32_t n = 1; n < tree.GetNodeCount() && found == nullptr; ++n)
            {
                // The parent is the nearest earlier node one level up.
                uint32_t parent = n - 1;
                while (tree.GetNode(parent).m_Level >= tree.GetNode(n).m_Level)
                    --parent;
                uint32_t crc = parent == 0 ? CRC32Begin() : UpdateCRC32(states[parent], ".", 1);
                const char* name = tree.GetString(tree.GetNode(n).m_NameStrOffset);
                crc = UpdateCRC32(crc, name, std::strlen(name));
                states[n] = crc;
                if (CRC32End(crc) == binding.attribute && tree.GetDataOffset(n) >= 0)
                    found = reinterpret_cast<uint8_t*>(component) + tree.GetDataOffset(n);
            }
            bound[static_cast<size_t>(i)] = found;
        }
        benchmark::DoNotOptimize(bound.data());
    }
}

struct WriteFixture
{
    vorbelt::memory::VorbeltAllocator allocator{MemLabel::Animation};
    vorbelt_test::VorbeltBlob blob;
    AnimationClip clip{MemLabel::BaseObject, kCreateObjectDefault};
    AnimationSetBindings* set = nullptr;
    AnimatorGenericBindings* bindings = nullptr;
    vorbelt::ValueArray* values = nullptr;

    WriteFixture()
    {
        vorbelt_test::ClipDescription description;
        description.denseCurveCount = kCurveCount;
        description.denseFrameCount = 1;
        description.denseSamples.assign(kCurveCount, 0.0f);
        blob = vorbelt_test::WriteClip(description);
        dynamic_array<GenericBinding> list(MemLabel::Animation);
        for (const GenericBinding& binding : s_Scene->bindings)
            list.push_back(binding);
        clip.SetRuntimeClip(&blob.Root<vorbelt::ClipConstant>(), blob.bytes.size(), std::move(list));
        dynamic_array<AnimationClip*> clips(MemLabel::TempAlloc);
        clips.push_back(&clip);
        set = CreateAnimationSetBindings(clips, allocator);
        bindings = CreateGenericBindings(s_Scene->root->GetTransform(), *set, true, allocator);
        values = vorbelt::CreateValueArray(*bindings->memory->layout, allocator);
    }
    // The frame's values: every float curve gets the same one.
    float* Fill(float value)
    {
        float* floats = values->m_FloatValues.Get();
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
            floats[i] = value;
        return floats;
    }
    ~WriteFixture()
    {
        vorbelt::DestroyValueArray(values, allocator);
        DestroyGenericBindings(bindings, allocator);
        DestroyAnimationSetBindings(set, allocator);
    }
};

// Values that change every frame, so every store is a change; AwakeAfterLoad is
// then called once per camera, as the write-back does.
void WriteFloatBindingsOf1000(benchmark::State& state)
{
    WriteFixture fixture;
    float frame = 0.0f;
    for (auto _ : state)
    {
        frame += 1.0f;
        fixture.Fill(frame);
        WriteFloatBindings(*fixture.bindings, *fixture.values);
    }
}

void DirectFloatStores(benchmark::State& state)
{
    WriteFixture fixture;
    std::vector<float*> targets;
    for (uint64_t i = 0; i < fixture.bindings->floatCount; ++i)
        targets.push_back(static_cast<float*>(fixture.bindings->floats[i].targetPtr));
    float frame = 0.0f;
    for (auto _ : state)
    {
        frame += 1.0f;
        const float* floats = fixture.Fill(frame);
        for (size_t i = 0; i < targets.size(); ++i)
            *targets[i] = floats[i];
        benchmark::ClobberMemory();
    }
}

// Values that stay, so no target is notified: the per-curve cost alone.
void WriteUnchangedFloatBindingsOf1000(benchmark::State& state)
{
    WriteFixture fixture;
    fixture.Fill(1.0f);
    WriteFloatBindings(*fixture.bindings, *fixture.values);
    for (auto _ : state)
    {
        WriteFloatBindings(*fixture.bindings, *fixture.values);
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BindThroughTables);
BENCHMARK(BindByTypeTreeSearch);
BENCHMARK(WriteFloatBindingsOf1000);
BENCHMARK(DirectFloatStores);
BENCHMARK(WriteUnchangedFloatBindingsOf1000);
} // namespace

int main(int argc, char** argv)
{
    InstallEngineModules();
    InitializeEngineClasses();
    {
        Scene scene;
        s_Scene = &scene;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        s_Scene = nullptr;
    }
    CleanupEngineClasses();
    RemoveEngineModules();
    return 0;
}
