// The UI graphics against their peers in one run: 10,000 removals in a
// random order from an indexed set against List<T>.Remove of the same items;
// lists from the list pool against new lists left to the collector (both
// sides of these pairs make the same by-name calls); one registry pass
// rebuilding 1,000 dirty quads into their canvas renderers against a script's
// loop that builds the same quads with the mesh's list setters and hands each
// to its renderer.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "Converted/KorvaEngine.UI/Benchmarks/UIBenchmarkMain.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Image.h"
#include "Runtime/Mono/Benchmarks/Common/BenchmarkScripting.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// The number of items in the set and list benchmarks, used for the fill, the removals and the
// reported item count alike.
constexpr int kUIBenchItems = 10000;
constexpr int kUIBenchLists = 1000;

using ui_graphics::Call;

// The items, also held by a managed array: the collector does not scan the
// vector, and between the removals and the next adds nothing else holds them.
struct UIBenchItemSet
{
    TarvicArray* keep = nullptr;
    std::vector<void*> items;
};

UIBenchItemSet UIBenchItems()
{
    UIBenchItemSet set;
    set.keep = tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.stringClass, kUIBenchItems);
    // Each string is stored in the managed array first and copied to the vector from there, so the
    // strings made so far stay reachable when a later allocation triggers a collection.
    auto** slots = reinterpret_cast<void**>(tarvic::vm::Array::GetFirstElementAddress(set.keep));
    for (int i = 0; i < kUIBenchItems; ++i)
    {
        slots[i] = tarvic::vm::String::New(std::to_string(i).c_str());
        set.items.push_back(slots[i]);
    }
    return set;
}

std::vector<void*> UIBenchRemovalOrder(const std::vector<void*>& items)
{
    std::vector<void*> order = items;
    // The generator is seeded with a constant, so the set and the list are given the same removal
    // order and repeated runs can be compared.
    std::shuffle(order.begin(), order.end(), std::mt19937(1234));
    return order;
}

void IndexedSetRemovesInRandomOrder(benchmark::State& state)
{
    UIBenchItemSet held = UIBenchItems();
    const std::vector<void*>& items = held.items;
    const std::vector<void*> order = UIBenchRemovalOrder(items);
    auto* set = UIFixtures_SetProbe_NewSet(nullptr);
    // The class is taken from a live instance, which gives the generic type already closed over
    // its item type, ready for the calls by name.
    TarvicClass* setClass = reinterpret_cast<TarvicObject*>(set)->klass;
    for (auto _ : state)
    {
        // Refilling is kept out of the timing. The removal order is a permutation of the items, so
        // each round ends with an empty set and the next fill adds all 10,000 again.
        state.PauseTiming();
        for (void* item : items)
            Call<bool>(setClass, "AddUnique", 1, set, item);
        state.ResumeTiming();
        for (void* item : order)
            Call<bool>(setClass, "Remove", 1, set, item);
    }
    // This use after the loop keeps the array's pointer live through all rounds; without it the
    // compiler could drop the pointer, and the strings could be collected between a removal and
    // the next fill.
    benchmark::DoNotOptimize(held.keep);
    state.SetItemsProcessed(state.iterations() * kUIBenchItems);
}
BENCHMARK(IndexedSetRemovesInRandomOrder)->Unit(benchmark::kMillisecond);

void ListRemovesInRandomOrder(benchmark::State& state)
{
    UIBenchItemSet held = UIBenchItems();
    const std::vector<void*>& items = held.items;
    const std::vector<void*> order = UIBenchRemovalOrder(items);
    auto* set = UIFixtures_SetProbe_NewSet(nullptr);
    // The set is made only to reach its inner list: that object's class is the list type with the
    // same item type, so both benchmarks handle the same kind of item.
    TarvicClass* listClass = reinterpret_cast<TarvicObject*>(set->m_List)->klass;
    TarvicObject* list = tarvic::vm::Object::New(listClass);
    // The list is only allocated so far; its constructor must run before the first Add.
    Call<void>(listClass, ".ctor", 0, list);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (void* item : items)
            Call<void>(listClass, "Add", 1, list, item);
        state.ResumeTiming();
        // Remove searches from the front and then closes the gap, so it touches about every
        // element left. A round comes to 10,000 + 9,999 + ... + 1 = 50,005,000 elements, the
        // linear cost that the indexed set is measured against.
        for (void* item : order)
            Call<bool>(listClass, "Remove", 1, list, item);
    }
    benchmark::DoNotOptimize(held.keep);
    state.SetItemsProcessed(state.iterations() * kUIBenchItems);
}
BENCHMARK(ListRemovesInRandomOrder)->Unit(benchmark::kMillisecond);

// The rounds loop runs inside the fixture, so one native call covers 1,000 lists and its own cost
// hardly shows in the figure per list.
void ListPoolGetAndRelease(benchmark::State& state)
{
    for (auto _ : state)
        UIFixtures_SetProbe_PoolRounds(kUIBenchLists, nullptr);
    state.SetItemsProcessed(state.iterations() * kUIBenchLists);
}
BENCHMARK(ListPoolGetAndRelease);

// Takes the same number of rounds as the pool's benchmark and reports items the same way, so the
// two figures per list can be compared directly.
void NewListsForTheCollector(benchmark::State& state)
{
    for (auto _ : state)
        UIFixtures_SetProbe_NewListRounds(kUIBenchLists, nullptr);
    state.SetItemsProcessed(state.iterations() * kUIBenchLists);
}
BENCHMARK(NewListsForTheCollector);

constexpr int kUIBenchQuads = 1000;

// Finds a class through the loaded assembly's image, since this program's main keeps no script
// manager pointer. Assembly names are given here without the .dll ending.
TarvicClass* UIBenchClass(const char* assembly, const char* namespaze, const char* name)
{
    return tarvic::vm::Image::ClassFromName(tarvic::vm::Assembly::GetImage(tarvic::vm::Assembly::Load(assembly)), namespaze, name);
}

// An overlay canvas with 1,000 fixture quads of a few sizes, each rebuilt
// once so that its renderer and the worker mesh are set up.
class QuadCanvas
{
public:
    QuadCanvas()
    {
        auto* quadClass = reinterpret_cast<ScriptingClass*>(UIBenchClass("UIFixtures", "Test", "QuadGraphic"));
        m_Canvas = CreateGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
        for (int i = 0; i < kUIBenchQuads; ++i)
        {
            GameObject* holder = CreateGameObjectWithComponents("Quad", "RectTransform", "CanvasRenderer", nullptr);
            holder->GetTransform().SetParent(&m_Canvas->GetTransform());
            // Widths cycle through 8, 9, 10, 11 and 12 at a height of 6, so quad 7, for example,
            // is 10 by 6.
            static_cast<UI::RectTransform&>(holder->GetTransform()).SetSizeDelta(Vector2f(8.0f + float(i % 5), 6.0f));
            auto* graphic = static_cast<MonoBehaviour*>(AddComponentWithRequirements(*holder, MonoBehaviour::kClassID, quadClass, nullptr));
            m_Graphics.push_back(reinterpret_cast<KorvaEngine_UI_Graphic*>(graphic->GetInstance()));
        }
        // The result is dropped: the call is there so that the registry exists before the canvases
        // announce their rendering on the next line. Without it that first pass could go by with
        // nobody to rebuild the quads.
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(nullptr);
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
    }
    ~QuadCanvas() { DestroyObjectHighLevel(m_Canvas); }
    // The destructor destroys the canvas, so a second owner of the same pointer would destroy it
    // twice.
    QuadCanvas(const QuadCanvas&) = delete;
    QuadCanvas& operator=(const QuadCanvas&) = delete;

    const std::vector<KorvaEngine_UI_Graphic*>& Graphics() const { return m_Graphics; }

private:
    GameObject* m_Canvas = nullptr;
    std::vector<KorvaEngine_UI_Graphic*> m_Graphics;
};

void RegistryPassRebuildsDirtyQuads(benchmark::State& state)
{
    const QuadCanvas scene;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A pass leaves the graphics up to date, so they must be marked again before each one or
        // it would find nothing to rebuild. The marking itself is not timed.
        for (KorvaEngine_UI_Graphic* graphic : scene.Graphics())
            KorvaEngine_UI_Graphic_SetVerticesDirty(graphic, nullptr);
        state.ResumeTiming();
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kUIBenchQuads);
}
BENCHMARK(RegistryPassRebuildsDirtyQuads)->Unit(benchmark::kMicrosecond);

// The method of that name on the object's class, found once before the runs,
// as converted code has its callees' records at hand.
const TarvicMethodInfo* MethodOf(void* object, const char* name, int32_t arguments)
{
    return tarvic::vm::Class::GetMethodFromName(reinterpret_cast<TarvicObject*>(object)->klass, name, arguments);
}

// What a script does for the same quads: per graphic, its rectangle's
// corners in white with the default quad's uvs into four lists, the two
// triangles into a fifth, the lists onto one mesh, the mesh to the renderer.
void ScriptBuildsTheSameQuads(benchmark::State& state)
{
    const QuadCanvas scene;
    // The vertex helper serves only as a holder of ready typed lists; its own methods for building
    // quads are not used. Its constructor has to run before the lookups below, which read the
    // class of each list.
    auto* lists = reinterpret_cast<KorvaEngine_UI_VertexHelper*>(
        tarvic::vm::Object::New(UIBenchClass("KorvaEngine.UI", "KorvaEngine.UI", "VertexHelper")));
    KorvaEngine_UI_VertexHelper_ctor_0(lists, MethodOf(lists, ".ctor", 0));
    auto* mesh = reinterpret_cast<KorvaEngine_Mesh*>(tarvic::vm::Object::New(UIBenchClass("KorvaEngine", "KorvaEngine", "Mesh")));
    KorvaEngine_Mesh_ctor(mesh, MethodOf(mesh, ".ctor", 0));
    const TarvicMethodInfo* addPosition = MethodOf(lists->m_Positions, "Add", 1);
    const TarvicMethodInfo* clearPositions = MethodOf(lists->m_Positions, "Clear", 0);
    const TarvicMethodInfo* addColor = MethodOf(lists->m_Colors, "Add", 1);
    const TarvicMethodInfo* clearColors = MethodOf(lists->m_Colors, "Clear", 0);
    const TarvicMethodInfo* addUV = MethodOf(lists->m_Uv0S, "Add", 1);
    const TarvicMethodInfo* clearUVs = MethodOf(lists->m_Uv0S, "Clear", 0);
    const TarvicMethodInfo* addIndex = MethodOf(lists->m_Indices, "Add", 1);
    const TarvicMethodInfo* clearIndices = MethodOf(lists->m_Indices, "Clear", 0);
    const TarvicMethodInfo* setVertices = MethodOf(mesh, "SetVertices", 1);
    const TarvicMethodInfo* setColors = MethodOf(mesh, "SetPackedColors", 1);
    const TarvicMethodInfo* setUVs = MethodOf(mesh, "SetUVs", 2);
    const TarvicMethodInfo* setTriangles = MethodOf(mesh, "SetTriangles", 2);
    // Rectangles and renderers are gathered before the timing and share an index: rects[q] and
    // renderers[q] belong to the same graphic.
    std::vector<KorvaEngine_RectTransform*> rects;
    std::vector<KorvaEngine_CanvasRenderer*> renderers;
    for (KorvaEngine_UI_Graphic* graphic : scene.Graphics())
    {
        rects.push_back(KorvaEngine_UI_Graphic_get_rectTransform(graphic, nullptr));
        renderers.push_back(KorvaEngine_UI_Graphic_get_canvasRenderer(graphic, nullptr));
    }
    const KorvaEngine_Color32 white{255, 255, 255, 255};
    for (auto _ : state)
    {
        for (size_t q = 0; q < rects.size(); ++q)
        {
            // The rectangle is read anew for each quad in every round, so the script's side also
            // pays for finding its size.
            const KorvaEngine_Rect r = KorvaEngine_RectTransform_get_rect(rects[q], nullptr);
            // Clearing a list keeps its capacity, so once the first quad has grown the lists,
            // later quads add to them without allocating. It also makes each quad's vertices start
            // again at index 0.
            System_Collections_Generic_List_KorvaEngine_Vector3_Clear(lists->m_Positions, clearPositions);
            System_Collections_Generic_List_KorvaEngine_Color32_Clear(lists->m_Colors, clearColors);
            System_Collections_Generic_List_KorvaEngine_Vector2_Clear(lists->m_Uv0S, clearUVs);
            System_Collections_Generic_List_System_Int32_Clear(lists->m_Indices, clearIndices);
            // The corners go round from the minimum corner, up the left side first. A rectangle
            // with minimum (-4, -3), width 8 and height 6 gives (-4, -3), (-4, 3), (4, 3) and (4,
            // -3).
            const KorvaEngine_Vector3 corners[4] = {
                {r.m_XMin, r.m_YMin, 0.0f},
                {r.m_XMin, r.m_YMin + r.m_Height, 0.0f},
                {r.m_XMin + r.m_Width, r.m_YMin + r.m_Height, 0.0f},
                {r.m_XMin + r.m_Width, r.m_YMin, 0.0f},
            };
            // Listed in the same order as the corners, because the loop below pairs the two arrays
            // by v.
            const KorvaEngine_Vector2 uvs[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
            for (int v = 0; v < 4; ++v)
            {
                System_Collections_Generic_List_KorvaEngine_Vector3_Add(lists->m_Positions, corners[v], addPosition);
                System_Collections_Generic_List_KorvaEngine_Color32_Add(lists->m_Colors, white, addColor);
                System_Collections_Generic_List_KorvaEngine_Vector2_Add(lists->m_Uv0S, uvs[v], addUV);
            }
            // Two triangles, 0-1-2 and 2-3-0, share the diagonal between corners 0 and 2 and run
            // in the same direction, so both face the same way.
            for (int32_t index : {0, 1, 2, 2, 3, 0})
                System_Collections_Generic_List_System_Int32_Add(lists->m_Indices, index, addIndex);
            // The vertices go first, so that the colours, the uvs and the triangle indices 0 to 3
            // are set on a mesh that already has its four vertices.
            KorvaEngine_Mesh_SetVertices(mesh, lists->m_Positions, setVertices);
            KorvaEngine_Mesh_SetPackedColors(mesh, lists->m_Colors, setColors);
            KorvaEngine_Mesh_SetUVs(mesh, 0, lists->m_Uv0S, setUVs);
            KorvaEngine_Mesh_SetTriangles_List_Int32_Int32(mesh, lists->m_Indices, 0, setTriangles);
            KorvaEngine_CanvasRenderer_SetMesh(renderers[q], mesh, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kUIBenchQuads);
}
BENCHMARK(ScriptBuildsTheSameQuads)->Unit(benchmark::kMicrosecond);
} // namespace

// This program does its own setup instead of using the shared runner, as it needs mesh and canvas
// services around the run but no script manager pointer.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const BenchmarkScripting scripting(BEHAVIOURS_DATA_DIR "/Managed", {"KorvaEngine.dll", "KorvaEngine.UI.dll", "UIFixtures.dll"}, argv);
    // Lives on the stack of main, so the service pointer to it is cleared after the run, before it
    // goes out of scope.
    MeshPage meshes;
    SetMeshServices(&meshes);
    // Each QuadCanvas is built and destroyed within a benchmark, so both services must be
    // installed before the run starts and stay until it has ended.
    SetCanvasServices(&GetCanvasPage());
    benchmark::RunSpecifiedBenchmarks();
    SetCanvasServices(nullptr);
    SetMeshServices(nullptr);
    benchmark::Shutdown();
    return 0;
}
