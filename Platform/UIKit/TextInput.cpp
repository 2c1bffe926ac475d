/*
 * Keeps one editor at a time as first responder and plays the system keyboard around it. Becoming
 * and resigning update the shared state first and then post the notifications, so observers that
 * query UIKitKeyboard get the new responder. Typing and the return key act on that editor and ask
 * its delegate, if it has one, before any text changes. Bar presses find the toolbar that belongs
 * to the editor, through its accessory view or through the list that toolbars join and leave as
 * they are made and destroyed.
 */
#include "Platform/UIKit/TextInput.h"

#include <algorithm>
#include <cstdint>

#include "Platform/Foundation/NotificationCenter.h"

const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
const char* const UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
const char* const UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

namespace
{
UITextEditor* s_FirstResponder = nullptr;
// Every toolbar alive, for the presses on the one a person sees.
std::vector<UIToolbar*> s_Toolbars;
UIRect s_KeyboardFrame;

constexpr double kKeyboardWidth = 320.0;
constexpr double kKeyboardHeight = 216.0;

NSDictionary FrameInfo(const UIRect& frame)
{
    return NSDictionary{{UIKeyboardFrameEndUserInfoKey, frame}};
}

// UTF-16 units of UTF-8 text: four-byte sequences count two.
size_t UTF16Length(const std::string& text)
{
    size_t units = 0;
    for (unsigned char c : text)
    {
        // Continuation bytes (10xxxxxx) are skipped, so each character counts once, at its lead
        // byte: C3 A9 gives 1 unit, F0 9F 98 80 gives 2, a surrogate pair.
        if ((c & 0xC0u) != 0x80u)
            units += c >= 0xF0u ? 2 : 1;
    }
    return units;
}
} // namespace

bool UITextEditor::BecomeFirstResponder(UIView* over)
{
    if (s_FirstResponder == this)
        return true;
    // The old editor resigns, with its hide notifications, before the new one is asked, so a
    // refusal below leaves no first responder.
    if (s_FirstResponder != nullptr)
        s_FirstResponder->ResignFirstResponder();
    // Only a text view puts this question to its delegate; a text field starts editing without it.
    if (auto* view = dynamic_cast<UITextView*>(this); view != nullptr && delegate != nullptr && !delegate->ShouldBeginEditing(*this))
        return false;
    s_FirstResponder = this;
    firstResponder = true;
    const double height = over != nullptr ? over->bounds.height : 0.0;
    // Over a view 480 points high the keyboard's top is at 480 - 216 = 264.
    s_KeyboardFrame = UIRect{0.0, height - kKeyboardHeight, kKeyboardWidth, kKeyboardHeight};
    NSNotificationCenter::Default().Post(UIKeyboardDidChangeFrameNotification, nullptr, FrameInfo(s_KeyboardFrame));
    NSNotificationCenter::Default().Post(UIKeyboardDidShowNotification, nullptr, FrameInfo(s_KeyboardFrame));
    return true;
}

void UITextEditor::ResignFirstResponder()
{
    if (s_FirstResponder != this)
        return;
    // Cleared before the posts, so an observer that resigns this editor again returns at the check
    // above.
    s_FirstResponder = nullptr;
    firstResponder = false;
    // The hide notification still carries the frame the keyboard had; it is zeroed only
    // afterwards.
    NSNotificationCenter::Default().Post(UIKeyboardWillHideNotification, nullptr, FrameInfo(s_KeyboardFrame));
    s_KeyboardFrame = UIRect();
    if (dynamic_cast<UITextField*>(this) != nullptr)
        NSNotificationCenter::Default().Post(UITextFieldTextDidEndEditingNotification, this);
}

UIToolbar::UIToolbar()
{
    s_Toolbars.push_back(this);
}

UIToolbar::~UIToolbar()
{
    s_Toolbars.erase(std::remove(s_Toolbars.begin(), s_Toolbars.end(), this), s_Toolbars.end());
}

bool UIToolbar::Press(UIBarButtonItem::SystemItem item)
{
    for (const UIBarButtonItem& button : items)
    {
        // A button without an action is passed over, so a later one of the same kind can still
        // answer.
        if (button.systemItem == item && button.action)
        {
            // The action may rebuild the bar: call a copy.
            const std::function<void()> action = button.action;
            action();
            // Returning at once keeps the loop off items that the action may have replaced.
            return true;
        }
    }
    return false;
}

namespace UIKitKeyboard
{
UITextEditor* FirstResponder()
{
    return s_FirstResponder;
}

UIRect Frame()
{
    return s_KeyboardFrame;
}

bool Type(const std::string& text)
{
    UITextEditor* editor = s_FirstResponder;
    if (editor == nullptr)
        return false;
    if (editor->delegate != nullptr && !editor->delegate->ShouldChangeText(*editor, 0, UTF16Length(editor->text), text))
        return false;
    editor->ReplaceAll(text);
    return true;
}

bool PressReturn()
{
    UITextEditor* editor = s_FirstResponder;
    if (editor == nullptr)
        return false;
    // For a field the result is the delegate's answer, false without a delegate, and the text
    // stays as it is.
    if (dynamic_cast<UITextField*>(editor) != nullptr)
        return editor->delegate != nullptr && editor->delegate->ShouldReturn(*editor);
    // A text view takes the return key as a typed line feed at its end.
    const size_t end = UTF16Length(editor->text);
    // Location at the end with length 0 means an insertion: for "ab" the delegate is asked about
    // (2, 0).
    if (editor->delegate != nullptr && !editor->delegate->ShouldChangeText(*editor, end, 0, "\n"))
        return false;
    editor->ReplaceAll(editor->text + "\n");
    return true;
}

bool PressBarItem(UIBarButtonItem::SystemItem item)
{
    UITextEditor* editor = s_FirstResponder;
    if (editor == nullptr)
        return false;
    if (auto* view = dynamic_cast<UITextView*>(editor))
    {
        auto* accessory = dynamic_cast<UIToolbar*>(view->inputAccessoryView);
        return accessory != nullptr && accessory->Press(item);
    }
    for (UIToolbar* toolbar : s_Toolbars)
    {
        if (toolbar->hidden)
            continue;
        for (const UIBarButtonItem& button : toolbar->items)
        {
            // The bar that holds the field answers alone, even when it lacks the button. Returning
            // here also ends the walk over s_Toolbars, which the action may change.
            if (button.customView == editor)
                return toolbar->Press(item);
        }
    }
    return false;
}

void Reset()
{
    // Unlike ResignFirstResponder, this posts no notifications.
    if (s_FirstResponder != nullptr)
        s_FirstResponder->firstResponder = false;
    s_FirstResponder = nullptr;
    s_KeyboardFrame = UIRect();
}
} // namespace UIKitKeyboard
