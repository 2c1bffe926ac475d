/*
 * Drives the on-screen keyboard for managed scripts through one shared KeyboardDelegate, created
 * on first need. The engine bindings at the end clamp and forward to the shell functions, which
 * act on the delegate; its setKeyboardParams picks the editor, and show gives that editor focus.
 * System notifications then come back through the registered callbacks, and these place the input
 * above the keyboard, keep the covered area and update the active state. Scripts learn of the
 * result by polling the text and the active, done and canceled flags. Hide-input and show requests
 * sit in statics outside the delegate, so they can be made before it exists.
 */
#include "Classes/UI/Keyboard/Keyboard.h"

#include <algorithm>
#include <any>
#include <vector>

#include "Classes/UI/Input/TouchInput.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Utilities/UnicodeConversion.h"

namespace
{
constexpr const char* kKeyboardSource = "Classes/UI/Keyboard";

KeyboardDelegate* s_Keyboard = nullptr;
// The wish persists across keyboards: setKeyboardParams reads it for each new one. The pending
// flag below marks a change that updateInputHidden has yet to apply to the current keyboard.
bool s_HideInputRequested = false;
bool s_HideInputPending = false;
bool s_KeyboardShowRequested = false;

// Null until the controller has set the context, so callers test it before use.
UIView* GameView()
{
    return KorvaGetTouchShellContext().gameView;
}

float ScreenDPI()
{
    const KorvaTouchShellContext& context = KorvaGetTouchShellContext();
    return context.screenDPI != nullptr ? context.screenDPI() : 0.0f;
}

// The frame of the editors and toolbars, the only views placed here.
UIRect* FrameOf(UIView* view)
{
    // A null view or any other kind of view falls through both casts to null, which positionInput
    // and queryArea handle.
    if (auto* editor = dynamic_cast<UITextEditor*>(view))
        return &editor->frame;
    if (auto* toolbar = dynamic_cast<UIToolbar*>(view))
        return &toolbar->frame;
    return nullptr;
}

// Systems 7.x need the editor's text replaced through a selection first.
bool SystemVersionIs7()
{
    const std::string version = UIKitDevice::GetSystemVersion();
    // Matches "7" and "7.1" but not "70.1" or "17.0". The size test comes first so that version[1]
    // is read only when there is a second character.
    return version.compare(0, 1, "7") == 0 && (version.size() == 1 || version[1] == '.');
}

// Looks up the keyboard's end frame in the user info. The pointer form of any_cast yields null
// instead of throwing, so missing info or a value of another type ends with found false and a zero
// rectangle.
UIRect NotificationFrame(const NSNotification& notification, bool& found)
{
    found = false;
    if (const auto* info = std::any_cast<NSDictionary>(&notification.userInfo))
    {
        for (const auto& [key, value] : *info)
        {
            if (key == UIKeyboardFrameEndUserInfoKey)
            {
                if (const auto* frame = std::any_cast<UIRect>(&value))
                {
                    found = true;
                    return *frame;
                }
            }
        }
    }
    return UIRect();
}

// The four callbacks turn the runtime's untyped call into a member call. The casts hold only for a
// KeyboardDelegate as self and, in the three keyboard callbacks, an NSNotification as argument.
void OnKeyboardDidShow(ObjCObject* self, void* argument)
{
    static_cast<KeyboardDelegate*>(self)->keyboardDidShow(*static_cast<NSNotification*>(argument));
}
void OnKeyboardWillHide(ObjCObject* self, void* argument)
{
    static_cast<KeyboardDelegate*>(self)->keyboardWillHide(*static_cast<NSNotification*>(argument));
}
void OnKeyboardDidChangeFrame(ObjCObject* self, void* argument)
{
    static_cast<KeyboardDelegate*>(self)->keyboardDidChangeFrame(*static_cast<NSNotification*>(argument));
}
void OnTextInputDone(ObjCObject* self, void*)
{
    static_cast<KeyboardDelegate*>(self)->textInputDone();
}

// The method names registered here must match, colon included, the selectors the constructor hands
// to the notification center.
ObjCClass& KeyboardDelegateClass()
{
    ObjCClass& cls = ObjCRegisterClass("KeyboardDelegate", "NSObject");
    cls.AddMethod("keyboardDidShow:", &OnKeyboardDidShow);
    cls.AddMethod("keyboardWillHide:", &OnKeyboardWillHide);
    cls.AddMethod("keyboardDidChangeFrame:", &OnKeyboardDidChangeFrame);
    cls.AddMethod("textInputDone:", &OnTextInputDone);
    return cls;
}

// Tests a single UTF-16 unit against inclusive ranges. The lowest entry is 0xA9, so ASCII letters,
// digits and punctuation never match here.
bool InRanges(uint32_t c)
{
    struct Range
    {
        uint16_t first;
        uint16_t last;
    };
    static const Range kRanges[] = {
        {0x00A9, 0x00A9}, {0x00AE, 0x00AE}, {0x203C, 0x203C}, {0x2049, 0x2049}, {0x2122, 0x2122}, {0x2139, 0x2139}, {0x2194, 0x2199},
        {0x21A9, 0x21AA}, {0x231A, 0x231B}, {0x2328, 0x2328}, {0x23CF, 0x23CF}, {0x23E9, 0x23F3}, {0x23F8, 0x23FA}, {0x25AA, 0x25AB},
        {0x25B6, 0x25B6}, {0x25C0, 0x25C0}, {0x25FB, 0x25FE}, {0x2600, 0x2604}, {0x260E, 0x260E}, {0x2611, 0x2611}, {0x2614, 0x2615},
        {0x2618, 0x2618}, {0x261D, 0x261D}, {0x2620, 0x2620}, {0x2622, 0x2623}, {0x2626, 0x2626}, {0x262A, 0x262A}, {0x262E, 0x262F},
        {0x2638, 0x263A}, {0x2648, 0x2653}, {0x2660, 0x2660}, {0x2663, 0x2663}, {0x2665, 0x2666}, {0x2668, 0x2668}, {0x267B, 0x267B},
        {0x267F, 0x267F}, {0x2692, 0x2694}, {0x2696, 0x2697}, {0x2699, 0x2699}, {0x269B, 0x269C}, {0x26A0, 0x26A1}, {0x26AA, 0x26AB},
        {0x26B0, 0x26B1}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26C8, 0x26C8}, {0x26CE, 0x26CF}, {0x26D1, 0x26D1}, {0x26D3, 0x26D4},
        {0x26E9, 0x26EA}, {0x26F0, 0x26F5}, {0x26F7, 0x26FA}, {0x26FD, 0x26FD}, {0x2702, 0x2702}, {0x2705, 0x2705}, {0x2708, 0x270D},
        {0x270F, 0x270F}, {0x2712, 0x2712}, {0x2714, 0x2714}, {0x2716, 0x2716}, {0x271D, 0x271D}, {0x2721, 0x2721}, {0x2728, 0x2728},
        {0x2733, 0x2734}, {0x2744, 0x2744}, {0x2747, 0x2747}, {0x274C, 0x274C}, {0x274E, 0x274E}, {0x2753, 0x2755}, {0x2757, 0x2757},
        {0x2763, 0x2764}, {0x2795, 0x2797}, {0x27A1, 0x27A1}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF}, {0x2934, 0x2935}, {0x2B05, 0x2B07},
        {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0x3030, 0x3030}, {0x303D, 0x303D}, {0x3297, 0x3297}, {0x3299, 0x3299},
    };
    for (const Range& range : kRanges)
    {
        if (c >= range.first && c <= range.last)
            return true;
    }
    return false;
}

// Marks that join the character before them into one composed sequence.
bool IsJoiningMark(uint32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200D;
}

// Judges a sequence by its start; what follows a joiner is not examined. The caller passes at
// least one unit.
bool SequenceMatches(const uint16_t* units, size_t length)
{
    const uint16_t a = units[0];
    if (a >= 0xD800 && a <= 0xDBFF)
    {
        // A high surrogate without its low half is no character, and the test also keeps units[1]
        // inside the sequence.
        if (length < 2 || units[1] < 0xDC00 || units[1] > 0xDFFF)
            return false;
        // For example 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which lies in
        // the refused range.
        const uint32_t code = 0x10000u + ((static_cast<uint32_t>(a) - 0xD800u) << 10) + (static_cast<uint32_t>(units[1]) - 0xDC00u);
        return code >= 0x1D000 && code <= 0x1F9FF;
    }
    // U+20E3 is the enclosing keycap: a plain "1" is allowed, but "1" directly followed by this
    // mark counts as an emoji.
    if (length >= 2 && units[1] == 0x20E3)
        return true;
    return InRanges(a);
}
} // namespace

bool KorvaTextContainsEmoji(const std::string& text)
{
    if (text.empty())
        return false;
    // One unit per byte is always enough: UTF-8 sequences of one to three bytes become one unit,
    // and those of four bytes become two.
    std::vector<uint16_t> units(text.size());
    size_t count = 0;
    // Text that doesn't convert counts as having no emoji, so ShouldChangeText lets it through.
    if (!ConvertUTF8ToUTF16(text.data(), text.size(), units.data(), count))
        return false;
    size_t at = 0;
    while (at < count)
    {
        // One composed sequence: a character (a surrogate pair is one), then
        // its joining marks; a joiner also takes the character after it.
        size_t end = at + ((units[at] >= 0xD800 && units[at] <= 0xDBFF && at + 1 < count) ? 2 : 1);
        // For 0xD83D 0xDC68 0x200D 0xD83D 0xDC69, end starts at 2, the joiner moves it to 3 and
        // the joined pair to 5, so the whole group is one sequence. The bounds tests keep end from
        // passing count when the text stops after a joiner or a high surrogate.
        while (end < count && IsJoiningMark(units[end]))
        {
            const bool joiner = units[end] == 0x200D;
            ++end;
            if (joiner && end < count)
                end += (units[end] >= 0xD800 && units[end] <= 0xDBFF && end + 1 < count) ? 2 : 1;
        }
        if (SequenceMatches(&units[at], end - at))
            return true;
        at = end;
    }
    return false;
}

void KeyboardDelegate::Initialize()
{
    if (s_Keyboard != nullptr)
    {
        NSAssertionFailure("[KeyboardDelegate Initialize] called after creating keyboard", kKeyboardSource);
    }
    s_Keyboard = new KeyboardDelegate();
}

KeyboardDelegate& KeyboardDelegate::Instance()
{
    if (s_Keyboard == nullptr)
        s_Keyboard = new KeyboardDelegate();
    return *s_Keyboard;
}

KeyboardDelegate* KeyboardDelegate::Existing()
{
    return s_Keyboard;
}

namespace
{
int64_t s_ReorientationStarts = 0;
int64_t s_ReorientationFinishes = 0;
} // namespace

int64_t KeyboardDelegate::GetReorientationStarts()
{
    return s_ReorientationStarts;
}

int64_t KeyboardDelegate::GetReorientationFinishes()
{
    return s_ReorientationFinishes;
}

// The start is counted even with no keyboard, but the rotating flag is set only on an active one.
// While it is set, systemHideKeyboard does nothing, so a hide reported during the rotation loses
// neither the active state nor the area.
void KeyboardDelegate::StartReorientation()
{
    ++s_ReorientationStarts;
    if (s_Keyboard != nullptr && s_Keyboard->m_Active)
        s_Keyboard->m_Rotating = true;
}

// Clears the flag whether or not the keyboard is active, so later hide notifications take effect
// again.
void KeyboardDelegate::FinishReorientation()
{
    ++s_ReorientationFinishes;
    if (s_Keyboard != nullptr)
        s_Keyboard->m_Rotating = false;
}

void KeyboardDelegate::DestroyForTests()
{
    // The system keyboard lets go of the editors before they go.
    UIKitKeyboard::Reset();
    delete s_Keyboard;
    s_Keyboard = nullptr;
    ResetKeyboardRequests();
}

KeyboardDelegate::KeyboardDelegate() : ObjCObject(&KeyboardDelegateClass())
{
    // s_Keyboard is assigned only after the constructor returns, so a non-null value here means
    // another instance already exists.
    if (s_Keyboard != nullptr)
        NSAssertionFailure("You can have only one instance of KeyboardDelegate", kKeyboardSource);
    m_TextView.frame = UIRect{0.0, 480.0, 480.0, 30.0};
    m_TextView.delegate = this;
    m_TextView.fontSize = 18.0;
    m_TextView.hidden = true;
    m_TextField.frame = UIRect{0.0, 0.0, 120.0, 30.0};
    m_TextField.delegate = this;
    m_TextField.borderStyle = 3;
    m_TextField.fontSize = 20.0;
    m_TextField.clearButtonMode = 1;
    // Null builds the toolbar that rides on the system keyboard for the text view; the second call
    // builds the one that holds the text field.
    createToolbarWithView(nullptr);
    createToolbarWithView(&m_TextField);
    NSNotificationCenter& center = NSNotificationCenter::Default();
    center.AddObserver(this, "keyboardDidShow:", UIKeyboardDidShowNotification, nullptr);
    center.AddObserver(this, "keyboardWillHide:", UIKeyboardWillHideNotification, nullptr);
    center.AddObserver(this, "keyboardDidChangeFrame:", UIKeyboardDidChangeFrameNotification, nullptr);
    center.AddObserver(this, "textInputDone:", UITextFieldTextDidEndEditingNotification, nullptr);
}

KeyboardDelegate::~KeyboardDelegate()
{
    // The notification center and the touch table both know this object or its toolbars by
    // address, so they are told to forget them before the members go. Mode -1 takes a toolbar out
    // of both view sets.
    NSNotificationCenter::Default().RemoveObserver(this);
    KorvaSetViewTouchProcessing(&m_ViewToolbar, -1);
    KorvaSetViewTouchProcessing(&m_FieldToolbar, -1);
}

// Fills one of the two member toolbars: the optional custom view, then Done, then Cancel. The
// returned pointers lead into the delegate and are valid only while it lives.
CreateToolbarResult KeyboardDelegate::createToolbarWithView(UIView* view)
{
    UIToolbar& toolbar = view != nullptr ? m_FieldToolbar : m_ViewToolbar;
    toolbar.frame = UIRect{0.0, 160.0, 320.0, 40.0};
    // The toolbars' touches are the keyboard's, never the game's.
    KorvaSetViewTouchProcessing(&toolbar, 0);
    toolbar.hidden = false;
    // Emptied first so that a repeated call doesn't add the buttons twice.
    toolbar.items.clear();
    if (view != nullptr)
    {
        UIBarButtonItem custom;
        custom.customView = view;
        toolbar.items.push_back(custom);
    }
    UIBarButtonItem doneItem;
    doneItem.systemItem = UIBarButtonItem::SystemItem::Done;
    // The actions capture this, so they must not run after the delegate is destroyed.
    doneItem.action = [this] { textInputDone(); };
    toolbar.items.push_back(doneItem);
    UIBarButtonItem cancelItem;
    cancelItem.systemItem = UIBarButtonItem::SystemItem::Cancel;
    cancelItem.action = [this] { textInputCancel(); };
    toolbar.items.push_back(cancelItem);
    return CreateToolbarResult{&toolbar, &toolbar.items};
}

void KeyboardDelegate::setKeyboardParams(const KorvaKeyboardParams& params)
{
    // Must come first: hide works on the previous editor, which the code below replaces, and it
    // sets m_Done, which is cleared at the end.
    if (m_Active)
        hide();
    // Kept as a copy because getText returns it after a cancel; the caller's pointers are needed
    // only during this call.
    m_InitialText = params.text != nullptr ? params.text : "";
    m_KeyboardType = params.keyboardType;
    // Types 3 and 7 both give 7 when or-ed with 4 and get no capitalization; the others get 2, for
    // example type 5, where 5 | 4 is 5.
    const int64_t capitalization = (m_KeyboardType | 4) == 7 ? 0 : 2;
    m_Multiline = params.multiline;
    if (m_Multiline)
    {
        m_TextView.text = m_InitialText;
        setTextInputTraits(m_TextView, params, capitalization);
        // The input view takes the focus and the edit view is what gets placed on screen. For
        // multi-line text they are the same view; for a single line the edit view is the toolbar
        // around the field.
        m_InputView = &m_TextView;
        m_EditView = &m_TextView;
    }
    else
    {
        m_TextField.text = m_InitialText;
        setTextInputTraits(m_TextField, params, capitalization);
        m_TextField.placeholder = params.placeholder != nullptr ? params.placeholder : "";
        m_InputView = &m_TextField;
        m_EditView = &m_FieldToolbar;
    }
    // Needs m_KeyboardType, set above, because not all types allow the field to be hidden.
    shouldHideInput(s_HideInputRequested);
    m_Done = false;
    m_Canceled = false;
    // Active from here on, before the system keyboard has appeared; KorvaSetKeyboardInputHidden
    // therefore applies at once.
    m_Active = true;
}

void KeyboardDelegate::setTextInputTraits(UITextEditor& editor, const KorvaKeyboardParams& params, int64_t capitalization)
{
    editor.traits.keyboardType = params.keyboardType;
    editor.traits.autocorrectionType = params.autocorrectionType;
    editor.traits.secureTextEntry = params.secure;
    editor.traits.keyboardAppearance = params.keyboardAppearance;
    editor.traits.autocapitalizationType = capitalization;
}

void KeyboardDelegate::show()
{
    showUI();
}

void KeyboardDelegate::showUI()
{
    // Both pointers are null until setKeyboardParams has run, so a show without parameters does
    // nothing.
    if (m_EditView == nullptr || m_InputView == nullptr)
        return;
    // Stays hidden until a keyboard frame arrives; positionInput then places it and
    // updateInputHidden reveals it, so it isn't seen at a stale position.
    m_EditView->hidden = true;
    if (UIView* game = GameView())
        game->AddSubview(m_EditView);
    m_InputView->BecomeFirstResponder(GameView());
}

// Marks the input done but leaves m_Active alone; that flag falls in systemHideKeyboard, when the
// system reports the keyboard gone. Calling it again leaves the flags as they are.
void KeyboardDelegate::hide()
{
    hideUI();
    m_Done = true;
}

void KeyboardDelegate::hideUI()
{
    if (m_InputView != nullptr)
        m_InputView->ResignFirstResponder();
    if (m_EditView != nullptr)
    {
        m_EditView->RemoveFromSuperview();
        m_EditView->hidden = true;
    }
}

bool KeyboardDelegate::textFieldShouldReturn()
{
    hide();
    return true;
}

// Reached from the Done button and from the text field's end-of-editing notification.
void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    // A canceled keyboard also reads as done, since hide sets that flag; callers that care must
    // check both.
    m_Canceled = true;
    hide();
}

bool KeyboardDelegate::textViewShouldBeginEditing()
{
    // Attached as editing begins, so the Done and Cancel buttons appear on the system keyboard
    // itself.
    m_TextView.inputAccessoryView = &m_ViewToolbar;
    return true;
}

void KeyboardDelegate::keyboardDidShow(const NSNotification& notification)
{
    bool found = false;
    const UIRect frame = NotificationFrame(notification, found);
    // Without a frame in the notification the input keeps its place, yet the keyboard still counts
    // as active.
    if (found && m_InputView != nullptr)
        positionInput(frame, static_cast<float>(frame.x), static_cast<float>(frame.y));
    m_Active = true;
}

void KeyboardDelegate::keyboardWillHide(const NSNotification&)
{
    systemHideKeyboard();
}

void KeyboardDelegate::keyboardDidChangeFrame(const NSNotification& notification)
{
    // Set before the frame is judged, because systemHideKeyboard may clear it again.
    m_Active = true;
    bool found = false;
    const UIRect frame = NotificationFrame(notification, found);
    const UIView* game = GameView();
    const double height = game != nullptr ? game->bounds.height : 0.0;
    // A keyboard whose top is at or below the game view's bottom edge is off screen: with a height
    // of 480, y = 480 means hidden and y = 300 means shown. With no game view the height is 0.
    if (frame.y >= height)
        systemHideKeyboard();
    else
        positionInput(frame, static_cast<float>(frame.x), static_cast<float>(frame.y));
}

void KeyboardDelegate::systemHideKeyboard()
{
    if (m_Rotating)
        return;
    // For multi-line input the edit view is the text view, so one that still has the focus keeps
    // the keyboard active. For a single line the flag is read from the toolbar, not from the
    // field.
    m_Active = m_EditView != nullptr && m_EditView->firstResponder;
    if (m_EditView != nullptr)
        m_EditView->hidden = true;
    m_Area = UIRect();
}

// Puts the edit view directly on top of the keyboard, whose top edge is y, and records the
// keyboard's rectangle for queryArea.
void KeyboardDelegate::positionInput(const UIRect& keyboard, float x, float y)
{
    if (m_EditView == nullptr || m_InputView == nullptr)
        return;
    UIRect* editFrame = FrameOf(m_EditView);
    if (m_Multiline)
    {
        // With y = 480 the text view starts at 405 on a screen above 300 DPI and at 380 otherwise.
        // An unknown DPI reads 0 and takes the taller form.
        const float height = ScreenDPI() > 300.0f ? 75.0f : 100.0f;
        if (editFrame != nullptr)
            *editFrame = UIRect{0.0, static_cast<double>(y - height), keyboard.width, static_cast<double>(height)};
    }
    else
    {
        if (editFrame != nullptr)
            *editFrame = UIRect{0.0, static_cast<double>(y - 40.0f), keyboard.width, 40.0};
        // The field gets what is left of the toolbar's width: a 320-point keyboard leaves 320 - 54
        // - 100 = 166.
        m_InputView->frame.width = keyboard.width - 54.0 - 100.0;
    }
    m_Area = UIRect{static_cast<double>(x), static_cast<double>(y), keyboard.width, keyboard.height};
    // Comes last so that the edit view is revealed only once its frame is set.
    updateInputHidden();
}

void KeyboardDelegate::updateInputHidden()
{
    if (s_HideInputPending)
    {
        // A waiting request is applied here, on the next placement or at once if the keyboard is
        // active.
        shouldHideInput(s_HideInputRequested);
        s_HideInputPending = false;
    }
    // Hiding the input in single-line mode hides the toolbar's Done button with it, which leaves
    // the return key, handled by textFieldShouldReturn, to finish.
    m_TextField.traits.returnKeyType = m_InputHidden ? 9 : 0;
    if (m_EditView != nullptr)
        m_EditView->hidden = m_InputHidden;
    if (m_InputView != nullptr)
        m_InputView->hidden = m_InputHidden;
}

bool KeyboardDelegate::shouldHideInput(bool hide)
{
    // Only the plain keyboards can end their input without the field.
    const bool plain = m_KeyboardType == 0 || m_KeyboardType == 1 || m_KeyboardType == 2 || m_KeyboardType == 3 || m_KeyboardType == 7;
    // A request to hide is ignored for types 4, 5 and 6, whose field stays visible.
    m_InputHidden = hide && plain;
    return m_InputHidden;
}

std::string KeyboardDelegate::getText() const
{
    // Edits are dropped on cancel, including text set by a script through setText, which doesn't
    // touch m_InitialText.
    if (m_Canceled)
        return m_InitialText;
    return m_Multiline ? m_TextView.text : m_TextField.text;
}

void KeyboardDelegate::setText(const std::string& text)
{
    // Before the first setKeyboardParams m_Multiline is false, so the text goes to the single-line
    // field.
    UITextEditor& editor = m_Multiline ? static_cast<UITextEditor&>(m_TextView) : static_cast<UITextEditor&>(m_TextField);
    if (SystemVersionIs7())
        editor.ReplaceAll(text);
    editor.text = text;
}

// The area the keyboard covers, widened by the edit view while that is visible. A keyboard at y
// 300, 180 high, with a toolbar at 260, 40 high, gives top 260 and height 220.
UIRect KeyboardDelegate::queryArea() const
{
    if (m_EditView == nullptr || m_EditView->hidden)
        return m_Area;
    const UIRect* frame = FrameOf(m_EditView);
    if (frame == nullptr)
        return m_Area;
    const double left = std::min(m_Area.x, frame->x);
    const double top = std::min(m_Area.y, frame->y);
    const double right = std::max(m_Area.x + m_Area.width, frame->x + frame->width);
    const double bottom = std::max(m_Area.y + m_Area.height, frame->y + frame->height);
    return UIRect{left, top, right - left, bottom - top};
}

bool KeyboardDelegate::ShouldChangeText(UITextEditor&, size_t, size_t, const std::string& replacement)
{
    // Refuses the whole replacement if any part of it is an emoji. A deletion has an empty
    // replacement and passes.
    return !KorvaTextContainsEmoji(replacement);
}

bool KeyboardDelegate::ShouldReturn(UITextEditor&)
{
    return textFieldShouldReturn();
}

bool KeyboardDelegate::ShouldBeginEditing(UITextEditor&)
{
    return textViewShouldBeginEditing();
}

void KorvaCreateKeyboard(int32_t type, int32_t autocorrection, int32_t multiline, int32_t secure, int32_t alert, const char* text,
                         const char* placeholder)
{
    KorvaKeyboardParams params;
    params.text = text;
    params.placeholder = placeholder;
    // Eight keyboard types; any other is the default keyboard.
    params.keyboardType = type >= 0 && type <= 7 ? type : 0;
    // The setting is inverted: a nonzero argument gives 0, and zero gives 1, which turns
    // correction off in UIKit.
    params.autocorrectionType = autocorrection != 0 ? 0 : 1;
    params.keyboardAppearance = alert != 0 ? 1 : 0;
    params.multiline = multiline != 0;
    params.secure = secure != 0;
    KeyboardDelegate::Instance().setKeyboardParams(params);
}

void KorvaShowKeyboard()
{
    // Uses Existing rather than Instance, so showing, hiding or polling the states never creates a
    // keyboard; setting or reading the text does.
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->show();
}

void KorvaHideKeyboard()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->hide();
}

void KorvaSetKeyboardText(const char* text)
{
    KeyboardDelegate::Instance().setText(text != nullptr ? text : "");
}

std::string KorvaGetKeyboardText()
{
    return KeyboardDelegate::Instance().getText();
}

bool KorvaIsKeyboardActive()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->active();
}

bool KorvaIsKeyboardDone()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->done();
}

bool KorvaWasKeyboardCanceled()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard != nullptr && keyboard->canceled();
}

void KorvaSetKeyboardInputHidden(bool hidden)
{
    s_HideInputRequested = hidden;
    s_HideInputPending = true;
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    // An inactive keyboard isn't touched, as updateInputHidden could reveal its edit view; the
    // request waits in the statics.
    if (keyboard != nullptr && keyboard->active())
        keyboard->updateInputHidden();
}

void TouchScreenKeyboardCreate(TouchScreenKeyboardRecord& record, const EngineString& text, uint32_t type, bool autocorrection,
                               bool multiline, bool secure, bool alert, const EngineString& placeholder)
{
    // The record keeps the type as the script gave it, while the keyboard gets the clamped one:
    // type 9 is stored as 9 and shown as 0.
    record.keyboardType = static_cast<int32_t>(type);
    record.placeholder = placeholder;
    record.autocorrection = autocorrection;
    record.multiline = multiline;
    record.secure = secure;
    record.alert = alert;
    record.text = text;
    // Types past the eight the platform has read as the default keyboard.
    const int32_t keyboardType = type <= 7 ? static_cast<int32_t>(type) : 0;
    KorvaCreateKeyboard(keyboardType, autocorrection, multiline, secure, alert, text.c_str(), placeholder.c_str());
    // Creating only notes the wish to show; TouchScreenKeyboardShowIfRequested carries it out.
    s_KeyboardShowRequested = true;
}

void TouchScreenKeyboardDestroy(TouchScreenKeyboardRecord& record)
{
    // Only the record's placeholder is released; the shared delegate and its current input are
    // left as they are.
    record.placeholder = EngineString();
}

bool TouchScreenKeyboardGetActive()
{
    return KorvaIsKeyboardActive();
}

bool TouchScreenKeyboardGetDone()
{
    return KorvaIsKeyboardDone();
}

bool TouchScreenKeyboardGetWasCanceled()
{
    return KorvaWasKeyboardCanceled();
}

void TouchScreenKeyboardSetHideInput(bool hidden)
{
    KorvaSetKeyboardInputHidden(hidden);
}

EngineString TouchScreenKeyboardGetText()
{
    const std::string text = KorvaGetKeyboardText();
    return EngineString(text.data(), text.size());
}

void TouchScreenKeyboardSetText(const EngineString& text)
{
    KorvaSetKeyboardText(text.c_str());
}

void TouchScreenKeyboardSetActive(bool active)
{
    if (active)
        KorvaShowKeyboard();
    else
        KorvaHideKeyboard();
}

void TouchScreenKeyboardHideForSceneLoad()
{
    KorvaHideKeyboard();
}

void TouchScreenKeyboardShowIfRequested()
{
    // One request leads to one show, so a keyboard the user has dismissed isn't brought back at
    // the next call.
    if (!s_KeyboardShowRequested)
        return;
    KorvaShowKeyboard();
    s_KeyboardShowRequested = false;
}

void ResetKeyboardRequests()
{
    s_HideInputRequested = false;
    s_HideInputPending = false;
    s_KeyboardShowRequested = false;
}
