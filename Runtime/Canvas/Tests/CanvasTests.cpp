/*
 * Builds small trees of canvases and renderers and checks what the canvases make of them: root
 * order, collected records and depths, dirty flags, stored fields and drawn batches. The usual
 * path is to build the tree, call UpdateBatches to collect and schedule, then change one thing and
 * read flags or update again. Each canvas keeps its own renderer list, while the roots sit in one
 * canvas manager reached through a global accessor. A test that looks at all roots therefore
 * relies on earlier tests' canvases being gone.
 */
#include "Runtime/Canvas/Canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Canvas/CanvasGeometry.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestEnvironment.h"
#include "Runtime/Canvas/Tests/Common/CanvasTestMeshes.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/GfxDevice/Geometry/Tests/GeometryTestDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
const bool s_CanvasComponentEnvironment = (InstallCanvasTestEnvironment(), true);

// Supplies the geometry device and the objects, with helpers that put each canvas or renderer on a
// node of its own. Siblings are added in call order, which is the order the depth checks expect.
class CanvasTest : public ::testing::Test
{
protected:
    // The class record passed here gives the node a rect transform as its transform, so it has a
    // size as well as a position. A null parent leaves the node at the top of its own tree.
    GameObject& Node(const char* name, GameObject* parent = nullptr)
    {
        GameObject& node = m_Objects.MakeGameObject(name, true, &UI::RectTransform::GetClassRecordStatic());
        if (parent != nullptr)
            node.QueryTransform()->SetParent(parent->QueryTransform(), Transform::kWorldPositionStays);
        return node;
    }
    // A canvas added by code starts in world space, so that mode needs no further step. Another
    // mode is set while the canvas is disabled, and enabling then brings it in with its final mode
    // already in place.
    UI::Canvas& MakeCanvas(const char* name, GameObject* parent = nullptr, int32_t mode = UI::kCanvasWorldSpace)
    {
        GameObject& node = Node(name, parent);
        auto& canvas = m_Objects.AddComponent<UI::Canvas>(node);
        if (mode != UI::kCanvasWorldSpace)
        {
            canvas.SetEnabled(false);
            canvas.SetRenderMode(mode);
            canvas.SetEnabled(true);
        }
        return canvas;
    }
    UI::CanvasRenderer& Renderer(const char* name, GameObject& parent)
    {
        GameObject& node = Node(name, &parent);
        return m_Objects.AddComponent<UI::CanvasRenderer>(node);
    }
    // Absolute depths of the renderers, in the order given.
    static std::vector<int32_t> Depths(const std::vector<UI::CanvasRenderer*>& renderers)
    {
        std::vector<int32_t> out;
        for (UI::CanvasRenderer* renderer : renderers)
            out.push_back(renderer->GetAbsoluteDepth());
        return out;
    }

    // Declared first and so destroyed last: the device outlives the objects, whose canvases may
    // still hold buffers on it.
    ScopedGeometryTestDevice m_Device;
    TestObjects m_Objects;
};

TEST_F(CanvasTest, RenderModesAndSetters)
{
    UI::Canvas& world = MakeCanvas("world");
    EXPECT_EQ(world.GetRenderMode(), UI::kCanvasWorldSpace) << "made by code";
    UI::Canvas& camera = MakeCanvas("camera", nullptr, UI::kCanvasScreenSpaceCamera);
    EXPECT_EQ(camera.GetRenderMode(), UI::kCanvasScreenSpaceOverlay) << "a camera canvas without its camera";

    // Zero is raised to the smallest allowed scale, 0.0001. The NaN set that follows must leave
    // that value alone, so the two cases are told apart by one number.
    world.SetScaleFactor(0.0f);
    EXPECT_EQ(world.GetScaleFactor(), 0.0001f);
    world.SetScaleFactor(std::nanf(""));
    EXPECT_EQ(world.GetScaleFactor(), 0.0001f) << "NaN changes nothing";

    UI::Canvas& nested = MakeCanvas("nested", world.GetGameObjectPtr());
    ASSERT_EQ(nested.GetParentCanvas(), &world);
    nested.SetSortingOrder(7);
    EXPECT_EQ(nested.GetOwnSortingOrder(), 0) << "a nested canvas without override keeps its order";
}

// Two canvases with sorting order 5 tie. Entering one puts it behind its equals, while Resort
// breaks the tie by instance identifier. Enabling the larger identifier first makes the two rules
// give opposite orders, so each check shows which one applied.
TEST_F(CanvasTest, OverlayRootsKeepInsertionOrderUntilResorted)
{
    GameObject& first = Node("first");
    GameObject& second = Node("second");
    auto& a = m_Objects.AddComponent<UI::Canvas>(first);
    auto& b = m_Objects.AddComponent<UI::Canvas>(second);
    // Both canvases are disabled before mode and order are set, so the SetEnabled calls below
    // alone decide which enters first.
    for (UI::Canvas* canvas : {&a, &b})
    {
        canvas->SetEnabled(false);
        canvas->SetRenderMode(UI::kCanvasScreenSpaceOverlay);
        canvas->SetSortingOrder(5);
    }
    // The larger identifier enters first.
    UI::Canvas& smaller = a.GetInstanceID() < b.GetInstanceID() ? a : b;
    UI::Canvas& larger = &smaller == &a ? b : a;
    larger.SetEnabled(true);
    smaller.SetEnabled(true);
    CanvasManager& manager = GetCanvasManager();
    EXPECT_LT(manager.GetRenderOrder(larger), manager.GetRenderOrder(smaller)) << "equal orders keep insertion";
    manager.Resort();
    EXPECT_LT(manager.GetRenderOrder(smaller), manager.GetRenderOrder(larger)) << "the smaller identifier first";
}

// One tree holds each kind of child a collection can meet. Of the canvases, only nested takes a
// slot in the root's list: empty has nothing to show and overriding sorts by itself. The five
// records sit at indices 0 to 4.
TEST_F(CanvasTest, CollectionTable)
{
    UI::Canvas& root = MakeCanvas("root");
    GameObject& rootNode = *root.GetGameObjectPtr();
    UI::CanvasRenderer& mask = Renderer("mask", rootNode);
    mask.SetHasPopInstruction(true);
    UI::CanvasRenderer& child = Renderer("child", *mask.GetGameObjectPtr());
    UI::Canvas& nested = MakeCanvas("nested", &rootNode);
    UI::CanvasRenderer& inner = Renderer("inner", *nested.GetGameObjectPtr());
    UI::Canvas& empty = MakeCanvas("empty", &rootNode);
    UI::CanvasRenderer& after = Renderer("after", rootNode);
    UI::Canvas& overriding = MakeCanvas("overriding", &rootNode);
    overriding.SetOverrideSorting(true);
    UI::CanvasRenderer& own = Renderer("own", *overriding.GetGameObjectPtr());
    UI::CanvasRenderer& hidden = Renderer("hidden", rootNode);
    UI::CanvasRenderer& hiddenChild = Renderer("hiddenChild", *hidden.GetGameObjectPtr());
    // Only the parent is switched off. Its child stays active in itself but is inactive in the
    // hierarchy, and must be left out too.
    hidden.GetGameObjectPtr()->SetActive(false);

    root.UpdateBatches(false);
    const CanvasRendererList& list = root.GetRendererList();
    // mask, child, mask's pop, nested's placeholder, after.
    ASSERT_EQ(list.records.size(), 5u);
    EXPECT_EQ(mask.GetPopLink().recordIndex, 2) << "the pop record after all descendants";
    EXPECT_EQ(list.records[3].nestedCanvas, 1);
    EXPECT_EQ(empty.GetOrderAmongSiblings(), -1.0f) << "an empty nested canvas gets no placeholder";
    EXPECT_EQ(hidden.GetAbsoluteDepth(), -1) << "inactive renderers are not collected";
    EXPECT_EQ(hiddenChild.GetAbsoluteDepth(), -1);

    // The root is updated first because its collection gives the nested canvas its place among the
    // siblings, and the depth of inner builds on that place.
    nested.UpdateBatches(false);
    overriding.UpdateBatches(false);
    EXPECT_EQ(own.GetAbsoluteDepth(), 0) << "an override-sorting canvas numbers from 0";
    // The entries 0 to 3 are mask, child, inner and after. Only their order is checked, since the
    // numbers depend on how many slots pops and placeholders take.
    const std::vector<int32_t> depths = Depths({&mask, &child, &inner, &after});
    EXPECT_LT(depths[1], depths[2]);
    EXPECT_LT(depths[2], depths[3]) << "the nested renderer between its parent's neighbours";
}

// A renderer's object activated after a collection joins the next one and
// one deactivated leaves it, without any other change to the canvas.
TEST_F(CanvasTest, ActivatingOrDeactivatingARenderersObjectCollectsAgain)
{
    UI::Canvas& root = MakeCanvas("root");
    UI::CanvasRenderer& shown = Renderer("shown", *root.GetGameObjectPtr());
    UI::CanvasRenderer& later = Renderer("later", *root.GetGameObjectPtr());
    // Switched off before the first collection, so the renderer starts outside the list and its
    // later activation is the only thing that can bring it in.
    later.GetGameObjectPtr()->SetActive(false);
    root.UpdateBatches(false);
    EXPECT_EQ(later.GetAbsoluteDepth(), -1);

    later.GetGameObjectPtr()->SetActive(true);
    root.UpdateBatches(false);
    EXPECT_EQ(shown.GetAbsoluteDepth(), 0);
    EXPECT_EQ(later.GetAbsoluteDepth(), 1) << "collected after its activation";

    // Removing the first renderer renumbers the rest: later goes from depth 1 to 0, and the list
    // shrinks to one record with no gap left.
    shown.GetGameObjectPtr()->SetActive(false);
    root.UpdateBatches(false);
    EXPECT_EQ(shown.GetAbsoluteDepth(), -1) << "gone after its deactivation";
    EXPECT_EQ(later.GetAbsoluteDepth(), 0);
    EXPECT_EQ(root.GetRendererList().records.size(), 1u);
}

// Disabling must do two things at once, without an update in between: take the canvas out of its
// parent's nested list and mark the parent, whose records still come from a collection that
// included it.
TEST_F(CanvasTest, DisablingANestedCanvasCollectsTheParentAgain)
{
    UI::Canvas& root = MakeCanvas("root");
    UI::Canvas& nested = MakeCanvas("nested", root.GetGameObjectPtr());
    Renderer("inner", *nested.GetGameObjectPtr());
    root.UpdateBatches(false);
    ASSERT_EQ(root.GetNestedCanvases().size(), 1u);
    // The flag has to be clear here, or the check after SetEnabled(false) would pass on a mark
    // left from building the tree.
    EXPECT_EQ(root.GetRendererList().flags & kCanvasCollectAgain, 0);
    nested.SetEnabled(false);
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    EXPECT_NE(root.GetRendererList().flags & kCanvasCollectAgain, 0);
}

TEST_F(CanvasTest, AlphaZeroCanvasSchedulesNoInstructions)
{
    // There is no renderer under this canvas, so the update has nothing to draw and the
    // instruction list stays empty.
    UI::Canvas& root = MakeCanvas("root");
    root.UpdateBatches(false);
    EXPECT_TRUE(root.GetBatchData().instructions.empty());
    EXPECT_EQ(root.GetBucketPixels(), 10) << "a 100-unit rect transform at 0.1";
}
} // namespace

namespace
{
// The page answers the internal calls from the real classes, and another
// object with the default.
TEST_F(CanvasTest, ThePageAnswersFromTheRealClasses)
{
    UI::Canvas& canvas = MakeCanvas("canvas");
    UI::CanvasRenderer& renderer = Renderer("renderer", *canvas.GetGameObjectPtr());
    // The page's calls accept any object, not just the class they are meant for, and sort out the
    // class themselves. That is why the last check can hand a game object to a renderer call and
    // get 0 back.
    CanvasPage& page = GetCanvasPage();
    EXPECT_EQ(page.GetRenderMode(canvas), UI::kCanvasWorldSpace);
    page.SetScaleFactor(canvas, 2.0f);
    EXPECT_EQ(page.GetScaleFactor(canvas), 2.0f);
    EXPECT_EQ(page.GetCanvas(renderer), &canvas);
    page.SetColor(renderer, ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(page.GetColor(renderer).g, 0.0f);
    EXPECT_EQ(page.GetAbsoluteDepth(renderer), -1) << "not collected yet";
    canvas.UpdateBatches(false);
    EXPECT_EQ(page.GetAbsoluteDepth(renderer), 0);
    EXPECT_EQ(page.GetMaterialCount(*canvas.GetGameObjectPtr()), 0) << "a game object is no renderer";
}
} // namespace

namespace
{
// A sorting layer is set on a world canvas only, and to a layer that exists:
// without a tag manager only the default layer (0) does.
TEST_F(CanvasTest, SortingLayerIdentifiers)
{
    UI::Canvas& world = MakeCanvas("world");
    UI::Canvas& overlay = MakeCanvas("overlay", nullptr, UI::kCanvasScreenSpaceOverlay);
    CanvasPage& page = GetCanvasPage();
    // An identifier that names no layer is dropped and the old value stays, so the canvas still
    // reads 0 and not 7.
    page.SetSortingLayerID(world, 7);
    EXPECT_EQ(page.GetSortingLayerID(world), 0) << "no layer 7";
    page.SetSortingLayerID(overlay, 0);
    EXPECT_EQ(page.GetSortingLayerID(overlay), 0);
    UI::Canvas& nested = MakeCanvas("nested", world.GetGameObjectPtr());
    page.SetSortingLayerID(nested, 0);
    EXPECT_EQ(page.GetSortingLayerID(nested), page.GetSortingLayerID(world)) << "a nested canvas reads its sorting root's";
}
} // namespace

namespace
{
// Stored fields read over a live nested canvas can leave it in the wrong
// list; the consistency check puts it where its override-sorting flag says.
TEST_F(CanvasTest, ConsistencyPutsANestedCanvasInTheListItsSortingNames)
{
    UI::Canvas& root = MakeCanvas("root");
    UI::Canvas& nested = MakeCanvas("nested", root.GetGameObjectPtr());
    ASSERT_EQ(nested.GetParentCanvas(), &root);
    // A nested canvas belongs to one of two lists: the manager's roots while it overrides sorting,
    // its parent's nested list while it does not. This lambda and isNested search one each, by
    // address.
    const auto isRoot = [&nested]()
    {
        const std::vector<UI::Canvas*>& roots = GetCanvasManager().GetRoots();
        return std::find(roots.begin(), roots.end(), &nested) != roots.end();
    };
    const auto isNested = [&]()
    {
        const std::vector<UI::Canvas*>& list = root.GetNestedCanvases();
        return std::find(list.begin(), list.end(), &nested) != list.end();
    };
    struct Row
    {
        bool storedOverride;
        bool liveOverride;
    };
    // First row: written with the flag off, then switched on, so the canvas becomes a root.
    // Reading brings the flag back to off, and the check must move the canvas from the roots to
    // its parent's list. The second row goes the other way.
    for (const Row row : {Row{false, true}, Row{true, false}})
    {
        SCOPED_TRACE(row.storedOverride);
        nested.SetOverrideSorting(row.storedOverride);
        MemoryStream stored;
        stored.Write(nested);
        nested.SetOverrideSorting(row.liveOverride);
        // The setter moves the canvas between the lists straight away. This confirms it sits where
        // the live flag says before the read changes the flag beneath it.
        ASSERT_EQ(isRoot(), row.liveOverride);
        stored.Read(nested);
        ASSERT_EQ(nested.GetOverrideSorting(), row.storedOverride);
        nested.CheckConsistency();
        EXPECT_EQ(isRoot(), row.storedOverride);
        EXPECT_EQ(isNested(), !row.storedOverride);
    }
}

// Turning override sorting on tells the canvas's hierarchy: every root,
// an unrelated one too, collects its renderers again.
TEST_F(CanvasTest, OverrideSortingTellsTheHierarchy)
{
    UI::Canvas& root = MakeCanvas("root");
    UI::Canvas& other = MakeCanvas("other");
    UI::Canvas& nested = MakeCanvas("nested", root.GetGameObjectPtr());
    // Creating canvases marks the hierarchy, so this update clears other's flag after the last one
    // is made. The mark checked below can then come only from the override change.
    other.UpdateBatches(false);
    ASSERT_EQ(other.GetRendererList().flags & kCanvasCollectAgain, 0);
    nested.SetOverrideSorting(true);
    EXPECT_NE(other.GetRendererList().flags & kCanvasCollectAgain, 0);
}
} // namespace

namespace
{
// The stored forms through the registered transfers, as serialized files
// read them: each class's own fields in order with their types, and the
// canvas at version 2. The canvas renderer stores the component's alone.
TEST_F(CanvasTest, StoredFormsOfTheThreeClasses)
{
    struct Field
    {
        const char* name;
        const char* type;
    };
    struct Row
    {
        Object* object;
        const char* type;
        uint16_t version;
        // Compared with the last children of the tree. The renderer's single entry, m_GameObject,
        // is the component's field: finding it last shows that the renderer adds none after it.
        std::vector<Field> ownFields;
    };
    UI::Canvas& canvas = MakeCanvas("canvas");
    UI::CanvasRenderer& renderer = Renderer("renderer", *canvas.GetGameObjectPtr());
    auto& group = m_Objects.AddComponent<UI::CanvasGroup>(*canvas.GetGameObjectPtr());
    const Row rows[] = {
        {&canvas,
         "Canvas",
         2,
         {{"m_RenderMode", "int"},
          {"m_Camera", "PPtr<Camera>"},
          {"m_PlaneDistance", "float"},
          {"m_PixelPerfect", "bool"},
          {"m_ReceivesEvents", "bool"},
          {"m_OverrideSorting", "bool"},
          {"m_OverridePixelPerfect", "bool"},
          {"m_SortingBucketNormalizedSize", "float"},
          {"m_SortingLayerID", "int"},
          {"m_SortingOrder", "SInt16"},
          {"m_TargetDisplay", "SInt8"}}},
        {&group,
         "CanvasGroup",
         1,
         {{"m_Alpha", "float"}, {"m_Interactable", "bool"}, {"m_BlocksRaycasts", "bool"}, {"m_IgnoreParentGroups", "bool"}}},
        {&renderer, "CanvasRenderer", 1, {{"m_GameObject", "PPtr<GameObject>"}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.type);
        const ObjectTransferFunctions* functions = FindObjectTransferFunctions(row.object->GetClassRecord().classID);
        ASSERT_NE(functions, nullptr) << "no stored form registered";
        ASSERT_NE(functions->generateTypeTree, nullptr);
        TypeTree tree(MemLabel::TypeTree);
        functions->generateTypeTree(*row.object, tree, 0);
        EXPECT_STREQ(tree.Root().Type(), row.type);
        EXPECT_EQ(tree.Root().GetNode().m_Version, row.version);
        std::vector<TypeTreeIterator> fields;
        // Next steps from sibling to sibling, so this gathers the top-level fields and not the
        // parts nested inside them, such as those of a PPtr.
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
            fields.push_back(child);
        // Must be an ASSERT: the sizes are unsigned, so with too few fields the subtraction below
        // would wrap to a huge index.
        ASSERT_GE(fields.size(), row.ownFields.size());
        // Base class fields are stored first, so a class's own fields are the tail. With 4 own
        // fields out of n children, the comparison starts at n - 4.
        const size_t first = fields.size() - row.ownFields.size();
        for (size_t i = 0; i < row.ownFields.size(); ++i)
        {
            EXPECT_STREQ(fields[first + i].Name(), row.ownFields[i].name);
            EXPECT_STREQ(fields[first + i].Type(), row.ownFields[i].type);
        }
    }
}
} // namespace

namespace
{
// A canvas that moves carries its elements: their matrices and bounds are
// rewritten without the structural bit (a nested canvas, moved along, marks
// its own); the element itself moving is a structural change.
TEST_F(CanvasTest, AMovedCanvasSetsNoStructuralFlagOnItsElements)
{
    UI::Canvas& root = MakeCanvas("root");
    UI::CanvasRenderer& element = Renderer("element", *root.GetGameObjectPtr());
    UI::Canvas& nested = MakeCanvas("nested", root.GetGameObjectPtr());
    UI::CanvasRenderer& inner = Renderer("inner", *nested.GetGameObjectPtr());
    root.UpdateBatches(false);
    // Both dirty values must be zero here, so that whatever the moves below set can be put down to
    // them. The root's update is enough to reach the renderer inside the nested canvas.
    ASSERT_EQ(element.GetDirtyFlags(), 0);
    ASSERT_EQ(inner.GetDirtyFlags(), 0);

    root.GetGameObjectPtr()->QueryTransform()->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    EXPECT_TRUE(element.HasMoved());
    EXPECT_EQ(element.GetDirtyFlags() & UI::kCanvasDirtyStructural, 0);
    EXPECT_TRUE(inner.HasMoved());
    EXPECT_EQ(inner.GetDirtyFlags() & UI::kCanvasDirtyStructural, 0);

    // Applies the carried move first, so the structural bit checked next comes from the element's
    // own move alone.
    root.UpdateBatches(false);
    element.GetGameObjectPtr()->QueryTransform()->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(element.GetDirtyFlags() & UI::kCanvasDirtyStructural, UI::kCanvasDirtyStructural);
}
} // namespace

namespace
{
// A change of the canvas tree anywhere collects every canvas again, nested
// ones too: each keeps its own list.
TEST_F(CanvasTest, AHierarchyChangeCollectsNestedCanvasesAgain)
{
    UI::Canvas& root = MakeCanvas("root");
    UI::Canvas& nested = MakeCanvas("nested", root.GetGameObjectPtr());
    root.UpdateBatches(false);
    ASSERT_EQ(nested.GetRendererList().flags & kCanvasCollectAgain, 0);
    // An unrelated root is enough: it shares no node with the first tree, yet both canvases there
    // must be marked. The mark on the nested one is checked separately, since the root's flag does
    // not stand for it.
    MakeCanvas("elsewhere");
    EXPECT_NE(root.GetRendererList().flags & kCanvasCollectAgain, 0);
    EXPECT_NE(nested.GetRendererList().flags & kCanvasCollectAgain, 0);
}
} // namespace

namespace
{
// What the last batch run of a canvas draws: its vertices over all batches
// and the bounds of the drawn items.
struct DrawnBatches
{
    uint32_t vertices = 0;
    MinMaxAABB bounds;
};

// Call it after UpdateBatches. The jobs write the batches and bounds, so it waits for them before
// reading. Only the first batchesInUse entries belong to the current run, which is why the loop
// does not go by the vector's size.
DrawnBatches Drawn(UI::Canvas& canvas)
{
    CanvasBatchData& data = canvas.GetBatchData();
    SyncCanvasJobs(data);
    DrawnBatches out;
    for (int32_t i = 0; i < data.batchesInUse; ++i)
        out.vertices += data.batches[static_cast<size_t>(i)].range.vertexCount;
    out.bounds = data.bounds;
    return out;
}

// A renderer moved after the first batch run, and an override-sorting canvas
// destroyed after its parent's: the next run draws each element once, where
// it is now, and nothing of the canvas that went.
TEST_F(CanvasTest, TheNextBatchRunKeepsNoDrawOfAMovedRendererOrADestroyedCanvas)
{
    const InstanceID material = m_Objects.MakeGameObject("material").GetInstanceID();
    // Both renderers share this one quad, so each draws 4 vertices. The reference from making it
    // is held until the end, which keeps the mesh alive when the list canvas and its renderer are
    // destroyed.
    MeshDataView* quad = MakeTestQuads({Rectf(0, 0, 10, 10)});
    // The count has to be set before the material: a new renderer has no slots, and setting slot 0
    // then would be out of range and change nothing.
    const auto drawable = [&](UI::CanvasRenderer& renderer)
    {
        renderer.SetMeshData(quad, "quad");
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material, 0);
    };
    UI::Canvas& root = MakeCanvas("root");
    UI::CanvasRenderer& handle = Renderer("handle", *root.GetGameObjectPtr());
    drawable(handle);
    UI::Canvas& list = MakeCanvas("list", root.GetGameObjectPtr());
    // Override sorting makes this canvas a root with batches of its own. It needs its own update,
    // and its quad counts in its own 4 vertices, not as 8 in the parent's.
    list.SetOverrideSorting(true);
    UI::CanvasRenderer& item = Renderer("item", *list.GetGameObjectPtr());
    drawable(item);
    root.UpdateBatches(false);
    list.UpdateBatches(false);
    ASSERT_EQ(Drawn(root).vertices, 4u);
    ASSERT_EQ(Drawn(list).vertices, 4u);
    EXPECT_EQ(Drawn(root).bounds.m_Min.x, 0.0f);

    // The quad spans 0 to 10, so the move puts it at 50 to 60. A draw left over from the first run
    // would show as 8 vertices or as a minimum of 0.
    handle.GetGameObjectPtr()->QueryTransform()->SetLocalPosition(Vector3f(50.0f, 0.0f, 0.0f));
    root.UpdateBatches(false);
    const DrawnBatches moved = Drawn(root);
    EXPECT_EQ(moved.vertices, 4u) << "one copy of the moved renderer";
    EXPECT_EQ(moved.bounds.m_Min.x, 50.0f) << "none left where it was";
    EXPECT_EQ(moved.bounds.m_Max.x, 60.0f);

    DestroyObjectHighLevel(list.GetGameObjectPtr(), false);
    // Taken after the destruction and compared by address alone, so no pointer to a destroyed
    // canvas is followed. Any root besides this test's own would fail the count, whichever test it
    // came from.
    const std::vector<UI::Canvas*>& roots = GetCanvasManager().GetRoots();
    EXPECT_EQ(std::count_if(roots.begin(), roots.end(), [&](UI::Canvas* canvas) { return canvas != &root; }), 0)
        << "the destroyed canvas is drawn by no root";
    EXPECT_TRUE(root.GetNestedCanvases().empty());
    // Updates after the destruction, so the count of 4 comes from a fresh run and not from batches
    // made while the other canvas was alive.
    root.UpdateBatches(false);
    EXPECT_EQ(Drawn(root).vertices, 4u) << "the parent draws its own renderer alone";
    quad->Release();
}
} // namespace
