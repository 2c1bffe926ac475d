// The engine API's managed members against their plain peers, each pair in
// one run:
// - Mesh.SetVertices of a 10,000-element list through the list path (count,
//   backing array, access check, channel body) against a memcpy into the fake
//   mesh;
// - adding and removing a canvas will-render handler on 4 threads through the
//   event's compare-and-swap loop against a mutex-guarded std::vector;
// - Material.SetFloat by property name against by property id.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "tarvic-program.h"
#include "tools/TestSupport/ServiceFakes/FakeMeshServices.h"

namespace
{
// Both vertex benchmarks use this count, for the data and for the items processed. At three floats
// a vertex it comes to 120,000 bytes an iteration.
constexpr int kWrapperBenchVertexCount = 10000;

// Stands in for the shader services in both material benchmarks. Its bodies do next to nothing, so
// what is timed is the path from the managed member down to the service call.
class WrapperBenchShaders : public ShaderServices
{
public:
    // Any name maps to 70, the ID that MaterialSetFloatById passes directly, so both runs set the
    // same property and differ only in how they come by its ID.
    int32_t ShaderPropertyNameToID(ScriptingStringPtr) override { return 70; }
    void MaterialSetFloat(Material&, int32_t, float value) override { last = value; }

    // Holds the value of the latest set. The loops read it after each call, which keeps the store
    // from being dropped as unused.
    float last = 0.0f;
};

// ---- Mesh vertices ------------------------------------------------------------------------

void SetVerticesThroughList(benchmark::State& state)
{
    // The fake lives on this function's stack while the global service pointer refers to it, so
    // the pointer has to be reset before the function returns.
    FakeMeshServices meshes;
    SetMeshServices(&meshes);
    Object* mesh = Object::AllocateAndAssignInstanceID(ProduceObject<::Mesh>(MemLabel::BaseObject, kCreateObjectDefault));
    auto* wrapper = reinterpret_cast<KorvaEngine_Mesh*>(ScriptingWrapperFor(mesh));
    // The list is built once, before the loop. Each iteration uploads the same 10,000 elements,
    // and the cost of filling the list is not timed.
    auto* list = Fixtures_Wrappers_Counter_NewVertexList(kWrapperBenchVertexCount, nullptr);
    for (auto _ : state)
    {
        KorvaEngine_Mesh_SetVertices(wrapper, list, nullptr);
        // The pointer is passed out and memory is then declared clobbered, so the compiler has to
        // treat the bytes written as read by someone. The memcpy peer does the same.
        benchmark::DoNotOptimize(meshes.channels[0].bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWrapperBenchVertexCount);
    // The mesh is destroyed while the fake is still installed; only then is the service pointer
    // cleared, before the fake goes out of scope.
    DestroySingleObject(mesh);
    SetMeshServices(nullptr);
}
BENCHMARK(SetVerticesThroughList);

void SetVerticesMemcpy(benchmark::State& state)
{
    FakeMeshServices meshes;
    std::vector<char>& stored = meshes.channels[0].bytes;
    // The target gets its full size before the loop, so the peer times the copy alone and no
    // allocation, and memcpy never writes past the end.
    stored.resize(kWrapperBenchVertexCount * sizeof(Vector3f));
    std::vector<Vector3f> positions(kWrapperBenchVertexCount);
    for (auto _ : state)
    {
        std::memcpy(stored.data(), positions.data(), positions.size() * sizeof(Vector3f));
        benchmark::DoNotOptimize(stored.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWrapperBenchVertexCount);
}
BENCHMARK(SetVerticesMemcpy);

// ---- Canvas handlers on 4 threads ---------------------------------------------------------

void CanvasHandlerAddRemoveCas(benchmark::State& state)
{
    // Threads(4) runs this body on four threads at once, so each one attaches itself to the
    // scripting domain before it creates or passes a managed object, and stays attached until the
    // body ends.
    ScopedThreadAttach attach(scripting_domain_get());
    KorvaEngine_Canvas_WillRenderCanvases* handler = Fixtures_Wrappers_Counter_NewCanvasHandler(false, nullptr);
    for (auto _ : state)
    {
        // Each thread adds and then removes its own handler, so the event is left as it was found
        // and its list does not grow with the number of iterations.
        KorvaEngine_Canvas_add_willRenderCanvases(handler, nullptr);
        KorvaEngine_Canvas_remove_willRenderCanvases(handler, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
// Real time is used because the threads compete for one event: time spent waiting would be missing
// from CPU time. The mutex peer is set up the same way.
BENCHMARK(CanvasHandlerAddRemoveCas)->Threads(4)->UseRealTime();

// Guards s_WrapperBenchHandlers, which the four threads share. The lock is held for each push and
// for each search with its erase.
std::mutex s_WrapperBenchHandlersLock;
std::vector<const void*> s_WrapperBenchHandlers;

void CanvasHandlerAddRemoveMutex(benchmark::State& state)
{
    // Only the address counts, the value is never read. Each thread has its own marker on its own
    // stack, so the four addresses differ and no thread removes another's entry.
    const int marker = 0;
    for (auto _ : state)
    {
        {
            std::lock_guard<std::mutex> lock(s_WrapperBenchHandlersLock);
            s_WrapperBenchHandlers.push_back(&marker);
        }
        {
            // The lock is taken anew instead of being held across both steps, so other threads can
            // get in between, as they can between an event's add and its remove.
            std::lock_guard<std::mutex> lock(s_WrapperBenchHandlersLock);
            const auto last = std::find(s_WrapperBenchHandlers.rbegin(), s_WrapperBenchHandlers.rend(), &marker);
            // A reverse iterator's base() is one past its element, hence the std::next. In [A, B,
            // C] with last at B, last.base() is C, while std::next(last).base() is B, the one to
            // erase.
            if (last != s_WrapperBenchHandlers.rend())
                s_WrapperBenchHandlers.erase(std::next(last).base());
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(CanvasHandlerAddRemoveMutex)->Threads(4)->UseRealTime();

// ---- Material floats ----------------------------------------------------------------------

void MaterialSetFloatByName(benchmark::State& state)
{
    WrapperBenchShaders shaders;
    SetShaderServices(&shaders);
    Object* material = Object::AllocateAndAssignInstanceID(ProduceObject<::Material>(MemLabel::BaseObject, kCreateObjectDefault));
    auto* wrapper = reinterpret_cast<KorvaEngine_Material*>(ScriptingWrapperFor(material));
    // The managed string is made once, so the loop times the set by name and not the creation of
    // the string.
    auto* name = reinterpret_cast<System_String*>(scripting_string_new_wrapper("_Alpha"));
    float value = 0.0f;
    for (auto _ : state)
    {
        KorvaEngine_Material_SetFloat_String_Single(wrapper, name, value, nullptr);
        value += 1.0f;
        benchmark::DoNotOptimize(shaders.last);
    }
    DestroySingleObject(material);
    SetShaderServices(nullptr);
}
BENCHMARK(MaterialSetFloatByName);

void MaterialSetFloatById(benchmark::State& state)
{
    WrapperBenchShaders shaders;
    SetShaderServices(&shaders);
    Object* material = Object::AllocateAndAssignInstanceID(ProduceObject<::Material>(MemLabel::BaseObject, kCreateObjectDefault));
    auto* wrapper = reinterpret_cast<KorvaEngine_Material*>(ScriptingWrapperFor(material));
    float value = 0.0f;
    for (auto _ : state)
    {
        // 70 is the ID the stub returns for a name, so this run ends in the same service call as
        // the one by name.
        KorvaEngine_Material_SetFloat_Int32_Single(wrapper, 70, value, nullptr);
        value += 1.0f;
        benchmark::DoNotOptimize(shaders.last);
    }
    DestroySingleObject(material);
    SetShaderServices(nullptr);
}
BENCHMARK(MaterialSetFloatById);
} // namespace

// Each benchmark that needs a service fake installs and removes it itself, so main only has to
// parse the flags and keep scripting up during the runs.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "BehaviourFixtures.dll"}, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
