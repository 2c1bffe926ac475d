/*
 * Checks the immediate-mode GUI runtime through its C++ entry points: state set-up, the module's
 * life cycle, clipping, style layout and drawing, windows, and event and Tab dispatch. The
 * fixtures build on each other: the base one creates the display states, while the style and
 * window ones add a recording camera service or a window list with a recording callback. Tests
 * write an event's type and mouse position straight into display 0's state, call one step, then
 * read back the state, the captured log or the recorded calls. The display states, the display
 * stack and the installed services and callbacks are process-wide, so each test must put back what
 * it changed before the next one runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Geometry/Viewport.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/Utilities/UTF16String.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

namespace
{
// The comma expression yields true after the install call, so initialising this constant is what
// runs the set-up, before the test bodies start.
const bool s_ImguiObjectModel = (InstallObjectModelTestEnvironment(), true);

// A display state of the module's own, the event owned as the module's are.
class ImguiStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The states for the whole display range are made, not only display 0's, because the
        // display stack tests switch to display 3 and read its state.
        for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
            CreateGUIState(d);
        state = GetGUIState(0);
        // A shortcut to the event the state starts with. It is not updated when a test gives the
        // state another event.
        event = state->event;
    }
    void TearDown() override
    {
        for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
            DestroyGUIState(d);
        // The shared part goes last, since the display states hold pointers to it.
        DestroyGUISharedState();
    }

    GUIState* state = nullptr;
    InputEvent* event = nullptr;
};

// ---- State and module ---------------------------------------------------------

TEST_F(ImguiStateTest, EventTypesManagedCodeSees)
{
    // Each row gives the two inputs, the stored type and the type reported. Type 0 is reported as
    // 0 with mouseInside at -1 but as 11 with mouseInside at 0, while type 4 ignores the mouse and
    // turns into 11 only when enabled is 0. The disabled rows keep mouseInside at -1, so an 11
    // there can come only from the disabled state. Types 7, 8 and 12 come through even when
    // disabled.
    struct Row
    {
        int32_t enabled;
        int32_t mouseInside;
        int32_t type;
        int32_t seen;
    } rows[] = {
        {1, 0, 0, 11}, {1, -1, 0, 0}, {1, 0, 4, 4},    {1, 0, 16, 11}, {1, 0, 17, 17}, {1, 0, 7, 7},
        {0, -1, 7, 7}, {0, -1, 8, 8}, {0, -1, 12, 12}, {0, -1, 0, 11}, {0, -1, 4, 11},
    };
    for (const Row& row : rows)
    {
        state->enabled = row.enabled;
        state->clip.mouseInside = row.mouseInside;
        event->type = row.type;
        EXPECT_EQ(row.seen, GetEventTypeForGUI(*state, *event)) << row.enabled << " " << row.type;
        // The answer is computed, not stored: the event keeps its real type, so a later call with
        // other clip or enabled values can report something else.
        EXPECT_EQ(row.type, event->type);
    }
}

TEST_F(ImguiStateTest, ANewCallStartsAtDepthOneWithTheOwnerReset)
{
    GUIOwnerState owner;
    // The owner and the state start with values that differ from the expected ones, so the checks
    // pass only if BeginEvent writes these fields itself.
    owner.firstFocusable = 5;
    owner.holdsFocus = true;
    state->depth = -7;
    state->enabled = 0;
    state->color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    guistate::BeginEvent(*state, owner);
    EXPECT_EQ(1, state->depth);
    EXPECT_EQ(1, state->enabled);
    EXPECT_EQ(1.0f, state->color.a);
    EXPECT_EQ(-1, owner.firstFocusable);
    EXPECT_FALSE(owner.holdsFocus);
    EXPECT_EQ(1, state->guiNestingDepth);
    // A tooltip set during the call lasts only until EndEvent, which also detaches the owner and
    // brings the nesting depth back from 1 to 0.
    guistate::SetMouseTooltipText(*state, UTF16String("tip"));
    ASSERT_NE(nullptr, state->mouseTooltip);
    guistate::EndEvent(*state);
    EXPECT_EQ(nullptr, state->mouseTooltip);
    EXPECT_EQ(nullptr, state->ownerState);
    EXPECT_EQ(0, state->guiNestingDepth);
}

TEST_F(ImguiStateTest, SwitchingFromTheOwnedEventFreesItOnce)
{
    ASSERT_TRUE(state->ownsEvent);
    InputEvent first(0);
    InputEvent second(0);
    // From here on the state borrows a stack object, so ownsEvent has to be false: a later switch
    // or the tear-down must not free it. The fixture's event pointer must not be used after this
    // switch.
    guistate::SetCurrentEvent(*state, first);
    EXPECT_EQ(&first, state->event);
    EXPECT_FALSE(state->ownsEvent);
    // Setting the same event again and then another covers the switches that start from a borrowed
    // event, where there is nothing to free.
    guistate::SetCurrentEvent(*state, first);
    guistate::SetCurrentEvent(*state, second);
    EXPECT_EQ(&second, state->event);
    // Nothing owned is left for the tear-down to free.
}

TEST_F(ImguiStateTest, TheDisplayStackHoldsOneHundredAndTwentyEightDisplays)
{
    LogCapture capture;
    EXPECT_EQ(state, GetCurrentGUIState());
    // Display 0 is current with an empty stack, so the full count of pushes fits. The next one
    // must return false, log once and leave display 3 current instead of 4.
    for (int32_t i = 0; i < kGUIDisplayStackSize; ++i)
        ASSERT_TRUE(PushGUIDisplay(3));
    EXPECT_EQ(GetGUIState(3), GetCurrentGUIState());
    EXPECT_FALSE(PushGUIDisplay(4));
    EXPECT_EQ(1, LogCapture::Count("GUI display stack overflow"));
    EXPECT_EQ(3, GetCurrentGUIDisplay());
    // One pop for each push that succeeded. The refused push took no slot, so popping for it as
    // well would be one too many.
    for (int32_t i = 0; i < kGUIDisplayStackSize; ++i)
        PopGUIDisplay();
    EXPECT_EQ(0, GetCurrentGUIDisplay());
    EXPECT_EQ(0, GetGUIDisplayStackDepth());
}

TEST(ImguiModule, RegistrationCreatesAndCleanUpLeavesNoModuleAndNoStates)
{
    // A plain TEST without the fixture, because here the module itself has to create and destroy
    // the display states.
    ASSERT_TRUE(IsDefaultIMGUIServices());
    RegisterIMGUIModule();
    EXPECT_FALSE(IsDefaultIMGUIServices());
    // Registering only puts the services in place. The callbacks are invoked by hand here,
    // standing in for the player's start and, further down, its shutdown.
    GetModuleCallbacks().initialize.Invoke();
    ASSERT_NE(nullptr, GetIIMGUI());
    for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
        EXPECT_NE(nullptr, GetGUIState(d));
    EXPECT_EQ(&IMGUIEventStep, GetPlayerLoopCallbacks().steps[PlayerLoopSlot::IMGUIInputEvents]);
    EXPECT_EQ(&IMGUIRepaintHook, GetPlayerLoopCallbacks().overlayGUIHook);
    // The displays have separate states but one shared part, which is why hot control and hover
    // permission set for one display hold for the others.
    EXPECT_EQ(GetGUIState(2)->shared, GetGUIState(5)->shared);
    // Without a class or the attribute method the mask is display 0's.
    EXPECT_EQ(1, GetIIMGUI()->GetTargetDisplayMask(nullptr));
    GetModuleCallbacks().cleanup.Invoke();
    EXPECT_EQ(nullptr, GetIIMGUI());
    for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
        EXPECT_EQ(nullptr, GetGUIState(d));
    EXPECT_EQ(nullptr, GetPlayerLoopCallbacks().overlayGUIHook);
    // Cleaning up ends the module but leaves the services registered. This call brings back the
    // defaults, which the first line of the test requires.
    RemoveIMGUIModule();
    EXPECT_TRUE(IsDefaultIMGUIServices());
}

// ---- Clip stack -----------------------------------------------------------------

TEST_F(ImguiStateTest, ClipStackBalanceIsReportedExceptForIgnoredAndUsedEvents)
{
    LogCapture capture;
    for (int32_t type : {0, 7, 8, 11, 12})
    {
        // The capture keeps counting over the rounds, so it is emptied to make each expected
        // number apply to a single type.
        LogCapture::Clear();
        event->type = type;
        guiclip::BeginOnGUI(state->clip, *event);
        Vector2f scroll;
        // Deliberately left without a Pop, so EndOnGUI finds one clip too many. Types 11 and 12
        // stay silent about it, the other three log once.
        guiclip::Push(state->clip, *event, Rectf{0, 0, 10, 10}, scroll, Vector2f(), false);
        guiclip::EndOnGUI(state->clip, *event);
        const int expected = (type == 11 || type == 12) ? 0 : 1;
        EXPECT_EQ(expected, LogCapture::Count("You are pushing more GUIClips than you are popping")) << type;
    }
}

TEST_F(ImguiStateTest, PoppingTheRootAndAZeroZScaleChangeNothing)
{
    LogCapture capture;
    event->type = 0;
    event->mousePosition = Vector2f(5, 6);
    guiclip::BeginOnGUI(state->clip, *event);
    // BeginOnGUI leaves just the root clip on the stack. Popping it is refused with a message, and
    // the size stays at 1 so later clip calls still have a root.
    guiclip::Pop(state->clip, *event);
    EXPECT_EQ(1, LogCapture::Count("Invalid GUIClip stack popping"));
    EXPECT_EQ(1u, state->clip.stack.size());
    Matrix4x4f flat = Matrix4x4f::identity;
    // A zero on the diagonal makes the matrix singular, so it has no inverse to take the mouse
    // back into GUI space. SetMatrix keeps the previous matrix, and the mouse stays at 5.
    flat.Get(2, 2) = 0.0f;
    guiclip::SetMatrix(state->clip, *event, flat);
    EXPECT_EQ(1, LogCapture::Count("Ignoring invalid matrix assinged to GUI.matrix"));
    EXPECT_EQ(1.0f, state->clip.matrix.Get(2, 2));
    EXPECT_EQ(5.0f, event->mousePosition.x);
}

TEST_F(ImguiStateTest, ClipsCutByTheirParent)
{
    event->type = 0;
    event->mousePosition = Vector2f(5, 5);
    guiclip::BeginOnGUI(state->clip, *event);
    Vector2f scroll;
    guiclip::Push(state->clip, *event, Rectf{0, 0, 100, 100}, scroll, Vector2f(), false);
    // Left of its parent: the cut part becomes scroll, the content stays put.
    Vector2f left;
    guiclip::Push(state->clip, *event, Rectf{-20, 0, 50, 50}, left, Vector2f(), false);
    EXPECT_EQ(0.0f, state->clip.stack.back().physicalRect.x);
    EXPECT_EQ(-20.0f, state->clip.stack.back().scrollOffset.x);
    // The clip is cut to start at 0 and carries a scroll of -20, so the mouse at 5 becomes 5 - 0 +
    // 20 = 25, the same point of the content as if the clip had not been cut.
    EXPECT_EQ(25.0f, event->mousePosition.x);
    // Back to the 100 by 100 parent, so the next rectangle is measured against that one and not
    // against the cut clip.
    guiclip::Pop(state->clip, *event);
    // Fully outside: no size, and the mouse is never inside.
    Vector2f outside;
    guiclip::Push(state->clip, *event, Rectf{200, 200, 10, 10}, outside, Vector2f(), false);
    EXPECT_EQ(0.0f, state->clip.stack.back().physicalRect.width);
    EXPECT_EQ(0.0f, state->clip.stack.back().physicalRect.height);
    EXPECT_EQ(0, state->clip.mouseInside);
}

TEST_F(ImguiStateTest, AScrollWheelKeepsItsDeltaOthersGetClipCoordinates)
{
    for (int32_t type : {6, 3})
    {
        event->type = type;
        event->mousePosition = Vector2f(50, 50);
        event->delta = Vector2f(3, 4);
        guiclip::BeginOnGUI(state->clip, *event);
        Matrix4x4f scale = Matrix4x4f::identity;
        // Doubling x makes the two cases differ: a delta of 3 becomes 3 / 2 = 1.5 in clip
        // coordinates, while type 6 has to keep 3 because its delta is a scroll amount, not a
        // distance on screen.
        scale.Get(0, 0) = 2.0f;
        guiclip::SetMatrix(state->clip, *event, scale);
        Vector2f scroll;
        guiclip::Push(state->clip, *event, Rectf{10, 10, 100, 100}, scroll, Vector2f(), false);
        if (type == 6)
            EXPECT_EQ(3.0f, event->delta.x);
        else
            EXPECT_EQ(1.5f, event->delta.x);
        guiclip::Pop(state->clip, *event);
        guiclip::EndOnGUI(state->clip, *event);
        // After the pop and the end the mouse must read 50 again, with neither the scale nor the
        // clip's offset of 10 left in it.
        EXPECT_EQ(50.0f, event->mousePosition.x);
    }
}

TEST(ImguiClipTexture, IdentityMapsPointsAndZeroExtentsFallOnTheBorder)
{
    Matrix4x4f m;
    ComputeGUIClipTextureMatrix(Rectf{0, 0, 128, 64}, m);
    // 0.0625 is 1/16 and 0.9375 is 15/16. The edges of the rectangle thus land one texel in from
    // the edges of a 16-texel texture, and points beyond them fall on the border.
    EXPECT_FLOAT_EQ(0.0625f, m.Get(0, 3));
    EXPECT_FLOAT_EQ(0.9375f, m.Get(0, 0) * 128.0f + m.Get(0, 3));
    EXPECT_FLOAT_EQ(0.9375f, m.Get(1, 1) * 64.0f + m.Get(1, 3));
    // With a factor of 0 and an offset of 1 the third coordinate is 1 whatever the input depth is.
    EXPECT_EQ(0.0f, m.Get(2, 2));
    EXPECT_EQ(1.0f, m.Get(2, 3));
    // Dividing by the zero width would give an infinite scale, and infinity times x = 0 is NaN.
    // The sample points include 0 and the rectangle's own x of 10 to catch that.
    ComputeGUIClipTextureMatrix(Rectf{10, 0, 0, 64}, m);
    for (float x : {-100.0f, 0.0f, 10.0f, 1e6f})
    {
        const float u = m.Get(0, 0) * x + m.Get(0, 3);
        EXPECT_FALSE(std::isnan(u));
        // Texture coordinate -1 clamps onto the transparent border texel.
        EXPECT_LT(u, 0.0625f);
    }
}

TEST(ImguiClipTexture, TexelsAreZeroOnTheBorderAndFullInside)
{
    // The pixel function reads nothing of the texture.
    alignas(16) unsigned char storage[16] = {};
    Texture2D& texture = *reinterpret_cast<Texture2D*>(storage);
    for (int32_t y = 0; y < 16; ++y)
    {
        for (int32_t x = 0; x < 16; ++x)
        {
            // 7 is neither of the two expected values, so a pixel the function failed to write
            // would be noticed.
            uint8_t texel = 7;
            GUIClipTexturePixel(texture, &texel, x, y, 16, 16);
            const bool border = x == 0 || y == 0 || x == 15 || y == 15;
            EXPECT_EQ(border ? 0 : 255, texel) << x << "," << y;
        }
    }
}

TEST(ImguiGeometry, RectIntersect)
{
    // The overlap runs in x from max(0, 5) = 5 to min(10, 15) = 10, and in y from max(0, -5) = 0
    // to min(10, 5) = 5.
    const Rectf a = RectIntersect(Rectf{0, 0, 10, 10}, Rectf{5, -5, 10, 10});
    EXPECT_EQ(5.0f, a.x);
    EXPECT_EQ(0.0f, a.y);
    EXPECT_EQ(5.0f, a.width);
    EXPECT_EQ(5.0f, a.height);
    // For separate rectangles the same sum gives 10 - 20 = -10, which must come out as a width of
    // 0 and not as a negative size.
    const Rectf none = RectIntersect(Rectf{0, 0, 10, 10}, Rectf{20, 0, 10, 10});
    EXPECT_EQ(0.0f, none.width);
}

// ---- Style layout and measurement -------------------------------------------------

TEST(ImguiStyleLayout, ImageLeftAndAlignments)
{
    const Rectf cr{0, 0, 100, 50};
    // With both an image and a text, the text starts one point to the right of the image's right
    // edge.
    const GUIImageTextLayout left = LayoutImageAndText(cr, Vector2f(10, 10), Vector2f(20, 8), 0, 0, Vector2f());
    EXPECT_EQ(left.imageRect.x + left.imageRect.width + 1.0f, left.textRect.x);
    // Without an image the text alone is aligned by the fifth argument. 4 centres it: (100 - 20) /
    // 2 = 40 and (50 - 10) / 2 = 20.
    const GUIImageTextLayout centred = LayoutImageAndText(cr, Vector2f(), Vector2f(20, 10), 3, 4, Vector2f());
    EXPECT_EQ(40.0f, centred.textRect.x);
    EXPECT_EQ(20.0f, centred.textRect.y);
    // 8 pushes the text to the far corner: 100 - 20 = 80 and 50 - 10 = 40.
    const GUIImageTextLayout lowerRight = LayoutImageAndText(cr, Vector2f(), Vector2f(20, 10), 3, 8, Vector2f());
    EXPECT_EQ(80.0f, lowerRight.textRect.x);
    EXPECT_EQ(40.0f, lowerRight.textRect.y);
    // An alignment outside the known values falls back to the left edge.
    const GUIImageTextLayout unknown = LayoutImageAndText(cr, Vector2f(), Vector2f(20, 10), 3, 12, Vector2f());
    EXPECT_EQ(0.0f, unknown.textRect.x);
}

TEST_F(ImguiStateTest, MeasurementsOfEmptyContentAndFixedSizes)
{
    GUIStyleRecord style;
    style.rectOffsets[2] = RectOffsetRecord{3, 4, 5, 6};
    GUIContent empty;
    // No font in this program: the line height is 0.
    const Vector2f size = GUIStyle::CalcSize(style, *state, empty);
    // Only the offsets remain for empty content: 3 + 4 = 7 across and 5 + 6 = 11 down.
    EXPECT_EQ(7.0f, size.x);
    EXPECT_EQ(11.0f, size.y);
    // A fixed size replaces the measured one and is not added to the offsets, so the width is 30
    // and not 37. It also makes the minimum and maximum width equal.
    style.fixedWidth = 30.0f;
    style.fixedHeight = 12.0f;
    EXPECT_EQ(30.0f, GUIStyle::CalcSize(style, *state, empty).x);
    EXPECT_EQ(12.0f, GUIStyle::CalcSize(style, *state, empty).y);
    EXPECT_EQ(12.0f, GUIStyle::CalcHeight(style, *state, empty, 50.0f));
    float minWidth = 0.0f;
    float maxWidth = 0.0f;
    GUIStyle::CalcMinMaxWidth(style, *state, empty, minWidth, maxWidth);
    EXPECT_EQ(30.0f, minWidth);
    EXPECT_EQ(30.0f, maxWidth);
}

TEST(ImguiContent, ANullManagedContentWarnsAndIsEmpty)
{
    LogCapture capture;
    GUIContent content;
    // A leftover image, so that the 0 below shows the content was cleared and not just left as it
    // was.
    content.image = 4;
    ManagedGUIContentToNative(nullptr, content);
    EXPECT_EQ(1, LogCapture::Count("GUIContent is null. Use GUIContent.none."));
    EXPECT_EQ(0, content.image);
    EXPECT_EQ(0, content.text.GetLength());
}

// ---- Style drawing ------------------------------------------------------------------

// The camera page's GUI quads, recorded.
class RecordingGUICameras : public CameraServices
{
public:
    struct Quad
    {
        Rectf rect;
        Object* texture;
        ColorRGBA32 color;
    };
    // Keeps what would have been drawn. Entries stand in call order, so quads[n] belongs to the
    // n-th draw since the last clear, and a draw that was culled leaves no entry.
    void DrawGUITexture(const Rectf& screenRect, Object* texture, const Rectf&, int32_t, int32_t, int32_t, int32_t, ColorRGBA32 color,
                        Object*, int32_t) override
    {
        quads.push_back({screenRect, texture, color});
    }
    std::vector<Quad> quads;
};

class ImguiStyleTest : public ImguiStateTest
{
protected:
    void SetUp() override
    {
        ImguiStateTest::SetUp();
        SetCameraServices(&cameras);
        // The type is set before the clip stack starts, and the clip is pushed after the matrix,
        // so the tests begin inside a 100 by 100 clip with no scaling.
        event->type = 7;
        guiclip::BeginOnGUI(state->clip, *event);
        guiclip::SetMatrix(state->clip, *event, Matrix4x4f::identity);
        Vector2f scroll;
        guiclip::Push(state->clip, *event, Rectf{0, 0, 100, 100}, scroll, Vector2f(), false);
    }
    void TearDown() override
    {
        // The services must let go of cameras before the fixture, which holds it as a member, is
        // destroyed.
        SetCameraServices(nullptr);
        ImguiStateTest::TearDown();
    }
    // A live object stands for a state's background texture.
    InstanceID Background(const char* name) { return objects.MakeGameObject(name).GetInstanceID(); }

    RecordingGUICameras cameras;
    TestObjects objects;
    GUIStyleRecord style;
    GUIContent content;
};

// Used as indices into the style's states array, so the order here has to match the order of that
// array.
enum ImguiStyleState : int32_t
{
    kTestNormal = 0,
    kTestHover,
    kTestActive,
    kTestFocused,
    kTestOnNormal,
};

TEST_F(ImguiStyleTest, StateSelectionFallsBackToStatesThatExist)
{
    style.states[kTestNormal].background = Background("normal");
    const GUIStyleStateRecord* normal = &style.states[kTestNormal];
    // Hover without a background shows normal.
    EXPECT_EQ(normal, &GUIStyle::SelectStyleState(style, *state, true, false, false, false));
    // Focus without a focused background shows hover's once hover has one.
    style.states[kTestHover].background = Background("hover");
    // The four flags are hover, active, on and focused, in that order. Hover's state is returned
    // here although the hover flag is false.
    EXPECT_EQ(&style.states[kTestHover], &GUIStyle::SelectStyleState(style, *state, false, false, false, true));
    style.states[kTestActive].background = Background("active");
    // Active wins over hover when both flags are set.
    EXPECT_EQ(&style.states[kTestActive], &GUIStyle::SelectStyleState(style, *state, true, true, false, false));
    // On and disabled: onNormal when it exists, else normal.
    state->enabled = 0;
    EXPECT_EQ(normal, &GUIStyle::SelectStyleState(style, *state, true, true, true, false));
    style.states[kTestOnNormal].background = Background("onNormal");
    EXPECT_EQ(&style.states[kTestOnNormal], &GUIStyle::SelectStyleState(style, *state, true, true, true, false));
    // The same call without the on flag: onNormal is used only for a control that is on, even
    // though its background exists now.
    EXPECT_EQ(normal, &GUIStyle::SelectStyleState(style, *state, true, true, false, false));
}

TEST_F(ImguiStyleTest, HoverIsRefusedWhileAWindowIsUnderTheMouseAndDisabledDrawsAtHalfAlpha)
{
    style.states[kTestNormal].background = Background("normal");
    style.states[kTestHover].background = Background("hover");
    Object* hover = Object::IDToPointer(style.states[kTestHover].background);
    // The style code obeys this shared flag over the hover argument. The window dispatch sets it
    // according to whether a window lies under the mouse.
    state->shared->hoverAllowed = false;
    GUIStyle::Draw(style, *state, Rectf{10, 10, 20, 20}, content, true, false, false, false);
    ASSERT_EQ(1u, cameras.quads.size());
    EXPECT_NE(hover, cameras.quads[0].texture);
    state->shared->hoverAllowed = true;
    GUIStyle::Draw(style, *state, Rectf{10, 10, 20, 20}, content, true, false, false, false);
    EXPECT_EQ(hover, cameras.quads[1].texture);
    EXPECT_EQ(255, cameras.quads[1].color.a);
    state->enabled = 0;
    GUIStyle::Draw(style, *state, Rectf{10, 10, 20, 20}, content, false, false, false, false);
    // Half of 255 is 127.5, which is expected to round up to 128.
    EXPECT_EQ(128, cameras.quads[2].color.a);
}

TEST_F(ImguiStyleTest, OnlyControlsAboveOrBelowTheVisibleAreaAreCulled)
{
    style.states[kTestNormal].background = Background("normal");
    // The visible area covers 0 to 100. A control at y = -50 with height 20 ends at -30 and is
    // skipped, and one at y = 150 starts below the area. One at y = 90 is cut at 100 but still
    // drawn, and a control off to the side is drawn too, since only the vertical position is
    // tested.
    const struct
    {
        Rectf rect;
        bool drawn;
    } rows[] = {
        {{10, -50, 20, 20}, false}, {{10, 150, 20, 20}, false}, {{-50, 10, 20, 20}, true},
        {{150, 10, 20, 20}, true},  {{10, 90, 20, 20}, true},
    };
    for (const auto& row : rows)
    {
        cameras.quads.clear();
        GUIStyle::Draw(style, *state, row.rect, content, false, false, false, false);
        EXPECT_EQ(row.drawn ? 1u : 0u, cameras.quads.size()) << row.rect.x << "," << row.rect.y;
    }
    // Positions snap to whole points, fixed sizes replace the given ones, and
    // the overflow widens the background.
    cameras.quads.clear();
    style.fixedWidth = 30.0f;
    style.rectOffsets[3] = RectOffsetRecord{2, 3, 0, 0};
    // x: 10.4 snaps to 10, less the left overflow of 2, gives 8. y: 10.6 snaps to 11. Width: the
    // fixed 30 replaces 20, plus 2 + 3 of overflow, gives 35.
    GUIStyle::Draw(style, *state, Rectf{10.4f, 10.6f, 20, 20}, content, false, false, false, false);
    ASSERT_EQ(1u, cameras.quads.size());
    EXPECT_EQ(8.0f, cameras.quads[0].rect.x);
    EXPECT_EQ(11.0f, cameras.quads[0].rect.y);
    EXPECT_EQ(35.0f, cameras.quads[0].rect.width);
}

TEST_F(ImguiStyleTest, OnlyAControlUnderTheMouseMarksTheMouseAsOverTheGUI)
{
    style.states[kTestNormal].background = Background("normal");
    // The event's absolute mouse, re-expressed in the pushed clip.
    state->clip.absoluteMouse = Vector2f(15, 15);
    // Writing the absolute position alone does not move the mouse the controls see, so it has to
    // be worked out again for the current clip before drawing.
    guiclip::UpdateMouse(state->clip, *event);
    GUIStyle::DrawWithControl(style, *state, Rectf{10, 10, 20, 20}, content, 3, false);
    EXPECT_EQ(1, state->mouseOverGUI);
    // Reset by hand, because the flag is still 1 from the first control and would hide whether the
    // second one, away from the mouse, sets it.
    state->mouseOverGUI = 0;
    GUIStyle::DrawWithControl(style, *state, Rectf{50, 50, 20, 20}, content, 3, false);
    EXPECT_EQ(0, state->mouseOverGUI);
}

// ---- Windows ----------------------------------------------------------------------

std::vector<int32_t> s_WindowCalls;
// Stands in for the call into a window's function and notes the id, so the vector shows both which
// windows were called and in which order.
void RecordWindowCall(GUIWindow& window, GUIState& state)
{
    s_WindowCalls.push_back(window.id);
    if (window.id == 99 && state.event->type == 0)
        state.event->type = 12;
}

class ImguiWindowTest : public ImguiStateTest
{
protected:
    void SetUp() override
    {
        ImguiStateTest::SetUp();
        SetGUIWindowFunctionCall(&RecordWindowCall);
        // The record outlives a single test, so it is emptied before use.
        s_WindowCalls.clear();
        list = KORVA_NEW(GUIWindowList, MemLabel::EditorGui);
        state->windows = list;
        // The windows overlap between 30 and 50. The tests therefore aim at (10, 10) for window 1
        // alone, (70, 70) for window 2 alone and (500, 500) for neither. Window 1 has the lower
        // depth and is in front.
        AddWindow(1, Rectf{0, 0, 50, 50}, 0);
        AddWindow(2, Rectf{30, 30, 50, 50}, 1);
    }
    void TearDown() override
    {
        SetGUIWindowFunctionCall(nullptr);
        ImguiStateTest::TearDown();
    }
    GUIWindow* AddWindow(int32_t id, const Rectf& rect, int32_t depth)
    {
        GUIWindow* window = KORVA_NEW(GUIWindow, MemLabel::EditorGui);
        window->id = id;
        window->rect = rect;
        window->depth = depth;
        window->declared = true;
        // Any non-zero handle marks a function; the recorder stands in for it.
        window->function = 0;
        list->windows.push_back(window);
        return window;
    }
    void Send(int32_t type, const Vector2f& mouse, bool modal = false)
    {
        // Type and position are written again on each call because dispatching can change the
        // event, as when a blocked click becomes type 11.
        event->type = type;
        event->mousePosition = mouse;
        DispatchEventToWindows(*state, true, modal);
    }

    GUIWindowList* list = nullptr;
};

TEST_F(ImguiWindowTest, AClickFocusesAndFrontsTheWindowUnderTheMouse)
{
    Send(0, Vector2f(70, 70));
    EXPECT_EQ(2, list->focusedWindowID);
    // The clicked window moves to index 0 and the depths are renumbered to match the new order, so
    // list order and depth agree.
    EXPECT_EQ(2, list->windows[0]->id);
    EXPECT_EQ(0, list->windows[0]->depth);
    EXPECT_EQ(1, list->windows[1]->depth);
    Send(0, Vector2f(500, 500));
    EXPECT_EQ(-1, list->focusedWindowID);
}

TEST_F(ImguiWindowTest, AnUndeclaredWindowIsGoneAfterLayoutAndTakesFocusWithIt)
{
    list->focusedWindowID = 2;
    Send(8, Vector2f());
    // The layout pass cleared the declared marks, and only window 1 gets its mark back, as if just
    // that one had been declared again. The next call then drops window 2 and resets the focus
    // that pointed to it to -1.
    list->windows[0]->declared = true;
    event->type = 8;
    LayoutOrPaintWindows(*state, false);
    ASSERT_EQ(1u, list->windows.size());
    EXPECT_EQ(1, list->windows[0]->id);
    EXPECT_EQ(-1, list->focusedWindowID);
}

TEST_F(ImguiWindowTest, PaintingRunsBackToFrontAndHoverOnlyUnderTheMouse)
{
    event->type = 7;
    event->mousePosition = Vector2f(10, 10);
    guiclip::BeginOnGUI(state->clip, *event);
    LayoutOrPaintWindows(*state, false);
    guiclip::EndOnGUI(state->clip, *event);
    // Window 2 is behind and painted first, so window 1 ends up on top where they overlap.
    EXPECT_EQ((std::vector<int32_t>{2, 1}), s_WindowCalls);
    // Outside every window, controls outside may hover; over one, they may not.
    Send(7, Vector2f(500, 500));
    EXPECT_TRUE(state->shared->hoverAllowed);
    Send(7, Vector2f(10, 10));
    EXPECT_FALSE(state->shared->hoverAllowed);
}

TEST_F(ImguiWindowTest, AMouseUpWhileAControlHoldsTheMouseGoesToTheFocusedWindow)
{
    for (GUIWindow* window : list->windows)
        window->function = 1;
    list->focusedWindowID = 2;
    // A non-zero hot control means a drag or press is under way. The mouse-up must reach the
    // focused window 2 although the pointer is over window 1, or the control would never see its
    // release.
    state->shared->hotControl = 5;
    Send(1, Vector2f(10, 10));
    EXPECT_EQ((std::vector<int32_t>{2}), s_WindowCalls);
    s_WindowCalls.clear();
    state->shared->hotControl = 0;
    Send(1, Vector2f(10, 10));
    EXPECT_EQ((std::vector<int32_t>{1}), s_WindowCalls);
    // 1 is not a real handle, so it is put back to 0 before the tear-down destroys the states.
    for (GUIWindow* window : list->windows)
        window->function = 0;
}

TEST_F(ImguiWindowTest, AModalWindowBlocksMouseDownsAndTakesKeys)
{
    GUIWindow* modal = KORVA_NEW(GUIWindow, MemLabel::EditorGui);
    modal->id = 7;
    modal->function = 1;
    modal->rect = Rectf{0, 0, 10, 10};
    // The modal window is kept in its own slot and not in the windows list.
    list->modalWindow = modal;
    Send(0, Vector2f(70, 70), true);
    // (70, 70) is outside the modal window but over window 2. The click is turned into type 11 so
    // that window 2 cannot react, and the focus goes to the modal window.
    EXPECT_EQ(11, event->type);
    EXPECT_EQ(7, list->focusedWindowID);
    s_WindowCalls.clear();
    Send(4, Vector2f(70, 70), true);
    EXPECT_EQ((std::vector<int32_t>{7}), s_WindowCalls);
    modal->function = 0;
}

TEST_F(ImguiWindowTest, WindowRectsAndMoves)
{
    EXPECT_EQ(30.0f, GUILayoutUtility::GetWindowRect(*state, 2).x);
    // An unknown id gives an empty rectangle and not an error.
    EXPECT_EQ(0.0f, GUILayoutUtility::GetWindowRect(*state, 9).width);
    GUILayoutUtility::MoveWindow(*state, 2, Rectf{1, 2, 3, 4});
    // Besides storing the rectangle, the move sets a flag on the window.
    EXPECT_TRUE(list->windows[1]->moved);
    EXPECT_EQ(4.0f, GUILayoutUtility::GetWindowRect(*state, 2).height);
}

// ---- Dispatch ---------------------------------------------------------------------

TEST(ImguiDispatch, TabMovesFocusForwardAndBackAcrossOwners)
{
    GUIOwnerState a;
    GUIOwnerState b;
    a.firstFocusable = 10;
    a.lastFocusable = 12;
    b.firstFocusable = 20;
    b.lastFocusable = 22;
    GUIOwnerState* owners[] = {&a, &b};
    // The array order is the Tab order. With no focus held, forward starts at the first owner's
    // first control and backward at the last owner's last.
    EXPECT_EQ(10, PickNextKeyboardControl(owners, 2, true));
    EXPECT_EQ(22, PickNextKeyboardControl(owners, 2, false));
    a.holdsFocus = true;
    EXPECT_EQ(20, PickNextKeyboardControl(owners, 2, true));
    // Owner a has no neighbour set for its focused control and no owner stands before it, so going
    // back wraps round to b's last control, 22.
    EXPECT_EQ(22, PickNextKeyboardControl(owners, 2, false));
    // A neighbour inside the focused owner comes before the move to another owner.
    a.afterFocused = 11;
    a.beforeFocused = 10;
    EXPECT_EQ(11, PickNextKeyboardControl(owners, 2, true));
    EXPECT_EQ(10, PickNextKeyboardControl(owners, 2, false));
    EXPECT_EQ(0, PickNextKeyboardControl(owners, 0, true));
}

TEST_F(ImguiStateTest, WithoutBehavioursNothingIsCalledAndTheMouseIsNotUsed)
{
    CreateIMGUIManager();
    InputEvent click(0);
    click.type = 0;
    GetIMGUIManagerPtr()->DoGUIEvent(click, true);
    // An event nobody handled keeps its type, so the caller can still pass the click on. The
    // display stack is back at 0 as well.
    EXPECT_EQ(0, click.type);
    EXPECT_FALSE(GetIMGUIManagerPtr()->GetMouseUsed());
    EXPECT_EQ(0, GetGUIDisplayStackDepth());
    DestroyIMGUIManager();
}
TEST_F(ImguiStateTest, TheNestedDispatchPastOneHundredAndTwentyEightIsRefused)
{
    LogCapture capture;
    CreateIMGUIManager();
    // With the stack filled by hand, the dispatch finds no slot for its own display and has to
    // give up before touching the event.
    for (int32_t i = 0; i < kGUIDisplayStackSize; ++i)
        ASSERT_TRUE(PushGUIDisplay(0));
    InputEvent click(0);
    click.type = 0;
    GetIMGUIManagerPtr()->DoGUIEvent(click, true);
    EXPECT_EQ(1, LogCapture::Count("GUI display stack overflow"));
    EXPECT_EQ(0, click.type);
    // Nothing was popped for the refused event.
    EXPECT_EQ(kGUIDisplayStackSize, GetGUIDisplayStackDepth());
    // Empties the stack again, since it is not part of the fixture and would stay full for the
    // following tests.
    for (int32_t i = 0; i < kGUIDisplayStackSize; ++i)
        PopGUIDisplay();
    DestroyIMGUIManager();
}
} // namespace
