// The UI library's input field (Converted/KorvaEngine.UI/controls/InputField)
// called as converted code calls it: the text setter, validation, editing,
// caret moves and key handling, with its events logged by the input probe.
// The platform code is the test's, so the in-place editing road (no
// on-screen keyboard) is reachable.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"
#include "Converted/KorvaEngine.UI/controls/InputFieldLayout.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Shell.h"
#include "libtarvic/include/vm/Runtime.h"
#include "tarvic-program.h"

// The player's platform code is 8 (a keyboard platform); the tests choose.
inline int32_t s_UIPlatform = 0;
// Named for the linker's --wrap option, which sends calls to Application's platform query here
// instead of to the runtime's own version. The used attribute matters: no C++ code names this
// inline function, so without it the compiler could drop the definition and leave the wrapped
// symbol unresolved.
extern "C" [[gnu::used]] inline int32_t __wrap__ZN5korva6icalls11KorvaEngine11Application12get_platformEv()
{
    // Read on each call, so a test may change the platform halfway through, as the activation test
    // does when it moves from 8 to 31.
    return s_UIPlatform;
}

// The clipboard of the tests, held as UTF-8. Both copy-buffer wrappers below work on it, so a copy
// shortcut can be checked here and a paste prepared here without touching the system clipboard.
inline std::string s_UICopyBuffer;
extern "C" [[gnu::used]] inline System_String* __wrap__ZN5korva6icalls11KorvaEngine10GUIUtility20get_systemCopyBufferEv()
{
    // Goes through c_str(), so a zero byte would end the text, while other control characters
    // reach the field. The paste test relies on the latter with "ab\x02".
    return module_bindings_testing::ManagedString(s_UICopyBuffer.c_str());
}
extern "C" [[gnu::used]] inline void
__wrap__ZN5korva6icalls11KorvaEngine10GUIUtility20set_systemCopyBufferEP13System_String(System_String* value)
{
    // Replaces the whole buffer, so copying nothing also clears what was there; the password check
    // in the shortcuts test depends on that.
    s_UICopyBuffer = module_bindings_testing::Utf8(value);
}

namespace
{
using module_bindings_testing::ManagedString;
using module_bindings_testing::Utf8;
using ui_testing::ProbeClass;
using ui_testing::TakeEvents;
using ui_testing::UIClass;

using Field = KorvaEngine_UI_InputField;
using Probe = UIFixtures_InputProbe;

// Plain integers because the converted field stores its settings as int32_t. These three go into
// m_LineType; their values must stay equal to the converted enumeration's.
constexpr int32_t kSingleLine = 0;
constexpr int32_t kMultiLineSubmit = 1;
constexpr int32_t kMultiLineNewline = 2;
// Values for m_CharacterValidation, from no validation to e-mail. The content-type test also
// expects them as the presets the field writes for itself.
constexpr int32_t kNone = 0;
constexpr int32_t kInteger = 1;
constexpr int32_t kDecimal = 2;
constexpr int32_t kAlphanumeric = 3;
constexpr int32_t kName = 4;
constexpr int32_t kEmail = 5;
// What KeyPressed returns: continue keeps the field in editing, finish tells the caller that
// editing is over. Press hands the number back unchanged.
constexpr int32_t kContinue = 0;
constexpr int32_t kFinish = 1;
// Modifier values as the native key record carries them. The caret rows use one at a time or
// neither.
constexpr int32_t kShift = 1;
constexpr int32_t kControl = 2;

// Base fixture: fields on a canvas with platform code 0, where typed characters edit the text
// directly. A test builds a field with NewField, plants a state with Place, drives it through Type
// or Press, then compares the stored members and the event log.
class UIInput : public ui_testing::UILibraryTest
{
protected:
    // Undoes what an earlier test may have left in process-wide state: the platform code, the
    // clipboard and the GUI event queue all outlive a single test.
    void SetUp() override
    {
        UILibraryTest::SetUp();
        s_UIPlatform = 0;
        s_UICopyBuffer.clear();
        // Initialises the managed class before a test calls the field's converted functions
        // directly, with no managed caller in between.
        tarvic::vm::Runtime::ClassInit(UIClass("KorvaEngine.UI", "KorvaEngine.UI", "InputField"));
        m_Canvas = &NewUIObject("Canvas", nullptr);
        // The queue is global and a test can end with keys still in it: the event loop test queues
        // a 13 and an 8 and expects the loop to stop at the 13. Without draining, such a key would
        // be applied to the next test's field.
        InputEvent drained;
        while (GetGUIEventManager().PopEvent(drained))
        {
        }
    }

    // A field listened to by a probe labelled F; nothing logged yet.
    Field* NewField(int32_t lineType = kSingleLine, int32_t validation = kNone, int32_t limit = 0)
    {
        // The field and its probe share one game object under the canvas. There is no label:
        // m_TextComponent is not set here, which several tests count on.
        GameObject& holder = NewUIObject("Field", m_Canvas);
        auto* field = AddScript<Field>(holder, UIClass("KorvaEngine.UI", "KorvaEngine.UI", "InputField"));
        auto* probe = AddScript<Probe>(holder, ProbeClass("InputProbe"));
        probe->label = ManagedString("F");
        // From here on the probe logs the field's events as lines such as "changed F abc" or "end
        // F abc", F being the label given above.
        UIFixtures_InputProbe_ListenToField(field, probe, nullptr);
        // Written straight into the members. The property setters have side effects, such as
        // turning the content type into custom, which would blur what a test is measuring.
        field->m_LineType = lineType;
        field->m_CharacterValidation = validation;
        field->m_CharacterLimit = limit;
        // Refers to the probe of the latest field only; a test that makes a second field loses the
        // first one's probe here.
        m_Probe = probe;
        // Called for its side effect: TakeEvents hands over the log and empties it, so the next
        // call returns just what the test itself caused.
        TakeEvents();
        return field;
    }

    // The text stored directly, with the caret (and the selection's other end) at the given places.
    static void Place(Field* field, const char* text, int32_t caret, int32_t select = -1)
    {
        // Bypasses the setter, so nothing is filtered, cut or logged, and a row can start from a
        // text its own validation would have refused.
        field->m_Text = ManagedString(text);
        field->m_CaretPosition = caret;
        // A negative select means no selection, so both ends meet at the caret. Place(field,
        // "abc", 1, 3) instead selects "bc", with the caret at 1 and the other end at 3.
        field->m_CaretSelectPosition = select < 0 ? caret : select;
    }

    // Feeds the characters one by one, as key strokes arrive. Each is validated against the text
    // and caret left by the one before, so "1.5.2" meets its second full stop with "1.5" already
    // stored.
    static void Type(Field* field, const std::u16string& typed)
    {
        for (char16_t c : typed)
            KorvaEngine_UI_InputField_Append_Char(field, c, nullptr);
    }

    // Reads the stored member rather than a property, so a check sees exactly what the field
    // holds.
    static std::string TextOf(Field* field) { return Utf8(field->m_Text); }

    // Goes from a component's managed object to the game object holding it and back to that
    // object's managed wrapper. The void pointer lets any component type be passed without a cast.
    static KorvaEngine_GameObject* GameObjectOf(void* component) { return ui_testing::WrapperOf(ui_testing::HolderOf(component)); }

    // Builds a managed key event for KeyPressed. Leaving the character at 0 means a key that types
    // nothing, which matters for keys the field does not handle as commands.
    KorvaEngine_Event* KeyEvent(int32_t keyCode, int32_t modifiers = 0, char16_t character = 0)
    {
        auto* event = reinterpret_cast<KorvaEngine_Event*>(tarvic::vm::Object::New(UIClass("KorvaEngine", "KorvaEngine", "Event")));
        // The constructor has to run before the record is fetched, since the result of
        // RecordOrNull is dereferenced at once with no null check.
        KorvaEngine_Event_ctor_0(event, nullptr);
        InputEvent& record = *korva::bindings::RecordOrNull<InputEvent>(event);
        record.type = 4;
        record.keyCode = keyCode;
        record.modifiers = modifiers;
        record.character = character;
        return event;
    }

    // Calls the key handler directly, past the event queue and the focus check of
    // OnUpdateSelected. A finish result is therefore only reported here; acting on it is left to
    // the update loop.
    static int32_t Press(Field* field, KorvaEngine_Event* event) { return KorvaEngine_UI_InputField_KeyPressed(field, event, nullptr); }

    GameObject* m_Canvas = nullptr;
    Probe* m_Probe = nullptr;
};

// ---- The text setter ---------------------------------------------------------------------

TEST_F(UIInput, TheTextSetterFiltersCutsAndRaisesOnlyOnAChange)
{
    // The caret column shows two paths through the setter. Without validation the text is stored
    // whole and the caret stays at 0. With validation the characters are taken one at a time and
    // the caret ends behind the last one kept: "12a3" gives "123" with the caret at 3, and under a
    // limit of 2 gives "12" with the caret at 2. Null differs from an empty text, so that row
    // still raises a change.
    const struct
    {
        const char* what;
        int32_t lineType;
        int32_t validation;
        int32_t limit;
        const char* before;
        const char* assigned; // nullptr assigns null
        const char* stored;
        int32_t caret;
        const char* events;
    } rows[] = {
        {"the same text", kSingleLine, kNone, 0, "abc", "abc", "abc", 0, ""},
        {"null on an empty text", kSingleLine, kNone, 0, "", nullptr, "", 0, "changed F \n"},
        {"null", kSingleLine, kNone, 0, "abc", nullptr, "", 0, "changed F \n"},
        {"single-line drops line feeds and tabs", kSingleLine, kNone, 0, "", "a\nb\tc", "abc", 0, "changed F abc\n"},
        {"multi-line keeps them", kMultiLineNewline, kNone, 0, "", "a\nb\tc", "a\nb\tc", 0, "changed F a\nb\tc\n"},
        {"integer drops a letter", kSingleLine, kInteger, 0, "", "12a3", "123", 3, "changed F 123\n"},
        {"integer with limit 2", kSingleLine, kInteger, 2, "", "12a3", "12", 2, "changed F 12\n"},
        {"limit without validation", kSingleLine, kNone, 3, "", "abcdef", "abc", 0, "changed F abc\n"},
    };
    for (const auto& row : rows)
    {
        // A new field for each row, so no text, caret or setting is carried over from the row
        // before.
        Field* field = NewField(row.lineType, row.validation, row.limit);
        Place(field, row.before, 0);
        // A null entry is passed on as a null string, not as an empty one; the two give different
        // events when the field is empty.
        KorvaEngine_UI_InputField_set_text(field, row.assigned != nullptr ? ManagedString(row.assigned) : nullptr, nullptr);
        EXPECT_EQ(row.stored, TextOf(field)) << row.what;
        EXPECT_EQ(row.caret, field->m_CaretPosition) << row.what;
        EXPECT_EQ(row.caret, field->m_CaretSelectPosition) << row.what;
        // Compares the complete log, so an extra event fails the row just as a missing one does.
        // The empty string stands for no event at all.
        EXPECT_EQ(row.events, TakeEvents()) << row.what;
    }
}

// Shows that a validator set from outside is asked instead of the built-in rule, not in addition
// to it.
TEST_F(UIInput, ACustomValidatorReplacesTheBuiltInOne)
{
    Field* field = NewField(kSingleLine, kInteger);
    // With "1a2b" the two rules give different results: the integer rule alone would leave "12",
    // while the probe, refusing only 2, leaves "1ab".
    m_Probe->refused = u'2';
    UIFixtures_InputProbe_ValidateWith(field, m_Probe, nullptr);
    KorvaEngine_UI_InputField_set_text(field, ManagedString("1a2b"), nullptr);
    EXPECT_EQ("1ab", TextOf(field)) << "the probe refuses only 2; the integer rule is not asked";
}

// ---- Validation of typed characters ------------------------------------------------------

TEST_F(UIInput, TypedCharactersFollowTheFiveValidations)
{
    // Each row plants a text and a selection, then types. Some results depend on position: with
    // "12" selected from 2 back to 0 a minus is accepted and replaces both digits, while after a
    // lone "1" it is refused. For names, "o'n'eil" becomes "O'neil": the first letter is raised,
    // one apostrophe is kept, the second is dropped and the letters after it stay lower case.
    const struct
    {
        const char* what;
        int32_t validation;
        const char* before;
        int32_t caret;
        int32_t select;
        std::u16string typed;
        const char* after;
    } rows[] = {
        {"integer digits", kInteger, "", 0, 0, u"12x", "12"},
        {"minus after a digit", kInteger, "1", 1, 1, u"-", "1"},
        {"minus with the selection touching 0", kInteger, "12", 2, 0, u"-", "-"},
        {"anything at 0 before a leading minus", kInteger, "-5", 0, 0, u"3-", "-5"},
        {"decimal takes one full stop", kDecimal, "", 0, 0, u"1.5.2", "1.52"},
        {"integer refuses a full stop", kInteger, "", 0, 0, u"1.5", "15"},
        {"alphanumeric", kAlphanumeric, "", 0, 0, u"a1_B-", "a1B"},
        {"name capitalises each word", kName, "", 0, 0, u"john smith", "John Smith"},
        {"name lower-cases after a letter", kName, "", 0, 0, u"jOHN SMITH", "John Smith"},
        {"name refuses a second space", kName, "John", 4, 4, u"  S", "John S"},
        {"name refuses a second apostrophe", kName, "", 0, 0, u"o'n'eil", "O'neil"},
        {"name refuses a leading space or apostrophe", kName, "", 0, 0, u" 'a", "A"},
        {"e-mail takes one at sign", kEmail, "", 0, 0, u"a@b@c", "a@bc"},
        {"e-mail refuses two full stops in a row", kEmail, "", 0, 0, u"a..b", "a.b"},
        {"e-mail takes its special characters", kEmail, "", 0, 0, u"a+b_c", "a+b_c"},
        {"e-mail refuses a space", kEmail, "", 0, 0, u"a b", "ab"},
    };
    // The field is single-line with no limit, so a character missing from the result was refused
    // by the validation.
    for (const auto& row : rows)
    {
        Field* field = NewField(kSingleLine, row.validation);
        // Caret and selection come from the row because the rules look at the place of insertion.
        // In "-5" with the caret at 0, both the 3 and the minus are refused, as they would stand
        // before the existing minus.
        Place(field, row.before, row.caret, row.select);
        Type(field, row.typed);
        EXPECT_EQ(row.after, TextOf(field)) << row.what;
    }
}

// The limit is weighed against the text as it will be once the selection is gone, not against the
// text before typing.
TEST_F(UIInput, TheLimitDropsACharacterUnlessASelectionMakesRoom)
{
    Field* field = NewField(kSingleLine, kNone, 3);
    Place(field, "abc", 3);
    // Three characters are stored and the limit is 3, so the fourth is dropped without a trace: no
    // change to the text and no event.
    Type(field, u"d");
    EXPECT_EQ("abc", TextOf(field));
    EXPECT_EQ("", TakeEvents());
    // Selects "bc" in the full text. Typing x first removes the two and then inserts, giving "ax"
    // with the caret and the selection's end together at 2.
    Place(field, "abc", 1, 3);
    Type(field, u"x");
    EXPECT_EQ("ax", TextOf(field));
    EXPECT_EQ(2, field->m_CaretPosition);
    EXPECT_EQ(2, field->m_CaretSelectPosition);
    // One event for the whole replacement; the removal of the selected text is not announced
    // separately.
    EXPECT_EQ("changed F ax\n", TakeEvents());
}

// ---- Editing -----------------------------------------------------------------------------

TEST_F(UIInput, DeletionsAtTheEndsChangeNothingAndRaiseNothing)
{
    // Backspace has nothing before position 0 and the forward deletion nothing behind position 3,
    // so both leave the text alone and must not announce a change.
    Field* field = NewField();
    Place(field, "abc", 0);
    KorvaEngine_UI_InputField_Backspace(field, nullptr);
    Place(field, "abc", 3);
    KorvaEngine_UI_InputField_ForwardSpace(field, nullptr);
    EXPECT_EQ("abc", TextOf(field));
    EXPECT_EQ("", TakeEvents());

    // Starts from the caret at 3 left by the last Place, so it removes the c and moves the caret
    // to 2.
    KorvaEngine_UI_InputField_Backspace(field, nullptr);
    EXPECT_EQ("ab", TextOf(field));
    EXPECT_EQ(2, field->m_CaretPosition);
    // Forward deletion takes the character behind the caret: at 1 in "abcd" that is b, and the
    // caret does not move.
    Place(field, "abcd", 1);
    KorvaEngine_UI_InputField_ForwardSpace(field, nullptr);
    EXPECT_EQ("acd", TextOf(field));
    EXPECT_EQ(1, field->m_CaretPosition);
    // With a selection, a deletion removes the selected range instead of one character. From 3
    // back to 1 that is "bc", leaving "ad" with both ends at the lower position, 1.
    Place(field, "abcd", 3, 1);
    KorvaEngine_UI_InputField_Backspace(field, nullptr);
    EXPECT_EQ("ad", TextOf(field));
    EXPECT_EQ(1, field->m_CaretPosition);
    EXPECT_EQ(1, field->m_CaretSelectPosition);
    // Three events for three deletions that changed something; the two attempts at the ends are
    // already accounted for by the empty log above.
    EXPECT_EQ("changed F ab\nchanged F acd\nchanged F ad\n", TakeEvents());
}

// Read-only blocks the user's edits, not the program's: typing, deleting and pasting do nothing,
// while the text property still works and still raises its event.
TEST_F(UIInput, ReadOnlyFieldsIgnoreEditingButTakeAssignedText)
{
    Field* field = NewField();
    field->m_ReadOnly = true;
    // A selection is planted so that a deletion or a replacement would show if the read-only check
    // were passed over.
    Place(field, "abc", 3, 1);
    Type(field, u"x");
    KorvaEngine_UI_InputField_Backspace(field, nullptr);
    KorvaEngine_UI_InputField_Append_String(field, ManagedString("yz"), nullptr);
    EXPECT_EQ("abc", TextOf(field));
    KorvaEngine_UI_InputField_set_text(field, ManagedString("new"), nullptr);
    EXPECT_EQ("new", TextOf(field));
    // The log was not emptied in between, so this also proves that the three ignored edits raised
    // nothing.
    EXPECT_EQ("changed F new\n", TakeEvents());
}

// Covers pasting through the string overload of Append, then reading a selection whose ends are
// given in either order.
TEST_F(UIInput, PasteSkipsControlCharactersAndTheSelectionReadsEitherWay)
{
    // The newline line type is needed here: on a single-line field the line feed in the pasted
    // text would not be expected to survive.
    Field* field = NewField(kMultiLineNewline);
    Place(field, "", 0);
    // The character with code 1 is skipped, while the tab and the line feed, control characters
    // too, are kept.
    KorvaEngine_UI_InputField_Append_String(field, ManagedString("a\x01\tb\nc"), nullptr);
    EXPECT_EQ("a\tb\nc", TextOf(field));
    // The caret may lie on either side of the selection's other end. From 4 to 1 and from 1 to 4
    // both cover positions 1 to 3, the text "ell".
    Place(field, "hello", 4, 1);
    EXPECT_EQ("ell", Utf8(KorvaEngine_UI_InputField_GetSelectedString(field, nullptr)));
    Place(field, "hello", 1, 4);
    EXPECT_EQ("ell", Utf8(KorvaEngine_UI_InputField_GetSelectedString(field, nullptr)));
    KorvaEngine_UI_InputField_SelectAll(field, nullptr);
    // Selecting all puts the caret at the end and the other end at 0, so the two members are in
    // descending order afterwards.
    EXPECT_EQ(5, field->m_CaretPosition);
    EXPECT_EQ(0, field->m_CaretSelectPosition);
}

// On platform 8 the text is expected to arrive from the on-screen keyboard, so characters and
// pastes sent to the field directly are ignored, while caret and deletion keys still act.
TEST_F(UIInput, OnTheKeyboardPlatformTypingAndPasteAreIgnoredWhileCaretKeysWork)
{
    s_UIPlatform = 8;
    Field* field = NewField();
    Place(field, "abc", 3);
    Type(field, u"x");
    KorvaEngine_UI_InputField_Append_String(field, ManagedString("yz"), nullptr);
    EXPECT_EQ("abc", TextOf(field));
    // Left moves the caret from 3 to 2, so the deletion that follows removes the b and not the c.
    EXPECT_EQ(kContinue, Press(field, KeyEvent(276)));
    EXPECT_EQ(2, field->m_CaretSelectPosition);
    // This 8 is a key code, the one that deletes backwards, and has nothing to do with platform
    // code 8 set above. "abc" with the caret at 2 becomes "ac".
    EXPECT_EQ(kContinue, Press(field, KeyEvent(8)));
    EXPECT_EQ("ac", TextOf(field));
}

// ---- Settings ----------------------------------------------------------------------------

TEST_F(UIInput, ContentTypesWriteTheirPresetsAndOtherSettingsMakeThemCustom)
{
    // What each content type should leave behind, starting from a field on which all four settings
    // were given other values. Types 0, 1 and 9 leave the newline line type as it is and the
    // others force a single line; type 9 leaves all four settings alone.
    const struct
    {
        int32_t contentType;
        int32_t lineType;
        int32_t inputType;
        int32_t keyboardType;
        int32_t validation;
    } rows[] = {
        {0, kMultiLineNewline, 0, 0, kNone},  {1, kMultiLineNewline, 1, 0, kNone},   {2, kSingleLine, 0, 4, kInteger},
        {3, kSingleLine, 0, 2, kDecimal},     {4, kSingleLine, 0, 1, kAlphanumeric}, {5, kSingleLine, 0, 0, kName},
        {6, kSingleLine, 0, 7, kEmail},       {7, kSingleLine, 2, 0, kNone},         {8, kSingleLine, 2, 4, kInteger},
        {9, kMultiLineNewline, 2, 3, kEmail},
    };
    for (const auto& row : rows)
    {
        Field* field = NewField(kMultiLineNewline);
        // The field must start from a different content type than the one assigned, so the
        // assignment is a change in every row: type 0 starts from 9 and the others start from 0.
        field->m_ContentType = row.contentType == 0 ? 9 : 0;
        // These three are chosen to be visible if left over. Type 0 has to reset all three to 0,
        // whereas type 9 must keep 2, 3 and the e-mail validation.
        field->m_InputType = 2;
        field->m_KeyboardType = 3;
        field->m_CharacterValidation = kEmail;
        KorvaEngine_UI_InputField_set_contentType(field, row.contentType, nullptr);
        EXPECT_EQ(row.lineType, field->m_LineType) << row.contentType;
        EXPECT_EQ(row.inputType, field->m_InputType) << row.contentType;
        EXPECT_EQ(row.keyboardType, field->m_KeyboardType) << row.contentType;
        EXPECT_EQ(row.validation, field->m_CharacterValidation) << row.contentType;
    }

    Field* field = NewField();
    // Type 5 writes presets of its own, so changing the input type afterwards breaks the preset
    // and the content type becomes 9, the custom one.
    KorvaEngine_UI_InputField_set_contentType(field, 5, nullptr);
    KorvaEngine_UI_InputField_set_inputType(field, 1, nullptr);
    EXPECT_EQ(9, field->m_ContentType) << "an input type on a Name field";
    // Changing the line type is different: types 0 and 1 do not prescribe one, so the content type
    // survives the change.
    field = NewField();
    KorvaEngine_UI_InputField_set_lineType(field, kMultiLineSubmit, nullptr);
    EXPECT_EQ(0, field->m_ContentType) << "a line type on a Standard field";
    KorvaEngine_UI_InputField_set_contentType(field, 1, nullptr);
    KorvaEngine_UI_InputField_set_lineType(field, kMultiLineNewline, nullptr);
    EXPECT_EQ(1, field->m_ContentType) << "a line type on an Autocorrected field";
    // A negative limit is stored as 0, which the text setter rows treat as no limit.
    KorvaEngine_UI_InputField_set_characterLimit(field, -4, nullptr);
    EXPECT_EQ(0, field->m_CharacterLimit);
}

// ---- Caret moves and keys ----------------------------------------------------------------

TEST_F(UIInput, CaretMovesStepByCharacterAndWord)
{
    // All rows use "hello world": 11 characters, the second word starting at 6. A plain arrow with
    // a selection moves no step but goes to the selection's near end, 2 for left and 6 for right.
    // With shift only the selection's end moves. Control jumps between word starts: from 1 right
    // to 6, from 8 right to the end at 11, from 9 left to 6.
    const struct
    {
        const char* what;
        int32_t key;
        int32_t modifiers;
        int32_t caret;
        int32_t select;
        int32_t caretAfter;
        int32_t selectAfter;
    } rows[] = {
        {"left", 276, 0, 5, 5, 4, 4},
        {"left at 0", 276, 0, 0, 0, 0, 0},
        {"left with a selection collapses it", 276, 0, 2, 6, 2, 2},
        {"shift left extends", 276, kShift, 5, 5, 5, 4},
        {"right with a selection collapses it", 275, 0, 2, 6, 6, 6},
        {"ctrl right to the next word", 275, kControl, 1, 1, 6, 6},
        {"ctrl right from the last word", 275, kControl, 8, 8, 11, 11},
        {"ctrl left to the word's start", 276, kControl, 9, 9, 6, 6},
        {"ctrl left near the start", 276, kControl, 1, 1, 0, 0},
        {"home", 278, 0, 5, 5, 0, 0},
        {"shift end", 279, kShift, 2, 2, 2, 11},
        {"up on a single line", 273, 0, 5, 5, 0, 0},
        {"down on a single line", 274, 0, 5, 5, 11, 11},
    };
    for (const auto& row : rows)
    {
        Field* field = NewField();
        Place(field, "hello world", row.caret, row.select);
        // Moving the caret must not end editing, so every row expects continue.
        EXPECT_EQ(kContinue, Press(field, KeyEvent(row.key, row.modifiers))) << row.what;
        // Both ends are checked, since a wrong collapse or a lost anchor would show in only one of
        // them.
        EXPECT_EQ(row.caretAfter, field->m_CaretPosition) << row.what;
        EXPECT_EQ(row.selectAfter, field->m_CaretSelectPosition) << row.what;
    }
}

// One field goes through copy, cut, paste and select-all in sequence, so each step starts from the
// text, caret and clipboard the step before left. Return and escape then get fields of their own.
TEST_F(UIInput, ShortcutsReturnAndEscape)
{
    Field* field = NewField();
    Place(field, "secret", 0, 6);
    EXPECT_EQ(kContinue, Press(field, KeyEvent(99, kControl)));
    EXPECT_EQ("secret", s_UICopyBuffer);
    // Input type 2 makes it a password field. The same shortcut now writes an empty string, so
    // "secret" from the first copy is wiped from the clipboard instead of staying there.
    field->m_InputType = 2;
    EXPECT_EQ(kContinue, Press(field, KeyEvent(99, kControl)));
    EXPECT_EQ("", s_UICopyBuffer) << "a password field copies nothing";
    // Back to an ordinary field, as the cut below is expected to fill the clipboard.
    field->m_InputType = 0;

    // Selects "cut " with its space. Cutting stores it and leaves "me", with the caret at 0 for
    // the paste that follows.
    Place(field, "cut me", 0, 4);
    EXPECT_EQ(kContinue, Press(field, KeyEvent(120, kControl)));
    EXPECT_EQ("cut ", s_UICopyBuffer);
    EXPECT_EQ("me", TextOf(field));
    // The clipboard ends in a control character, which pasting skips. The other two go in at 0 and
    // 1, turning "me" into "ame" and then "abme".
    s_UICopyBuffer = "ab\x02";
    Press(field, KeyEvent(118, kControl));
    EXPECT_EQ("abme", TextOf(field));
    // Select-all changes only the caret and the selection, so it adds no event to the log checked
    // below.
    Press(field, KeyEvent(97, kControl));
    EXPECT_EQ(4, field->m_CaretPosition);
    EXPECT_EQ(0, field->m_CaretSelectPosition);
    // The cut gives one event, the paste one for each character inserted. Copying and selecting
    // give none.
    EXPECT_EQ("changed F me\nchanged F ame\nchanged F abme\n", TakeEvents());

    // Return (13) and the second return code (271) finish both line types tried here. Escape (27)
    // finishes as well, and is the only one that marks the field as cancelled.
    const struct
    {
        int32_t lineType;
        int32_t key;
        int32_t result;
    } rows[] = {{kSingleLine, 13, kFinish}, {kMultiLineSubmit, 13, kFinish}, {kMultiLineSubmit, 271, kFinish}, {kSingleLine, 27, kFinish}};
    for (const auto& row : rows)
    {
        Field* keyed = NewField(row.lineType);
        EXPECT_EQ(row.result, Press(keyed, KeyEvent(row.key))) << row.lineType << " " << row.key;
        // Checks the cancel flag on each row, so a return that wrongly counted as a cancellation
        // would fail too.
        EXPECT_EQ(row.key == 27, KorvaEngine_UI_InputField_get_wasCanceled(keyed, nullptr));
    }
    // A newline field takes return as a line break; a key without a character
    // asks the text component's font, which these fields lack.
    Field* newline = NewField(kMultiLineNewline);
    // The event carries a carriage return, but the field stores a line feed, so its text uses a
    // single kind of line break.
    EXPECT_EQ(kContinue, Press(newline, KeyEvent(13, 0, u'\r')));
    EXPECT_EQ("\n", TextOf(newline));
    // The key has no character, so it gets as far as asking the label for its font. NewField
    // assigned no label, and the managed null reference exception is the expected outcome.
    EXPECT_EQ("NullReferenceException", ui_testing::RaisedClass([&] { Press(newline, KeyEvent(282)); }));
}

// Runs keys through the global queue and OnUpdateSelected, the path used while a field is
// selected, instead of calling KeyPressed directly.
TEST_F(UIInput, TheEventLoopRunsQueuedKeysAndEndsEditingOnReturn)
{
    Field* field = NewField();
    Place(field, "abc", 3);
    auto* data = reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(
        tarvic::vm::Object::New(UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "BaseEventData")));
    // Takes no event system, as nothing in this test selects or activates an object.
    KorvaEngine_EventSystems_BaseEventData_ctor(data, nullptr, nullptr);
    // Queues native records with the same type value KeyEvent writes; OnUpdateSelected has to pop
    // them itself.
    const auto queue = [](int32_t keyCode)
    {
        InputEvent event;
        event.type = 4;
        event.keyCode = keyCode;
        GetGUIEventManager().QueueEvent(event);
    };
    // Queued before the field has focus. The key must still be there after the first update,
    // because the next one is expected to apply it.
    queue(8);
    KorvaEngine_UI_InputField_OnUpdateSelected(field, data, nullptr);
    EXPECT_EQ("abc", TextOf(field)) << "an unfocused field leaves the queue";

    // Gives focus by setting the flag, without going through activation. The same key 8 is now
    // popped and turns "abc" into "ab".
    field->m_AllowInput = true;
    KorvaEngine_UI_InputField_OnUpdateSelected(field, data, nullptr);
    EXPECT_EQ("ab", TextOf(field));
    // Having handled a key, the field marks the event data as used.
    EXPECT_TRUE(data->m_Used);
    // Return comes first and ends editing, so the deletion queued behind it must not reach the
    // text. It stays in the queue, which SetUp of the next test empties.
    queue(13);
    queue(8);
    KorvaEngine_UI_InputField_OnUpdateSelected(field, data, nullptr);
    EXPECT_FALSE(field->m_AllowInput);
    EXPECT_EQ("ab", TextOf(field)) << "popping stops at the return";
    EXPECT_EQ("changed F ab\n", TakeEvents()) << "without a text component the end-edit event is not raised";
}

// ---- The keyboard road ---------------------------------------------------------------------

// The shell's keyboard with done and cancelled chosen by the test; its text is
// the record's, as the shell keeps it.
class ScriptedKeyboard final : public ShellDeviceServices
{
public:
    // These answers ignore the record, so every keyboard opened during a test shares one set of
    // flags. A test ends the keyboard by setting done, or done and canceled together.
    bool TouchScreenKeyboardGetDone(TouchScreenKeyboardRecord&) override { return done; }
    bool TouchScreenKeyboardGetWasCanceled(TouchScreenKeyboardRecord&) override { return canceled; }
    bool TouchScreenKeyboardGetActive(TouchScreenKeyboardRecord&) override { return active; }
    // Keeps what the field asks for, so a test can see that the field closed the keyboard when
    // editing ended.
    void TouchScreenKeyboardSetActive(TouchScreenKeyboardRecord&, bool value) override { active = value; }
    // Of the arguments only the starting text is kept; the keyboard type and the options have no
    // influence on these tests.
    void TouchScreenKeyboardCreate(TouchScreenKeyboardRecord& record, const EngineString& text, uint32_t, bool, bool, bool, bool,
                                   const EngineString&) override
    {
        record.text = text;
        active = true;
    }

    // Public so that a test can set them between two frames. FocusedField resets the first two for
    // each new field, and creating a keyboard sets the third.
    bool done = false;
    bool canceled = false;
    bool active = false;
};

// Adds what the on-screen keyboard road needs: platform 8, a scripted keyboard and the canvas and
// mesh services. Tests change the keyboard's state, run Frame and look at what the field took
// over, since the field polls the keyboard in its late update.
class UIInputKeyboard : public UIInput
{
protected:
    void SetUp() override
    {
        // Has to come first: the base sets the platform to 0 and would otherwise overwrite the 8
        // set next.
        UIInput::SetUp();
        s_UIPlatform = 8;
        SetCanvasServices(&GetCanvasPage());
        SetShellDeviceServices(&m_Keyboard);
        SetMeshServices(&m_MeshPage);
    }

    // The base is torn down while the services are still installed, so objects cleaned up there
    // can still reach them. The pointers are then cleared because the keyboard and the mesh page
    // are members of this fixture and end with it, while the service registrations are global.
    void TearDown() override
    {
        UIInput::TearDown();
        SetMeshServices(nullptr);
        SetShellDeviceServices(nullptr);
        SetCanvasServices(nullptr);
    }

    // A field with a label (no font: the label is not redrawn), focused with
    // an open keyboard as activation leaves it.
    Field* FocusedField(const char* text, int32_t lineType = kSingleLine, int32_t validation = kNone, int32_t limit = 0)
    {
        // Puts together the state of a field in the middle of editing without running activation,
        // so keyboard tests need neither an event system nor a font.
        Field* field = NewField(lineType, validation, limit);
        GameObject& label = NewUIObject("Label", m_Canvas, "CanvasRenderer");
        field->m_TextComponent = AddScript<KorvaEngine_UI_Text>(label, UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Text"));
        field->m_Text = ManagedString(text);
        // Opens with the field's own text, so the first frame sees no difference. The last flag is
        // true for both multi-line types, not just for the newline one.
        field->m_Keyboard = KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean(
            field->m_Text, 0, false, lineType != kSingleLine, nullptr);
        field->m_AllowInput = true;
        // The text a cancelled keyboard brings back.
        field->m_OriginalText = field->m_Text;
        // The keyboard is shared by all fields of a test, so flags left from an earlier row would
        // end this field on its first frame.
        m_Keyboard.done = m_Keyboard.canceled = false;
        TakeEvents();
        return field;
    }

    // Replaces the keyboard's whole text rather than adding to it. The field learns of it only at
    // the next Frame.
    static void TypeOnKeyboard(Field* field, const char* text)
    {
        KorvaEngine_TouchScreenKeyboard_set_text(field->m_Keyboard, ManagedString(text), nullptr);
    }

    // Reads the text back from the keyboard, to show what the field wrote there after validating
    // or cutting. The field must still hold a keyboard.
    static std::string KeyboardText(Field* field) { return Utf8(KorvaEngine_TouchScreenKeyboard_get_text(field->m_Keyboard, nullptr)); }

    // One late update, in which the field compares the keyboard's text with its own, checks for
    // done and cancelled, and carries out a requested activation.
    static void Frame(Field* field) { KorvaEngine_UI_InputField_LateUpdate(field, nullptr); }

    // The current event system, its standalone module current over a scripted
    // input that reports touch.
    KorvaEngine_EventSystems_EventSystem* NewEventSystem()
    {
        // Clears the static current system first, so the one made here does not meet one from
        // another test.
        KorvaEngine_EventSystems_EventSystem_set_current(nullptr, nullptr);
        GameObject& holder = NewGameObject("EventSystem");
        auto* system =
            AddScript<KorvaEngine_EventSystems_EventSystem>(holder, UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "EventSystem"));
        auto* input = AddScript<UIFixtures_ScriptedInput>(holder, ProbeClass("ScriptedInput"));
        auto* module = AddScript<KorvaEngine_EventSystems_StandaloneInputModule>(
            holder, UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "StandaloneInputModule"));
        // Replaces the module's default input, so that whether touch is supported comes from the
        // scripted object and not from the machine running the test.
        reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(module)->m_DefaultInput =
            reinterpret_cast<KorvaEngine_EventSystems_BaseInput*>(input);
        input->hasTouch = true;
        // Set directly, as the tests do not run an event system update that would choose a module.
        system->m_CurrentInputModule = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(module);
        // The current system is static and outlives the test, so tests using this helper set it
        // back to null at their end.
        KorvaEngine_EventSystems_EventSystem_set_current(system, nullptr);
        return system;
    }

    // An idle field whose label has a font, so activation is admitted.
    Field* UnfocusedFieldWithFont(const char* text)
    {
        // Starts from a focused field and takes the focus away again, which gives it a label, a
        // text and an original text in one step.
        Field* field = FocusedField(text);
        KorvaEngine_UI_Text_set_font(
            field->m_TextComponent, module_bindings_testing::WrapperAs<KorvaEngine_Font>(NewStandIn<ObjectStandIns::TextRendering::Font>()),
            nullptr);
        // Both must go: the flag because the field would count as already being edited, the
        // keyboard because the tests check that activation opens a new one.
        field->m_AllowInput = false;
        field->m_Keyboard = nullptr;
        return field;
    }

    ScriptedKeyboard m_Keyboard;
    MeshPage m_MeshPage;
};

// The plain course of an edit: text typed on the keyboard, one frame without news, then done. Each
// Frame is one poll by the field.
TEST_F(UIInputKeyboard, TypedTextReachesTheFieldAndDoneEndsEditing)
{
    Field* field = FocusedField("");
    TypeOnKeyboard(field, "abc");
    Frame(field);
    EXPECT_EQ("abc", TextOf(field));
    // The caret follows to the end of the taken text, position 3 for "abc".
    EXPECT_EQ(3, field->m_CaretPosition);
    Frame(field);
    EXPECT_EQ("changed F abc\n", TakeEvents()) << "an unchanged keyboard text raises nothing";
    // Ending clears the focus, drops the field's keyboard object and switches the keyboard off.
    // The end event carries the final text, with no further change event.
    m_Keyboard.done = true;
    Frame(field);
    EXPECT_FALSE(field->m_AllowInput);
    EXPECT_EQ(nullptr, field->m_Keyboard);
    EXPECT_FALSE(m_Keyboard.active);
    EXPECT_EQ("end F abc\n", TakeEvents());
}

// A cancelled keyboard has to undo text the field has already taken over, not just ignore what was
// typed last.
TEST_F(UIInputKeyboard, ACancelledKeyboardRestoresTheTextFromActivation)
{
    Field* field = FocusedField("old");
    TypeOnKeyboard(field, "new");
    // This frame stores "new" and raises its event, so the cancellation has something to restore.
    Frame(field);
    // Sets both flags, as the scripted keyboard does not derive one from the other.
    m_Keyboard.done = m_Keyboard.canceled = true;
    Frame(field);
    EXPECT_TRUE(KorvaEngine_UI_InputField_get_wasCanceled(field, nullptr));
    EXPECT_EQ("old", TextOf(field));
    // The order matters to listeners: they hear of the restored text as a change before the end
    // event, which then carries "old".
    EXPECT_EQ("changed F new\nchanged F old\nend F old\n", TakeEvents());
}

// The field does not take the keyboard's text as it is: it filters and cuts it, then writes the
// result back so that the keyboard shows what was stored.
TEST_F(UIInputKeyboard, TheKeyboardTextIsValidatedCutAndWrittenBack)
{
    // Traces: "-1a-2" loses the letter and the second minus and gives "-12". "abcdef\ngh" on a
    // submit field with limit 3 stops at "abc". A line break on a submit field cuts the text there
    // and ends editing, and those rows expect the end event alone, without a change event before
    // it. On a newline field the same break is ordinary text.
    const struct
    {
        const char* what;
        int32_t lineType;
        int32_t validation;
        int32_t limit;
        const char* typed;
        const char* stored;
        const char* keyboard;
        bool focused;
        const char* events;
    } rows[] = {
        {"a limit of 5", kSingleLine, kNone, 5, "abcdefgh", "abcde", "abcde", true, "changed F abcde\n"},
        {"integer refuses a letter and a second minus", kSingleLine, kInteger, 0, "-1a-2", "-12", "-12", true, "changed F -12\n"},
        {"a line feed ends a submit field", kMultiLineSubmit, kNone, 0, "ab\ncd", "ab", "ab", false, "end F ab\n"},
        {"a carriage return ends it as well", kMultiLineSubmit, kNone, 0, "x\ry", "x", "x", false, "end F x\n"},
        {"the text before the line feed keeps the limit", kMultiLineSubmit, kNone, 3, "abcdef\ngh", "abc", "abc", false, "end F abc\n"},
        {"a newline field keeps it", kMultiLineNewline, kNone, 0, "ab\ncd", "ab\ncd", "ab\ncd", true, "changed F ab\ncd\n"},
    };
    for (const auto& row : rows)
    {
        Field* field = FocusedField("", row.lineType, row.validation, row.limit);
        TypeOnKeyboard(field, row.typed);
        Frame(field);
        EXPECT_EQ(row.stored, TextOf(field)) << row.what;
        // A field that ended its editing holds no keyboard to read from, so its keyboard column
        // cannot be compared.
        if (field->m_Keyboard != nullptr)
        {
            EXPECT_EQ(row.keyboard, KeyboardText(field)) << row.what;
        }
        // Tells apart a text that was merely cut, where editing goes on, from one whose line break
        // ended it.
        EXPECT_EQ(row.focused, field->m_AllowInput) << row.what;
        EXPECT_EQ(row.events, TakeEvents()) << row.what;
    }
}

// A read-only field can still open a keyboard, so it must push its own text back over whatever is
// typed there.
TEST_F(UIInputKeyboard, AReadOnlyFieldWritesItsTextBackAndEndsOnDoneUnchanged)
{
    Field* field = FocusedField("fixed");
    field->m_ReadOnly = true;
    TypeOnKeyboard(field, "typed");
    Frame(field);
    // "typed" was replaced by the field's text within one frame.
    EXPECT_EQ("fixed", KeyboardText(field));
    // Typing and done arrive in the same frame. The typed text must not slip in with the closing,
    // and the log holds only the end event with the unchanged text.
    TypeOnKeyboard(field, "again");
    m_Keyboard.done = true;
    Frame(field);
    EXPECT_EQ("fixed", TextOf(field));
    EXPECT_FALSE(field->m_AllowInput);
    EXPECT_EQ("end F fixed\n", TakeEvents());
}

// The label shows the masked or plain text and the placeholder only while
// the text is empty.
TEST_F(UIInputKeyboard, TheLabelMasksPasswordsAndThePlaceholderShowsOnlyForAnEmptyText)
{
    // Starts empty so that the placeholder's condition holds at first and stops holding with the
    // first character.
    Field* field = FocusedField("");
    // FocusedField gives the label no font and so no redraw; here the label's text is the subject,
    // so it gets one.
    KorvaEngine_UI_Text_set_font(field->m_TextComponent,
                                 module_bindings_testing::WrapperAs<KorvaEngine_Font>(NewStandIn<ObjectStandIns::TextRendering::Font>()),
                                 nullptr);
    GameObject& hint = NewUIObject("Hint", m_Canvas, "CanvasRenderer");
    auto* placeholder = AddScript<KorvaEngine_UI_Text>(hint, UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Text"));
    field->m_Placeholder = reinterpret_cast<KorvaEngine_UI_Graphic*>(placeholder);
    // The shown text is read from the label, not from the field, because for a password the two
    // differ. The second helper reads whether the placeholder component is enabled.
    const auto shown = [&] { return Utf8(KorvaEngine_UI_Text_get_text(field->m_TextComponent, nullptr)); };
    const auto hinted = [&] { return KorvaEngine_Behaviour_get_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(placeholder), nullptr); };

    // Planted so that an update that skipped writing an empty text would be caught with "stale"
    // still showing.
    KorvaEngine_UI_Text_set_text(field->m_TextComponent, ManagedString("stale"), nullptr);
    KorvaEngine_UI_InputField_ForceLabelUpdate(field, nullptr);
    EXPECT_EQ("", shown()) << "an empty text writes the empty string";
    EXPECT_TRUE(hinted());
    TypeOnKeyboard(field, "a");
    Frame(field);
    EXPECT_FALSE(hinted()) << "the first character hides the placeholder";
    // Has to stop the test when it fails, since the next lines read through this pointer.
    ASSERT_NE(nullptr, field->m_InputTextCache);
    EXPECT_EQ("a", Utf8(field->m_InputTextCache->m_LastString)) << "the label's layout is of the shown text";
    // Type 7 sets the password input type. The field's own text stays "pass", while the text laid
    // out for the label is four mask characters, here # because of the line below.
    KorvaEngine_UI_InputField_set_contentType(field, 7, nullptr);
    field->m_AsteriskChar = u'#';
    TypeOnKeyboard(field, "pass");
    Frame(field);
    EXPECT_EQ("####", Utf8(field->m_InputTextCache->m_LastString)) << "one mask character per character";
}

// The shown range over laid-out labels: ten characters 10 wide in a label 35
// wide (three fit), and three lines 10 high in a label 20 high (two fit).
TEST(UIInputLabelRange, TheRangeScrollsToKeepThePositionInView)
{
    // Eleven entries for ten characters: the last, with no width, is the cursor position behind
    // the text. Entry i starts at 10 times i.
    input_field::LabelLayout line;
    for (int32_t i = 0; i <= 10; ++i)
        line.characters.push_back(KorvaEngine_UICharInfo{KorvaEngine_Vector2{float(i) * 10.0f, 0.0f}, i < 10 ? 10.0f : 0.0f});
    line.lines.push_back(KorvaEngine_UILineInfo{0, 10, 0.0f});
    line.visible = 10;
    // Three characters take 30 and fit, a fourth would need 40 and does not.
    line.extentsX = 35.0f;
    line.extentsY = 10.0f;
    input_field::LabelLayout lines = line;
    lines.lines = {KorvaEngine_UILineInfo{0, 10, 0.0f}, KorvaEngine_UILineInfo{4, 10, -10.0f}, KorvaEngine_UILineInfo{8, 10, -20.0f}};
    lines.extentsY = 20.0f;
    // Start is the first index shown and end the one behind the last. With 0 to 3 shown and the
    // caret at 5, the end moves to 5 and the start goes back while widths fit, over 4, 3 and 2,
    // giving 2 to 5. With several lines, position 9 lies in the line starting at 8, so the range
    // begins one line earlier, at 4, and ends at 10. For position 1 the first two lines are shown,
    // ending at 7, just before the third.
    const struct
    {
        const char* what;
        bool multiLine;
        int32_t start, end, position;
        int32_t shownStart, shownEnd;
    } rows[] = {
        {"a caret past the right end makes its character the last shown", false, 0, 3, 5, 2, 5},
        {"a caret left of the start makes its character the first", false, 5, 8, 2, 2, 5},
        {"a caret inside stays", false, 2, 5, 3, 2, 5},
        {"the end is lowered to what is visible", false, 0, 40, 0, 0, 3},
        {"a caret at the end of a scrolled range keeps it", false, 3, 6, 6, 3, 6},
        {"a line below the range brings its line to the bottom", true, 0, 7, 9, 4, 10},
        {"a line above the range brings its line to the top", true, 8, 10, 1, 0, 7},
    };
    for (const auto& row : rows)
    {
        // Copies, because the range is passed by pointer and changed in place.
        int32_t start = row.start;
        int32_t end = row.end;
        input_field::ContainPosition(row.multiLine ? lines : line, row.multiLine, row.position, &start, &end);
        EXPECT_EQ(row.shownStart, start) << row.what;
        EXPECT_EQ(row.shownEnd, end) << row.what;
    }
    // Values that could not result from an empty layout by chance, so an unwanted reset to 0 would
    // show.
    int32_t start = 4;
    int32_t end = 9;
    input_field::ContainPosition(input_field::LabelLayout{}, false, 0, &start, &end);
    EXPECT_EQ(4, start) << "no lines: nothing moves";
    EXPECT_EQ(9, end);
}

// A field whose label has a font, on an event system whose input module is
// current, so that activation is admitted and runs.
TEST_F(UIInputKeyboard, SelectingOnlyRequestsActivationAndTheLateUpdateOpensTheKeyboardAtTheEnd)
{
    // Made before the field is selected, as activation needs a current event system with an input
    // module.
    KorvaEngine_EventSystems_EventSystem* system = NewEventSystem();
    Field* field = UnfocusedFieldWithFont("abc");
    auto* data = reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(
        tarvic::vm::Object::New(UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "BaseEventData")));
    KorvaEngine_EventSystems_BaseEventData_ctor(data, system, nullptr);
    // Two steps by design: selecting sets only the request flag, and the next late update acts on
    // it and clears it.
    KorvaEngine_UI_InputField_OnSelect(field, data, nullptr);
    EXPECT_TRUE(field->m_ShouldActivateNextUpdate);
    EXPECT_FALSE(field->m_AllowInput) << "selecting only requests activation";
    EXPECT_EQ(nullptr, field->m_Keyboard);

    Frame(field);
    EXPECT_TRUE(field->m_AllowInput);
    EXPECT_FALSE(field->m_ShouldActivateNextUpdate);
    // Guards the reads of the keyboard's text below.
    ASSERT_NE(nullptr, field->m_Keyboard) << "the keyboard opens in that late update";
    EXPECT_EQ("abc", KeyboardText(field));
    // On the keyboard platform activation leaves the caret behind the text with nothing selected.
    // With in-place editing the pointer test expects everything selected instead.
    EXPECT_EQ(3, field->m_CaretPosition) << "the caret at the end of the text";
    EXPECT_EQ(3, field->m_CaretSelectPosition);
    // Activation also makes the field's object the event system's selected one.
    EXPECT_EQ(GameObjectOf(field), KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr));

    // Code 31 does not activate on select; a click does.
    s_UIPlatform = 31;
    // The new field is built as focused, so its focus is removed below before it is selected.
    Field* other = FocusedField("");
    // Borrows the first field's label, which has a font. Otherwise a missing activation could come
    // from the label and not from the platform.
    other->m_TextComponent = field->m_TextComponent;
    other->m_AllowInput = false;
    KorvaEngine_UI_InputField_OnSelect(other, data, nullptr);
    EXPECT_FALSE(other->m_ShouldActivateNextUpdate);
    auto* click = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(
        tarvic::vm::Object::New(UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "PointerEventData")));
    KorvaEngine_EventSystems_PointerEventData_ctor(click, system, nullptr);
    // Button 1 is the right one and must not activate; button 0, set below, is the left one and
    // must.
    KorvaEngine_EventSystems_PointerEventData_set_button(click, 1, nullptr);
    KorvaEngine_UI_InputField_OnPointerClick(other, click, nullptr);
    EXPECT_FALSE(other->m_ShouldActivateNextUpdate) << "a right click does nothing";
    KorvaEngine_EventSystems_PointerEventData_set_button(click, 0, nullptr);
    KorvaEngine_UI_InputField_OnPointerClick(other, click, nullptr);
    EXPECT_TRUE(other->m_ShouldActivateNextUpdate);
    // The current system is a static and would otherwise stay set for tests that run later.
    KorvaEngine_EventSystems_EventSystem_set_current(nullptr, nullptr);
}

// In-place editing (code 0): the first press selects and focuses with all
// selected, a second press on the focused field places the caret; a drag past
// the label's right edge steps the selection once a 0.05 s real-time wait.
TEST_F(UIInputKeyboard, PressesFocusThenPlaceTheCaretAndADragOutsideStepsTheSelection)
{
    // Overrides the 8 set by the fixture, so that pointer presses act on the caret inside the
    // field.
    s_UIPlatform = 0;
    KorvaEngine_EventSystems_EventSystem* system = NewEventSystem();
    Field* field = UnfocusedFieldWithFont("abc");
    auto* press = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(
        tarvic::vm::Object::New(UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", "PointerEventData")));
    KorvaEngine_EventSystems_PointerEventData_ctor(press, system, nullptr);
    KorvaEngine_UI_InputField_OnPointerDown(field, press, nullptr);
    EXPECT_TRUE(field->m_ShouldActivateNextUpdate) << "the first press selects the field";
    // The press only requested activation; this late update carries it out and selects all, with
    // the caret at 3 and the other end at 0.
    Frame(field);
    EXPECT_TRUE(field->m_AllowInput);
    EXPECT_EQ(3, field->m_CaretPosition) << "focus selects all";
    EXPECT_EQ(0, field->m_CaretSelectPosition);
    KorvaEngine_UI_InputField_OnPointerDown(field, press, nullptr);
    // Compares the two ends with each other and not with a number: the point is that the second
    // press collapses the selection.
    EXPECT_EQ(field->m_CaretPosition, field->m_CaretSelectPosition) << "a second press places the caret";

    // The label is 100 wide about its centre: a pointer at 500 is past its right edge.
    field->m_CaretPosition = field->m_CaretSelectPosition = 0;
    // Both flags are set by hand to stand in the middle of a drag outside the field, without
    // sending the drag events that lead there.
    field->m_UpdateDrag = true;
    field->m_DragPositionOutOfBounds = true;
    KorvaEngine_EventSystems_PointerEventData_set_position(press, KorvaEngine_Vector2{500.0f, 0.0f}, nullptr);
    // Calls the function that makes the routine and steps it by hand below, so no scheduler and no
    // real waiting is involved.
    auto* routine =
        reinterpret_cast<KorvaEngine_UI_InputFieldDragScroll*>(KorvaEngine_UI_InputField_MouseDragOutsideRect(field, press, nullptr));
    // "abc" has three characters, so the selection's end moves to 1, 2 and 3 while the caret stays
    // at 0 as the anchor.
    for (int32_t step = 1; step <= 3; ++step)
    {
        ASSERT_TRUE(KorvaEngine_UI_InputFieldDragScroll_MoveNext(routine, nullptr));
        EXPECT_EQ(step, field->m_CaretSelectPosition) << "one character a step";
        EXPECT_EQ(0, field->m_CaretPosition) << "the anchor stays";
        // What the routine hands out between steps; the wait length shows how often the selection
        // would move while the pointer stays outside.
        auto* wait = reinterpret_cast<KorvaEngine_WaitForRealtimeSeconds*>(routine->m_Current);
        ASSERT_NE(nullptr, wait);
        EXPECT_EQ(0.05f, wait->waitTime);
    }
    field->m_DragPositionOutOfBounds = false;
    // Used here only as a value that is not null, so the check below proves that the ending
    // routine clears the member.
    field->m_DragCoroutine = reinterpret_cast<KorvaEngine_Coroutine*>(routine);
    EXPECT_FALSE(KorvaEngine_UI_InputFieldDragScroll_MoveNext(routine, nullptr)) << "back inside: the routine ends";
    EXPECT_EQ(nullptr, field->m_DragCoroutine);
    KorvaEngine_EventSystems_EventSystem_set_current(nullptr, nullptr);
}

// A point in the left half of a character gives that character's index, one in the right half
// gives the next, so a click lands at the nearer edge.
TEST(UIInputLabelRange, ThePointFindsTheCharacterWhoseLeftHalfHoldsIt)
{
    input_field::LabelLayout layout;
    // Eight characters in two lines of four, each line starting again at 0, plus an entry without
    // width for the position behind the text.
    for (int32_t i = 0; i <= 8; ++i)
        layout.characters.push_back(KorvaEngine_UICharInfo{KorvaEngine_Vector2{float(i % 4) * 10.0f, 0.0f}, i < 8 ? 10.0f : 0.0f});
    layout.lines = {KorvaEngine_UILineInfo{0, 10, 0.0f}, KorvaEngine_UILineInfo{4, 10, -10.0f}};
    layout.visible = 8;
    // Characters are 10 wide, so the dividing line lies 5 into each: 4 gives index 0 and 6 gives
    // 1. Beyond a line's right end the result is that line's last position, 3 on the first line
    // and 8 on the last. With several lines y picks the line: -15 is in the second, above the text
    // gives 0 and below it gives 8. A single-line query stays on the first line.
    const struct
    {
        bool multiLine;
        float x, y;
        int32_t index;
    } rows[] = {
        {false, 4.0f, 0.0f, 0},  {false, 6.0f, 0.0f, 1},   {false, 24.0f, -3.0f, 2}, {false, 95.0f, 0.0f, 3},
        {true, 6.0f, -15.0f, 5}, {true, 95.0f, -15.0f, 8}, {true, 6.0f, 30.0f, 0},   {true, 6.0f, -50.0f, 8},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.index, input_field::CharacterIndexAt(layout, row.multiLine, row.x, row.y, 1.0f)) << row.x << " " << row.y;
    EXPECT_EQ(0, input_field::CharacterIndexAt(input_field::LabelLayout{}, true, 5.0f, 0.0f, 1.0f)) << "no lines";
}

// A field without a label reports a preferred size of 0 in both directions. The minimum, flexible
// and priority values are the constants the field gives to a layout group.
TEST_F(UIInputKeyboard, AsALayoutElementOnlyThePreferredSizeComesFromTheText)
{
    Field* field = NewField();
    EXPECT_EQ(0.0f, KorvaEngine_UI_InputField_get_preferredWidth(field, nullptr)) << "no label";
    EXPECT_EQ(0.0f, KorvaEngine_UI_InputField_get_preferredHeight(field, nullptr));
    EXPECT_EQ(0.0f, KorvaEngine_UI_InputField_get_minWidth(field, nullptr));
    EXPECT_EQ(0.0f, KorvaEngine_UI_InputField_get_minHeight(field, nullptr));
    EXPECT_EQ(-1.0f, KorvaEngine_UI_InputField_get_flexibleWidth(field, nullptr));
    EXPECT_EQ(-1.0f, KorvaEngine_UI_InputField_get_flexibleHeight(field, nullptr));
    EXPECT_EQ(1, KorvaEngine_UI_InputField_get_layoutPriority(field, nullptr));
}

// The default rate 0.85 blinks with a period of 1/0.85 s, half shown; a
// rate of 0 shows a steady caret and starts no routine.
TEST_F(UIInputKeyboard, TheCaretBlinksAtItsRateAndARateOfZeroHoldsItSteady)
{
    Field* field = FocusedField("abc");
    // Set while the rate is 0 so that making the caret visible cannot start a routine.
    KorvaEngine_UI_InputField_set_caretBlinkRate(field, 0.0f, nullptr);
    // Hidden first, so that finding it visible afterwards is the work of the call and not the
    // starting state.
    field->m_CaretVisible = false;
    // The clock is set by the test, which makes the blink phase exact. The start time recorded
    // now, 10, is the origin for the elapsed times below.
    s_UITime = 10.0f;
    KorvaEngine_UI_InputField_SetCaretVisible(field, nullptr);
    EXPECT_TRUE(field->m_CaretVisible);
    EXPECT_EQ(nullptr, field->m_BlinkCoroutine) << "no routine for a rate of 0";
    EXPECT_EQ(10.0f, field->m_BlinkStartTime);

    KorvaEngine_UI_InputField_set_caretBlinkRate(field, 0.85f, nullptr);
    EXPECT_NE(nullptr, field->m_BlinkCoroutine) << "a positive rate on a focused field starts the routine";
    // A routine of the test's own, stepped by hand; the one the field has just started is only
    // checked for being there.
    auto* blink = reinterpret_cast<KorvaEngine_UI_InputFieldCaretBlink*>(KorvaEngine_UI_InputField_CaretBlink(field, nullptr));
    field->m_CaretVisible = false;
    ASSERT_TRUE(KorvaEngine_UI_InputFieldCaretBlink_MoveNext(blink, nullptr));
    EXPECT_TRUE(field->m_CaretVisible) << "the first step shows the caret";
    // The period is 1/0.85, about 1.176 s, and the caret shows during its first half, about 0.588
    // s. So 0.3 is visible, 0.7 and 1.1 are hidden, 1.2 is 0.024 into the second period and
    // visible again, and 1.9 is 0.724 into it and hidden.
    const struct
    {
        float elapsed;
        bool visible;
    } rows[] = {{0.3f, true}, {0.7f, false}, {1.1f, false}, {1.2f, true}, {1.9f, false}};
    for (const auto& row : rows)
    {
        s_UITime = 10.0f + row.elapsed;
        ASSERT_TRUE(KorvaEngine_UI_InputFieldCaretBlink_MoveNext(blink, nullptr));
        EXPECT_EQ(row.visible, field->m_CaretVisible) << row.elapsed;
    }
    // The routine checks the focus itself: losing it ends the routine at its next step and clears
    // the field's reference to it.
    field->m_AllowInput = false;
    EXPECT_FALSE(KorvaEngine_UI_InputFieldCaretBlink_MoveNext(blink, nullptr)) << "unfocused: the routine ends";
    EXPECT_EQ(nullptr, field->m_BlinkCoroutine);
}

// Asks the platform-dependent properties directly, then checks which requests for activation get
// through.
TEST_F(UIInputKeyboard, PlatformQueriesAndActivationRequests)
{
    Field* field = NewField();
    // On platform 8 the hide property follows the field's setting. On 0 and 26 it is true although
    // the setting is false. Of the platforms listed only 31 does not activate on selection.
    const struct
    {
        int32_t platform;
        bool hideSetting;
        bool hide;
        bool activateOnSelect;
    } rows[] = {{8, false, false, true}, {8, true, true, true}, {31, false, false, false}, {0, false, true, true}, {26, false, true, true}};
    for (const auto& row : rows)
    {
        s_UIPlatform = row.platform;
        field->m_HideMobileInput = row.hideSetting;
        EXPECT_EQ(row.hide, KorvaEngine_UI_InputField_get_shouldHideMobileInput(field, nullptr)) << row.platform;
        EXPECT_EQ(row.activateOnSelect, KorvaEngine_UI_InputField_get_shouldActivateOnSelect(field, nullptr)) << row.platform;
    }
    // Chosen because selecting does not activate here, so the request seen below can only come
    // from the submit.
    s_UIPlatform = 31;
    KorvaEngine_UI_InputField_OnSubmit(field, nullptr, nullptr);
    EXPECT_TRUE(field->m_ShouldActivateNextUpdate) << "a submit asks for activation on every platform";
    // Cleared so that the next check starts without a pending request.
    field->m_ShouldActivateNextUpdate = false;
    KorvaEngine_UI_InputField_ActivateInputField(field, nullptr);
    EXPECT_FALSE(field->m_ShouldActivateNextUpdate) << "no text component: nothing";
}

// ---- The core library's character tests --------------------------------------------------

// Three lines of a laid-out label, ten units a character: "abcd\n" (0-4),
// "ef\n" (5-7) and "ghij" (8-11), 10 high, with the end-of-text cursor last.
input_field::LabelLayout ThreeLines()
{
    // Shared by the caret, selection and line-step tests, so a change to these numbers moves the
    // expected values in all of them.
    input_field::LabelLayout layout;
    // Columns start again at 0 with each line. Indices 4 and 7 are the line feeds and 12 the end
    // of the text; these three get no width below.
    const float columns[] = {0, 10, 20, 30, 40, 0, 10, 20, 0, 10, 20, 30, 40};
    for (int32_t i = 0; i < 13; ++i)
        layout.characters.push_back(
            KorvaEngine_UICharInfo{KorvaEngine_Vector2{columns[i], 0.0f}, i == 4 || i == 7 || i == 12 ? 0.0f : 10.0f});
    // Each line holds its first character's index, its height and its top, which goes down by 10 a
    // line.
    layout.lines = {KorvaEngine_UILineInfo{0, 10, 0.0f}, KorvaEngine_UILineInfo{5, 10, -10.0f}, KorvaEngine_UILineInfo{8, 10, -20.0f}};
    // One less than the number of entries, as the end-of-text cursor is not a visible character.
    layout.visible = 12;
    return layout;
}

// Up and down look for the horizontally nearest place in the neighbouring line, and the flag
// decides what happens when there is no such line.
TEST(UIInputLabelRange, UpAndDownStepALineToTheNearestColumnAndStopAtTheEnds)
{
    const input_field::LabelLayout layout = ThreeLines();
    // From 1, at x 10, the nearest place in the middle line is index 6, also at 10. From 3, at x
    // 30, that line is too short and its line feed at 7 is taken. On the last line, 9 goes to the
    // end at 12 when the flag is set and otherwise stays. Position 40 is not in the layout, so it
    // goes to the text's end or start.
    const struct
    {
        const char* what;
        bool up;
        int32_t from;
        bool toTheEnd;
        int32_t target;
    } rows[] = {
        {"down from column 1 of the first line lands on column 1", false, 1, true, 6},
        {"down past a short line's end lands on its end", false, 3, true, 7},
        {"down from the middle line", false, 6, true, 9},
        {"down on the last line goes to the text's end", false, 9, true, 12},
        {"down on the last line without going to the end stays", false, 9, false, 9},
        {"down from beyond the laid-out text goes to the end", false, 40, true, 12},
        {"up from column 1 of the last line", true, 9, true, 6},
        {"up from column 3 of the last line stops at the short line's end", true, 11, true, 7},
        {"up from the middle line", true, 6, true, 1},
        {"up on the first line goes to the start", true, 2, true, 0},
        {"up on the first line without going to the start stays", true, 2, false, 2},
        {"up from beyond the laid-out text goes to the start", true, 40, true, 0},
    };
    for (const auto& row : rows)
    {
        // Only the downward step takes a text length, here 12, because its furthest target is the
        // end of the text; upwards that target is 0.
        const int32_t target = row.up ? input_field::LineUpPosition(layout, row.from, row.toTheEnd)
                                      : input_field::LineDownPosition(layout, row.from, row.toTheEnd, 12);
        EXPECT_EQ(row.target, target) << row.what;
    }
    EXPECT_EQ(0, input_field::LineUpPosition(input_field::LabelLayout{}, 3, true)) << "no layout";
    // Without a layout the given length, 7, is the answer, not a position worked out from
    // characters.
    EXPECT_EQ(7, input_field::LineDownPosition(input_field::LabelLayout{}, 3, true, 7));
}

// The caret and the selection over the same label, two pixels a unit.
TEST(UIInputLabelRange, TheCaretAndTheSelectionFollowTheLaidOutCharacters)
{
    // The label's numbers are divided by the scale of 2, so ten units become five in the results
    // below.
    const input_field::LabelLayout layout = ThreeLines();
    input_field::LabelRectangle caret;
    // Position 7 in a range shown from 1 is shown index 6: x 10 and top -10, halved to 5 and -5. A
    // caret 1 wide ends at 6, and the line height of 10 becomes 5, giving a bottom of -10.
    ASSERT_TRUE(input_field::CaretRectangle(layout, 7, 1, 2.0f, 100.0f, 1.0f, &caret));
    EXPECT_EQ(5.0f, caret.left) << "shown index 6 is column 1 of the middle line";
    EXPECT_EQ(6.0f, caret.right);
    EXPECT_EQ(-5.0f, caret.top);
    EXPECT_EQ(-10.0f, caret.bottom);
    // Index 4 lies at x 40, which is 20 after scaling and beyond the edge at 12. The left side is
    // pulled back to 12; the width of 2 is then added, so the right side is 14.
    ASSERT_TRUE(input_field::CaretRectangle(layout, 4, 0, 2.0f, 12.0f, 2.0f, &caret));
    EXPECT_EQ(12.0f, caret.left) << "kept within the label's right edge";
    EXPECT_EQ(14.0f, caret.right);
    // Position 0 minus a start of 5 is negative and is taken as 0.
    ASSERT_TRUE(input_field::CaretRectangle(layout, 0, 5, 2.0f, 100.0f, 1.0f, &caret));
    EXPECT_EQ(0.0f, caret.left) << "a caret before the shown range sits at its start";
    EXPECT_FALSE(input_field::CaretRectangle(input_field::LabelLayout{}, 0, 0, 1.0f, 10.0f, 1.0f, &caret)) << "no lines, no caret";

    // The range covers the characters from the lower to the higher position without the last. From
    // 2 to 7 gives x 20 to 40 on the first line and 0 to 20 on the second, halved to 10 to 20 and
    // 0 to 10. With the range shown from 3, positions 4 and 6 become 1 and 3 and give the same
    // rectangle as the first row.
    const struct
    {
        const char* what;
        int32_t caret, select, drawStart;
        float xMax;
        std::vector<std::array<float, 4>> rectangles; // left, bottom, right, top
    } rows[] = {
        {"within a line", 1, 3, 0, 100.0f, {{5, -5, 15, 0}}},
        {"either way round", 3, 1, 0, 100.0f, {{5, -5, 15, 0}}},
        {"over two lines: one rectangle a line", 2, 7, 0, 100.0f, {{10, -5, 20, 0}, {0, -10, 10, -5}}},
        {"over three lines", 0, 10, 0, 100.0f, {{0, -5, 20, 0}, {0, -10, 10, -5}, {0, -15, 10, -10}}},
        {"a right edge past the label snaps to it", 0, 3, 0, 12.0f, {{0, -5, 12, 0}}},
        {"the shown range moves both ends", 4, 6, 3, 100.0f, {{5, -5, 15, 0}}},
        {"past the last line's end nothing is drawn beyond it", 8, 40, 0, 100.0f, {{0, -15, 20, -10}}},
    };
    for (const auto& row : rows)
    {
        const std::vector<input_field::LabelRectangle> got =
            input_field::HighlightRectangles(layout, row.caret, row.select, row.drawStart, 2.0f, 0.0f, row.xMax);
        // Stops the test on a different count, as the loop below indexes the expected list by the
        // number of rectangles received.
        ASSERT_EQ(row.rectangles.size(), got.size()) << row.what;
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ(row.rectangles[i][0], got[i].left) << row.what << " " << i;
            EXPECT_EQ(row.rectangles[i][1], got[i].bottom) << row.what << " " << i;
            EXPECT_EQ(row.rectangles[i][2], got[i].right) << row.what << " " << i;
            EXPECT_EQ(row.rectangles[i][3], got[i].top) << row.what << " " << i;
        }
    }
}

// The caret object appears on the first redraw of a focused field where the
// field draws its own caret: named after the field, hidden, first under the
// label's parent and on the field's layer; the placement follows the label.
TEST_F(UIInputKeyboard, TheCaretObjectIsMadeBehindTheLabelOnlyWhereTheFieldDrawsItsCaret)
{
    Field* field = FocusedField("abc");
    KorvaEngine_GameObject* owner = GameObjectOf(field);
    // Not the default layer, so that the caret object's layer shows where it was taken from.
    KorvaEngine_GameObject_set_layer(owner, 5, nullptr);
    // On platform 8 with this setting off, the platform's own keyboard shows the text and caret,
    // and a redraw must create nothing.
    field->m_HideMobileInput = false;
    KorvaEngine_UI_InputField_Rebuild(field, 4, nullptr);
    EXPECT_EQ(nullptr, field->m_CachedInputRenderer) << "the platform keyboard shows the text: no caret object";
    EXPECT_EQ(nullptr, field->m_Mesh);

    field->m_HideMobileInput = true;
    // A different stage first, to show that the caret is tied to stage 4 and not to any rebuild.
    KorvaEngine_UI_InputField_Rebuild(field, 3, nullptr);
    EXPECT_EQ(nullptr, field->m_CachedInputRenderer) << "only the late pre-render stage redraws the caret";
    KorvaEngine_UI_InputField_Rebuild(field, 4, nullptr);
    // Both pointers are read below, so a missing caret object has to end the test here.
    ASSERT_NE(nullptr, field->m_CachedInputRenderer);
    ASSERT_NE(nullptr, field->m_CaretRectTrans);
    EXPECT_NE(nullptr, field->m_Mesh);
    KorvaEngine_GameObject* caret =
        KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(field->m_CaretRectTrans), nullptr);
    EXPECT_EQ("Field Input Caret", Utf8(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(caret), nullptr)));
    EXPECT_EQ(52, KorvaEngine_Object_get_hideFlags(reinterpret_cast<KorvaEngine_Object*>(caret), nullptr));
    EXPECT_EQ(5, KorvaEngine_GameObject_get_layer(caret, nullptr)) << "the field's layer";
    KorvaEngine_Transform* labelParent = KorvaEngine_Transform_get_parent(
        KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(field->m_TextComponent), nullptr), nullptr);
    // Canvas children are drawn in sibling order, so being child 0 puts the caret and the
    // selection underneath the label's text.
    EXPECT_EQ(reinterpret_cast<KorvaEngine_Transform*>(field->m_CaretRectTrans), KorvaEngine_Transform_GetChild(labelParent, 0, nullptr))
        << "first under the label's parent, so it draws behind the label";

    auto* label = reinterpret_cast<KorvaEngine_RectTransform*>(
        KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(field->m_TextComponent), nullptr));
    // Size and pivot are changed after the caret object exists, so only a later alignment can have
    // copied them.
    KorvaEngine_RectTransform_set_sizeDelta(label, KorvaEngine_Vector2{80.0f, 24.0f}, nullptr);
    KorvaEngine_RectTransform_set_pivot(label, KorvaEngine_Vector2{0.0f, 1.0f}, nullptr);
    KorvaEngine_UI_InputField_AssignPositioningIfNeeded(field, nullptr);
    const KorvaEngine_Vector2 size = KorvaEngine_RectTransform_get_sizeDelta(field->m_CaretRectTrans, nullptr);
    const KorvaEngine_Vector2 pivot = KorvaEngine_RectTransform_get_pivot(field->m_CaretRectTrans, nullptr);
    EXPECT_EQ(80.0f, size.x);
    EXPECT_EQ(24.0f, size.y);
    EXPECT_EQ(0.0f, pivot.x);
    EXPECT_EQ(1.0f, pivot.y);

    // Remembered in order to compare after disabling: the mesh goes away while the object with its
    // renderer must be the same one.
    KorvaEngine_CanvasRenderer* renderer = field->m_CachedInputRenderer;
    auto* labelGraphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(field->m_TextComponent);
    // The label was assigned after the field's script had been added. Switching the field off and
    // on runs its enabling again, now with a label to listen to.
    KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(field), false, nullptr);
    KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(field), true, nullptr);
    EXPECT_NE(nullptr, labelGraphic->m_OnDirtyVertsCallback) << "an enabled field listens to its label's vertices";
    KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(field), false, nullptr);
    // The handler has to come off again, or the label would go on calling a disabled field
    // whenever its vertices change.
    EXPECT_EQ(nullptr, labelGraphic->m_OnDirtyVertsCallback) << "and a disabled one no longer";
    EXPECT_EQ(nullptr, field->m_Mesh) << "disabling destroys the mesh";
    EXPECT_EQ(renderer, field->m_CachedInputRenderer) << "the caret object stays";
    EXPECT_TRUE(s_UIExceptions.empty());
}

// ---- Default controls ----------------------------------------------------------------------

// A made control's hierarchy, one line an object: depth, name, active flag,
// layer, component classes, the rectangle and the graphics' colours.
std::string Hierarchy(KorvaEngine_GameObject* object, int depth = 0)
{
    // Two spaces for each level, so the text shows who is whose child.
    std::string out(size_t(depth) * 2, ' ');
    out += Utf8(KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(object), nullptr));
    if (!KorvaEngine_GameObject_get_activeSelf(object, nullptr))
        out += " (inactive)";
    out += " layer " + std::to_string(KorvaEngine_GameObject_get_layer(object, nullptr));
    // Goes to the native object because its component list can be walked by index, which keeps the
    // order in which components were added part of the comparison.
    auto& native = *static_cast<GameObject*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(object)));
    for (size_t i = 0; i < native.GetComponentCount(); ++i)
    {
        Korva::Component* component = native.GetComponentAtIndex(i);
        // Right for native components such as CanvasRenderer. A script component gets its managed
        // class name below instead, as its native class does not tell which script it is.
        std::string name = component->GetClassName();
        auto* behaviour = dynamic_cast<MonoBehaviour*>(component);
        if (behaviour != nullptr && behaviour->GetInstance() != nullptr)
        {
            auto* instance = reinterpret_cast<TarvicObject*>(behaviour->GetInstance());
            name = instance->klass->name;
            // Limited to the three graphics the controls are built from, whose instances can be
            // treated as a Graphic for reading the colour.
            if (name == "Image" || name == "Text" || name == "RawImage")
            {
                const KorvaEngine_Color c = KorvaEngine_UI_Graphic_get_color(reinterpret_cast<KorvaEngine_UI_Graphic*>(instance), nullptr);
                char colour[96];
                // Three decimals are enough to tell the colours apart and hide rounding in the
                // last digits.
                std::snprintf(colour, sizeof(colour), " (%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a);
                name += colour;
            }
            // Tests the beginning of the name and not the whole, because the colour has already
            // been added to it.
            if (name.rfind("Text", 0) == 0)
                name += " \"" + Utf8(KorvaEngine_UI_Text_get_text(reinterpret_cast<KorvaEngine_UI_Text*>(instance), nullptr)) + "\"";
        }
        out += " [" + name + "]";
    }
    // Taken as a rectangle transform without a check, so every object in the tree must have one.
    auto* rect = reinterpret_cast<KorvaEngine_RectTransform*>(KorvaEngine_GameObject_get_transform(object, nullptr));
    char numbers[256];
    const KorvaEngine_Vector2 values[] = {
        KorvaEngine_RectTransform_get_anchorMin(rect, nullptr), KorvaEngine_RectTransform_get_anchorMax(rect, nullptr),
        KorvaEngine_RectTransform_get_anchoredPosition(rect, nullptr), KorvaEngine_RectTransform_get_sizeDelta(rect, nullptr),
        KorvaEngine_RectTransform_get_pivot(rect, nullptr)};
    // The %g format writes whole numbers without decimals, 160 and not 160.000, and the expected
    // text is written that way.
    std::snprintf(numbers, sizeof(numbers), " min (%g, %g) max (%g, %g) pos (%g, %g) size (%g, %g) pivot (%g, %g)", values[0].x,
                  values[0].y, values[1].x, values[1].y, values[2].x, values[2].y, values[3].x, values[3].y, values[4].x, values[4].y);
    out += numbers;
    out += "\n";
    KorvaEngine_Transform* transform = KorvaEngine_GameObject_get_transform(object, nullptr);
    // Children are visited in sibling order, so a changed order fails the comparison even when the
    // objects are the same.
    for (int32_t i = 0; i < KorvaEngine_Transform_get_childCount(transform, nullptr); ++i)
        out += Hierarchy(KorvaEngine_Component_get_gameObject(
                             reinterpret_cast<KorvaEngine_Component*>(KorvaEngine_Transform_GetChild(transform, i, nullptr)), nullptr),
                         depth + 1);
    return out;
}

// Every object, component, rectangle, colour and text of the eleven
// controls, made with no sprites (the images stay without one and nothing
// fails). The slider's and scrollbars' handles and fill already show the
// anchors their controls' values give them.
constexpr const char* kDefaultControls =
    R"(Panel layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 0.392)] min (0, 0) max (1, 1) pos (0, 0) size (0, 0) pivot (0.5, 0.5)
Button layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] [Button] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (160, 30) pivot (0.5, 0.5)
  Text layer 0 [RectTransform] [CanvasRenderer] [Text (0.196, 0.196, 0.196, 1.000) "Button"] min (0, 0) max (1, 1) pos (0, 0) size (0, 0) pivot (0.5, 0.5)
Text layer 0 [RectTransform] [CanvasRenderer] [Text (0.196, 0.196, 0.196, 1.000) "Sample text"] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (160, 30) pivot (0.5, 0.5)
Image layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (100, 100) pivot (0.5, 0.5)
RawImage layer 0 [RectTransform] [CanvasRenderer] [RawImage (1.000, 1.000, 1.000, 1.000)] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (100, 100) pivot (0.5, 0.5)
Slider layer 0 [RectTransform] [Slider] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (160, 20) pivot (0.5, 0.5)
  Background layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0, 0.25) max (1, 0.75) pos (0, 0) size (0, 0) pivot (0.5, 0.5)
  Fill Area layer 0 [RectTransform] min (0, 0.25) max (1, 0.75) pos (-5, 0) size (-20, 0) pivot (0.5, 0.5)
    Fill layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0, 0) max (0, 1) pos (0, 0) size (10, 0) pivot (0.5, 0.5)
  Handle Slide Area layer 0 [RectTransform] min (0, 0) max (1, 1) pos (0, 0) size (-20, 0) pivot (0.5, 0.5)
    Handle layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0, 0) max (0, 1) pos (0, 0) size (20, 0) pivot (0.5, 0.5)
Scrollbar layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] [Scrollbar] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (160, 20) pivot (0.5, 0.5)
  Sliding Area layer 0 [RectTransform] min (0, 0) max (1, 1) pos (0, 0) size (-20, -20) pivot (0.5, 0.5)
    Handle layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0, 0) max (0.2, 1) pos (0, 0) size (20, 20) pivot (0.5, 0.5)
Toggle layer 0 [RectTransform] [Toggle] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (160, 20) pivot (0.5, 0.5)
  Background layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0, 1) max (0, 1) pos (10, -10) size (20, 20) pivot (0.5, 0.5)
    Checkmark layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (20, 20) pivot (0.5, 0.5)
  Label layer 0 [RectTransform] [CanvasRenderer] [Text (0.196, 0.196, 0.196, 1.000) "Toggle"] min (0, 0) max (1, 1) pos (9, -0.5) size (-28, -3) pivot (0.5, 0.5)
InputField layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] [InputField] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (160, 30) pivot (0.5, 0.5)
  Placeholder layer 0 [RectTransform] [CanvasRenderer] [Text (0.196, 0.196, 0.196, 0.500) "Enter text..."] min (0, 0) max (1, 1) pos (0, -0.5) size (-20, -13) pivot (0.5, 0.5)
  Text layer 0 [RectTransform] [CanvasRenderer] [Text (0.196, 0.196, 0.196, 1.000) ""] min (0, 0) max (1, 1) pos (0, -0.5) size (-20, -13) pivot (0.5, 0.5)
Dropdown layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] [Dropdown] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (160, 30) pivot (0.5, 0.5)
  Label layer 0 [RectTransform] [CanvasRenderer] [Text (0.196, 0.196, 0.196, 1.000) "Option A"] min (0, 0) max (1, 1) pos (-7.5, -0.5) size (-35, -13) pivot (0.5, 0.5)
  Arrow layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (1, 0.5) max (1, 0.5) pos (-15, 0) size (20, 20) pivot (0.5, 0.5)
  Template (inactive) layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] [ScrollRect] min (0, 0) max (1, 0) pos (0, 2) size (0, 150) pivot (0.5, 1)
    Viewport layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] [Mask] min (0, 0) max (1, 1) pos (0, 0) size (-18, 0) pivot (0, 1)
      Content layer 0 [RectTransform] min (0, 1) max (1, 1) pos (0, 0) size (0, 28) pivot (0.5, 1)
        Item layer 0 [RectTransform] [Toggle] min (0, 0.5) max (1, 0.5) pos (0, 0) size (0, 20) pivot (0.5, 0.5)
          Item Background layer 0 [RectTransform] [CanvasRenderer] [Image (0.961, 0.961, 0.961, 1.000)] min (0, 0) max (1, 1) pos (0, 0) size (0, 0) pivot (0.5, 0.5)
          Item Checkmark layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0, 0.5) max (0, 0.5) pos (10, 0) size (20, 20) pivot (0.5, 0.5)
          Item Label layer 0 [RectTransform] [CanvasRenderer] [Text (0.196, 0.196, 0.196, 1.000) "Option A"] min (0, 0) max (1, 1) pos (5, -0.5) size (-30, -3) pivot (0.5, 0.5)
    Scrollbar layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] [Scrollbar] min (1, 0) max (1, 1) pos (0, 0) size (20, 0) pivot (1, 1)
      Sliding Area layer 0 [RectTransform] min (0, 0) max (1, 1) pos (0, 0) size (-20, -20) pivot (0.5, 0.5)
        Handle layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0, 0) max (1, 0.2) pos (0, 0) size (20, 20) pivot (0.5, 0.5)
Scroll View layer 0 [RectTransform] [ScrollRect] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 0.392)] min (0.5, 0.5) max (0.5, 0.5) pos (0, 0) size (200, 200) pivot (0.5, 0.5)
  Viewport layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] [Mask] min (0, 0) max (1, 1) pos (0, 0) size (0, 0) pivot (0, 1)
    Content layer 0 [RectTransform] min (0, 1) max (1, 1) pos (0, 0) size (0, 300) pivot (0, 1)
  Scrollbar Horizontal layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] [Scrollbar] min (0, 0) max (1, 0) pos (0, 0) size (0, 20) pivot (0, 0)
    Sliding Area layer 0 [RectTransform] min (0, 0) max (1, 1) pos (0, 0) size (-20, -20) pivot (0.5, 0.5)
      Handle layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0, 0) max (0.2, 1) pos (0, 0) size (20, 20) pivot (0.5, 0.5)
  Scrollbar Vertical layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] [Scrollbar] min (1, 0) max (1, 1) pos (0, 0) size (20, 0) pivot (1, 1)
    Sliding Area layer 0 [RectTransform] min (0, 0) max (1, 1) pos (0, 0) size (-20, -20) pivot (0.5, 0.5)
      Handle layer 0 [RectTransform] [CanvasRenderer] [Image (1.000, 1.000, 1.000, 1.000)] min (0, 0) max (1, 0.2) pos (0, 0) size (20, 20) pivot (0.5, 0.5)
)";

TEST_F(UIInputKeyboard, TheDefaultControlsAreBuiltWithTheirChildrenRectanglesAndColours)
{
    // Value-initialised, so every sprite in it is null.
    const KorvaEngine_UI_DefaultControls_Resources none{};
    // The calls are in the order of the expected text, as the descriptions are joined into one
    // string and compared whole. A new control needs its text at the matching place.
    KorvaEngine_GameObject* made[] = {KorvaEngine_UI_DefaultControls_CreatePanel(none, nullptr),
                                      KorvaEngine_UI_DefaultControls_CreateButton(none, nullptr),
                                      KorvaEngine_UI_DefaultControls_CreateText(nullptr),
                                      KorvaEngine_UI_DefaultControls_CreateImage(nullptr),
                                      KorvaEngine_UI_DefaultControls_CreateRawImage(nullptr),
                                      KorvaEngine_UI_DefaultControls_CreateSlider(none, nullptr),
                                      KorvaEngine_UI_DefaultControls_CreateScrollbar(none, nullptr),
                                      KorvaEngine_UI_DefaultControls_CreateToggle(none, nullptr),
                                      KorvaEngine_UI_DefaultControls_CreateInputField(none, nullptr),
                                      KorvaEngine_UI_DefaultControls_CreateDropdown(none, nullptr),
                                      KorvaEngine_UI_DefaultControls_CreateScrollView(none, nullptr)};
    std::string shown;
    for (KorvaEngine_GameObject* root : made)
        shown += Hierarchy(root);
    EXPECT_EQ(kDefaultControls, shown);
    // Creating a control could raise a managed exception or log an error and still give the right
    // hierarchy, so both are checked as well.
    EXPECT_TRUE(s_UIExceptions.empty());
    EXPECT_TRUE(ui_testing::ErrorsLogged().empty());
    // The controls were made as root objects outside the canvas, so the test destroys them itself;
    // destroying a root takes its children along.
    for (KorvaEngine_GameObject* root : made)
        DestroyObjectHighLevel(static_cast<GameObject*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(root))));
}

// A made control takes the layer of what it is put under, all the way down;
// the dropdown's list starts hidden, its caption showing the first option.
TEST_F(UIInputKeyboard, MadeControlsTakeTheirParentsLayerAndTheDropdownStartsClosed)
{
    // The dropdown is the deepest of the controls and has an inactive part, which makes it a good
    // case for a layer that must reach every object.
    const KorvaEngine_UI_DefaultControls_Resources none{};
    KorvaEngine_GameObject* dropdown = KorvaEngine_UI_DefaultControls_CreateDropdown(none, nullptr);
    EXPECT_EQ(0, KorvaEngine_GameObject_get_layer(dropdown, nullptr)) << "a root keeps the default layer";
    GameObject& canvas = NewUIObject("Layered", nullptr);
    canvas.SetLayer(5);
    // Puts the control under an object on layer 5 and passes that layer on to the whole tree.
    KorvaEngine_UI_DefaultControls_SetParentAndAlign(dropdown, ui_testing::WrapperOf(canvas), nullptr);
    const std::string hierarchy = Hierarchy(dropdown);
    // Searches the whole description for an object left on layer 0. The message prints the tree,
    // so a failure shows which one it was.
    EXPECT_EQ(std::string::npos, hierarchy.find(" layer 0 ")) << hierarchy;
    EXPECT_NE(std::string::npos, hierarchy.find("Item Label layer 5")) << "the inactive list too";
    // Looked up by type on the root object, so the checks below run on the control itself and not
    // on its description.
    auto* control = reinterpret_cast<KorvaEngine_UI_Dropdown*>(KorvaEngine_GameObject_GetComponent_Type(
        dropdown, korva_api::TypeObjectOf(UIClass("KorvaEngine.UI", "KorvaEngine.UI", "Dropdown")), nullptr));
    ASSERT_NE(nullptr, control);
    EXPECT_EQ(0, KorvaEngine_UI_Dropdown_get_value(control, nullptr));
    EXPECT_EQ("Option A", Utf8(KorvaEngine_UI_Text_get_text(KorvaEngine_UI_Dropdown_get_captionText(control, nullptr), nullptr)));
    // Follows the control's own reference to its list template, so this also shows that the
    // reference was set.
    EXPECT_FALSE(KorvaEngine_GameObject_get_activeSelf(
        KorvaEngine_Component_get_gameObject(
            reinterpret_cast<KorvaEngine_Component*>(KorvaEngine_UI_Dropdown_get_template(control, nullptr)), nullptr),
        nullptr));
}

// Checks the character functions beyond ASCII: letters with a case pair, a letter without case,
// and characters that are not letters.
TEST_F(UIInput, CharacterTestsAndCaseMaps)
{
    // A letter need not have a case: U+65E5 is a letter, neither upper nor lower, and maps to
    // itself both ways. U+00E9 and U+0416 show that the case maps also cover accented Latin and
    // Cyrillic, while a digit, a space and an apostrophe come back unchanged.
    const struct
    {
        char16_t c;
        bool letter;
        bool upper;
        bool lower;
        char16_t toUpper;
        char16_t toLower;
    } rows[] = {
        {u'a', true, false, true, u'A', u'a'},
        {u'Z', true, true, false, u'Z', u'z'},
        {u'5', false, false, false, u'5', u'5'},
        {u' ', false, false, false, u' ', u' '},
        {u'\u00e9', true, false, true, u'\u00c9', u'\u00e9'},
        {u'\u0416', true, true, false, u'\u0416', u'\u0436'},
        {u'\u65e5', true, false, false, u'\u65e5', u'\u65e5'},
        {u'\'', false, false, false, u'\'', u'\''},
    };
    for (const auto& row : rows)
    {
        // The code is printed as a number, since the character itself may not be printable in a
        // test log.
        EXPECT_EQ(row.letter, System_Char_IsLetter(row.c, nullptr)) << int(row.c);
        EXPECT_EQ(row.upper, System_Char_IsUpper(row.c, nullptr)) << int(row.c);
        EXPECT_EQ(row.lower, System_Char_IsLower(row.c, nullptr)) << int(row.c);
        EXPECT_EQ(row.toUpper, System_Char_ToUpper(row.c, nullptr)) << int(row.c);
        EXPECT_EQ(row.toLower, System_Char_ToLower(row.c, nullptr)) << int(row.c);
    }
}
} // namespace
