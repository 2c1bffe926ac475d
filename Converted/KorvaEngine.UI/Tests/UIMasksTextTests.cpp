// The UI library's masks (Converted/KorvaEngine.UI/masks) called as converted
// code calls them: the stencil-material cache, the rectangle intersection and
// the rect masks over clippable probes, in tables of the rows that matter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/UI/RectTransform.h"
#include "tarvic-program.h"

namespace
{
using ui_graphics::Call;
using ui_testing::ErrorsLogged;
using ui_testing::ProbeClass;
using ui_testing::TakeEvents;

// ---- Rectangle intersection --------------------------------------------------------------

KorvaEngine_Rect MakeRect(float x, float y, float width, float height)
{
    KorvaEngine_Rect rect{};
    rect.m_XMin = x;
    rect.m_YMin = y;
    rect.m_Width = width;
    rect.m_Height = height;
    return rect;
}

// Each coordinate is cast to int, so digits after the point are dropped: 10.75 reads as 10. The
// rows that use this helper therefore keep to whole numbers, where the text shows the exact
// rectangle.
std::string Text(const KorvaEngine_Rect& rect)
{
    return std::to_string(int(rect.m_XMin)) + " " + std::to_string(int(rect.m_YMin)) + " " + std::to_string(int(rect.m_Width)) + " " +
           std::to_string(int(rect.m_Height));
}

// The expected rows follow from taking the larger of the two minimum edges and the smaller of the
// two maximum edges. For the overlapping corners, x starts at max(0, 50) = 50 and ends at min(100,
// 150) = 100, so the width is 50. Rectangles that share an edge keep the position of that edge
// with a zero size, while a gap of one unit gives a rectangle of zeros, position included.
TEST(UIClipping, RectIntersectKeepsTheOverlapAndZerosDisjointRectangles)
{
    struct Row
    {
        KorvaEngine_Rect a, b;
        const char* expected;
    };
    const Row rows[] = {
        {MakeRect(0, 0, 100, 100), MakeRect(20, 30, 50, 40), "20 30 50 40"},   // nested: the inner one
        {MakeRect(0, 0, 100, 100), MakeRect(50, 50, 100, 100), "50 50 50 50"}, // overlapping corners
        {MakeRect(0, 0, 10, 10), MakeRect(10, 0, 10, 10), "10 0 0 10"},        // touching: zero width
        {MakeRect(0, 0, 10, 10), MakeRect(0, 10, 10, 10), "0 10 10 0"},        // touching: zero height
        {MakeRect(0, 0, 10, 10), MakeRect(11, 0, 10, 10), "0 0 0 0"},          // apart
        {MakeRect(-5, -5, 10, 10), MakeRect(-20, 2, 100, 1), "-5 2 10 1"},     // negative origin
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(Text(KorvaEngine_UI_Clipping_RectIntersect(row.a, row.b, nullptr)), row.expected);
        EXPECT_EQ(Text(KorvaEngine_UI_Clipping_RectIntersect(row.b, row.a, nullptr)), row.expected) << "either order";
    }
}

// ---- Rect masks ----------------------------------------------------------------------------

// A rect transform of the size centred at (x, y) on its parent, with the
// component (or none); destroyed by the test's tear-down.
GameObject& NewSizedUIObject(std::vector<InstanceID>& owned, const char* name, GameObject* parent, const char* component, float width,
                             float height, float x, float y)
{
    // The component names form a list that ends at the first null. When component is null the list
    // stops after "RectTransform", so the same call also makes a plain rect transform.
    GameObject* gameObject = CreateGameObjectWithComponents(name, "RectTransform", component, nullptr);
    // The id is kept rather than the pointer, because a test may destroy an object itself before
    // tear-down and a stored pointer would then dangle.
    owned.push_back(gameObject->GetInstanceID());
    // Size and position are set after the parent, so they are the final values relative to that
    // parent, whatever reparenting does to the transform.
    if (parent != nullptr)
        gameObject->GetTransform().SetParent(&parent->GetTransform());
    auto& rect = static_cast<UI::RectTransform&>(gameObject->GetTransform());
    rect.SetSizeDelta(Vector2f(width, height));
    rect.SetAnchoredPosition(Vector2f(x, y));
    return *gameObject;
}

// Goes from a managed component to its game object: the pointer is treated as a scripting wrapper,
// the native component is read from it, and that component names its object. It takes void*
// because the converted structs are unrelated C++ types. The wrapper must still have its native
// component, as the result is dereferenced.
GameObject& HolderOf(void* component)
{
    return *static_cast<Korva::Component*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(component)))
                ->GetGameObjectPtr();
}

// An overlay canvas at the origin; masks and probes are rect transforms
// centred on their parents, so a rectangle is (x - w/2, y - h/2, w, h).
class UIRectMasks : public ui_testing::UILibraryTest
{
protected:
    // The canvas services are installed before the root canvas is made, so the canvas and whatever
    // the tests put below it are created with the services in place. The root is 1000 by 1000,
    // well beyond the masks of these tests, so it does not limit the rectangles they expect.
    void SetUp() override
    {
        UILibraryTest::SetUp();
        SetCanvasServices(&GetCanvasPage());
        m_Canvas = &NewUIObject("Canvas", nullptr, "Canvas", 1000, 1000);
    }

    // The reverse of the set-up: the base class tears down first, while the canvas services are
    // still installed, and the services are withdrawn once its objects are gone.
    void TearDown() override
    {
        UILibraryTest::TearDown();
        SetCanvasServices(nullptr);
    }

    GameObject& NewUIObject(const char* name, GameObject* parent, const char* component, float width, float height, float x = 0,
                            float y = 0)
    {
        return NewSizedUIObject(m_GameObjects, name, parent, component, width, height, x, y);
    }

    // Returns the managed component, which the converted functions take. A caller that also has to
    // enable or disable the mask passes native to receive the engine-side behaviour, since that is
    // where SetEnabled is called.
    KorvaEngine_UI_RectMask2D* AddMask(GameObject& holder, MonoBehaviour** native = nullptr)
    {
        return AddScript<KorvaEngine_UI_RectMask2D>(holder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "RectMask2D"), native);
    }

    KorvaEngine_UI_RectMask2D* NewMask(const char* name, GameObject& parent, float width, float height, float x = 0, float y = 0,
                                       MonoBehaviour** native = nullptr)
    {
        return AddMask(NewUIObject(name, &parent, nullptr, width, height, x, y), native);
    }

    // Its lines start with the holder's name.
    UIFixtures_ClipTargetProbe* AddTarget(GameObject& holder)
    {
        return AddScript<UIFixtures_ClipTargetProbe>(holder, ProbeClass("ClipTargetProbe"));
    }

    // The first TakeEvents discards what earlier steps logged, so the returned text holds the
    // events of this one clipping pass. An empty result therefore means that the mask reached no
    // target.
    static std::string Clip(KorvaEngine_UI_RectMask2D* mask)
    {
        TakeEvents();
        KorvaEngine_UI_RectMask2D_PerformClipping(mask, nullptr);
        return TakeEvents();
    }

    GameObject* m_Canvas = nullptr;
};

TEST_F(UIRectMasks, ATargetTakesItsNearestEnabledMaskUnlessASortingCanvasOrItsOwnObjectStandsInTheWay)
{
    GameObject& outerHolder = NewUIObject("Outer", m_Canvas, nullptr, 100, 100);
    AddMask(outerHolder);
    // The outer mask spans x from -50 to 50. The inner one is 60 wide and centred at 40, so it
    // spans 10 to 70. The overlap is 10 to 50, a width of 40, and the height is the inner 60 from
    // -30, which gives the "10 -30 40 60" expected below.
    KorvaEngine_UI_RectMask2D* inner = NewMask("Inner", outerHolder, 60, 60, 40, 0);
    TakeEvents();

    // Nested masks clip to the intersection of both, in the root canvas's space.
    AddTarget(NewUIObject("t", &HolderOf(inner), nullptr, 10, 10));
    // The target looks for its mask when it is added and logs the one it found, so no clipping
    // pass is needed to see which mask it takes.
    EXPECT_EQ(TakeEvents(), "t parent Inner\n");
    EXPECT_EQ(Clip(inner), "t clip 10 -30 40 60 True\nt cull 10 -30 40 60 True\n");

    // A mask on the target's own object is passed over for the one above.
    GameObject& own = NewUIObject("o", &outerHolder, nullptr, 10, 10);
    AddMask(own);
    AddTarget(own);
    EXPECT_EQ(TakeEvents(), "o parent Outer\n");

    // A canvas that overrides sorting between the mask and the target stops the clipping.
    GameObject& sorted = NewUIObject("Sorted", &outerHolder, "Canvas", 50, 50);
    // The override has to be set before the target is added, because the target settles its mask
    // at that moment.
    static_cast<UI::Canvas*>(sorted.QueryComponentByType(UI::Canvas::GetClassRecordStatic()))->SetOverrideSorting(true);
    AddTarget(NewUIObject("s", &sorted, nullptr, 10, 10));
    EXPECT_EQ(TakeEvents(), "") << "no mask: the parent stays none";
    // The same canvas without the override lets the outer mask clip.
    static_cast<UI::Canvas*>(sorted.QueryComponentByType(UI::Canvas::GetClassRecordStatic()))->SetOverrideSorting(false);
    // The notice makes the targets below the outer holder look for their masks again. The targets
    // t and o are below it too, yet s alone is expected in the log: their masks are still Inner
    // and Outer, and a target whose mask is unchanged logs nothing.
    KorvaEngine_UI_MaskUtilities_Notify2DMaskStateChanged(
        reinterpret_cast<KorvaEngine_Component*>(ScriptingWrapperFor(&outerHolder.GetTransform())), nullptr);
    EXPECT_EQ(TakeEvents(), "s parent Outer\n");
}

TEST_F(UIRectMasks, EmptyIntersectionsCullAndEveryPassAfterAnAddGivesTheRectangleAgain)
{
    struct Row
    {
        const char* name;
        float x, width;
        const char* expected;
    };
    // The outer mask's right edge is at x = 50. An inner mask 100 wide centred at 100 starts
    // exactly there (100 - 50), and one centred at 300 starts at 250. Both leave no area, so the
    // target gets a rectangle of zeros and False, which tells it that the rectangle is not valid.
    const Row rows[] = {
        {"overlapping", 40, 60, "t clip 10 -30 40 60 True\nt cull 10 -30 40 60 True\n"},
        {"touching", 100, 100, "t clip 0 0 0 0 False\nt cull 0 0 0 0 False\n"}, // zero width counts as empty
        {"apart", 300, 100, "t clip 0 0 0 0 False\nt cull 0 0 0 0 False\n"},
    };
    for (const Row& row : rows)
    {
        GameObject& outerHolder = NewUIObject("Outer", m_Canvas, nullptr, 100, 100);
        AddMask(outerHolder);
        KorvaEngine_UI_RectMask2D* inner = NewMask("Inner", outerHolder, row.width, 60, row.x, 0);
        AddTarget(NewUIObject("t", &HolderOf(inner), nullptr, 10, 10));
        EXPECT_EQ(Clip(inner), row.expected) << row.name;
        // Nothing moved between the two passes, yet both the clip and the cull lines are expected
        // again. A mask that skipped its targets when the rectangle is unchanged would fail here.
        EXPECT_EQ(Clip(inner), row.expected) << row.name << ": the unchanged rectangle is given again";
        // Takes the whole hierarchy of the row with it, so the next row builds new masks with no
        // rectangle from an earlier pass. The ids of these objects stay in the fixture's list
        // until tear-down.
        DestroyObjectHighLevel(&outerHolder);
    }
}

TEST_F(UIRectMasks, ADisabledMaskReleasesItsTargetsToTheNextOneAbove)
{
    GameObject& outerHolder = NewUIObject("Outer", m_Canvas, nullptr, 100, 100);
    KorvaEngine_UI_RectMask2D* outer = AddMask(outerHolder);
    MonoBehaviour* innerNative = nullptr;
    KorvaEngine_UI_RectMask2D* inner = NewMask("Inner", outerHolder, 60, 60, 40, 0, &innerNative);
    AddTarget(NewUIObject("t", &HolderOf(inner), nullptr, 10, 10));
    TakeEvents();

    // Disabling through the native behaviour runs the managed disable path. The events show its
    // order: the inner mask first withdraws its rectangle from the target, and then the target
    // finds the next enabled mask above.
    innerNative->SetEnabled(false);
    EXPECT_EQ(TakeEvents(), "t clip 0 0 0 0 False\nt parent Outer\n") << "switched off by the inner mask, then taken by the outer";
    EXPECT_EQ(Clip(inner), "") << "a disabled mask has no targets";
    // The rectangle is now the outer mask's own: 0 - 100/2 = -50 on both axes, 100 wide and high.
    // The disabled inner mask no longer narrows it to a width of 40.
    EXPECT_EQ(Clip(outer), "t clip -50 -50 100 100 True\nt cull -50 -50 100 100 True\n");

    // The hand-over works in the other direction as well. The target drops the outer rectangle
    // before it takes the inner mask, and the empty pass below shows that it is not left in the
    // outer mask's list.
    innerNative->SetEnabled(true);
    EXPECT_EQ(TakeEvents(), "t clip 0 0 0 0 False\nt parent Inner\n");
    EXPECT_EQ(Clip(outer), "") << "the outer mask let it go";
}

// ---- Stencil materials -------------------------------------------------------------------

constexpr int32_t kKeep = 0, kZero = 1, kReplace = 2, kEqual = 3, kAlways = 8, kColourNone = 0, kColourAll = 15;

// Drives the static stencil-material cache directly, without any mask component. The helpers wrap
// native materials for the managed calls and read results back from the native side, so a test
// compares what the material really stores. The cache is static state shared by the tests in the
// process, which is why the tear-down empties it.
class UIStencilMaterials : public ui_testing::UILibraryTest
{
protected:
    void SetUp() override
    {
        UILibraryTest::SetUp();
        SetCanvasServices(&GetCanvasPage());
        // The materials module's own answers to the managed material calls.
        SetShaderServices(&GetMaterialShaderServices());
    }

    void TearDown() override
    {
        // Comes first, while the shader and canvas services are still installed for the materials
        // it lets go. Entries left in the static list would otherwise be counted by the next test
        // that calls Entries().
        KorvaEngine_UI_StencilMaterial_ClearAll(nullptr);
        UILibraryTest::TearDown();
        SetShaderServices(nullptr);
        SetCanvasServices(nullptr);
    }

    static KorvaEngine_Material* Wrap(Material* material) { return reinterpret_cast<KorvaEngine_Material*>(ScriptingWrapperFor(material)); }

    // The short form leaves out the read and write masks, and the cache then uses 255 for both, as
    // the unmask material further down shows.
    static KorvaEngine_Material* Add(KorvaEngine_Material* base, int32_t id, int32_t operation, int32_t compare, int32_t colour)
    {
        return KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask(base, id, operation, compare,
                                                                                                          colour, nullptr);
    }

    static KorvaEngine_Material* Add(KorvaEngine_Material* base, int32_t id, int32_t operation, int32_t compare, int32_t colour,
                                     int32_t readMask, int32_t writeMask)
    {
        return KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32(
            base, id, operation, compare, colour, readMask, writeMask, nullptr);
    }

    // A material of the baked built-in "UI/Default", which carries the stencil properties.
    KorvaEngine_Material* StencilBase()
    {
        // The load is checked with EXPECT because the fatal ASSERT macros work only in functions
        // that return void. The loader's own error text goes into the failure message. The name
        // "Base" set below turns up in parentheses in the names of the derived materials.
        std::string error;
        Shader* shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "UI/Default", error);
        EXPECT_NE(shader, nullptr) << error;
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetName("Base");
        return Wrap(material);
    }

    // Looks the property up by name and reads the float from the native material, so the check
    // does not pass through the managed property calls that the cache uses.
    static float Value(KorvaEngine_Material* material, const char* name)
    {
        FastPropertyName property;
        property.Init(name);
        return static_cast<Material*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(material)))
            ->GetFloat(property.index);
    }

    static std::string Name(KorvaEngine_Material* material)
    {
        return module_bindings_testing::Utf8(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(material), nullptr));
    }

    // Reads the size of the cache's private static list. A list that does not exist counts as zero
    // entries, so the helper can also be called before the cache has been used.
    static int32_t Entries()
    {
        auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_StencilMaterial_StaticFields>(
            reinterpret_cast<TarvicClass*>(ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "StencilMaterial")));
        return statics->m_List == nullptr ? 0 : statics->m_List->size;
    }
};

TEST_F(UIStencilMaterials, NothingToDeriveOrNoStencilPropertiesGivesTheBaseMaterial)
{
    KorvaEngine_Material* base = Wrap(UI::Canvas::GetDefaultCanvasMaterial());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(KorvaEngine_UI_StencilMaterial_Add_Material_Int32(base, 1, nullptr), nullptr) << "the older form answers null";
    // Stencil 0 with every colour changes nothing, so the base comes back before its properties
    // are looked at, and no warning is logged although this material lacks them. With the colour
    // mask at none, stencil 0 does ask for a change, so the call further down reaches the property
    // check and warns.
    EXPECT_EQ(Add(base, 0, kKeep, kAlways, kColourAll), base) << "stencil 0, every colour";
    EXPECT_EQ(Add(nullptr, 1, kReplace, kAlways, kColourAll), nullptr);
    EXPECT_TRUE(ErrorsLogged().empty());

    // The error shader has none of the stencil properties: one warning per call.
    EXPECT_EQ(Add(base, 1, kReplace, kAlways, kColourNone), base);
    EXPECT_EQ(Add(base, 0, kKeep, kAlways, kColourNone), base);
    const auto logged = ErrorsLogged();
    // ASSERT stops the test on a wrong count, because the next line reads the first element.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("doesn't have _Stencil property"), std::string::npos) << logged[0];
    EXPECT_EQ(Entries(), 0);

    // Releasing what was never handed out does nothing.
    KorvaEngine_UI_StencilMaterial_Remove(base, nullptr);
    KorvaEngine_UI_StencilMaterial_Remove(nullptr, nullptr);
    EXPECT_EQ(Entries(), 0);
}

TEST_F(UIStencilMaterials, DerivedMaterialsAreSharedCountedAndCarryTheStencilState)
{
    KorvaEngine_Material* base = StencilBase();
    // The inner of two nested masks: reference 3, read mask 1, write mask 3, test equal.
    KorvaEngine_Material* inner = Add(base, 3, kReplace, kEqual, kColourAll, 1, 3);
    ASSERT_NE(inner, base);
    EXPECT_TRUE(ErrorsLogged().empty());
    const struct
    {
        const char* property;
        float value;
    } rows[] = {{"_Stencil", 3},         {"_StencilOp", kReplace}, {"_StencilComp", kEqual},
                {"_StencilReadMask", 1}, {"_StencilWriteMask", 3}, {"_ColorMask", 15}};
    for (const auto& row : rows)
        EXPECT_EQ(Value(inner, row.property), row.value) << row.property;
    // AlphaClip is not an argument. The cache derives it: this material replaces stencil bits
    // through write mask 3 and gets True, while the reader below keeps the stencil with write mask
    // 0 and gets False.
    EXPECT_EQ(Name(inner), "Stencil Id:3, Op:2, Comp:3, WriteMask:3, ReadMask:1, ColorMask:15, AlphaClip:True (Base)");

    // The same key again: the same material, held twice; another colour mask is another key.
    EXPECT_EQ(Add(base, 3, kReplace, kEqual, kColourAll, 1, 3), inner);
    KorvaEngine_Material* hidden = Add(base, 3, kReplace, kEqual, kColourNone, 1, 3);
    EXPECT_NE(hidden, inner);
    EXPECT_EQ(Value(hidden, "_ColorMask"), 0.0f) << "a hidden mask graphic writes no colour";
    EXPECT_EQ(Entries(), 2);
    KorvaEngine_UI_StencilMaterial_Remove(inner, nullptr);
    EXPECT_EQ(Entries(), 2) << "one hold is left";
    KorvaEngine_UI_StencilMaterial_Remove(inner, nullptr);
    EXPECT_EQ(Entries(), 1) << "the last hold destroys it";
    KorvaEngine_UI_StencilMaterial_Remove(inner, nullptr);
    EXPECT_EQ(Entries(), 1) << "a released material is ignored";

    // An unmask keeps the stencil without writing: no alpha clip; the outermost mask's keys.
    KorvaEngine_Material* unmask = Add(base, 1, kZero, kAlways, kColourNone);
    EXPECT_EQ(Value(unmask, "_StencilReadMask"), 255.0f);
    EXPECT_EQ(Value(unmask, "_StencilWriteMask"), 255.0f);
    KorvaEngine_Material* reader = Add(base, 1, kKeep, kEqual, kColourAll, 1, 0);
    EXPECT_NE(Name(reader).find("AlphaClip:False"), std::string::npos) << Name(reader);
    EXPECT_EQ(Value(reader, "_UseUIAlphaClip"), 0.0f);
    EXPECT_EQ(Value(inner, "_UseUIAlphaClip"), 1.0f) << "a stencil writer clips its transparent pixels";
    // The three entries are the hidden, unmask and reader materials, each held once. The entry of
    // the inner material went with its second Remove.
    EXPECT_EQ(Entries(), 3);
    EXPECT_TRUE(ErrorsLogged().empty());

    // The properties' ids, asked once, still check each material: one without them warns.
    KorvaEngine_Material* plain = Wrap(UI::Canvas::GetDefaultCanvasMaterial());
    EXPECT_EQ(Add(plain, 1, kReplace, kAlways, kColourAll), plain);
    const auto logged = ErrorsLogged();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("doesn't have _Stencil property"), std::string::npos) << logged[0];
    EXPECT_EQ(Entries(), 3);
    // Empties the cache whatever the counts are: the three materials still have a hold each at
    // this point.
    KorvaEngine_UI_StencilMaterial_ClearAll(nullptr);
    EXPECT_EQ(Entries(), 0);
}

// The class of the managed exception the call raised; empty when none.
template <typename F> std::string RaisedClass(F call)
{
    // Turns a managed exception into its class name, so a test can compare it as text and still
    // run the lines after the call. A C++ exception of another type is not caught here and goes on
    // to the test runner.
    try
    {
        call();
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        return thrown.exception->klass->name;
    }
    return std::string();
}

// One quad of vertex alpha 128 in a fresh vertex helper.
KorvaEngine_UI_VertexHelper* UIRawQuad()
{
    // New only allocates the object, so the constructor is called separately and has to run before
    // the first vertex is added.
    auto* helper = reinterpret_cast<KorvaEngine_UI_VertexHelper*>(
        tarvic::vm::Object::New(ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "VertexHelper")));
    KorvaEngine_UI_VertexHelper_ctor_0(helper, nullptr);
    // Half alpha makes a multiplied alpha visible: an effect that scales it gives a different
    // number from one that copies or replaces it.
    const KorvaEngine_Color32 colour{255, 255, 255, 128};
    const float corners[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    for (const auto& corner : corners)
        KorvaEngine_UI_VertexHelper_AddVert_Vector3_Color32_Vector2(helper, {corner[0], corner[1], 0}, colour, {0, 0}, nullptr);
    // The two triangles share the diagonal between corners 0 and 2, so the quad has four vertices
    // but six indices. The effect tests depend on this difference, as their expected counts are
    // multiples of six.
    KorvaEngine_UI_VertexHelper_AddTriangle(helper, 0, 1, 2, nullptr);
    KorvaEngine_UI_VertexHelper_AddTriangle(helper, 2, 3, 0, nullptr);
    return helper;
}

// ---- Stencil masks ---------------------------------------------------------------------------

// Masks on fixture quads under an overlay canvas; every mask asks for a
// material of the baked "UI/Default". Meshes are real, through the meshes' page.
class UIStencilMasks : public UIStencilMaterials
{
protected:
    // The base class installs the shader and canvas services, and the mesh services follow before
    // the first graphic is created. The base material is made last, since loading its shader needs
    // the services of the base fixture.
    void SetUp() override
    {
        UIStencilMaterials::SetUp();
        SetMeshServices(&m_MeshPage);
        m_Canvas = &NewSizedUIObject(m_GameObjects, "Canvas", nullptr, "Canvas", 1000, 1000, 0, 0);
        m_Base = StencilBase();
    }

    // The mesh services stay installed until the base tear-down has released the graphics that use
    // meshes.
    void TearDown() override
    {
        UIStencilMaterials::TearDown();
        SetMeshServices(nullptr);
    }

    // The services keep a pointer to this member. It outlives that use because the test framework
    // destroys the fixture after TearDown, where the pointer is reset.
    MeshPage m_MeshPage;

    KorvaEngine_UI_Mask* NewMask(const char* name, GameObject& parent)
    {
        GameObject& holder = NewSizedUIObject(m_GameObjects, name, &parent, "CanvasRenderer", 100, 100, 0, 0);
        // The graphic goes on before the mask, so it is already on the object when the mask is
        // enabled.
        AddScript<void>(holder, ui_testing::UIClass("UIFixtures", "Test", "QuadGraphic"));
        return AddMaskTo(holder);
    }

    // Separate from NewMask so that a test can put a mask on an object that already carries a
    // graphic of its own.
    KorvaEngine_UI_Mask* AddMaskTo(GameObject& holder)
    {
        return AddScript<KorvaEngine_UI_Mask>(holder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Mask"));
    }

    UIFixtures_MaskableQuad* NewMaskable(const char* name, GameObject& parent, float x = 0)
    {
        GameObject& holder = NewSizedUIObject(m_GameObjects, name, &parent, "CanvasRenderer", 10, 10, x, 0);
        return AddScript<UIFixtures_MaskableQuad>(holder, ProbeClass("MaskableQuad"));
    }

    static KorvaEngine_UI_MaskableGraphic* AsMaskable(UIFixtures_MaskableQuad* quad)
    {
        // The converted structs have no C++ inheritance, so this cast relies on the quad's data
        // starting with that of a maskable graphic.
        return reinterpret_cast<KorvaEngine_UI_MaskableGraphic*>(quad);
    }

    KorvaEngine_Material* ModifiedFor(UIFixtures_MaskableQuad* quad)
    {
        return KorvaEngine_UI_MaskableGraphic_GetModifiedMaterial(AsMaskable(quad), m_Base, nullptr);
    }

    static UI::CanvasRenderer& RendererOf(void* component)
    {
        return *static_cast<UI::CanvasRenderer*>(HolderOf(component).QueryComponentByType(UI::CanvasRenderer::GetClassRecordStatic()));
    }

    KorvaEngine_Material* Modified(KorvaEngine_UI_Mask* mask) { return KorvaEngine_UI_Mask_GetModifiedMaterial(mask, m_Base, nullptr); }

    // Reference, operation, comparison, read mask, write mask and colour mask.
    static std::string State(KorvaEngine_Material* material)
    {
        // Joins the six values with spaces, in the order of the list below. "3 2 3 1 3 15", for
        // example, is reference 3, replace, test equal, read mask 1, write mask 3 and every
        // colour.
        std::string text;
        for (const char* property : {"_Stencil", "_StencilOp", "_StencilComp", "_StencilReadMask", "_StencilWriteMask", "_ColorMask"})
            text += (text.empty() ? "" : " ") + std::to_string(int(Value(material, property)));
        return text;
    }

    GameObject* m_Canvas = nullptr;
    KorvaEngine_Material* m_Base = nullptr;
};

TEST_F(UIStencilMasks, NestedMasksWriteOneBitPerLevelAndTheirUnmasksRestoreIt)
{
    KorvaEngine_UI_Mask* outer = NewMask("Outer", *m_Canvas);
    KorvaEngine_UI_Mask* inner = NewMask("Inner", HolderOf(outer));
    // With no mask above, the outer one takes bit 1 and draws without a test (8, always). Its
    // unmask material has the same reference and masks but operation 1, zero, and colour mask 0,
    // so it clears the stencil without touching the picture.
    EXPECT_EQ(State(Modified(outer)), "1 2 8 255 255 15");
    EXPECT_EQ(State(outer->m_UnmaskMaterial), "1 1 8 255 255 0");
    // One mask above means bit 1 << 1 = 2. The reference is that bit joined with the bits below
    // it, 2 | 1 = 3, the read mask is 1 so that only the parent's bit is tested, and the write
    // mask 3 covers both.
    EXPECT_EQ(State(Modified(inner)), "3 2 3 1 3 15") << "reference 3, read mask 1, write mask 3, test equal";
    // The inner unmask replaces with reference 1 through write mask 3. Where the stencil held 3 it
    // becomes 1 again, so the bit of the inner mask is cleared and the outer mask still applies to
    // what is drawn next.
    EXPECT_EQ(State(inner->m_UnmaskMaterial), "1 2 3 1 3 0");

    // The same state again keeps the same cached materials.
    const int32_t entries = Entries();
    KorvaEngine_Material* again = Modified(inner);
    EXPECT_EQ(again, inner->m_MaskMaterial);
    EXPECT_EQ(Entries(), entries);

    KorvaEngine_UI_Mask_set_showMaskGraphic(outer, false, nullptr);
    EXPECT_EQ(State(Modified(outer)), "1 2 8 255 255 0") << "a hidden mask graphic writes no colour";
    EXPECT_TRUE(ErrorsLogged().empty());
}

TEST_F(UIStencilMasks, SevenMasksAboveStillMaskAndEightLogTheErrorAndGiveTheBase)
{
    // Builds nine masks, each the child of the one before, so chain[i] has exactly i masks above
    // it.
    std::vector<KorvaEngine_UI_Mask*> chain{NewMask("Mask0", *m_Canvas)};
    for (int i = 1; i <= 8; ++i)
        chain.push_back(NewMask(("Mask" + std::to_string(i)).c_str(), HolderOf(chain.back())));
    // Seven masks above give bit 1 << 7 = 128, the highest in an 8-bit stencil. The reference is
    // 128 | 127 = 255, the read mask 127 and the write mask 255. One level deeper would need 256,
    // which does not fit, so chain[8] logs the error and gets the base material back.
    EXPECT_EQ(State(Modified(chain[7])), "255 2 3 127 255 15") << "bit 128";
    EXPECT_TRUE(ErrorsLogged().empty());
    EXPECT_EQ(Modified(chain[8]), m_Base);
    EXPECT_EQ(ErrorsLogged(), std::vector<std::string>{"Attempting to use a stencil mask with depth > 8"});
}

TEST_F(UIStencilMasks, ASortingCanvasStartsTheCountAgainAndNoticesSkipTheMasksOwnObject)
{
    KorvaEngine_UI_Mask* outer = NewMask("Outer", *m_Canvas);
    GameObject& sorted = NewSizedUIObject(m_GameObjects, "Sorted", &HolderOf(outer), "Canvas", 100, 100, 0, 0);
    static_cast<UI::Canvas*>(sorted.QueryComponentByType(UI::Canvas::GetClassRecordStatic()))->SetOverrideSorting(true);
    KorvaEngine_UI_Mask* below = NewMask("Below", sorted);
    // Outer is an ancestor of this mask, but the count stops at the canvas that overrides sorting.
    // Counted through it, the state would be "3 2 3 1 3 15" as for a nested mask.
    EXPECT_EQ(State(Modified(below)), "1 2 8 255 255 15") << "the outermost mask within its sorting root";

    AddScript<void>(HolderOf(outer), ProbeClass("MaskableProbe"));
    AddScript<void>(sorted, ProbeClass("MaskableProbe"));
    TakeEvents();
    // Both the outer mask's object and the canvas below it carry a probe. A notice that included
    // the sender's own object would also log a line that starts with "Outer".
    KorvaEngine_UI_MaskUtilities_NotifyStencilStateChanged(reinterpret_cast<KorvaEngine_Component*>(outer), nullptr);
    EXPECT_EQ(TakeEvents(), "Sorted masking\n");
}

// ---- Maskable graphics -------------------------------------------------------------------

TEST_F(UIStencilMasks, AMaskableGraphicTestsTheBitsOfTheMasksAboveIt)
{
    KorvaEngine_UI_Mask* outer = NewMask("Outer", *m_Canvas);
    KorvaEngine_UI_Mask* inner = NewMask("Inner", HolderOf(outer));
    UIFixtures_MaskableQuad* graphic = NewMaskable("Graphic", HolderOf(inner));
    // Two masks above set bits 1 and 2, so the graphic compares with (1 << 2) - 1 = 3 under read
    // mask 3 and is drawn where both bits are set. Operation 0 with write mask 0 leaves the
    // stencil as it was for the graphics that follow.
    EXPECT_EQ(State(ModifiedFor(graphic)), "3 0 3 3 0 15") << "id 3, read mask 3, equal, write mask 0";

    // Its own enabled mask supplies the stencil material, not the graphic.
    UIFixtures_MaskableQuad* carrier = NewMaskable("Carrier", HolderOf(inner));
    AddMaskTo(HolderOf(carrier));
    EXPECT_EQ(ModifiedFor(carrier), m_Base);

    KorvaEngine_UI_MaskableGraphic_set_maskable(AsMaskable(graphic), false, nullptr);
    EXPECT_EQ(ModifiedFor(graphic), m_Base) << "not maskable: stencil 0";
    EXPECT_TRUE(ErrorsLogged().empty());
}

TEST_F(UIStencilMasks, AGraphicOutsideItsRectMaskIsCulledOnlyWhenItMovedAndUnculledWhenDetached)
{
    MonoBehaviour* maskNative = nullptr;
    GameObject& clipHolder = NewSizedUIObject(m_GameObjects, "Clip", m_Canvas, nullptr, 100, 100, 0, 0);
    auto* mask = AddScript<KorvaEngine_UI_RectMask2D>(clipHolder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "RectMask2D"),
                                                      &maskNative);
    UIFixtures_MaskableQuad* graphic = NewMaskable("G", clipHolder);
    // Subscribes the probe to the graphic's own culling event. The "culled" lines therefore report
    // changes of state, and a pass that changes nothing logs nothing.
    UIFixtures_MaskableQuad_ListenToCulling(graphic, nullptr);
    ASSERT_EQ(AsMaskable(graphic)->m_ParentMask, mask);
    auto& rect = static_cast<UI::RectTransform&>(HolderOf(graphic).GetTransform());
    UI::CanvasRenderer& renderer = RendererOf(graphic);
    TakeEvents();

    KorvaEngine_UI_RectMask2D_PerformClipping(mask, nullptr);
    EXPECT_EQ(TakeEvents(), "") << "inside: stays drawn";
    // The graphic is 10 wide, so it now spans x from 295 to 305, outside the mask's -50 to 50.
    rect.SetAnchoredPosition(Vector2f(300, 0));
    KorvaEngine_UI_RectMask2D_PerformClipping(mask, nullptr);
    EXPECT_EQ(TakeEvents(), "G culled True\n");
    EXPECT_TRUE(renderer.GetCull());

    // The clip rectangle grows over it, but a renderer that did not move keeps its state.
    static_cast<UI::RectTransform&>(clipHolder.GetTransform()).SetSizeDelta(Vector2f(1000, 100));
    // Collecting the renderers and syncing the dirty state clears the moved flag left by the last
    // position change. The ASSERT below guards this premise: with the flag still set, the next
    // pass would un-cull the graphic and the case would test something else.
    static_cast<UI::Canvas*>(m_Canvas->QueryComponentByType(UI::Canvas::GetClassRecordStatic()))->CollectRenderers();
    renderer.SyncDirtyState();
    ASSERT_FALSE(renderer.HasMoved());
    KorvaEngine_UI_RectMask2D_PerformClipping(mask, nullptr);
    EXPECT_EQ(TakeEvents(), "");
    EXPECT_TRUE(renderer.GetCull());
    // The mask now spans -500 to 500, so the graphic has been inside it since the resize. A shift
    // of one unit is enough to mark the renderer as moved, and the next pass then brings its state
    // up to date.
    rect.SetAnchoredPosition(Vector2f(300, 1));
    KorvaEngine_UI_RectMask2D_PerformClipping(mask, nullptr);
    EXPECT_EQ(TakeEvents(), "G culled False\n");

    // Detaching (the mask disabled) un-culls it.
    rect.SetAnchoredPosition(Vector2f(900, 0));
    KorvaEngine_UI_RectMask2D_PerformClipping(mask, nullptr);
    EXPECT_EQ(TakeEvents(), "G culled True\n");
    maskNative->SetEnabled(false);
    EXPECT_EQ(TakeEvents(), "G culled False\n");
    EXPECT_EQ(AsMaskable(graphic)->m_ParentMask, nullptr);
    EXPECT_FALSE(renderer.GetCull());

    // Not maskable: detached from the rect mask at the next clip-parent update.
    maskNative->SetEnabled(true);
    ASSERT_EQ(AsMaskable(graphic)->m_ParentMask, mask);
    KorvaEngine_UI_MaskableGraphic_set_maskable(AsMaskable(graphic), false, nullptr);
    KorvaEngine_UI_MaskableGraphic_RecalculateClipping(AsMaskable(graphic), nullptr);
    EXPECT_EQ(AsMaskable(graphic)->m_ParentMask, nullptr);
}

// ---- Raw images and mesh effects ---------------------------------------------------------

// Textures through the textures module's page, with the built-in ones
// (made once for the process).
class UIRawImagesAndEffects : public UIStencilMasks
{
protected:
    // The texture services have to be installed before the built-in textures are made. The
    // creation call runs for each test, which is harmless because the textures are made once and
    // then kept.
    void SetUp() override
    {
        UIStencilMasks::SetUp();
        SetTextureServices(&GetTexturePage());
        CreateBuiltinTextures();
    }

    void TearDown() override
    {
        // Objects that may still refer to textures are torn down before the texture services are
        // withdrawn.
        UIStencilMasks::TearDown();
        SetTextureServices(nullptr);
    }

    template <typename T> T* AddUI(GameObject& holder, const char* className)
    {
        return AddScript<T>(holder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", className));
    }

    GameObject& NewHolder(const char* name) { return NewSizedUIObject(m_GameObjects, name, m_Canvas, "CanvasRenderer", 100, 50, 0, 0); }

    // One quad of vertex alpha 128 in a fresh helper.
    static KorvaEngine_UI_VertexHelper* Quad() { return UIRawQuad(); }

    static KorvaEngine_UIVertex VertexAt(KorvaEngine_UI_VertexHelper* helper, int32_t index)
    {
        KorvaEngine_UIVertex vertex{};
        KorvaEngine_UI_VertexHelper_PopulateUIVertex(helper, &vertex, index, nullptr);
        return vertex;
    }
};

TEST_F(UIRawImagesAndEffects, ARawImageFallsBackToWhiteKeepsAnEqualUVRectAndSizesToItsTexture)
{
    auto* image = AddUI<KorvaEngine_UI_RawImage>(NewHolder("Raw"), "RawImage");
    auto* graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(image);
    void* white = KorvaEngine_Texture2D_get_whiteTexture(nullptr);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(reinterpret_cast<void*>(KorvaEngine_UI_RawImage_get_mainTexture(image, nullptr)), white)
        << "no texture and no material texture: white";

    // The flag is cleared by hand so that a later true can come only from the setter under test.
    // The rectangle set first equals the image's initial one, the full texture from 0 to 1, and so
    // must leave the flag alone.
    graphic->m_VertsDirty = false;
    KorvaEngine_Rect uv = MakeRect(0, 0, 1, 1);
    KorvaEngine_UI_RawImage_set_uvRect(image, uv, nullptr);
    EXPECT_FALSE(graphic->m_VertsDirty) << "the same uvRect dirties nothing";
    uv = MakeRect(0, 0, 0.5f, 0.5f);
    KorvaEngine_UI_RawImage_set_uvRect(image, uv, nullptr);
    EXPECT_TRUE(graphic->m_VertsDirty);

    auto* texture =
        reinterpret_cast<KorvaEngine_Texture2D*>(tarvic::vm::Object::New(ui_testing::UIClass("KorvaEngine", "KorvaEngine", "Texture2D")));
    // A texture of 100 by 50. With the uvRect at half of each side, the native size expected below
    // is 100 * 0.5 = 50 by 50 * 0.5 = 25, not the size of the whole texture.
    KorvaEngine_Texture2D_ctor(texture, 100, 50, nullptr);
    KorvaEngine_UI_RawImage_set_texture(image, reinterpret_cast<KorvaEngine_Texture*>(texture), nullptr);
    auto& rect = static_cast<UI::RectTransform&>(HolderOf(image).GetTransform());
    // Moves the maximum anchor away from the minimum first, so that their equality after
    // SetNativeSize shows a real change.
    rect.SetAnchorMax(Vector2f(1, 1));
    KorvaEngine_UI_RawImage_SetNativeSize(image, nullptr);
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(50, 25));
    EXPECT_EQ(rect.GetAnchorMax(), rect.GetAnchorMin()) << "the anchors collapse to a point";
    // The texture is not a game object and so is not on the list that the tear-down works through.
    // The test destroys it itself.
    KorvaEngine_Object_DestroyImmediate_Object(reinterpret_cast<KorvaEngine_Object*>(texture), nullptr);
}

TEST_F(UIRawImagesAndEffects, ShadowsAndOutlinesCopyTheGeometryBeneathIt)
{
    GameObject& holder = NewHolder("Effects");
    // Gives the effects a graphic on the same object, the one that get_graphic returns at the end
    // of the test and whose dirty flag is checked.
    AddScript<void>(holder, ui_testing::UIClass("UIFixtures", "Test", "QuadGraphic"));
    auto* shadow = AddUI<KorvaEngine_UI_Shadow>(holder, "Shadow");

    KorvaEngine_UI_VertexHelper* quad = Quad();
    KorvaEngine_UI_Shadow_ModifyMesh(shadow, quad, nullptr);
    // The effect works on a flat list of triangles, so the quad's four vertices become six. The
    // shadow adds a copy of those six, which makes 12 vertices and 12 indices with no vertex
    // shared.
    EXPECT_EQ(KorvaEngine_UI_VertexHelper_get_currentVertCount(quad, nullptr), 12);
    EXPECT_EQ(KorvaEngine_UI_VertexHelper_get_currentIndexCount(quad, nullptr), 12);
    const KorvaEngine_UIVertex copy = VertexAt(quad, 0);
    // The alphas are multiplied: 128 * 127 / 255 is 63.7, cut to 63. The shadow copy stands first
    // in the list so that it is drawn beneath the incoming geometry, which starts at index 6.
    EXPECT_EQ(int(copy.color.a), 63) << "alpha 128 under the default shadow colour (127)";
    EXPECT_EQ(copy.position.x, 1.0f);
    EXPECT_EQ(copy.position.y, -1.0f) << "the default distance (1, -1)";
    EXPECT_EQ(int(VertexAt(quad, 6).color.a), 128) << "the incoming vertices follow, unchanged";

    auto* outline = AddUI<KorvaEngine_UI_Outline>(NewHolder("Outlined"), "Outline");
    KorvaEngine_UI_VertexHelper* outlined = Quad();
    KorvaEngine_UI_Outline_ModifyMesh(outline, outlined, nullptr);
    // An outline is four shifted copies plus the incoming geometry: 5 * 6 = 30 vertices.
    EXPECT_EQ(KorvaEngine_UI_VertexHelper_get_currentVertCount(outlined, nullptr), 30);

    // Each part of the distance is limited to the range -600 to 600 on its own, so the stored pair
    // does not keep the direction that was asked for.
    KorvaEngine_UI_Shadow_set_effectDistance(shadow, {1000, -2000}, nullptr);
    const KorvaEngine_Vector2 stored = KorvaEngine_UI_Shadow_get_effectDistance(shadow, nullptr);
    EXPECT_EQ(stored.x, 600.0f);
    EXPECT_EQ(stored.y, -600.0f);

    auto* graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(
        KorvaEngine_UI_BaseMeshEffect_get_graphic(reinterpret_cast<KorvaEngine_UI_BaseMeshEffect*>(shadow), nullptr));
    ASSERT_NE(graphic, nullptr);
    // Cleared by hand, as adding and changing the effect has already marked the vertices. Unlike
    // the uvRect setter above, the colour setter does not compare with the current value.
    graphic->m_VertsDirty = false;
    KorvaEngine_UI_Shadow_set_effectColor(shadow, KorvaEngine_UI_Shadow_get_effectColor(shadow, nullptr), nullptr);
    EXPECT_TRUE(graphic->m_VertsDirty) << "the same effect colour still dirties";
}

TEST_F(UIRawImagesAndEffects, ADisabledPositionAsUV1StillWritesTheSecondCoordinates)
{
    MonoBehaviour* native = nullptr;
    auto* effect = AddScript<KorvaEngine_UI_PositionAsUV1>(
        NewHolder("UV1"), ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "PositionAsUV1"), &native);
    // ModifyMesh is called directly, so the test covers what the method itself does when its
    // component is disabled. Corner 2 of the quad lies at (10, 10), and that position has to
    // appear in uv1.
    native->SetEnabled(false);
    KorvaEngine_UI_VertexHelper* quad = Quad();
    KorvaEngine_UI_PositionAsUV1_ModifyMesh(effect, quad, nullptr);
    const KorvaEngine_UIVertex corner = VertexAt(quad, 2);
    EXPECT_EQ(corner.uv1.x, 10.0f);
    EXPECT_EQ(corner.uv1.y, 10.0f);
}

// ---- Font data ---------------------------------------------------------------------------

TEST_F(UIStencilMasks, FontDataClampsItsSizesAfterLoadingAndHasItsDefaults)
{
    struct Row
    {
        int32_t size, minimum, maximum;
        const char* expected;
    };
    // The size is limited to 0..300 first, then the minimum to 0..size and the maximum to
    // size..300. In the first row 400 becomes 300, which pulls the minimum 500 down to 300 and the
    // maximum 2 up to 300. In the third row size 20 stands, so minimum 30 drops to 20 and maximum
    // 10 rises to 20.
    const Row rows[] = {{400, 500, 2, "300 300 300"}, {-5, 3, 9, "0 0 9"}, {20, 30, 10, "20 20 20"}, {14, 10, 40, "14 10 40"}};
    for (const Row& row : rows)
    {
        auto* data = reinterpret_cast<KorvaEngine_UI_FontData*>(
            tarvic::vm::Object::New(ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "FontData")));
        KorvaEngine_UI_FontData_ctor(data, nullptr);
        EXPECT_EQ(KorvaEngine_UI_FontData_get_fontSize(data, nullptr), 0) << "the plain constructor leaves zeros";
        data->m_FontSize = row.size;
        data->m_MinSize = row.minimum;
        data->m_MaxSize = row.maximum;
        // The fields are written directly and the callback is then called as the loader would call
        // it, so the limits come from this method alone.
        KorvaEngine_UI_FontData_KorvaEngine_ISerializationCallbackReceiver_OnAfterDeserialize(data, nullptr);
        EXPECT_EQ(std::to_string(data->m_FontSize) + " " + std::to_string(data->m_MinSize) + " " + std::to_string(data->m_MaxSize),
                  row.expected)
            << row.size << " " << row.minimum << " " << row.maximum;
    }
    KorvaEngine_UI_FontData* defaults = KorvaEngine_UI_FontData_get_defaultFontData(nullptr);
    // Separate records mean that a text which changes its font data does not change the defaults
    // of another.
    EXPECT_NE(defaults, KorvaEngine_UI_FontData_get_defaultFontData(nullptr)) << "a new record on every call";
    EXPECT_EQ(defaults->m_FontSize, 14);
    EXPECT_EQ(defaults->m_MinSize, 10);
    EXPECT_EQ(defaults->m_MaxSize, 40);
    EXPECT_EQ(defaults->m_LineSpacing, 1.0f);
    EXPECT_TRUE(KorvaEngine_UI_FontData_get_richText(defaults, nullptr));
}

// ---- Text ----------------------------------------------------------------------------------

TEST_F(UIStencilMasks, TextSettersDirtyWhatTheyChangeAndNothingForAnEqualValue)
{
    GameObject& holder = NewSizedUIObject(m_GameObjects, "Label", m_Canvas, "CanvasRenderer", 100, 20, 0, 0);
    auto* text = AddScript<KorvaEngine_UI_Text>(holder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Text"));
    auto* probe = AddScript<UIFixtures_DirtyProbe>(holder, ProbeClass("DirtyProbe"));
    // The probe listens to the graphic's dirty callbacks and logs a line for each, so the order in
    // the expected strings is the order in which the setter raised them.
    UIFixtures_DirtyProbe_Watch(probe, reinterpret_cast<KorvaEngine_UI_Graphic*>(text), nullptr);
    using module_bindings_testing::ManagedString;
    // Drains the log, sets the text and returns what this one call logged.
    const auto set = [&](System_String* value)
    {
        TakeEvents();
        KorvaEngine_UI_Text_set_text(text, value, nullptr);
        return TakeEvents();
    };
    // The two calls pass separate managed strings with the same characters, so the setter has to
    // compare contents. A comparison of references would make the second call dirty the text
    // again.
    EXPECT_EQ(set(ManagedString("Level 01")), "Label vertices\nLabel layout\n");
    EXPECT_EQ(set(ManagedString("Level 01")), "") << "an equal string in another object";
    EXPECT_EQ(set(nullptr), "Label vertices\n") << "null over a shown string: only the vertices";
    // Null is stored as an empty string, so the getter gives back an object and not null. That is
    // also why setting null again afterwards counts as no change.
    EXPECT_EQ(module_bindings_testing::Utf8(KorvaEngine_UI_Text_get_text(text, nullptr)), "");
    EXPECT_NE(KorvaEngine_UI_Text_get_text(text, nullptr), nullptr);
    EXPECT_EQ(set(ManagedString("")), "") << "empty over empty: nothing";
    EXPECT_EQ(set(nullptr), "");

    TakeEvents();
    KorvaEngine_UI_Text_set_alignByGeometry(text, true, nullptr);
    EXPECT_EQ(TakeEvents(), "Label vertices\n") << "alignByGeometry: only the vertices";
    KorvaEngine_UI_Text_set_fontSize(text, 20, nullptr);
    EXPECT_EQ(TakeEvents(), "Label vertices\nLabel layout\n");
    // Two setters share one check here: the size was set to 20 just above, and 1 is the default
    // line spacing.
    KorvaEngine_UI_Text_set_fontSize(text, 20, nullptr);
    KorvaEngine_UI_Text_set_lineSpacing(text, 1.0f, nullptr);
    EXPECT_EQ(TakeEvents(), "") << "unchanged values";
    KorvaEngine_UI_Text_set_alignment(text, 4, nullptr);
    EXPECT_EQ(TakeEvents(), "Label vertices\nLabel layout\n");
}

TEST_F(UIStencilMasks, TextWithoutAFontDrawsNothingAndMeasuresOnePixelPerUnitWithoutACanvas)
{
    GameObject& loose = NewSizedUIObject(m_GameObjects, "Loose", nullptr, "CanvasRenderer", 100, 20, 0, 0);
    auto* text = AddScript<KorvaEngine_UI_Text>(loose, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Text"));
    EXPECT_EQ(KorvaEngine_UI_Text_get_pixelsPerUnit(text, nullptr), 1.0f) << "no canvas";

    // The helper comes with four vertices so that an untouched mesh can be told from a cleared
    // one. With a font but no laid-out text, a later test expects zero instead.
    KorvaEngine_UI_VertexHelper* helper = UIRawQuad();
    KorvaEngine_UI_Text_OnPopulateMesh(text, helper, nullptr);
    EXPECT_EQ(KorvaEngine_UI_VertexHelper_get_currentVertCount(helper, nullptr), 4) << "no font: the helper is left as it was";
    EXPECT_FALSE(text->m_DisableFontTextureRebuiltCallback);

    // The anchors run in rows of three from the upper left: the column gives x as 0, 0.5 or 1, and
    // the row gives y as 1, 0.5 or 0. Anchor 5 is column 2 of row 1, so (1, 0.5). Values outside 0
    // to 8 give (0, 0).
    const struct
    {
        int32_t anchor;
        float x, y;
    } pivots[] = {{0, 0, 1}, {1, 0.5f, 1}, {2, 1, 1}, {3, 0, 0.5f}, {4, 0.5f, 0.5f}, {5, 1, 0.5f},
                  {6, 0, 0}, {7, 0.5f, 0}, {8, 1, 0}, {9, 0, 0},    {-1, 0, 0}};
    for (const auto& row : pivots)
    {
        const KorvaEngine_Vector2 pivot = KorvaEngine_UI_Text_GetTextAnchorPivot(row.anchor, nullptr);
        EXPECT_EQ(pivot.x, row.x) << row.anchor;
        EXPECT_EQ(pivot.y, row.y) << row.anchor;
    }
}

// Texts on one stand-in font: the tracker's subscription and keys, and what a
// texture rebuild does to each text.
TEST_F(UIStencilMasks, TheTrackerSubscribesOnceAndARebuildReachesTextsOutsideTheirOwnPopulate)
{
    auto* font = module_bindings_testing::WrapperAs<KorvaEngine_Font>(NewStandIn<ObjectStandIns::TextRendering::Font>());
    auto* fontStatics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_Font_StaticFields>(ui_testing::UIClass("KorvaEngine", "KorvaEngine", "Font"));
    TarvicClass* trackerClass = ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "FontUpdateTracker");
    // The class has to be initialised before its statics are read, since the table of tracked
    // fonts is created by the static initialiser. The table is fetched once and then used by the
    // keys lambda for the whole test.
    tarvic::vm::Runtime::ClassInit(trackerClass);
    void* tracked = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_FontUpdateTracker_StaticFields>(trackerClass)->m_Tracked;
    const auto keys = [&] { return Call<int32_t>(reinterpret_cast<TarvicObject*>(tracked)->klass, "get_Count", 0, tracked); };
    // Counts the handlers on the font class's static event. An event without handlers is a null
    // delegate, which counts as zero.
    const auto handlers = [&]
    {
        auto* handler = reinterpret_cast<System_Delegate*>(fontStatics->textureRebuilt);
        return handler == nullptr ? 0 : int32_t(tarvic::vm::Array::GetLength(System_Delegate_GetInvocationList(handler, nullptr)));
    };
    // The event is static and may already have handlers, so the later checks compare with this
    // count and not with zero.
    const int32_t handlersBefore = handlers();

    // Sized before the loop, so that the addresses of its elements given to AddScript stay valid.
    std::vector<MonoBehaviour*> natives(2);
    std::vector<KorvaEngine_UI_Text*> texts;
    for (int i = 0; i < 2; ++i)
    {
        GameObject& holder = NewSizedUIObject(m_GameObjects, i == 0 ? "First" : "Second", m_Canvas, "CanvasRenderer", 100, 20, 0, 0);
        texts.push_back(
            AddScript<KorvaEngine_UI_Text>(holder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Text"), &natives[i]));
        KorvaEngine_UI_Text_set_font(texts.back(), font, nullptr);
    }
    // The table is keyed by font, not by text, so two texts on one font make one key.
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(handlers(), handlersBefore + 1) << "subscribed once for both texts";

    auto* probe = AddScript<UIFixtures_DirtyProbe>(HolderOf(texts[0]), ProbeClass("DirtyProbe"));
    UIFixtures_DirtyProbe_Watch(probe, reinterpret_cast<KorvaEngine_UI_Graphic*>(texts[0]), nullptr);
    TakeEvents();
    KorvaEngine_Font_InvokeTextureRebuilt_Internal(font, nullptr);
    EXPECT_EQ(TakeEvents(), "First layout\nFirst vertices\n") << "outside a rebuild pass: all dirty";

    // Its own populate's rebuild is ignored; a populate of fewer than four
    // vertices (this generator lays nothing out) leaves later rebuilds reaching it.
    texts[0]->m_DisableFontTextureRebuiltCallback = true;
    KorvaEngine_Font_InvokeTextureRebuilt_Internal(font, nullptr);
    EXPECT_EQ(TakeEvents(), "");
    texts[0]->m_DisableFontTextureRebuiltCallback = false;
    KorvaEngine_UI_VertexHelper* helper = UIRawQuad();
    KorvaEngine_UI_Text_OnPopulateMesh(texts[0], helper, nullptr);
    EXPECT_EQ(KorvaEngine_UI_VertexHelper_get_currentVertCount(helper, nullptr), 0) << "an empty mesh, no exception";
    EXPECT_FALSE(texts[0]->m_DisableFontTextureRebuiltCallback);
    TakeEvents();
    KorvaEngine_Font_InvokeTextureRebuilt_Internal(font, nullptr);
    EXPECT_EQ(TakeEvents(), "First layout\nFirst vertices\n");

    // Inside the registry's graphic pass the text regenerates at once instead.
    auto* registry = KorvaEngine_UI_CanvasUpdateRegistry_get_instance(nullptr);
    KorvaEngine_TextGenerator* generator = KorvaEngine_UI_Text_get_cachedTextGenerator(texts[0], nullptr);
    // Cleared so that a true value afterwards can only come from a new layout during the call.
    generator->m_HasGenerated = false;
    // The flag is raised by hand to stand for a running graphic pass. RaisedClass catches a
    // managed exception, so the line that lowers the flag is reached even if the call throws, and
    // the shared registry is not left in that state.
    registry->m_PerformingGraphicUpdate = true;
    const std::string raised = RaisedClass([&] { KorvaEngine_Font_InvokeTextureRebuilt_Internal(font, nullptr); });
    registry->m_PerformingGraphicUpdate = false;
    EXPECT_EQ(raised, "");
    EXPECT_EQ(TakeEvents(), "") << "nothing marked dirty";
    EXPECT_TRUE(generator->m_HasGenerated) << "laid out again in this pass";

    // The first text leaves, but the second still uses the font, so the key stays. When the second
    // leaves, the key goes, and with the table empty the tracker gives up its subscription too.
    natives[0]->SetEnabled(false);
    EXPECT_EQ(keys(), 1);
    natives[1]->SetEnabled(false);
    EXPECT_EQ(keys(), 0) << "the font's key goes with its last text";
    EXPECT_EQ(handlers(), handlersBefore) << "unsubscribed";
    EXPECT_TRUE(ErrorsLogged().empty());
}

// The drawing generator's last layout replaced by vertex lists of chosen
// lengths: its populate keeps them for the same string and settings.
TEST_F(UIStencilMasks, TheTextDrawsTheGeneratorsWholeQuadsAndNeverItsTrailingFour)
{
    auto* font = module_bindings_testing::WrapperAs<KorvaEngine_Font>(NewStandIn<ObjectStandIns::TextRendering::Font>());
    GameObject& holder = NewSizedUIObject(m_GameObjects, "Label", m_Canvas, "CanvasRenderer", 100, 20, 0, 0);
    auto* text = AddScript<KorvaEngine_UI_Text>(holder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Text"));
    KorvaEngine_UI_Text_set_font(text, font, nullptr);
    KorvaEngine_UI_Text_set_text(text, module_bindings_testing::ManagedString("Level 01"), nullptr);
    KorvaEngine_UI_VertexHelper* helper = UIRawQuad();
    // A first populate makes the generator record the string and settings it laid out. The calls
    // below use the same ones, so it keeps its result and the lists written by the test are what
    // gets drawn.
    KorvaEngine_UI_Text_OnPopulateMesh(text, helper, nullptr);
    KorvaEngine_TextGenerator* generator = KorvaEngine_UI_Text_get_cachedTextGenerator(text, nullptr);
    ASSERT_TRUE(generator->m_HasGenerated);
    // The class is taken from the list object itself, because the methods are called by name on
    // this particular generic list.
    TarvicClass* listClass = reinterpret_cast<TarvicObject*>(generator->m_Verts)->klass;

    // The last four vertices are left out, and of the rest only complete quads are drawn. 12 gives
    // 12 - 4 = 8, 8 gives 4, and 7 leaves three, which is no quad, so 0. Counts below four must
    // give 0 as well and not a negative number.
    const struct
    {
        int32_t generated, drawn;
    } rows[] = {{4, 0}, {5, 0}, {7, 0}, {8, 4}, {12, 8}, {0, 0}, {3, 0}};
    for (const auto& row : rows)
    {
        Call<void>(listClass, "Clear", 0, generator->m_Verts);
        for (int32_t i = 0; i < row.generated; ++i)
        {
            KorvaEngine_UIVertex vertex{};
            vertex.position = {float(i), float(2 * i), 0.0f};
            Call<void>(listClass, "Add", 1, generator->m_Verts, vertex);
        }
        // Marks the list as current, so that the generator hands it out as it stands and does not
        // fetch its vertices again.
        generator->m_CachedVerts = true;
        KorvaEngine_UI_Text_OnPopulateMesh(text, helper, nullptr);
        EXPECT_EQ(KorvaEngine_UI_VertexHelper_get_currentVertCount(helper, nullptr), row.drawn) << row.generated << " generated";
        EXPECT_FALSE(text->m_DisableFontTextureRebuiltCallback);
    }
    // Twelve: the first two quads in order, at the generator's positions (one pixel a unit, already on the grid).
    Call<void>(listClass, "Clear", 0, generator->m_Verts);
    for (int32_t i = 0; i < 12; ++i)
    {
        KorvaEngine_UIVertex vertex{};
        vertex.position = {float(i), float(2 * i), 0.0f};
        Call<void>(listClass, "Add", 1, generator->m_Verts, vertex);
    }
    KorvaEngine_UI_Text_OnPopulateMesh(text, helper, nullptr);
    KorvaEngine_UIVertex last{};
    // Index 7 is the last of the eight drawn vertices. Vertex i was placed at (i, 2 * i), so (7,
    // 14) shows that the order and the positions both survived.
    KorvaEngine_UI_VertexHelper_PopulateUIVertex(helper, &last, 7, nullptr);
    EXPECT_EQ(last.position.x, 7.0f);
    EXPECT_EQ(last.position.y, 14.0f);
    EXPECT_TRUE(ErrorsLogged().empty());
}

// A font's size and kind as the text module would answer them.
class FontAnswers : public TextServices
{
public:
    // The kind of font is told by the pointer: null for a font without dynamic glyph data,
    // otherwise a record in dynamic mode. Both answers ignore which font is asked about, so the
    // values hold for every font in the test.
    FontGlyphData* GetFontGlyphData(Object&) override { return dynamic ? &m_Dynamic : nullptr; }
    int32_t GetFontSize(Object&) override { return size; }

    // Public so that a test can change the answers while the services are installed. The defaults
    // describe a bitmap font of size 32.
    bool dynamic = false;
    int32_t size = 32;

private:
    FontGlyphData m_Dynamic{FontGlyphData::kDynamicMode};
};

TEST_F(UIStencilMasks, ABitmapFontScalesByItsOwnSizeAndGetsNoSizesInTheSettings)
{
    FontAnswers fonts;
    // The services point at a local object, so they have to be reset before the test returns, as
    // its last line does.
    SetTextServices(&fonts);
    auto* font = module_bindings_testing::WrapperAs<KorvaEngine_Font>(NewStandIn<ObjectStandIns::TextRendering::Font>());
    GameObject& holder = NewSizedUIObject(m_GameObjects, "Label", m_Canvas, "CanvasRenderer", 100, 20, 0, 0);
    auto* text = AddScript<KorvaEngine_UI_Text>(holder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Text"));
    KorvaEngine_UI_Text_set_font(text, font, nullptr);
    GameObject& looseHolder = NewSizedUIObject(m_GameObjects, "Loose", nullptr, "CanvasRenderer", 100, 20, 0, 0);
    auto* loose = AddScript<KorvaEngine_UI_Text>(looseHolder, ui_testing::UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Text"));
    KorvaEngine_UI_Text_set_font(loose, font, nullptr);

    // A bitmap font scales by its own size over the requested one: 32 / 16 = 2 and 32 / 64 = 0.5.
    // A requested size of 0 gives 1, which avoids a division by zero. The loose text has no canvas
    // and stays at 1 for every row.
    const struct
    {
        int32_t requested;
        float perUnit;
    } rows[] = {{16, 2.0f}, {0, 1.0f}, {64, 0.5f}};
    for (const auto& row : rows)
    {
        KorvaEngine_UI_Text_set_fontSize(text, row.requested, nullptr);
        EXPECT_EQ(KorvaEngine_UI_Text_get_pixelsPerUnit(text, nullptr), row.perUnit) << row.requested;
        KorvaEngine_UI_Text_set_fontSize(loose, row.requested, nullptr);
        EXPECT_EQ(KorvaEngine_UI_Text_get_pixelsPerUnit(loose, nullptr), 1.0f) << "no canvas";
    }

    // A size other than zero is requested first, so the zeros in the settings come from the kind
    // of font and not from the text's own data.
    KorvaEngine_UI_Text_set_fontSize(text, 20, nullptr);
    KorvaEngine_TextGenerationSettings bitmap = KorvaEngine_UI_Text_GetGenerationSettings(text, {100, 20}, nullptr);
    EXPECT_EQ(bitmap.fontSize, 0);
    EXPECT_EQ(bitmap.resizeTextMinSize, 0);
    EXPECT_EQ(bitmap.resizeTextMaxSize, 0);
    // The kind changes without the font being set again, so the settings have to ask for it on
    // each call. They then carry the requested 20 with the default limits of 10 and 40.
    fonts.dynamic = true;
    KorvaEngine_TextGenerationSettings dynamic = KorvaEngine_UI_Text_GetGenerationSettings(text, {100, 20}, nullptr);
    EXPECT_EQ(dynamic.fontSize, 20);
    EXPECT_EQ(dynamic.resizeTextMinSize, 10);
    EXPECT_EQ(dynamic.resizeTextMaxSize, 40);
    EXPECT_EQ(dynamic.generationExtents.x, 100.0f);
    EXPECT_EQ(dynamic.pivot.x, 0.5f);
    SetTextServices(nullptr);
}
} // namespace
