// The internal-call bodies of the immediate-mode GUI, canvases, canvas
// renderers, rect transforms, fonts, text meshes and the text generator,
// called through the generated stubs the way converted code calls them, over
// a fake of the GUI, canvas and text modules.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "InternalCallBodies.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/ScriptingBindings/Tests/UIBindingsTestSupport.h"
#include "Runtime/UI/RectTransformServices.h"

namespace
{
using module_bindings_testing::ExpectRaises;
using module_bindings_testing::ManagedString;
using module_bindings_testing::RaisedBy;
using module_bindings_testing::Utf8;
using module_bindings_testing::WrapperAs;
using ui_bindings_testing::ElementClassOf;
using ui_bindings_testing::ListSizeOf;
using ui_bindings_testing::ListValues;
using ui_bindings_testing::ListVersionOf;
using ui_bindings_testing::NewList;
using ui_bindings_testing::SetListValues;

// Reads the native record behind a managed style so that a test can look at or alter fields
// without going through the bodies. The pointer from RecordOrNull is dereferenced unchecked, so
// the style must already have a record, from Init or InitCopy, and the reference is good only
// until Cleanup releases that record.
GUIStyleRecord& StyleRecordOf(KorvaEngine_GUIStyle* style)
{
    return *korva::bindings::RecordOrNull<GUIStyleRecord>(style);
}

// A managed style with a record, released when the test ends.
class UIStyleBindingsTest : public ui_bindings_testing::UIBindingsTest
{
protected:
    // Allocates the managed object first, whose record field is null, and then has the Init body
    // attach a record. The style is listed in m_Styles so that TearDown releases the record, and a
    // test must not count on it after that.
    KorvaEngine_GUIStyle* NewStyle()
    {
        auto* style = NewManaged<KorvaEngine_GUIStyle>("GUIStyle");
        KorvaEngine_GUIStyle_Init(style, nullptr);
        m_Styles.push_back(style);
        return style;
    }

    // Builds the second style through InitCopy instead of Init, so its record comes from the
    // copying body itself. The source must have a record, or InitCopy raises and the new style is
    // not listed for release.
    KorvaEngine_GUIStyle* CopyOf(KorvaEngine_GUIStyle* other)
    {
        auto* style = NewManaged<KorvaEngine_GUIStyle>("GUIStyle");
        KorvaEngine_GUIStyle_InitCopy(style, other, nullptr);
        m_Styles.push_back(style);
        return style;
    }

    // Releases the style records while the fake services are still installed and the scripting
    // side is still up, because the base TearDown takes both down. A style that a test has already
    // cleaned up does no harm here, since a release that finds no record does nothing.
    void TearDown() override
    {
        for (KorvaEngine_GUIStyle* style : m_Styles)
            KorvaEngine_GUIStyle_Cleanup(style, nullptr);
        UIBindingsTest::TearDown();
    }

private:
    // Holds what NewStyle and CopyOf made. Objects that a test makes with NewManaged are not
    // listed, so a test that gives one a record calls its Cleanup body itself.
    std::vector<KorvaEngine_GUIStyle*> m_Styles;
};

// ---- GUI styles, states and rect offsets -----------------------------------------

TEST_F(UIStyleBindingsTest, ANewStyleHasTheDefaultsOfItsRecord)
{
    KorvaEngine_GUIStyle* style = NewStyle();
    // Starts at 7 so that the zeros expected below can only come from the getter writing both
    // components; a getter that left its output alone would fail.
    KorvaEngine_Vector2 offset{7.0f, 7.0f};
    KorvaEngine_GUIStyle_INTERNAL_get_contentOffset(style, &offset, nullptr);

    EXPECT_EQ("", Utf8(KorvaEngine_GUIStyle_get_name(style, nullptr)));
    EXPECT_TRUE(KorvaEngine_GUIStyle_get_richText(style, nullptr));
    EXPECT_TRUE(KorvaEngine_GUIStyle_get_stretchWidth(style, nullptr));
    EXPECT_FALSE(KorvaEngine_GUIStyle_get_stretchHeight(style, nullptr));
    EXPECT_FALSE(KorvaEngine_GUIStyle_get_wordWrap(style, nullptr));
    EXPECT_EQ(0, KorvaEngine_GUIStyle_get_fontSize(style, nullptr));
    EXPECT_EQ(0.0f, KorvaEngine_GUIStyle_get_fixedWidth(style, nullptr));
    EXPECT_EQ(0.0f, offset.x);
    EXPECT_EQ(nullptr, KorvaEngine_GUIStyle_GetFontInternal(style, nullptr));

    // A style record holds eight states, numbered 0 to 7. The body hands back a native address as
    // an integer, which the test turns into a reference to the state.
    for (int32_t index = 0; index < 8; ++index)
    {
        SCOPED_TRACE(index);
        intptr_t address = 0;
        KorvaEngine_GUIStyle_INTERNAL_CALL_GetStyleStatePtr(style, index, &address, nullptr);
        const auto& state = *reinterpret_cast<const GUIStyleStateRecord*>(address);
        // Compares addresses, not contents: the pointer must lead into the style's own record,
        // because a managed state object built on it has to change this style and not a copy.
        EXPECT_EQ(&StyleRecordOf(style).states[index], &state);
        EXPECT_EQ(0, state.background);
        EXPECT_EQ(0.0f, state.textColor.r);
        EXPECT_EQ(1.0f, state.textColor.a);
    }
    for (int32_t index = 0; index < 4; ++index)
    {
        SCOPED_TRACE(index);
        intptr_t address = 0;
        KorvaEngine_GUIStyle_INTERNAL_CALL_GetRectOffsetPtr(style, index, &address, nullptr);
        // The address belongs to a native RectOffsetRecord inside the style. The cast to the
        // managed type is undone at each use below, and nothing reads the address as a managed
        // object.
        auto* offsetRecord = reinterpret_cast<KorvaEngine_RectOffset*>(address);
        EXPECT_EQ(&StyleRecordOf(style).rectOffsets[index], reinterpret_cast<RectOffsetRecord*>(offsetRecord));
        EXPECT_EQ(0, reinterpret_cast<RectOffsetRecord*>(offsetRecord)->left);
        EXPECT_EQ(0, reinterpret_cast<RectOffsetRecord*>(offsetRecord)->bottom);
    }

    // Flag setters keep 0 or 1 whatever the managed side passed.
    KorvaEngine_GUIStyle_set_wordWrap(style, true, nullptr);
    EXPECT_EQ(1, StyleRecordOf(style).wordWrap);
}

// Fills a source, copies it, changes the copy and reads the source again. The name, a plain number
// and one element of each nested array are covered, so a copy that shared its string or skipped an
// array would be caught.
TEST_F(UIStyleBindingsTest, ACopyIsIndependentOfItsSource)
{
    KorvaEngine_GUIStyle* source = NewStyle();
    KorvaEngine_GUIStyle_set_name(source, ManagedString("Box"), nullptr);
    KorvaEngine_GUIStyle_set_fontSize(source, 12, nullptr);
    // The nested values are written straight into the record, at a middle index of each array, so
    // that a copy of just the first element would not pass.
    StyleRecordOf(source).states[2].background = 42;
    StyleRecordOf(source).rectOffsets[1].right = 5;

    KorvaEngine_GUIStyle* copy = CopyOf(source);
    EXPECT_EQ("Box", Utf8(KorvaEngine_GUIStyle_get_name(copy, nullptr)));
    EXPECT_EQ(12, KorvaEngine_GUIStyle_get_fontSize(copy, nullptr));
    EXPECT_EQ(42, StyleRecordOf(copy).states[2].background);
    EXPECT_EQ(5, StyleRecordOf(copy).rectOffsets[1].right);

    // From here the copy gets new values in the same four places. The source must still answer
    // Box, 12, 42 and 5, which fails if both wrappers point at one record.
    KorvaEngine_GUIStyle_set_name(copy, ManagedString("Button"), nullptr);
    KorvaEngine_GUIStyle_set_fontSize(copy, 20, nullptr);
    StyleRecordOf(copy).states[2].background = 7;
    StyleRecordOf(copy).rectOffsets[1].right = 9;
    EXPECT_EQ("Box", Utf8(KorvaEngine_GUIStyle_get_name(source, nullptr)));
    EXPECT_EQ(12, KorvaEngine_GUIStyle_get_fontSize(source, nullptr));
    EXPECT_EQ(42, StyleRecordOf(source).states[2].background);
    EXPECT_EQ(5, StyleRecordOf(source).rectOffsets[1].right);

    // A source without a record makes nothing.
    auto* target = NewManaged<KorvaEngine_GUIStyle>("GUIStyle");
    // Neither object gets an Init call, so both record fields are null. They are made with
    // NewManaged and stay out of m_Styles, as there is nothing to release.
    auto* empty = NewManaged<KorvaEngine_GUIStyle>("GUIStyle");
    const auto raised = RaisedBy([&] { KorvaEngine_GUIStyle_InitCopy(target, empty, nullptr); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ("GetRef", raised.message);
    // The raise has to come before a record is attached to the target; otherwise a failed copy
    // would leave a half-made style with a record to release.
    EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<GUIStyleRecord>(target));
}

// Indices outside the record raise before anything is written.
TEST_F(UIStyleBindingsTest, StateAndOffsetIndicesOutsideTheRecordRaiseAndWriteNothing)
{
    KorvaEngine_GUIStyle* style = NewStyle();
    GUIStyleStateRecord sourceState;
    sourceState.background = 99;
    sourceState.textColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    RectOffsetRecord sourceOffset{1, 2, 3, 4};
    const auto stateAddress = reinterpret_cast<intptr_t>(&sourceState);
    const auto offsetAddress = reinterpret_cast<intptr_t>(&sourceOffset);
    // A full copy by value of the record, taken before the bad calls. It must not be a reference,
    // or the comparison at the end would set the record against itself.
    const GUIStyleRecord before = StyleRecordOf(style);
    // A recognisable starting value: the pointer getters must raise without touching their output,
    // so 1234 has to survive all the cases.
    intptr_t out = 1234;

    // The cases sit just outside the ranges: -1 below, and 8 or 4, which equal the counts of
    // states and offsets and so are one past the last index. INT_MIN adds a value far below zero
    // and checks that the message prints it in full.
    const module_bindings_testing::RaiseCase cases[] = {
        {"state pointer -1", [&] { KorvaEngine_GUIStyle_INTERNAL_CALL_GetStyleStatePtr(style, -1, &out, nullptr); }, "ArgumentException",
         "GUIStyle state index -1 is outside 0 to 7"},
        {"state pointer 8", [&] { KorvaEngine_GUIStyle_INTERNAL_CALL_GetStyleStatePtr(style, 8, &out, nullptr); }, "ArgumentException",
         "GUIStyle state index 8 is outside 0 to 7"},
        {"assign state 8", [&] { KorvaEngine_GUIStyle_AssignStyleState(style, 8, stateAddress, nullptr); }, "ArgumentException",
         "GUIStyle state index 8 is outside 0 to 7"},
        {"assign state INT_MIN", [&] { KorvaEngine_GUIStyle_AssignStyleState(style, INT_MIN, stateAddress, nullptr); }, "ArgumentException",
         "GUIStyle state index -2147483648 is outside 0 to 7"},
        {"offset pointer 4", [&] { KorvaEngine_GUIStyle_INTERNAL_CALL_GetRectOffsetPtr(style, 4, &out, nullptr); }, "ArgumentException",
         "GUIStyle rect offset index 4 is outside 0 to 3"},
        {"assign offset -1", [&] { KorvaEngine_GUIStyle_AssignRectOffset(style, -1, offsetAddress, nullptr); }, "ArgumentException",
         "GUIStyle rect offset index -1 is outside 0 to 3"},
        {"assign offset 4", [&] { KorvaEngine_GUIStyle_AssignRectOffset(style, 4, offsetAddress, nullptr); }, "ArgumentException",
         "GUIStyle rect offset index 4 is outside 0 to 3"},
    };
    ExpectRaises(cases);
    EXPECT_EQ(1234, out);
    // Comparing the bytes of the whole array, and not one element, also catches a write that
    // landed in some other state. The next line does the same for the four rect offsets.
    EXPECT_EQ(0, std::memcmp(before.states, StyleRecordOf(style).states, sizeof(before.states)));
    EXPECT_EQ(0, std::memcmp(before.rectOffsets, StyleRecordOf(style).rectOffsets, sizeof(before.rectOffsets)));

    // The last indices in range are written.
    KorvaEngine_GUIStyle_AssignStyleState(style, 7, stateAddress, nullptr);
    KorvaEngine_GUIStyle_AssignRectOffset(style, 3, offsetAddress, nullptr);
    EXPECT_EQ(99, StyleRecordOf(style).states[7].background);
    EXPECT_EQ(0.5f, StyleRecordOf(style).states[7].textColor.g);
    // The source offset was {1, 2, 3, 4} in the order left, right, top, bottom, so bottom is 4.
    // Checking the last field shows that the whole record was assigned.
    EXPECT_EQ(4, StyleRecordOf(style).rectOffsets[3].bottom);
}

// Horizontal is left plus right and vertical is top plus bottom. Managed integers wrap on overflow
// by default, while signed overflow in C++ is undefined, so the bodies need an addition that is
// defined to wrap instead of a plain int32_t sum.
TEST_F(UIStyleBindingsTest, RectOffsetsSumTheirSidesAndWrapLikeManagedIntegers)
{
    struct Case
    {
        int32_t left, right, top, bottom;
        int32_t horizontal, vertical;
    };
    // The second row gives -2 + 5 = 3 and 10 + 1 = 11. The third overflows both ways: INT_MAX + 1
    // wraps to INT_MIN, and INT_MIN + -1 wraps to INT_MAX.
    const Case cases[] = {
        {3, 4, 0, 0, 7, 0},
        {-2, 5, 10, 1, 3, 11},
        {INT_MAX, 1, INT_MIN, -1, INT_MIN, INT_MAX},
    };
    // This rect offset has a record of its own, unlike the four that live inside a style. The test
    // therefore pairs Init with Cleanup by hand, and one object serves all the rows because each
    // row sets all four sides.
    auto* offset = NewManaged<KorvaEngine_RectOffset>("RectOffset");
    KorvaEngine_RectOffset_Init(offset, nullptr);
    EXPECT_EQ(0, KorvaEngine_RectOffset_get_horizontal(offset, nullptr));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.right));
        KorvaEngine_RectOffset_set_left(offset, c.left, nullptr);
        KorvaEngine_RectOffset_set_right(offset, c.right, nullptr);
        KorvaEngine_RectOffset_set_top(offset, c.top, nullptr);
        KorvaEngine_RectOffset_set_bottom(offset, c.bottom, nullptr);
        EXPECT_EQ(c.horizontal, KorvaEngine_RectOffset_get_horizontal(offset, nullptr));
        EXPECT_EQ(c.vertical, KorvaEngine_RectOffset_get_vertical(offset, nullptr));
    }
    KorvaEngine_RectOffset_Cleanup(offset, nullptr);
    // Cleanup has to null the wrapper's record field as well as free the record. The repeated call
    // just below depends on that, since a stale pointer would be freed twice.
    EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<RectOffsetRecord>(offset));
    // A second release finds nothing to free.
    KorvaEngine_RectOffset_Cleanup(offset, nullptr);
}

// Record-backed calls without a record raise "GetRef"; release bodies find
// nothing to do.
TEST_F(UIStyleBindingsTest, RecordBackedCallsWithoutARecordRaiseGetRef)
{
    // These five objects are allocated without their Init bodies, which leaves the record fields
    // null. That is the state of a wrapper whose constructor has not run or whose record has been
    // released.
    auto* style = NewManaged<KorvaEngine_GUIStyle>("GUIStyle");
    auto* state = NewManaged<KorvaEngine_GUIStyleState>("GUIStyleState");
    auto* offset = NewManaged<KorvaEngine_RectOffset>("RectOffset");
    auto* event = NewManaged<KorvaEngine_Event>("Event");
    auto* generator = NewManaged<KorvaEngine_TextGenerator>("TextGenerator");
    KorvaEngine_Color color{};
    KorvaEngine_Rect rect{};
    KorvaEngine_Vector2 vector{};
    // Serves as a valid results list for the generator case, so that the missing record is what
    // raises there and not a null list. Its version is checked afterwards.
    System_Object* list = NewList(0);

    // Each runs once with a wrapper that has no record and once with null.
    const ui_bindings_testing::EitherWrapperCase cases[] = {
        {"GUIStyle.name", [&](bool wrapper) { KorvaEngine_GUIStyle_get_name(wrapper ? style : nullptr, nullptr); }},
        {"GUIStyle.fontSize set", [&](bool wrapper) { KorvaEngine_GUIStyle_set_fontSize(wrapper ? style : nullptr, 3, nullptr); }},
        {"GUIStyle.SetMouseTooltip",
         [&](bool wrapper) { KorvaEngine_GUIStyle_INTERNAL_CALL_SetMouseTooltip(wrapper ? style : nullptr, nullptr, &rect, nullptr); }},
        {"GUIStyleState.textColor",
         [&](bool wrapper) { KorvaEngine_GUIStyleState_INTERNAL_set_textColor(wrapper ? state : nullptr, &color, nullptr); }},
        {"RectOffset.left", [&](bool wrapper) { KorvaEngine_RectOffset_get_left(wrapper ? offset : nullptr, nullptr); }},
        {"Event.rawType", [&](bool wrapper) { KorvaEngine_Event_get_rawType(wrapper ? event : nullptr, nullptr); }},
        {"Event.mousePosition",
         [&](bool wrapper) { KorvaEngine_Event_Internal_GetMousePosition(wrapper ? event : nullptr, &vector, nullptr); }},
        {"Event.PopEvent", [&](bool wrapper) { KorvaEngine_Event_PopEvent(wrapper ? event : nullptr, nullptr); }},
        {"TextGenerator.characterCount",
         [&](bool wrapper) { KorvaEngine_TextGenerator_get_characterCount(wrapper ? generator : nullptr, nullptr); }},
        {"TextGenerator.rectExtents",
         [&](bool wrapper) { KorvaEngine_TextGenerator_INTERNAL_get_rectExtents(wrapper ? generator : nullptr, &rect, nullptr); }},
        {"TextGenerator.GetLinesInternal",
         [&](bool wrapper) { KorvaEngine_TextGenerator_GetLinesInternal(wrapper ? generator : nullptr, list, nullptr); }},
    };
    // The message tells two failures apart: a missing record raises with "GetRef", while a null or
    // destroyed engine object, such as a canvas, raises the same exception class with an empty
    // message.
    ui_bindings_testing::ExpectRaisesForEitherWrapper(cases, "NullReferenceException", "GetRef");
    EXPECT_TRUE(services.log.empty());
    // A version still at 0 shows that GetLinesInternal looked for the record before it wrote to
    // the list.
    EXPECT_EQ(0, ListVersionOf(list));

    // Two of the releases get a wrapper without a record and two get null; all four must return
    // without raising.
    KorvaEngine_GUIStyle_Cleanup(style, nullptr);
    KorvaEngine_GUIStyleState_Cleanup(nullptr, nullptr);
    KorvaEngine_Event_Cleanup(event, nullptr);
    KorvaEngine_TextGenerator_Dispose_cpp(nullptr, nullptr);
}

TEST_F(UIStyleBindingsTest, StyleStatesKeepTheirColourAndFindTheirBackground)
{
    auto& texture = NewLabelled<ObjectStandIns::Texture2D>("brick");
    auto* state = NewManaged<KorvaEngine_GUIStyleState>("GUIStyleState");
    KorvaEngine_GUIStyleState_Init(state, nullptr);
    // A reference to the live record, used to check what the setter stored and to plant a
    // background. It ends with the Cleanup call at the bottom of the test.
    GUIStyleStateRecord& record = *korva::bindings::RecordOrNull<GUIStyleStateRecord>(state);
    EXPECT_EQ(1.0f, record.textColor.a);
    EXPECT_EQ(nullptr, KorvaEngine_GUIStyleState_GetBackgroundInternal(state, nullptr));

    KorvaEngine_Color color{0.1f, 0.2f, 0.3f, 0.4f};
    KorvaEngine_GUIStyleState_INTERNAL_set_textColor(state, &color, nullptr);
    EXPECT_EQ(0.3f, record.textColor.b);
    // The background is kept as an instance ID, not as a pointer. The getters look the object up
    // by that ID and answer its wrapper, and an ID of 0, as above, gives null.
    record.background = texture.GetInstanceID();
    EXPECT_EQ(WrapperAs<KorvaEngine_Texture2D>(texture), KorvaEngine_GUIStyleState_GetBackgroundInternal(state, nullptr));
    EXPECT_EQ(WrapperAs<KorvaEngine_Texture2D>(texture),
              KorvaEngine_GUIStyleState_GetBackgroundInternalFromDeserialization(state, nullptr));
    KorvaEngine_GUIStyleState_Cleanup(state, nullptr);
}

// Follows a font into the style, out again through both getters, and then replaces it with a font
// whose engine object is gone.
TEST_F(UIStyleBindingsTest, StyleFontsAreKeptByIdentifierAndGoneFontsAsNone)
{
    auto& font = NewLabelled<ObjectStandIns::TextRendering::Font>("serif");
    // A managed font whose engine object has been destroyed. It is not a null reference, yet the
    // bodies have to treat it as no font.
    auto* gone = DestroyedWrapper<ObjectStandIns::TextRendering::Font, KorvaEngine_Font>();
    KorvaEngine_GUIStyle* style = NewStyle();

    KorvaEngine_GUIStyle_SetFontInternal(style, WrapperAs<KorvaEngine_Font>(font), nullptr);
    EXPECT_EQ(font.GetInstanceID(), StyleRecordOf(style).font);
    EXPECT_EQ(WrapperAs<KorvaEngine_Font>(font), KorvaEngine_GUIStyle_GetFontInternal(style, nullptr));
    EXPECT_EQ(WrapperAs<KorvaEngine_Font>(font), KorvaEngine_GUIStyle_GetFontInternalDuringLoadingThread(style, nullptr));

    // A gone font does not raise and is not ignored: it overwrites the live font stored above with
    // ID 0, so the getter answers null again.
    KorvaEngine_GUIStyle_SetFontInternal(style, gone, nullptr);
    EXPECT_EQ(0, StyleRecordOf(style).font);
    EXPECT_EQ(nullptr, KorvaEngine_GUIStyle_GetFontInternal(style, nullptr));

    KorvaEngine_GUIStyle_SetDefaultFont(WrapperAs<KorvaEngine_Font>(font), nullptr);
    KorvaEngine_GUIStyle_SetDefaultFont(gone, nullptr);
    EXPECT_EQ((std::vector<std::string>{"SetDefaultFont serif", "SetDefaultFont none"}), services.log);
}

// Drawing and measuring take the style record's address and the content in
// the module's temporary record; the prefix label has a record of its own.
TEST_F(UIStyleBindingsTest, StyledDrawingAndMeasuringReachTheModule)
{
    KorvaEngine_GUIStyle* style = NewStyle();
    KorvaEngine_GUIStyle_set_name(style, ManagedString("Box"), nullptr);
    // The Internal_ drawing and measuring bodies are static on the managed side and take the
    // native record as an integer address. It stays good here because the style is not released
    // before TearDown.
    const auto address = reinterpret_cast<intptr_t>(&StyleRecordOf(style));
    KorvaEngine_Rect position{1.0f, 2.0f, 3.0f, 4.0f};
    KorvaEngine_Color cursor{0.5f, 0.25f, 0.0f, 1.0f};
    KorvaEngine_Vector2 vector{8.0f, 9.0f};

    // Only two of the four flags are set, and pressed is 7 instead of 1. The log line ends in
    // 0101, which shows that a nonzero flag reaches the module as 1 and that the flags not set
    // arrive as 0.
    KorvaEngine_Internal_DrawArguments draw{};
    draw.target = address;
    draw.position = position;
    draw.pressed = 7;
    draw.keyboardFocused = 1;
    KorvaEngine_GUIStyle_Internal_Draw(nullptr, &draw, nullptr);
    // The null argument after the position is the content. The body still passes a content record
    // on, which the log names as temporary, or as native for the prefix label in the next call.
    KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_Draw2(address, &position, nullptr, 31, true, nullptr);
    KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_DrawPrefixLabel(address, &position, nullptr, 32, false, nullptr);
    KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_DrawCursor(address, &position, nullptr, 6, &cursor, nullptr);

    KorvaEngine_Internal_DrawWithTextSelectionArguments selection{};
    selection.target = address;
    selection.position = position;
    selection.selectionStart = 2;
    selection.selectionEnd = 5;
    selection.cursorColor = cursor;
    // The two colours have no component in common that could hide a swap: the 0.25 in the log is
    // the cursor colour's green, and the 0.75 is the selection colour's blue.
    selection.selectionColor = KorvaEngine_Color{0.0f, 0.0f, 0.75f, 1.0f};
    selection.toggled = 1;
    selection.asComposition = 1;
    KorvaEngine_GUIStyle_Internal_DrawWithTextSelection(nullptr, &selection, nullptr);

    // Unlike the drawing calls around it, this one takes the managed style and not an address, so
    // it also has to find the record. The text is expected to be allocated under the UTF-16 string
    // label, which the log line spells out from the enum value.
    KorvaEngine_GUIStyle_INTERNAL_CALL_SetMouseTooltip(style, ManagedString("tip"), &position, nullptr);
    KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(address, &position, nullptr, 3, &vector, nullptr);
    EXPECT_EQ(1.5f, vector.x);
    // Reads the point that the previous call wrote into vector, so the log shows 1.5,2.5 and not
    // the 8,9 that vector began with. Changing the order of these two calls would change the
    // expected line.
    EXPECT_EQ(17, KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(address, &position, nullptr, &vector, nullptr));
    // The results of the measuring calls are numbers that the fake answers with, not real text
    // metrics. What counts is that each body hands them back unchanged, in the right output, with
    // the arguments as logged.
    EXPECT_EQ(4, KorvaEngine_GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(address, ManagedString("hello"), 50.0f, nullptr));
    KorvaEngine_GUIStyle_Internal_CalcSize(address, nullptr, &vector, nullptr);
    EXPECT_EQ(40.0f, vector.y);
    KorvaEngine_Vector2 constraints{100.0f, 200.0f};
    KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints(address, nullptr, &constraints, &vector, nullptr);
    EXPECT_EQ(6.0f, vector.y);
    EXPECT_EQ(12.0f, KorvaEngine_GUIStyle_Internal_CalcHeight(address, nullptr, 80.0f, nullptr));
    float minimum = 0.0f;
    float maximum = 0.0f;
    KorvaEngine_GUIStyle_Internal_CalcMinMaxWidth(address, nullptr, &minimum, &maximum, nullptr);
    EXPECT_EQ(3.0f, minimum);
    EXPECT_EQ(9.0f, maximum);
    EXPECT_EQ(14.0f, KorvaEngine_GUIStyle_Internal_GetLineHeight(address, nullptr));

    // One line for each call above, in call order. The comparison covers the whole list, so an
    // extra call into the module fails the test just as a missing one does.
    const std::vector<std::string> expected = {
        "Draw current Box 1,2,3,4 temporary 0101",
        "DrawWithControl Box 1,2,3,4 temporary 31 1",
        "DrawWithControl Box 1,2,3,4 native 32 0",
        "DrawCursor Box 1,2,3,4 temporary 6 0.5,1",
        "DrawWithTextSelection Box 1,2,3,4 temporary 2-5 0.25 0.75 00101",
        "SetMouseTooltip tip 1,2,3,4 label " + std::to_string(MemLabel::UTF16String),
        "GetCursorPixelPosition Box 1,2,3,4 temporary 3",
        "GetCursorStringIndex Box 1,2,3,4 temporary 1.5,2.5",
        "GetNumCharactersThatFitWithinWidth Box hello 50",
        "CalcSize Box temporary",
        "CalcSizeWithConstraints Box temporary 100,200",
        "CalcHeight Box temporary 80",
        "CalcMinMaxWidth Box temporary",
        "GetLineHeight Box",
    };
    EXPECT_EQ(expected, services.log);
    EXPECT_NE(&services.temporaryContent, services.lastNativeContent);

    // Without a GUI state nothing that needs one is drawn or stored.
    services.log.clear();
    // The log was emptied first, so its being empty at the end speaks for these two calls alone.
    // Both would have added a line with a state present, as the list above shows.
    services.hasGUIState = false;
    KorvaEngine_GUIStyle_Internal_Draw(nullptr, &draw, nullptr);
    KorvaEngine_GUIStyle_INTERNAL_CALL_SetMouseTooltip(style, ManagedString("tip"), &position, nullptr);
    EXPECT_TRUE(services.log.empty());
}

// ---- GUI state, events, copy buffer ---------------------------------------------------

TEST_F(UIStyleBindingsTest, GUIStateCallsReadAndWriteTheCurrentStateAndAnswerNothingWithoutOne)
{
    // The hot control sits in the shared part, reached through a pointer, while keyboard control,
    // pixel density, nesting depth, colour and depth are in the current state itself. Different
    // numbers in each field show up a getter that reads the wrong one.
    GUISharedState shared;
    shared.hotControl = 11;
    services.currentState.shared = &shared;
    services.currentState.keyboardControl = 12;
    services.currentState.pixelsPerPoint = 2.0f;
    services.currentState.guiNestingDepth = 3;
    KorvaEngine_Color color{0.1f, 0.2f, 0.3f, 0.4f};
    KorvaEngine_GUI_INTERNAL_set_color(&color, nullptr);
    KorvaEngine_GUI_set_changed(true, nullptr);
    KorvaEngine_GUI_set_depth(-4, nullptr);
    KorvaEngine_Color read{};
    KorvaEngine_GUI_INTERNAL_get_color(&read, nullptr);
    EXPECT_EQ(0.4f, read.a);
    EXPECT_EQ(1, services.currentState.changed);
    EXPECT_EQ(-4, services.currentState.depth);
    EXPECT_EQ(11, KorvaEngine_GUIUtility_Internal_GetHotControl(nullptr));
    EXPECT_EQ(12, KorvaEngine_GUIUtility_get_keyboardControl(nullptr));
    EXPECT_EQ(2.0f, KorvaEngine_GUIUtility_Internal_GetPixelsPerPoint(nullptr));
    EXPECT_EQ(3, KorvaEngine_GUIUtility_Internal_GetGUIDepth(nullptr));

    services.windowRect = Rectf(5.0f, 6.0f, 7.0f, 8.0f);
    KorvaEngine_Rect window{};
    KorvaEngine_GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect(4, &window, nullptr);
    EXPECT_EQ(7.0f, window.m_Width);
    // Passes on the rectangle just read, so the log has to show 5,6,7,8: all four numbers survive
    // the way out through one body and back in through the other.
    KorvaEngine_GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(4, &window, nullptr);
    EXPECT_EQ((std::vector<std::string>{"GetWindowRect 4", "MoveWindow 4 5,6,7,8"}), services.log);

    services.hasGUIState = false;
    services.log.clear();
    KorvaEngine_GUI_INTERNAL_set_color(&color, nullptr);
    KorvaEngine_GUI_INTERNAL_get_color(&read, nullptr);
    KorvaEngine_GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(4, &window, nullptr);
    // The variable still held an alpha of 0.4 from the earlier read. A zero shows that, without a
    // state, the getter clears its output instead of leaving the old colour in it.
    EXPECT_EQ(0.0f, read.a);
    EXPECT_EQ(0, KorvaEngine_GUIUtility_Internal_GetHotControl(nullptr));
    EXPECT_EQ(0.0f, KorvaEngine_GUIUtility_Internal_GetPixelsPerPoint(nullptr));
    EXPECT_TRUE(services.log.empty());
}

TEST_F(UIStyleBindingsTest, CopyBufferCursorFlashAndDefaultSkin)
{
    KorvaEngine_GUIUtility_set_systemCopyBuffer(ManagedString("copied"), nullptr);
    EXPECT_EQ("copied", Utf8(KorvaEngine_GUIUtility_get_systemCopyBuffer(nullptr)));
    // A null string empties the buffer, replacing the earlier text, and the getter then answers an
    // empty managed string and not null, which managed code could not use without a check.
    KorvaEngine_GUIUtility_set_systemCopyBuffer(nullptr, nullptr);
    System_String* empty = KorvaEngine_GUIUtility_get_systemCopyBuffer(nullptr);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ("", Utf8(empty));

    EXPECT_EQ(2.0f, KorvaEngine_GUISettings_Internal_GetCursorFlashSpeed(nullptr));
    services.cursorFlashOffset = 0.75f;
    EXPECT_EQ(0.75f, KorvaEngine_GUIStyle_Internal_GetCursorFlashOffset(nullptr));

    // The skin's managed instance only when it has one: none is made.
    auto& skin = NewLabelled<::Material>("skin");
    services.defaultSkin = &skin;
    // Has to run before ScriptingWrapperFor below, which gives the skin its managed instance.
    // Until then the body answers null, although the native skin is set.
    EXPECT_EQ(nullptr, KorvaEngine_GUIUtility_Internal_GetDefaultSkin(0, nullptr));
    ScriptingObjectPtr bound = ScriptingWrapperFor(&skin);
    EXPECT_EQ(reinterpret_cast<KorvaEngine_GUISkin*>(bound), KorvaEngine_GUIUtility_Internal_GetDefaultSkin(1, nullptr));

    services.blendMaterial = &skin;
    EXPECT_EQ(reinterpret_cast<KorvaEngine_Material*>(bound), KorvaEngine_GUI_get_blendMaterial(nullptr));
    // The blend material was set and already had a wrapper, while no blit material was ever set,
    // so a mix-up between the two getters would show here.
    EXPECT_EQ(nullptr, KorvaEngine_GUI_get_blitMaterial(nullptr));
}

TEST_F(UIStyleBindingsTest, EventsKeepTheirRecordAndPopFromTheQueue)
{
    // The queue is reached through a global accessor, so events queued earlier could still be in
    // it. Draining it first makes the checks for an empty queue below hold.
    InputEvent drained;
    while (GetGUIEventManager().PopEvent(drained))
    {
    }
    auto* event = NewManaged<KorvaEngine_Event>("Event");
    KorvaEngine_Event_Init(event, 3, nullptr);
    InputEvent& record = *korva::bindings::RecordOrNull<InputEvent>(event);
    EXPECT_EQ(3, record.displayIndex);
    EXPECT_EQ(InputEvent::kIgnore, KorvaEngine_Event_get_rawType(event, nullptr));
    EXPECT_EQ("", Utf8(KorvaEngine_Event_get_commandName(event, nullptr)));

    // The type as GUI code sees it comes through the event's display.
    EXPECT_EQ(InputEvent::kIgnore + 100, KorvaEngine_Event_get_type(event, nullptr));
    KorvaEngine_Event_set_displayIndex(event, 5, nullptr);
    // Takes the address of the native record, not the wrapper, and the module must end up with
    // that very record as its current event. The display lookup in this call uses index 5, set
    // just before.
    KorvaEngine_Event_Internal_SetNativeEvent(reinterpret_cast<intptr_t>(&record), nullptr);
    EXPECT_EQ(&record, services.currentEvent);

    // An empty queue leaves the event as it was.
    record.keyCode = 65;
    EXPECT_FALSE(KorvaEngine_Event_PopEvent(event, nullptr));
    // The key code planted above survives, so a failed pop must not clear or reset the event's
    // record before it knows that there is something to take.
    EXPECT_EQ(65, KorvaEngine_Event_get_keyCode(event, nullptr));
    EXPECT_EQ(InputEvent::kIgnore, record.type);

    // Sets a type, a position, a character and a command name, which read back below through four
    // separate bodies. One event is queued, so the first pop answers true and the one after it
    // false.
    InputEvent queued;
    queued.type = InputEvent::kPointerDown;
    queued.mousePosition = Vector2f(10.0f, 20.0f);
    queued.character = 'x';
    queued.commandName = "Copy";
    GetGUIEventManager().QueueEvent(queued);
    EXPECT_TRUE(KorvaEngine_Event_PopEvent(event, nullptr));
    KorvaEngine_Vector2 mouse{};
    KorvaEngine_Event_Internal_GetMousePosition(event, &mouse, nullptr);
    EXPECT_EQ(InputEvent::kPointerDown, KorvaEngine_Event_get_rawType(event, nullptr));
    EXPECT_EQ(20.0f, mouse.y);
    EXPECT_EQ(u'x', KorvaEngine_Event_get_character(event, nullptr));
    EXPECT_EQ("Copy", Utf8(KorvaEngine_Event_get_commandName(event, nullptr)));
    EXPECT_FALSE(KorvaEngine_Event_PopEvent(event, nullptr));

    // Display 3 was looked up by get_type and display 5 by SetNativeEvent. Reading the raw type
    // and popping events left no line, so neither goes through a GUI state.
    EXPECT_EQ((std::vector<std::string>{"GetGUIState 3", "GetGUIState 5", "SetCurrentEvent display type 11"}), services.log);
    KorvaEngine_Event_Cleanup(event, nullptr);
    EXPECT_EQ(nullptr, korva::bindings::RecordOrNull<InputEvent>(event));
}

// ---- Canvases ----------------------------------------------------------------------

TEST_F(UIStyleBindingsTest, NestedCanvasesAnswerFromTheirRootOrTheNearestOverride)
{
    auto& root = NewLabelled<ObjectStandIns::UI::Canvas>("root");
    auto& middle = NewLabelled<ObjectStandIns::UI::Canvas>("middle");
    auto& leaf = NewLabelled<ObjectStandIns::UI::Canvas>("leaf");
    // Builds the chain leaf, middle, root. The root has no parent, which is what makes it the root
    // canvas, and each canvas has its own sorting order so that an answer tells where it came
    // from.
    services.fields[&middle].parentCanvas = &root;
    services.fields[&leaf].parentCanvas = &middle;
    services.fields[&root].sortingOrder = 3;
    services.fields[&middle].sortingOrder = 9;
    services.fields[&leaf].sortingOrder = -20;
    services.fields[&root].scaleFactor = 2.0f;
    services.fields[&root].referencePixelsPerUnit = 100.0f;
    services.fields[&leaf].scaleFactor = 7.0f;
    auto* leafWrapper = WrapperAs<KorvaEngine_Canvas>(leaf);

    EXPECT_FALSE(KorvaEngine_Canvas_get_isRootCanvas(leafWrapper, nullptr));
    EXPECT_TRUE(KorvaEngine_Canvas_get_isRootCanvas(WrapperAs<KorvaEngine_Canvas>(root), nullptr));
    EXPECT_EQ(WrapperAs<KorvaEngine_Canvas>(root), KorvaEngine_Canvas_get_rootCanvas(leafWrapper, nullptr));
    EXPECT_EQ(WrapperAs<KorvaEngine_Canvas>(root), KorvaEngine_Canvas_get_rootCanvas(WrapperAs<KorvaEngine_Canvas>(root), nullptr));
    // The leaf keeps a scale factor of 7 itself, yet the answer is the root's 2. Pixels per unit
    // are likewise the root's, as the leaf's own value is not asked.
    EXPECT_EQ(2.0f, KorvaEngine_Canvas_get_scaleFactor(leafWrapper, nullptr));
    EXPECT_EQ(100.0f, KorvaEngine_Canvas_get_referencePixelsPerUnit(leafWrapper, nullptr));

    struct Case
    {
        const char* overriding;
        int32_t sortingOrder;
    };
    // The sorting order comes from the first canvas that overrides sorting on the way up from the
    // leaf, and from the root if none does. An override on middle gives 9 and one on leaf gives
    // -20, while one on root gives the same 3 as none.
    const Case cases[] = {{"none", 3}, {"middle", 9}, {"leaf", -20}, {"root", 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.overriding);
        // Sets the flag on the named canvas and clears it on the other two, so no override is left
        // over from the previous row. The name "none" matches no label.
        for (Object* canvas : {static_cast<Object*>(&root), static_cast<Object*>(&middle), static_cast<Object*>(&leaf)})
            services.fields[canvas].overrideSorting = services.Name(canvas) == c.overriding;
        EXPECT_EQ(c.sortingOrder, KorvaEngine_Canvas_get_sortingOrder(leafWrapper, nullptr));
    }
    // The last row left the override on the root, so this reads that canvas's own flag.
    EXPECT_TRUE(KorvaEngine_Canvas_get_overrideSorting(WrapperAs<KorvaEngine_Canvas>(root), nullptr));

    // Setters go to this canvas; the order is kept in 16 bits.
    KorvaEngine_Canvas_set_sortingOrder(leafWrapper, 70000, nullptr);
    // Values outside the range are cut to their low 16 bits and read as signed, without clamping
    // or raising: 70000 - 65536 = 4464, and -32769 + 65536 = 32767.
    KorvaEngine_Canvas_set_sortingOrder(leafWrapper, -32769, nullptr);
    KorvaEngine_Canvas_set_scaleFactor(leafWrapper, 1.5f, nullptr);
    KorvaEngine_Canvas_set_overrideSorting(leafWrapper, true, nullptr);
    KorvaEngine_Canvas_set_sortingLayerID(leafWrapper, 8, nullptr);
    EXPECT_EQ((std::vector<std::string>{"SetSortingOrder leaf 4464", "SetSortingOrder leaf 32767", "SetScaleFactor leaf 1.5",
                                        "SetOverrideSorting leaf 1", "SetSortingLayerID leaf 8"}),
              services.log);
    // The layer ID of 8 set above does not come back, because the setter got no further than the
    // fake's log. The getters are checked against numbers that the fake supplies.
    EXPECT_EQ(77, KorvaEngine_Canvas_get_sortingLayerID(leafWrapper, nullptr));
    EXPECT_EQ(5, KorvaEngine_Canvas_get_renderOrder(leafWrapper, nullptr));
}

TEST_F(UIStyleBindingsTest, CanvasCamerasMaterialsAndGroupsComeFromTheCanvasUI)
{
    auto& canvas = NewLabelled<ObjectStandIns::UI::Canvas>("canvas");
    auto& camera = NewLabelled<::Camera>("camera");
    auto& material = NewLabelled<::Material>("material");
    auto& group = NewLabelled<ObjectStandIns::UI::CanvasGroup>("group");
    auto* canvasWrapper = WrapperAs<KorvaEngine_Canvas>(canvas);

    EXPECT_EQ(nullptr, KorvaEngine_Canvas_get_worldCamera(canvasWrapper, nullptr));
    // The camera is kept by instance ID, like a style's font, so the getter has to find the object
    // and then its wrapper. With no ID set, as in the check above, it answers null.
    services.fields[&canvas].worldCamera = camera.GetInstanceID();
    services.fields[&canvas].renderMode = 2;
    EXPECT_EQ(WrapperAs<KorvaEngine_Camera>(camera), KorvaEngine_Canvas_get_worldCamera(canvasWrapper, nullptr));
    EXPECT_EQ(2, KorvaEngine_Canvas_get_renderMode(canvasWrapper, nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_Canvas_GetDefaultCanvasMaterial(nullptr));
    services.etc1CanvasMaterial = &material;
    EXPECT_EQ(WrapperAs<KorvaEngine_Material>(material), KorvaEngine_Canvas_GetETC1SupportedCanvasMaterial(nullptr));

    auto* groupWrapper = WrapperAs<KorvaEngine_CanvasGroup>(group);
    services.fields[&group].alpha = 0.25f;
    // This field feeds interactable but not ignoreParentGroups, which is expected to be false
    // below. The two getters return the same type, so this is what tells them apart.
    services.fields[&group].flag = true;
    KorvaEngine_CanvasGroup_set_alpha(groupWrapper, 0.5f, nullptr);
    EXPECT_EQ(0.25f, KorvaEngine_CanvasGroup_get_alpha(groupWrapper, nullptr));
    EXPECT_TRUE(KorvaEngine_CanvasGroup_get_interactable(groupWrapper, nullptr));
    EXPECT_FALSE(KorvaEngine_CanvasGroup_get_ignoreParentGroups(groupWrapper, nullptr));
    EXPECT_EQ((std::vector<std::string>{"SetAlpha group 0.5"}), services.log);
}

TEST_F(UIStyleBindingsTest, CanvasRenderersPassTheirObjectsOnAndGoneArgumentsAsNone)
{
    auto& renderer = NewLabelled<ObjectStandIns::UI::CanvasRenderer>("renderer");
    auto& canvas = NewLabelled<ObjectStandIns::UI::Canvas>("canvas");
    auto& material = NewLabelled<::Material>("material");
    auto& texture = NewLabelled<ObjectStandIns::Texture2D>("texture");
    // These two wrappers outlived their engine objects. As arguments they count as none, whereas a
    // gone renderer as the object called on raises, which a later test checks.
    auto* goneMaterial = DestroyedWrapper<::Material, KorvaEngine_Material>();
    auto* goneMesh = DestroyedWrapper<::Mesh, KorvaEngine_Mesh>();
    auto* self = WrapperAs<KorvaEngine_CanvasRenderer>(renderer);

    KorvaEngine_Color color{1.0f, 0.5f, 0.25f, 0.0f};
    KorvaEngine_Rect clip{1.0f, 2.0f, 3.0f, 4.0f};
    KorvaEngine_CanvasRenderer_INTERNAL_CALL_SetColor(self, &color, nullptr);
    KorvaEngine_CanvasRenderer_INTERNAL_CALL_EnableRectClipping(self, &clip, nullptr);
    KorvaEngine_CanvasRenderer_DisableRectClipping(self, nullptr);
    KorvaEngine_CanvasRenderer_set_hasPopInstruction(self, true, nullptr);
    KorvaEngine_CanvasRenderer_set_materialCount(self, 2, nullptr);
    KorvaEngine_CanvasRenderer_SetMaterial_Material_Int32(self, WrapperAs<KorvaEngine_Material>(material), 1, nullptr);
    // Must replace the slot's material with none and still reach the module; skipping the call
    // would leave the slot as it was. The null given to SetPopMaterial below is logged in the same
    // way.
    KorvaEngine_CanvasRenderer_SetMaterial_Material_Int32(self, goneMaterial, 0, nullptr);
    KorvaEngine_CanvasRenderer_set_popMaterialCount(self, 1, nullptr);
    KorvaEngine_CanvasRenderer_SetPopMaterial(self, nullptr, 0, nullptr);
    KorvaEngine_CanvasRenderer_SetTexture(self, WrapperAs<KorvaEngine_Texture>(texture), nullptr);
    KorvaEngine_CanvasRenderer_SetAlphaTexture(self, nullptr, nullptr);
    KorvaEngine_CanvasRenderer_SetMesh(self, goneMesh, nullptr);
    KorvaEngine_CanvasRenderer_set_cull(self, true, nullptr);
    KorvaEngine_CanvasRenderer_Clear(self, nullptr);
    const std::vector<std::string> expected = {
        "SetColor renderer 1,0.5,0.25,0",
        "EnableRectClipping renderer 1,2,3,4",
        "DisableRectClipping renderer",
        "SetHasPopInstruction renderer 1",
        "SetMaterialCount renderer 2",
        "SetMaterial renderer material 1",
        "SetMaterial renderer none 0",
        "SetPopMaterialCount renderer 1",
        "SetPopMaterial renderer none 0",
        "SetTexture renderer texture",
        "SetAlphaTexture renderer none",
        "SetMesh renderer none",
        "SetCull renderer 1",
        "Clear renderer",
    };
    EXPECT_EQ(expected, services.log);

    // The getters read from the fake's fields, so the test plants values there instead of relying
    // on the setter calls above, which were only logged.
    services.fields[&renderer].color = ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f);
    services.fields[&renderer].materialCount = 3;
    services.fields[&renderer].absoluteDepth = 12;
    KorvaEngine_CanvasRenderer_INTERNAL_CALL_GetColor(self, &color, nullptr);
    EXPECT_EQ(0.2f, color.g);
    EXPECT_EQ(3, KorvaEngine_CanvasRenderer_get_materialCount(self, nullptr));
    EXPECT_FALSE(KorvaEngine_CanvasRenderer_get_cull(self, nullptr));

    // Outside any canvas the depth is -1, whatever the renderer keeps.
    EXPECT_EQ(-1, KorvaEngine_CanvasRenderer_get_absoluteDepth(self, nullptr));
    // Only the link to a canvas changes here; the stored depth was 12 all along. The -1 above
    // therefore came from the missing canvas and not from a missing value.
    services.fields[&renderer].canvas = &canvas;
    EXPECT_EQ(12, KorvaEngine_CanvasRenderer_get_absoluteDepth(self, nullptr));

    struct Case
    {
        uint16_t flags;
        bool moved;
    };
    // Four bits count as movement: 0x0001, 0x0002, 0x0004 and 0x0400, together 0x0407. Each is
    // tried alone. 0xFBF8 is the exact opposite, with the other twelve bits set, and must answer
    // false, so a body that only tests for a nonzero value fails.
    const Case cases[] = {{0x0000, false}, {0x0001, true},  {0x0002, true}, {0x0004, true},
                          {0x0400, true},  {0x0008, false}, {0xFBF8, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        services.fields[&renderer].changeFlags = c.flags;
        EXPECT_EQ(c.moved, KorvaEngine_CanvasRenderer_get_hasMoved(self, nullptr));
    }
}

TEST_F(UIStyleBindingsTest, CanvasRectTransformAndTextObjectsThatAreGoneRaiseAnEmptyNullReference)
{
    auto* canvas = DestroyedWrapper<ObjectStandIns::UI::Canvas, KorvaEngine_Canvas>();
    auto* group = DestroyedWrapper<ObjectStandIns::UI::CanvasGroup, KorvaEngine_CanvasGroup>();
    auto* renderer = DestroyedWrapper<ObjectStandIns::UI::CanvasRenderer, KorvaEngine_CanvasRenderer>();
    auto* font = DestroyedWrapper<ObjectStandIns::TextRendering::Font, KorvaEngine_Font>();
    auto* textMesh = DestroyedWrapper<TextRenderingPrivate::TextMesh, KorvaEngine_TextMesh>();
    auto* layer = DestroyedWrapper<::GUILayer, KorvaEngine_GUILayer>();
    UI::RectTransform& doomed = NewRectTransform("doomed");
    // The wrapper has to be taken while the transform is alive. Destroying the game object on the
    // next line destroys its components too, after which doomed must not be used and only the
    // wrapper is left.
    auto* rectTransform = WrapperAs<KorvaEngine_RectTransform>(doomed);
    DestroyObjectHighLevel(&doomed.GetGameObject());
    // These are valid places for the values that the bodies read or write, so the raise comes from
    // the first argument. The null material and null text in the cases are accepted when the
    // object itself is alive, as other tests show.
    KorvaEngine_Color color{};
    KorvaEngine_Vector2 vector{};
    KorvaEngine_Vector3 point{};
    KorvaEngine_Rect rect{};

    // Each runs once with the destroyed wrapper and once with null.
    const ui_bindings_testing::EitherWrapperCase cases[] = {
        {"Canvas.rootCanvas", [&](bool gone) { KorvaEngine_Canvas_get_rootCanvas(gone ? canvas : nullptr, nullptr); }},
        {"Canvas.sortingOrder", [&](bool gone) { KorvaEngine_Canvas_get_sortingOrder(gone ? canvas : nullptr, nullptr); }},
        {"Canvas.scaleFactor set", [&](bool gone) { KorvaEngine_Canvas_set_scaleFactor(gone ? canvas : nullptr, 2.0f, nullptr); }},
        {"CanvasGroup.alpha", [&](bool gone) { KorvaEngine_CanvasGroup_get_alpha(gone ? group : nullptr, nullptr); }},
        {"CanvasRenderer.SetColor",
         [&](bool gone) { KorvaEngine_CanvasRenderer_INTERNAL_CALL_SetColor(gone ? renderer : nullptr, &color, nullptr); }},
        {"CanvasRenderer.SetMaterial",
         [&](bool gone) { KorvaEngine_CanvasRenderer_SetMaterial_Material_Int32(gone ? renderer : nullptr, nullptr, 0, nullptr); }},
        {"CanvasRenderer.absoluteDepth",
         [&](bool gone) { KorvaEngine_CanvasRenderer_get_absoluteDepth(gone ? renderer : nullptr, nullptr); }},
        {"RectTransform.pivot",
         [&](bool gone) { KorvaEngine_RectTransform_INTERNAL_get_pivot(gone ? rectTransform : nullptr, &vector, nullptr); }},
        {"RectTransform.rect",
         [&](bool gone) { KorvaEngine_RectTransform_INTERNAL_get_rect(gone ? rectTransform : nullptr, &rect, nullptr); }},
        {"RectTransform.sizeDelta set",
         [&](bool gone) { KorvaEngine_RectTransform_INTERNAL_set_sizeDelta(gone ? rectTransform : nullptr, &vector, nullptr); }},
        {"Font.dynamic", [&](bool gone) { KorvaEngine_Font_get_dynamic(gone ? font : nullptr, nullptr); }},
        {"Font.HasCharacter", [&](bool gone) { KorvaEngine_Font_HasCharacter(gone ? font : nullptr, u'A', nullptr); }},
        {"TextMesh.text", [&](bool gone) { KorvaEngine_TextMesh_set_text(gone ? textMesh : nullptr, nullptr, nullptr); }},
        {"GUILayer.HitTest", [&](bool gone) { KorvaEngine_GUILayer_INTERNAL_CALL_HitTest(gone ? layer : nullptr, &point, nullptr); }},
    };
    // These classes are engine objects, not record-backed ones, hence the empty message instead of
    // "GetRef".
    ui_bindings_testing::ExpectRaisesForEitherWrapper(cases, "NullReferenceException", "");
    EXPECT_TRUE(services.log.empty());
}

// ---- Vertex streams ----------------------------------------------------------------

UIVertex StreamVertex(float base)
{
    // Puts base into a different slot of each component, so a swapped or shifted list can be seen.
    // For base 4 the position is 4,5,6, normal.z is -4, red is 4, uv0.x is 0.4, uv1.y is 4 and
    // tangent.w is 4.
    UIVertex vertex;
    vertex.position = Vector3f(base, base + 1.0f, base + 2.0f);
    vertex.normal = Vector3f(0.0f, 0.0f, -base);
    // The cast keeps whole numbers from 0 to 255 intact, so base should stay in that range;
    // converting a float outside it to uint8_t is undefined in C++.
    vertex.color = ColorRGBA32(static_cast<uint8_t>(base), 2, 3, 255);
    vertex.uv0 = Vector2f(base / 10.0f, 0.5f);
    vertex.uv1 = Vector2f(0.25f, base);
    vertex.tangent = UIVector4{1.0f, 0.0f, 0.0f, base};
    return vertex;
}

// Compares bytes, which is stricter than comparing floats: 0.0 and -0.0 count as different. That
// suits a round trip, where the values should be copied and not computed anew.
bool SameVertex(const UIVertex& a, const UIVertex& b)
{
    return std::memcmp(&a, &b, sizeof(UIVertex)) == 0;
}

// The seven lists of a stream conversion: vertices, then the components.
struct StreamLists
{
    // All seven begin as empty integer lists, whatever they are going to hold. A body that fills
    // one must therefore give it an items array of the right element class, which the tests check
    // with ElementClassOf.
    System_Object* vertices = NewList(0);
    System_Object* positions = NewList(0);
    System_Object* colors = NewList(0);
    System_Object* uv0 = NewList(0);
    System_Object* uv1 = NewList(0);
    System_Object* normals = NewList(0);
    System_Object* tangents = NewList(0);

    // Leaves out the vertex list, so a loop over this covers exactly the lists that Split writes.
    std::vector<System_Object*> Components() const { return {positions, colors, uv0, uv1, normals, tangents}; }
    void Split() const
    {
        KorvaEngine_CanvasRenderer_SplitUIVertexStreamsInternal(vertices, positions, colors, uv0, uv1, normals, tangents, nullptr);
    }
    // Goes the other way from Split: the component lists are read, the indices choose among them,
    // and the vertex list is overwritten.
    void Create(System_Object* indices) const
    {
        KorvaEngine_CanvasRenderer_CreateUIVertexStreamInternal(vertices, positions, colors, uv0, uv1, normals, tangents, indices, nullptr);
    }
};

TEST_F(UIStyleBindingsTest, SplittingAVertexListFillsEachComponentList)
{
    StreamLists lists;
    SetListValues(lists.vertices, GetTextRenderingScriptingClasses().uiVertex,
                  std::vector<UIVertex>{StreamVertex(4.0f), StreamVertex(8.0f)});
    lists.Split();

    EXPECT_EQ(2, ListSizeOf(lists.positions));
    EXPECT_EQ(8.0f, ListValues<Vector3f>(lists.positions)[1].x);
    EXPECT_EQ(4, ListValues<ColorRGBA32>(lists.colors)[0].r);
    // Taken from the second vertex, built with base 8: 8 / 10 = 0.8. The neighbouring checks
    // alternate between the two vertices, so a body that repeated one of them would fail.
    EXPECT_EQ(0.8f, ListValues<Vector2f>(lists.uv0)[1].x);
    EXPECT_EQ(4.0f, ListValues<Vector2f>(lists.uv1)[0].y);
    EXPECT_EQ(-8.0f, ListValues<Vector3f>(lists.normals)[1].z);
    EXPECT_EQ(8.0f, ListValues<UIVector4>(lists.tangents)[1].w);
    // The names come from the class of the items array itself, not from the list. They show that
    // the integer array was replaced and not merely overwritten with other bytes.
    EXPECT_STREQ("Vector3", ElementClassOf(lists.positions));
    EXPECT_STREQ("Color32", ElementClassOf(lists.colors));
    EXPECT_STREQ("Vector4", ElementClassOf(lists.tangents));
    // A fresh list has version 0, so 1 means a single fill. Managed lists compare this number to
    // notice changes during enumeration, which is why a body that writes the items directly has to
    // raise it.
    for (System_Object* list : lists.Components())
        EXPECT_EQ(1, ListVersionOf(list));

    // An empty vertex list empties every component list and still counts as a change.
    SetListValues(lists.vertices, GetTextRenderingScriptingClasses().uiVertex, std::vector<UIVertex>{});
    lists.Split();
    for (System_Object* list : lists.Components())
    {
        EXPECT_EQ(0, ListSizeOf(list));
        EXPECT_EQ(2, ListVersionOf(list));
    }

    // The index list gets one entry for each vertex, counting up from 0, so three vertices give 0,
    // 1, 2. The vertices themselves do not matter, just how many there are.
    System_Object* indices = NewList(0);
    SetListValues(lists.vertices, GetTextRenderingScriptingClasses().uiVertex,
                  std::vector<UIVertex>{StreamVertex(1.0f), StreamVertex(2.0f), StreamVertex(3.0f)});
    KorvaEngine_CanvasRenderer_SplitIndiciesStreamsInternal(lists.vertices, indices, nullptr);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), ListValues<int32_t>(indices));
}

TEST_F(UIStyleBindingsTest, BuildingAVertexListTakesEachComponentAtItsIndex)
{
    StreamLists lists;
    SetListValues(lists.vertices, GetTextRenderingScriptingClasses().uiVertex,
                  std::vector<UIVertex>{StreamVertex(5.0f), StreamVertex(6.0f)});
    lists.Split();
    System_Object* indices = NewList(0);
    // Three indices over two components: the result has as many vertices as there are indices, and
    // index 0 is used twice.
    SetListValues(indices, GetScriptingManager()->GetCoreLibraryClasses().int32, std::vector<int32_t>{0, 0, 1});
    // Empties the vertex list that the components were split from, so the vertices found
    // afterwards must have been put together from the component lists.
    SetListValues(lists.vertices, GetTextRenderingScriptingClasses().uiVertex, std::vector<UIVertex>{});
    lists.Create(indices);

    const std::vector<UIVertex> built = ListValues<UIVertex>(lists.vertices);
    ASSERT_EQ(3u, built.size());
    EXPECT_TRUE(SameVertex(StreamVertex(5.0f), built[0]));
    // The repeated index 0 yields the same vertex twice, in the order of the index list.
    EXPECT_TRUE(SameVertex(built[0], built[1]));
    EXPECT_TRUE(SameVertex(StreamVertex(6.0f), built[2]));
    EXPECT_STREQ("UIVertex", ElementClassOf(lists.vertices));
}

// A null list or an index past a component list raises before any list is
// written.
TEST_F(UIStyleBindingsTest, VertexStreamsWithANullListOrAnIndexPastTheComponentsRaiseAndWriteNothing)
{
    StreamLists lists;
    SetListValues(lists.vertices, GetTextRenderingScriptingClasses().uiVertex,
                  std::vector<UIVertex>{StreamVertex(5.0f), StreamVertex(6.0f)});
    lists.Split();
    // One component list shorter than the others bounds the indices.
    SetListValues(lists.uv1, GetCommonScriptingClasses().vector2, std::vector<Vector2f>{Vector2f(1.0f, 1.0f)});
    System_Object* indices = NewList(0);
    // Index 0 is valid and index 1 is not, as the shortest component list has one element. A body
    // that checked each index while writing would already have written a vertex before raising, so
    // the check must run over the whole list first.
    SetListValues(indices, GetScriptingManager()->GetCoreLibraryClasses().int32, std::vector<int32_t>{0, 1});
    System_Object* negative = NewList(0);
    SetListValues(negative, GetScriptingManager()->GetCoreLibraryClasses().int32, std::vector<int32_t>{-1});
    // Both versions are read after the setup, which raised them itself, so a later difference can
    // only come from the calls that are expected to raise.
    const int32_t vertexVersion = ListVersionOf(lists.vertices);
    const int32_t positionVersion = ListVersionOf(lists.positions);

    // The null cases cover the first and the last list of a split as well as both index lists,
    // since one forgotten check would lead to a null being dereferenced. The -1 needs a test of
    // its own, because comparing it with the upper bound alone would let it through.
    const module_bindings_testing::RaiseCase cases[] = {
        {"split, null tangents",
         [&]
         {
             KorvaEngine_CanvasRenderer_SplitUIVertexStreamsInternal(lists.vertices, lists.positions, lists.colors, lists.uv0, lists.uv1,
                                                                     lists.normals, nullptr, nullptr);
         },
         "ArgumentException", "The vertex stream lists cannot be null"},
        {"split, null vertices",
         [&]
         {
             KorvaEngine_CanvasRenderer_SplitUIVertexStreamsInternal(nullptr, lists.positions, lists.colors, lists.uv0, lists.uv1,
                                                                     lists.normals, lists.tangents, nullptr);
         },
         "ArgumentException", "The vertex stream lists cannot be null"},
        {"indices, null index list", [&] { KorvaEngine_CanvasRenderer_SplitIndiciesStreamsInternal(lists.vertices, nullptr, nullptr); },
         "ArgumentException", "The vertex stream lists cannot be null"},
        {"create, null indices", [&] { lists.Create(nullptr); }, "ArgumentException", "The vertex stream lists cannot be null"},
        {"create, index past a component list", [&] { lists.Create(indices); }, "ArgumentException",
         "Vertex stream index 1 is outside the component lists of 1 elements"},
        {"create, negative index", [&] { lists.Create(negative); }, "ArgumentException",
         "Vertex stream index -1 is outside the component lists of 1 elements"},
    };
    ExpectRaises(cases);
    // Version and size are both compared: the version shows that no fill took place, and the size
    // that the two original vertices are still there.
    EXPECT_EQ(vertexVersion, ListVersionOf(lists.vertices));
    EXPECT_EQ(2, ListSizeOf(lists.vertices));
    EXPECT_EQ(positionVersion, ListVersionOf(lists.positions));
    EXPECT_EQ(2, ListSizeOf(lists.positions));
}

// A list's size field is managed data: a size past the items array, or a size
// without any array, reads only what the array holds.
TEST_F(UIStyleBindingsTest, VertexStreamsReadNoFurtherThanAListsItemsArray)
{
    // Overwrites the size field alone and leaves the items array and the version as they were. The
    // bytes are copied at the field's offset, as the test has no typed view of the list.
    const auto claimSize = [](System_Object* list, int32_t size)
    { std::memcpy(reinterpret_cast<char*>(list) + korva::bindings::kListSizeOffset, &size, sizeof(size)); };
    const auto dropItems = [](System_Object* list)
    {
        const ScriptingArrayPtr none = nullptr;
        std::memcpy(reinterpret_cast<char*>(list) + korva::bindings::kListItemsOffset, &none, sizeof(none));
    };
    const ScriptingClassPtr int32Class = GetScriptingManager()->GetCoreLibraryClasses().int32;

    struct Case
    {
        const char* name;
        bool itemsDropped;
        size_t expectedPositions;
    };
    // Both rows claim 100000 vertices. The number read is the smaller of the claimed size and what
    // the array holds: two with the array in place and none without it.
    for (const Case& c : {Case{"size past the array", false, 2}, Case{"no array", true, 0}})
    {
        SCOPED_TRACE(c.name);
        StreamLists lists;
        SetListValues(lists.vertices, GetTextRenderingScriptingClasses().uiVertex,
                      std::vector<UIVertex>{StreamVertex(4.0f), StreamVertex(8.0f)});
        // Must come after SetListValues, which gives the list a new array and size and would undo
        // both changes.
        if (c.itemsDropped)
            dropItems(lists.vertices);
        claimSize(lists.vertices, 100000);
        lists.Split();
        EXPECT_EQ(c.expectedPositions, ListValues<Vector3f>(lists.positions).size());
        System_Object* indices = NewList(0);
        KorvaEngine_CanvasRenderer_SplitIndiciesStreamsInternal(lists.vertices, indices, nullptr);
        EXPECT_EQ(c.expectedPositions, ListValues<int32_t>(indices).size());
    }

    StreamLists lists;
    SetListValues(lists.vertices, GetTextRenderingScriptingClasses().uiVertex,
                  std::vector<UIVertex>{StreamVertex(5.0f), StreamVertex(6.0f)});
    lists.Split();
    System_Object* indices = NewList(0);
    SetListValues(indices, int32Class, std::vector<int32_t>{1});
    // The list claims 100000 indices but holds one, the index 1. Exactly one vertex must be built,
    // the second one, with base 6.
    claimSize(indices, 100000);
    lists.Create(indices);
    const std::vector<UIVertex> built = ListValues<UIVertex>(lists.vertices);
    ASSERT_EQ(1u, built.size());
    EXPECT_TRUE(SameVertex(StreamVertex(6.0f), built[0]));

    // Component lists claiming more than they hold bound the indices by what they hold.
    for (System_Object* list : lists.Components())
        claimSize(list, 100000);
    // With the claimed size of 100000 as the limit, index 3 would be accepted and read past the
    // two real elements. The message must name the 2 that the arrays hold.
    SetListValues(indices, int32Class, std::vector<int32_t>{3});
    const auto raised = RaisedBy([&] { lists.Create(indices); });
    EXPECT_EQ("ArgumentException", raised.className);
    EXPECT_EQ("Vertex stream index 3 is outside the component lists of 2 elements", raised.message);
}

// ---- Rect transforms ---------------------------------------------------------------

TEST_F(UIStyleBindingsTest, RectTransformValuesGoThroughTheRectTransform)
{
    // The scripting runtime's start gave rect transforms their managed side.
    EXPECT_NE(nullptr, UI::GetRectTransformScriptingCalls());

    UI::RectTransform& rectTransform = NewRectTransform("panel");
    auto* self = WrapperAs<KorvaEngine_RectTransform>(rectTransform);
    KorvaEngine_Rect rect{};
    KorvaEngine_RectTransform_INTERNAL_get_rect(self, &rect, nullptr);
    // A new rect transform is 100 wide with its pivot in the middle, so the left edge lies at -0.5
    // * 100 = -50, relative to the pivot.
    EXPECT_EQ(-50.0f, rect.m_XMin);
    EXPECT_EQ(100.0f, rect.m_Width);

    KorvaEngine_Vector2 pivot{0.0f, 0.0f};
    KorvaEngine_RectTransform_INTERNAL_set_pivot(self, &pivot, nullptr);
    KorvaEngine_RectTransform_INTERNAL_get_rect(self, &rect, nullptr);
    // With the pivot at 0 the left edge coincides with it: 0 * 100 = 0. The rectangle is worked
    // out from the new pivot and is not a stored value.
    EXPECT_EQ(0.0f, rect.m_XMin);

    // Within ten units in the last place of the stored value nothing changes.
    KorvaEngine_Vector2 near{std::nextafter(0.0f, 1.0f), 0.0f};
    // The x passed here is the smallest float above 0, one step from the stored pivot, so the
    // setter treats it as equal and drops it. The exact comparison with 0 below would fail if it
    // had been stored.
    KorvaEngine_RectTransform_INTERNAL_set_pivot(self, &near, nullptr);
    KorvaEngine_RectTransform_INTERNAL_get_pivot(self, &pivot, nullptr);
    EXPECT_EQ(0.0f, pivot.x);

    KorvaEngine_Vector2 value{0.25f, 0.75f};
    KorvaEngine_RectTransform_INTERNAL_set_anchorMin(self, &value, nullptr);
    KorvaEngine_RectTransform_INTERNAL_set_anchoredPosition(self, &value, nullptr);
    KorvaEngine_Vector2 size{30.0f, 40.0f};
    KorvaEngine_RectTransform_INTERNAL_set_sizeDelta(self, &size, nullptr);
    KorvaEngine_Vector2 read{};
    KorvaEngine_RectTransform_INTERNAL_get_anchorMin(self, &read, nullptr);
    EXPECT_EQ(0.75f, read.y);
    KorvaEngine_RectTransform_INTERNAL_get_anchoredPosition(self, &read, nullptr);
    EXPECT_EQ(0.25f, read.x);
    KorvaEngine_RectTransform_INTERNAL_get_sizeDelta(self, &read, nullptr);
    EXPECT_EQ(40.0f, read.y);
    // Asks the engine object directly, which shows that the setter changed the real transform and
    // that the getters above did not just echo a value kept elsewhere.
    EXPECT_EQ(0.25f, rectTransform.GetAnchorMin().x);
}

TEST_F(UIStyleBindingsTest, RectTransformUtilitiesTakeEveryObjectAsOptional)
{
    UI::RectTransform& rectTransform = NewRectTransform("panel");
    auto& canvas = NewLabelled<ObjectStandIns::UI::Canvas>("canvas");
    // A camera that is gone must have the same effect as no camera at all; the log below shows it
    // as none.
    auto* goneCamera = DestroyedWrapper<::Camera, KorvaEngine_Camera>();
    auto* self = WrapperAs<KorvaEngine_RectTransform>(rectTransform);
    KorvaEngine_Vector2 point{3.0f, 4.0f};
    KorvaEngine_Vector2 adjusted{};
    KorvaEngine_Rect rect{};

    EXPECT_TRUE(KorvaEngine_RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(self, &point, goneCamera, nullptr));
    // The body takes a plain transform. A rect transform is one too, so the same wrapper is passed
    // under the base type.
    KorvaEngine_RectTransformUtility_INTERNAL_CALL_PixelAdjustPoint(&point, reinterpret_cast<KorvaEngine_Transform*>(self),
                                                                    WrapperAs<KorvaEngine_Canvas>(canvas), &adjusted, nullptr);
    KorvaEngine_RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(nullptr, nullptr, &rect, nullptr);
    EXPECT_EQ(4.5f, adjusted.y);
    EXPECT_EQ(3.0f, rect.m_Width);
    EXPECT_EQ((std::vector<std::string>{"RectangleContainsScreenPoint panel 3,4 none", "PixelAdjustPoint 3,4 panel canvas",
                                        "PixelAdjustRect none none"}),
              services.log);

    // Without the canvas UI nothing is inside and nothing is adjusted.
    SetCanvasServices(nullptr);
    // The canvas services stay removed for the rest of this test; SetUp installs the fake again
    // for the next one. The same call answered true while they were present.
    EXPECT_FALSE(KorvaEngine_RectTransformUtility_INTERNAL_CALL_RectangleContainsScreenPoint(self, &point, nullptr, nullptr));
    KorvaEngine_RectTransformUtility_INTERNAL_CALL_PixelAdjustRect(self, nullptr, &rect, nullptr);
    // The rectangle still had a width of 3 from the earlier call, so a zero shows that the body
    // clears its output when there is no module to ask.
    EXPECT_EQ(0.0f, rect.m_Width);
}

// ---- Fonts, text meshes and the text generator ---------------------------------------

TEST_F(UIStyleBindingsTest, FontsAnswerFromTheirGlyphData)
{
    auto& dynamicFont = NewLabelled<ObjectStandIns::TextRendering::Font>("dynamic");
    auto& fixedFont = NewLabelled<ObjectStandIns::TextRendering::Font>("fixed");
    auto& bare = NewLabelled<ObjectStandIns::TextRendering::Font>("bare");
    auto& material = NewLabelled<::Material>("material");
    // Gives two of the fonts glyph data, one in dynamic mode and one not. The font labelled bare
    // gets none, which is the case where the bodies must not follow a missing pointer.
    services.glyphs[&dynamicFont].mode = FontGlyphData::kDynamicMode;
    services.glyphs[&fixedFont].mode = 0;
    services.fields[&fixedFont].material = material.GetInstanceID();

    struct Case
    {
        Object* font;
        bool dynamic;
        bool hasA;
    };
    // Being dynamic depends on the mode in the glyph data, and having a character on the glyphs
    // found there. Without glyph data both answers are false, and neither call raises.
    const Case cases[] = {{&dynamicFont, true, true}, {&fixedFont, false, true}, {&bare, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(services.Name(c.font));
        auto* font = WrapperAs<KorvaEngine_Font>(*c.font);
        EXPECT_EQ(c.dynamic, KorvaEngine_Font_get_dynamic(font, nullptr));
        EXPECT_EQ(c.hasA, KorvaEngine_Font_HasCharacter(font, u'A', nullptr));
        EXPECT_FALSE(KorvaEngine_Font_HasCharacter(font, u'B', nullptr));
        // All three fonts answer the same size, including the bare one, so the size does not
        // depend on glyph data.
        EXPECT_EQ(21, KorvaEngine_Font_get_fontSize(font, nullptr));
    }
    EXPECT_EQ(WrapperAs<KorvaEngine_Material>(material), KorvaEngine_Font_get_material(WrapperAs<KorvaEngine_Font>(fixedFont), nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_Font_get_material(WrapperAs<KorvaEngine_Font>(bare), nullptr));

    auto& textMesh = NewLabelled<TextRenderingPrivate::TextMesh>("mesh");
    KorvaEngine_TextMesh_set_text(WrapperAs<KorvaEngine_TextMesh>(textMesh), ManagedString("Hi"), nullptr);
    // A null text becomes an empty string, replacing the text set before, and does not raise; only
    // a missing text mesh does.
    KorvaEngine_TextMesh_set_text(WrapperAs<KorvaEngine_TextMesh>(textMesh), nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"SetText mesh 'Hi'", "SetText mesh ''"}), services.log);
}

// Gives each test one text generator with a record of its own. Populate runs the native side,
// which fills that record, and the getters then answer from it until it is disposed of.
class UITextGeneratorBindingsTest : public ui_bindings_testing::UIBindingsTest
{
protected:
    void SetUp() override
    {
        UIBindingsTest::SetUp();
        generator = NewManaged<KorvaEngine_TextGenerator>("TextGenerator");
        KorvaEngine_TextGenerator_Init(generator, nullptr);
    }
    // Disposes of the record before the base fixture takes the fake and the scripting side down. A
    // test may already have disposed of it; the second call then finds no record and does nothing.
    void TearDown() override
    {
        KorvaEngine_TextGenerator_Dispose_cpp(generator, nullptr);
        UIBindingsTest::TearDown();
    }

    // Calls the long populate body with fixed settings, so that tests vary the text and the font
    // alone. The logged settings line in the test below depends on these values, and a change here
    // has to be made there too.
    bool Populate(System_String* text, KorvaEngine_Font* font, uint32_t& errors)
    {
        // Two components lie outside 0 to 1 to show how the colour becomes bytes: 1.5 is clamped
        // to 255, -1 to 0, and 0.5 gives 127.5, which is rounded to 128.
        KorvaEngine_Color color{1.5f, 0.5f, -1.0f, 1.0f};
        return KorvaEngine_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(generator, text, font, &color, 14, 2.0f, 1.25f, 1, true, false,
                                                                             10, 40, 1, 0, true, 4, 200.0f, 100.0f, 0.5f, 0.25f, false,
                                                                             true, &errors, nullptr);
    }

    KorvaEngine_TextGenerator* generator = nullptr;
};

TEST_F(UITextGeneratorBindingsTest, ANewGeneratorHasNothingAndItsExtentsStartAtTheOrigin)
{
    // Filled with nines so that the zeros below prove that the getter wrote the rectangle, even
    // though nothing has been populated yet.
    KorvaEngine_Rect extents{9.0f, 9.0f, 9.0f, 9.0f};
    KorvaEngine_TextGenerator_INTERNAL_get_rectExtents(generator, &extents, nullptr);
    EXPECT_EQ(0, KorvaEngine_TextGenerator_get_characterCount(generator, nullptr));
    EXPECT_EQ(0, KorvaEngine_TextGenerator_get_lineCount(generator, nullptr));
    EXPECT_EQ(0.0f, extents.m_XMin);
    EXPECT_EQ(0.0f, extents.m_Height);

    // The list is looked at first: a null one raises even without a record.
    const module_bindings_testing::RaiseCase cases[] = {
        {"vertices", [&] { KorvaEngine_TextGenerator_GetVerticesInternal(generator, nullptr, nullptr); }, "ArgumentException",
         "The results list cannot be null"},
        {"vertices, no record", [&] { KorvaEngine_TextGenerator_GetVerticesInternal(nullptr, nullptr, nullptr); }, "ArgumentException",
         "The results list cannot be null"},
        {"characters", [&] { KorvaEngine_TextGenerator_GetCharactersInternal(generator, nullptr, nullptr); }, "ArgumentException",
         "The results list cannot be null"},
        {"lines, no record", [&] { KorvaEngine_TextGenerator_GetLinesInternal(nullptr, nullptr, nullptr); }, "ArgumentException",
         "The results list cannot be null"},
    };
    ExpectRaises(cases);
}

TEST_F(UITextGeneratorBindingsTest, PopulatingHandsTheModuleTheTextFontColourAndSettingsInOrder)
{
    auto& font = NewLabelled<ObjectStandIns::TextRendering::Font>("font");
    services.glyphs[&font].mode = FontGlyphData::kDynamicMode;
    services.populateErrors = 6;
    // Stands in for the module's layout and runs inside the populate call, on the generator's own
    // record. It leaves different counts, four vertices, two characters and one line, so that a
    // getter reading the wrong array is noticed.
    services.populate = [](TextGeneratorRecord& record)
    {
        UIVertex vertex;
        vertex.position = Vector3f(1.0f, 2.0f, 0.0f);
        for (int32_t i = 0; i < 4; ++i)
            record.vertices.push_back(vertex);
        record.characters.push_back(UICharInfo{Vector2f(0.0f, 0.0f), 7.0f});
        record.characters.push_back(UICharInfo{Vector2f(7.0f, 0.0f), 8.0f});
        record.lines.push_back(UILineInfo{0, 16, 0.0f});
        record.extents = Vector2f(30.0f, 12.0f);
        record.valid = 1;
    };
    uint32_t errors = 0;
    EXPECT_TRUE(Populate(ManagedString("ab"), WrapperAs<KorvaEngine_Font>(font), errors));
    EXPECT_EQ(6u, errors);
    ASSERT_EQ(1u, services.log.size());
    // The call passes 2.0 before 1.25, while the settings are logged with 1.25 first, so this line
    // fixes which setting each number lands in. The pairs 10 and 01 are the flags, set differently
    // so that a swap within a pair shows.
    EXPECT_EQ("Populate 'ab' glyphs -2 colour 255,128,0,255 settings 14 1.25 2 1 10 10 40 1 0 1 4 200,100 0.5,0.25 01", services.log[0]);

    KorvaEngine_Rect extents{};
    KorvaEngine_TextGenerator_INTERNAL_get_rectExtents(generator, &extents, nullptr);
    // The record keeps the extents as a size only, 30 by 12. The getter turns that into a
    // rectangle that starts at 0.
    EXPECT_EQ(0.0f, extents.m_XMin);
    EXPECT_EQ(30.0f, extents.m_Width);
    EXPECT_EQ(12.0f, extents.m_Height);
    EXPECT_EQ(2, KorvaEngine_TextGenerator_get_characterCount(generator, nullptr));
    EXPECT_EQ(1, KorvaEngine_TextGenerator_get_lineCount(generator, nullptr));

    System_Object* vertices = NewList(0);
    System_Object* characters = NewList(0);
    System_Object* lines = NewList(0);
    KorvaEngine_TextGenerator_GetVerticesInternal(generator, vertices, nullptr);
    KorvaEngine_TextGenerator_GetCharactersInternal(generator, characters, nullptr);
    KorvaEngine_TextGenerator_GetLinesInternal(generator, lines, nullptr);
    EXPECT_EQ(4, ListSizeOf(vertices));
    EXPECT_EQ(2.0f, ListValues<UIVertex>(vertices)[3].position.y);
    EXPECT_EQ(8.0f, ListValues<UICharInfo>(characters)[1].charWidth);
    EXPECT_STREQ("UICharInfo", ElementClassOf(characters));
    EXPECT_EQ(16, ListValues<UILineInfo>(lines)[0].height);
    EXPECT_STREQ("UILineInfo", ElementClassOf(lines));

    // An invalid record counts nothing but its lists are still copied.
    korva::bindings::RecordOrNull<TextGeneratorRecord>(generator)->valid = 0;
    // The record still holds two characters, yet the count is 0: the count asks whether the record
    // is valid, while the copy below does not.
    EXPECT_EQ(0, KorvaEngine_TextGenerator_get_characterCount(generator, nullptr));
    KorvaEngine_TextGenerator_GetCharactersInternal(generator, characters, nullptr);
    EXPECT_EQ(2, ListSizeOf(characters));
    // This is the second fill of the same list, after the one further up, so the version has gone
    // from 0 to 2.
    EXPECT_EQ(2, ListVersionOf(characters));
}

TEST_F(UITextGeneratorBindingsTest, PopulatingWithAGoneFontOrNoRecordRaisesBeforeTheModuleIsAsked)
{
    auto& font = NewLabelled<ObjectStandIns::TextRendering::Font>("font");
    auto* gone = DestroyedWrapper<ObjectStandIns::TextRendering::Font, KorvaEngine_Font>();
    uint32_t errors = 99;
    // A font that is gone raises here instead of counting as none, unlike in the style setters.
    // The message is empty because the font is an engine object, while a missing generator record
    // gives "GetRef" below.
    auto raised = RaisedBy([&] { Populate(ManagedString("x"), gone, errors); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ("", raised.message);

    // A font without glyph data and a null text still populate, with "".
    EXPECT_FALSE(Populate(nullptr, WrapperAs<KorvaEngine_Font>(font), errors));
    // The variable held 99 before, so the error output is written even when populating answers
    // false.
    EXPECT_EQ(0u, errors);
    // A single line means that the call with the gone font raised before the module was reached;
    // only the second call is in the log.
    ASSERT_EQ(1u, services.log.size());
    // Searching backwards from position 0 can match at the very start only, so this tests the
    // beginning of the line. The settings after it are left to the test above.
    EXPECT_EQ(0u, services.log[0].rfind("Populate '' glyphs none", 0));

    // Releasing the record leaves the wrapper alive but empty, which makes the next populate raise
    // although its font is good. TearDown disposes of the same generator again.
    KorvaEngine_TextGenerator_Dispose_cpp(generator, nullptr);
    raised = RaisedBy([&] { Populate(ManagedString("x"), WrapperAs<KorvaEngine_Font>(font), errors); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ("GetRef", raised.message);
    EXPECT_EQ(1u, services.log.size());
}
} // namespace
