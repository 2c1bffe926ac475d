#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/UIKit/Application.h"

// Stand-in for the UI framework's text editing: a single-line text field, a
// multi-line text view, toolbars with bar button items, and the system
// keyboard, which shows while an editor is first responder. The keyboard's
// frame is 320 x 216 points at the bottom of the view it shows over; its
// notifications carry the frame under UIKeyboardFrameEndUserInfoKey (a
// UIRect). Texts are UTF-8. Main thread.

struct UITextEditor;

// What the editors ask of their delegate; the answers the platform's delegate
// methods give.
class UITextEditorDelegate
{
public:
    virtual ~UITextEditorDelegate() = default;
    // textField:shouldChangeCharactersInRange:replacementString: and
    // textView:shouldChangeTextInRange:replacementText: (range in UTF-16 units).
    virtual bool ShouldChangeText(UITextEditor& editor, size_t location, size_t length, const std::string& replacement) = 0;
    // textFieldShouldReturn:.
    virtual bool ShouldReturn(UITextEditor& editor) = 0;
    // textViewShouldBeginEditing:.
    virtual bool ShouldBeginEditing(UITextEditor& editor) = 0;
};

// The text input traits.
struct UITextInputTraits
{
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    bool secureTextEntry = false;
    int64_t keyboardAppearance = 0;
    int64_t autocapitalizationType = 0;
    int64_t returnKeyType = 0;
};

struct UITextEditor : UIView
{
    UIRect frame;
    std::string text;
    UITextInputTraits traits;
    UITextEditorDelegate* delegate = nullptr;
    double fontSize = 0.0;

    // becomeFirstResponder / resignFirstResponder: the keyboard shows over the
    // view given (its bounds' bottom) and hides.
    bool BecomeFirstResponder(UIView* over);
    void ResignFirstResponder();
    // Selects the whole text and inserts the text over it.
    void ReplaceAll(const std::string& replacement) { text = replacement; }
};

struct UITextField : UITextEditor
{
    std::string placeholder;
    // 3 rounded.
    int64_t borderStyle = 0;
    // 1 while editing.
    int64_t clearButtonMode = 0;
};

struct UITextView : UITextEditor
{
    UIView* inputAccessoryView = nullptr;
};

struct UIBarButtonItem
{
    // The platform's system items.
    enum class SystemItem
    {
        Custom,
        Done,
        Cancel,
    };
    SystemItem systemItem = SystemItem::Custom;
    UIView* customView = nullptr;
    // target/action: what a press calls.
    std::function<void()> action;
};

struct UIToolbar : UIView
{
    UIToolbar();
    ~UIToolbar() override;
    UIRect frame;
    std::vector<UIBarButtonItem> items;
    // The button of that kind pressed; false when the bar has none.
    bool Press(UIBarButtonItem::SystemItem item);
};

extern const char* const UIKeyboardDidShowNotification;
extern const char* const UIKeyboardWillHideNotification;
extern const char* const UIKeyboardDidChangeFrameNotification;
extern const char* const UITextFieldTextDidEndEditingNotification;
extern const char* const UIKeyboardFrameEndUserInfoKey;

// The system keyboard's side, as a person uses it.
namespace UIKitKeyboard
{
// The editor that is first responder, or null.
UITextEditor* FirstResponder();
// The keyboard's frame, zero while hidden.
UIRect Frame();
// Types the text as one replacement of the editor's whole text, through the
// delegate's text-change question; false when nothing is first responder or
// the delegate refused.
bool Type(const std::string& text);
// The return key: a text field asks its delegate; a text view types a line
// feed at its end through the delegate's text-change question.
bool PressReturn();
// A person presses the Done or Cancel button of the editor's toolbar: the
// text view's input accessory, or the visible toolbar that holds the field.
bool PressBarItem(UIBarButtonItem::SystemItem item);
// Forgets the first responder (tests).
void Reset();
} // namespace UIKitKeyboard
