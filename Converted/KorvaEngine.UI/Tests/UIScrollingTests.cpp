// The UI library's value controls and scrolling (Converted/KorvaEngine.UI/
// controls: Slider, Scrollbar, ScrollRect) called as converted code calls
// them, on engine game objects under a canvas with no camera, so screen
// points are world points: tables of the rows that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
using module_bindings_testing::ManagedString;
using ui_testing::HolderOf;
using ui_testing::ProbeClass;
using ui_testing::TakeEvents;
using ui_testing::UIClass;
using ui_testing::WrapperOf;

using Slider = KorvaEngine_UI_Slider;
using Scrollbar = KorvaEngine_UI_Scrollbar;
using ScrollRect = KorvaEngine_UI_ScrollRect;
using Probe = UIFixtures_ValueProbe;

// These are the raw values Move() puts into the event's direction field, so they must match the
// numbering the controls read: in the tests below 2 raises a left-to-right slider and 0 raises a
// reversed one.
constexpr int32_t kMoveLeft = 0;
constexpr int32_t kMoveUp = 1;
constexpr int32_t kMoveRight = 2;
constexpr int32_t kMoveDown = 3;

TarvicClass* ControlClass(const char* name)
{
    return UIClass("KorvaEngine.UI", "KorvaEngine.UI", name);
}

// The cast is unchecked, so the object must have been made with a rect transform, as NewUIObject
// does. An object from NewGameObject, such as "Plain" further down, must not be passed here.
UI::RectTransform& RectOf(GameObject& object)
{
    return static_cast<UI::RectTransform&>(object.GetTransform());
}

// The converted setters take the scripting wrapper of a transform, not the native object that
// RectOf returns, so the same transform is reached in two ways in these tests.
KorvaEngine_RectTransform* Wrapper(GameObject& object)
{
    return reinterpret_cast<KorvaEngine_RectTransform*>(ScriptingWrapperFor(&object.GetTransform()));
}

// A left (or other) button pointer at the screen point, with no cameras.
KorvaEngine_EventSystems_PointerEventData* Pointer(float x, float y, int32_t button = 0)
{
    // Object::New and the constructor are separate steps here. The fields are written after the
    // constructor has run, so its defaults cannot overwrite them.
    auto* pointer = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(
        tarvic::vm::Object::New(UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "PointerEventData")));
    KorvaEngine_EventSystems_PointerEventData_ctor(pointer, nullptr, nullptr);
    // The backing fields are written directly. Button 0 is the left button and the tests pass 1
    // for the right one.
    pointer->button_k_BackingField = button;
    pointer->position_k_BackingField = KorvaEngine_Vector2{x, y};
    return pointer;
}

// The event system may stay null when the key is expected to change a value. A move that should
// change the selection needs a real one, because the selection is kept there.
KorvaEngine_EventSystems_AxisEventData* Move(int32_t direction, KorvaEngine_EventSystems_EventSystem* system = nullptr)
{
    auto* axis = reinterpret_cast<KorvaEngine_EventSystems_AxisEventData*>(
        tarvic::vm::Object::New(UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "AxisEventData")));
    KorvaEngine_EventSystems_AxisEventData_ctor(axis, system, nullptr);
    axis->moveDir_k_BackingField = direction;
    return axis;
}

// Lets a table row check the axis a control runs along and, with 1 - axis, the one across it.
float At(const Vector2f& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

// With the anchors on the parent's two corners, the size delta is the difference from the parent's
// size, so a delta of zero makes the rect equal to the parent's and keeps it so when the parent is
// resized.
void Stretch(GameObject& object)
{
    RectOf(object).SetAnchorMin(Vector2f(0.0f, 0.0f));
    RectOf(object).SetAnchorMax(Vector2f(1.0f, 1.0f));
    RectOf(object).SetSizeDelta(Vector2f(0.0f, 0.0f));
    RectOf(object).SetAnchoredPosition(Vector2f(0.0f, 0.0f));
}

// Base fixture for the control tests below. It installs the mesh and canvas services, fixes the
// frame times and makes one canvas per test. The builders remember the parts of the control they
// built last, so a test that builds two controls must read the first one's parts before building
// the second.
class UIScrolling : public ui_testing::UILibraryTest
{
protected:
    void SetUp() override
    {
        // The canvas object comes last, once the base, the services and the frame times are all in
        // place.
        UILibraryTest::SetUp();
        SetMeshServices(&m_MeshPage);
        SetCanvasServices(&GetCanvasPage());
        // The frame times are globals that some tests overwrite, for example with 1/60 or 0.
        // Setting them here gives each test the same 0.02 s frame whatever ran before it.
        s_UIDeltaTime = 0.02f;
        s_UIUnscaledDeltaTime = 0.02f;
        m_Canvas = &NewUIObject("Canvas", nullptr, "Canvas");
    }

    void TearDown() override
    {
        // The base tears down while both services are still installed. They are cleared afterwards
        // because m_MeshPage dies with the fixture and the installed pointer would outlive it.
        UILibraryTest::TearDown();
        SetCanvasServices(nullptr);
        SetMeshServices(nullptr);
    }

    // An object of the size whose rect spans the screen rectangle from
    // (x, y), under the canvas or the parent.
    GameObject& Placed(const char* name, float x, float y, float width, float height, GameObject* parent = nullptr,
                       const char* component = nullptr)
    {
        GameObject& object = NewUIObject(name, parent != nullptr ? parent : m_Canvas, component);
        RectOf(object).SetSizeDelta(Vector2f(width, height));
        // The position is the rect's centre, which assumes a pivot in the middle, and it is set in
        // world space, so the parent's own place does not matter. "Below", asked for at (0, -100)
        // with size 100 x 20, gets its position at (50, -90).
        object.GetTransform().SetPosition(Vector3f(x + width * 0.5f, y + height * 0.5f, 0.0f));
        return object;
    }

    Probe* Listener(const char* label)
    {
        // Each call adds one more probe to the canvas. The label appears in the event lines, as in
        // "value S 2", and tells which listener heard the event.
        auto* probe = AddScript<Probe>(*m_Canvas, ProbeClass("ValueProbe"));
        probe->label = ManagedString(label);
        return probe;
    }

    // A 100 x 20 slider at the origin whose fill and 10-wide handle sit in
    // stretched areas; the fill optionally with a filled image.
    Slider* NewSlider(int32_t direction = 0, bool filledImage = false)
    {
        GameObject& holder = Placed("Slider", 0.0f, 0.0f, 100.0f, 20.0f);
        GameObject& fillArea = NewUIObject("Fill Area", &holder);
        Stretch(fillArea);
        // The renderer is added just for the variant that gets an image; the plain fill is judged
        // by its anchors alone.
        m_Fill = &NewUIObject("Fill", &fillArea, filledImage ? "CanvasRenderer" : nullptr);
        Stretch(*m_Fill);
        if (filledImage)
        {
            m_FillImage = AddScript<KorvaEngine_UI_Image>(*m_Fill, ControlClass("Image"));
            // Type 3 is the filled kind. With it the slider writes its value to the image's fill
            // amount and leaves the fill's anchors at 0 and 1. The type is set before the slider
            // is given the fill rect, so the slider meets a finished image.
            KorvaEngine_UI_Image_set_type(m_FillImage, 3, nullptr);
        }
        GameObject& handleArea = NewUIObject("Handle Area", &holder);
        Stretch(handleArea);
        m_Handle = &NewUIObject("Handle", &handleArea);
        // The slider moves both x anchors of the handle to the same point, so this delta becomes
        // its true width: at value 0.5 on the 100-wide slider it spans 45 to 55.
        RectOf(*m_Handle).SetSizeDelta(Vector2f(10.0f, 0.0f));
        RectOf(*m_Handle).SetAnchoredPosition(Vector2f(0.0f, 0.0f));
        auto* slider = AddScript<Slider>(holder, ControlClass("Slider"));
        // The direction is set ahead of the rects, so the slider already knows its axis when it
        // receives them.
        KorvaEngine_UI_Slider_set_direction(slider, direction, nullptr);
        KorvaEngine_UI_Slider_set_fillRect(slider, Wrapper(*m_Fill), nullptr);
        KorvaEngine_UI_Slider_set_handleRect(slider, Wrapper(*m_Handle), nullptr);
        return slider;
    }

    // Takes a void pointer so that controls and graphics of different classes can be passed. The
    // cast is unchecked, so the object must really be a behaviour.
    static void SetEnabled(void* behaviour, bool enabled)
    {
        KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(behaviour), enabled, nullptr);
    }

    MeshPage m_MeshPage;
    GameObject* m_Canvas = nullptr;
    // These point into the control built last. m_FillImage is written just for a slider with a
    // filled image and otherwise keeps its earlier value.
    GameObject* m_Fill = nullptr;
    GameObject* m_Handle = nullptr;
    KorvaEngine_UI_Image* m_FillImage = nullptr;
};

// ---- Slider ------------------------------------------------------------------------------

TEST_F(UIScrolling, SliderWholeNumbersRoundHalvesToEvenAndRaiseOnlyOnChange)
{
    Slider* slider = NewSlider();
    KorvaEngine_UI_Slider_set_maxValue(slider, 10.0f, nullptr);
    KorvaEngine_UI_Slider_set_wholeNumbers(slider, true, nullptr);
    UIFixtures_ValueProbe_ListenToSlider(slider, Listener("S"), nullptr);
    // The rows run in order on one slider, so each starts from the value the row before it left.
    // 2.5 and 3.5 lie halfway and go to the even neighbours 2 and 4. 4.0 and 4.4 both give the 4
    // already stored and stay silent. -3 is clamped to the minimum 0.
    const struct
    {
        float set;
        float stored;
        const char* events;
    } rows[] = {{2.5f, 2.0f, "value S 2\n"}, {3.5f, 4.0f, "value S 4\n"}, {4.0f, 4.0f, ""}, {4.4f, 4.0f, ""}, {-3.0f, 0.0f, "value S 0\n"}};
    for (const auto& row : rows)
    {
        KorvaEngine_UI_Slider_set_value(slider, row.set, nullptr);
        EXPECT_EQ(row.stored, slider->m_Value) << row.set;
        EXPECT_EQ(row.events, TakeEvents()) << row.set;
    }
    KorvaEngine_UI_Slider_set_value(slider, 8.0f, nullptr);
    // Drops the event for 8, so the next check sees just what the lowered maximum causes.
    TakeEvents();
    KorvaEngine_UI_Slider_set_maxValue(slider, 6.0f, nullptr);
    EXPECT_EQ(6.0f, slider->m_Value);
    EXPECT_EQ("value S 6\n", TakeEvents()) << "lowering the maximum below the value clamps it and raises once";
}

// Checks two sliders in turn: a left-to-right one with a filled image, then a reversed one with a
// plain fill. The second replaces m_Fill and m_Handle, which is why the first is checked inside
// its own block.
TEST_F(UIScrolling, SliderVisualsFollowTheDirectionAndTheFilledImage)
{
    {
        Slider* slider = NewSlider(0, true);
        KorvaEngine_UI_Slider_set_value(slider, 0.3f, nullptr);
        EXPECT_FLOAT_EQ(0.3f, KorvaEngine_UI_Image_get_fillAmount(m_FillImage, nullptr));
        EXPECT_EQ(Vector2f(0.0f, 0.0f), RectOf(*m_Fill).GetAnchorMin()) << "a filled image keeps full anchors";
        EXPECT_EQ(Vector2f(1.0f, 1.0f), RectOf(*m_Fill).GetAnchorMax());
        EXPECT_FLOAT_EQ(0.3f, RectOf(*m_Handle).GetAnchorMin().x);
    }
    Slider* slider = NewSlider(1);
    UIFixtures_ValueProbe_ListenToSlider(slider, Listener("R"), nullptr);
    // Reversed, the handle sits at 1 - 0.25 = 0.75 and the fill runs from there to the right end
    // at 1.
    KorvaEngine_UI_Slider_set_value(slider, 0.25f, nullptr);
    EXPECT_FLOAT_EQ(0.75f, RectOf(*m_Fill).GetAnchorMin().x) << "RightToLeft fills from the right";
    EXPECT_FLOAT_EQ(1.0f, RectOf(*m_Fill).GetAnchorMax().x);
    EXPECT_FLOAT_EQ(0.75f, RectOf(*m_Handle).GetAnchorMin().x);
    EXPECT_FLOAT_EQ(0.75f, RectOf(*m_Handle).GetAnchorMax().x);
    TakeEvents();
    // A key press moves a slider without whole numbers by a tenth of its range, and the reversed
    // direction turns left into up: 0.25 + 0.1 = 0.35.
    KorvaEngine_UI_Slider_OnMove(slider, Move(kMoveLeft), nullptr);
    EXPECT_FLOAT_EQ(0.35f, slider->m_Value) << "the left key raises a reversed slider";
    EXPECT_EQ("value R 0.35\n", TakeEvents());
}

// Each step starts from the handle position and grab offset the step before it left, so the order
// of the presses and drags matters.
TEST_F(UIScrolling, SliderPressOnTheHandleKeepsTheValueAndTheDragKeepsTheGrabOffset)
{
    Slider* slider = NewSlider();
    KorvaEngine_UI_Slider_set_value(slider, 0.5f, nullptr);
    // The handle spans x 45..55 with its centre at 50.
    KorvaEngine_UI_Slider_OnPointerDown(slider, Pointer(53.0f, 10.0f), nullptr);
    EXPECT_EQ(0.5f, slider->m_Value) << "a press on the handle does not move it";
    EXPECT_FLOAT_EQ(3.0f, slider->m_Offset.x);
    // The grab offset is taken off the pointer first: 78 - 3 = 75 of 100 units gives 0.75.
    KorvaEngine_UI_Slider_OnDrag(slider, Pointer(78.0f, 10.0f), nullptr);
    EXPECT_FLOAT_EQ(0.75f, slider->m_Value) << "the drag keeps the 3-unit grab offset";
    // The handle now spans 70 to 80, so 20 is beside it. The press takes no grab offset and the
    // value becomes 20 / 100.
    KorvaEngine_UI_Slider_OnPointerDown(slider, Pointer(20.0f, 10.0f), nullptr);
    EXPECT_FLOAT_EQ(0.2f, slider->m_Value) << "a press beside the handle jumps to the pointer";
    // A left press at 90 would jump to 0.9, so an unchanged 0.2 shows that the button is checked.
    KorvaEngine_UI_Slider_OnPointerDown(slider, Pointer(90.0f, 10.0f, 1), nullptr);
    EXPECT_FLOAT_EQ(0.2f, slider->m_Value) << "the right button does nothing";
    KorvaEngine_UI_Slider_OnDrag(slider, Pointer(300.0f, 10.0f), nullptr);
    EXPECT_FLOAT_EQ(1.0f, slider->m_Value) << "past the end clamps";
}

// A horizontal slider with automatic navigation reports no neighbour to its left or right, so
// those keys are free to change the value, while up and down still move the selection.
TEST_F(UIScrolling, SliderAutomaticNavigationLeavesItsAxisToTheValue)
{
    KorvaEngine_EventSystems_EventSystem* system = AddScript<KorvaEngine_EventSystems_EventSystem>(
        NewGameObject("EventSystem"), UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "EventSystem"));
    Slider* slider = NewSlider();
    // The second selectable lies straight below the slider, from y -100 to -80, so down has a
    // target and up has none.
    GameObject& below = Placed("Below", 0.0f, -100.0f, 100.0f, 20.0f);
    AddScript<KorvaEngine_UI_Selectable>(below, ControlClass("Selectable"));
    UIFixtures_ValueProbe_ListenToSlider(slider, Listener("S"), nullptr);
    EXPECT_EQ(nullptr, KorvaEngine_UI_Slider_FindSelectableOnLeft(slider, nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_UI_Slider_FindSelectableOnRight(slider, nullptr));
    KorvaEngine_UI_Slider_OnMove(slider, Move(kMoveLeft), nullptr);
    EXPECT_EQ(0.0f, slider->m_Value);
    EXPECT_EQ("", TakeEvents()) << "left at the minimum raises nothing";
    KorvaEngine_UI_Slider_OnMove(slider, Move(kMoveRight), nullptr);
    EXPECT_FLOAT_EQ(0.1f, slider->m_Value);
    EXPECT_EQ("value S 0.1\n", TakeEvents());
    // This move carries the event system because its result is a new selection and not a new
    // value.
    KorvaEngine_UI_Slider_OnMove(slider, Move(kMoveDown, system), nullptr);
    EXPECT_EQ(WrapperOf(below), KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr))
        << "down moves the selection";
    EXPECT_FLOAT_EQ(0.1f, slider->m_Value);
    KorvaEngine_UI_Slider_OnMove(slider, Move(kMoveUp, system), nullptr);
    EXPECT_FLOAT_EQ(0.1f, slider->m_Value) << "up finds nothing and changes nothing";
    TakeEvents();
}

// Covers a value written behind the setter's back, then a change of direction with and without
// swapping the layout. The slider is at its maximum when the direction tests begin, and the
// expected handle anchors depend on that.
TEST_F(UIScrolling, SliderAnimatedFieldsAreReclampedAndAChangeRaisesOnceAndSetDirectionFlipsTheLayout)
{
    Slider* slider = NewSlider();
    UIFixtures_ValueProbe_ListenToSlider(slider, Listener("S"), nullptr);
    KorvaEngine_UI_Slider_set_value(slider, 0.2f, nullptr);
    TakeEvents();
    // An animation writes the stored value past the maximum.
    slider->m_Value = 1.5f;
    // Writing the field skips the setter, so the slider has to notice the change here. It clamps
    // 1.5 to 1 and compares that with what the fill still shows, 0.2, to decide whether to raise
    // the event.
    KorvaEngine_UI_Slider_OnDidApplyAnimationProperties(slider, nullptr);
    EXPECT_EQ(1.0f, slider->m_Value) << "re-clamped without its own event";
    EXPECT_EQ("value S 1\n", TakeEvents()) << "the fill showed 0.2, so the change is reported once";
    EXPECT_FLOAT_EQ(1.0f, RectOf(*m_Fill).GetAnchorMax().x);
    KorvaEngine_UI_Slider_OnDidApplyAnimationProperties(slider, nullptr);
    EXPECT_EQ("", TakeEvents()) << "the visuals already show it";

    // Direction 2 runs along y. The flag asks for the layout to turn with it, so the 100 x 20 rect
    // becomes 20 x 100, and at value 1 the handle's y anchor is 1.
    KorvaEngine_UI_Slider_SetDirection(slider, 2, true, nullptr);
    EXPECT_EQ(Vector2f(20.0f, 100.0f), RectOf(HolderOf(slider)).GetSizeDelta()) << "the axis changed: the layout's axes swap";
    EXPECT_FLOAT_EQ(1.0f, RectOf(*m_Handle).GetAnchorMin().y) << "the handle now placed along y";
    // Direction 3 is the same axis reversed, so the handle at value 1 goes to 1 - 1 = 0.
    KorvaEngine_UI_Slider_SetDirection(slider, 3, false, nullptr);
    EXPECT_EQ(Vector2f(20.0f, 100.0f), RectOf(HolderOf(slider)).GetSizeDelta()) << "without the flag the layout stays";
    EXPECT_FLOAT_EQ(0.0f, RectOf(*m_Handle).GetAnchorMin().y) << "reversed: 1 - n";
}

// ---- Scrollbar ---------------------------------------------------------------------------

class UIScrollbar : public UIScrolling
{
protected:
    // A 100 x 20 bar at the origin with a stretched sliding area.
    Scrollbar* NewBar(int32_t direction = 0)
    {
        GameObject& holder = Placed("Bar", 0.0f, 0.0f, 100.0f, 20.0f);
        GameObject& area = NewUIObject("Sliding Area", &holder);
        Stretch(area);
        // The handle has no size delta, so its rect comes entirely from the anchors the bar gives
        // it. It is kept in the base fixture's m_Handle.
        m_Handle = &NewUIObject("Handle", &area);
        Stretch(*m_Handle);
        auto* bar = AddScript<Scrollbar>(holder, ControlClass("Scrollbar"));
        KorvaEngine_UI_Scrollbar_set_direction(bar, direction, nullptr);
        KorvaEngine_UI_Scrollbar_set_handleRect(bar, Wrapper(*m_Handle), nullptr);
        return bar;
    }
};

// The stored value stays unrounded; reading it gives the stepped one. The test covers the
// rounding, the step size when there are no real steps, and the comparison that decides whether an
// event is raised.
TEST_F(UIScrollbar, StepsRoundHalvesToEvenAndTheChangeTestMeetsTheSteppedValue)
{
    Scrollbar* bar = NewBar();
    KorvaEngine_UI_Scrollbar_set_numberOfSteps(bar, 3, nullptr);
    // Three steps allow 0, 0.5 and 1, so a read is the stored value times 2, rounded, then halved.
    // 0.3 gives 0.6, then 1, then 0.5. 0.25 gives exactly 0.5, which rounds to the even 0, and
    // 0.75 gives 1.5, which rounds to the even 2 and reads 1.
    const struct
    {
        float stored;
        float reads;
    } rows[] = {{0.3f, 0.5f}, {0.25f, 0.0f}, {0.75f, 1.0f}};
    for (const auto& row : rows)
    {
        // The field is written directly so that the rounding on reading is tested without the
        // setter.
        bar->m_Value = row.stored;
        EXPECT_EQ(row.reads, KorvaEngine_UI_Scrollbar_get_value(bar, nullptr)) << row.stored;
    }
    // Counts of 0 and 1 leave no distance between positions to use as a step, so the step size
    // falls back to 0.1.
    const int32_t steps[] = {0, 1};
    for (int32_t count : steps)
    {
        KorvaEngine_UI_Scrollbar_set_numberOfSteps(bar, count, nullptr);
        EXPECT_FLOAT_EQ(0.1f, KorvaEngine_UI_Scrollbar_get_stepSize(bar, nullptr)) << count;
    }
    // Kept as written: the old stored value meets the new stepped one, so
    // with 3 steps 0.3 to 0.4 raises 0.5 though 0.5 was shown before.
    KorvaEngine_UI_Scrollbar_set_numberOfSteps(bar, 3, nullptr);
    UIFixtures_ValueProbe_ListenToScrollbar(bar, Listener("B"), nullptr);
    // Stored 0.3 is compared with the stepped form of 0.4, which is 0.8 rounded to 1 and halved,
    // so 0.5. The two differ and the event is raised.
    bar->m_Value = 0.3f;
    KorvaEngine_UI_Scrollbar_set_value(bar, 0.4f, nullptr);
    EXPECT_EQ("value B 0.5\n", TakeEvents());
    // Now the stored value is exactly the stepped one: 0.6 gives 1.2, rounds to 1 and reads 0.5,
    // equal to the stored 0.5.
    bar->m_Value = 0.5f;
    KorvaEngine_UI_Scrollbar_set_value(bar, 0.6f, nullptr);
    EXPECT_EQ("", TakeEvents()) << "0.5 stored, 0.5 stepped: silent although 0.6 is stored";
    EXPECT_FLOAT_EQ(0.6f, bar->m_Value);
}

// Checks the handle's anchors along the bar for both horizontal directions and one vertical
// direction, with the bar left at its starting size of 0.2.
TEST_F(UIScrollbar, TheHandleSpansTheSizeAtTheValueMirroredWhenReversed)
{
    // The handle starts at value x (1 - size) and is size long, so 0.5 x 0.8 = 0.4 up to 0.6.
    // Reversed, it is mirrored: value 0 gives 1 - 0.2 = 0.8 up to 1. In the middle both directions
    // agree.
    const struct
    {
        int32_t direction;
        float value;
        float min, max;
    } rows[] = {{0, 0.5f, 0.4f, 0.6f}, {1, 0.5f, 0.4f, 0.6f}, {0, 0.0f, 0.0f, 0.2f}, {1, 0.0f, 0.8f, 1.0f}, {2, 1.0f, 0.8f, 1.0f}};
    for (const auto& row : rows)
    {
        Scrollbar* bar = NewBar(row.direction);
        KorvaEngine_UI_Scrollbar_set_value(bar, row.value, nullptr);
        // The visuals are updated explicitly, so the anchors are placed even in the rows whose
        // value 0 is no change for a new bar.
        KorvaEngine_UI_Scrollbar_UpdateVisuals(bar, nullptr);
        // Directions 0 and 1 run along x, 2 and 3 along y.
        const int axis = row.direction < 2 ? 0 : 1;
        EXPECT_NEAR(row.min, At(RectOf(*m_Handle).GetAnchorMin(), axis), 1e-6f) << row.direction << " " << row.value;
        EXPECT_NEAR(row.max, At(RectOf(*m_Handle).GetAnchorMax(), axis), 1e-6f) << row.direction << " " << row.value;
        EXPECT_EQ(0.0f, At(RectOf(*m_Handle).GetAnchorMin(), 1 - axis)) << "the whole bar across the axis";
        EXPECT_EQ(1.0f, At(RectOf(*m_Handle).GetAnchorMax(), 1 - axis));
    }
}

// A press beside the handle pages once straight away and then again at each end of frame, until
// the handle covers the pointer or the button is released.
TEST_F(UIScrollbar, HoldingBesideTheHandlePagesTowardThePointerEveryFrame)
{
    const struct
    {
        int32_t direction;
        // The first entry is the value right after the press and each later one follows one more
        // frame. A page is the bar's size, 0.2, and the repeated 0.8 shows that paging stops once
        // the pointer is under the handle.
        std::vector<float> values;
    } rows[] = {
        // The handle, 20 wide, covers x 64..84 at 0.8 and with it the pointer
        // at 70; reversed, x 16..36 and the pointer at 30.
        {0, {0.2f, 0.4f, 0.6f, 0.8f, 0.8f}},
        {1, {0.2f, 0.4f, 0.6f, 0.8f, 0.8f}},
    };
    for (const auto& row : rows)
    {
        Scrollbar* bar = NewBar(row.direction);
        // LeftToRight pages up toward x 70; RightToLeft starts at the right
        // edge and pages toward x 30.
        const float x = row.direction == 0 ? 70.0f : 30.0f;
        KorvaEngine_UI_Scrollbar_OnPointerDown(bar, Pointer(x, 10.0f), nullptr);
        std::vector<float> seen = {bar->m_Value};
        for (size_t i = 1; i < row.values.size(); ++i)
        {
            // The repeat waits for the end of the frame, so this call stands for one frame
            // passing.
            GetDelayedCallManager().Update(kEndOfFrame);
            seen.push_back(bar->m_Value);
        }
        for (size_t i = 0; i < row.values.size(); ++i)
            EXPECT_NEAR(row.values[i], seen[i], 1e-5f) << row.direction << " step " << i;
        KorvaEngine_UI_Scrollbar_OnPointerUp(bar, Pointer(x, 10.0f), nullptr);
        GetDelayedCallManager().Update(kEndOfFrame);
        GetDelayedCallManager().Update(kEndOfFrame);
        EXPECT_NEAR(row.values.back(), bar->m_Value, 1e-5f) << "released, the repeat ends";
    }
}

// Tests a left drag that starts on the handle, then a right press beside it. The event system
// exists so that the absence of a selection can be observed.
TEST_F(UIScrollbar, ADragKeepsTheGrabPointAndARightPressNeitherSelectsNorPages)
{
    KorvaEngine_EventSystems_EventSystem* system = AddScript<KorvaEngine_EventSystems_EventSystem>(
        NewGameObject("EventSystem"), UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "EventSystem"));
    Scrollbar* bar = NewBar();
    KorvaEngine_UI_Scrollbar_set_value(bar, 0.5f, nullptr);
    // The grab test reads the handle's rect, so the anchors must match the value 0.5 before the
    // drag begins.
    KorvaEngine_UI_Scrollbar_UpdateVisuals(bar, nullptr);
    // The handle covers x 40..60; grabbed at 55, 5 right of its centre.
    KorvaEngine_UI_Scrollbar_OnBeginDrag(bar, Pointer(55.0f, 10.0f), nullptr);
    EXPECT_FLOAT_EQ(5.0f, bar->m_Offset.x);
    // Without the grab offset the handle's centre goes to 75 - 5 = 70 and its left edge to 60. The
    // bar leaves 100 - 20 = 80 units to travel, and 60 / 80 = 0.75.
    KorvaEngine_UI_Scrollbar_OnDrag(bar, Pointer(75.0f, 10.0f), nullptr);
    EXPECT_FLOAT_EQ(0.75f, bar->m_Value) << "20 units of 80 remaining";
    // The handle is now at 60 to 80, so the point 5 lies beside it, where a left press would page
    // down.
    KorvaEngine_UI_Scrollbar_OnPointerDown(bar, Pointer(5.0f, 10.0f, 1), nullptr);
    GetDelayedCallManager().Update(kEndOfFrame);
    EXPECT_FLOAT_EQ(0.75f, bar->m_Value) << "a right press does not page";
    EXPECT_FALSE(bar->isPointerDownAndNotDragging);
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr)) << "nor select";
}
// ---- Scroll rect -------------------------------------------------------------------------

// A 100 x 300 view at the origin (its own rect, or a stretched viewport
// child) with a 100 x 600 content pinned to its top.
class UIScrollRect : public UIScrolling
{
protected:
    // contentWidth is added to the view's width, since the content is stretched across: 0 gives
    // 100 and 50 gives 150. contentHeight is the true height. Without a viewport the scroll view's
    // own rect is the visible area.
    ScrollRect* NewScrollRect(float contentWidth = 0.0f, float contentHeight = 600.0f, bool viewport = false)
    {
        m_View = &Placed("Scroll", 0.0f, 0.0f, 100.0f, 300.0f);
        GameObject* parent = m_View;
        if (viewport)
        {
            m_Viewport = &NewUIObject("Viewport", m_View);
            Stretch(*m_Viewport);
            parent = m_Viewport;
        }
        m_Content = &NewUIObject("Content", parent);
        // Anchors and pivot are at the top, so the content's anchored y is the distance scrolled.
        // For 600 of content in a 300 view it runs from 0 at the top to 300 at the bottom.
        RectOf(*m_Content).SetAnchorMin(Vector2f(0.0f, 1.0f));
        RectOf(*m_Content).SetAnchorMax(Vector2f(1.0f, 1.0f));
        RectOf(*m_Content).SetPivot(Vector2f(0.0f, 1.0f));
        RectOf(*m_Content).SetSizeDelta(Vector2f(contentWidth, contentHeight));
        RectOf(*m_Content).SetAnchoredPosition(Vector2f(0.0f, 0.0f));
        auto* scroll = AddScript<ScrollRect>(*m_View, ControlClass("ScrollRect"));
        KorvaEngine_UI_ScrollRect_set_content(scroll, Wrapper(*m_Content), nullptr);
        if (viewport)
            KorvaEngine_UI_ScrollRect_set_viewport(scroll, Wrapper(*m_Viewport), nullptr);
        return scroll;
    }

    // A bar of the thickness along the view's edge (right or bottom), a
    // child of the scroll view.
    Scrollbar* NewBar(bool vertical, float thickness = 20.0f)
    {
        // The bar becomes a child of m_View, so NewScrollRect has to be called first.
        GameObject& holder = NewUIObject(vertical ? "VBar" : "HBar", m_View);
        RectOf(holder).SetAnchorMin(vertical ? Vector2f(1.0f, 0.0f) : Vector2f(0.0f, 0.0f));
        RectOf(holder).SetAnchorMax(vertical ? Vector2f(1.0f, 1.0f) : Vector2f(1.0f, 0.0f));
        RectOf(holder).SetPivot(Vector2f(1.0f, 0.0f));
        // Along the view's edge the anchors are stretched and a delta of 0 means full length;
        // across it the delta is the true thickness.
        RectOf(holder).SetSizeDelta(vertical ? Vector2f(thickness, 0.0f) : Vector2f(0.0f, thickness));
        RectOf(holder).SetAnchoredPosition(Vector2f(0.0f, 0.0f));
        GameObject& area = NewUIObject("Sliding Area", &holder);
        Stretch(area);
        GameObject& handle = NewUIObject("Handle", &area);
        Stretch(handle);
        auto* bar = AddScript<Scrollbar>(holder, ControlClass("Scrollbar"));
        // Direction 2 puts value 1 at the top, which agrees with a vertical normalized position of
        // 1 at the top of the content.
        KorvaEngine_UI_Scrollbar_set_direction(bar, vertical ? 2 : 0, nullptr);
        KorvaEngine_UI_Scrollbar_set_handleRect(bar, Wrapper(handle), nullptr);
        return bar;
    }

    Vector2f ContentAt() const { return RectOf(*m_Content).GetAnchoredPosition(); }
    // Moves the content without the scroll rect taking part, so it learns of the move when it next
    // updates.
    void SetContentAt(float x, float y) { RectOf(*m_Content).SetAnchoredPosition(Vector2f(x, y)); }

    GameObject* m_View = nullptr;
    GameObject* m_Viewport = nullptr;
    GameObject* m_Content = nullptr;
};

// Runs single frames with no drag. The content starts at 100, well inside the range 0 to 300, so
// no edge takes part in the movement.
TEST_F(UIScrollRect, InertiaDecaysByTheRateToTheFramesPowerAndStopsBelowOne)
{
    ScrollRect* scroll = NewScrollRect();
    s_UIUnscaledDeltaTime = 1.0f / 60.0f;
    SetContentAt(0.0f, 100.0f);
    KorvaEngine_UI_ScrollRect_set_velocity(scroll, KorvaEngine_Vector2{0.0f, 600.0f}, nullptr);
    KorvaEngine_UI_ScrollRect_LateUpdate(scroll, nullptr);
    EXPECT_NEAR(0.9672f, scroll->m_Velocity.y / 600.0f, 1e-4f) << "0.135 to the power 1/60";
    // The velocity decays first and the move uses the reduced speed: about 580.3 / 60 = 9.67
    // units, which brings the content to about 109.67.
    EXPECT_NEAR(100.0f + scroll->m_Velocity.y / 60.0f, ContentAt().y, 1e-3f);
    // 1.01 x 0.9672 is about 0.977, just under the limit of 1, so one frame is enough to bring it
    // to zero.
    KorvaEngine_UI_ScrollRect_set_velocity(scroll, KorvaEngine_Vector2{0.0f, 1.01f}, nullptr);
    KorvaEngine_UI_ScrollRect_LateUpdate(scroll, nullptr);
    EXPECT_EQ(0.0f, scroll->m_Velocity.y) << "below 1 unit a second it stops";
}

// The first half checks how far the content follows a pointer dragged past the edge, the second
// that it returns to the edge after release without overshooting.
TEST_F(UIScrollRect, ElasticDragPastTheTopLagsByTheRubberBandAndSpringsBack)
{
    ScrollRect* scroll = NewScrollRect();
    KorvaEngine_UI_ScrollRect_OnBeginDrag(scroll, Pointer(50.0f, 150.0f), nullptr);
    // The pointer moves 100 down, which would put the content at -100. The rubber band gives 55 /
    // 300 = 0.1833, then 1 - 1 / 1.1833 = 0.1549, and times the view height of 300 that is about
    // 46.5.
    KorvaEngine_UI_ScrollRect_OnDrag(scroll, Pointer(50.0f, 50.0f), nullptr);
    EXPECT_NEAR(-(1.0f - 1.0f / (100.0f * 0.55f / 300.0f + 1.0f)) * 300.0f, ContentAt().y, 1e-3f) << "about 46.5 of the 100";
    KorvaEngine_UI_ScrollRect_OnEndDrag(scroll, Pointer(50.0f, 50.0f), nullptr);
    s_UIUnscaledDeltaTime = 0.02f;
    float previous = ContentAt().y;
    for (int frame = 0; frame < 60; ++frame)
    {
        KorvaEngine_UI_ScrollRect_LateUpdate(scroll, nullptr);
        // The way back runs from about -46.5 up to 0, so y may not fall from one frame to the
        // next. The small allowance covers float rounding.
        EXPECT_GE(ContentAt().y, previous - 1e-4f) << "springs back without turning, frame " << frame;
        previous = ContentAt().y;
    }
    EXPECT_NEAR(0.0f, ContentAt().y, 0.1f) << "within a tenth after 1.2 s; the damping speed stops below 1";
    EXPECT_TRUE(std::isfinite(scroll->m_Velocity.y));
}

// Movement type 2 clamps. Each of the three ways of moving the content is pushed far enough to
// leave the range if the clamp were not applied.
TEST_F(UIScrollRect, ClampedNeverLeavesTheEdgesByDragWheelOrInertia)
{
    ScrollRect* scroll = NewScrollRect();
    KorvaEngine_UI_ScrollRect_set_movementType(scroll, 2, nullptr);
    // The allowed range is the content's height less the view's, 600 - 300 = 300.
    const auto inside = [&](const char* what)
    {
        EXPECT_GE(ContentAt().y, -1e-3f) << what;
        EXPECT_LE(ContentAt().y, 300.0f + 1e-3f) << what;
    };
    KorvaEngine_UI_ScrollRect_OnBeginDrag(scroll, Pointer(50.0f, 150.0f), nullptr);
    KorvaEngine_UI_ScrollRect_OnDrag(scroll, Pointer(50.0f, 20.0f), nullptr);
    inside("dragged down past the top");
    // The pointer is now 750 above where the drag began, far more than the 300 available, so the
    // content must stop exactly at the lower end.
    KorvaEngine_UI_ScrollRect_OnDrag(scroll, Pointer(50.0f, 900.0f), nullptr);
    EXPECT_NEAR(300.0f, ContentAt().y, 1e-3f);
    KorvaEngine_UI_ScrollRect_OnEndDrag(scroll, Pointer(50.0f, 900.0f), nullptr);
    KorvaEngine_EventSystems_PointerEventData* wheel = Pointer(50.0f, 150.0f);
    // 500 is more than the whole range, so whichever way the wheel turns the content, it would
    // pass an edge.
    wheel->scrollDelta_k_BackingField = KorvaEngine_Vector2{0.0f, -500.0f};
    KorvaEngine_UI_ScrollRect_OnScroll(scroll, wheel, nullptr);
    inside("the wheel");
    SetContentAt(0.0f, 150.0f);
    // After one 0.02 s frame of decay this speed still asks for about 384 units, while the edge is
    // 150 away.
    KorvaEngine_UI_ScrollRect_set_velocity(scroll, KorvaEngine_Vector2{0.0f, -20000.0f}, nullptr);
    for (int frame = 0; frame < 5; ++frame)
    {
        KorvaEngine_UI_ScrollRect_LateUpdate(scroll, nullptr);
        inside("inertia");
    }
}

// With 100 of content in a 300 view there is nothing to scroll, so the position can read just one
// of the two ends. Which one depends on whether the content's lower edge, after it is grown to the
// view's height, lies below the view's.
TEST_F(UIScrollRect, ContentSmallerThanTheViewReadsZeroOrOneAndFillsTheBar)
{
    ScrollRect* scroll = NewScrollRect(0.0f, 100.0f);
    Scrollbar* bar = NewBar(true);
    KorvaEngine_UI_ScrollRect_set_verticalScrollbar(scroll, bar, nullptr);
    EXPECT_EQ(0.0f, KorvaEngine_UI_ScrollRect_get_verticalNormalizedPosition(scroll, nullptr))
        << "grown downward from the top pivot, its minimum meets the view's";
    // The grown content now spans -150 to 150 in the view, so its lower edge is beneath the view's
    // at 0 and the position reads 1.
    SetContentAt(0.0f, -150.0f);
    EXPECT_EQ(1.0f, KorvaEngine_UI_ScrollRect_get_verticalNormalizedPosition(scroll, nullptr)) << "moved down, it reaches below the view";
    SetContentAt(0.0f, 80.0f);
    EXPECT_EQ(0.0f, KorvaEngine_UI_ScrollRect_get_verticalNormalizedPosition(scroll, nullptr));
    // Stage 2 is the step after layout, where the bar receives its size. A view that shows all of
    // the content gives a size of 1.
    KorvaEngine_UI_ScrollRect_Rebuild(scroll, 2, nullptr);
    EXPECT_EQ(1.0f, bar->m_Size);
}

// With horizontal scrolling off, a sideways wheel movement is taken as a vertical one: the 7 units
// on x go to y and 100 becomes 107.
TEST_F(UIScrollRect, AHorizontalWheelDeltaScrollsAVerticalOnlyView)
{
    ScrollRect* scroll = NewScrollRect();
    KorvaEngine_UI_ScrollRect_set_horizontal(scroll, false, nullptr);
    SetContentAt(0.0f, 100.0f);
    KorvaEngine_EventSystems_PointerEventData* wheel = Pointer(50.0f, 150.0f);
    wheel->scrollDelta_k_BackingField = KorvaEngine_Vector2{7.0f, 0.0f};
    KorvaEngine_UI_ScrollRect_OnScroll(scroll, wheel, nullptr);
    EXPECT_EQ(Vector2f(0.0f, 107.0f), ContentAt());
    EXPECT_EQ(0.0f, scroll->m_Velocity.y) << "the wheel sets no velocity";
}

// Setting a normalized position moves the content and stops that axis, unless the content is
// already within 0.01 units of the place asked for. In that case nothing changes, the velocity
// included.
TEST_F(UIScrollRect, TheNormalizedPositionMovesOnceWithinItsToleranceAndZeroesThatAxis)
{
    ScrollRect* scroll = NewScrollRect();
    KorvaEngine_UI_ScrollRect_Rebuild(scroll, 2, nullptr);
    KorvaEngine_UI_ScrollRect_set_velocity(scroll, KorvaEngine_Vector2{5.0f, 50.0f}, nullptr);
    // Half of the 300 units that can be scrolled is 150.
    KorvaEngine_UI_ScrollRect_set_verticalNormalizedPosition(scroll, 0.5f, nullptr);
    EXPECT_NEAR(150.0f, ContentAt().y, 1e-3f);
    EXPECT_EQ(0.0f, scroll->m_Velocity.y);
    EXPECT_EQ(5.0f, scroll->m_Velocity.x) << "the other axis keeps its velocity";
    SetContentAt(0.0f, 150.004f);
    KorvaEngine_UI_ScrollRect_set_velocity(scroll, KorvaEngine_Vector2{0.0f, 50.0f}, nullptr);
    KorvaEngine_UI_ScrollRect_set_verticalNormalizedPosition(scroll, 0.5f, nullptr);
    EXPECT_NEAR(150.004f, ContentAt().y, 1e-4f) << "within 0.01: not moved";
    EXPECT_EQ(50.0f, scroll->m_Velocity.y);
}

// Direct moves of the content are noticed in LateUpdate, which compares the present state with the
// last recorded one. However many moves fall between two updates, one event reports the final
// place.
TEST_F(UIScrollRect, TheValueEventIsRaisedAtMostOnceAFrameAndOnlyOnChange)
{
    ScrollRect* scroll = NewScrollRect();
    Scrollbar* bar = NewBar(true);
    KorvaEngine_UI_ScrollRect_set_verticalScrollbar(scroll, bar, nullptr);
    UIFixtures_ValueProbe_ListenToScrollRect(scroll, Listener("V"), nullptr);
    // Rebuild records the starting state, so the first LateUpdate finds no difference to report.
    KorvaEngine_UI_ScrollRect_Rebuild(scroll, 2, nullptr);
    KorvaEngine_UI_ScrollRect_LateUpdate(scroll, nullptr);
    EXPECT_EQ("", TakeEvents()) << "nothing changed since the post-layout record";
    SetContentAt(0.0f, 30.0f);
    SetContentAt(0.0f, 150.0f);
    KorvaEngine_UI_ScrollRect_LateUpdate(scroll, nullptr);
    // The line holds the label, then the horizontal and vertical positions. The content is as wide
    // as the view, so x reads 0, and y is 150 of 300.
    EXPECT_EQ("position V 0 0.5\n", TakeEvents()) << "two moves, one event";
    EXPECT_NEAR(0.5f, bar->m_Value, 0.01f) << "the bar follows";
    // The bar's size is the visible share of the content, 300 / 600.
    EXPECT_FLOAT_EQ(0.5f, bar->m_Size);
    KorvaEngine_UI_ScrollRect_LateUpdate(scroll, nullptr);
    EXPECT_EQ("", TakeEvents());
}

// The drag velocity is the distance moved since the last record divided by the frame time, so a
// frame that took no time must not be used for it.
TEST_F(UIScrollRect, ADragFrameWithNoElapsedTimeKeepsTheVelocityFinite)
{
    ScrollRect* scroll = NewScrollRect();
    KorvaEngine_UI_ScrollRect_Rebuild(scroll, 2, nullptr);
    KorvaEngine_UI_ScrollRect_OnBeginDrag(scroll, Pointer(50.0f, 150.0f), nullptr);
    KorvaEngine_UI_ScrollRect_OnDrag(scroll, Pointer(50.0f, 170.0f), nullptr);
    s_UIUnscaledDeltaTime = 0.0f;
    KorvaEngine_UI_ScrollRect_LateUpdate(scroll, nullptr);
    EXPECT_EQ(0.0f, scroll->m_Velocity.y) << "the old velocity kept, not 20 / 0";
    s_UIUnscaledDeltaTime = 0.02f;
    KorvaEngine_UI_ScrollRect_OnDrag(scroll, Pointer(50.0f, 190.0f), nullptr);
    KorvaEngine_UI_ScrollRect_LateUpdate(scroll, nullptr);
    // The content moved from 20 to 40 since the record, which is 20 / 0.02 = 1000 units a second.
    // The velocity goes 0.02 x 10 = 0.2 of the way there from 0, so it becomes 200.
    EXPECT_NEAR(0.2f * 20.0f / 0.02f, scroll->m_Velocity.y, 1e-2f) << "the next timed frame estimates from the last record";
    KorvaEngine_UI_ScrollRect_OnEndDrag(scroll, Pointer(50.0f, 190.0f), nullptr);
    // After release the velocity feeds the inertia, so a value that was not finite would spread to
    // the content's position here.
    for (int frame = 0; frame < 5; ++frame)
        KorvaEngine_UI_ScrollRect_LateUpdate(scroll, nullptr);
    EXPECT_TRUE(std::isfinite(ContentAt().y));
}

// With no viewport set, the scroll rect takes its own transform as the view and casts it to a rect
// transform. The object here has a plain transform, so the cast raises.
TEST_F(UIScrollRect, TheInvalidCastOfAViewThatIsNoRectTransformIsKept)
{
    GameObject& plain = NewGameObject("Plain", m_Canvas);
    auto* scroll = AddScript<ScrollRect>(plain, ControlClass("ScrollRect"));
    EXPECT_EQ("InvalidCastException", ui_testing::RaisedClass([&] { KorvaEngine_UI_ScrollRect_get_viewRect(scroll, nullptr); }));
}

// ---- Scroll rect layout ------------------------------------------------------------------

TEST_F(UIScrollRect, AutoHideAndExpandShortensTheViewForTheVerticalBarAndRestoresIt)
{
    ScrollRect* scroll = NewScrollRect(0.0f, 600.0f, true);
    Scrollbar* bar = NewBar(true);
    KorvaEngine_UI_ScrollRect_set_verticalScrollbar(scroll, bar, nullptr);
    KorvaEngine_UI_ScrollRect_set_verticalScrollbarVisibility(scroll, 2, nullptr);
    KorvaEngine_UI_ScrollRect_set_verticalScrollbarSpacing(scroll, 4.0f, nullptr);
    // Stage 0 comes before layout and stores whether the bar may expand the view and how thick it
    // is. SetLayoutHorizontal relies on these, so it has to run after this call.
    KorvaEngine_UI_ScrollRect_Rebuild(scroll, 0, nullptr);
    EXPECT_TRUE(scroll->m_VSliderExpand);
    EXPECT_EQ(20.0f, scroll->m_VSliderWidth);
    KorvaEngine_UI_ScrollRect_SetLayoutHorizontal(scroll, nullptr);
    KorvaEngine_UI_ScrollRect_UpdateScrollbarVisibility(scroll, nullptr);
    // The viewport gives up the bar's thickness and the spacing: 20 + 4 = 24.
    EXPECT_EQ(Vector2f(-24.0f, 0.0f), RectOf(*m_Viewport).GetSizeDelta());
    EXPECT_TRUE(HolderOf(bar).IsSelfActive());
    // 200 of content fits the 300 view, so the bar is no longer needed and the same two calls must
    // undo the earlier result.
    RectOf(*m_Content).SetSizeDelta(Vector2f(0.0f, 200.0f));
    KorvaEngine_UI_ScrollRect_SetLayoutHorizontal(scroll, nullptr);
    KorvaEngine_UI_ScrollRect_UpdateScrollbarVisibility(scroll, nullptr);
    EXPECT_EQ(Vector2f(0.0f, 0.0f), RectOf(*m_Viewport).GetSizeDelta()) << "full width again";
    EXPECT_FALSE(HolderOf(bar).IsSelfActive());
}

// One bar can make the other necessary. The layout therefore has to look at the height again after
// the horizontal bar has taken its room: 290 fits in 300 but not in 280.
TEST_F(UIScrollRect, BothBarsExpandTheVerticalOneOnlyOnceTheHorizontalOneShortensTheView)
{
    // 150 wide, 290 tall: only wider than the 100 x 300 view until the
    // 20-high horizontal bar leaves 280.
    ScrollRect* scroll = NewScrollRect(50.0f, 290.0f, true);
    Scrollbar* vertical = NewBar(true);
    Scrollbar* horizontal = NewBar(false);
    KorvaEngine_UI_ScrollRect_set_verticalScrollbar(scroll, vertical, nullptr);
    KorvaEngine_UI_ScrollRect_set_horizontalScrollbar(scroll, horizontal, nullptr);
    KorvaEngine_UI_ScrollRect_set_verticalScrollbarVisibility(scroll, 2, nullptr);
    KorvaEngine_UI_ScrollRect_set_horizontalScrollbarVisibility(scroll, 2, nullptr);
    KorvaEngine_UI_ScrollRect_Rebuild(scroll, 0, nullptr);
    KorvaEngine_UI_ScrollRect_SetLayoutHorizontal(scroll, nullptr);
    // The vertical pass follows the horizontal one because it places the bars once it is settled
    // which of them are shown.
    KorvaEngine_UI_ScrollRect_SetLayoutVertical(scroll, nullptr);
    KorvaEngine_UI_ScrollRect_UpdateScrollbarVisibility(scroll, nullptr);
    EXPECT_EQ(Vector2f(-20.0f, -20.0f), RectOf(*m_Viewport).GetSizeDelta()) << "step 5 gave the vertical bar its room";
    EXPECT_TRUE(HolderOf(horizontal).IsSelfActive());
    EXPECT_TRUE(HolderOf(vertical).IsSelfActive());
    EXPECT_EQ(-20.0f, RectOf(HolderOf(horizontal)).GetSizeDelta().x) << "the horizontal bar stops short of the vertical one";
    EXPECT_EQ(-20.0f, RectOf(HolderOf(vertical)).GetSizeDelta().y) << "and the vertical one short of the horizontal one";
}

// The visibility setting is left as it starts, so what hides the bar is that its axis is switched
// off.
TEST_F(UIScrollRect, PermanentWithVerticalScrollingOffHidesTheBarAndTheElementSetsNoSize)
{
    ScrollRect* scroll = NewScrollRect();
    Scrollbar* bar = NewBar(true);
    KorvaEngine_UI_ScrollRect_set_verticalScrollbar(scroll, bar, nullptr);
    KorvaEngine_UI_ScrollRect_set_vertical(scroll, false, nullptr);
    // The bounds are computed first because the visibility step compares content and view by them.
    KorvaEngine_UI_ScrollRect_UpdateBounds(scroll, nullptr);
    KorvaEngine_UI_ScrollRect_UpdateScrollbarVisibility(scroll, nullptr);
    EXPECT_FALSE(HolderOf(bar).IsSelfActive()) << "although the content is taller";
    // As a layout element the scroll rect answers -1 throughout, which tells a layout group that
    // it has no size of its own to ask for.
    const float sizes[] = {
        KorvaEngine_UI_ScrollRect_get_minWidth(scroll, nullptr),        KorvaEngine_UI_ScrollRect_get_preferredWidth(scroll, nullptr),
        KorvaEngine_UI_ScrollRect_get_flexibleWidth(scroll, nullptr),   KorvaEngine_UI_ScrollRect_get_minHeight(scroll, nullptr),
        KorvaEngine_UI_ScrollRect_get_preferredHeight(scroll, nullptr), KorvaEngine_UI_ScrollRect_get_flexibleHeight(scroll, nullptr)};
    for (float size : sizes)
        EXPECT_EQ(-1.0f, size);
    EXPECT_EQ(-1, KorvaEngine_UI_ScrollRect_get_layoutPriority(scroll, nullptr));
}
// ---- Dropdown ----------------------------------------------------------------------------

// A 160 x 30 dropdown on a 200 x 200 canvas centred on the origin, with a
// caption text and image, and a template of 150 below it holding a content
// with one 20-high toggle item and its label.
class UIDropdown : public UIScrolling
{
protected:
    using Dropdown = KorvaEngine_UI_Dropdown;

    // y is the dropdown's centre. broken names the one defect to build into the template, and null
    // builds a sound one; the names are those in the table of the invalid template test.
    Dropdown* NewDropdown(float y = 50.0f, const char* broken = nullptr)
    {
        RectOf(*m_Canvas).SetSizeDelta(Vector2f(200.0f, 200.0f));
        m_Canvas->GetTransform().SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
        m_Holder = &Placed("Dropdown", -80.0f, y - 15.0f, 160.0f, 30.0f);
        GameObject& caption = NewUIObject("Label", m_Holder, "CanvasRenderer");
        m_Caption = AddScript<KorvaEngine_UI_Text>(caption, ControlClass("Text"));
        GameObject& arrow = NewUIObject("Arrow", m_Holder, "CanvasRenderer");
        m_CaptionImage = AddScript<KorvaEngine_UI_Image>(arrow, ControlClass("Image"));
        GameObject& templ = NewUIObject("Template", m_Holder);
        // The template hangs from the dropdown's lower edge: anchored there, pivot at its own top,
        // 2 units of gap. A list that opens above is recognised by its pivot's y being 0 instead
        // of 1.
        RectOf(templ).SetAnchorMin(Vector2f(0.0f, 0.0f));
        RectOf(templ).SetAnchorMax(Vector2f(1.0f, 0.0f));
        RectOf(templ).SetPivot(Vector2f(0.5f, 1.0f));
        RectOf(templ).SetSizeDelta(Vector2f(0.0f, 150.0f));
        RectOf(templ).SetAnchoredPosition(Vector2f(0.0f, -2.0f));
        GameObject& content = NewUIObject("Content", &templ);
        RectOf(content).SetAnchorMin(Vector2f(0.0f, 1.0f));
        RectOf(content).SetAnchorMax(Vector2f(1.0f, 1.0f));
        RectOf(content).SetPivot(Vector2f(0.5f, 1.0f));
        // 28 of content around a 20-high item leaves 8 units that belong to the content and not to
        // the items.
        RectOf(content).SetSizeDelta(Vector2f(0.0f, 28.0f));
        RectOf(content).SetAnchoredPosition(Vector2f(0.0f, 0.0f));
        GameObject* itemParent = &content;
        if (broken != nullptr && std::string(broken) == "plain parent")
            itemParent = &NewGameObject("Plain", &content);
        GameObject& item = NewUIObject("Item", itemParent);
        RectOf(item).SetAnchorMin(Vector2f(0.0f, 0.5f));
        RectOf(item).SetAnchorMax(Vector2f(1.0f, 0.5f));
        RectOf(item).SetSizeDelta(Vector2f(0.0f, 20.0f));
        RectOf(item).SetAnchoredPosition(Vector2f(0.0f, 0.0f));
        if (broken == nullptr || std::string(broken) != "no toggle")
            AddScript<KorvaEngine_UI_Toggle>(item, ControlClass("Toggle"));
        GameObject& label =
            NewUIObject("Item Label", broken != nullptr && std::string(broken) == "text outside" ? &content : &item, "CanvasRenderer");
        auto* itemText = AddScript<KorvaEngine_UI_Text>(label, ControlClass("Text"));
        auto* dropdown = AddScript<Dropdown>(*m_Holder, ControlClass("Dropdown"));
        if (broken == nullptr || std::string(broken) != "no template")
            KorvaEngine_UI_Dropdown_set_template(dropdown, Wrapper(templ), nullptr);
        KorvaEngine_UI_Dropdown_set_captionText(dropdown, m_Caption, nullptr);
        KorvaEngine_UI_Dropdown_set_captionImage(dropdown, m_CaptionImage, nullptr);
        KorvaEngine_UI_Dropdown_set_itemText(dropdown, itemText, nullptr);
        // The caption image is used because it belongs to the dropdown itself and so lies outside
        // the item.
        if (broken != nullptr && std::string(broken) == "image outside")
            KorvaEngine_UI_Dropdown_set_itemImage(dropdown, m_CaptionImage, nullptr);
        // The template is a pattern to build lists from, so it is switched off once it is complete
        // and wired.
        templ.SetActive(false);
        AddOptions(dropdown, {"Red", "Green", "Blue"});
        return dropdown;
    }

    // Appends to whatever options exist and refreshes the caption once at the end, since adding to
    // the list directly does not tell the dropdown.
    static void AddOptions(Dropdown* dropdown, const std::vector<const char*>& texts)
    {
        for (const char* text : texts)
        {
            auto* data = reinterpret_cast<KorvaEngine_UI_Dropdown_OptionData*>(
                tarvic::vm::Object::New(ControlClassNested("Dropdown", "OptionData")));
            KorvaEngine_UI_Dropdown_OptionData_ctor_String(data, ManagedString(text), nullptr);
            // The option list is a managed list, so its Add is looked up by name and argument
            // count on the list's own class.
            ui_graphics::Call<void>(dropdown->m_Options->m_Options->klass, "Add", 1, dropdown->m_Options->m_Options,
                                    static_cast<void*>(data));
        }
        KorvaEngine_UI_Dropdown_RefreshShownValue(dropdown, nullptr);
    }

    // Finds a nested class by walking the outer one. The iterator must start as null and be passed
    // unchanged to each call, because it holds the place in the walk. The result is null when no
    // nested class has the name.
    static TarvicClass* ControlClassNested(const char* outer, const char* inner)
    {
        TarvicClass* outerClass = ControlClass(outer);
        void* iterator = nullptr;
        while (TarvicClass* nested = tarvic::vm::Class::GetNestedTypes(outerClass, &iterator))
            if (std::string(nested->name) == inner)
                return nested;
        return nullptr;
    }

    std::string Caption() const { return module_bindings_testing::Utf8(m_Caption->m_Text); }
    // The items exist after Show has built the list, in the order of the options, so the index is
    // the option's index.
    static KorvaEngine_UI_Toggle* ItemToggle(Dropdown* dropdown, int index)
    {
        auto* item =
            ui_graphics::Call<KorvaEngine_UI_Dropdown_DropdownItem*>(dropdown->m_Items->klass, "get_Item", 1, dropdown->m_Items, index);
        return item->m_Toggle;
    }

    GameObject* m_Holder = nullptr;
    KorvaEngine_UI_Text* m_Caption = nullptr;
    KorvaEngine_UI_Image* m_CaptionImage = nullptr;
};

// Follows the value through the clamp, a repeated set and an emptied list. With the options gone
// the old value 2 stays stored, even though the caption is blank.
TEST_F(UIDropdown, TheValueIsClampedToTheOptionsAndRaisesOnlyOnChange)
{
    Dropdown* dropdown = NewDropdown();
    UIFixtures_ValueProbe_ListenToDropdown(dropdown, Listener("D"), nullptr);
    EXPECT_EQ("Red", Caption());
    // Three options allow the indices 0 to 2, so 7 is stored and reported as 2.
    KorvaEngine_UI_Dropdown_set_value(dropdown, 7, nullptr);
    EXPECT_EQ(2, dropdown->m_Value);
    EXPECT_EQ("index D 2\n", TakeEvents());
    EXPECT_EQ("Blue", Caption());
    KorvaEngine_UI_Dropdown_set_value(dropdown, 2, nullptr);
    EXPECT_EQ("", TakeEvents());
    KorvaEngine_UI_Dropdown_ClearOptions(dropdown, nullptr);
    EXPECT_EQ("", Caption()) << "no options show the empty option";
    // The empty option has no picture, so the caption image is disabled instead of being drawn
    // without one.
    EXPECT_FALSE(KorvaEngine_Behaviour_get_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(m_CaptionImage), nullptr));
    KorvaEngine_UI_Dropdown_set_value(dropdown, 0, nullptr);
    EXPECT_EQ(2, dropdown->m_Value) << "ignored without options";
    EXPECT_EQ("", TakeEvents());
}

TEST_F(UIDropdown, ShowBuildsOneItemPerOptionAndDoesNothingWhileOpenOrClosing)
{
    Dropdown* dropdown = NewDropdown();
    KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
    ASSERT_NE(nullptr, dropdown->m_Dropdown);
    ASSERT_NE(nullptr, dropdown->m_Blocker);
    // The pointer is kept so that the later checks can tell the same list from a rebuilt one.
    KorvaEngine_GameObject* list = dropdown->m_Dropdown;
    EXPECT_EQ("Dropdown List",
              module_bindings_testing::Utf8(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(list), nullptr)));
    EXPECT_EQ("Blocker", module_bindings_testing::Utf8(
                             KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(dropdown->m_Blocker), nullptr)));
    ASSERT_EQ(3, ui_graphics::Call<int32_t>(dropdown->m_Items->klass, "get_Count", 0, dropdown->m_Items));
    EXPECT_TRUE(ItemToggle(dropdown, 0)->m_IsOn);
    EXPECT_FALSE(ItemToggle(dropdown, 1)->m_IsOn);
    KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
    EXPECT_EQ(list, dropdown->m_Dropdown) << "a second Show while open does nothing";
    // Hide removes the blocker at once but leaves m_Dropdown set until the fade is over. Show
    // tests that field, which is why it does nothing in between.
    KorvaEngine_UI_Dropdown_Hide(dropdown, nullptr);
    EXPECT_EQ(nullptr, dropdown->m_Blocker);
    EXPECT_EQ(list, dropdown->m_Dropdown) << "closing: the list stays for its fade";
    KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
    EXPECT_EQ(list, dropdown->m_Dropdown);
    EXPECT_EQ(nullptr, dropdown->m_Blocker) << "nor while closing";
}

// The canvas reaches down to y -100. A dropdown centred at 50 has its list's top at 33, and three
// 20-high items end near -27, so it opens below. Centred at -60 the top is at -77 and the items
// would pass -100, so it flips.
TEST_F(UIDropdown, AListThatWouldLeaveTheCanvasBelowOpensAbove)
{
    const struct
    {
        float y;
        float pivot;
    } rows[] = {{50.0f, 1.0f}, {-60.0f, 0.0f}};
    for (const auto& row : rows)
    {
        Dropdown* dropdown = NewDropdown(row.y);
        KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
        ASSERT_NE(nullptr, dropdown->m_Dropdown) << row.y;
        // The list is known by its scripting wrapper, so the native object is reached through the
        // transform's cached native component.
        GameObject& list = *static_cast<Korva::Component*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(
                                                               KorvaEngine_GameObject_get_transform(dropdown->m_Dropdown, nullptr))))
                                ->GetGameObjectPtr();
        EXPECT_EQ(row.pivot, RectOf(list).GetPivot().y) << "at " << row.y << ": flipped on y when there is no room below";
        // Closes this row's list before the next dropdown is built on the same canvas.
        KorvaEngine_UI_Dropdown_Hide(dropdown, nullptr);
    }
}

// Goes through the three ways a click can close the list. Just the last one, a click on an item
// that is not the current one, changes the value and raises an event.
TEST_F(UIDropdown, TheBlockerAndTheCurrentItemCloseWithoutAChangeAndAnotherItemChooses)
{
    Dropdown* dropdown = NewDropdown();
    UIFixtures_ValueProbe_ListenToDropdown(dropdown, Listener("D"), nullptr);
    KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
    auto* blocker = reinterpret_cast<KorvaEngine_UI_Button*>(
        KorvaEngine_GameObject_GetComponent_Type(dropdown->m_Blocker, korva_api::TypeObjectOf(ControlClass("Button")), nullptr));
    KorvaEngine_UI_Button_OnPointerClick(blocker, Pointer(0.0f, -80.0f), nullptr);
    EXPECT_EQ(nullptr, dropdown->m_Blocker);
    EXPECT_EQ(0, dropdown->m_Value);
    EXPECT_EQ("", TakeEvents()) << "the blocker closes without a change";

    // Ends the fade at once. While m_Dropdown is still set, the next Show would do nothing.
    KorvaEngine_UI_Dropdown_DestroyList(dropdown, nullptr);
    KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
    // Clicking the item that is already on closes the list, and the value stays 0 because it is
    // the same option.
    KorvaEngine_UI_Toggle_OnPointerClick(ItemToggle(dropdown, 0), Pointer(0.0f, 0.0f), nullptr);
    EXPECT_EQ(nullptr, dropdown->m_Blocker) << "the current item closes the list";
    EXPECT_EQ("", TakeEvents()) << "without an event";

    KorvaEngine_UI_Dropdown_DestroyList(dropdown, nullptr);
    KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
    // Choosing an item makes toggles change state, and those changes report back to the dropdown.
    // The single line in the log shows that they do not count as further choices.
    KorvaEngine_UI_Toggle_OnPointerClick(ItemToggle(dropdown, 1), Pointer(0.0f, 0.0f), nullptr);
    EXPECT_EQ(1, dropdown->m_Value);
    EXPECT_EQ("index D 1\n", TakeEvents()) << "once, though the toggle's events come back";
    EXPECT_EQ("Green", Caption());
}

// The fade's delayed removal needs an active control. On a disabled one Hide therefore has to
// destroy the list directly, or m_Dropdown would stay set and block each later Show.
TEST_F(UIDropdown, HideOnAnInactiveDropdownDestroysTheListAtOnceSoShowWorksAgain)
{
    Dropdown* dropdown = NewDropdown();
    KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
    ASSERT_NE(nullptr, dropdown->m_Dropdown);
    SetEnabled(dropdown, false);
    KorvaEngine_UI_Dropdown_Hide(dropdown, nullptr);
    EXPECT_EQ(nullptr, dropdown->m_Dropdown) << "as written the list would stay and the control be dead";
    EXPECT_EQ(0, ui_graphics::Call<int32_t>(dropdown->m_Items->klass, "get_Count", 0, dropdown->m_Items));
    SetEnabled(dropdown, true);
    KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
    EXPECT_NE(nullptr, dropdown->m_Dropdown);
}

// Each defect must be reported with its own message and leave no list behind. A failed check is
// not remembered, so a second Show reports it again.
TEST_F(UIDropdown, EachInvalidTemplateLogsItsErrorOncePerShow)
{
    const struct
    {
        const char* broken;
        const char* error;
    } rows[] = {
        {"no template", "The dropdown has no template assigned."},
        {"no toggle", "The dropdown template has no child object with a toggle to serve as the item."},
        {"plain parent", "The dropdown template's item has a parent without a rect transform."},
        {"text outside", "The dropdown's item text must be on the item object or one of its children."},
        {"image outside", "The dropdown's item image must be on the item object or one of its children."},
    };
    for (const auto& row : rows)
    {
        Dropdown* dropdown = NewDropdown(50.0f, row.broken);
        // Clears what building the dropdown may have logged, so the comparison holds just the two
        // errors from the two Show calls.
        module_bindings_testing::s_Log.clear();
        KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
        KorvaEngine_UI_Dropdown_Show(dropdown, nullptr);
        EXPECT_EQ(std::vector<std::string>({row.error, row.error}), ui_testing::ErrorsLogged()) << row.broken;
        EXPECT_EQ(nullptr, dropdown->m_Dropdown) << row.broken;
        // Leaves the broken dropdown disabled while the next row builds its own on the same
        // canvas.
        SetEnabled(dropdown, false);
    }
}
} // namespace
