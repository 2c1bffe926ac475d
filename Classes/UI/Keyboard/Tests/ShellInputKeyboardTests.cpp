// The keyboard delegate over the text editors and the system keyboard of the
// UI framework's stand-in, through the shell's functions and the bindings.

#include <gtest/gtest.h>

#include <string>

#include "Classes/UI/Input/TouchInput.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/TextInput.h"
#include "Runtime/Services/Shell.h"

namespace
{
// A 320 x 568-point game view and a fresh delegate for each test.
class KeyboardTest : public ::testing::Test
{
protected:
    // The context must point at the view before a test opens a keyboard, since the layout checks
    // below are worked out from these 320 x 568 points.
    void SetUp() override
    {
        m_View.bounds = UIRect{0.0, 0.0, 320.0, 568.0};
        KorvaTouchShellContext context;
        context.gameView = &m_View;
        KorvaSetTouchShellContext(context);
    }
    void TearDown() override
    {
        // The process allows one delegate, so it is destroyed after each test. Without this the
        // next test would start with the text and layout left by this one.
        KeyboardDelegate::DestroyForTests();
        KorvaSetTouchShellContext(KorvaTouchShellContext());
    }
    // Creating only hands over the settings, and the show call puts the keyboard up, so both are
    // needed in this order. Calling Open again while a keyboard is up is allowed, and the same
    // delegate then takes the new type and text.
    void Open(int32_t type, const char* text, bool multiline = false)
    {
        KorvaCreateKeyboard(type, 1, multiline ? 1 : 0, 0, 0, text, "name");
        KorvaShowKeyboard();
    }

    UIView m_View;
};

TEST_F(KeyboardTest, OpensTypesAndFinishes)
{
    TouchScreenKeyboardRecord record;
    TouchScreenKeyboardCreate(record, "x", 0, true, false, false, false, "placeholder");
    EXPECT_EQ(record.placeholder, "placeholder");
    EXPECT_FALSE(UIKitKeyboard::FirstResponder()) << "shown at the next tick, not in the script's call";
    // This call plays the part of the tick: it serves the request that Create left behind and
    // makes the field first responder.
    TouchScreenKeyboardShowIfRequested();
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    EXPECT_EQ(UIKitKeyboard::FirstResponder(), &keyboard.TextField());
    EXPECT_TRUE(TouchScreenKeyboardGetActive());
    EXPECT_EQ(keyboard.TextField().placeholder, "placeholder");
    EXPECT_EQ(keyboard.TextField().traits.autocapitalizationType, 2);
    // A second tick with nothing pending must leave the open keyboard alone, so the typing below
    // still reaches the field.
    TouchScreenKeyboardShowIfRequested();

    // Typing here replaces the content: the field opened with "x" and reads "abc" afterwards, not
    // "xabc".
    EXPECT_TRUE(UIKitKeyboard::Type("abc"));
    // The bytes after the "a" are U+1F600. The refusal also drops the plain "a", so the text
    // checked next is still "abc".
    EXPECT_FALSE(UIKitKeyboard::Type("a\xF0\x9F\x98\x80")) << "an emoji is refused whole";
    EXPECT_EQ(TouchScreenKeyboardGetText(), "abc");
    EXPECT_TRUE(keyboard.FieldToolbar().Press(UIBarButtonItem::SystemItem::Done));
    // Done, canceled and active are separate answers. Finishing sets the first and clears the
    // last, and the text stays readable after the keyboard has closed.
    EXPECT_TRUE(TouchScreenKeyboardGetDone());
    EXPECT_FALSE(TouchScreenKeyboardGetWasCanceled());
    EXPECT_FALSE(TouchScreenKeyboardGetActive());
    EXPECT_EQ(TouchScreenKeyboardGetText(), "abc");

    // Canceling gives the text the keyboard opened with.
    TouchScreenKeyboardCreate(record, "x", 0, true, false, false, false, "");
    TouchScreenKeyboardShowIfRequested();
    UIKitKeyboard::Type("abc");
    keyboard.FieldToolbar().Press(UIBarButtonItem::SystemItem::Cancel);
    EXPECT_TRUE(TouchScreenKeyboardGetDone());
    EXPECT_TRUE(TouchScreenKeyboardGetWasCanceled());
    EXPECT_EQ(TouchScreenKeyboardGetText(), "x");

    // The return key ends the input too.
    Open(0, "y");
    // In a single-line field the return key finishes the input just as the toolbar's Done does.
    // The multi-line case in the next test behaves differently.
    EXPECT_TRUE(UIKitKeyboard::PressReturn());
    EXPECT_TRUE(KorvaIsKeyboardDone());
    TouchScreenKeyboardDestroy(record);
    EXPECT_EQ(record.placeholder, "");
}

TEST_F(KeyboardTest, NullTextTypesAndLayout)
{
    // Covers two fallbacks at once: a null text opens as an empty string, and a type outside the
    // known ones takes the default keyboard.
    Open(9, nullptr);
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    EXPECT_EQ(keyboard.TextField().text, "");
    EXPECT_EQ(KorvaGetKeyboardText(), "");
    EXPECT_EQ(keyboard.TextField().traits.keyboardType, 0) << "type 9 is the default keyboard";

    // The system keyboard: 320 x 216 points at the bottom of the view.
    const UIRect frame = UIKitKeyboard::Frame();
    // The keyboard's top edge is 568 - 216 = 352, which puts the toolbar at 352 - 40 = 312.
    EXPECT_EQ(frame.y, 568.0 - 216.0);
    EXPECT_EQ(keyboard.TextField().frame.width, 166.0);
    EXPECT_EQ(keyboard.FieldToolbar().frame.y, frame.y - 40.0) << "the toolbar sits 40 points above the keyboard";
    EXPECT_EQ(keyboard.FieldToolbar().frame.width, 320.0);
    // The reported area joins toolbar and keyboard: it starts at 312 and is 256 points high, so it
    // ends at the view's bottom edge, 568.
    const UIRect area = keyboard.queryArea();
    EXPECT_EQ(area.y, frame.y - 40.0);
    EXPECT_EQ(area.height, 216.0 + 40.0);

    // Multi-line: the text view above the keyboard, 100 points at this DPI.
    Open(3, "lines", true);
    // The delegate switches from the field to the text view without being closed first. The
    // earlier frame is still used below, so the text view's top is expected at 352 - 100 = 252.
    EXPECT_EQ(UIKitKeyboard::FirstResponder(), &keyboard.TextView());
    EXPECT_EQ(keyboard.TextView().inputAccessoryView, &keyboard.ViewToolbar());
    EXPECT_EQ(keyboard.TextView().frame.height, 100.0);
    EXPECT_EQ(keyboard.TextView().frame.y, frame.y - 100.0);
    EXPECT_EQ(keyboard.TextView().traits.autocapitalizationType, 0) << "types 3 and 7 capitalise nothing";
    EXPECT_TRUE(UIKitKeyboard::PressReturn()) << "a text view types the return key";
    EXPECT_EQ(KorvaGetKeyboardText(), "lines\n");
    EXPECT_FALSE(KorvaIsKeyboardDone()) << "and keeps editing";

    // The toolbars' touches never reach the touch table.
    EXPECT_EQ(KorvaTouchTable().ignoredViews.count(&keyboard.FieldToolbar()), 1u);
    EXPECT_EQ(KorvaTouchTable().ignoredViews.count(&keyboard.ViewToolbar()), 1u);
}

TEST_F(KeyboardTest, HiddenInput)
{
    // Asked before a keyboard is active: applies at the next opening.
    KorvaSetKeyboardInputHidden(true);
    Open(0, "a");
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    EXPECT_TRUE(keyboard.FieldToolbar().hidden);
    EXPECT_EQ(keyboard.TextField().traits.returnKeyType, 9) << "the return key reads Done";
    // Asked while active: at once.
    KorvaSetKeyboardInputHidden(false);
    EXPECT_FALSE(keyboard.FieldToolbar().hidden);
    EXPECT_EQ(keyboard.TextField().traits.returnKeyType, 0);
    // These types override the request. In the first pass the keyboard of type 0 is still up, so
    // the call hides its toolbar at once and the opening that follows has to bring it back.
    for (int32_t type : {4, 5, 6})
    {
        KorvaSetKeyboardInputHidden(true);
        Open(type, "a");
        EXPECT_FALSE(keyboard.FieldToolbar().hidden) << "type " << type << " keeps the field";
    }
    KorvaSetKeyboardInputHidden(false);
}

// The check is a plain function of the text, so it needs neither the view nor the delegate of the
// fixture.
TEST(KeyboardEmoji, Refusals)
{
    struct Case
    {
        const char* text;
        bool emoji;
    };
    // The pair cases turn on the first UTF-16 unit: U+1D400 is D835 DC00 and is refused although
    // it is a letter, while U+20000 is D840 DC00 and passes. U+20E3 counts when it directly
    // follows the digit, but not with U+FE0F between them.
    const Case cases[] = {
        {"abc", false},
        {"\xE2\x9D\xA4", true},               // U+2764
        {"ok \xF0\x9F\x8C\x80", true},        // U+1F300
        {"\xF0\x9F\x97\xBF", true},           // U+1F5FF
        {"1\xE2\x83\xA3", true},              // digit + U+20E3
        {"1\xEF\xB8\x8F\xE2\x83\xA3", false}, // digit + U+FE0F + U+20E3
        {"\xC3\xA9t\xC3\xA9", false},         // accented letters
        {"\xF0\x9D\x90\x80", true},           // U+1D400, in the pair range
        {"\xF0\xA0\x80\x80", false},          // U+20000, a pair outside it
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KorvaTextContainsEmoji(c.text), c.emoji) << c.text;
}

TEST_F(KeyboardTest, RotationKeepsTheKeyboard)
{
    Open(0, "a");
    // Between start and finish the system's hide call must not end the input. The same call is
    // made again after the finish, where it does close the keyboard, so the bracket alone makes
    // the difference.
    KeyboardDelegate::StartReorientation();
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    keyboard.systemHideKeyboard();
    EXPECT_TRUE(keyboard.active());
    EXPECT_FALSE(keyboard.FieldToolbar().hidden) << "nor hidden while rotating";
    KeyboardDelegate::FinishReorientation();
    keyboard.systemHideKeyboard();
    EXPECT_FALSE(keyboard.active()) << "the toolbar placed over the keyboard is no first responder";
    EXPECT_TRUE(keyboard.FieldToolbar().hidden);
}

using KeyboardDeathTest = KeyboardTest;

TEST_F(KeyboardDeathTest, OneDelegateOnly)
{
    // The delegate has to exist before the two checks. EXPECT_DEATH runs its statement in a child
    // process, so the parent's delegate survives both for TearDown to destroy.
    KeyboardDelegate::Instance();
    // The expected text is a regular expression, hence the escaped brackets around the method
    // name.
    EXPECT_DEATH(KeyboardDelegate::Initialize(),
                 "Assertion failure in Classes/UI/Keyboard: \\[KeyboardDelegate Initialize\\] called after creating keyboard");
    EXPECT_DEATH({ KeyboardDelegate second; }, "You can have only one instance of KeyboardDelegate");
}
} // namespace
