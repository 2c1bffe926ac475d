// The UI library's value controls and scrolling (Converted/KorvaEngine.UI/
// controls: Slider, Scrollbar, ScrollRect) called as converted code calls
// them, on engine game objects under a canvas with no camera, so screen
// points are world points: tables of the rows that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"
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

constexpr int32_t kMoveLeft = 0;
constexpr int32_t kMoveUp = 1;
constexpr int32_t kMoveRight = 2;
constexpr int32_t kMoveDown = 3;

TarvicClass* ControlClass(const char* name)
{
    return UIClass("KorvaEngine.UI", "KorvaEngine.UI", name);
}

UI::RectTransform& RectOf(GameObject& object)
{
    return static_cast<UI::RectTransform&>(object.GetTransform());
}

KorvaEngine_RectTransform* Wrapper(GameObject& object)
{
    return reinterpret_cast<KorvaEngine_RectTransform*>(ScriptingWrapperFor(&object.GetTransform()));
}

// A left (or other) button pointer at the screen point, with no cameras.
KorvaEngine_EventSystems_PointerEventData* Pointer(float x, float y, int32_t button = 0)
{
    auto* pointer = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(
        tarvic::vm::Object::New(UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "PointerEventData")));
    KorvaEngine_EventSystems_PointerEventData_ctor(pointer, nullptr, nullptr);
    pointer->button_k_BackingField = button;
    pointer->position_k_BackingField = KorvaEngine_Vector2{x, y};
    return pointer;
}

KorvaEngine_EventSystems_AxisEventData* Move(int32_t direction, KorvaEngine_EventSystems_EventSystem* system = nullptr)
{
    auto* axis = reinterpret_cast<KorvaEngine_EventSystems_AxisEventData*>(
        tarvic::vm::Object::New(UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "AxisEventData")));
    KorvaEngine_EventSystems_AxisEventData_ctor(axis, system, nullptr);
    axis->moveDir_k_BackingField = direction;
    return axis;
}

float At(const Vector2f& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}

void Stretch(GameObject& object)
{
    RectOf(object).SetAnchorMin(Vector2f(0.0f, 0.0f));
    RectOf(object).SetAnchorMax(Vector2f(1.0f, 1.0f));
    RectOf(object).SetSizeDelta(Vector2f(0.0f, 0.0f));
    RectOf(object).SetAnchoredPosition(Vector2f(0.0f, 0.0f));
}

class UIScrolling : public ui_testing::UILibraryTest
{
protected:
    void SetUp() override
    {
        UILibraryTest::SetUp();
        SetMeshServices(&m_MeshPage);
        SetCanvasServices(&GetCanvasPage());
        s_UIDeltaTime = 0.02f;
        s_UIUnscaledDeltaTime = 0.02f;
        m_Canvas = &NewUIObject("Canvas", nullptr, "Canvas");
    }

    void TearDown() override
    {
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
        object.GetTransform().SetPosition(Vector3f(x + width * 0.5f, y + height * 0.5f, 0.0f));
        return object;
    }

    Probe* Listener(const char* label)
    {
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
        m_Fill = &NewUIObject("Fill", &fillArea, filledImage ? "CanvasRenderer" : nullptr);
        Stretch(*m_Fill);
        if (filledImage)
        {
            m_FillImage = AddScript<KorvaEngine_UI_Image>(*m_Fill, ControlClass("Image"));
            KorvaEngine_UI_Image_set_type(m_FillImage, 3, nullptr);
        }
        GameObject& handleArea = NewUIObject("Handle Area", &holder);
        Stretch(handleArea);
        m_Handle = &NewUIObject("Handle", &handleArea);
        RectOf(*m_Handle).SetSizeDelta(Vector2f(10.0f, 0.0f));
        RectOf(*m_Handle).SetAnchoredPosition(Vector2f(0.0f, 0.0f));
        auto* slider = AddScript<Slider>(holder, ControlClass("Slider"));
        KorvaEngine_UI_Slider_set_direction(slider, direction, nullptr);
        KorvaEngine_UI_Slider_set_fillRect(slider, Wrapper(*m_Fill), nullptr);
        KorvaEngine_UI_Slider_set_handleRect(slider, Wrapper(*m_Handle), nullptr);
        return slider;
    }

    MeshPage m_MeshPage;
    GameObject* m_Canvas = nullptr;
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
    TakeEvents();
    KorvaEngine_UI_Slider_set_maxValue(slider, 6.0f, nullptr);
    EXPECT_EQ(6.0f, slider->m_Value);
    EXPECT_EQ("value S 6\n", TakeEvents()) << "lowering the maximum below the value clamps it and raises once";
}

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
    KorvaEngine_UI_Slider_set_value(slider, 0.25f, nullptr);
    EXPECT_FLOAT_EQ(0.75f, RectOf(*m_Fill).GetAnchorMin().x) << "RightToLeft fills from the right";
    EXPECT_FLOAT_EQ(1.0f, RectOf(*m_Fill).GetAnchorMax().x);
    EXPECT_FLOAT_EQ(0.75f, RectOf(*m_Handle).GetAnchorMin().x);
    EXPECT_FLOAT_EQ(0.75f, RectOf(*m_Handle).GetAnchorMax().x);
    TakeEvents();
    KorvaEngine_UI_Slider_OnMove(slider, Move(kMoveLeft), nullptr);
    EXPECT_FLOAT_EQ(0.35f, slider->m_Value) << "the left key raises a reversed slider";
    EXPECT_EQ("value R 0.35\n", TakeEvents());
}

TEST_F(UIScrolling, SliderPressOnTheHandleKeepsTheValueAndTheDragKeepsTheGrabOffset)
{
    Slider* slider = NewSlider();
    KorvaEngine_UI_Slider_set_value(slider, 0.5f, nullptr);
    // The handle spans x 45..55 with its centre at 50.
    KorvaEngine_UI_Slider_OnPointerDown(slider, Pointer(53.0f, 10.0f), nullptr);
    EXPECT_EQ(0.5f, slider->m_Value) << "a press on the handle does not move it";
    EXPECT_FLOAT_EQ(3.0f, slider->m_Offset.x);
    KorvaEngine_UI_Slider_OnDrag(slider, Pointer(78.0f, 10.0f), nullptr);
    EXPECT_FLOAT_EQ(0.75f, slider->m_Value) << "the drag keeps the 3-unit grab offset";
    KorvaEngine_UI_Slider_OnPointerDown(slider, Pointer(20.0f, 10.0f), nullptr);
    EXPECT_FLOAT_EQ(0.2f, slider->m_Value) << "a press beside the handle jumps to the pointer";
    KorvaEngine_UI_Slider_OnPointerDown(slider, Pointer(90.0f, 10.0f, 1), nullptr);
    EXPECT_FLOAT_EQ(0.2f, slider->m_Value) << "the right button does nothing";
    KorvaEngine_UI_Slider_OnDrag(slider, Pointer(300.0f, 10.0f), nullptr);
    EXPECT_FLOAT_EQ(1.0f, slider->m_Value) << "past the end clamps";
}

TEST_F(UIScrolling, SliderAutomaticNavigationLeavesItsAxisToTheValue)
{
    KorvaEngine_EventSystems_EventSystem* system = AddScript<KorvaEngine_EventSystems_EventSystem>(
        NewGameObject("EventSystem"), UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "EventSystem"));
    Slider* slider = NewSlider();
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
    KorvaEngine_UI_Slider_OnMove(slider, Move(kMoveDown, system), nullptr);
    EXPECT_EQ(WrapperOf(below), KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr))
        << "down moves the selection";
    EXPECT_FLOAT_EQ(0.1f, slider->m_Value);
    KorvaEngine_UI_Slider_OnMove(slider, Move(kMoveUp, system), nullptr);
    EXPECT_FLOAT_EQ(0.1f, slider->m_Value) << "up finds nothing and changes nothing";
    TakeEvents();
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
        m_Handle = &NewUIObject("Handle", &area);
        Stretch(*m_Handle);
        auto* bar = AddScript<Scrollbar>(holder, ControlClass("Scrollbar"));
        KorvaEngine_UI_Scrollbar_set_direction(bar, direction, nullptr);
        KorvaEngine_UI_Scrollbar_set_handleRect(bar, Wrapper(*m_Handle), nullptr);
        return bar;
    }
};

TEST_F(UIScrollbar, StepsRoundHalvesToEvenAndTheChangeTestMeetsTheSteppedValue)
{
    Scrollbar* bar = NewBar();
    KorvaEngine_UI_Scrollbar_set_numberOfSteps(bar, 3, nullptr);
    const struct
    {
        float stored;
        float reads;
    } rows[] = {{0.3f, 0.5f}, {0.25f, 0.0f}, {0.75f, 1.0f}};
    for (const auto& row : rows)
    {
        bar->m_Value = row.stored;
        EXPECT_EQ(row.reads, KorvaEngine_UI_Scrollbar_get_value(bar, nullptr)) << row.stored;
    }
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
    bar->m_Value = 0.3f;
    KorvaEngine_UI_Scrollbar_set_value(bar, 0.4f, nullptr);
    EXPECT_EQ("value B 0.5\n", TakeEvents());
    bar->m_Value = 0.5f;
    KorvaEngine_UI_Scrollbar_set_value(bar, 0.6f, nullptr);
    EXPECT_EQ("", TakeEvents()) << "0.5 stored, 0.5 stepped: silent although 0.6 is stored";
    EXPECT_FLOAT_EQ(0.6f, bar->m_Value);
}

TEST_F(UIScrollbar, TheHandleSpansTheSizeAtTheValueMirroredWhenReversed)
{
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
        KorvaEngine_UI_Scrollbar_UpdateVisuals(bar, nullptr);
        const int axis = row.direction < 2 ? 0 : 1;
        EXPECT_NEAR(row.min, At(RectOf(*m_Handle).GetAnchorMin(), axis), 1e-6f) << row.direction << " " << row.value;
        EXPECT_NEAR(row.max, At(RectOf(*m_Handle).GetAnchorMax(), axis), 1e-6f) << row.direction << " " << row.value;
        EXPECT_EQ(0.0f, At(RectOf(*m_Handle).GetAnchorMin(), 1 - axis)) << "the whole bar across the axis";
        EXPECT_EQ(1.0f, At(RectOf(*m_Handle).GetAnchorMax(), 1 - axis));
    }
}

TEST_F(UIScrollbar, HoldingBesideTheHandlePagesTowardThePointerEveryFrame)
{
    const struct
    {
        int32_t direction;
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

TEST_F(UIScrollbar, ADragKeepsTheGrabPointAndARightPressNeitherSelectsNorPages)
{
    KorvaEngine_EventSystems_EventSystem* system = AddScript<KorvaEngine_EventSystems_EventSystem>(
        NewGameObject("EventSystem"), UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "EventSystem"));
    Scrollbar* bar = NewBar();
    KorvaEngine_UI_Scrollbar_set_value(bar, 0.5f, nullptr);
    KorvaEngine_UI_Scrollbar_UpdateVisuals(bar, nullptr);
    // The handle covers x 40..60; grabbed at 55, 5 right of its centre.
    KorvaEngine_UI_Scrollbar_OnBeginDrag(bar, Pointer(55.0f, 10.0f), nullptr);
    EXPECT_FLOAT_EQ(5.0f, bar->m_Offset.x);
    KorvaEngine_UI_Scrollbar_OnDrag(bar, Pointer(75.0f, 10.0f), nullptr);
    EXPECT_FLOAT_EQ(0.75f, bar->m_Value) << "20 units of 80 remaining";
    KorvaEngine_UI_Scrollbar_OnPointerDown(bar, Pointer(5.0f, 10.0f, 1), nullptr);
    GetDelayedCallManager().Update(kEndOfFrame);
    EXPECT_FLOAT_EQ(0.75f, bar->m_Value) << "a right press does not page";
    EXPECT_FALSE(bar->isPointerDownAndNotDragging);
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr)) << "nor select";
}
} // namespace
