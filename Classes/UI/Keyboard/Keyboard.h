#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Foundation/ObjCRuntime.h"
#include "Platform/UIKit/TextInput.h"
#include "Runtime/Strings/EngineString.h"

struct NSNotification;
struct TouchScreenKeyboardRecord;

// The on-screen keyboard: one KeyboardDelegate owns a single-line text field
// in a toolbar with Done and Cancel right above the system keyboard, and a
// multi-line text view above the keyboard with the Done/Cancel toolbar on the
// keyboard itself; it follows the keyboard's frame and reports the text and
// the active, done and canceled states. Text with an emoji is refused. Main
// thread.

struct KorvaKeyboardParams
{
    const char* text = nullptr;
    const char* placeholder = nullptr;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    bool multiline = false;
    bool secure = false;
};

struct CreateToolbarResult
{
    UIToolbar* toolbar = nullptr;
    std::vector<UIBarButtonItem>* items = nullptr;
};

class KeyboardDelegate final : public ObjCObject, public UITextEditorDelegate
{
public:
    // Creates the shared instance; a second call is the assertion "[KeyboardDelegate
    // Initialize] called after creating keyboard".
    static void Initialize();
    // The shared instance, made on first use.
    static KeyboardDelegate& Instance();
    // The shared instance or null.
    static KeyboardDelegate* Existing();
    static void StartReorientation();
    static void FinishReorientation();
    // How many reorientations started and finished in the process (the
    // rotation's checks).
    static int64_t GetReorientationStarts();
    static int64_t GetReorientationFinishes();
    // Ends the shared instance (tests; the device keeps it for the process).
    static void DestroyForTests();

    KeyboardDelegate();
    ~KeyboardDelegate() override;

    CreateToolbarResult createToolbarWithView(UIView* view);
    void setKeyboardParams(const KorvaKeyboardParams& params);
    void setTextInputTraits(UITextEditor& editor, const KorvaKeyboardParams& params, int64_t capitalization);
    void show();
    void showUI();
    void hide();
    void hideUI();
    bool textFieldShouldReturn();
    void textInputDone();
    void textInputCancel();
    bool textViewShouldBeginEditing();
    void keyboardDidShow(const NSNotification& notification);
    void keyboardWillHide(const NSNotification& notification);
    void keyboardDidChangeFrame(const NSNotification& notification);
    void systemHideKeyboard();
    void positionInput(const UIRect& keyboard, float x, float y);
    void updateInputHidden();
    bool shouldHideInput(bool hide);
    std::string getText() const;
    void setText(const std::string& text);
    UIRect queryArea() const;

    bool active() const { return m_Active; }
    bool done() const { return m_Done; }
    bool canceled() const { return m_Canceled; }

    // UITextEditorDelegate.
    bool ShouldChangeText(UITextEditor& editor, size_t location, size_t length, const std::string& replacement) override;
    bool ShouldReturn(UITextEditor& editor) override;
    bool ShouldBeginEditing(UITextEditor& editor) override;

    UITextView& TextView() { return m_TextView; }
    UITextField& TextField() { return m_TextField; }
    UIToolbar& FieldToolbar() { return m_FieldToolbar; }
    UIToolbar& ViewToolbar() { return m_ViewToolbar; }
    UIView* EditView() const { return m_EditView; }
    UIView* InputView() const { return m_InputView; }

private:
    UITextView m_TextView;
    UIToolbar m_ViewToolbar;
    UITextField m_TextField;
    UIToolbar m_FieldToolbar;
    UITextEditor* m_InputView = nullptr;
    UIView* m_EditView = nullptr;
    UIRect m_Area;
    std::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
};

// Whether the text holds an emoji by the keyboard's rule, walked by
// composed character sequences.
bool KorvaTextContainsEmoji(const std::string& text);

// The shell's function interface.
void KorvaCreateKeyboard(int32_t type, int32_t autocorrection, int32_t multiline, int32_t secure, int32_t alert, const char* text,
                         const char* placeholder);
void KorvaShowKeyboard();
void KorvaHideKeyboard();
void KorvaSetKeyboardText(const char* text);
std::string KorvaGetKeyboardText();
bool KorvaIsKeyboardActive();
bool KorvaIsKeyboardDone();
bool KorvaWasKeyboardCanceled();
void KorvaSetKeyboardInputHidden(bool hidden);

// The engine bindings of the managed TouchScreenKeyboard. A keyboard made by
// a script shows at the next display-link tick (ShowIfRequested).
void TouchScreenKeyboardCreate(TouchScreenKeyboardRecord& record, const EngineString& text, uint32_t type, bool autocorrection,
                               bool multiline, bool secure, bool alert, const EngineString& placeholder);
void TouchScreenKeyboardDestroy(TouchScreenKeyboardRecord& record);
bool TouchScreenKeyboardGetActive();
bool TouchScreenKeyboardGetDone();
bool TouchScreenKeyboardGetWasCanceled();
void TouchScreenKeyboardSetHideInput(bool hidden);
EngineString TouchScreenKeyboardGetText();
void TouchScreenKeyboardSetText(const EngineString& text);
void TouchScreenKeyboardSetActive(bool active);
void TouchScreenKeyboardHideForSceneLoad();
void TouchScreenKeyboardShowIfRequested();
// Forgets the show request and the hide-input request (tests).
void ResetKeyboardRequests();
