// The UI layout and image meshes against their peers in one run: a forced
// rebuild of a 1,000-cell grid against the same rectangles placed from the
// parent's edges as a script would place them, and a radial 360 fill mesh
// against the simple mesh of the same image.

#include <benchmark/benchmark.h>

#include <vector>

#include "Converted/KorvaEngine.UI/Benchmarks/UIBenchmarkMain.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Measures two pairs of equal work, each pair sharing its setup so that the timings can be set
// side by side. The layout pair builds the same grid of cells, then lets either a layout group or
// a plain loop place them. The image pair runs one shared body that differs by a type number
// alone. Objects are built before the timed loop and destroyed after it. All script classes are
// looked up through one manager pointer, so the benchmark bodies need it filled before they run.
constexpr int kUILayoutCells = 1000;
constexpr int kUILayoutColumns = 40;
constexpr float kUILayoutCell = 10.0f;

// Stays null until the runner, which gets its address from main, fills it in; the lookups
// dereference it without a check.
MonoManager* s_LayoutManager = nullptr;

TarvicClass* UILayoutClass(const char* name)
{
    return reinterpret_cast<TarvicClass*>(s_LayoutManager->GetScriptingClass("KorvaEngine.UI.dll", "KorvaEngine.UI", name));
}

GameObject* UILayoutRect(const char* name, GameObject* parent)
{
    // The trailing nullptr ends the list of component names.
    GameObject* gameObject = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
    if (parent != nullptr)
        gameObject->GetTransform().SetParent(&parent->GetTransform());
    return gameObject;
}

template <typename T> T* UILayoutScript(GameObject& gameObject, const char* className)
{
    // Neither cast is checked, so T has to be the generated struct of the class that className
    // names.
    auto* behaviour = static_cast<MonoBehaviour*>(AddComponentWithRequirements(
        gameObject, MonoBehaviour::kClassID, reinterpret_cast<ScriptingClass*>(UILayoutClass(className)), nullptr));
    return reinterpret_cast<T*>(behaviour->GetInstance());
}

KorvaEngine_RectTransform* UILayoutWrapper(GameObject& gameObject)
{
    return reinterpret_cast<KorvaEngine_RectTransform*>(ScriptingWrapperFor(&gameObject.GetTransform()));
}

struct UILayoutGrid
{
    GameObject* root = nullptr;
    // Wrappers of the cells' transforms, in creation order, so an index gives a cell's column and
    // row. They are of use while the root lives.
    std::vector<KorvaEngine_RectTransform*> cells;

    UILayoutGrid()
    {
        root = UILayoutRect("Grid", nullptr);
        // Exactly the room the cells need: 40 columns of 10 make 400, and 1000 / 40 = 25 rows of
        // 10 make 250.
        static_cast<UI::RectTransform&>(root->GetTransform()).SetSizeDelta(Vector2f(400.0f, 250.0f));
        for (int i = 0; i < kUILayoutCells; ++i)
            cells.push_back(UILayoutWrapper(*UILayoutRect("Cell", root)));
    }
    // The cells are parented to the root, so destroying it takes them along.
    ~UILayoutGrid() { DestroyObjectHighLevel(root); }
};

void GridLayoutRebuild(benchmark::State& state)
{
    UILayoutGrid grid;
    auto* group = UILayoutScript<KorvaEngine_UI_GridLayoutGroup>(*grid.root, "GridLayoutGroup");
    // The fields are written directly, with no setter run, and the forced rebuild picks them up.
    // The count is the column constant that the peer divides by, so both runs aim at the same 40
    // by 25 arrangement.
    group->m_CellSize = KorvaEngine_Vector2{kUILayoutCell, kUILayoutCell};
    group->m_Constraint = 1;
    group->m_ConstraintCount = kUILayoutColumns;
    KorvaEngine_RectTransform* root = UILayoutWrapper(*grid.root);
    for (auto _ : state)
        KorvaEngine_UI_LayoutRebuilder_ForceRebuildLayoutImmediate(root, nullptr);
    // Counting cells rather than rebuilds makes the rate comparable with the edge placement run.
    state.SetItemsProcessed(state.iterations() * kUILayoutCells);
}
BENCHMARK(GridLayoutRebuild)->Unit(benchmark::kMicrosecond);

// The peer: the cells placed from the left and top edges at the grid's
// positions and size.
void EdgePlacementScript(benchmark::State& state)
{
    // The same grid but without a layout group, so the loop below is what places the cells.
    UILayoutGrid grid;
    for (auto _ : state)
    {
        for (int i = 0; i < kUILayoutCells; ++i)
        {
            // The division has to happen on integers, before the cast, to give a whole row. Cell
            // 85 has column 85 % 40 = 5 and row 85 / 40 = 2, so x is 50 and y is 20.
            const float x = static_cast<float>(i % kUILayoutColumns) * kUILayoutCell;
            const float y = static_cast<float>(i / kUILayoutColumns) * kUILayoutCell;
            // One call settles one axis, position and size together, so a cell takes two: edge 0
            // with x, then edge 2 with y.
            KorvaEngine_RectTransform_PlaceAtParentEdge(grid.cells[static_cast<size_t>(i)], 0, x, kUILayoutCell, nullptr);
            KorvaEngine_RectTransform_PlaceAtParentEdge(grid.cells[static_cast<size_t>(i)], 2, y, kUILayoutCell, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kUILayoutCells);
}
BENCHMARK(EdgePlacementScript)->Unit(benchmark::kMicrosecond);

// One 100 x 100 pixel sprite for the image meshes.
class UILayoutSprites : public MeshPage
{
public:
    Rectf SpriteGetRect(Object&) override { return Rectf(0.0f, 0.0f, 100.0f, 100.0f); }
    float SpriteGetPixelsPerUnit(Object&) override { return 100.0f; }
    SpriteVector4 GetSpriteOuterUV(Object&) override { return {0.0f, 0.0f, 1.0f, 1.0f}; }
};

void ImageMesh(benchmark::State& state, int32_t type)
{
    UILayoutSprites sprites;
    // The services point at a local object, so they must be unset before this function returns.
    SetMeshServices(&sprites);
    GameObject* holder = CreateGameObjectWithComponents("Image", "RectTransform", "CanvasRenderer", nullptr);
    static_cast<UI::RectTransform&>(holder->GetTransform()).SetSizeDelta(Vector2f(100.0f, 100.0f));
    auto* image = UILayoutScript<KorvaEngine_UI_Image>(*holder, "Image");
    Object* sprite = Object::AllocateAndAssignInstanceID(ProduceObject<ObjectStandIns::Sprite>(MemLabel::BaseObject, kCreateObjectDefault));
    image->m_Sprite = reinterpret_cast<KorvaEngine_Sprite*>(ScriptingWrapperFor(sprite));
    image->m_Type = type;
    // Set for both types, so the two runs differ in m_Type alone. For the radial 360 fill, 0.6
    // means 216 degrees: two full quarters and 36 degrees of a third.
    image->m_FillMethod = 4;
    image->m_FillAmount = 0.6f;
    // Object::New allocates without running a constructor, hence the explicit call after it. The
    // one helper then serves all iterations, keeping its creation out of the timing.
    auto* helper = reinterpret_cast<KorvaEngine_UI_VertexHelper*>(tarvic::vm::Object::New(
        reinterpret_cast<TarvicClass*>(s_LayoutManager->GetScriptingClass("KorvaEngine.UI.dll", "KorvaEngine.UI", "VertexHelper"))));
    KorvaEngine_UI_VertexHelper_ctor_0(helper, nullptr);
    for (auto _ : state)
        KorvaEngine_UI_Image_OnPopulateMesh(image, helper, nullptr);
    // The image goes before the sprite it refers to, and the mesh services are unset last so that
    // they are still there during both destructions.
    DestroyObjectHighLevel(holder);
    DestroySingleObject(sprite);
    SetMeshServices(nullptr);
}

void SimpleImageMesh(benchmark::State& state)
{
    ImageMesh(state, 0);
}
BENCHMARK(SimpleImageMesh);

void Radial360ImageMesh(benchmark::State& state)
{
    ImageMesh(state, 3);
}
BENCHMARK(Radial360ImageMesh);
} // namespace

int main(int argc, char** argv)
{
    return RunUIBenchmarks(argc, argv, &s_LayoutManager);
}
