// The UI library's controls (Converted/KorvaEngine.UI/controls) called as
// converted code calls them, over the UIFixtures probes on engine game
// objects: tables of the rows that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Runtime/Canvas/CanvasGroup.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

namespace
{
using module_bindings_testing::ManagedString;
using ui_graphics::Call;
using ui_testing::HolderOf;
using ui_testing::ProbeClass;
using ui_testing::RaisedClass;
using ui_testing::TakeEvents;
using ui_testing::UIClass;
using ui_testing::WrapperOf;

using Selectable = KorvaEngine_UI_Selectable;
using Button = KorvaEngine_UI_Button;
using Toggle = KorvaEngine_UI_Toggle;
using ToggleGroup = KorvaEngine_UI_ToggleGroup;
using Probe = UIFixtures_ControlsProbe;

// Calls the control handlers directly and checks what they leave behind in three places: the
// stored fields, the event text that probes and listeners log, and the colour that reached the
// canvas renderer. The event log is shared, and TakeEvents returns and empties it, so tests drain
// the noise of their set-up before the call they check. Fades advance through StepFrames on two
// clocks, scaled and unscaled, which the fixture sets to 0.04 s a frame. UIToggles builds on
// UIControls with a group of three toggles.
constexpr int32_t kNormal = 0;
// These values are compared with m_CurrentSelectionState. Disabled has no constant here because
// the tests observe it through the "show" lines and the colours.
constexpr int32_t kHighlighted = 1;
constexpr int32_t kPressed = 2;

TarvicClass* ControlClass(const char* name)
{
    return UIClass("KorvaEngine.UI", "KorvaEngine.UI", name);
}

// An unchecked cast from void*, so that Button, Toggle and StateProbe pointers can share the
// Selectable calls. The compiler can't catch a pointer of another kind; pass only objects whose
// class derives from Selectable.
Selectable* AsSelectable(void* control)
{
    return reinterpret_cast<Selectable*>(control);
}

// Object::New is followed by an explicit constructor call, since allocation alone does not run it.
// The pointer gets no event system. The button defaults to 0, the left one, and press is the
// object the pointer is said to be holding down, null for none.
KorvaEngine_EventSystems_PointerEventData* NewPointer(int32_t button = 0, KorvaEngine_GameObject* press = nullptr)
{
    auto* pointer = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(
        tarvic::vm::Object::New(UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "PointerEventData")));
    KorvaEngine_EventSystems_PointerEventData_ctor(pointer, nullptr, nullptr);
    KorvaEngine_EventSystems_PointerEventData_set_button(pointer, button, nullptr);
    KorvaEngine_EventSystems_PointerEventData_set_pointerPress(pointer, press, nullptr);
    return pointer;
}

KorvaEngine_Color Color(float r, float g, float b, float a)
{
    return KorvaEngine_Color{r, g, b, a};
}

// %g keeps six significant digits, and the expected strings in the tests depend on that: 200/255
// prints as 0.784314 and 128/255 as 0.501961. Changing the format breaks those comparisons.
std::string Text(const ColorRGBAf& c)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
    return text;
}

// Converts to the engine's colour type so that managed and engine colours print alike and can be
// compared with the same strings.
std::string Text(const KorvaEngine_Color& c)
{
    return Text(ColorRGBAf(c.r, c.g, c.b, c.a));
}

// Controls on one canvas over the canvases' and meshes' pages; each control's
// target graphic is a fixture quad on its own object.
class UIControls : public ui_testing::UILibraryTest
{
protected:
    // The services are installed before the canvas is made, so objects created from here on find
    // them. Both clocks start at 0.04 s a frame, which makes the default 0.1 s fade end on the
    // third frame; a test can stop one clock and leave the other running.
    void SetUp() override
    {
        UILibraryTest::SetUp();
        SetMeshServices(&m_MeshPage);
        SetCanvasServices(&GetCanvasPage());
        s_UIDeltaTime = 0.04f;
        s_UIUnscaledDeltaTime = 0.04f;
        m_Canvas = &NewUIObject("Canvas", nullptr, "Canvas");
    }

    // The base class tears down first, while the canvas and mesh services are still in place. The
    // mesh services point at m_MeshPage, a member of this fixture, so they must be cleared before
    // the fixture goes away.
    void TearDown() override
    {
        UILibraryTest::TearDown();
        SetCanvasServices(nullptr);
        SetMeshServices(nullptr);
    }

    // A control of the class over a quad of 40 x 20 that it takes as target.
    template <typename T> T* NewControl(const char* className, const char* name, GameObject* parent = nullptr)
    {
        GameObject& holder = NewUIObject(name, parent != nullptr ? parent : m_Canvas, "CanvasRenderer");
        static_cast<UI::RectTransform&>(holder.GetTransform()).SetSizeDelta(Vector2f(40.0f, 20.0f));
        // The graphic goes on before the control, because the control takes the graphic it finds
        // on its object as its target when it is added.
        AddScript<Test_QuadGraphic>(holder, UIClass("UIFixtures", "Test", "QuadGraphic"));
        return AddScript<T>(holder, ControlClass(className));
    }

    // Makes a selectable that logs "show <label> <state>" for its transitions. It has no graphic
    // and no CanvasRenderer, so TargetColour can't be used on it. The closing TakeEvents drops
    // what adding the script logged before the label was set, and also any events still pending
    // from earlier, so read those first.
    UIFixtures_StateProbe* NewStateProbe(const char* name, GameObject* parent = nullptr)
    {
        GameObject& holder = NewUIObject(name, parent != nullptr ? parent : m_Canvas);
        auto* probe = AddScript<UIFixtures_StateProbe>(holder, ProbeClass("StateProbe"));
        probe->label = ManagedString(name);
        TakeEvents();
        return probe;
    }

    // Listeners all sit on the canvas object, and the label is what tells their "click" and
    // "changed" lines apart. A listener hears nothing until it is passed to ListenToButton or
    // ListenToToggle.
    Probe* NewListener(const char* label)
    {
        auto* probe = AddScript<Probe>(*m_Canvas, ProbeClass("ControlsProbe"));
        probe->label = ManagedString(label);
        return probe;
    }

    KorvaEngine_EventSystems_EventSystem* NewEventSystem()
    {
        GameObject& holder = NewGameObject("EventSystem");
        return AddScript<KorvaEngine_EventSystems_EventSystem>(holder,
                                                               UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "EventSystem"));
    }

    static KorvaEngine_GameObject* GameObjectOf(void* component) { return WrapperOf(HolderOf(component)); }

    // Reads the colour on the renderer, which is where tints and fades arrive. The component is
    // used without a null check, so the graphic's object must have been made with a
    // CanvasRenderer, as NewControl and the check marks do.
    static ColorRGBAf RendererColour(KorvaEngine_UI_Graphic* graphic)
    {
        auto* renderer =
            static_cast<UI::CanvasRenderer*>(HolderOf(graphic).QueryComponentByType(UI::CanvasRenderer::GetClassRecordStatic()));
        return renderer->GetColor();
    }

    static ColorRGBAf TargetColour(void* control) { return RendererColour(AsSelectable(control)->m_TargetGraphic); }

    // Edits a copy of the block and hands it back through the setter, because writing m_Colors
    // directly would not run the transition. Leaving out the multiplier puts it back to 1.
    static void SetFade(void* control, float fade, float multiplier = 1.0f)
    {
        KorvaEngine_UI_ColorBlock block = AsSelectable(control)->m_Colors;
        block.m_FadeDuration = fade;
        block.m_ColorMultiplier = multiplier;
        KorvaEngine_UI_Selectable_set_colors(AsSelectable(control), block, nullptr);
    }

    static void SetEnabled(void* behaviour, bool enabled)
    {
        KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(behaviour), enabled, nullptr);
    }

    MeshPage m_MeshPage;
    GameObject* m_Canvas = nullptr;
};

// ---- States and transitions --------------------------------------------------------------

TEST_F(UIControls, TheStoredStateFollowsTheEventTable)
{
    using Step = std::function<void(UIFixtures_StateProbe*, KorvaEngine_GameObject * own)>;
    // press serves only as a yes or no here: null means nothing is pressed, and any other value is
    // replaced by the probe's own object when the step runs. The rows are built before their
    // probes exist, so they can't name the real object.
    const auto enter = [](KorvaEngine_GameObject* press) -> Step
    {
        return [press](UIFixtures_StateProbe* p, KorvaEngine_GameObject* own)
        { KorvaEngine_UI_Selectable_OnPointerEnter(AsSelectable(p), NewPointer(0, press == nullptr ? nullptr : own), nullptr); };
    };
    const auto exit = [](bool ownPress) -> Step
    {
        return [ownPress](UIFixtures_StateProbe* p, KorvaEngine_GameObject* own)
        { KorvaEngine_UI_Selectable_OnPointerExit(AsSelectable(p), NewPointer(0, ownPress ? own : nullptr), nullptr); };
    };
    // The press is set to the probe's own object whatever the button, so the rows for buttons 1
    // and 2 differ from the left-button rows in the button alone.
    const auto down = [](int32_t button) -> Step
    {
        return [button](UIFixtures_StateProbe* p, KorvaEngine_GameObject* own)
        { KorvaEngine_UI_Selectable_OnPointerDown(AsSelectable(p), NewPointer(button, own), nullptr); };
    };
    const auto up = [](bool ownPress) -> Step
    {
        return [ownPress](UIFixtures_StateProbe* p, KorvaEngine_GameObject* own)
        { KorvaEngine_UI_Selectable_OnPointerUp(AsSelectable(p), NewPointer(0, ownPress ? own : nullptr), nullptr); };
    };
    const Step select = [](UIFixtures_StateProbe* p, KorvaEngine_GameObject*)
    { KorvaEngine_UI_Selectable_OnSelect(AsSelectable(p), nullptr, nullptr); };
    const Step deselect = [](UIFixtures_StateProbe* p, KorvaEngine_GameObject*)
    { KorvaEngine_UI_Selectable_OnDeselect(AsSelectable(p), nullptr, nullptr); };
    // A non-null marker for enter(), never dereferenced; the lambda swaps in the probe's own
    // object.
    KorvaEngine_GameObject* const self = reinterpret_cast<KorvaEngine_GameObject*>(1);
    // Pressed needs the pointer both inside and down: a down without an enter gives Highlighted,
    // and adding the enter gives Pressed. Selection alone gives Highlighted but does not override
    // Pressed.
    const struct
    {
        const char* what;
        std::vector<Step> steps;
        int32_t state;
    } rows[] = {
        {"enter, nothing pressed", {enter(nullptr)}, kHighlighted},
        {"enter while another object is pressed",
         {enter(self), exit(false),
          [](UIFixtures_StateProbe* p, KorvaEngine_GameObject*) {
              // Written out in full because enter() can only offer null or the probe's own object,
              // and this step needs a third object as the one pressed.
              KorvaEngine_UI_Selectable_OnPointerEnter(AsSelectable(p), NewPointer(0, WrapperOf(*CreateGameObjectWithName("Other"))),
                                                       nullptr);
          }},
         kNormal},
        {"enter then left down", {enter(nullptr), down(0)}, kPressed},
        {"down inside, exit with the press on it", {enter(nullptr), down(0), exit(true)}, kHighlighted},
        {"exit with nothing held", {enter(nullptr), exit(false)}, kNormal},
        {"down outside on it", {down(0)}, kHighlighted},
        {"up inside with the press on it", {enter(nullptr), down(0), up(true)}, kHighlighted},
        {"up outside", {down(0), up(true)}, kNormal},
        {"select", {select}, kHighlighted},
        {"select while inside and down", {enter(nullptr), down(0), select}, kPressed},
        {"deselect after select", {select, deselect}, kNormal},
        {"right button down changes nothing", {enter(nullptr), down(1)}, kHighlighted},
        {"middle button down changes nothing", {down(2)}, kNormal},
    };
    for (const auto& row : rows)
    {
        // A new probe for each row, so that the inside, down and selected flags of one row can't
        // leak into the next.
        UIFixtures_StateProbe* probe = NewStateProbe("S");
        KorvaEngine_GameObject* own = GameObjectOf(probe);
        for (const Step& step : row.steps)
            step(probe, own);
        EXPECT_EQ(row.state, probe->m_CurrentSelectionState) << row.what;
        SetEnabled(probe, false);
    }
    TakeEvents();
}

TEST_F(UIControls, InteractableOffWhileSelectedDeselectsThenShowsDisabled)
{
    KorvaEngine_EventSystems_EventSystem* system = NewEventSystem();
    UIFixtures_StateProbe* probe = NewStateProbe("S");
    // Selecting goes through the event system rather than OnSelect, so that there is a current
    // selection for the interactable change to clear.
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject(system, GameObjectOf(probe), nullptr);
    EXPECT_EQ("show S Highlighted\n", TakeEvents());
    KorvaEngine_UI_Selectable_set_interactable(AsSelectable(probe), false, nullptr);
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr));
    EXPECT_FALSE(probe->m_HasSelection);
    // The whole log is compared, so a Normal shown in passing by the deselect would fail here.
    EXPECT_EQ("show S Disabled\n", TakeEvents()) << "the deselect finds it not interactable; the property change shows Disabled";
    KorvaEngine_UI_Selectable_set_interactable(AsSelectable(probe), false, nullptr);
    EXPECT_EQ("", TakeEvents()) << "the same value re-runs nothing";
}

TEST_F(UIControls, ColourBlocksCompareWithinTheColourToleranceAndTheMultiplierIsUnclamped)
{
    const KorvaEngine_UI_ColorBlock defaults = KorvaEngine_UI_ColorBlock_get_defaultColorBlock(nullptr);
    // The defaults are byte colours scaled to floats: 245/255 is 0.960784, 200/255 is 0.784314 and
    // 128/255 is 0.501961.
    EXPECT_EQ("(0.960784, 0.960784, 0.960784, 1)", Text(defaults.m_HighlightedColor));
    EXPECT_EQ("(0.784314, 0.784314, 0.784314, 0.501961)", Text(defaults.m_DisabledColor));
    // These structs are passed by value, so their layout matters. 72 bytes hold four colours of 16
    // bytes and two floats; with 8-byte pointers, 24 hold three references, and 40 hold a padded
    // mode and four references.
    EXPECT_EQ(72u, sizeof(KorvaEngine_UI_ColorBlock));
    EXPECT_EQ(24u, sizeof(KorvaEngine_UI_SpriteState));
    EXPECT_EQ(40u, sizeof(KorvaEngine_UI_Navigation));
    // A red that is off by 1e-6 still counts as equal while 1e-4 does not. The fade has no such
    // tolerance: 0.1000001 differs from 0.1 by about 1e-7 and already makes the blocks unequal.
    const struct
    {
        float normalRed;
        float fade;
        bool equal;
    } rows[] = {{1.0f - 1e-6f, 0.1f, true}, {1.0f - 1e-4f, 0.1f, false}, {1.0f, 0.1000001f, false}};
    UIFixtures_StateProbe* probe = NewStateProbe("S");
    for (const auto& row : rows)
    {
        KorvaEngine_UI_ColorBlock other = defaults;
        other.m_NormalColor.r = row.normalRed;
        other.m_FadeDuration = row.fade;
        KorvaEngine_UI_ColorBlock block = defaults;
        EXPECT_EQ(row.equal, KorvaEngine_UI_ColorBlock_Equals_ColorBlock(&block, other, nullptr)) << row.normalRed << " " << row.fade;
        EXPECT_EQ(!row.equal, KorvaEngine_UI_ColorBlock_op_Inequality(block, other, nullptr));
        KorvaEngine_UI_Selectable_set_colors(AsSelectable(probe), other, nullptr);
        EXPECT_EQ(row.equal ? "" : "show S Normal\n", TakeEvents()) << "only a different block re-runs the transition";
        // Puts the defaults back so that the next row again starts from them, and drops the "show"
        // line this may log.
        KorvaEngine_UI_Selectable_set_colors(AsSelectable(probe), defaults, nullptr);
        TakeEvents();
    }
    KorvaEngine_UI_ColorBlock block = defaults;
    EXPECT_FALSE(KorvaEngine_UI_ColorBlock_Equals_Object(&block, nullptr, nullptr));
    EXPECT_FALSE(KorvaEngine_UI_ColorBlock_Equals_Object(&block, reinterpret_cast<System_Object*>(ManagedString("x")), nullptr));
    // Boxing makes a separate object holding a copy of the block, so the comparison has to be by
    // content. The two calls above cover null and an object of another class.
    EXPECT_TRUE(KorvaEngine_UI_ColorBlock_Equals_Object(
        &block, reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(ControlClass("ColorBlock"), &block)), nullptr));

    Button* button = NewControl<Button>("Button", "B");
    SetFade(button, 0.0f, 2.0f);
    // The fade is 0, and one frame is enough for the tint to be read from the renderer.
    ui_testing::StepFrames(1);
    EXPECT_EQ("(2, 2, 2, 2)", Text(TargetColour(button))) << "the normal colour times 2, alpha included, not clamped";
}

TEST_F(UIControls, CanvasGroupsAboveDisableUnlessAGroupBetweenIgnoresItsParents)
{
    // The outer group is not interactable in either row. Only the flag on the group between
    // decides whether the walk up from the probe reaches it: with false it does and the probe is
    // disabled, with true the walk stops short.
    const struct
    {
        bool ignoreBetween;
        bool interactable;
    } rows[] = {{false, false}, {true, true}};
    for (const auto& row : rows)
    {
        GameObject& outer = NewUIObject("Outer", m_Canvas, "CanvasGroup");
        static_cast<UI::CanvasGroup*>(outer.QueryComponentByType(UI::CanvasGroup::GetClassRecordStatic()))->SetInteractable(false);
        GameObject& between = NewUIObject("Between", &outer, "CanvasGroup");
        static_cast<UI::CanvasGroup*>(between.QueryComponentByType(UI::CanvasGroup::GetClassRecordStatic()))
            ->SetIgnoreParentGroups(row.ignoreBetween);
        UIFixtures_StateProbe* probe = NewStateProbe("S", &between);
        // The notification is called by hand. The probe starts out interactable, so only the first
        // row changes its answer and logs a "show" line.
        KorvaEngine_UI_Selectable_OnCanvasGroupChanged(AsSelectable(probe), nullptr);
        EXPECT_EQ(row.interactable, KorvaEngine_UI_Selectable_IsInteractable(AsSelectable(probe), nullptr)) << row.ignoreBetween;
        EXPECT_EQ(row.interactable ? "" : "show S Disabled\n", TakeEvents()) << "a change of the walk's result re-runs the transition";
        KorvaEngine_UI_Selectable_OnCanvasGroupChanged(AsSelectable(probe), nullptr);
        EXPECT_EQ("", TakeEvents()) << "the same result re-runs nothing";
    }
}

TEST_F(UIControls, DisablingClearsTheFlagsAndTintsWhiteAtOnce)
{
    Button* button = NewControl<Button>("Button", "B");
    KorvaEngine_UI_ColorBlock block = AsSelectable(button)->m_Colors;
    // Red makes the normal tint differ from white, so that the check after disabling can tell a
    // reset to white from a return to the normal colour.
    block.m_NormalColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
    KorvaEngine_UI_Selectable_set_colors(AsSelectable(button), block, nullptr);
    KorvaEngine_UI_Selectable_OnPointerEnter(AsSelectable(button), NewPointer(), nullptr);
    KorvaEngine_UI_Selectable_OnPointerDown(AsSelectable(button), NewPointer(0, GameObjectOf(button)), nullptr);
    // Five frames are 0.2 s, past the default 0.1 s fade, so the pressed tint has fully arrived:
    // 200/255, or 0.784314.
    ui_testing::StepFrames(5);
    EXPECT_EQ("(0.784314, 0.784314, 0.784314, 1)", Text(TargetColour(button)));
    // No frame is stepped between this and the colour check, so a white that arrived through a
    // fade would fail.
    SetEnabled(button, false);
    EXPECT_FALSE(AsSelectable(button)->m_IsPointerInside);
    EXPECT_FALSE(AsSelectable(button)->m_IsPointerDown);
    EXPECT_EQ("(1, 1, 1, 1)", Text(TargetColour(button))) << "white, not the red normal colour, without a fade";
    EXPECT_EQ(kPressed, AsSelectable(button)->m_CurrentSelectionState) << "the stored state is left";
}

// ---- Navigation --------------------------------------------------------------------------

TEST_F(UIControls, NavigationModesExplicitTargetsAndTheSpatialScore)
{
    UIFixtures_StateProbe* self = NewStateProbe("S");
    // A point at the world origin: the search starts from its centre.
    static_cast<UI::RectTransform&>(HolderOf(self).GetTransform()).SetSizeDelta(Vector2f(0.0f, 0.0f));
    // Candidates are measured from here, so the positions set below are also the vectors the
    // search scores.
    HolderOf(self).GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    UIFixtures_StateProbe* ahead = NewStateProbe("A");
    UIFixtures_StateProbe* angled = NewStateProbe("B");
    HolderOf(ahead).GetTransform().SetPosition(Vector3f(100.0f, 0.0f, 0.0f));
    // The score is the distance along the wanted direction over the squared distance. This one, 50
    // away at 45 degrees, gets 35.36 / 2500 = 0.0141; the one straight ahead gets 100 / 10000 =
    // 0.01.
    HolderOf(angled).GetTransform().SetPosition(Vector3f(50.0f * std::sqrt(0.5f), 50.0f * std::sqrt(0.5f), 0.0f));
    EXPECT_EQ(AsSelectable(angled), KorvaEngine_UI_Selectable_FindSelectableOnRight(AsSelectable(self), nullptr))
        << "0.0141 beats 0.01: closer and less aligned wins";
    EXPECT_EQ(nullptr, KorvaEngine_UI_Selectable_FindSelectableOnLeft(AsSelectable(self), nullptr)) << "nothing lies ahead to the left";

    // Dot 0 is never chosen; equal scores keep the one enabled earlier.
    HolderOf(angled).GetTransform().SetPosition(Vector3f(0.0f, 50.0f, 0.0f));
    // One probe is now straight above and one straight below, so both are at right angles to a
    // search to the right and neither qualifies.
    HolderOf(ahead).GetTransform().SetPosition(Vector3f(0.0f, -50.0f, 0.0f));
    EXPECT_EQ(nullptr, KorvaEngine_UI_Selectable_FindSelectableOnRight(AsSelectable(self), nullptr));
    // The twin sits exactly where the lower probe does, so both score the same, and it was enabled
    // later. Finding the earlier one shows that a tie does not replace the best so far.
    UIFixtures_StateProbe* twin = NewStateProbe("T");
    HolderOf(twin).GetTransform().SetPosition(Vector3f(0.0f, -50.0f, 0.0f));
    EXPECT_EQ(AsSelectable(ahead), KorvaEngine_UI_Selectable_FindSelectableOnDown(AsSelectable(self), nullptr));
    EXPECT_EQ(AsSelectable(angled), KorvaEngine_UI_Selectable_FindSelectableOnUp(AsSelectable(self), nullptr));

    // Horizontal answers none up and down; Explicit its targets, disabled ones too.
    KorvaEngine_UI_Navigation navigation = AsSelectable(self)->m_Navigation;
    // Mode 1 is Horizontal. The searches up and down found probes a moment ago at these same
    // positions, so the nulls that follow come from the mode alone.
    navigation.m_Mode = 1;
    KorvaEngine_UI_Selectable_set_navigation(AsSelectable(self), navigation, nullptr);
    EXPECT_EQ(nullptr, KorvaEngine_UI_Selectable_FindSelectableOnUp(AsSelectable(self), nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_UI_Selectable_FindSelectableOnDown(AsSelectable(self), nullptr));
    // Disabled before it becomes the explicit target, to show that Explicit returns its target
    // without asking whether it is enabled.
    SetEnabled(twin, false);
    navigation.m_Mode = 4;
    navigation.m_SelectOnLeft = AsSelectable(twin);
    KorvaEngine_UI_Selectable_set_navigation(AsSelectable(self), navigation, nullptr);
    EXPECT_EQ(AsSelectable(twin), KorvaEngine_UI_Selectable_FindSelectableOnLeft(AsSelectable(self), nullptr));
    // A probe still lies straight below, but the explicit down target was never set, so the answer
    // is null.
    EXPECT_EQ(nullptr, KorvaEngine_UI_Selectable_FindSelectableOnDown(AsSelectable(self), nullptr)) << "no search in Explicit";
    TakeEvents();
}

TEST_F(UIControls, TheEdgePointScalesTheLongerComponentToTheEdge)
{
    GameObject& holder = NewUIObject("R", m_Canvas);
    static_cast<UI::RectTransform&>(holder.GetTransform()).SetSizeDelta(Vector2f(100.0f, 50.0f));
    auto* rect = reinterpret_cast<KorvaEngine_RectTransform*>(ScriptingWrapperFor(&holder.GetTransform()));
    // The direction is divided by its larger component and then scaled by half the size, 50 by 25.
    // (1, 0.5) stays as it is and gives (50, 12.5); (-2, 0) becomes (-1, 0) and gives (-50, 0). A
    // zero direction must skip the division, and gives the centre.
    const struct
    {
        KorvaEngine_Vector2 dir;
        float x, y;
    } rows[] = {{{1.0f, 1.0f}, 50.0f, 25.0f}, {{1.0f, 0.5f}, 50.0f, 12.5f}, {{-2.0f, 0.0f}, -50.0f, 0.0f}, {{0.0f, 0.0f}, 0.0f, 0.0f}};
    for (const auto& row : rows)
    {
        const KorvaEngine_Vector3 point = KorvaEngine_UI_Selectable_GetPointOnRectEdge(rect, row.dir, nullptr);
        EXPECT_FLOAT_EQ(row.x, point.x) << row.dir.x << ", " << row.dir.y;
        EXPECT_FLOAT_EQ(row.y, point.y) << row.dir.x << ", " << row.dir.y;
        EXPECT_EQ(0.0f, point.z);
    }
    // A null rect gives the zero point instead of raising.
    const KorvaEngine_Vector3 none = KorvaEngine_UI_Selectable_GetPointOnRectEdge(nullptr, {1.0f, 1.0f}, nullptr);
    EXPECT_EQ(0.0f, none.x);
    EXPECT_EQ(0.0f, none.y);
}

TEST_F(UIControls, SelectDuringASelectionChangeDoesNothing)
{
    KorvaEngine_EventSystems_EventSystem* system = NewEventSystem();
    UIFixtures_StateProbe* probe = NewStateProbe("S");
    // Sets by hand the guard that marks a selection change in progress, so that Select is called
    // as if from inside one.
    system->m_SelectionGuard = true;
    KorvaEngine_UI_Selectable_Select(AsSelectable(probe), nullptr);
    system->m_SelectionGuard = false;
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr));
    EXPECT_TRUE(ui_testing::ErrorsLogged().empty()) << "refused quietly, before the event system would log";
    // The same call with the guard lifted succeeds, so the guard was what stopped the first one.
    KorvaEngine_UI_Selectable_Select(AsSelectable(probe), nullptr);
    EXPECT_EQ(GameObjectOf(probe), KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr));
    TakeEvents();
}

// ---- Button ------------------------------------------------------------------------------

TEST_F(UIControls, ClicksOnlyWithTheLeftButtonOnAnInteractableButton)
{
    Button* button = NewControl<Button>("Button", "B");
    UIFixtures_ControlsProbe_ListenToButton(button, NewListener("B"), nullptr);
    // The last row repeats the left click of the first with the button not interactable, so each
    // condition is seen to block the click by itself.
    const struct
    {
        int32_t pointerButton;
        bool interactable;
        const char* events;
    } rows[] = {{0, true, "click B\n"}, {1, true, ""}, {2, true, ""}, {0, false, ""}};
    for (const auto& row : rows)
    {
        KorvaEngine_UI_Selectable_set_interactable(AsSelectable(button), row.interactable, nullptr);
        // Drops whatever the interactable change logged, leaving only the click's own events for
        // the comparison.
        TakeEvents();
        KorvaEngine_UI_Button_OnPointerClick(button, NewPointer(row.pointerButton), nullptr);
        EXPECT_EQ(row.events, TakeEvents()) << row.pointerButton << " " << row.interactable;
    }
}

TEST_F(UIControls, ASubmitFlashesPressedOverUnscaledTimeThenReturns)
{
    Button* button = NewControl<Button>("Button", "B");
    UIFixtures_ControlsProbe_ListenToButton(button, NewListener("B"), nullptr);
    s_UIDeltaTime = 0.0f; // a stopped game clock: the flash runs on unscaled time
    KorvaEngine_UI_Button_OnSubmit(button, nullptr, nullptr);
    // The click is raised inside OnSubmit, before any frame is stepped; only the flash needs time.
    EXPECT_EQ("click B\n", TakeEvents());
    // Two frames are 0.08 s of the 0.1 s fade. An even fade from 1 to 0.784 would stand near 0.83
    // by then, which the 0.85 bound allows for.
    ui_testing::StepFrames(2);
    EXPECT_LT(TargetColour(button).r, 0.85f) << "fading to pressed while the game clock stands";
    // Eight frames in all make 0.32 s, enough for the fade to pressed and the fade back, 0.1 s
    // each.
    ui_testing::StepFrames(6);
    EXPECT_EQ("(1, 1, 1, 1)", Text(TargetColour(button))) << "back to the stored Normal";

    // With fade 0 the routine transitions back on its first step.
    SetFade(button, 0.0f);
    // Entering makes Highlighted the stored state, which shows that the flash returns to the
    // stored state and not simply to Normal. No frame is stepped before the check, so with no fade
    // the whole flash runs within OnSubmit.
    KorvaEngine_UI_Selectable_OnPointerEnter(AsSelectable(button), NewPointer(), nullptr);
    KorvaEngine_UI_Button_OnSubmit(button, nullptr, nullptr);
    EXPECT_EQ("(0.960784, 0.960784, 0.960784, 1)", Text(TargetColour(button))) << "highlighted again at once";
    TakeEvents();
}

TEST_F(UIControls, ASubmitWhoseListenerDisablesTheButtonClicksOnceWithoutAFlash)
{
    Button* button = NewControl<Button>("Button", "B");
    Probe* listener = NewListener("B");
    // The listener turns the button off from inside the click event, so OnSubmit has to look at
    // the button again after raising the click. The expected colour is the disabled tint, not the
    // white that disabling the component gives, so it is interactable that goes off.
    listener->disableOnClick = AsSelectable(button);
    UIFixtures_ControlsProbe_ListenToButton(button, listener, nullptr);
    KorvaEngine_UI_Button_OnSubmit(button, nullptr, nullptr);
    EXPECT_EQ("click B\n", TakeEvents());
    // Twelve frames are 0.48 s, more than a flash and its return would need, so a routine started
    // by mistake would have changed the colour by now.
    ui_testing::StepFrames(12);
    EXPECT_EQ("(0.784314, 0.784314, 0.784314, 0.501961)", Text(TargetColour(button)))
        << "the disabled look stays: no pressed flash and no routine fading back";
}

// ---- Animation transition ----------------------------------------------------------------

// Records the triggers the animation transition resets and sets, by name; a
// controller is answered only when the row gives one (any live object stands
// for it: the transition only asks whether there is one).
class RecordingAnimation : public AnimationServices
{
public:
    Object* GetRuntimeAnimatorController(Object& /*animator*/) override { return controller; }
    // Hands out the position of the name in the list, counted from 1, in place of a real hash, so
    // that Record can turn it back into text. A repeated name gets a new number, and the earlier
    // numbers stay valid because the list only grows.
    int32_t StringToHash(ScriptingStringPtr name) override
    {
        names.push_back(name == nullptr ? "<null>" : ScriptingStringToEngineString(name).c_str());
        return static_cast<int32_t>(names.size());
    }
    int32_t SetTrigger(Object& /*animator*/, int32_t nameHash) override { return Record("set", nameHash); }
    int32_t ResetTrigger(Object& /*animator*/, int32_t nameHash) override { return Record("reset", nameHash); }

    Object* controller = nullptr;
    std::vector<std::string> names;
    std::string calls;

private:
    // nameHash must come from StringToHash above: it is used as a 1-based index with no range
    // check, so 0 would read outside the list. It reports success, as an animator that has the
    // parameter would.
    int32_t Record(const char* what, int32_t nameHash)
    {
        calls += std::string(what) + " " + names[size_t(nameHash - 1)] + "\n";
        return kAnimatorParameterSuccess;
    }
};

TEST_F(UIControls, TheAnimationTransitionTriggersOnlyAnActiveAnimatorWithAController)
{
    RecordingAnimation animation;
    // The services point at a local object, so they are cleared again before this function
    // returns.
    SetAnimationServices(&animation);
    // All four triggers are reset before the new one is set, so that one left over from an earlier
    // state can't fire. The text fixes the order as well.
    const char* const kResets = "reset Normal\nreset Pressed\nreset Highlighted\nreset Disabled\n";
    // The first row meets every condition, and each later row takes away one of them and expects
    // no calls at all, not even the resets.
    const struct
    {
        const char* what;
        bool animator;
        bool animatorEnabled;
        bool controller;
        int32_t transition;
        const char* highlightedTrigger;
        std::string calls;
    } rows[] = {
        {"an active animator with a controller", true, true, true, 3, "Highlighted", std::string(kResets) + "set Highlighted\n"},
        {"no animator", false, true, true, 3, "Highlighted", ""},
        {"a disabled animator", true, false, true, 3, "Highlighted", ""},
        {"no controller", true, true, false, 3, "Highlighted", ""},
        {"an empty trigger name", true, true, true, 3, "", ""},
        {"the colour-tint transition", true, true, true, 1, "Highlighted", ""},
    };
    for (const auto& row : rows)
    {
        Button* button = NewControl<Button>("Button", "B");
        GameObject& holder = HolderOf(button);
        EngineString message;
        Korva::Component* animator = row.animator ? AddComponentByName(holder, "Animator", &message) : nullptr;
        ASSERT_TRUE(!row.animator || animator != nullptr) << message.c_str();
        // The animator is still on the object here, so this row differs from the one without an
        // animator: being present is not enough, it must be active.
        if (animator != nullptr && !row.animatorEnabled)
            animator->SetEnabled(false);
        animation.controller = row.controller ? &holder : nullptr;
        KorvaEngine_UI_AnimationTriggers_set_highlightedTrigger(AsSelectable(button)->m_AnimationTriggers,
                                                                ManagedString(row.highlightedTrigger), nullptr);
        // Written to the field and not through the setter, so that no transition runs before the
        // pointer enters.
        AsSelectable(button)->m_Transition = row.transition;
        // Drops the calls logged while the button was being set up or by the row before. The names
        // are kept, since the numbers already handed out index into them.
        animation.calls.clear();
        KorvaEngine_UI_Selectable_OnPointerEnter(AsSelectable(button), NewPointer(), nullptr);
        EXPECT_EQ(row.calls, animation.calls) << row.what;
        SetEnabled(button, false);
    }
    SetAnimationServices(nullptr);
    TakeEvents();
}

// ---- Toggle ------------------------------------------------------------------------------

class UIToggles : public UIControls
{
protected:
    // Leaves A on and B and C off, all in one group that does not allow switching off. A is turned
    // on after the toggles have joined, so the group's rules apply to it, and the "changed" line
    // this logs is dropped before the test body starts.
    void SetUp() override
    {
        UIControls::SetUp();
        m_Group = AddScript<ToggleGroup>(NewUIObject("Group", m_Canvas), ControlClass("ToggleGroup"));
        for (const char* name : {"A", "B", "C"})
        {
            Toggle* toggle = NewControl<Toggle>("Toggle", name);
            KorvaEngine_UI_Toggle_set_group(toggle, m_Group, nullptr);
            UIFixtures_ControlsProbe_ListenToToggle(toggle, NewListener(name), nullptr);
            m_Toggles.push_back(toggle);
        }
        KorvaEngine_UI_Toggle_set_isOn(m_Toggles[0], true, nullptr);
        TakeEvents();
    }

    void Click(int index) { KorvaEngine_UI_Toggle_OnPointerClick(m_Toggles[size_t(index)], NewPointer(), nullptr); }

    // One digit per toggle in the order A, B, C, so "010" means that only B is on. It reads the
    // stored flags and so raises no events.
    std::string OnFlags() const
    {
        std::string flags;
        for (Toggle* toggle : m_Toggles)
            flags += toggle->m_IsOn ? '1' : '0';
        return flags;
    }

    ToggleGroup* m_Group = nullptr;
    std::vector<Toggle*> m_Toggles;
};

TEST_F(UIToggles, AGroupKeepsOneOnUnlessItAllowsSwitchingOff)
{
    // A click on the toggle that must stay on still reports "on", although its value does not
    // change. Setting isOn to the current value, further down, reports nothing.
    Click(0);
    EXPECT_EQ("changed A on\n", TakeEvents()) << "the only one on stays on and reports true";
    EXPECT_EQ("100", OnFlags());
    Click(1);
    EXPECT_EQ("changed A off\nchanged B on\n", TakeEvents()) << "the others go off, each with false, before its own true";
    EXPECT_EQ("010", OnFlags());
    KorvaEngine_UI_Toggle_set_isOn(m_Toggles[1], true, nullptr);
    EXPECT_EQ("", TakeEvents()) << "the current value raises nothing";
    KorvaEngine_UI_Toggle_OnPointerClick(m_Toggles[2], NewPointer(1), nullptr);
    EXPECT_EQ("", TakeEvents()) << "a right click does nothing";

    // Turns B off although the group does not allow it, which takes lifting the setting for the
    // duration of the call. Only B was on, so only B reports.
    KorvaEngine_UI_ToggleGroup_SetAllTogglesOff(m_Group, nullptr);
    EXPECT_EQ("changed B off\n", TakeEvents());
    EXPECT_EQ("000", OnFlags());
    EXPECT_FALSE(m_Group->m_AllowSwitchOff) << "the setting is restored";

    // With switching off allowed, the second click on C turns it off and leaves none on; without
    // it, that click would report "on" again.
    KorvaEngine_UI_ToggleGroup_set_allowSwitchOff(m_Group, true, nullptr);
    Click(2);
    Click(2);
    EXPECT_EQ("changed C on\nchanged C off\n", TakeEvents());
    EXPECT_EQ("000", OnFlags());
}

TEST_F(UIToggles, ActiveTogglesIsWalkedLazily)
{
    // The sequence is taken while A is on. Turning C on then switches A off, so a list built at
    // the time of the call would hold A, while a walk made later finds only C.
    auto* sequence = KorvaEngine_UI_ToggleGroup_ActiveToggles(m_Group, nullptr);
    KorvaEngine_UI_Toggle_set_isOn(m_Toggles[2], true, nullptr);
    TarvicClass* sequenceClass = reinterpret_cast<TarvicObject*>(sequence)->klass;
    std::vector<Toggle*> seen;
    // The sequence is walked through its runtime class, looking up its methods by name, and serves
    // as its own enumerator.
    while (Call<bool>(sequenceClass, "MoveNext", 0, sequence))
        seen.push_back(Call<Toggle*>(sequenceClass, "get_Current", 0, sequence));
    EXPECT_EQ(std::vector<Toggle*>{m_Toggles[2]}, seen) << "the change after the call is seen";
    EXPECT_TRUE(KorvaEngine_UI_ToggleGroup_AnyTogglesOn(m_Group, nullptr));
    TakeEvents();
}

TEST_F(UIToggles, MovingAnOnToggleToAnotherGroupTurnsThatGroupsOthersOff)
{
    auto* other = AddScript<ToggleGroup>(NewUIObject("Other", m_Canvas), ControlClass("ToggleGroup"));
    Toggle* d = NewControl<Toggle>("Toggle", "D");
    KorvaEngine_UI_Toggle_set_group(d, other, nullptr);
    // D is turned on before its listener is attached, so the only event left to hear from D is the
    // one the move causes.
    KorvaEngine_UI_Toggle_set_isOn(d, true, nullptr);
    UIFixtures_ControlsProbe_ListenToToggle(d, NewListener("D"), nullptr);
    TakeEvents();
    // A arrives while it is on, so the new group turns D off. A itself keeps its value and logs
    // nothing, which the whole-log comparison below checks.
    KorvaEngine_UI_Toggle_set_group(m_Toggles[0], other, nullptr);
    EXPECT_EQ("changed D off\n", TakeEvents());
    EXPECT_TRUE(m_Toggles[0]->m_IsOn);
    // The counts are read through the list's own class. D and A make two here, and B and C are the
    // two left in the first group.
    EXPECT_EQ(2, Call<int32_t>(reinterpret_cast<TarvicObject*>(other->m_Toggles)->klass, "get_Count", 0, other->m_Toggles));
    EXPECT_EQ(2, Call<int32_t>(reinterpret_cast<TarvicObject*>(m_Group->m_Toggles)->klass, "get_Count", 0, m_Group->m_Toggles))
        << "it left the first group";
}

TEST_F(UIToggles, NotifyingAnUnregisteredToggleRaisesAndChangesNothing)
{
    Toggle* stranger = NewControl<Toggle>("Toggle", "X");
    // X never joined a group. A null toggle raises the same exception, and in both cases it comes
    // before any toggle is switched off: A stays on and nothing is logged.
    EXPECT_EQ("ArgumentException", RaisedClass([&] { KorvaEngine_UI_ToggleGroup_NotifyToggleOn(m_Group, stranger, nullptr); }));
    EXPECT_EQ("ArgumentException", RaisedClass([&] { KorvaEngine_UI_ToggleGroup_NotifyToggleOn(m_Group, nullptr, nullptr); }));
    EXPECT_EQ("100", OnFlags());
    EXPECT_EQ("", TakeEvents());
}

TEST_F(UIToggles, TheCheckMarkFadesOverUnscaledTimeOrChangesAtOnce)
{
    Toggle* toggle = m_Toggles[0];
    // The mark has its own object and CanvasRenderer, so its alpha is read apart from the toggle's
    // own quad.
    GameObject& mark = NewUIObject("Check", &HolderOf(toggle), "CanvasRenderer");
    toggle->graphic =
        reinterpret_cast<KorvaEngine_UI_Graphic*>(AddScript<Test_QuadGraphic>(mark, UIClass("UIFixtures", "Test", "QuadGraphic")));
    // A is the only one on, so the group would refuse to turn it off without this.
    KorvaEngine_UI_ToggleGroup_set_allowSwitchOff(m_Group, true, nullptr);
    ui_testing::StepFrames(1); // the toggles' Start shows their flags at once
    toggle->toggleTransition = 0;
    KorvaEngine_UI_Toggle_set_isOn(toggle, false, nullptr);
    EXPECT_EQ(0.0f, RendererColour(toggle->graphic).a) << "None: at once";
    toggle->toggleTransition = 1;
    // Stops the scaled clock, so that the fade can only advance on unscaled time.
    s_UIDeltaTime = 0.0f;
    KorvaEngine_UI_Toggle_set_isOn(toggle, true, nullptr);
    // One frame is 0.04 s of the 0.1 s fade, so the alpha lies strictly between 0 and 1. Three
    // more make 0.16 s, past its end.
    ui_testing::StepFrames(1);
    const float partway = RendererColour(toggle->graphic).a;
    EXPECT_GT(partway, 0.0f);
    EXPECT_LT(partway, 1.0f);
    ui_testing::StepFrames(3);
    EXPECT_EQ(1.0f, RendererColour(toggle->graphic).a) << "Fade: in after 0.1 s of unscaled time";
    TakeEvents();
}
TEST_F(UIToggles, AFlagAnAnimationWroteRunsTheChangeLikeAnyOther)
{
    Toggle* toggle = m_Toggles[2];
    GameObject& mark = NewUIObject("Check", &HolderOf(toggle), "CanvasRenderer");
    toggle->graphic =
        reinterpret_cast<KorvaEngine_UI_Graphic*>(AddScript<Test_QuadGraphic>(mark, UIClass("UIFixtures", "Test", "QuadGraphic")));
    // The mark has to show "off" first, because the call below works by comparing the mark with
    // the flag.
    ui_testing::StepFrames(1);
    ASSERT_EQ(0.0f, RendererColour(toggle->graphic).a) << "an off toggle hides its mark";
    toggle->m_IsOn = true; // as an animation writes the stored flag
    // The flag already reads true here, so a plain comparison with the new value would see no
    // change. The mark, still hidden, shows that it was off, and the change then runs in full: A
    // goes off first, then C reports on.
    KorvaEngine_UI_Toggle_OnDidApplyAnimationProperties(toggle, nullptr);
    EXPECT_EQ("changed A off\nchanged C on\n", TakeEvents()) << "the group rules and the event run";
    EXPECT_EQ("001", OnFlags());
    // Three frames are 0.12 s, past the 0.1 s fade. The mark must have arrived before the second
    // call, which then finds it agreeing with the flag.
    ui_testing::StepFrames(3);
    EXPECT_EQ(1.0f, RendererColour(toggle->graphic).a);
    KorvaEngine_UI_Toggle_OnDidApplyAnimationProperties(toggle, nullptr);
    EXPECT_EQ("", TakeEvents()) << "a flag that matches the mark changes nothing";
}
} // namespace
