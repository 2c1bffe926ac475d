// The engine API's immediate-mode GUI (Converted/KorvaEngine): styles, their
// states and offsets, contents, the automatic layout, skins and settings and
// the GUI pass, called as converted code calls them over a fake GUI state,
// texture and screen-drawing services: tables of the edge rows that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Services/Textures.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "tarvic-program.h"

namespace
{
using behaviour_testing::RaisedBy;
using module_bindings_testing::ManagedString;
using module_bindings_testing::Utf8;

// Gives the engine class in the form the VM functions take. GuiNew, the static field helpers and
// the array helpers resolve their classes through it, so a class name is written once per call,
// without a namespace.
TarvicClass* GuiClass(const char* name)
{
    return reinterpret_cast<TarvicClass*>(behaviour_testing::EngineClass(name));
}

// Allocates an instance and runs no constructor. Callers follow it with the matching _ctor
// function, as NewStyle, Item and Container do; until then a wrapper has no native record behind
// it. T must be the generated struct of the class named, since the cast checks nothing.
template <typename T> T* GuiNew(const char* className)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(GuiClass(className)));
}

// The native GUI state as the bodies see it, and what was drawn.
class GuiFakeServices : public IMGUIServices
{
public:
    bool HasIMGUIModule() const override { return true; }
    // Both lookups return the same state, whatever instance is asked for, so what a test writes
    // into m_Gui.state is what the bodies read.
    GUIState* GetCurrentGUIState() override { return &state; }
    GUIState* GetGUIState(int32_t) override { return &state; }
    // Null until a test stores the native object of a skin here, so a pass begun with no skin of
    // its own finds a default only in the tests that set one.
    Object* GetDefaultSkin() override { return defaultSkin; }
    float GetLineHeight(GUIStyleRecord&) override { return lineHeight; }
    float GetCursorFlashOffset() override { return cursorFlashOffset; }
    void SetDefaultFont(Object* font) override { defaultFonts.push_back(font); }
    // Keeps the colour and drops the style, rectangle, content and position. The cursor tests read
    // visibility from its alpha, so one entry stands for one draw call, visible or not.
    void DrawCursor(GUIStyleRecord&, const Rectf&, GUIContent&, int32_t, const ColorRGBAf& color) override
    {
        cursorColors.push_back(color);
    }
    // Stores a copy of the draw arguments, so a test can look at them after the call that built
    // them has returned.
    void DrawWithTextSelection(GUIStyleRecord&, GUIContent&, const GUITextSelectionDraw& draw) override { selections.push_back(draw); }
    Rectf GetWindowRect(GUIState&, int32_t) override { return windowRect; }
    // Records the move and leaves windowRect as it is, so GetWindowRect keeps answering with the
    // rectangle the test stored, even after a layout has moved the window.
    void MoveWindow(GUIState&, int32_t windowID, const Rectf& rect) override { moved.push_back({windowID, rect}); }

    GUIState state;
    Object* defaultSkin = nullptr;
    float lineHeight = 0.0f;
    float cursorFlashOffset = 0.0f;
    Rectf windowRect;
    std::vector<Object*> defaultFonts;
    std::vector<ColorRGBAf> cursorColors;
    std::vector<GUITextSelectionDraw> selections;
    std::vector<std::pair<int32_t, Rectf>> moved;
};

// Answers the same size for any texture. The default of 4 by 4 gives an aspect of 1; a test that
// needs another shape sets width and height first.
class GuiFakeTextures : public TextureServices
{
public:
    int32_t TextureGetDataWidth(Object&) override { return width; }
    int32_t TextureGetDataHeight(Object&) override { return height; }
    int32_t width = 4;
    int32_t height = 4;
};

// The part of a screen draw the tests compare: where it lands, which part of the image it takes,
// and the colour. Texture, borders, material and pass are not kept.
struct GuiDrawn
{
    Rectf screen;
    Rectf source;
    ColorRGBA32 color;
};

// Collects texture draws in call order instead of drawing. An empty list therefore means that the
// call returned before it reached the camera services.
class GuiFakeCameras : public CameraServices
{
public:
    void DrawGUITexture(const Rectf& screenRect, Object*, const Rectf& sourceRect, int32_t, int32_t, int32_t, int32_t, ColorRGBA32 color,
                        Object*, int32_t) override
    {
        drawn.push_back({screenRect, sourceRect, color});
    }
    std::vector<GuiDrawn> drawn;
};

// The fakes installed, a GUI pass open (depth 1) and a current event of the
// type a test sets.
class GuiApi : public module_bindings_testing::ModuleBindingsTest
{
protected:
    // The base environment comes up first because the event below is a managed object and needs
    // the VM. Depth 1 counts as being inside a GUI pass; at depth 0 the drawing calls raise
    // ArgumentException. The event starts as type 7, repaint, so tests that need the layout event
    // switch to 8.
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        SetIMGUIServices(&m_Gui);
        SetTextureServices(&m_Textures);
        SetCameraServices(&m_Cameras);
        m_Gui.state.guiNestingDepth = 1;
        m_Event = GuiNew<KorvaEngine_Event>("Event");
        KorvaEngine_Event_ctor_0(m_Event, nullptr);
        SetCurrentEvent(m_Event);
        SetEventType(7);
    }

    // Undoes SetUp in reverse. Skins go first, while the fake services are still installed, and
    // the base environment goes last. The services must be unset here because the fakes are
    // members of the fixture and are destroyed with it.
    void TearDown() override
    {
        for (InstanceID skin : m_Skins)
        {
            // Skins are held by instance ID, not by pointer, because a test may have destroyed one
            // already. The lookup then gives null and the skin is skipped instead of being
            // destroyed twice.
            if (Object* object = Object::IDToPointer(skin))
                DestroyObjectHighLevel(object);
        }
        SetCurrentEvent(nullptr);
        SetCameraServices(nullptr);
        SetTextureServices(nullptr);
        SetIMGUIServices(nullptr);
        ModuleBindingsTest::TearDown();
    }

    // Writes the static field of the Event class directly. Null stands for having no current
    // event, and a test that sets it puts m_Event back before it goes on with calls that need one.
    static void SetCurrentEvent(KorvaEngine_Event* event)
    {
        tarvic::codegen::StaticFieldsOf<KorvaEngine_Event_StaticFields>(GuiClass("Event"))->s_Current = event;
    }

    // Changes the native record behind m_Event, so the managed wrapper and the bodies see the new
    // type at once. The result is dereferenced unchecked: m_Event must have been through its
    // constructor, as SetUp ensures.
    void SetEventType(int32_t type) { korva::bindings::RecordOrNull<InputEvent>(m_Event)->type = type; }
    void SetMouse(float x, float y) { korva::bindings::RecordOrNull<InputEvent>(m_Event)->mousePosition = Vector2f(x, y); }

    // Allocates and constructs a style with a native record of its own. Two calls give independent
    // records, which the tests on handles and margins depend on.
    static KorvaEngine_GUIStyle* NewStyle()
    {
        auto* style = GuiNew<KorvaEngine_GUIStyle>("GUIStyle");
        KorvaEngine_GUIStyle_ctor_0(style, nullptr);
        return style;
    }

    // A reference into the style's native record, not a copy: setter calls made later show through
    // it. The style must be constructed, as a zero m_NativePtr would be dereferenced.
    static GUIStyleRecord& RecordOf(KorvaEngine_GUIStyle* style) { return *reinterpret_cast<GUIStyleRecord*>(style->m_NativePtr); }

    // Writes through the handle. When the handle came from a style, such as its margin or padding,
    // the four values land in that style's record. The order is left, right, top, bottom, which
    // differs from the clockwise order of other APIs.
    static void SetOffset(KorvaEngine_RectOffset* offset, int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        KorvaEngine_RectOffset_set_left(offset, left, nullptr);
        KorvaEngine_RectOffset_set_right(offset, right, nullptr);
        KorvaEngine_RectOffset_set_top(offset, top, nullptr);
        KorvaEngine_RectOffset_set_bottom(offset, bottom, nullptr);
    }

    // The margin needs no writing back: get_margin returns a handle onto the style's own record,
    // so SetOffset has already changed the style.
    static KorvaEngine_GUIStyle* StyleWithMargin(int32_t left, int32_t right, int32_t top, int32_t bottom)
    {
        KorvaEngine_GUIStyle* style = NewStyle();
        SetOffset(KorvaEngine_GUIStyle_get_margin(style, nullptr), left, right, top, bottom);
        return style;
    }

    // Makes a skin the way scripts do, through ScriptableObject.CreateInstance, so it has both a
    // managed wrapper and a native object. Its ID is noted for TearDown, which destroys the native
    // half.
    KorvaEngine_GUISkin* NewSkin()
    {
        // CreateInstance takes a System.Type, so the class goes through its VM type to the
        // reflection object.
        auto* skin = reinterpret_cast<KorvaEngine_GUISkin*>(KorvaEngine_ScriptableObject_CreateInstance_Type(
            reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(GuiClass("GUISkin")))),
            nullptr));
        if (Object* native = NativeOf(skin))
            m_Skins.push_back(native->GetInstanceID());
        return skin;
    }

    // Reads the native object a wrapper points to. The result is cast straight to Object, so the
    // argument must wrap an engine object such as a skin or a font; a GUIStyle keeps its record in
    // m_NativePtr and is read by RecordOf instead.
    static Object* NativeOf(void* wrapper)
    {
        return static_cast<Object*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
    }

    static KorvaEngine_GUISkin_StaticFields* SkinStatics()
    {
        return tarvic::codegen::StaticFieldsOf<KorvaEngine_GUISkin_StaticFields>(GuiClass("GUISkin"));
    }

    static KorvaEngine_GUI_StaticFields* GuiStatics()
    {
        return tarvic::codegen::StaticFieldsOf<KorvaEngine_GUI_StaticFields>(GuiClass("GUI"));
    }

    // Holds the layout state that is current. Tests take currentState once and keep the pointer,
    // because BeginLayout and SelectLayoutState change the fields of that object and do not
    // replace it.
    static KorvaEngine_GUILayoutUtility_StaticFields* LayoutStatics()
    {
        return tarvic::codegen::StaticFieldsOf<KorvaEngine_GUILayoutUtility_StaticFields>(GuiClass("GUILayoutUtility"));
    }

    // ---- Layout ---------------------------------------------------------------------

    static KorvaEngine_GUILayoutItem* Item(float minWidth, float maxWidth, KorvaEngine_GUIStyle* style = nullptr, float minHeight = 0.0f,
                                           float maxHeight = 0.0f)
    {
        auto* item = GuiNew<KorvaEngine_GUILayoutItem>("GUILayoutItem");
        // The constructor takes both widths before both heights, while this helper puts the style
        // third so that most callers can stop there. A null style acts as the none style, whose
        // stretchWidth gives the item a stretch share of 1.
        KorvaEngine_GUILayoutItem_ctor(item, minWidth, maxWidth, minHeight, maxHeight, style, nullptr);
        return item;
    }

    static KorvaEngine_GUILayoutContainer* Container(bool vertical)
    {
        auto* container = GuiNew<KorvaEngine_GUILayoutContainer>("GUILayoutContainer");
        KorvaEngine_GUILayoutContainer_ctor(container, nullptr);
        // True stacks the children as a column, false sets them side by side as a row. This
        // decides whether the width pass adds up the children's widths or takes them one above the
        // other.
        container->vertical = vertical;
        return container;
    }

    // Adds to the managed list behind the container's children. The child is untyped so that items
    // and containers both fit; nothing checks it here, and a test uses this to put a plain item
    // where a container is expected.
    static void Append(KorvaEngine_GUILayoutContainer* container, void* child)
    {
        auto* list = reinterpret_cast<System_Collections_Generic_List_System_Object*>(container->children);
        // The Add body is shared between reference-type lists, so it needs the method of the
        // actual list class passed along. It is looked up on the object's own klass by name and by
        // its single parameter.
        const TarvicMethodInfo* add = tarvic::vm::Class::GetMethodFromName(reinterpret_cast<TarvicObject*>(list)->klass, "Add", 1);
        System_Collections_Generic_List_Shared_Add(list, static_cast<System_Object*>(child), add);
    }

    // Runs the two width steps in the order a layout does: measuring derives the row's limits from
    // its children, and placing then shares out the width by those limits. The row starts at x 0,
    // so the children's positions can be read as offsets.
    static void PlaceRow(KorvaEngine_GUILayoutContainer* row, float width)
    {
        KorvaEngine_GUILayoutContainer_MeasureWidth(row, nullptr);
        KorvaEngine_GUILayoutContainer_PlaceHorizontally(row, 0.0f, width, nullptr);
    }

    // Boxes the value as a System.Single. The kinds used with it below are 0 for a fixed width, 1
    // for a fixed height, 2 for a minimum width and 3 for a maximum width.
    static KorvaEngine_GUILayoutConstraint* Constraint(int32_t kind, float value)
    {
        auto* constraint = GuiNew<KorvaEngine_GUILayoutConstraint>("GUILayoutConstraint");
        KorvaEngine_GUILayoutConstraint_ctor(
            constraint, kind,
            reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(
                reinterpret_cast<TarvicClass*>(scripting_class_from_name(scripting_get_corlib(), "System", "Single")), &value)),
            nullptr);
        return constraint;
    }

    // As Constraint, but boxed as an Int32. Unboxing demands the exact type, so kind 13, the gap
    // between items, accepts this one and refuses a float, even one with the same value.
    static KorvaEngine_GUILayoutConstraint* IntConstraint(int32_t kind, int32_t value)
    {
        auto* constraint = GuiNew<KorvaEngine_GUILayoutConstraint>("GUILayoutConstraint");
        KorvaEngine_GUILayoutConstraint_ctor(
            constraint, kind,
            reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(
                reinterpret_cast<TarvicClass*>(scripting_class_from_name(scripting_get_corlib(), "System", "Int32")), &value)),
            nullptr);
        return constraint;
    }

    // Builds the managed array that ApplyConstraints takes, in the order given. Order matters,
    // since a later constraint works on the limits the earlier ones left.
    static TarvicArray* Constraints(std::initializer_list<KorvaEngine_GUILayoutConstraint*> items)
    {
        TarvicArray* array = tarvic::vm::Array::New(GuiClass("GUILayoutConstraint"), int32_t(items.size()));
        uint32_t i = 0;
        for (KorvaEngine_GUILayoutConstraint* item : items)
            *reinterpret_cast<KorvaEngine_GUILayoutConstraint**>(tarvic::vm::Array::GetElementAddress(array, sizeof(void*), i++)) = item;
        return array;
    }

    GuiFakeServices m_Gui;
    GuiFakeTextures m_Textures;
    GuiFakeCameras m_Cameras;
    KorvaEngine_Event* m_Event = nullptr;
    // IDs of the skins NewSkin made, destroyed in TearDown.
    std::vector<InstanceID> m_Skins;
};

// ---- Styles, states, offsets and contents ----------------------------------------------

TEST_F(GuiApi, ANewStyleHasTheRecordDefaultsAndItsStateHandleReadsThem)
{
    KorvaEngine_GUIStyle* style = NewStyle();
    // This default reaches into the layout: an item takes its stretch share from its style, so one
    // with a new style grows with its row unless the test turns this off.
    EXPECT_TRUE(KorvaEngine_GUIStyle_get_stretchWidth(style, nullptr));
    EXPECT_FALSE(KorvaEngine_GUIStyle_get_stretchHeight(style, nullptr));
    EXPECT_TRUE(KorvaEngine_GUIStyle_get_richText(style, nullptr));
    EXPECT_EQ(0.0f, KorvaEngine_GUIStyle_get_fixedWidth(style, nullptr));
    EXPECT_EQ("", Utf8(KorvaEngine_GUIStyle_get_name(style, nullptr)));
    KorvaEngine_GUIStyleState* normal = KorvaEngine_GUIStyle_get_normal(style, nullptr);
    ASSERT_NE(nullptr, normal);
    const auto* state = reinterpret_cast<const GUIStyleStateRecord*>(normal->m_NativePtr);
    // The handle points at the state inside the style's record, so reading it costs no copy and it
    // stays valid just as long as the style's record does.
    EXPECT_EQ(&RecordOf(style).states[0], state);
    EXPECT_EQ(0.0f, state->textColor.r);
    EXPECT_EQ(1.0f, state->textColor.a);
    // Each state handle is the one of its index, kept once made.
    EXPECT_EQ(normal, KorvaEngine_GUIStyle_get_normal(style, nullptr));
    // onFocused is the last of the eight states, index 7. Together with normal at index 0 this
    // checks both ends of the array.
    EXPECT_EQ(&RecordOf(style).states[7],
              reinterpret_cast<const GUIStyleStateRecord*>(KorvaEngine_GUIStyle_get_onFocused(style, nullptr)->m_NativePtr));
}

TEST_F(GuiApi, OffsetHandlesAreKeptPerStyleAndWritingCopiesTheValues)
{
    KorvaEngine_GUIStyle* style = NewStyle();
    KorvaEngine_GUIStyle* other = NewStyle();
    KorvaEngine_RectOffset* margin = KorvaEngine_GUIStyle_get_margin(style, nullptr);
    // The handle is made once and kept on the style, so scripts can hold on to it and compare it.
    EXPECT_EQ(margin, KorvaEngine_GUIStyle_get_margin(style, nullptr));
    EXPECT_NE(margin, KorvaEngine_GUIStyle_get_margin(other, nullptr));
    // Border, margin, padding and overflow are record offsets 0, 1, 2, 3.
    struct
    {
        KorvaEngine_RectOffset* handle;
        int32_t index;
    } rows[] = {{KorvaEngine_GUIStyle_get_border(style, nullptr), 0},
                {margin, 1},
                {KorvaEngine_GUIStyle_get_padding(style, nullptr), 2},
                {KorvaEngine_GUIStyle_get_overflow(style, nullptr), 3}};
    // The stored pointer must be the address of the record's own offset. A handle onto a copy
    // would still read the right numbers, yet writes through it would be lost.
    for (const auto& row : rows)
        EXPECT_EQ(reinterpret_cast<intptr_t>(&RecordOf(style).rectOffsets[row.index]), row.handle->m_NativePtr) << row.index;

    // Four different values, so that a swapped pair of sides would show in the checks below.
    SetOffset(KorvaEngine_GUIStyle_get_margin(other, nullptr), 1, 2, 3, 4);
    KorvaEngine_GUIStyle_set_margin(style, KorvaEngine_GUIStyle_get_margin(other, nullptr), nullptr);
    // Assigning a margin copies the four numbers and leaves the style's handle in place. A script
    // that fetched the margin earlier therefore sees the new values, and the two styles do not end
    // up sharing one record.
    EXPECT_EQ(margin, KorvaEngine_GUIStyle_get_margin(style, nullptr));
    const RectOffsetRecord& copied = RecordOf(style).rectOffsets[1];
    EXPECT_EQ(1, copied.left);
    EXPECT_EQ(2, copied.right);
    EXPECT_EQ(3, copied.top);
    EXPECT_EQ(4, copied.bottom);
    // The setters copy out of their argument, so null has nothing to copy from and raises instead
    // of clearing the margin or state.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { KorvaEngine_GUIStyle_set_margin(style, nullptr, nullptr); }).className);
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { KorvaEngine_GUIStyle_set_hover(style, nullptr, nullptr); }).className);
}

TEST_F(GuiApi, OuterSizeLineHeightAndHeightFollowingWidth)
{
    KorvaEngine_GUIStyle* style = NewStyle();
    SetOffset(KorvaEngine_GUIStyle_get_padding(style, nullptr), 2, 3, 1, 1);
    const KorvaEngine_Vector2 content{10.2f, 5.0f};
    KorvaEngine_Vector2 size = KorvaEngine_GUIStyle_OuterSize(style, content, nullptr);
    // Padding is added and the width rounded up: 10.2 + 2 + 3 = 15.2, which becomes 16. The height
    // is 5 + 1 + 1 = 7 and needs no rounding.
    EXPECT_EQ(16.0f, size.x);
    EXPECT_EQ(7.0f, size.y);
    // A fixed height replaces the computed one outright, padding included: the result is 20, not
    // 22. The width is not affected.
    KorvaEngine_GUIStyle_set_fixedHeight(style, 20.0f, nullptr);
    size = KorvaEngine_GUIStyle_OuterSize(style, content, nullptr);
    EXPECT_EQ(16.0f, size.x);
    EXPECT_EQ(20.0f, size.y);

    // Halves go to the even neighbour.
    for (const auto& [native, rounded] : {std::pair{14.5f, 14.0f}, {15.5f, 16.0f}, {14.4f, 14.0f}})
    {
        m_Gui.lineHeight = native;
        EXPECT_EQ(rounded, KorvaEngine_GUIStyle_get_textLineHeight(style, nullptr)) << native;
    }

    // The height depends on the width when text wraps, no fixed height is set and the image
    // position is not 2. Rows two to four each break one of these conditions; the last shows that
    // position 3 still follows.
    const struct
    {
        float fixedHeight;
        bool wordWrap;
        int32_t imagePosition;
        bool follows;
    } rows[] = {{0, true, 0, true}, {0, true, 2, false}, {0, false, 0, false}, {12, true, 0, false}, {0, true, 3, true}};
    for (const auto& row : rows)
    {
        // Each row sets all three properties, so nothing carries over from the row before.
        KorvaEngine_GUIStyle_set_fixedHeight(style, row.fixedHeight, nullptr);
        KorvaEngine_GUIStyle_set_wordWrap(style, row.wordWrap, nullptr);
        KorvaEngine_GUIStyle_set_imagePosition(style, row.imagePosition, nullptr);
        EXPECT_EQ(row.follows, KorvaEngine_GUIStyle_get_heightFollowsWidth(style, nullptr))
            << row.fixedHeight << " " << row.wordWrap << " " << row.imagePosition;
    }
}

TEST_F(GuiApi, TheCursorBlinksInTheFirstHalfOfEachPeriod)
{
    KorvaEngine_GUISkin* skin = NewSkin();
    // PaintCursor takes the flash speed from the current skin's settings, so the skin must be in
    // place before the first call.
    GuiStatics()->m_CurrentSkin = skin;
    KorvaEngine_GUIStyle* style = NewStyle();
    // The speed is the length of a period in seconds. With 2, phase 0.9 lies in the first half and
    // shows, 1.1 lies in the second and hides, and 2.5 wraps to 0.5 and shows again. A speed of 0
    // turns blinking off, so both phases show.
    const struct
    {
        float speed;
        float phase;
        bool visible;
    } rows[] = {{2.0f, 0.9f, true}, {2.0f, 1.1f, false}, {2.0f, 2.5f, true}, {0.0f, 1.1f, true}, {0.0f, 0.9f, true}};
    for (const auto& row : rows)
    {
        skin->m_Settings->m_CursorFlashSpeed = row.speed;
        m_Gui.cursorColors.clear();
        // The elapsed time is the real time less this offset, so subtracting the phase from the
        // present makes the cursor appear that far into its blinking. The clock runs on until the
        // call, which is why the phases keep a tenth of a second from the switch at 1.0.
        m_Gui.cursorFlashOffset = KorvaEngine_Time_get_realtimeSinceStartup(nullptr) - row.phase;
        const auto raised = RaisedBy(
            [&] {
                KorvaEngine_GUIStyle_PaintCursor(style, KorvaEngine_Rect{0, 0, 10, 10}, nullptr, 1, 0, nullptr);
            });
        EXPECT_EQ("", raised.className) << raised.message;
        // A hidden cursor is still drawn, with alpha 0. The count of one therefore holds for each
        // row, and visibility has to be read from the colour.
        ASSERT_EQ(1u, m_Gui.cursorColors.size());
        EXPECT_EQ(row.visible ? 1.0f : 0.0f, m_Gui.cursorColors[0].a) << row.speed << " " << row.phase;
    }
    // Outside the repaint event nothing is painted; outside a pass it raises.
    SetEventType(8);
    m_Gui.cursorColors.clear();
    KorvaEngine_GUIStyle_PaintCursor(style, KorvaEngine_Rect{0, 0, 10, 10}, nullptr, 1, 0, nullptr);
    EXPECT_TRUE(m_Gui.cursorColors.empty());
    // Back to repaint, so the error that follows is caused by the nesting depth alone.
    SetEventType(7);
    m_Gui.state.guiNestingDepth = 0;
    EXPECT_EQ("ArgumentException", RaisedBy(
                                       [&] {
                                           KorvaEngine_GUIStyle_PaintCursor(style, KorvaEngine_Rect{0, 0, 10, 10}, nullptr, 1, 0, nullptr);
                                       })
                                       .className);
}

TEST_F(GuiApi, TextSelectionHoversOnTheLeftAndTopEdgesOnly)
{
    GuiStatics()->m_CurrentSkin = NewSkin();
    GUISharedState shared;
    // The hot control lives in the shared part of the GUI state and the keyboard control in the
    // state itself. Both are set to 4, the control ID passed below, which makes the selection
    // active and focused in every row.
    shared.hotControl = 4;
    m_Gui.state.shared = &shared;
    m_Gui.state.keyboardControl = 4;
    KorvaEngine_GUIStyle* style = NewStyle();
    // The rectangle starts at 10,20 and is 30 by 40, so its far edges are x 40 and y 60. A point
    // on the near edges is inside, 39.99,59.99 is still inside, and a point exactly on a far edge
    // is outside.
    const struct
    {
        float x;
        float y;
        bool hovered;
    } rows[] = {{10, 20, true}, {39.99f, 59.99f, true}, {40, 30, false}, {20, 60, false}, {9.99f, 30, false}};
    for (const auto& row : rows)
    {
        SetMouse(row.x, row.y);
        m_Gui.selections.clear();
        KorvaEngine_GUIStyle_PaintTextSelection_Rect_GUIContent_Int32_Int32_Int32(style, KorvaEngine_Rect{10, 20, 30, 40}, nullptr, 4, 1, 3,
                                                                                  nullptr);
        ASSERT_EQ(1u, m_Gui.selections.size());
        EXPECT_EQ(row.hovered, m_Gui.selections[0].isHover) << row.x << "," << row.y;
        EXPECT_TRUE(m_Gui.selections[0].isActive);
        EXPECT_TRUE(m_Gui.selections[0].hasKeyboardFocus);
        EXPECT_FALSE(m_Gui.selections[0].on);
        EXPECT_FALSE(m_Gui.selections[0].drawSelectionAsComposition);
        // The colour comes from the current skin, here a new one whose settings hold the default
        // selection colour.
        EXPECT_EQ(0.5f, m_Gui.selections[0].selectionColor.r);
    }
}

TEST_F(GuiApi, ReleaseScratchEmptiesAllThreeScratchContents)
{
    auto* texture = reinterpret_cast<KorvaEngine_Texture*>(ScriptingWrapperFor(&NewStandIn<ObjectStandIns::Texture2D>()));
    // The scratch calls hand out shared instances instead of new contents, so text and image here
    // are the same objects as s_Text and s_Image. What a caller leaves in them would stay
    // referenced until the release.
    KorvaEngine_GUIContent* text = KorvaEngine_GUIContent_Scratch_String(ManagedString("label"), nullptr);
    KorvaEngine_GUIContent* image = KorvaEngine_GUIContent_Scratch_Texture(texture, nullptr);
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIContent_StaticFields>(GuiClass("GUIContent"));
    // The third instance, for text with an image, is filled through its fields, so that the
    // release has something to clear in it too.
    statics->s_TextImage->m_Text = ManagedString("both");
    statics->s_TextImage->m_Image = texture;
    EXPECT_EQ("label", Utf8(text->m_Text));
    EXPECT_EQ(texture, image->m_Image);
    KorvaEngine_GUIContent_ReleaseScratch(nullptr);
    for (KorvaEngine_GUIContent* scratch : {statics->s_Text, statics->s_Image, statics->s_TextImage})
        EXPECT_EQ(nullptr, scratch->m_Image);
    EXPECT_EQ(nullptr, statics->s_Text->m_Text);
    EXPECT_EQ(nullptr, statics->s_TextImage->m_Text);
    EXPECT_EQ("", Utf8(statics->s_Image->m_TooltipText));
    // The none content is not a scratch instance, and its strings must still be readable after the
    // release.
    EXPECT_EQ("", Utf8(statics->s_None->m_Text));
    EXPECT_EQ("", Utf8(statics->s_None->m_TooltipText));
}

TEST_F(GuiApi, AStyleStateHandleFreesNothingAFreeStandingStateFreesItsOwn)
{
    KorvaEngine_GUIStyle* style = NewStyle();
    KorvaEngine_GUIStyleState* owned = KorvaEngine_GUIStyle_get_hover(style, nullptr);
    const intptr_t inside = owned->m_NativePtr;
    // This state belongs to the style, and its pointer leads into the middle of the style's
    // record. Freeing it there would corrupt the record, so finalizing must leave both the pointer
    // and the memory alone.
    KorvaEngine_GUIStyleState_Finalize(owned, nullptr);
    EXPECT_EQ(inside, owned->m_NativePtr);
    EXPECT_EQ(reinterpret_cast<intptr_t>(&RecordOf(style).states[1]), inside);

    auto* alone = GuiNew<KorvaEngine_GUIStyleState>("GUIStyleState");
    // Constructed without a style, the state allocates a record of its own and has to free it.
    KorvaEngine_GUIStyleState_ctor_0(alone, nullptr);
    ASSERT_NE(0, alone->m_NativePtr);
    KorvaEngine_GUIStyleState_Finalize(alone, nullptr);
    // The pointer is zeroed along with the release, so the wrapper no longer refers to the freed
    // record.
    EXPECT_EQ(0, alone->m_NativePtr);
}

TEST_F(GuiApi, LoadingRebuildsAllEightStatesAndTheFont)
{
    KorvaEngine_GUIStyle* style = NewStyle();
    // Fetched before loading so that there is a cached handle to replace. Without it the
    // comparison below would have nothing to tell apart.
    KorvaEngine_GUIStyleState* before = KorvaEngine_GUIStyle_get_normal(style, nullptr);
    KorvaEngine_GUIStyle_InternalOnAfterDeserialize(style, nullptr);
    // Listed in record order, normal to focused and then the four "on" states, so that the
    // position in this array is also the expected index into the record's states.
    KorvaEngine_GUIStyleState* states[] = {style->m_Normal,   style->m_Hover,   style->m_Active,   style->m_Focused,
                                           style->m_OnNormal, style->m_OnHover, style->m_OnActive, style->m_OnFocused};
    // Loading makes new handle objects even where one existed. A handle fetched before loading is
    // no longer the one the style returns.
    EXPECT_NE(before, states[0]);
    for (int32_t i = 0; i < 8; ++i)
    {
        ASSERT_NE(nullptr, states[i]) << i;
        EXPECT_EQ(reinterpret_cast<intptr_t>(&RecordOf(style).states[i]), states[i]->m_NativePtr) << i;
    }
    EXPECT_EQ(nullptr, style->m_Font);
}

// ---- Layout ------------------------------------------------------------------------------

struct GuiPlaced
{
    float x;
    float width;
};

// Compares the horizontal placement of the children in order, with exact floats, since placed
// edges are rounded to whole numbers. The size check ends this helper early on a mismatch, before
// the loop could index past the shorter list.
void ExpectPlaced(const std::vector<KorvaEngine_GUILayoutItem*>& items, const std::vector<GuiPlaced>& expected)
{
    ASSERT_EQ(expected.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ(expected[i].x, items[i]->rect.m_XMin) << "child " << i;
        EXPECT_EQ(expected[i].width, items[i]->rect.m_Width) << "child " << i;
    }
}

TEST_F(GuiApi, AnEmptyContainerMeasuresToItsPaddingAndOnlyRecordsItsRectangle)
{
    KorvaEngine_GUIStyle* padded = NewStyle();
    SetOffset(KorvaEngine_GUIStyle_get_padding(padded, nullptr), 2, 3, 4, 5);
    KorvaEngine_GUILayoutContainer* box = Container(true);
    // set_style belongs to the item class that the container extends, hence the cast; the
    // container's padding is read from this style.
    KorvaEngine_GUILayoutItem_set_style(reinterpret_cast<KorvaEngine_GUILayoutItem*>(box), padded, nullptr);
    const int32_t stretchWidth = box->stretchWidth;
    KorvaEngine_GUILayoutContainer_MeasureWidth(box, nullptr);
    KorvaEngine_GUILayoutContainer_MeasureHeight(box, nullptr);
    // With no children the limits are the padding: 2 + 3 = 5 across and 4 + 5 = 9 down, with
    // minimum and maximum equal.
    EXPECT_EQ(5.0f, box->minWidth);
    EXPECT_EQ(5.0f, box->maxWidth);
    EXPECT_EQ(9.0f, box->minHeight);
    EXPECT_EQ(9.0f, box->maxHeight);
    EXPECT_EQ(stretchWidth, box->stretchWidth);
    EXPECT_EQ(100.0f, box->contentMinWidth);
    // The rectangle is stored as given. Neither the maximum width of 5 nor the padding narrows the
    // 30 it is handed.
    KorvaEngine_GUILayoutContainer_PlaceHorizontally(box, 7.0f, 30.0f, nullptr);
    KorvaEngine_GUILayoutContainer_PlaceVertically(box, 8.0f, 40.0f, nullptr);
    EXPECT_EQ(7.0f, box->rect.m_XMin);
    EXPECT_EQ(30.0f, box->rect.m_Width);
    EXPECT_EQ(8.0f, box->rect.m_YMin);
    EXPECT_EQ(40.0f, box->rect.m_Height);
}

TEST_F(GuiApi, ARowSharesItsWidthByLimitsStretchSharesAndRounding)
{
    KorvaEngine_GUIStyle* fixedStyle = NewStyle();
    // A style without stretching keeps the items at share 0 by default, so the shares in the table
    // are the ones that count.
    KorvaEngine_GUIStyle_set_stretchWidth(fixedStyle, false, nullptr);
    struct Row
    {
        // At 60 the row lies halfway between its minimum of 30 and its maximum of 90, so each
        // child gets 10 + 0.5 * 20 = 20. At 150 the maximums leave 60 over: a sole stretcher takes
        // it all, 30 + 60 = 90, while three equal shares take 20 each and reach 50.
        const char* what;
        std::vector<std::pair<float, float>> limits;
        std::vector<int32_t> stretch;
        float width;
        // In the rounding row the unrounded positions run 0, 2.5, 3.5 and round to 0, 2, 4; had
        // the rounded widths been summed, the last child would sit at 3. Below the minimum the
        // children keep their 10 and run past the row's end instead of shrinking.
        std::vector<GuiPlaced> placed;
    } rows[] = {
        {"three of 10 to 30 at 60", {{10, 30}, {10, 30}, {10, 30}}, {0, 0, 0}, 60, {{0, 20}, {20, 20}, {40, 20}}},
        {"only the middle stretches at 150", {{10, 30}, {10, 30}, {10, 30}}, {0, 1, 0}, 150, {{0, 30}, {30, 90}, {120, 30}}},
        {"all stretch at 150", {{10, 30}, {10, 30}, {10, 30}}, {1, 1, 1}, 150, {{0, 50}, {50, 50}, {100, 50}}},
        {"halves round to even, the run keeps them", {{2.5f, 2.5f}, {1, 1}, {1, 1}}, {0, 0, 0}, 4.5f, {{0, 2}, {2, 1}, {4, 1}}},
        {"below the minimum", {{10, 30}, {10, 30}}, {0, 0}, 10, {{0, 10}, {10, 10}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        KorvaEngine_GUILayoutContainer* container = Container(false);
        std::vector<KorvaEngine_GUILayoutItem*> items;
        for (size_t i = 0; i < row.limits.size(); ++i)
        {
            items.push_back(Item(row.limits[i].first, row.limits[i].second, fixedStyle));
            // Set after construction, because the constructor takes the share from the style.
            items.back()->stretchWidth = row.stretch[i];
            Append(container, items.back());
        }
        PlaceRow(container, row.width);
        ExpectPlaced(items, row.placed);
    }
    // Items of the none style claim a share each: a new style stretches.
    KorvaEngine_GUILayoutItem* none = Item(10, 30);
    EXPECT_EQ(1, none->stretchWidth);
    EXPECT_EQ(0, Item(10, 30, fixedStyle)->stretchWidth);
}

TEST_F(GuiApi, MarginsMeetAtTheLargerAndTheOuterOnesPassToTheContainer)
{
    KorvaEngine_GUILayoutContainer* row = Container(false);
    // The facing margins are 4 and 6. They do not add up: the larger, 6, is the gap, so the second
    // child starts at 10 + 6 = 16 and the row needs 10 + 6 + 10 = 26.
    KorvaEngine_GUILayoutItem* left = Item(10, 10, StyleWithMargin(2, 4, 0, 0));
    KorvaEngine_GUILayoutItem* right = Item(10, 10, StyleWithMargin(6, 3, 0, 0));
    left->stretchWidth = right->stretchWidth = 0;
    Append(row, left);
    Append(row, right);
    PlaceRow(row, 26);
    EXPECT_EQ(0.0f, left->rect.m_XMin);
    EXPECT_EQ(16.0f, right->rect.m_XMin);
    // The outermost margins, 2 on the left and 3 on the right, become the row's own margin and are
    // not part of its minimum width, so a parent can merge them with the margins of its
    // neighbours.
    EXPECT_EQ(2, KorvaEngine_RectOffset_get_left(row->ownMargin, nullptr));
    EXPECT_EQ(3, KorvaEngine_RectOffset_get_right(row->ownMargin, nullptr));
    EXPECT_EQ(26.0f, row->minWidth);

    // A column of the none style presents its smallest left margin outward.
    KorvaEngine_GUILayoutContainer* column = Container(true);
    KorvaEngine_GUILayoutItem* three = Item(10, 10, StyleWithMargin(3, 0, 0, 0));
    KorvaEngine_GUILayoutItem* five = Item(10, 10, StyleWithMargin(5, 0, 0, 0));
    Append(column, three);
    Append(column, five);
    KorvaEngine_GUILayoutContainer_MeasureWidth(column, nullptr);
    EXPECT_EQ(3, KorvaEngine_RectOffset_get_left(column->ownMargin, nullptr));
    KorvaEngine_GUILayoutContainer_PlaceHorizontally(column, 20.0f, 30.0f, nullptr);
    // The column's own margin of 3 is already outside its x of 20, so a child moves in by the
    // difference: 20 for the child with margin 3, and 22 for the one with margin 5.
    EXPECT_EQ(20.0f - 3 + 3, three->rect.m_XMin);
    EXPECT_EQ(20.0f - 3 + 5, five->rect.m_XMin);
}

TEST_F(GuiApi, TheWidthPassTestsTheHeightConstraintAndTheOtherWayRound)
{
    const struct
    {
        const char* what;
        // Which limit is fixed decides where a column's side margins go in the width pass. With
        // the height fixed, kind 1, they stay inside and widen the column to 10 + 3 + 3 = 16. With
        // the width fixed, kind 0, they become its own margin and the minimum stays 10.
        int32_t kind;
        int32_t ownLeft;
        float minWidth;
    } rows[] = {
        {"a fixed height keeps the margins as insets", 1, 0, 10 + 3 + 3},
        {"a fixed width passes them outward", 0, 3, 10},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        KorvaEngine_GUILayoutContainer* column = Container(true);
        // Must come before the measuring, which asks whether a constraint was given. The value of
        // 0 is beside the point here; what counts is the kind.
        KorvaEngine_GUILayoutContainer_ApplyConstraints(column, Constraints({Constraint(row.kind, 0.0f)}), nullptr);
        // Zero limits leave the container unlimited.
        column->minWidth = column->maxWidth = column->minHeight = column->maxHeight = 0.0f;
        // The one child has margins of 3 on both sides and a rigid width of 10, so the two
        // outcomes, 16 and 10, are easy to tell apart.
        Append(column, Item(10, 10, StyleWithMargin(3, 3, 0, 0)));
        KorvaEngine_GUILayoutContainer_MeasureWidth(column, nullptr);
        EXPECT_EQ(row.ownLeft, KorvaEngine_RectOffset_get_left(column->ownMargin, nullptr));
        EXPECT_EQ(row.minWidth, column->minWidth);
    }
}

TEST_F(GuiApi, ConstraintsKeepTheLimitsInOrder)
{
    // A constraint moves the opposite limit when the two would cross. MaxWidth 10 pulls a minimum
    // of 20 down to 10, and MinWidth 30 lifts a maximum of 10 to 30. Fixed and maximum widths also
    // end stretching; the other rows keep the share of 1 from the none style.
    const struct
    {
        const char* what;
        float minWidth;
        float maxWidth;
        std::vector<std::pair<int32_t, float>> constraints;
        float expectedMin;
        float expectedMax;
        int32_t stretch;
    } rows[] = {
        {"MaxWidth below the minimum lowers it", 20, 40, {{3, 10}}, 10, 10, 0},
        {"MinWidth above the maximum raises it", 5, 10, {{2, 30}}, 30, 30, 1},
        {"FixedWidth sets both and stops stretching", 5, 10, {{0, 12}}, 12, 12, 0},
        {"a maximum below the minimum is raised at the end", 20, 5, {}, 20, 20, 1},
        {"reserved kinds change nothing", 5, 10, {{8, 99}, {12, 99}}, 5, 10, 1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        KorvaEngine_GUILayoutItem* item = Item(row.minWidth, row.maxWidth);
        std::vector<KorvaEngine_GUILayoutConstraint*> made;
        // Sized to the row, so the row without constraints passes an empty array and not null. It
        // still gets the final correction that lifts a maximum of 5 to the minimum of 20.
        TarvicArray* array = tarvic::vm::Array::New(GuiClass("GUILayoutConstraint"), int32_t(row.constraints.size()));
        for (size_t i = 0; i < row.constraints.size(); ++i)
            *reinterpret_cast<KorvaEngine_GUILayoutConstraint**>(tarvic::vm::Array::GetElementAddress(array, sizeof(void*), uint32_t(i))) =
                Constraint(row.constraints[i].first, row.constraints[i].second);
        KorvaEngine_GUILayoutItem_ApplyConstraints(item, array, nullptr);
        EXPECT_EQ(row.expectedMin, item->minWidth);
        EXPECT_EQ(row.expectedMax, item->maxWidth);
        EXPECT_EQ(row.stretch, item->stretchWidth);
    }
    KorvaEngine_GUILayoutContainer* container = Container(false);
    KorvaEngine_GUILayoutContainer_ApplyConstraints(container, Constraints({IntConstraint(13, 4)}), nullptr);
    // The gap is given as an integer and kept as a float.
    EXPECT_EQ(4.0f, container->itemGap);
    // A null array changes nothing; a float where an integer belongs is refused.
    KorvaEngine_GUILayoutContainer_ApplyConstraints(container, nullptr, nullptr);
    EXPECT_EQ(4.0f, container->itemGap);
    EXPECT_EQ(
        "InvalidCastException",
        RaisedBy([&] { KorvaEngine_GUILayoutContainer_ApplyConstraints(container, Constraints({Constraint(13, 4)}), nullptr); }).className);
}

TEST_F(GuiApi, AFixedWidthOverridesTheWidthPassAndAScrollContainerShowsItsBar)
{
    KorvaEngine_GUIStyle* fixed = NewStyle();
    KorvaEngine_GUIStyle_set_fixedWidth(fixed, 44.0f, nullptr);
    KorvaEngine_GUILayoutContainer* box = Container(false);
    KorvaEngine_GUILayoutItem_set_style(reinterpret_cast<KorvaEngine_GUILayoutItem*>(box), fixed, nullptr);
    Append(box, Item(100, 200));
    KorvaEngine_GUILayoutContainer_MeasureWidth(box, nullptr);
    // The child asks for 100 to 200, yet the style's fixed width of 44 sets both limits and stops
    // stretching. The child is measured but has no say in the result.
    EXPECT_EQ(44.0f, box->minWidth);
    EXPECT_EQ(44.0f, box->maxWidth);
    EXPECT_EQ(0, box->stretchWidth);

    auto* scroll = GuiNew<KorvaEngine_GUILayoutScrollContainer>("GUILayoutScrollContainer");
    KorvaEngine_GUILayoutScrollContainer_ctor(scroll, nullptr);
    scroll->vertical = false;
    // The bar styles have to be set before measuring and placing; the none style stands in for
    // real scrollbars here.
    KorvaEngine_GUIStyle* none = KorvaEngine_GUIStyle_get_none(nullptr);
    scroll->horizontalBarStyle = none;
    scroll->verticalBarStyle = none;
    KorvaEngine_GUIStyle* rigid = NewStyle();
    KorvaEngine_GUIStyle_set_stretchWidth(rigid, false, nullptr);
    KorvaEngine_GUILayoutItem* content = Item(400, 400, rigid);
    Append(reinterpret_cast<KorvaEngine_GUILayoutContainer*>(scroll), content);
    KorvaEngine_GUILayoutScrollContainer_MeasureWidth(scroll, nullptr);
    // A scroll container may be smaller than its content: its minimum falls to 32, while the 400
    // the content needs is kept in naturalMinWidth for the placing step.
    EXPECT_EQ(32.0f, scroll->minWidth);
    EXPECT_EQ(400.0f, scroll->naturalMinWidth);
    KorvaEngine_GUILayoutScrollContainer_PlaceHorizontally(scroll, 0.0f, 300.0f, nullptr);
    // Given 300 where 400 is needed, the container keeps a rectangle of 300, shows the bar and
    // lays its content out at the full 400. The child is therefore not squeezed, and the hidden
    // 100 can be scrolled to.
    EXPECT_TRUE(scroll->showsHorizontalBar);
    EXPECT_EQ(300.0f, scroll->rect.m_Width);
    EXPECT_EQ(400.0f, scroll->clientWidth);
    EXPECT_EQ(400.0f, content->rect.m_Width);
}

TEST_F(GuiApi, LayoutStatesAreKeptPerIdAndBeginFreshInTheLayoutEvent)
{
    KorvaEngine_GUILayoutState* first = KorvaEngine_GUILayoutUtility_SelectLayoutState(901, false, nullptr);
    // Asking again with the same ID returns the same object, so a layout survives from one event
    // to the next. The flag separates windows from other owners: ID 901 with it is a different
    // state.
    EXPECT_EQ(first, KorvaEngine_GUILayoutUtility_SelectLayoutState(901, false, nullptr));
    EXPECT_NE(first, KorvaEngine_GUILayoutUtility_SelectLayoutState(901, true, nullptr));
    KorvaEngine_GUILayoutState* current = LayoutStatics()->currentState;

    SetEventType(8);
    KorvaEngine_GUILayoutContainer* oldRoot = first->root;
    KorvaEngine_GUILayoutUtility_BeginLayout(901, nullptr);
    // The layout event throws the old tree away and starts a new root. The stored state and the
    // current one must share that root, or the items added now would not be found by the events
    // that follow.
    EXPECT_NE(oldRoot, first->root);
    EXPECT_EQ(first->root, current->root);
    EXPECT_EQ(first->windowsRoot, current->windowsRoot);
    // Just the root is on the stack at the start of a layout; containers opened later are pushed
    // above it.
    EXPECT_EQ(1, KorvaEngine_GUILayoutUtility_SelectLayoutState(901, false, nullptr)->containerStack->size);

    // Another event replays the tree of the last layout event.
    SetEventType(7);
    KorvaEngine_GUILayoutContainer* built = first->root;
    // Selecting another state moves the current one away from 901. The check after the next call
    // therefore shows that BeginLayout brings the tree back, not that it was never changed.
    KorvaEngine_GUILayoutUtility_SelectLayoutState(902, false, nullptr);
    KorvaEngine_GUILayoutUtility_BeginLayout(901, nullptr);
    EXPECT_EQ(built, current->root);

    // Without a current event the state is made first, then it raises.
    SetCurrentEvent(nullptr);
    EXPECT_EQ("NullReferenceException", RaisedBy([] { KorvaEngine_GUILayoutUtility_BeginLayout(903, nullptr); }).className);
    SetCurrentEvent(m_Event);
    SetEventType(7);
    KorvaEngine_GUILayoutState* made = KorvaEngine_GUILayoutUtility_SelectLayoutState(903, false, nullptr);
    KorvaEngine_GUILayoutUtility_BeginLayout(903, nullptr);
    EXPECT_EQ(made->root, current->root);
}

TEST_F(GuiApi, TheRootTakesTheScreenInPointsAndWindowsTheirStoredRectangles)
{
    m_Gui.state.pixelsPerPoint = 2.0f;
    SetEventType(8);
    KorvaEngine_GUILayoutUtility_BeginLayout(910, nullptr);
    KorvaEngine_GUILayoutState* current = LayoutStatics()->currentState;
    // A maximum of 10000 keeps the content from limiting the root, so the root's width is decided
    // by the screen.
    KorvaEngine_GUILayoutItem* wide = Item(10, 10000);
    Append(current->root, wide);
    KorvaEngine_GUILayoutContainer* window = Container(true);
    // The window is found through the windows root, and its ID is what GetWindowRect and
    // MoveWindow receive.
    window->windowRoot = true;
    window->windowId = 5;
    Append(current->windowsRoot, window);
    m_Gui.windowRect = Rectf(3, 4, 50, 60);
    // Screen size is in pixels and layout in points, so at 2 pixels per point a screen 800 wide
    // gives a root 400 wide.
    const float screenWidth = float(KorvaEngine_Screen_get_width(nullptr)) / 2.0f;
    KorvaEngine_GUILayoutUtility_LayoutToScreen(nullptr);
    EXPECT_EQ(screenWidth, current->root->rect.m_Width);
    ASSERT_EQ(1u, m_Gui.moved.size());
    EXPECT_EQ(5, m_Gui.moved[0].first);
    EXPECT_EQ(3.0f, m_Gui.moved[0].second.x);
    // The reading position is back at the start, so the events after layout take the entries from
    // the first one again.
    EXPECT_EQ(0, current->windowsRoot->nextIndex);

    // A windows root holding a plain item raises the cast error.
    Append(current->windowsRoot, Item(1, 1));
    EXPECT_EQ("InvalidCastException", RaisedBy([] { KorvaEngine_GUILayoutUtility_LayoutRoot(nullptr); }).className);
}

// ---- Skins and settings --------------------------------------------------------------------

TEST_F(GuiApi, TheStyleTableIgnoresCaseAndCustomStylesWinOverSlots)
{
    KorvaEngine_GUISkin* skin = NewSkin();
    KorvaEngine_GUIStyle* custom = NewStyle();
    KorvaEngine_GUIStyle_set_name(custom, ManagedString("Button"), nullptr);
    KorvaEngine_GUIStyle* fancy = NewStyle();
    KorvaEngine_GUIStyle_set_name(fancy, ManagedString("Fancy"), nullptr);
    TarvicArray* styles = tarvic::vm::Array::New(GuiClass("GUIStyle"), 3);
    auto** elements = reinterpret_cast<KorvaEngine_GUIStyle**>(tarvic::vm::Array::GetElementAddress(styles, sizeof(void*), 0));
    // A custom style may share a slot's name and then wins the lookup. The null between the two
    // named styles checks that an unset element is skipped and does not end the scan before
    // "Fancy".
    elements[0] = custom;
    elements[1] = nullptr;
    elements[2] = fancy;
    KorvaEngine_GUISkin_set_customStyles(skin, styles, nullptr);

    KorvaEngine_GUIStyle* box = KorvaEngine_GUISkin_get_box(skin, nullptr);
    const struct
    {
        const char* name;
        KorvaEngine_GUIStyle* found;
    } rows[] = {{"BOX", box}, {"box", box}, {"Box", box}, {"button", custom}, {"fANCY", fancy}, {"nope", nullptr}};
    for (const auto& row : rows)
        EXPECT_EQ(row.found, KorvaEngine_GUISkin_TryStyleByName(skin, ManagedString(row.name), nullptr)) << row.name;
    // The custom style hides the slot in lookups by name alone. The button property still returns
    // the slot's own style, and that style keeps its own name.
    EXPECT_NE(custom, KorvaEngine_GUISkin_get_button(skin, nullptr));
    EXPECT_EQ("button", Utf8(KorvaEngine_GUIStyle_get_name(KorvaEngine_GUISkin_get_button(skin, nullptr), nullptr)));
}

TEST_F(GuiApi, AnEnabledNewSkinNamesItsTwentySlotsAndTheMissingStyleIsRed)
{
    KorvaEngine_GUISkin* skin = NewSkin();
    ASSERT_NE(nullptr, skin->m_CustomStyles);
    EXPECT_EQ(1u, tarvic::vm::Array::GetLength(skin->m_CustomStyles));
    // Enabling gives each slot style its name and builds the lookup table. The names are the keys
    // that StyleByName uses, in lower case even where the field is spelled with capitals.
    KorvaEngine_GUISkin_OnEnable(skin, nullptr);
    const struct
    {
        KorvaEngine_GUIStyle* style;
        const char* key;
    } rows[] = {{skin->m_box, "box"},
                {skin->m_button, "button"},
                {skin->m_toggle, "toggle"},
                {skin->m_label, "label"},
                {skin->m_textField, "textfield"},
                {skin->m_textArea, "textarea"},
                {skin->m_window, "window"},
                {skin->m_ScrollView, "scrollview"},
                {skin->m_verticalScrollbarDownButton, "verticalscrollbardownbutton"}};
    for (const auto& row : rows)
    {
        ASSERT_NE(nullptr, row.style) << row.key;
        EXPECT_EQ(row.key, Utf8(KorvaEngine_GUIStyle_get_name(row.style, nullptr)));
    }
    ASSERT_NE(nullptr, skin->m_Styles);
    // The dictionary's count includes entries that were removed and wait for reuse, so the free
    // ones are subtracted to get the number in use. It equals the 20 slots: the one element of the
    // custom array adds nothing.
    EXPECT_EQ(20, skin->m_Styles->count - skin->m_Styles->freeCount);
    KorvaEngine_GUIStyle* missing = KorvaEngine_GUISkin_get_error(nullptr);
    EXPECT_TRUE(KorvaEngine_GUIStyle_get_stretchHeight(missing, nullptr));
    EXPECT_EQ(1.0f, RecordOf(missing).states[0].textColor.r);
    EXPECT_EQ(0.0f, RecordOf(missing).states[0].textColor.g);
}

TEST_F(GuiApi, FlashSpeedAndFontFollowTheSettingsAndTheActiveSkin)
{
    KorvaEngine_GUISkin* skin = NewSkin();
    KorvaEngine_GUISettings* settings = KorvaEngine_GUISkin_get_settings(skin, nullptr);
    // A negative speed means that none was chosen and reads as 2. Zero is a real setting, no
    // blinking, and must come through unchanged.
    for (const auto& [stored, read] : {std::pair{-1.0f, 2.0f}, {0.0f, 0.0f}, {0.75f, 0.75f}})
    {
        settings->m_CursorFlashSpeed = stored;
        EXPECT_EQ(read, KorvaEngine_GUISettings_get_cursorFlashSpeed(settings, nullptr)) << stored;
    }
    EXPECT_EQ(1.0f, KorvaEngine_GUISettings_get_cursorColor(settings, nullptr).g);
    EXPECT_EQ(0.5f, KorvaEngine_GUISettings_get_selectionColor(settings, nullptr).g);

    auto* font = reinterpret_cast<KorvaEngine_Font*>(ScriptingWrapperFor(&NewStandIn<ObjectStandIns::TextRendering::Font>()));
    KorvaEngine_GUISkin* active = NewSkin();
    KorvaEngine_GUISkin_Activate(active, nullptr);
    // Activating a skin may set the default font by itself, so the record is cleared before the
    // part under test.
    m_Gui.defaultFonts.clear();
    KorvaEngine_GUISkin_set_font(skin, font, nullptr);
    // A font set on a skin that is not active stays with that skin. On the active one it goes
    // straight to the native side as the new default.
    EXPECT_TRUE(m_Gui.defaultFonts.empty());
    KorvaEngine_GUISkin_set_font(active, font, nullptr);
    ASSERT_EQ(1u, m_Gui.defaultFonts.size());
    EXPECT_EQ(NativeOf(font), m_Gui.defaultFonts[0]);
}

TEST_F(GuiApi, AMissingNameWarnsWithStyleSkinAndEventAndADestroyedSkinYieldsNull)
{
    KorvaEngine_GUISkin* skin = NewSkin();
    NativeOf(skin)->SetName("Hud Skin");
    SetEventType(8);
    module_bindings_testing::s_Log.clear();
    // A missing name yields the shared error style and a warning, so drawing code gets a style it
    // can use. TryStyleByName returns null for the same case and leaves the choice to the caller.
    EXPECT_EQ(KorvaEngine_GUISkin_get_error(nullptr), KorvaEngine_GUISkin_StyleByName(skin, ManagedString("Nope"), nullptr));
    ASSERT_EQ(1u, module_bindings_testing::s_Log.size());
    // A reference into the log: the checks that use it must come before the next clear.
    const std::string& warning = module_bindings_testing::s_Log[0].message;
    EXPECT_NE(std::string::npos, warning.find("'Nope'")) << warning;
    EXPECT_NE(std::string::npos, warning.find("'Hud Skin'")) << warning;
    EXPECT_NE(std::string::npos, warning.find("Layout")) << warning;
    EXPECT_EQ(kLogTypeWarning, LogTypeFromMode(module_bindings_testing::s_Log[0].mode));

    SetCurrentEvent(nullptr);
    // The warning names the current event, so without one the lookup fails while building its
    // message.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { KorvaEngine_GUISkin_StyleByName(skin, ManagedString("Nope"), nullptr); }).className);
    SetCurrentEvent(m_Event);

    // Destroys the native half and leaves the managed wrapper. The lookup then answers null and
    // logs an error instead of raising; TearDown finds no object for the ID and skips it.
    DestroyObjectHighLevel(NativeOf(skin));
    module_bindings_testing::s_Log.clear();
    EXPECT_EQ(nullptr, KorvaEngine_GUISkin_TryStyleByName(skin, ManagedString("box"), nullptr));
    ASSERT_EQ(1u, module_bindings_testing::s_Log.size());
    EXPECT_EQ(kLogTypeError, LogTypeFromMode(module_bindings_testing::s_Log[0].mode));
}

// ---- The pass ------------------------------------------------------------------------------------

TEST_F(GuiApi, FitTextureRectsTable)
{
    // The target is 200 by 100, aspect 2. Fit 0 stretches. Fit 1 fills and crops: at aspect 1 it
    // shows 1 / 2 = 0.5 of the height from (1 - 0.5) / 2 = 0.25. Fit 2 keeps the whole image: at
    // aspect 1 it is 100 wide, starting at 50, and at aspect 4 it is 50 high, starting at 25. At
    // aspect 2 the modes agree.
    const struct
    {
        float aspect;
        int32_t fit;
        KorvaEngine_Rect screen;
        KorvaEngine_Rect source;
        bool result;
    } rows[] = {
        {1, 0, {0, 0, 200, 100}, {0, 0, 1, 1}, true},  {1, 1, {0, 0, 200, 100}, {0, 0.25f, 1, 0.5f}, true},
        {1, 2, {50, 0, 100, 100}, {0, 0, 1, 1}, true}, {4, 1, {0, 0, 200, 100}, {0.25f, 0, 0.5f, 1}, true},
        {4, 2, {0, 25, 200, 50}, {0, 0, 1, 1}, true},  {2, 1, {0, 0, 200, 100}, {0, 0, 1, 1}, true},
        {2, 2, {0, 0, 200, 100}, {0, 0, 1, 1}, true},  {2, 7, {9, 9, 9, 9}, {9, 9, 9, 9}, false},
    };
    for (const auto& row : rows)
    {
        // Filled with 9 to show whether the function wrote them. For the unknown fit 7 it returns
        // false and must leave both untouched.
        KorvaEngine_Rect screen{9, 9, 9, 9};
        KorvaEngine_Rect source{9, 9, 9, 9};
        EXPECT_EQ(row.result,
                  KorvaEngine_GUI_FitTextureRects(KorvaEngine_Rect{0, 0, 200, 100}, row.fit, row.aspect, &screen, &source, nullptr));
        const float got[] = {screen.m_XMin, screen.m_YMin, screen.m_Width, screen.m_Height,
                             source.m_XMin, source.m_YMin, source.m_Width, source.m_Height};
        const float want[] = {row.screen.m_XMin, row.screen.m_YMin, row.screen.m_Width, row.screen.m_Height,
                              row.source.m_XMin, row.source.m_YMin, row.source.m_Width, row.source.m_Height};
        for (int32_t i = 0; i < 8; ++i)
            EXPECT_EQ(want[i], got[i]) << "aspect " << row.aspect << " fit " << row.fit << " value " << i;
    }
}

TEST_F(GuiApi, DrawTextureReadsTheImageAspectOnlyInRepaint)
{
    auto* texture = reinterpret_cast<KorvaEngine_Texture*>(ScriptingWrapperFor(&NewStandIn<ObjectStandIns::Texture2D>()));
    m_Textures.width = 256;
    m_Textures.height = 128;
    // An aspect of 0 asks for the image's own, 256 / 128 = 2. In the square of 100 the image
    // becomes 50 high and is centred at y = 25.
    KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit_Boolean_Single(KorvaEngine_Rect{0, 0, 100, 100}, texture, 2, true, 0.0f, nullptr);
    ASSERT_EQ(1u, m_Cameras.drawn.size());
    EXPECT_EQ(25.0f, m_Cameras.drawn[0].screen.y);
    EXPECT_EQ(50.0f, m_Cameras.drawn[0].screen.height);
    EXPECT_EQ(255, m_Cameras.drawn[0].color.a);

    // A zero-high image gives an infinite aspect, passed on as it is.
    m_Textures.height = 0;
    KorvaEngine_GUI_DrawTexture_Rect_Texture_TextureFit_Boolean_Single(KorvaEngine_Rect{0, 0, 100, 100}, texture, 2, true, 0.0f, nullptr);
    ASSERT_EQ(2u, m_Cameras.drawn.size());
    // With an infinite aspect the fitted height shrinks to 0, and centring puts it at the middle,
    // y = 50. The draw is still issued.
    EXPECT_EQ(50.0f, m_Cameras.drawn[1].screen.y);
    EXPECT_EQ(0.0f, m_Cameras.drawn[1].screen.height);

    // A null image warns in repaint; outside repaint nothing happens at all.
    module_bindings_testing::s_Log.clear();
    KorvaEngine_GUI_DrawTexture_Rect_Texture(KorvaEngine_Rect{0, 0, 1, 1}, nullptr, nullptr);
    EXPECT_EQ(1u, module_bindings_testing::s_Log.size());
    SetEventType(8);
    module_bindings_testing::s_Log.clear();
    KorvaEngine_GUI_DrawTexture_Rect_Texture(KorvaEngine_Rect{0, 0, 1, 1}, nullptr, nullptr);
    EXPECT_TRUE(module_bindings_testing::s_Log.empty());
    // Neither call with a null image added a draw to the two from before.
    EXPECT_EQ(2u, m_Cameras.drawn.size());
    m_Gui.state.guiNestingDepth = 0;
    // The event is still of type 8, so the check for an open pass comes before the one for
    // repaint: outside a pass the call raises in any event.
    EXPECT_EQ("ArgumentException",
              RaisedBy([&] { KorvaEngine_GUI_DrawTexture_Rect_Texture(KorvaEngine_Rect{}, texture, nullptr); }).className);
}

TEST_F(GuiApi, ExitRequestsAreRecognisedByTheirExactClassThroughWrappers)
{
    // Makes an exception of the named class without running its constructor and sets the inner one
    // by hand. The namespace picks where the class is looked up: the test fixtures, the engine or
    // the core library.
    auto exception = [](const char* ns, const char* name, System_Exception* inner = nullptr)
    {
        const std::string space = ns;
        TarvicClass* klass = space == "Fixtures.Gui" ? reinterpret_cast<TarvicClass*>(behaviour_testing::FixtureClass(ns, name))
                             : space == "KorvaEngine"
                                 ? GuiClass(name)
                                 : reinterpret_cast<TarvicClass*>(scripting_class_from_name(scripting_get_corlib(), ns, name));
        auto* made = reinterpret_cast<System_Exception*>(tarvic::vm::Object::New(klass));
        made->inner_exception = inner;
        return made;
    };
    System_Exception* exit = exception("KorvaEngine", "GUIPassExitException");
    const struct
    {
        const char* what;
        System_Exception* exception;
        bool request;
    } rows[] = {
        {"the exit itself", exit, true},
        {"wrapped twice",
         exception("System.Reflection", "TargetInvocationException", exception("System.Reflection", "TargetInvocationException", exit)),
         true},
        {"a wrapper without inner", exception("System.Reflection", "TargetInvocationException"), false},
        {"a derived class", exception("Fixtures.Gui", "DerivedExit"), false},
        {"another exception", exception("System", "InvalidOperationException"), false},
        {"null", nullptr, false},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.request, KorvaEngine_GUIUtility_IsExitRequest(row.exception, nullptr)) << row.what;
        // Ending the pass from an exception answers the same question, so a caller can use the
        // result to decide whether the exception is swallowed or passed on.
        EXPECT_EQ(row.request, KorvaEngine_GUIUtility_EndGUIFromException(row.exception, nullptr)) << row.what;
    }
}

TEST_F(GuiApi, BeginAndEndGUIByLayoutMode)
{
    KorvaEngine_GUISkin* defaultSkin = NewSkin();
    m_Gui.defaultSkin = NativeOf(defaultSkin);
    auto* font = reinterpret_cast<KorvaEngine_Font*>(ScriptingWrapperFor(&NewStandIn<ObjectStandIns::TextRendering::Font>()));
    defaultSkin->m_Font = font;
    KorvaEngine_GUILayoutState* current = LayoutStatics()->currentState;

    // Mode 0 selects no layout state; the skin falls back to the default.
    SetEventType(8);
    KorvaEngine_GUILayoutUtility_SelectLayoutState(920, false, nullptr);
    KorvaEngine_GUILayoutContainer* before = current->root;
    m_Gui.defaultFonts.clear();
    // Set so that the check below can see BeginGUI clear it.
    m_Gui.state.changed = 1;
    // The second argument is the owner's ID and the third the layout mode. With mode 0 the owner
    // 921 gets no layout state, so the root of 920 stays current even though this is the layout
    // event.
    KorvaEngine_GUIUtility_BeginGUI(0, 921, 0, nullptr);
    EXPECT_EQ(before, current->root);
    EXPECT_EQ(defaultSkin, KorvaEngine_GUI_get_currentSkin(nullptr));
    // Falling back to the default skin also activates it, which hands its font to the native side
    // as the default.
    EXPECT_EQ(defaultSkin, SkinStatics()->current);
    ASSERT_EQ(1u, m_Gui.defaultFonts.size());
    EXPECT_EQ(NativeOf(font), m_Gui.defaultFonts[0]);
    EXPECT_EQ(0, m_Gui.state.changed);

    // Mode 1 in the layout event begins a fresh root.
    KorvaEngine_GUIUtility_BeginGUI(0, 922, 1, nullptr);
    KorvaEngine_GUILayoutContainer* fresh = current->root;
    EXPECT_NE(before, fresh);

    // Outside the layout event EndGUI runs no layout, yet selects the owner's
    // state and releases the scratch contents.
    SetEventType(7);
    // Moves the current state off the owner's, so that EndGUI has to select it again for the root
    // check to hold.
    KorvaEngine_GUILayoutUtility_SelectLayoutState(923, false, nullptr);
    KorvaEngine_GUIContent* scratch = KorvaEngine_GUIContent_Scratch_String(ManagedString("kept"), nullptr);
    // A width no layout would produce. If EndGUI ran the layout, this would be overwritten.
    fresh->rect.m_Width = -1.0f;
    KorvaEngine_GUIUtility_EndGUI(1, nullptr);
    EXPECT_EQ(fresh, current->root);
    EXPECT_EQ(-1.0f, fresh->rect.m_Width);
    EXPECT_EQ(nullptr, scratch->m_Text);

    // No current event: the failure passes on after the native pass ended.
    SetCurrentEvent(nullptr);
    EXPECT_EQ("NullReferenceException", RaisedBy([] { KorvaEngine_GUIUtility_EndGUI(1, nullptr); }).className);
    SetCurrentEvent(m_Event);
}

TEST_F(GuiApi, AWindowWithForcedSizeGetsItsLimitsOnlyInTheLayoutEvent)
{
    KorvaEngine_GUISkin* skin = NewSkin();
    GuiStatics()->m_CurrentSkin = skin;
    TarvicClass* windows = reinterpret_cast<TarvicClass*>(behaviour_testing::FixtureClass("Fixtures.Gui", "Windows"));
    const TarvicMethodInfo* draw = tarvic::vm::Class::GetMethodFromName(windows, "Draw", 1);
    auto* methodObject = reinterpret_cast<System_Reflection_MethodInfo*>(tarvic::vm::Reflection::GetMethodObject(draw, windows));
    TarvicClass* functionClass = nullptr;
    // Nested types are filled in on demand, so they are set up before the walk. The iterator
    // starts as null and is advanced by the call until no class is left.
    tarvic::vm::Class::SetupNestedTypes(GuiClass("GUI"));
    void* iterator = nullptr;
    while (TarvicClass* nested = tarvic::vm::Class::GetNestedTypes(GuiClass("GUI"), &iterator))
    {
        if (std::string(scripting_class_get_name(reinterpret_cast<ScriptingClassPtr>(nested))) == "WindowFunction")
            functionClass = nested;
    }
    ASSERT_NE(nullptr, functionClass);
    // Binds the fixture's static method as a script would, through the reflection method object.
    // The delegate must be of the nested WindowFunction class, which is why that class was
    // searched for above.
    auto* function = reinterpret_cast<KorvaEngine_GUI_WindowFunction*>(KorvaEngine_DelegateFactory_CreateDelegate_Type_MethodInfo(
        reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(functionClass))), methodObject,
        nullptr));
    KorvaEngine_GUIStyle* style = NewStyle();
    // Differs from the forced width of 120, so the journal shows which of the two the window's
    // root was given.
    KorvaEngine_GUIStyle_set_fixedWidth(style, 7.0f, nullptr);

    // Empties the journal, so the text compared later holds the two calls below and nothing from
    // before.
    behaviour_testing::TakeJournal();
    SetEventType(8);
    // Window ID 3 with forced size 120 by 80. In the layout event the root gets these as both
    // minimum and maximum, which the fixture's method writes to the journal after the ID as 120
    // 120 80 80.
    KorvaEngine_GUI_CallWindowDelegate(function, 3, skin, 1, 120.0f, 80.0f, style, nullptr);
    SetEventType(7);
    KorvaEngine_GUI_CallWindowDelegate(function, 3, skin, 1, 120.0f, 80.0f, style, nullptr);
    // The repaint replays the root that the layout event measured: empty, so
    // its limits are its padding's.
    EXPECT_EQ("window 3 120 120 80 80\nwindow 3 0 0 0 0\n", behaviour_testing::TakeJournal());
    // Outside the layout event the style is not given to the window's root.
    KorvaEngine_GUILayoutState* state = KorvaEngine_GUILayoutUtility_SelectLayoutState(3, true, nullptr);
    EXPECT_EQ(style, state->root->m_Style);
    EXPECT_EQ(skin, KorvaEngine_GUI_get_currentSkin(nullptr));
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { KorvaEngine_GUI_CallWindowDelegate(nullptr, 3, skin, 0, 0, 0, style, nullptr); }).className);
}

TEST_F(GuiApi, TheTargetMaskComesFromTheOnGUIAttribute)
{
    auto typeOf = [](const char* name)
    {
        return reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(
            tarvic::vm::Class::GetType(reinterpret_cast<TarvicClass*>(behaviour_testing::FixtureClass("Fixtures.Gui", name)))));
    };
    // The value is the one given to the attribute on the named method. A method without the
    // attribute and a type without the method both give -1, so a caller cannot tell these two
    // apart.
    EXPECT_EQ(5, KorvaEngine_GUITargetAttribute_GetGUITargetAttrValue(typeOf("Targeted"), ManagedString("OnGUI"), nullptr));
    EXPECT_EQ(-1, KorvaEngine_GUITargetAttribute_GetGUITargetAttrValue(typeOf("Untargeted"), ManagedString("OnGUI"), nullptr));
    EXPECT_EQ(-1, KorvaEngine_GUITargetAttribute_GetGUITargetAttrValue(typeOf("Targeted"), ManagedString("Missing"), nullptr));
}
} // namespace
