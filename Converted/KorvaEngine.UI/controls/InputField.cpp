// Bodies of the input field's editing: settings and presets, validation, the
// editing operations, caret moves and key handling, written as converted code
// calls its callees. The text is edited as UTF-16 units, as stored.

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "Converted/KorvaEngine.UI/controls/InputFieldLayout.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using Field = KorvaEngine_UI_InputField;
using Method = const TarvicMethodInfo*;

// The word separators of the ctrl caret moves, and the characters an e-mail
// address may hold besides letters, digits, the at sign and the full stop.
constexpr char16_t kWordSeparators[] = {u' ', u'.', u',', u'\t', u'\r', u'\n'};
constexpr std::u16string_view kEmailSpecials = u"!#$%&'*+-/=?^_`{|}~";
// The GUI command of the select-all shortcut.
constexpr const char* kSelectAllCommand = "SelectAll";
// The caret object is neither saved nor shown in hierarchies.
constexpr int32_t kCaretHideFlags = 52;
// The one rebuild stage that Rebuild acts on; at any other stage it returns without touching the
// caret mesh.
constexpr int32_t kLatePreRender = 4;

// Line types. 1 and 2 both count as multi-line and differ in the Return key: with 1 it ends the
// editing, as on a single line, and with 2 it puts a line feed into the text.
constexpr int32_t kSingleLine = 0;
constexpr int32_t kMultiLineSubmit = 1;
constexpr int32_t kMultiLineNewline = 2;
// Character validations, matched against m_CharacterValidation. 0 switches the built-in filter
// off; the others pick a branch of Validate and also stand in the last column of the preset table
// in EnforceContentType.
constexpr int32_t kValidationNone = 0;
constexpr int32_t kInteger = 1;
constexpr int32_t kDecimal = 2;
constexpr int32_t kAlphanumeric = 3;
constexpr int32_t kName = 4;
constexpr int32_t kEmail = 5;
// Content types index the preset table in EnforceContentType. The table has nine rows, 0 to 8, so
// custom (9) lies just past its end and leaves the line, input, keyboard and validation settings
// as they are.
constexpr int32_t kContentStandard = 0;
constexpr int32_t kContentAutocorrected = 1;
constexpr int32_t kContentCustom = 9;
// This input type masks the label, makes copy and cut put an empty string on the clipboard, and
// opens the platform keyboard in its password form.
constexpr int32_t kInputPassword = 2;
// Results of KeyPressed. Finish makes OnUpdateSelected deactivate the field and stop reading
// queued events.
constexpr int32_t kContinue = 0;
constexpr int32_t kFinish = 1;

// The callees the helpers below use, filled once by the class constructor.
struct FieldCallRecords
{
    // These stay null until the class constructor fills them, and the helpers pass them on
    // unchecked. A record added here therefore needs its line in the class constructor too.
    Method equality = nullptr;
    Method isSupported = nullptr;
    Method composition = nullptr;
    Method sendChanged = nullptr;
    Method updateLabel = nullptr;
    Method markGeometry = nullptr;
    Method actionCtor = nullptr;
    Method rect = nullptr;
    Method defaultMaterial = nullptr;
    Method whiteTexture = nullptr;
    Method setMaterial = nullptr;
    // A class rather than a method: FieldAction needs it to allocate the delegate object before
    // running the constructor on it.
    TarvicClass* actionClass = nullptr;
    Method invokeText = nullptr;
    Method invokeValidator = nullptr;
    Method validate = nullptr;
    Method setText = nullptr;
    Method setKeyboardText = nullptr;
    Method isLetter = nullptr;
    Method getLines = nullptr;
    Method lineCount = nullptr;
    Method lineAt = nullptr;
    Method getCharacters = nullptr;
    Method characterCount = nullptr;
    Method characterAt = nullptr;
    Method rectExtents = nullptr;
    Method labelRect = nullptr;
    Method pointerPosition = nullptr;
    Method pressCamera = nullptr;
    Method screenToLocal = nullptr;
};

// The records sit in a function-local static, so they exist from the first call on, whatever order
// other static objects are built in.
FieldCallRecords& C()
{
    static FieldCallRecords s_Records;
    return s_Records;
}

// A null string reads as empty, so callers can measure, search and compare without a null test of
// their own. The view points into the string's own characters and copies nothing, so code that
// builds a new text copies the parts it keeps into a std::u16string first.
std::u16string_view View(System_String* s)
{
    if (s == nullptr)
        return {};
    const auto* text = reinterpret_cast<const TarvicString*>(s);
    return {tarvic::vm::String::GetChars(text), size_t(tarvic::vm::String::GetLength(text))};
}

// Allocates a string of the exact length and then fills its characters in place. Each edit of the
// field makes a new string this way and leaves the old one unchanged, which is why m_OriginalText
// can simply keep the pointer taken at activation.
System_String* NewText(std::u16string_view text)
{
    TarvicString* made = tarvic::vm::String::NewSize(int32_t(text.size()));
    std::copy(text.begin(), text.end(), tarvic::vm::String::GetChars(made));
    return reinterpret_cast<System_String*>(made);
}

// Counts UTF-16 units, not visible characters: a character stored as a surrogate pair counts as
// two. Caret positions, the character limit and the draw range all use this unit. Null counts as
// 0.
int32_t Length(System_String* s)
{
    return int32_t(View(s).size());
}

// Lets the engine's own equality operator decide what counts as null instead of testing the
// pointer. It is used for engine objects such as the label, mesh, renderer and event system; the
// keyboard and the text generators are tested as plain pointers.
bool IsNull(void* object)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, C().equality);
}

// A line type outside the two multi-line values, including an unknown one, is treated as a single
// line.
bool IsMultiLine(const Field* self)
{
    return self->m_LineType == kMultiLineSubmit || self->m_LineType == kMultiLineNewline;
}

// Splits the field into two ways of editing. With a platform keyboard both Append methods refuse
// characters and LateUpdate takes the text from the keyboard; without one, key events go through
// KeyPressed and Append.
bool TouchKeyboardSupported()
{
    return KorvaEngine_TouchScreenKeyboard_get_isSupported(C().isSupported);
}

// The length of the text an input method is still composing. That text is not part of m_Text; it
// is only merged into the label by UpdateLabel.
int32_t CompositionLength(Field* self)
{
    return Length(KorvaEngine_UI_InputField_get_compositionString(self, C().composition));
}

// The caret as an index into the shown text, where the composition stands at the stored caret.
// With m_CaretPosition 3 and a composition of 2 units this gives 5, just behind the composed part.
// Without a composition it equals the stored position.
int32_t CaretInternal(Field* self)
{
    return self->m_CaretPosition + CompositionLength(self);
}

// The moving end of the selection, shifted by the composition in the same way as the caret. The
// stored m_CaretPosition is the anchor and m_CaretSelectPosition the end that shift moves and
// drags change.
int32_t SelectInternal(Field* self)
{
    return self->m_CaretSelectPosition + CompositionLength(self);
}

// Position 0 is before the first unit and position Length is behind the last, so both ends of the
// range are valid. For the text "abc", 7 becomes 3 and -2 becomes 0.
void ClampPos(Field* self, int32_t* pos)
{
    *pos = std::clamp(*pos, 0, Length(self->m_Text));
}

// The value is clamped against m_Text as it is at this moment, so an edit has to store its new
// text before it moves the caret. Typing c behind "ab" needs position 3; clamped against the old
// text it would stay at 2.
void SetCaretInternal(Field* self, int32_t value)
{
    self->m_CaretPosition = value;
    ClampPos(self, &self->m_CaretPosition);
}

// Clamped against the current text like the caret, so the same order of text first, position
// second holds.
void SetSelectInternal(Field* self, int32_t value)
{
    self->m_CaretSelectPosition = value;
    ClampPos(self, &self->m_CaretSelectPosition);
}

// Puts both ends at one position, which clears the selection.
void SetBoth(Field* self, int32_t value)
{
    SetCaretInternal(self, value);
    SetSelectInternal(self, value);
}

// Both sides get the composition length added, so with an unchanged composition this is true
// exactly when the two stored ends differ. The ends may stand in either order.
bool HasSelection(Field* self)
{
    return CaretInternal(self) != SelectInternal(self);
}

void SendOnValueChanged(Field* self)
{
    KorvaEngine_UI_InputField_SendOnValueChanged(self, C().sendChanged);
}

void UpdateLabel(Field* self)
{
    KorvaEngine_UI_InputField_UpdateLabel(self, C().updateLabel);
}

void MarkGeometryAsDirty(Field* self)
{
    KorvaEngine_UI_InputField_MarkGeometryAsDirty(self, C().markGeometry);
}

// The event setters accept null, so a missing event is skipped here and the edit goes on without a
// listener. The invoke is the body shared by reference-type arguments, hence the casts to the
// object forms; C().invokeText tells it that the argument is a string.
void InvokeText(void* event, System_String* text)
{
    if (event == nullptr)
        return;
    KorvaEngine_Events_KorvaEvent_Shared_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Object*>(event),
                                                reinterpret_cast<System_Object*>(text), C().invokeText);
}

// The custom validator when one is set, else the built-in one when a
// validation is chosen; 0 refuses the character, `ch` passes unfiltered.
char16_t Filter(Field* self, System_String* text, int32_t pos, char16_t ch)
{
    // A custom validator replaces the built-in one entirely: while it is set,
    // m_CharacterValidation is not consulted at all.
    if (self->m_OnValidateInput != nullptr)
        return char16_t(KorvaEngine_UI_InputField_OnValidateInput_Invoke(self->m_OnValidateInput, text, pos, ch, C().invokeValidator));
    if (self->m_CharacterValidation != kValidationNone)
        return char16_t(KorvaEngine_UI_InputField_Validate(self, text, pos, ch, C().validate));
    return ch;
}

// Goes through the public setter, so the text is filtered and limited, sent to an open keyboard,
// announced to listeners and drawn, unless it equals the current text.
void SetText(Field* self, System_String* text)
{
    KorvaEngine_UI_InputField_set_text(self, text, C().setText);
}

// Passes m_Keyboard on without a test, so callers make sure that a keyboard is present first.
void SetKeyboardText(Field* self, System_String* text)
{
    KorvaEngine_TouchScreenKeyboard_set_text(self->m_Keyboard, text, C().setKeyboardText);
}

bool IsSeparator(char16_t c)
{
    return std::find(std::begin(kWordSeparators), std::end(kWordSeparators), c) != std::end(kWordSeparators);
}

// Looks for the first separator from one past the select end and returns the position behind it,
// or the text length when there is none. In "one two" from 0 the scan starts at 1, finds the space
// at 3 and returns 4; from 4 it finds nothing and returns 7. Starting one further on steps over a
// separator that stands directly at the caret.
int32_t NextWordBegin(Field* self)
{
    const std::u16string_view text = View(self->m_Text);
    const int32_t from = SelectInternal(self) + 1;
    if (from >= int32_t(text.size()))
        return int32_t(text.size());
    for (int32_t i = from; i < int32_t(text.size()); ++i)
        if (IsSeparator(text[size_t(i)]))
            return i + 1;
    return int32_t(text.size());
}

// The counterpart to the left. It starts two units before the select end, so a separator directly
// left of the caret does not stop the move. In "one two" from 7 it starts at 5, meets the space at
// 3 and returns 4; from 4 it starts at 2, finds no separator and returns 0.
int32_t PrevWordBegin(Field* self)
{
    const std::u16string_view text = View(self->m_Text);
    const int32_t from = SelectInternal(self) - 2;
    if (from < 0)
        return 0;
    // A composition can push the select end past the stored text, so the start is pulled back to
    // the last unit. With an empty text it becomes -1 and the loop does not run.
    for (int32_t i = std::min(from, int32_t(text.size()) - 1); i >= 0; --i)
        if (IsSeparator(text[size_t(i)]))
            return i + 1;
    return 0;
}

// A shift move moves only the select end; a plain move both.
void MoveTo(Field* self, int32_t target, bool shift)
{
    if (shift)
        SetSelectInternal(self, target);
    else
        SetBoth(self, target);
}

// Asks the runtime, so letters outside ASCII count as well. Only the name validation uses it; the
// alphanumeric and e-mail rules use the ASCII test below.
bool IsLetter(char16_t c)
{
    return System_Char_IsLetter(c, C().isLetter);
}

// Compares plain ranges, so an accented letter or a digit of another script is neither letter nor
// digit here.
bool IsAsciiLetterOrDigit(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}
// The generator's last layout as the shown range and the pointer read it.
input_field::LabelLayout LayoutOf(KorvaEngine_TextGenerator* generator)
{
    // Copies all lines and characters into plain vectors, so the input_field functions work
    // without calling the runtime. The positions in the result refer to the text the given
    // generator laid out: the whole text for m_InputTextCache, but the shown part for the label's
    // own generator, where callers account for m_DrawStart.
    input_field::LabelLayout layout;
    auto* lines = KorvaEngine_TextGenerator_get_lines(generator, C().getLines);
    const int32_t lineCount = System_Collections_Generic_List_KorvaEngine_UILineInfo_get_Count(lines, C().lineCount);
    for (int32_t i = 0; i < lineCount; ++i)
        layout.lines.push_back(System_Collections_Generic_List_KorvaEngine_UILineInfo_get_Item(lines, i, C().lineAt));
    auto* characters = KorvaEngine_TextGenerator_get_characters(generator, C().getCharacters);
    const int32_t characterCount = System_Collections_Generic_List_KorvaEngine_UICharInfo_get_Count(characters, C().characterCount);
    for (int32_t i = 0; i < characterCount; ++i)
        layout.characters.push_back(System_Collections_Generic_List_KorvaEngine_UICharInfo_get_Item(characters, i, C().characterAt));
    // The generator's last character is the end-of-text cursor.
    layout.visible = std::max(0, characterCount - 1);
    // Only the size of the extents is carried over; the rectangle's origin is not.
    const KorvaEngine_Rect extents = KorvaEngine_TextGenerator_get_rectExtents(generator, C().rectExtents);
    layout.extentsX = extents.m_Width;
    layout.extentsY = extents.m_Height;
    return layout;
}

// A callback of the field's own method, for the label's dirty-vertices list.
// Delegates of the same target and method are equal, so a fresh one
// unregisters what an earlier one registered.
KorvaEngine_Events_KorvaAction* FieldAction(Field* self, Method callee)
{
    // The delegate is bound to the field as its target and to the method record as its function,
    // the two things by which a later, equal delegate is recognised.
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction*>(tarvic::vm::Object::New(C().actionClass));
    KorvaEngine_Events_KorvaAction_ctor(action, reinterpret_cast<System_Object*>(self), reinterpret_cast<intptr_t>(callee), C().actionCtor);
    return action;
}

// Adds (or removes) the field's redraws to the label's dirty-vertices
// callbacks: the caret's geometry and the label.
void LabelCallbacks(Field* self, void (*change)(KorvaEngine_UI_Graphic*, KorvaEngine_Events_KorvaAction*, Method), Method changeMethod)
{
    // Registering and unregistering run through this one list, with `change` picking the
    // direction. A callback added here is therefore also removed on disable, whereas one
    // registered elsewhere would need its own removal.
    auto* label = reinterpret_cast<KorvaEngine_UI_Graphic*>(self->m_TextComponent);
    change(label, FieldAction(self, C().markGeometry), changeMethod);
    change(label, FieldAction(self, C().updateLabel), changeMethod);
}

// The caret renderer draws with the default UI material and the white texture.
void CaretMaterial(Field* self)
{
    // Needs m_CachedInputRenderer to be set. OnEnable tests for it, and CreateCaretObject calls
    // this right after storing it.
    KorvaEngine_CanvasRenderer_SetMaterial_Material_Texture(
        self->m_CachedInputRenderer, KorvaEngine_UI_Graphic_get_defaultGraphicMaterial(C().defaultMaterial),
        reinterpret_cast<KorvaEngine_Texture*>(KorvaEngine_Texture2D_get_whiteTexture(C().whiteTexture)), C().setMaterial);
}

// Requires a label; the callers have checked for one or work on a path where it must exist.
KorvaEngine_RectTransform* LabelRect(Field* self)
{
    return KorvaEngine_UI_Graphic_get_rectTransform(reinterpret_cast<KorvaEngine_UI_Graphic*>(self->m_TextComponent), C().labelRect);
}

// The rectangle in the label's own space. Its right edge is m_XMin + m_Width and its top edge
// m_YMin + m_Height, as the caret, highlight and drag code work them out.
KorvaEngine_Rect LabelRectangleOf(Field* self)
{
    return KorvaEngine_RectTransform_get_rect(LabelRect(self), C().rect);
}

// The UI's default vertex (white, facing the camera) with uv0 at (0, 0).
KorvaEngine_UIVertex DefaultVertex()
{
    // Value-initialising clears the position and the texture coordinates. Callers set the position
    // for each corner and replace the white with the caret or selection colour.
    KorvaEngine_UIVertex vertex{};
    vertex.normal = KorvaEngine_Vector3{0.0f, 0.0f, -1.0f};
    vertex.color = KorvaEngine_Color32{255, 255, 255, 255};
    vertex.tangent = KorvaEngine_Vector4{1.0f, 0.0f, 0.0f, -1.0f};
    return vertex;
}

// The pointer's position as a point of the label's rectangle, seen by its
// press camera; (0, 0) when the plane is missed.
KorvaEngine_Vector2 PointerInLabel(Field* self, KorvaEngine_EventSystems_PointerEventData* eventData)
{
    KorvaEngine_Vector2 local{0.0f, 0.0f};
    KorvaEngine_RectTransformUtility_ScreenPointToLocalPointInRectangle(
        LabelRect(self), KorvaEngine_EventSystems_PointerEventData_get_position(eventData, C().pointerPosition),
        KorvaEngine_EventSystems_PointerEventData_get_pressEventCamera(eventData, C().pressCamera), &local, C().screenToLocal);
    return local;
}

// The current input module's input object; null without an event system, and
// the null reference raised when the event system has no input module.
KorvaEngine_EventSystems_BaseInput* ModuleInput(Method current, Method currentModule, Method input)
{
    // Stricter than get_compositionString, which falls back to the engine's input when the event
    // system has no module. The three results differ for callers: null for no event system, a
    // raised exception for no module, and otherwise whatever input the module returns, which
    // callers test again.
    KorvaEngine_EventSystems_EventSystem* system = KorvaEngine_EventSystems_EventSystem_get_current(current);
    if (IsNull(system))
        return nullptr;
    KorvaEngine_EventSystems_BaseInputModule* module = KorvaEngine_EventSystems_EventSystem_get_currentInputModule(system, currentModule);
    if (IsNull(module))
        tarvic::vm::Exception::RaiseNullReferenceException();
    return KorvaEngine_EventSystems_BaseInputModule_get_input(module, input);
}
} // namespace

// ---- Construction and lifecycle ----------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_SubmitEvent_ctor)
{
    // The bodies that look up method, class or string records themselves do this first. The event
    // types add no state in their constructors: they run the shared generic constructor with the
    // record for string arguments.
    TV_METHOD_INIT(KorvaEngine_UI_InputField_SubmitEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_Shared_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Object*>(self),
                                              TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::.ctor()));
}

TV_BODY(KorvaEngine_UI_InputField_OnChangeEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnChangeEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_Shared_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Object*>(self),
                                              TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::.ctor()));
}

// Runs the one-time setup the rest of the class leans on: it fills the call records used by the
// helpers above and publishes the separator list as a static field. The helpers have no fallback
// for a record that is missing here.
TV_BODY(KorvaEngine_UI_InputField_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_cctor);
    (void)method;
    FieldCallRecords& c = C();
    c.equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    c.isSupported = TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_isSupported());
    c.composition = TV_METHOD(KorvaEngine.UI.InputField::get_compositionString());
    c.sendChanged = TV_METHOD(KorvaEngine.UI.InputField::SendOnValueChanged());
    c.updateLabel = TV_METHOD(KorvaEngine.UI.InputField::UpdateLabel());
    c.markGeometry = TV_METHOD(KorvaEngine.UI.InputField::MarkGeometryAsDirty());
    c.actionCtor = TV_METHOD(KorvaEngine.Events.KorvaAction::.ctor(System.Object, System.IntPtr));
    c.rect = TV_METHOD(KorvaEngine.RectTransform::get_rect());
    c.actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction);
    c.defaultMaterial = TV_METHOD(KorvaEngine.UI.Graphic::get_defaultGraphicMaterial());
    c.whiteTexture = TV_METHOD(KorvaEngine.Texture2D::get_whiteTexture());
    c.setMaterial = TV_METHOD(KorvaEngine.CanvasRenderer::SetMaterial(KorvaEngine.Material, KorvaEngine.Texture));
    c.invokeText = TV_METHOD(KorvaEngine.Events.KorvaEvent<System.String>::Invoke(System.String));
    c.invokeValidator = TV_METHOD(KorvaEngine.UI.InputField + OnValidateInput::Invoke(System.String, System.Int32, System.Char));
    c.validate = TV_METHOD(KorvaEngine.UI.InputField::Validate(System.String, System.Int32, System.Char));
    c.setText = TV_METHOD(KorvaEngine.UI.InputField::set_text(System.String));
    c.setKeyboardText = TV_METHOD(KorvaEngine.TouchScreenKeyboard::set_text(System.String));
    c.isLetter = TV_METHOD(System.Char::IsLetter(System.Char));
    c.getLines = TV_METHOD(KorvaEngine.TextGenerator::get_lines());
    c.lineCount = TV_METHOD(System.Collections.Generic.List<KorvaEngine.UILineInfo>::get_Count());
    c.lineAt = TV_METHOD(System.Collections.Generic.List<KorvaEngine.UILineInfo>::get_Item(System.Int32));
    c.getCharacters = TV_METHOD(KorvaEngine.TextGenerator::get_characters());
    c.characterCount = TV_METHOD(System.Collections.Generic.List<KorvaEngine.UICharInfo>::get_Count());
    c.characterAt = TV_METHOD(System.Collections.Generic.List<KorvaEngine.UICharInfo>::get_Item(System.Int32));
    c.rectExtents = TV_METHOD(KorvaEngine.TextGenerator::get_rectExtents());
    c.labelRect = TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform());
    c.pointerPosition = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_position());
    c.pressCamera = TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_pressEventCamera());
    c.screenToLocal = TV_METHOD(KorvaEngine.RectTransformUtility::ScreenPointToLocalPointInRectangle(
        KorvaEngine.RectTransform, KorvaEngine.Vector2, KorvaEngine.Camera, KorvaEngine.Vector2&));
    // A runtime array built from kWordSeparators for code that reads the class's static field. The
    // word moves here use the constant directly; as the array is copied from it, both hold the
    // same separators.
    TarvicArray* separators = tarvic::vm::Array::New(TV_CLASS(System.Char), int32_t(std::size(kWordSeparators)));
    std::copy(std::begin(kWordSeparators), std::end(kWordSeparators),
              reinterpret_cast<char16_t*>(tarvic::vm::Array::GetFirstElementAddress(separators)));
    tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_InputField_StaticFields>(TV_CLASS(KorvaEngine.UI.InputField))->kSeparators =
        reinterpret_cast<decltype(KorvaEngine_UI_InputField_StaticFields::kSeparators)>(separators);
}

TV_BODY(KorvaEngine_UI_InputField_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_ctor);
    (void)method;
    // Sets the starting values of a new field. Members not named here keep what the allocation
    // gave them.
    self->m_AsteriskChar = u'*';
    // Each event object is allocated and constructed before it is stored, so the field does not
    // hold a half-built event.
    auto* endEdit = reinterpret_cast<KorvaEngine_UI_InputField_SubmitEvent*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.InputField + SubmitEvent)));
    KorvaEngine_UI_InputField_SubmitEvent_ctor(endEdit, TV_METHOD(KorvaEngine.UI.InputField + SubmitEvent::.ctor()));
    self->m_OnEndEdit = endEdit;
    auto* changed = reinterpret_cast<KorvaEngine_UI_InputField_OnChangeEvent*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.InputField + OnChangeEvent)));
    KorvaEngine_UI_InputField_OnChangeEvent_ctor(changed, TV_METHOD(KorvaEngine.UI.InputField + OnChangeEvent::.ctor()));
    self->m_OnValueChanged = changed;
    // Colours are stored as fractions of 1, written here from byte values: 50 / 255 is about
    // 0.196. This caret colour shows only after the custom caret colour is switched on; until then
    // the label's colour is used.
    self->m_CaretColor = KorvaEngine_Color{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    // The alpha of 192 / 255, about 0.75, keeps the highlight partly see-through.
    self->m_SelectionColor = KorvaEngine_Color{168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f};
    self->m_Text = TV_STR("");
    // The rate counts blinks a second. 0.85 gives a period of 1 / 0.85, about 1.18 seconds, with
    // the caret shown for the first half of it, about 0.59 seconds.
    self->m_CaretBlinkRate = 0.85f;
    self->m_CaretWidth = 1;
    self->m_OriginalText = TV_STR("");
    // One event object serves the whole life of the field: OnUpdateSelected has each queued event
    // written into it, so its contents are good only until the next one is popped.
    auto* event = reinterpret_cast<KorvaEngine_Event*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Event)));
    KorvaEngine_Event_ctor_0(event, TV_METHOD(KorvaEngine.Event::.ctor()));
    self->m_ProcessingEvent = event;
    // The base constructor runs last, the order C# gives to field initialisers, so anything
    // reached from it already sees the defaults above.
    KorvaEngine_UI_Selectable_ctor(reinterpret_cast<KorvaEngine_UI_Selectable*>(self), TV_METHOD(KorvaEngine.UI.Selectable::.ctor()));
}

// Brings the field back into the state the display code expects: a non-null text, a draw range
// over the whole of it, a caret material, and the label's callbacks registered. OnDisable undoes
// the callbacks, so the two have to stay a pair.
TV_BODY(KorvaEngine_UI_InputField_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnEnable);
    (void)method;
    KorvaEngine_UI_Selectable_OnEnable(reinterpret_cast<KorvaEngine_UI_Selectable*>(self),
                                       TV_METHOD(KorvaEngine.UI.Selectable::OnEnable()));
    if (self->m_Text == nullptr)
        self->m_Text = TV_STR("");
    // Until UpdateLabel has a layout to work from, the whole text counts as shown.
    self->m_DrawStart = 0;
    self->m_DrawEnd = Length(self->m_Text);
    // The caret renderer outlives a disable, but OnDisable clears it, so the material has to be
    // set again. On the first enable there is none yet and CreateCaretObject sets the material
    // later.
    if (!IsNull(self->m_CachedInputRenderer))
        CaretMaterial(self);
    if (!IsNull(self->m_TextComponent))
    {
        // From here on a change of the label's vertices also rebuilds the caret and runs
        // UpdateLabel. UpdateLabel writes to the label itself; m_PreventFontCallback turns away
        // the nested call that this may cause.
        LabelCallbacks(self, KorvaEngine_UI_Graphic_RegisterDirtyVerticesCallback,
                       TV_METHOD(KorvaEngine.UI.Graphic::RegisterDirtyVerticesCallback(KorvaEngine.Events.KorvaAction)));
        UpdateLabel(self);
    }
}

// Ends the editing before it takes the display apart. The order matters in two places: the
// deactivation still uses the label and raises the end-edit event, and it finishes by asking for a
// geometry rebuild that the steps after it have to withdraw.
TV_BODY(KorvaEngine_UI_InputField_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnDisable);
    (void)method;
    // SetCaretActive starts a blink routine only while this is null, so a stale reference would
    // keep the caret from blinking after the next enable.
    self->m_BlinkCoroutine = nullptr;
    KorvaEngine_UI_InputField_DeactivateInputField(self, TV_METHOD(KorvaEngine.UI.InputField::DeactivateInputField()));
    if (!IsNull(self->m_TextComponent))
    {
        // Fresh delegates suffice here because they equal the ones registered in OnEnable.
        LabelCallbacks(self, KorvaEngine_UI_Graphic_UnregisterDirtyVerticesCallback,
                       TV_METHOD(KorvaEngine.UI.Graphic::UnregisterDirtyVerticesCallback(KorvaEngine.Events.KorvaAction)));
    }
    // Has to come after DeactivateInputField, whose last step registers the field for a rebuild.
    // Withdrawn earlier, the field would be queued again while it is disabled.
    KorvaEngine_UI_CanvasUpdateRegistry_UnRegisterCanvasElementForRebuild(
        reinterpret_cast<System_Object*>(self),
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(KorvaEngine.UI.ICanvasElement)));
    // Takes the last caret or highlight off the screen. The renderer object itself stays for the
    // next enable.
    if (!IsNull(self->m_CachedInputRenderer))
        KorvaEngine_CanvasRenderer_Clear(self->m_CachedInputRenderer, TV_METHOD(KorvaEngine.CanvasRenderer::Clear()));
    if (!IsNull(self->m_Mesh))
        KorvaEngine_Object_DestroyImmediate_Object(reinterpret_cast<KorvaEngine_Object*>(self->m_Mesh),
                                                   TV_METHOD(KorvaEngine.Object::DestroyImmediate(KorvaEngine.Object)));
    // Cleared together with the destroyed mesh, so that UpdateGeometry makes a new one when the
    // field is drawn again.
    self->m_Mesh = nullptr;
    KorvaEngine_UI_Selectable_OnDisable(reinterpret_cast<KorvaEngine_UI_Selectable*>(self),
                                        TV_METHOD(KorvaEngine.UI.Selectable::OnDisable()));
}

// ---- Properties --------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_get_text)
{
    (void)method;
    return self->m_Text;
}

// The one way in for a text set from outside: it cleans and filters the value, stores it, passes
// it to an open keyboard, pulls the caret back into range and only then tells listeners and
// redraws. The editing methods write m_Text directly and do not come through here.
TV_BODY(KorvaEngine_UI_InputField_set_text)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_text);
    (void)method;
    // Setting the text it already has does nothing, so a listener that writes the same value back
    // does not start a loop. A null value is not caught here: it is stored as an empty text, and
    // listeners are told.
    if (value != nullptr && self->m_Text != nullptr && View(value) == View(self->m_Text))
        return;
    std::u16string given(View(value));
    // A single line keeps no line feeds or tabs, so "ab\ncd" becomes "abcd". They go before the
    // limit is applied and so do not use up places in it.
    if (self->m_LineType == kSingleLine)
        given.erase(std::remove_if(given.begin(), given.end(), [](char16_t c) { return c == u'\n' || c == u'\t'; }), given.end());
    if (self->m_OnValidateInput != nullptr || self->m_CharacterValidation != kValidationNone)
    {
        // The text is rebuilt from empty, and each accepted character is stored before the next is
        // filtered. A validator therefore sees exactly what has been kept so far, which rules such
        // as a single decimal point depend on.
        self->m_Text = TV_STR("");
        // Stored as they are: the end of this setter clamps them to what was kept.
        self->m_CaretPosition = int32_t(given.size());
        self->m_CaretSelectPosition = int32_t(given.size());
        // The limit counts characters offered, not characters kept. With a limit of 3 and integer
        // validation, "a1234" is cut to "a12", the letter is refused, and "12" remains. A limit of
        // 0 means none.
        const size_t count = self->m_CharacterLimit > 0 ? std::min(size_t(self->m_CharacterLimit), given.size()) : given.size();
        std::u16string kept;
        for (size_t i = 0; i < count; ++i)
        {
            // The position passed is the end of the kept text, not the index in the given one,
            // since refused characters leave no gap. The result may differ from the input: the
            // name rule can return the other case.
            const char16_t c = Filter(self, self->m_Text, int32_t(kept.size()), given[i]);
            if (c == 0)
                continue;
            kept.push_back(c);
            self->m_Text = NewText(kept);
        }
    }
    else
    {
        // Without a filter a plain cut does; characters beyond the limit are dropped from the end.
        if (self->m_CharacterLimit > 0 && size_t(self->m_CharacterLimit) < given.size())
            given.resize(size_t(self->m_CharacterLimit));
        self->m_Text = NewText(given);
    }
    // An open platform keyboard holds its own copy of the text. Without this, LateUpdate would see
    // a difference and take the old text back from it.
    if (self->m_Keyboard != nullptr)
        SetKeyboardText(self, self->m_Text);
    const int32_t length = Length(self->m_Text);
    // An anchor beyond the new end takes the select end with it and so clears the selection; when
    // only the select end lies beyond, the anchor stays. With anchor 1, select 6 and a new length
    // of 4, the selection becomes 1 to 4.
    if (self->m_CaretPosition > length)
        self->m_CaretPosition = self->m_CaretSelectPosition = length;
    else if (self->m_CaretSelectPosition > length)
        self->m_CaretSelectPosition = length;
    // Listeners run after text, keyboard and caret agree, and before the label is drawn, so a
    // change they make is already in the text UpdateLabel shows.
    SendOnValueChanged(self);
    UpdateLabel(self);
}

TV_BODY(KorvaEngine_UI_InputField_get_isFocused)
{
    (void)method;
    return self->m_AllowInput;
}

TV_BODY(KorvaEngine_UI_InputField_get_caretBlinkRate)
{
    (void)method;
    return self->m_CaretBlinkRate;
}

// A running blink routine reads the rate at every step and ends itself once it is 0 or less.
// SetCaretActive is called for the other direction, where a rate raised from 0 needs a routine to
// be started.
TV_BODY(KorvaEngine_UI_InputField_set_caretBlinkRate)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_caretBlinkRate);
    (void)method;
    if (self->m_CaretBlinkRate == value)
        return;
    self->m_CaretBlinkRate = value;
    if (self->m_AllowInput)
        KorvaEngine_UI_InputField_SetCaretActive(self, TV_METHOD(KorvaEngine.UI.InputField::SetCaretActive()));
}

TV_BODY(KorvaEngine_UI_InputField_get_caretWidth)
{
    (void)method;
    return self->m_CaretWidth;
}

TV_BODY(KorvaEngine_UI_InputField_set_caretWidth)
{
    (void)method;
    self->m_CaretWidth = value;
}

TV_BODY(KorvaEngine_UI_InputField_get_textComponent)
{
    (void)method;
    return self->m_TextComponent;
}

TV_BODY(KorvaEngine_UI_InputField_set_textComponent)
{
    (void)method;
    self->m_TextComponent = value;
}

TV_BODY(KorvaEngine_UI_InputField_get_placeholder)
{
    (void)method;
    return self->m_Placeholder;
}

TV_BODY(KorvaEngine_UI_InputField_set_placeholder)
{
    (void)method;
    self->m_Placeholder = value;
}

// The label's colour is read through a virtual call, so a label type that overrides its colour is
// respected. A custom colour needs no label; without one, a missing label raises the null
// reference.
TV_BODY(KorvaEngine_UI_InputField_get_caretColor)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_caretColor);
    (void)method;
    if (self->m_CustomCaretColor)
        return self->m_CaretColor;
    if (self->m_TextComponent == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return korva_api::CallVirtual<KorvaEngine_Color>(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Graphic::get_color()));
}

// Only stores the colour. It shows once m_CustomCaretColor is set, as get_caretColor otherwise
// answers with the label's colour.
TV_BODY(KorvaEngine_UI_InputField_set_caretColor)
{
    (void)method;
    self->m_CaretColor = value;
}

TV_BODY(KorvaEngine_UI_InputField_get_customCaretColor)
{
    (void)method;
    return self->m_CustomCaretColor;
}

TV_BODY(KorvaEngine_UI_InputField_set_customCaretColor)
{
    (void)method;
    self->m_CustomCaretColor = value;
}

TV_BODY(KorvaEngine_UI_InputField_get_selectionColor)
{
    (void)method;
    return self->m_SelectionColor;
}

TV_BODY(KorvaEngine_UI_InputField_set_selectionColor)
{
    (void)method;
    self->m_SelectionColor = value;
}

TV_BODY(KorvaEngine_UI_InputField_get_onEndEdit)
{
    (void)method;
    return self->m_OnEndEdit;
}

TV_BODY(KorvaEngine_UI_InputField_set_onEndEdit)
{
    (void)method;
    self->m_OnEndEdit = value;
}

// A second name for the same event: this pair and the onValueChanged pair below read and write one
// member, so replacing the event through either replaces it for both.
TV_BODY(KorvaEngine_UI_InputField_get_onValueChange)
{
    (void)method;
    return self->m_OnValueChanged;
}

TV_BODY(KorvaEngine_UI_InputField_set_onValueChange)
{
    (void)method;
    self->m_OnValueChanged = value;
}

TV_BODY(KorvaEngine_UI_InputField_get_onValueChanged)
{
    (void)method;
    return self->m_OnValueChanged;
}

TV_BODY(KorvaEngine_UI_InputField_set_onValueChanged)
{
    (void)method;
    self->m_OnValueChanged = value;
}

TV_BODY(KorvaEngine_UI_InputField_get_onValidateInput)
{
    (void)method;
    return self->m_OnValidateInput;
}

TV_BODY(KorvaEngine_UI_InputField_set_onValidateInput)
{
    (void)method;
    self->m_OnValidateInput = value;
}

TV_BODY(KorvaEngine_UI_InputField_get_characterLimit)
{
    (void)method;
    return self->m_CharacterLimit;
}

// Negative values become 0, which the editing code reads as no limit. The stored text is not
// shortened here; the new limit counts for the edits and texts that come after.
TV_BODY(KorvaEngine_UI_InputField_set_characterLimit)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_characterLimit);
    (void)method;
    const int32_t limit = std::max(0, value);
    if (limit == self->m_CharacterLimit)
        return;
    self->m_CharacterLimit = limit;
    UpdateLabel(self);
}

TV_BODY(KorvaEngine_UI_InputField_get_contentType)
{
    (void)method;
    return self->m_ContentType;
}

// The new type is stored first because EnforceContentType looks up its preset from m_ContentType.
// Picking the type already set returns early and so leaves settings alone.
TV_BODY(KorvaEngine_UI_InputField_set_contentType)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_contentType);
    (void)method;
    if (self->m_ContentType == value)
        return;
    self->m_ContentType = value;
    KorvaEngine_UI_InputField_EnforceContentType(self, TV_METHOD(KorvaEngine.UI.InputField::EnforceContentType()));
}

TV_BODY(KorvaEngine_UI_InputField_get_lineType)
{
    (void)method;
    return self->m_LineType;
}

// A line type chosen by hand fits the standard and autocorrected types, whose presets leave it
// open. Under any other type the field turns custom, because that preset fixes a single line.
TV_BODY(KorvaEngine_UI_InputField_set_lineType)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_lineType);
    (void)method;
    if (self->m_LineType == value)
        return;
    self->m_LineType = value;
    KorvaEngine_UI_InputField_SetToCustomIfContentTypeIsNot(
        self, kContentStandard,
        TV_METHOD(KorvaEngine.UI.InputField::SetToCustomIfContentTypeIsNot(KorvaEngine.UI.InputField + ContentType)));
}

TV_BODY(KorvaEngine_UI_InputField_get_inputType)
{
    (void)method;
    return self->m_InputType;
}

// Setting one of the preset's values by hand makes the field custom, so m_ContentType no longer
// claims a preset that the settings may not match. The keyboard type and the validation setters
// follow the same rule.
TV_BODY(KorvaEngine_UI_InputField_set_inputType)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_inputType);
    (void)method;
    if (self->m_InputType == value)
        return;
    self->m_InputType = value;
    KorvaEngine_UI_InputField_SetToCustom(self, TV_METHOD(KorvaEngine.UI.InputField::SetToCustom()));
}

TV_BODY(KorvaEngine_UI_InputField_get_keyboardType)
{
    (void)method;
    return self->m_KeyboardType;
}

TV_BODY(KorvaEngine_UI_InputField_set_keyboardType)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_keyboardType);
    (void)method;
    if (self->m_KeyboardType == value)
        return;
    self->m_KeyboardType = value;
    KorvaEngine_UI_InputField_SetToCustom(self, TV_METHOD(KorvaEngine.UI.InputField::SetToCustom()));
}

TV_BODY(KorvaEngine_UI_InputField_get_characterValidation)
{
    (void)method;
    return self->m_CharacterValidation;
}

TV_BODY(KorvaEngine_UI_InputField_set_characterValidation)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_characterValidation);
    (void)method;
    if (self->m_CharacterValidation == value)
        return;
    self->m_CharacterValidation = value;
    KorvaEngine_UI_InputField_SetToCustom(self, TV_METHOD(KorvaEngine.UI.InputField::SetToCustom()));
}

TV_BODY(KorvaEngine_UI_InputField_get_readOnly)
{
    (void)method;
    return self->m_ReadOnly;
}

TV_BODY(KorvaEngine_UI_InputField_set_readOnly)
{
    (void)method;
    self->m_ReadOnly = value;
}

TV_BODY(KorvaEngine_UI_InputField_get_multiLine)
{
    (void)method;
    return IsMultiLine(self);
}

TV_BODY(KorvaEngine_UI_InputField_get_asteriskChar)
{
    (void)method;
    return self->m_AsteriskChar;
}

// The label holds already masked text, so a new mask character needs the label to be built again.
TV_BODY(KorvaEngine_UI_InputField_set_asteriskChar)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_asteriskChar);
    (void)method;
    if (self->m_AsteriskChar == value)
        return;
    self->m_AsteriskChar = value;
    UpdateLabel(self);
}

TV_BODY(KorvaEngine_UI_InputField_get_wasCanceled)
{
    (void)method;
    return self->m_WasCanceled;
}

// Reports the moving end of the selection, not the anchor, with the length of a running
// composition added. After SelectAll this is 0, as the select end is put at the start.
TV_BODY(KorvaEngine_UI_InputField_get_caretPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_caretPosition);
    (void)method;
    return SelectInternal(self);
}

// Moves both ends to the value and so clears a selection. Each of the two setters ignores the call
// while text is being composed and clamps the value otherwise.
TV_BODY(KorvaEngine_UI_InputField_set_caretPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_caretPosition);
    (void)method;
    KorvaEngine_UI_InputField_set_selectionAnchorPosition(self, value,
                                                          TV_METHOD(KorvaEngine.UI.InputField::set_selectionAnchorPosition(System.Int32)));
    KorvaEngine_UI_InputField_set_selectionFocusPosition(self, value,
                                                         TV_METHOD(KorvaEngine.UI.InputField::set_selectionFocusPosition(System.Int32)));
}

TV_BODY(KorvaEngine_UI_InputField_get_selectionAnchorPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_selectionAnchorPosition);
    (void)method;
    return CaretInternal(self);
}

// Ignored during a composition: UpdateLabel inserts the composed text at m_CaretPosition, so
// moving the anchor would make that text jump to another place in the label.
TV_BODY(KorvaEngine_UI_InputField_set_selectionAnchorPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_selectionAnchorPosition);
    (void)method;
    if (CompositionLength(self) != 0)
        return;
    SetCaretInternal(self, value);
}

TV_BODY(KorvaEngine_UI_InputField_get_selectionFocusPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_selectionFocusPosition);
    (void)method;
    return SelectInternal(self);
}

TV_BODY(KorvaEngine_UI_InputField_set_selectionFocusPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_selectionFocusPosition);
    (void)method;
    if (CompositionLength(self) != 0)
        return;
    SetSelectInternal(self, value);
}

// The current input module's input when an event system has one, else the
// engine's input.
TV_BODY(KorvaEngine_UI_InputField_get_compositionString)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_compositionString);
    (void)method;
    (void)self;
    KorvaEngine_EventSystems_EventSystem* system =
        KorvaEngine_EventSystems_EventSystem_get_current(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()));
    // Falls through to the engine's input when there is no event system or it has no input module,
    // so the caret positions, which all add this string's length, can be read before the UI is set
    // up.
    if (!IsNull(system))
    {
        KorvaEngine_EventSystems_BaseInputModule* module = KorvaEngine_EventSystems_EventSystem_get_currentInputModule(
            system, TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_currentInputModule()));
        if (!IsNull(module))
        {
            KorvaEngine_EventSystems_BaseInput* input = KorvaEngine_EventSystems_BaseInputModule_get_input(
                module, TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
            // A module that returns no input counts as an error, not as a reason for the fallback.
            if (input == nullptr)
                tarvic::vm::Exception::RaiseNullReferenceException();
            return korva_api::CallVirtual<System_String*>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_compositionString()));
        }
    }
    return KorvaEngine_Input_get_compositionString(TV_METHOD(KorvaEngine.Input::get_compositionString()));
}

TV_BODY(KorvaEngine_UI_InputField_get_caretPositionInternal)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_caretPositionInternal);
    (void)method;
    return CaretInternal(self);
}

TV_BODY(KorvaEngine_UI_InputField_set_caretPositionInternal)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_caretPositionInternal);
    (void)method;
    SetCaretInternal(self, value);
}

TV_BODY(KorvaEngine_UI_InputField_get_caretSelectPositionInternal)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_caretSelectPositionInternal);
    (void)method;
    return SelectInternal(self);
}

TV_BODY(KorvaEngine_UI_InputField_set_caretSelectPositionInternal)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_caretSelectPositionInternal);
    (void)method;
    SetSelectInternal(self, value);
}

TV_BODY(KorvaEngine_UI_InputField_get_hasSelection)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_hasSelection);
    (void)method;
    return HasSelection(self);
}

TV_BODY(KorvaEngine_UI_InputField_ClampPos)
{
    (void)method;
    ClampPos(self, pos);
}

// ---- Content types -----------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_EnforceContentType)
{
    (void)method;
    // One row for each content type. The numbers are stored unchanged into the field's members of
    // the same names, apart from the line type, where a negative entry means that the field keeps
    // its own.
    struct Preset
    {
        int32_t lineType;
        int32_t inputType;
        int32_t keyboardType;
        int32_t validation;
    };
    // -1 keeps the stored value.
    static constexpr Preset kPresets[] = {
        {-1, 0, 0, kValidationNone},   {-1, 1, 0, kValidationNone},          {kSingleLine, 0, 4, kInteger},
        {kSingleLine, 0, 2, kDecimal}, {kSingleLine, 0, 1, kAlphanumeric},   {kSingleLine, 0, 0, kName},
        {kSingleLine, 0, 7, kEmail},   {kSingleLine, 2, 0, kValidationNone}, {kSingleLine, 2, 4, kInteger},
    };
    // Custom, and any number outside the table, has no preset, so the settings chosen by hand
    // survive.
    if (self->m_ContentType < 0 || self->m_ContentType >= int32_t(std::size(kPresets)))
        return;
    // The content type is the row index, so the rows must keep their order. Type 7, for example,
    // gives a single line of masked text without validation, and type 8 the same with keyboard
    // type 4 and the integer rule.
    const Preset& preset = kPresets[self->m_ContentType];
    if (preset.lineType >= 0)
        self->m_LineType = preset.lineType;
    self->m_InputType = preset.inputType;
    self->m_KeyboardType = preset.keyboardType;
    self->m_CharacterValidation = preset.validation;
}

TV_BODY(KorvaEngine_UI_InputField_SetToCustomIfContentTypeIsNot)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_SetToCustomIfContentTypeIsNot);
    (void)method;
    // The caller names the one type that may keep its label after the change.
    if (self->m_ContentType == allowedContentType)
        return;
    // A line type on an autocorrected field keeps it autocorrected as well.
    if (allowedContentType == kContentStandard && self->m_ContentType == kContentAutocorrected)
        return;
    KorvaEngine_UI_InputField_SetToCustom(self, TV_METHOD(KorvaEngine.UI.InputField::SetToCustom()));
}

TV_BODY(KorvaEngine_UI_InputField_SetToCustom)
{
    (void)method;
    if (self->m_ContentType == kContentCustom)
        return;
    // Written directly, not through set_contentType; custom has no preset, so there would be
    // nothing to apply.
    self->m_ContentType = kContentCustom;
}

// ---- Validation --------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_IsValidChar)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_IsValidChar);
    (void)method;
    // The delete character is refused before the font is asked.
    if (c == 127)
        return false;
    // Tabs and line feeds are accepted without looking for a glyph, since they shape the layout
    // and are not drawn as characters.
    if (c == u'\t' || c == u'\n')
        return true;
    if (self->m_TextComponent == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // A character the label's font cannot show is refused, so the text does not gain characters
    // the user cannot see. A field without a label or font raises the null reference here.
    KorvaEngine_Font* font = KorvaEngine_UI_Text_get_font(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_font()));
    if (font == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return KorvaEngine_Font_HasCharacter(font, c, TV_METHOD(KorvaEngine.Font::HasCharacter(System.Char)));
}

// The built-in filter for one character: 0 refuses it, anything else is what gets inserted,
// possibly in the other case. `text` is the text before the insertion and `pos` the place where
// the character would go. The rules look at the caret as well, so callers that rebuild a text keep
// the caret in step with it.
TV_BODY(KorvaEngine_UI_InputField_Validate)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_Validate);
    (void)method;
    const int32_t validation = self->m_CharacterValidation;
    // On a disabled field the rules are off and every character passes.
    if (validation == kValidationNone ||
        !KorvaEngine_Behaviour_get_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(self), TV_METHOD(KorvaEngine.Behaviour::get_enabled())))
        return ch;
    const std::u16string_view value = View(text);
    const auto contains = [&value](char16_t c) { return value.find(c) != std::u16string_view::npos; };
    if (validation == kInteger || validation == kDecimal)
    {
        // Nothing may go in front of an existing minus sign: with "-5" and position 0, a typed 3
        // is refused, as "3-5" is not a number.
        if (pos == 0 && !value.empty() && value[0] == u'-')
            return 0;
        if (ch >= u'0' && ch <= u'9')
            return ch;
        // A minus is also taken when either end of the selection is at 0, because the insertion
        // will first delete the selection. With "-5" fully selected the position is 2, but the
        // select end is 0, so the minus passes and replaces the whole text.
        if (ch == u'-' && (pos == 0 || CaretInternal(self) == 0 || SelectInternal(self) == 0))
            return ch;
        // A decimal has one point at most: typed into "12" it passes, typed into "1.2" it is
        // refused. The integer rule accepts none.
        if (ch == u'.' && validation == kDecimal && !contains(u'.'))
            return ch;
        return 0;
    }
    // ASCII letters and digits only; spaces and punctuation are refused.
    if (validation == kAlphanumeric)
        return IsAsciiLetterOrDigit(ch) ? ch : char16_t(0);
    // The name and e-mail rules judge a character by its neighbours. Both indices are clamped, so
    // at the end of a text both give its last character. An empty text counts as having a space
    // before and a line feed after, which makes the first letter the start of a word.
    const int32_t length = int32_t(value.size());
    const char16_t before = length > 0 ? value[size_t(std::clamp(pos, 0, length - 1))] : u' ';
    const char16_t after = length > 0 ? value[size_t(std::clamp(pos + 1, 0, length - 1))] : u'\n';
    if (validation == kName)
    {
        // A lower-case letter after a space is raised and an upper-case letter inside a word
        // lowered, so typing "jOHN" into an empty field gives "John". After an apostrophe the case
        // stays as typed, which allows both "O'Brien" and "D'angelo".
        if (IsLetter(ch))
        {
            if (System_Char_IsLower(ch, TV_METHOD(System.Char::IsLower(System.Char))) && before == u' ')
                return System_Char_ToUpper(ch, TV_METHOD(System.Char::ToUpper(System.Char)));
            if (System_Char_IsUpper(ch, TV_METHOD(System.Char::IsUpper(System.Char))) && before != u' ' && before != u'\'')
                return System_Char_ToLower(ch, TV_METHOD(System.Char::ToLower(System.Char)));
            return ch;
        }
        // One apostrophe in the whole name, and not beside a space or another apostrophe.
        if (ch == u'\'')
            return before != u' ' && before != u'\'' && after != u'\'' && !contains(u'\'') ? ch : char16_t(0);
        // A space needs something other than a space or an apostrophe on both sides. In an empty
        // text the assumed space before it refuses a leading one.
        if (ch == u' ')
            return before != u' ' && before != u'\'' && after != u' ' && after != u'\'' ? ch : char16_t(0);
        return 0;
    }
    if (validation == kEmail)
    {
        if (IsAsciiLetterOrDigit(ch))
            return ch;
        // A second at sign is refused wherever it is typed.
        if (ch == u'@' && !contains(u'@'))
            return ch;
        if (kEmailSpecials.find(ch) != std::u16string_view::npos)
            return ch;
        // Two full stops may not stand side by side: behind "a." another one is refused, behind
        // "a.b" it passes.
        if (ch == u'.')
            return before != u'.' && after != u'.' ? ch : char16_t(0);
        return 0;
    }
    // A validation number outside the known kinds filters nothing.
    return ch;
}

// ---- Editing -----------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_Append_String)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_Append_String);
    (void)method;
    // Where a platform keyboard is supported the text comes from that keyboard in LateUpdate, so
    // characters offered here are dropped.
    if (self->m_ReadOnly || TouchKeyboardSupported())
        return;
    // Taken as a copy, so that the loop holds no view into a runtime string while the calls below
    // allocate new ones and run listeners.
    const std::u16string pasted(View(input));
    // Pasted control characters are dropped, apart from tab, line feed and carriage return. Each
    // remaining character goes through the virtual Append, where the filter, the limit and the
    // change event apply to it singly: pasting "12a" under the integer rule inserts two characters
    // and raises two change events.
    for (char16_t c : pasted)
        if (c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.InputField::Append(System.Char)), c);
}

// Filters one character and inserts the result. The label is not redrawn here; for typed and
// pasted keys OnUpdateSelected does that once, after all queued events.
TV_BODY(KorvaEngine_UI_InputField_Append_Char)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_Append_Char);
    (void)method;
    if (self->m_ReadOnly || TouchKeyboardSupported())
        return;
    // The filter runs before the selection is deleted, so a refused character leaves the selected
    // text in place. It also means that the validator sees the text with the selection still in
    // it.
    const char16_t c = Filter(self, self->m_Text, CaretInternal(self), input);
    if (c == 0)
        return;
    KorvaEngine_UI_InputField_Insert(self, c, TV_METHOD(KorvaEngine.UI.InputField::Insert(System.Char)));
}

// Replaces the selection, if there is one, with a single character that has already passed the
// filter, and tells listeners of the new text.
TV_BODY(KorvaEngine_UI_InputField_Insert)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_Insert);
    (void)method;
    if (self->m_ReadOnly)
        return;
    // Deleting first makes room under the limit. With a limit of 3 and the b of "abc" selected,
    // typing x gives "ac" and then "axc"; tested the other way round, the full text would refuse
    // it.
    KorvaEngine_UI_InputField_Delete(self, TV_METHOD(KorvaEngine.UI.InputField::Delete()));
    if (self->m_CharacterLimit > 0 && Length(self->m_Text) >= self->m_CharacterLimit)
        return;
    std::u16string text(View(self->m_Text));
    // Uses the stored caret, not the one with the composition added: composed text is not in
    // m_Text, so the longer index would point too far right.
    const size_t at = size_t(std::clamp(self->m_CaretPosition, 0, int32_t(text.size())));
    text.insert(at, 1, c);
    self->m_Text = NewText(text);
    // Comes after the new text is stored, because the setters clamp to its length; otherwise a
    // character typed at the end would leave the caret in front of it.
    SetBoth(self, CaretInternal(self) + 1);
    SendOnValueChanged(self);
}

// Removes the selected text and leaves both ends where it began. It raises no event and does not
// redraw; Insert, Backspace, ForwardSpace and the cut shortcut do what is needed after it, so a
// replacement reports one change and not two.
TV_BODY(KorvaEngine_UI_InputField_Delete)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_Delete);
    (void)method;
    if (self->m_ReadOnly || !HasSelection(self))
        return;
    const std::u16string_view text = View(self->m_Text);
    const int32_t length = int32_t(text.size());
    // The ends may come in either order, and a composition can push them past the stored text, so
    // they are clamped and then sorted. In "hello" with caret 4 and select 1 the range is 1 to 4,
    // and "h" plus "o" leaves "ho".
    const int32_t caret = std::clamp(CaretInternal(self), 0, length);
    const int32_t select = std::clamp(SelectInternal(self), 0, length);
    const int32_t from = std::min(caret, select);
    const int32_t to = std::max(caret, select);
    std::u16string kept(text.substr(0, size_t(from)));
    kept += text.substr(size_t(to));
    self->m_Text = NewText(kept);
    // The lower end already stands at the right place; only the higher one is brought down to it.
    // The new text is stored by now, so the clamp is against the shortened length.
    if (caret < select)
        SetSelectInternal(self, caret);
    else
        SetCaretInternal(self, select);
}

// Removes the selection or, without one, the unit before the caret. Then it tells listeners and
// redraws, since Delete does neither.
TV_BODY(KorvaEngine_UI_InputField_Backspace)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_Backspace);
    (void)method;
    if (self->m_ReadOnly)
        return;
    if (HasSelection(self))
    {
        KorvaEngine_UI_InputField_Delete(self, TV_METHOD(KorvaEngine.UI.InputField::Delete()));
    }
    else
    {
        const int32_t caret = CaretInternal(self);
        const std::u16string_view text = View(self->m_Text);
        // At the start of the text there is nothing to remove, and a caret pushed past the stored
        // text by a composition has no unit of its own before it. Both return before listeners are
        // told.
        if (caret <= 0 || caret > int32_t(text.size()))
            return;
        // Joins what lies before the removed unit to what lies behind the caret: "abc" with the
        // caret at 2 becomes "a" plus "c", and the caret moves to 1.
        std::u16string kept(text.substr(0, size_t(caret - 1)));
        kept += text.substr(size_t(caret));
        self->m_Text = NewText(kept);
        SetBoth(self, caret - 1);
    }
    SendOnValueChanged(self);
    UpdateLabel(self);
}

// Like Backspace, but takes the unit after the caret. The caret keeps its number, because the text
// behind it closes up: "abc" with the caret at 1 becomes "ac" with the caret still at 1.
TV_BODY(KorvaEngine_UI_InputField_ForwardSpace)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_ForwardSpace);
    (void)method;
    if (self->m_ReadOnly)
        return;
    if (HasSelection(self))
    {
        KorvaEngine_UI_InputField_Delete(self, TV_METHOD(KorvaEngine.UI.InputField::Delete()));
    }
    else
    {
        const int32_t caret = CaretInternal(self);
        const std::u16string_view text = View(self->m_Text);
        // At the end of the text there is nothing ahead to remove, and listeners are not told.
        if (caret < 0 || caret >= int32_t(text.size()))
            return;
        std::u16string kept(text);
        kept.erase(size_t(caret), 1);
        self->m_Text = NewText(kept);
    }
    SendOnValueChanged(self);
    UpdateLabel(self);
}

// Returns the selected part of the stored text as a new string, unmasked even in a password field;
// the copy shortcut does its own test for that. For "hello" with caret 4 and select 1 it returns
// "ell".
TV_BODY(KorvaEngine_UI_InputField_GetSelectedString)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_GetSelectedString);
    (void)method;
    if (!HasSelection(self))
        return TV_STR("");
    const std::u16string_view text = View(self->m_Text);
    const int32_t length = int32_t(text.size());
    // Sorted first and then clamped, so `from` is not above `to` and the length passed to substr
    // is not negative.
    const int32_t from = std::clamp(std::min(CaretInternal(self), SelectInternal(self)), 0, length);
    const int32_t to = std::clamp(std::max(CaretInternal(self), SelectInternal(self)), 0, length);
    return NewText(text.substr(size_t(from), size_t(to - from)));
}

// The anchor goes to the end and the moving end to the start. UpdateLabel scrolls to the moving
// end, so a long text shows its beginning when everything is selected, and a following shift move
// changes the selection at the start.
TV_BODY(KorvaEngine_UI_InputField_SelectAll)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_SelectAll);
    (void)method;
    SetCaretInternal(self, Length(self->m_Text));
    SetSelectInternal(self, 0);
}

// Called as a virtual by ActivateInputFieldInternal when the field gains focus without a platform
// keyboard, so a derived field can do something other than select all.
TV_BODY(KorvaEngine_UI_InputField_OnFocus)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnFocus);
    (void)method;
    KorvaEngine_UI_InputField_SelectAll(self, TV_METHOD(KorvaEngine.UI.InputField::SelectAll()));
}

// ---- Caret moves -------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_FindtNextWordBegin)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_FindtNextWordBegin);
    (void)method;
    return NextWordBegin(self);
}

TV_BODY(KorvaEngine_UI_InputField_FindtPrevWordBegin)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_FindtPrevWordBegin);
    (void)method;
    return PrevWordBegin(self);
}

// A plain move with a selection only clears it, to its left edge, and goes no further, even with
// ctrl: selected from 1 to 4, the caret ends at 1. Otherwise the step starts from the select end,
// and the setters' clamp stops it at 0.
TV_BODY(KorvaEngine_UI_InputField_MoveLeft)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MoveLeft);
    (void)method;
    if (HasSelection(self) && !shift)
    {
        SetBoth(self, std::min(CaretInternal(self), SelectInternal(self)));
        return;
    }
    MoveTo(self, ctrl ? PrevWordBegin(self) : SelectInternal(self) - 1, shift);
}

// Mirrors MoveLeft: a selection collapses to its right edge, and the clamp stops a step at the end
// of the text.
TV_BODY(KorvaEngine_UI_InputField_MoveRight)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MoveRight);
    (void)method;
    if (HasSelection(self) && !shift)
    {
        SetBoth(self, std::max(CaretInternal(self), SelectInternal(self)));
        return;
    }
    MoveTo(self, ctrl ? NextWordBegin(self) : SelectInternal(self) + 1, shift);
}

// The key handler's form: the flag passed as true is goToFirstChar, which LineUpPosition receives
// along with the layout.
TV_BODY(KorvaEngine_UI_InputField_MoveUp_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MoveUp_Boolean);
    (void)method;
    KorvaEngine_UI_InputField_MoveUp_Boolean_Boolean(self, shift, true,
                                                     TV_METHOD(KorvaEngine.UI.InputField::MoveUp(System.Boolean, System.Boolean)));
}

// A multi-line field steps a line through its label's layout; without one
// (no font yet) it has no lines, and the move goes to the start.
TV_BODY(KorvaEngine_UI_InputField_MoveUp_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MoveUp_Boolean_Boolean);
    (void)method;
    // Unlike MoveLeft, the move goes on after collapsing the selection: it steps one line up from
    // the selection's upper edge.
    if (HasSelection(self) && !shift)
        SetBoth(self, std::min(CaretInternal(self), SelectInternal(self)));
    // The start of the text is also the answer for a single line, where there is no line above.
    int32_t target = 0;
    // Uses the generator that laid out the whole text, not the label's own, which knows only the
    // shown part. The result is therefore a position in the full text and can lead to a line that
    // is scrolled out of view.
    if (IsMultiLine(self) && self->m_InputTextCache != nullptr)
        target = input_field::LineUpPosition(LayoutOf(self->m_InputTextCache), SelectInternal(self), goToFirstChar);
    MoveTo(self, target, shift);
}

TV_BODY(KorvaEngine_UI_InputField_MoveDown_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MoveDown_Boolean);
    (void)method;
    KorvaEngine_UI_InputField_MoveDown_Boolean_Boolean(self, shift, true,
                                                       TV_METHOD(KorvaEngine.UI.InputField::MoveDown(System.Boolean, System.Boolean)));
}

TV_BODY(KorvaEngine_UI_InputField_MoveDown_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MoveDown_Boolean_Boolean);
    (void)method;
    // Steps down from the lower edge of a selection, as MoveUp steps up from the upper one.
    if (HasSelection(self) && !shift)
        SetBoth(self, std::max(CaretInternal(self), SelectInternal(self)));
    // The end of the text is the target for a single line or a missing layout, and is handed to
    // LineDownPosition as well.
    int32_t target = Length(self->m_Text);
    if (IsMultiLine(self) && self->m_InputTextCache != nullptr)
        target = input_field::LineDownPosition(LayoutOf(self->m_InputTextCache), SelectInternal(self), goToLastChar, target);
    MoveTo(self, target, shift);
}

// With shift the anchor stays and everything between it and the start becomes selected; without it
// both ends go to 0. The label is redrawn here because the visible part may have to scroll.
TV_BODY(KorvaEngine_UI_InputField_MoveTextStart)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MoveTextStart);
    (void)method;
    if (shift)
    {
        SetSelectInternal(self, 0);
    }
    else
    {
        SetCaretInternal(self, 0);
        SetSelectInternal(self, CaretInternal(self));
    }
    UpdateLabel(self);
}

// Also called on activation with a platform keyboard, to put the caret behind the existing text.
// The length is read once, before either end moves.
TV_BODY(KorvaEngine_UI_InputField_MoveTextEnd)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MoveTextEnd);
    (void)method;
    const int32_t length = Length(self->m_Text);
    if (shift)
    {
        SetSelectInternal(self, length);
    }
    else
    {
        SetCaretInternal(self, length);
        SetSelectInternal(self, CaretInternal(self));
    }
    UpdateLabel(self);
}

// ---- Keys and events ---------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_get_clipboard)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_clipboard);
    (void)method;
    return KorvaEngine_GUIUtility_get_systemCopyBuffer(TV_METHOD(KorvaEngine.GUIUtility::get_systemCopyBuffer()));
}

TV_BODY(KorvaEngine_UI_InputField_set_clipboard)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_set_clipboard);
    (void)method;
    KorvaEngine_GUIUtility_set_systemCopyBuffer(value, TV_METHOD(KorvaEngine.GUIUtility::set_systemCopyBuffer(System.String)));
}

// Handles one key event. Editing and caret keys are dealt with in the switch and return at once; a
// key that breaks out of it goes on to the character path at the end and may insert text. Return
// and the cancel key answer with finish, and the caller then deactivates the field.
TV_BODY(KorvaEngine_UI_InputField_KeyPressed)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_KeyPressed);
    (void)method;
    if (evt == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const int32_t modifiers = KorvaEngine_Event_get_modifiers(evt, TV_METHOD(KorvaEngine.Event::get_modifiers()));
    // On a Mac another modifier bit, 8 instead of 2, plays the part of ctrl, both for the
    // shortcuts and for the word moves.
    const bool mac =
        int32_t(KorvaEngine_SystemInfo_get_operatingSystemFamily(TV_METHOD(KorvaEngine.SystemInfo::get_operatingSystemFamily()))) == 1;
    const bool ctrl = mac ? (modifiers & 8) != 0 : (modifiers & 2) != 0;
    const bool shift = (modifiers & 1) != 0;
    const bool alt = (modifiers & 4) != 0;
    // Shortcuts need ctrl alone. With alt or shift held as well, the key goes on to the character
    // path, so combinations that produce a character can still be typed.
    const bool ctrlOnly = ctrl && !alt && !shift;
    // A password field puts an empty string on the clipboard, so neither copying nor cutting
    // reveals the text behind the mask.
    const auto copySelection = [self]()
    {
        System_String* copied =
            self->m_InputType == kInputPassword
                ? TV_STR("")
                : KorvaEngine_UI_InputField_GetSelectedString(self, TV_METHOD(KorvaEngine.UI.InputField::GetSelectedString()));
        KorvaEngine_UI_InputField_set_clipboard(copied, TV_METHOD(KorvaEngine.UI.InputField::set_clipboard(System.String)));
    };
    // A case that has done its work returns; `break` means that the key was not a command and its
    // character is to be looked at below.
    switch (KorvaEngine_Event_get_keyCode(evt, TV_METHOD(KorvaEngine.Event::get_keyCode())))
    {
    case 8:
        KorvaEngine_UI_InputField_Backspace(self, TV_METHOD(KorvaEngine.UI.InputField::Backspace()));
        return kContinue;
    case 127:
        KorvaEngine_UI_InputField_ForwardSpace(self, TV_METHOD(KorvaEngine.UI.InputField::ForwardSpace()));
        return kContinue;
    case 278:
        KorvaEngine_UI_InputField_MoveTextStart(self, shift, TV_METHOD(KorvaEngine.UI.InputField::MoveTextStart(System.Boolean)));
        return kContinue;
    case 279:
        KorvaEngine_UI_InputField_MoveTextEnd(self, shift, TV_METHOD(KorvaEngine.UI.InputField::MoveTextEnd(System.Boolean)));
        return kContinue;
    case 97:
        if (ctrlOnly)
        {
            KorvaEngine_UI_InputField_SelectAll(self, TV_METHOD(KorvaEngine.UI.InputField::SelectAll()));
            return kContinue;
        }
        break;
    case 99:
        if (ctrlOnly)
        {
            copySelection();
            return kContinue;
        }
        break;
    case 118:
        if (ctrlOnly)
        {
            // Pasting uses the virtual Append, so each pasted character meets the same filter and
            // limit as a typed one.
            korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.InputField::Append(System.String)),
                                         KorvaEngine_UI_InputField_get_clipboard(TV_METHOD(KorvaEngine.UI.InputField::get_clipboard())));
            return kContinue;
        }
        break;
    case 120:
        if (ctrlOnly)
        {
            // The copy has to be made before Delete, which removes the selected text and collapses
            // the selection.
            copySelection();
            KorvaEngine_UI_InputField_Delete(self, TV_METHOD(KorvaEngine.UI.InputField::Delete()));
            // Delete stays silent, so the event and the redraw are done here.
            SendOnValueChanged(self);
            UpdateLabel(self);
            return kContinue;
        }
        break;
    case 276:
        KorvaEngine_UI_InputField_MoveLeft(self, shift, ctrl,
                                           TV_METHOD(KorvaEngine.UI.InputField::MoveLeft(System.Boolean, System.Boolean)));
        return kContinue;
    case 275:
        KorvaEngine_UI_InputField_MoveRight(self, shift, ctrl,
                                            TV_METHOD(KorvaEngine.UI.InputField::MoveRight(System.Boolean, System.Boolean)));
        return kContinue;
    case 273:
        KorvaEngine_UI_InputField_MoveUp_Boolean(self, shift, TV_METHOD(KorvaEngine.UI.InputField::MoveUp(System.Boolean)));
        return kContinue;
    case 274:
        KorvaEngine_UI_InputField_MoveDown_Boolean(self, shift, TV_METHOD(KorvaEngine.UI.InputField::MoveDown(System.Boolean)));
        return kContinue;
    case 13:
    case 271:
        // With the newline type the key is treated as text and its character becomes a line feed
        // below. With the other line types it ends the editing.
        if (self->m_LineType != kMultiLineNewline)
            return kFinish;
        break;
    case 27:
        // Only marks the editing as cancelled. DeactivateInputField reads the flag and puts back
        // the text saved at activation.
        self->m_WasCanceled = true;
        return kFinish;
    default:
        break;
    }
    char16_t c = char16_t(KorvaEngine_Event_get_character(evt, TV_METHOD(KorvaEngine.Event::get_character())));
    // A single line swallows tabs and line ends, so they neither enter the text nor end the
    // editing here.
    if (!IsMultiLine(self) && (c == u'\t' || c == u'\r' || c == u'\n'))
        return kContinue;
    // Different characters can stand for a line end; they are all stored as a line feed, the form
    // the layout and the submit test in LateUpdate look for.
    if (c == u'\r' || c == 3)
        c = u'\n';
    if (KorvaEngine_UI_InputField_IsValidChar(self, c, TV_METHOD(KorvaEngine.UI.InputField::IsValidChar(System.Char))))
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.InputField::Append(System.Char)), c);
    // While text is being composed, key events can arrive without a character. Nothing is inserted
    // then, but the composition may have changed, and UpdateLabel shows it.
    if (c == 0 && CompositionLength(self) > 0)
        UpdateLabel(self);
    return kContinue;
}

// Handles one event given from outside. The result is dropped, so a finishing key does not
// deactivate the field on this path, and a redraw after typed characters is left to the caller,
// for which ForceLabelUpdate exists.
TV_BODY(KorvaEngine_UI_InputField_ProcessEvent)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_ProcessEvent);
    (void)method;
    KorvaEngine_UI_InputField_KeyPressed(self, e, TV_METHOD(KorvaEngine.UI.InputField::KeyPressed(KorvaEngine.Event)));
}

// Drains the queue of GUI events while the field has focus. Several keys may have arrived since
// the last call; all are applied first and the label is redrawn once at the end.
TV_BODY(KorvaEngine_UI_InputField_OnUpdateSelected)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnUpdateSelected);
    (void)method;
    if (!self->m_AllowInput)
        return;
    bool consumed = false;
    while (KorvaEngine_Event_PopEvent(self->m_ProcessingEvent, TV_METHOD(KorvaEngine.Event::PopEvent(KorvaEngine.Event))))
    {
        KorvaEngine_Event* evt = self->m_ProcessingEvent;
        if (int32_t(KorvaEngine_Event_get_rawType(evt, TV_METHOD(KorvaEngine.Event::get_rawType()))) == 4)
        {
            consumed = true;
            // After a finishing key the loop stops, so events still queued are not typed into a
            // field that has lost focus.
            if (KorvaEngine_UI_InputField_KeyPressed(self, evt, TV_METHOD(KorvaEngine.UI.InputField::KeyPressed(KorvaEngine.Event))) ==
                kFinish)
            {
                KorvaEngine_UI_InputField_DeactivateInputField(self, TV_METHOD(KorvaEngine.UI.InputField::DeactivateInputField()));
                break;
            }
        }
        const int32_t type = int32_t(KorvaEngine_Event_get_type(evt, TV_METHOD(KorvaEngine.Event::get_type())));
        // These two event types carry a command name. Only the select-all command is acted on;
        // others pass without marking anything as consumed.
        if (type == 13 || type == 14)
        {
            System_String* command = KorvaEngine_Event_get_commandName(evt, TV_METHOD(KorvaEngine.Event::get_commandName()));
            if (command != nullptr && tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(command)) == kSelectAllCommand)
            {
                KorvaEngine_UI_InputField_SelectAll(self, TV_METHOD(KorvaEngine.UI.InputField::SelectAll()));
                consumed = true;
            }
        }
    }
    // Also runs after a deactivation in the loop; UpdateLabel then finds the field without focus
    // and sets the draw range back to the whole text.
    if (consumed)
        UpdateLabel(self);
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The event is marked as used even when no key was consumed, as long as the field has focus.
    // Without focus the method returned at the top and the event stays open for others.
    korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// Listeners get the text as it is at the time of the call, so callers store the new text first.
TV_BODY(KorvaEngine_UI_InputField_SendOnValueChanged)
{
    (void)method;
    InvokeText(self->m_OnValueChanged, self->m_Text);
}

// Raises the end-edit event. DeactivateInputField calls it for finished and cancelled edits alike;
// a listener can tell them apart by wasCanceled, which stays set until the next activation.
TV_BODY(KorvaEngine_UI_InputField_SendOnSubmit)
{
    (void)method;
    InvokeText(self->m_OnEndEdit, self->m_Text);
}

TV_BODY(KorvaEngine_UI_InputField_SendOnValueChangedAndUpdateLabel)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_SendOnValueChangedAndUpdateLabel);
    (void)method;
    SendOnValueChanged(self);
    UpdateLabel(self);
}

TV_BODY(KorvaEngine_UI_InputField_ForceLabelUpdate)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_ForceLabelUpdate);
    (void)method;
    UpdateLabel(self);
}

// ---- Label and focus ---------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_UpdateLabel)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_UpdateLabel);
    (void)method;
    // Without a label or font there is nothing to lay out. The flag turns away nested calls, which
    // arise because the label's dirty callback is this very method and it changes the label.
    if (IsNull(self->m_TextComponent) ||
        IsNull(KorvaEngine_UI_Text_get_font(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_font()))) ||
        self->m_PreventFontCallback)
        return;
    // Set until the last line, where it is cleared. A return added in between would leave it set,
    // and the label would not be updated again.
    self->m_PreventFontCallback = true;
    const std::u16string_view text = View(self->m_Text);
    const std::u16string_view composition =
        View(KorvaEngine_UI_InputField_get_compositionString(self, TV_METHOD(KorvaEngine.UI.InputField::get_compositionString())));
    std::u16string full(text);
    if (!composition.empty())
    {
        // The composed text goes in at the stored caret: with "abcd", caret 2 and composition "xy"
        // the label shows "abxycd", and CaretInternal gives 2 + 2 = 4, just behind it. m_Text
        // itself stays "abcd" until the input method commits.
        const size_t at = size_t(std::clamp(self->m_CaretPosition, 0, int32_t(text.size())));
        full = std::u16string(text.substr(0, at)) + std::u16string(composition) + std::u16string(text.substr(at));
    }
    // One mask character for each unit, so the positions in the masked and the real text are the
    // same and the caret code needs no special case. A running composition is masked with the
    // rest.
    const std::u16string shown = self->m_InputType == kInputPassword ? std::u16string(full.size(), char16_t(self->m_AsteriskChar)) : full;
    const bool empty = full.empty();
    // The placeholder shows only while nothing is entered; composed text that is not yet stored
    // already hides it.
    if (!IsNull(self->m_Placeholder))
        KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(self->m_Placeholder), empty,
                                          TV_METHOD(KorvaEngine.Behaviour::set_enabled(System.Boolean)));
    // Without focus the label starts again from the beginning of the text, however far it was
    // scrolled during editing.
    if (!self->m_AllowInput)
    {
        self->m_DrawStart = 0;
        self->m_DrawEnd = int32_t(text.size());
    }
    std::u16string_view cut(shown);
    if (!empty)
    {
        // Laid out with the label's own size and settings, so the line breaks and widths match
        // what the label will show.
        const KorvaEngine_Rect rect = KorvaEngine_RectTransform_get_rect(
            KorvaEngine_UI_Graphic_get_rectTransform(reinterpret_cast<KorvaEngine_UI_Graphic*>(self->m_TextComponent),
                                                     TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform())),
            TV_METHOD(KorvaEngine.RectTransform::get_rect()));
        KorvaEngine_TextGenerationSettings settings =
            KorvaEngine_UI_Text_GetGenerationSettings(self->m_TextComponent, KorvaEngine_Vector2{rect.m_Width, rect.m_Height},
                                                      TV_METHOD(KorvaEngine.UI.Text::GetGenerationSettings(KorvaEngine.Vector2)));
        // Characters beyond the label's rectangle need a layout too: the draw range is chosen
        // among all of them, and the text can be longer than the label.
        settings.generateOutOfBounds = true;
        // Made on first use and kept. The field has a generator of its own because the label's
        // holds only the visible part, while scrolling and line moves need the whole text.
        if (self->m_InputTextCache == nullptr)
        {
            auto* generator = reinterpret_cast<KorvaEngine_TextGenerator*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.TextGenerator)));
            KorvaEngine_TextGenerator_ctor_0(generator, TV_METHOD(KorvaEngine.TextGenerator::.ctor()));
            self->m_InputTextCache = generator;
        }
        KorvaEngine_TextGenerator_PopulateAndReport(
            self->m_InputTextCache, NewText(shown), settings,
            reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                                       TV_METHOD(KorvaEngine.Component::get_gameObject()))),
            TV_METHOD(KorvaEngine.TextGenerator::PopulateAndReport(System.String, KorvaEngine.TextGenerationSettings, KorvaEngine.Object)));
        // Has to follow the populate call, whose layout it reads. The range is chosen around the
        // select end, so the label scrolls along with the end that moves.
        KorvaEngine_UI_InputField_SetDrawRangeToContainCaretPosition(
            self, SelectInternal(self), TV_METHOD(KorvaEngine.UI.InputField::SetDrawRangeToContainCaretPosition(System.Int32)));
        // The end is clamped to at least the start, so the cut has no negative length. With a
        // range of 3 to 8, units 3 to 7 are shown.
        const size_t from = size_t(std::clamp(self->m_DrawStart, 0, int32_t(shown.size())));
        const size_t to = size_t(std::clamp(self->m_DrawEnd, int32_t(from), int32_t(shown.size())));
        cut = cut.substr(from, to - from);
        // Restarts the blink phase, so the caret is steadily visible right after a change and does
        // not vanish in the middle of typing. Without focus the call does nothing.
        KorvaEngine_UI_InputField_SetCaretVisible(self, TV_METHOD(KorvaEngine.UI.InputField::SetCaretVisible()));
    }
    // The label receives only the visible cut. Positions in the label's own layout are therefore
    // m_DrawStart lower than positions in the full text.
    korva_api::CallVirtual<void>(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::set_text(System.String)), NewText(cut));
    self->m_PreventFontCallback = false;
}

TV_BODY(KorvaEngine_UI_InputField_SetDrawRangeToContainCaretPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_SetDrawRangeToContainCaretPosition);
    (void)method;
    // Without a generator no layout exists yet, and the draw range stays as it was.
    KorvaEngine_TextGenerator* generator = self->m_InputTextCache;
    if (generator == nullptr)
        return;
    const input_field::LabelLayout layout = LayoutOf(generator);
    // The current range goes in by pointer and comes back adjusted, so the previous scroll
    // position is available when the new one is worked out.
    input_field::ContainPosition(layout, IsMultiLine(self), caretPos, &self->m_DrawStart, &self->m_DrawEnd);
}

// ---- Caret and selection display ---------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_MarkGeometryAsDirty)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MarkGeometryAsDirty);
    (void)method;
    // Nothing is drawn at once: the field is queued, and the canvas update later calls Rebuild,
    // which builds the mesh through UpdateGeometry.
    KorvaEngine_UI_CanvasUpdateRegistry_RegisterCanvasElementForGraphicRebuild(
        reinterpret_cast<System_Object*>(self),
        TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(KorvaEngine.UI.ICanvasElement)));
}

TV_BODY(KorvaEngine_UI_InputField_Rebuild)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_Rebuild);
    (void)method;
    if (update == kLatePreRender)
        KorvaEngine_UI_InputField_UpdateGeometry(self, TV_METHOD(KorvaEngine.UI.InputField::UpdateGeometry()));
}

// This and the next method belong to the canvas element interface; the field does its work in
// Rebuild and has nothing left to finish.
TV_BODY(KorvaEngine_UI_InputField_LayoutComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_InputField_GraphicUpdateComplete)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_InputField_KorvaEngine_UI_ICanvasElement_get_transform)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_KorvaEngine_UI_ICanvasElement_get_transform);
    (void)method;
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self),
                                               TV_METHOD(KorvaEngine.Component::get_transform()));
}

TV_BODY(KorvaEngine_UI_InputField_KorvaEngine_UI_ICanvasElement_IsDestroyed)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_KorvaEngine_UI_ICanvasElement_IsDestroyed);
    (void)method;
    return KorvaEngine_EventSystems_UIBehaviour_IsDestroyed(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                            TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsDestroyed()));
}

// Where the platform keyboard shows the text itself nothing is drawn, and no
// caret object is made.
TV_BODY(KorvaEngine_UI_InputField_UpdateGeometry)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_UpdateGeometry);
    (void)method;
    if (!KorvaEngine_UI_InputField_get_shouldHideMobileInput(self, TV_METHOD(KorvaEngine.UI.InputField::get_shouldHideMobileInput())))
        return;
    // The caret object is made on the first draw that needs it, and only with a label, as it is
    // placed beside the label and copies its rectangle.
    if (IsNull(self->m_CachedInputRenderer) && !IsNull(self->m_TextComponent))
        KorvaEngine_UI_InputField_CreateCaretObject(self, TV_METHOD(KorvaEngine.UI.InputField::CreateCaretObject()));
    if (IsNull(self->m_CachedInputRenderer))
        return;
    // There is no mesh before the first draw or after a disable, which destroys it.
    if (IsNull(self->m_Mesh))
    {
        auto* mesh = reinterpret_cast<KorvaEngine_Mesh*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Mesh)));
        KorvaEngine_Mesh_ctor(mesh, TV_METHOD(KorvaEngine.Mesh::.ctor()));
        self->m_Mesh = mesh;
    }
    // Runs for a field without focus as well. OnFillVBO then adds no quads, and handing over the
    // empty mesh is what takes the old caret off the screen.
    KorvaEngine_UI_InputField_OnFillVBO(self, self->m_Mesh, TV_METHOD(KorvaEngine.UI.InputField::OnFillVBO(KorvaEngine.Mesh)));
    KorvaEngine_CanvasRenderer_SetMesh(self->m_CachedInputRenderer, self->m_Mesh,
                                       TV_METHOD(KorvaEngine.CanvasRenderer::SetMesh(KorvaEngine.Mesh)));
}

TV_BODY(KorvaEngine_UI_InputField_CreateCaretObject)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_CreateCaretObject);
    (void)method;
    KorvaEngine_GameObject* owner = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                         TV_METHOD(KorvaEngine.Component::get_gameObject()));
    // The caret object is named after its field.
    System_String* name = System_String_Concat_String_String(
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(owner), TV_METHOD(KorvaEngine.Object::get_name())),
        TV_STR(" Input Caret"), TV_METHOD(System.String::Concat(System.String, System.String)));
    auto* caret = reinterpret_cast<KorvaEngine_GameObject*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GameObject)));
    KorvaEngine_GameObject_ctor_String(caret, name, TV_METHOD(KorvaEngine.GameObject::.ctor(System.String)));
    // The object is a by-product of the field that can be made again, so it gets flags of its own.
    KorvaEngine_Object_set_hideFlags(reinterpret_cast<KorvaEngine_Object*>(caret), kCaretHideFlags,
                                     TV_METHOD(KorvaEngine.Object::set_hideFlags(KorvaEngine.HideFlags)));
    const Method parentOf = TV_METHOD(KorvaEngine.Transform::get_parent());
    const Method transformOf = TV_METHOD(KorvaEngine.Component::get_transform());
    KorvaEngine_Transform* caretTransform = KorvaEngine_GameObject_get_transform(caret, TV_METHOD(KorvaEngine.GameObject::get_transform()));
    // The caret becomes a sibling of the label, not its child. The two then share one parent
    // space, which lets AssignPositioningIfNeeded copy the label's local placement unchanged.
    KorvaEngine_Transform_SetParent_Transform(
        caretTransform,
        KorvaEngine_Transform_get_parent(
            KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self->m_TextComponent), transformOf), parentOf),
        TV_METHOD(KorvaEngine.Transform::SetParent(KorvaEngine.Transform)));
    // First among its siblings and so ahead of the label in the hierarchy order.
    KorvaEngine_Transform_SetAsFirstSibling(caretTransform, TV_METHOD(KorvaEngine.Transform::SetAsFirstSibling()));
    // Takes over the field's layer, so whatever selects objects by layer treats field and caret
    // alike.
    KorvaEngine_GameObject_set_layer(caret, KorvaEngine_GameObject_get_layer(owner, TV_METHOD(KorvaEngine.GameObject::get_layer())),
                                     TV_METHOD(KorvaEngine.GameObject::set_layer(System.Int32)));
    const Method add = TV_METHOD(KorvaEngine.GameObject::AddComponent(System.Type));
    const auto addComponent = [&](TarvicClass* klass)
    { return KorvaEngine_GameObject_AddComponent_Type(caret, korva_api::TypeObjectOf(klass), add); };
    // The rectangle and the renderer are stored as soon as they are made: the material and the
    // positioning calls below read them from the field.
    self->m_CaretRectTrans = reinterpret_cast<KorvaEngine_RectTransform*>(addComponent(TV_CLASS(KorvaEngine.RectTransform)));
    self->m_CachedInputRenderer = reinterpret_cast<KorvaEngine_CanvasRenderer*>(addComponent(TV_CLASS(KorvaEngine.CanvasRenderer)));
    CaretMaterial(self);
    auto* element = reinterpret_cast<KorvaEngine_UI_LayoutElement*>(addComponent(TV_CLASS(KorvaEngine.UI.LayoutElement)));
    // Keeps a layout group on the shared parent from treating the caret as one more element to
    // arrange.
    KorvaEngine_UI_LayoutElement_set_ignoreLayout(element, true, TV_METHOD(KorvaEngine.UI.LayoutElement::set_ignoreLayout(System.Boolean)));
    KorvaEngine_UI_InputField_AssignPositioningIfNeeded(self, TV_METHOD(KorvaEngine.UI.InputField::AssignPositioningIfNeeded()));
}

// Makes the caret object's rectangle match the label's, so that vertices worked out in the label's
// space land in the right place. It compares first and writes only on a difference, which matters
// because LateUpdate calls it every frame while a platform keyboard edits the field.
TV_BODY(KorvaEngine_UI_InputField_AssignPositioningIfNeeded)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_AssignPositioningIfNeeded);
    (void)method;
    if (IsNull(self->m_TextComponent) || IsNull(self->m_CaretRectTrans))
        return;
    KorvaEngine_RectTransform* label = LabelRect(self);
    KorvaEngine_RectTransform* caret = self->m_CaretRectTrans;
    auto* labelTransform = reinterpret_cast<KorvaEngine_Transform*>(label);
    auto* caretTransform = reinterpret_cast<KorvaEngine_Transform*>(caret);
    const Method v3 = TV_METHOD(KorvaEngine.Vector3::op_Inequality(KorvaEngine.Vector3, KorvaEngine.Vector3));
    const Method v2 = TV_METHOD(KorvaEngine.Vector2::op_Inequality(KorvaEngine.Vector2, KorvaEngine.Vector2));
    const Method getPosition = TV_METHOD(KorvaEngine.Transform::get_localPosition());
    const Method getRotation = TV_METHOD(KorvaEngine.Transform::get_localRotation());
    const Method getScale = TV_METHOD(KorvaEngine.Transform::get_localScale());
    // The rectangle's four placement vectors, each a getter and its setter.
    const Method placement[4][2] = {
        {TV_METHOD(KorvaEngine.RectTransform::get_anchorMin()), TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2))},
        {TV_METHOD(KorvaEngine.RectTransform::get_anchorMax()), TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2))},
        {TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition()),
         TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2))},
        {TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta()), TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2))},
    };
    const Method getPivot = TV_METHOD(KorvaEngine.RectTransform::get_pivot());
    const Method setPivot = TV_METHOD(KorvaEngine.RectTransform::set_pivot(KorvaEngine.Vector2));
    // One difference is enough; the `||` chain skips the remaining reads once it is found.
    bool differs = KorvaEngine_Vector3_op_Inequality(KorvaEngine_Transform_get_localPosition(caretTransform, getPosition),
                                                     KorvaEngine_Transform_get_localPosition(labelTransform, getPosition), v3) ||
                   KorvaEngine_Quaternion_op_Inequality(
                       KorvaEngine_Transform_get_localRotation(caretTransform, getRotation),
                       KorvaEngine_Transform_get_localRotation(labelTransform, getRotation),
                       TV_METHOD(KorvaEngine.Quaternion::op_Inequality(KorvaEngine.Quaternion, KorvaEngine.Quaternion))) ||
                   KorvaEngine_Vector3_op_Inequality(KorvaEngine_Transform_get_localScale(caretTransform, getScale),
                                                     KorvaEngine_Transform_get_localScale(labelTransform, getScale), v3);
    // Walks the same table as the copy below, so a property added to it is both compared and
    // copied.
    for (const auto& property : placement)
        differs = differs || KorvaEngine_Vector2_op_Inequality(korva_api::CallVirtual<KorvaEngine_Vector2>(caret, property[0]),
                                                               korva_api::CallVirtual<KorvaEngine_Vector2>(label, property[0]), v2);
    differs = differs || KorvaEngine_Vector2_op_Inequality(korva_api::CallVirtual<KorvaEngine_Vector2>(caret, getPivot),
                                                           korva_api::CallVirtual<KorvaEngine_Vector2>(label, getPivot), v2);
    if (!differs)
        return;
    // After any difference all properties are copied, not just the one that was found to differ.
    KorvaEngine_Transform_set_localPosition(caretTransform, KorvaEngine_Transform_get_localPosition(labelTransform, getPosition),
                                            TV_METHOD(KorvaEngine.Transform::set_localPosition(KorvaEngine.Vector3)));
    KorvaEngine_Transform_set_localRotation(caretTransform, KorvaEngine_Transform_get_localRotation(labelTransform, getRotation),
                                            TV_METHOD(KorvaEngine.Transform::set_localRotation(KorvaEngine.Quaternion)));
    KorvaEngine_Transform_set_localScale(caretTransform, KorvaEngine_Transform_get_localScale(labelTransform, getScale),
                                         TV_METHOD(KorvaEngine.Transform::set_localScale(KorvaEngine.Vector3)));
    for (const auto& property : placement)
        korva_api::CallVirtual<void>(caret, property[1], korva_api::CallVirtual<KorvaEngine_Vector2>(label, property[0]));
    korva_api::CallVirtual<void>(caret, setPivot, korva_api::CallVirtual<KorvaEngine_Vector2>(label, getPivot));
}

// Fills the given mesh with either the caret or the highlight, or with nothing when the field has
// no focus. FillMesh is called in each case, so old geometry does not remain.
TV_BODY(KorvaEngine_UI_InputField_OnFillVBO)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnFillVBO);
    (void)method;
    auto* helper = reinterpret_cast<KorvaEngine_UI_VertexHelper*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.VertexHelper)));
    KorvaEngine_UI_VertexHelper_ctor_0(helper, TV_METHOD(KorvaEngine.UI.VertexHelper::.ctor()));
    const Method dispose = TV_METHOD(KorvaEngine.UI.VertexHelper::Dispose());
    // The helper's pooled lists go back also when the caret update raises.
    struct DisposeOnExit
    {
        KorvaEngine_UI_VertexHelper* helper;
        Method dispose;
        ~DisposeOnExit() { KorvaEngine_UI_VertexHelper_Dispose(helper, dispose); }
    } disposeOnExit{helper, dispose};
    if (self->m_AllowInput)
    {
        // The shift that aligns the label's origin to whole pixels, added to each corner so that
        // the caret lines up with the drawn text.
        const KorvaEngine_Vector2 offset = KorvaEngine_UI_Graphic_PixelAdjustPoint(
            reinterpret_cast<KorvaEngine_UI_Graphic*>(self->m_TextComponent), KorvaEngine_Vector2{0.0f, 0.0f},
            TV_METHOD(KorvaEngine.UI.Graphic::PixelAdjustPoint(KorvaEngine.Vector2)));
        if (!HasSelection(self))
            KorvaEngine_UI_InputField_GenerateCaret(
                self, helper, offset,
                TV_METHOD(KorvaEngine.UI.InputField::GenerateCaret(KorvaEngine.UI.VertexHelper, KorvaEngine.Vector2)));
        else
            KorvaEngine_UI_InputField_GenerateHighlight(
                self, helper, offset,
                TV_METHOD(KorvaEngine.UI.InputField::GenerateHighlight(KorvaEngine.UI.VertexHelper, KorvaEngine.Vector2)));
    }
    // Runs while the helper still holds its lists; the guard declared above returns them only when
    // the method ends.
    KorvaEngine_UI_VertexHelper_FillMesh(helper, vbo, TV_METHOD(KorvaEngine.UI.VertexHelper::FillMesh(KorvaEngine.Mesh)));
}

// Prepares the four corners of the caret quad once. GenerateCaret then changes only colour and
// position in this array at each draw, so the other vertex values have to be right here.
TV_BODY(KorvaEngine_UI_InputField_CreateCursorVerts)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_CreateCursorVerts);
    (void)method;
    TarvicArray* verts = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.UIVertex), 4);
    auto* first = reinterpret_cast<KorvaEngine_UIVertex*>(tarvic::vm::Array::GetFirstElementAddress(verts));
    for (int32_t i = 0; i < 4; ++i)
        first[i] = DefaultVertex();
    self->m_CursorVerts = reinterpret_cast<decltype(self->m_CursorVerts)>(verts);
}

// Adds one quad for the caret and tells the input method where it is. It needs a label with a
// canvas, and an event system with an input module, whenever a caret is drawn.
TV_BODY(KorvaEngine_UI_InputField_GenerateCaret)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_GenerateCaret);
    (void)method;
    // In the dark half of the blink no quad is added, so the mesh stays empty.
    if (!self->m_CaretVisible)
        return;
    if (self->m_CursorVerts == nullptr)
        KorvaEngine_UI_InputField_CreateCursorVerts(self, TV_METHOD(KorvaEngine.UI.InputField::CreateCursorVerts()));
    // The label's own generator, which holds the layout of the text actually on screen.
    KorvaEngine_TextGenerator* generator =
        KorvaEngine_UI_Text_get_cachedTextGenerator(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_cachedTextGenerator()));
    if (generator == nullptr)
        return;
    const float pixelsPerUnit =
        KorvaEngine_UI_Text_get_pixelsPerUnit(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_pixelsPerUnit()));
    const KorvaEngine_Rect rect = LabelRectangleOf(self);
    input_field::LabelRectangle caret;
    // The caret position counts in the full text and the layout only in the visible part, hence
    // m_DrawStart. The sum of m_XMin and m_Width is the label's right edge. A false result means
    // that there is no rectangle to draw.
    if (!input_field::CaretRectangle(LayoutOf(generator), CaretInternal(self), self->m_DrawStart, pixelsPerUnit, rect.m_XMin + rect.m_Width,
                                     float(self->m_CaretWidth), &caret))
        return;
    const KorvaEngine_Color32 color = KorvaEngine_Color32_op_Implicit_Color(
        KorvaEngine_UI_InputField_get_caretColor(self, TV_METHOD(KorvaEngine.UI.InputField::get_caretColor())),
        TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color)));
    // Round the quad from bottom left by way of bottom right and top right to top left, the same
    // order as the highlight uses.
    const KorvaEngine_Vector2 corners[4] = {
        {caret.left, caret.bottom}, {caret.right, caret.bottom}, {caret.right, caret.top}, {caret.left, caret.top}};
    auto* verts = reinterpret_cast<KorvaEngine_UIVertex*>(
        tarvic::vm::Array::GetFirstElementAddress(reinterpret_cast<TarvicArray*>(self->m_CursorVerts)));
    for (int32_t i = 0; i < 4; ++i)
    {
        verts[i].color = color;
        verts[i].position = KorvaEngine_Vector3{corners[i].x + roundingOffset.x, corners[i].y + roundingOffset.y, 0.0f};
    }
    KorvaEngine_UI_VertexHelper_AddUIVertexQuad(vbo, self->m_CursorVerts,
                                                TV_METHOD(KorvaEngine.UI.VertexHelper::AddUIVertexQuad(KorvaEngine.UIVertex[])));
    // The input method places its candidate window at the caret, in screen
    // pixels from the top; the canvas's display gives the height.
    int32_t screenHeight = KorvaEngine_Screen_get_height(TV_METHOD(KorvaEngine.Screen::get_height()));
    KorvaEngine_Canvas* canvas = KorvaEngine_UI_Graphic_get_canvas(reinterpret_cast<KorvaEngine_UI_Graphic*>(self->m_TextComponent),
                                                                   TV_METHOD(KorvaEngine.UI.Graphic::get_canvas()));
    if (IsNull(canvas))
        tarvic::vm::Exception::RaiseNullReferenceException();
    const int32_t display = KorvaEngine_Canvas_get_targetDisplay(canvas, TV_METHOD(KorvaEngine.Canvas::get_targetDisplay()));
    // The first display (0) keeps the screen height. For another display the height comes from the
    // engine's display list, provided the index lies within it; otherwise the screen height stays.
    if (display > 0)
    {
        TarvicClass* displayClass = TV_CLASS(KorvaEngine.Display);
        // The class has to be initialised before its static fields are read, since its static
        // constructor may be what fills them.
        tarvic::vm::Runtime::ClassInit(displayClass);
        TarvicArray* list = tarvic::codegen::StaticFieldsOf<KorvaEngine_Display_StaticFields>(displayClass)->list;
        if (list != nullptr && uint32_t(display) < tarvic::vm::Array::GetLength(list))
            screenHeight = KorvaEngine_Display_get_renderHeight(
                *reinterpret_cast<KorvaEngine_Display**>(tarvic::vm::Array::GetElementAddress(list, sizeof(void*), size_t(display))),
                TV_METHOD(KorvaEngine.Display::get_renderHeight()));
    }
    KorvaEngine_EventSystems_BaseInput* input = ModuleInput(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()),
                                                            TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_currentInputModule()),
                                                            TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    // ModuleInput returns null without an event system. Drawing a caret counts that as an error,
    // while DeactivateInputField goes on without it.
    if (input == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    korva_api::CallVirtual<void>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::set_compositionCursorPos(KorvaEngine.Vector2)),
                                 KorvaEngine_Vector2{caret.left, float(screenHeight) - caret.top});
}

// Adds one quad for each rectangle that HighlightRectangles returns for the selection. Both ends
// and the draw start are passed in, as the layout covers only the visible text.
TV_BODY(KorvaEngine_UI_InputField_GenerateHighlight)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_GenerateHighlight);
    (void)method;
    KorvaEngine_TextGenerator* generator =
        KorvaEngine_UI_Text_get_cachedTextGenerator(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_cachedTextGenerator()));
    if (generator == nullptr)
        return;
    const float pixelsPerUnit =
        KorvaEngine_UI_Text_get_pixelsPerUnit(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_pixelsPerUnit()));
    const KorvaEngine_Rect rect = LabelRectangleOf(self);
    const std::vector<input_field::LabelRectangle> rectangles =
        input_field::HighlightRectangles(LayoutOf(generator), CaretInternal(self), SelectInternal(self), self->m_DrawStart, pixelsPerUnit,
                                         rect.m_XMin, rect.m_XMin + rect.m_Width);
    // One vertex serves as the template for all corners; only its position changes in the loop.
    KorvaEngine_UIVertex vertex = DefaultVertex();
    vertex.color =
        KorvaEngine_Color32_op_Implicit_Color(self->m_SelectionColor, TV_METHOD(KorvaEngine.Color32::op_Implicit(KorvaEngine.Color)));
    const Method count = TV_METHOD(KorvaEngine.UI.VertexHelper::get_currentVertCount());
    const Method addVert = TV_METHOD(KorvaEngine.UI.VertexHelper::AddVert(KorvaEngine.UIVertex));
    const Method addTriangle = TV_METHOD(KorvaEngine.UI.VertexHelper::AddTriangle(System.Int32, System.Int32, System.Int32));
    for (const input_field::LabelRectangle& r : rectangles)
    {
        // Indices count over the whole mesh, so each rectangle starts from the number of vertices
        // already there. The second one has k = 4 and the triangles 4, 5, 6 and 6, 7, 4, which
        // share the diagonal between corners 4 and 6.
        const int32_t k = KorvaEngine_UI_VertexHelper_get_currentVertCount(vbo, count);
        const KorvaEngine_Vector2 corners[4] = {{r.left, r.bottom}, {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
        for (const KorvaEngine_Vector2& corner : corners)
        {
            vertex.position = KorvaEngine_Vector3{corner.x + roundingOffset.x, corner.y + roundingOffset.y, 0.0f};
            KorvaEngine_UI_VertexHelper_AddVert_UIVertex(vbo, vertex, addVert);
        }
        KorvaEngine_UI_VertexHelper_AddTriangle(vbo, k, k + 1, k + 2, addTriangle);
        KorvaEngine_UI_VertexHelper_AddTriangle(vbo, k + 2, k + 3, k, addTriangle);
    }
}

// The stored setting counts only on the platforms listed. Everywhere else the answer is true,
// which lets UpdateGeometry draw the caret and highlight there whatever was set.
TV_BODY(KorvaEngine_UI_InputField_get_shouldHideMobileInput)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_shouldHideMobileInput);
    (void)method;
    switch (int32_t(KorvaEngine_Application_get_platform(TV_METHOD(KorvaEngine.Application::get_platform()))))
    {
    case 8:
    case 11:
    case 23:
    case 31:
        return self->m_HideMobileInput;
    default:
        return true;
    }
}

TV_BODY(KorvaEngine_UI_InputField_set_shouldHideMobileInput)
{
    (void)method;
    self->m_HideMobileInput = value;
}

// On platform 31 being selected is not enough to start editing; a click or a submit is needed, as
// those do not ask this method.
TV_BODY(KorvaEngine_UI_InputField_get_shouldActivateOnSelect)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_shouldActivateOnSelect);
    (void)method;
    (void)self;
    return int32_t(KorvaEngine_Application_get_platform(TV_METHOD(KorvaEngine.Application::get_platform()))) != 31;
}

// The field edits its own text exactly where no platform keyboard is supported, the same split
// that Append and LateUpdate follow.
TV_BODY(KorvaEngine_UI_InputField_InPlaceEditing)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_InPlaceEditing);
    (void)method;
    (void)self;
    return !TouchKeyboardSupported();
}

// Asks for focus and leaves the work to the next LateUpdate, which runs
// ActivateInputFieldInternal. A field without label or font, or one that is inactive or not
// interactable, ignores the request.
TV_BODY(KorvaEngine_UI_InputField_ActivateInputField)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_ActivateInputField);
    (void)method;
    if (IsNull(self->m_TextComponent) ||
        IsNull(KorvaEngine_UI_Text_get_font(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_font()))) ||
        !korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())) ||
        !korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())))
        return;
    // The field still has focus but its keyboard was closed: the same keyboard is shown again and
    // given the current text, and the editing goes on without a new activation, so the text saved
    // for a cancel stays.
    if (self->m_AllowInput && self->m_Keyboard != nullptr &&
        !KorvaEngine_TouchScreenKeyboard_get_active(self->m_Keyboard, TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_active())))
    {
        KorvaEngine_TouchScreenKeyboard_set_active(self->m_Keyboard, true,
                                                   TV_METHOD(KorvaEngine.TouchScreenKeyboard::set_active(System.Boolean)));
        SetKeyboardText(self, self->m_Text);
        return;
    }
    // If the field already has focus, LateUpdate merely clears this flag again, so the request
    // does no harm then.
    self->m_ShouldActivateNextUpdate = true;
}

// Does the real activation: selects the object, opens the keyboard or turns the input method on,
// and then records the editing state. Called from LateUpdate only when the field does not have
// focus yet.
TV_BODY(KorvaEngine_UI_InputField_ActivateInputFieldInternal)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_ActivateInputFieldInternal);
    (void)method;
    KorvaEngine_EventSystems_EventSystem* system =
        KorvaEngine_EventSystems_EventSystem_get_current(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()));
    if (IsNull(system))
        return;
    KorvaEngine_GameObject* own = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                       TV_METHOD(KorvaEngine.Component::get_gameObject()));
    KorvaEngine_GameObject* selected = KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(
        system, TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_currentSelectedGameObject()));
    // Selects the field's object only when another one is selected, so no second selection is sent
    // when the activation itself came from being selected.
    if (KorvaEngine_Object_op_Inequality(reinterpret_cast<KorvaEngine_Object*>(selected), reinterpret_cast<KorvaEngine_Object*>(own),
                                         TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject(
            system, own, TV_METHOD(KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject)));
    KorvaEngine_EventSystems_BaseInput* input = ModuleInput(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()),
                                                            TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_currentInputModule()),
                                                            TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input()));
    if (input == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // With a platform keyboard the text is edited over there, and the caret goes to the end.
    // Without one the input method is switched on and the virtual OnFocus, which selects all by
    // default, decides about the selection.
    if (TouchKeyboardSupported())
    {
        if (korva_api::CallVirtual<bool>(input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::get_touchSupported())))
            KorvaEngine_TouchScreenKeyboard_set_hideInput(KorvaEngine_UI_InputField_get_shouldHideMobileInput(
                                                              self, TV_METHOD(KorvaEngine.UI.InputField::get_shouldHideMobileInput())),
                                                          TV_METHOD(KorvaEngine.TouchScreenKeyboard::set_hideInput(System.Boolean)));
        const bool password = self->m_InputType == kInputPassword;
        // Autocorrection is asked for only with input type 1. The keyboard starts with the current
        // text, so LateUpdate sees no difference until the user types.
        self->m_Keyboard = KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean_Boolean(
            self->m_Text, self->m_KeyboardType, !password && self->m_InputType == 1, IsMultiLine(self), password,
            TV_METHOD(KorvaEngine.TouchScreenKeyboard::Open(System.String, KorvaEngine.TouchScreenKeyboardType, System.Boolean,
                                                            System.Boolean, System.Boolean)));
        KorvaEngine_UI_InputField_MoveTextEnd(self, false, TV_METHOD(KorvaEngine.UI.InputField::MoveTextEnd(System.Boolean)));
    }
    else
    {
        korva_api::CallVirtual<void>(
            input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::set_imeCompositionMode(KorvaEngine.IMECompositionMode)), int32_t(1));
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.InputField::OnFocus()));
    }
    // Has to be set before SetCaretVisible and UpdateLabel below: the first returns at once
    // without focus, and the second would set the scroll position back.
    self->m_AllowInput = true;
    // What a cancelled edit goes back to. Strings are replaced and not changed in place, so
    // keeping the pointer is enough.
    self->m_OriginalText = self->m_Text;
    self->m_WasCanceled = false;
    KorvaEngine_UI_InputField_SetCaretVisible(self, TV_METHOD(KorvaEngine.UI.InputField::SetCaretVisible()));
    UpdateLabel(self);
}

// Ends the editing: restores the text after a cancel, closes the keyboard, moves the caret to the
// start, raises the end-edit event and switches the input method off. Keys, deselection, disabling
// and the platform keyboard all end up here.
TV_BODY(KorvaEngine_UI_InputField_DeactivateInputField)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_DeactivateInputField);
    (void)method;
    // Without focus there is nothing to end. This also keeps the end-edit event to one per
    // activation when several causes come together, such as Return followed by the deselection.
    if (!self->m_AllowInput)
        return;
    // DoStateTransition follows the real states again from here on.
    self->m_HasDoneFocusTransition = false;
    // Cleared before any listener runs, so a listener that deactivates the field again meets the
    // test above. The blink routine also sees it at its next step and ends itself.
    self->m_AllowInput = false;
    if (!IsNull(self->m_Placeholder))
        KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(self->m_Placeholder), Length(self->m_Text) == 0,
                                          TV_METHOD(KorvaEngine.Behaviour::set_enabled(System.Boolean)));
    // A field that is no longer interactable or has no label loses focus quietly: no text is
    // restored and no end-edit event is raised.
    if (!IsNull(self->m_TextComponent) && korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())))
    {
        // Goes before the end-edit event, so listeners there get the restored text. It uses the
        // setter, so value listeners hear of it too if the text had changed.
        if (self->m_WasCanceled)
            SetText(self, self->m_OriginalText);
        if (self->m_Keyboard != nullptr)
        {
            KorvaEngine_TouchScreenKeyboard_set_active(self->m_Keyboard, false,
                                                       TV_METHOD(KorvaEngine.TouchScreenKeyboard::set_active(System.Boolean)));
            self->m_Keyboard = nullptr;
        }
        // Both stored ends go back to the start, which clears the selection too.
        self->m_CaretPosition = self->m_CaretSelectPosition = 0;
        KorvaEngine_UI_InputField_SendOnSubmit(self, TV_METHOD(KorvaEngine.UI.InputField::SendOnSubmit()));
        // Kept as the field always did: an event system without an input module
        // raises the null reference here, after the end-edit event.
        if (KorvaEngine_EventSystems_BaseInput* input =
                ModuleInput(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()),
                            TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_currentInputModule()),
                            TV_METHOD(KorvaEngine.EventSystems.BaseInputModule::get_input())))
            korva_api::CallVirtual<void>(
                input, TV_METHOD(KorvaEngine.EventSystems.BaseInput::set_imeCompositionMode(KorvaEngine.IMECompositionMode)), int32_t(0));
    }
    // The rebuild this asks for finds no focus and replaces the caret with an empty mesh.
    MarkGeometryAsDirty(self);
}

// The base class first handles the selection itself; the activation it may lead to follows in the
// next LateUpdate.
TV_BODY(KorvaEngine_UI_InputField_OnSelect)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnSelect);
    (void)method;
    KorvaEngine_UI_Selectable_OnSelect(reinterpret_cast<KorvaEngine_UI_Selectable*>(self), eventData,
                                       TV_METHOD(KorvaEngine.UI.Selectable::OnSelect(KorvaEngine.EventSystems.BaseEventData)));
    if (KorvaEngine_UI_InputField_get_shouldActivateOnSelect(self, TV_METHOD(KorvaEngine.UI.InputField::get_shouldActivateOnSelect())))
        KorvaEngine_UI_InputField_ActivateInputField(self, TV_METHOD(KorvaEngine.UI.InputField::ActivateInputField()));
}

// Deactivates before the base class runs, so that the focus flag is already cleared and a state
// change made there is not turned into the focused state by DoStateTransition. LateUpdate calls
// this with null event data when the keyboard is finished.
TV_BODY(KorvaEngine_UI_InputField_OnDeselect)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnDeselect);
    (void)method;
    KorvaEngine_UI_InputField_DeactivateInputField(self, TV_METHOD(KorvaEngine.UI.InputField::DeactivateInputField()));
    KorvaEngine_UI_Selectable_OnDeselect(reinterpret_cast<KorvaEngine_UI_Selectable*>(self), eventData,
                                         TV_METHOD(KorvaEngine.UI.Selectable::OnDeselect(KorvaEngine.EventSystems.BaseEventData)));
}

// Acts on button 0 only; clicks with others are ignored. On a platform where selection does not
// activate, this is the way to focus by pointer.
TV_BODY(KorvaEngine_UI_InputField_OnPointerClick)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnPointerClick);
    (void)method;
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    if (KorvaEngine_EventSystems_PointerEventData_get_button(eventData,
                                                             TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_button())) != 0)
        return;
    KorvaEngine_UI_InputField_ActivateInputField(self, TV_METHOD(KorvaEngine.UI.InputField::ActivateInputField()));
}

// The submit action starts editing but does not end it: with focus already there, nothing happens.
// Like ActivateInputField it only sets the flag that LateUpdate acts on.
TV_BODY(KorvaEngine_UI_InputField_OnSubmit)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnSubmit);
    (void)method;
    (void)eventData;
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())) ||
        !korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())))
        return;
    if (!self->m_AllowInput)
        self->m_ShouldActivateNextUpdate = true;
}

// Keeps the look steady during editing. The first transition to state 2 is shown as it is and sets
// the flag; every later one is turned into state 1 until DeactivateInputField clears the flag.
TV_BODY(KorvaEngine_UI_InputField_DoStateTransition)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_DoStateTransition);
    (void)method;
    if (self->m_HasDoneFocusTransition)
        state = 1;
    else if (state == 2)
        self->m_HasDoneFocusTransition = true;
    KorvaEngine_UI_Selectable_DoStateTransition(
        reinterpret_cast<KorvaEngine_UI_Selectable*>(self), state, instant,
        TV_METHOD(KorvaEngine.UI.Selectable::DoStateTransition(KorvaEngine.UI.Selectable + SelectionState, System.Boolean)));
}

// Has two jobs each frame: it carries out a requested activation, and while a platform keyboard is
// in use it brings that keyboard's text into the field. Without such a keyboard it returns after
// the first.
TV_BODY(KorvaEngine_UI_InputField_LateUpdate)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_LateUpdate);
    (void)method;
    if (self->m_ShouldActivateNextUpdate)
    {
        if (!self->m_AllowInput)
        {
            KorvaEngine_UI_InputField_ActivateInputFieldInternal(self, TV_METHOD(KorvaEngine.UI.InputField::ActivateInputFieldInternal()));
            // Cleared after the call, so a request made again during the activation itself is
            // dropped as already done. The keyboard is looked at from the next frame on.
            self->m_ShouldActivateNextUpdate = false;
            return;
        }
        self->m_ShouldActivateNextUpdate = false;
    }
    if (!TouchKeyboardSupported() || !self->m_AllowInput)
        return;
    KorvaEngine_UI_InputField_AssignPositioningIfNeeded(self, TV_METHOD(KorvaEngine.UI.InputField::AssignPositioningIfNeeded()));
    const Method done = TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_done());
    const Method canceled = TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_wasCanceled());
    const Method deselect = TV_METHOD(KorvaEngine.UI.InputField::OnDeselect(KorvaEngine.EventSystems.BaseEventData));
    // The keyboard is gone or was finished since the last frame. Its final text is taken over
    // through the setter, which filters it, before the field loses focus.
    if (self->m_Keyboard == nullptr || KorvaEngine_TouchScreenKeyboard_get_done(self->m_Keyboard, done))
    {
        if (self->m_Keyboard != nullptr)
        {
            if (!self->m_ReadOnly)
                SetText(self,
                        KorvaEngine_TouchScreenKeyboard_get_text(self->m_Keyboard, TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_text())));
            // Set before the deselection, as DeactivateInputField reads the flag to decide whether
            // the old text comes back.
            if (KorvaEngine_TouchScreenKeyboard_get_wasCanceled(self->m_Keyboard, canceled))
                self->m_WasCanceled = true;
        }
        korva_api::CallVirtual<void>(self, deselect, static_cast<KorvaEngine_EventSystems_BaseEventData*>(nullptr));
        return;
    }
    System_String* typed =
        KorvaEngine_TouchScreenKeyboard_get_text(self->m_Keyboard, TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_text()));
    // Texts are compared by content, since the keyboard may return a new string object each time.
    if (View(typed) != View(self->m_Text))
    {
        if (self->m_ReadOnly)
        {
            // The keyboard lets the user type although the field is read-only, so its text is put
            // back.
            SetKeyboardText(self, self->m_Text);
        }
        else
        {
            // The keyboard delivers whole texts, not single keys, so every change is filtered from
            // its first character on. The given text is kept for the comparison further down.
            const std::u16string given(View(typed));
            std::u16string kept;
            self->m_Text = TV_STR("");
            for (char16_t c : given)
            {
                if (c == u'\r' || c == 3)
                    c = u'\n';
                // The caret follows the rebuilt text, so the validator's caret
                // rules see where the character goes, not where activation
                // left the caret (a minus would pass anywhere after it).
                self->m_CaretPosition = self->m_CaretSelectPosition = int32_t(kept.size());
                const char16_t filtered = Filter(self, self->m_Text, int32_t(kept.size()), c);
                // With the submit type a line feed means done: the text up to it is kept, what
                // follows is dropped, and the field loses focus at once.
                if (filtered == u'\n' && self->m_LineType == kMultiLineSubmit)
                {
                    // The text before the line feed keeps the limit too.
                    if (self->m_CharacterLimit > 0 && int32_t(kept.size()) > self->m_CharacterLimit)
                    {
                        kept.resize(size_t(self->m_CharacterLimit));
                        self->m_Text = NewText(kept);
                    }
                    SetBoth(self, int32_t(kept.size()));
                    // Puts the filtered text into the keyboard, without the line feed, before the
                    // deselection closes it.
                    SetKeyboardText(self, self->m_Text);
                    korva_api::CallVirtual<void>(self, deselect, static_cast<KorvaEngine_EventSystems_BaseEventData*>(nullptr));
                    return;
                }
                if (filtered == 0)
                    continue;
                kept.push_back(filtered);
                self->m_Text = NewText(kept);
            }
            // Here the limit counts characters kept, after the filter. With a limit of 3 and the
            // integer rule, "a1234" is first filtered to "1234" and then cut to "123".
            if (self->m_CharacterLimit > 0 && int32_t(kept.size()) > self->m_CharacterLimit)
            {
                kept.resize(size_t(self->m_CharacterLimit));
                self->m_Text = NewText(kept);
            }
            SetBoth(self, int32_t(kept.size()));
            // The keyboard's text is rewritten only if the filter or the limit changed something;
            // otherwise both would disagree and the next frame would do the same work again.
            if (kept != given)
                SetKeyboardText(self, self->m_Text);
            SendOnValueChanged(self);
            UpdateLabel(self);
        }
    }
    // Asked again at the end, so a keyboard that finishes while its text is being taken over is
    // dealt with in this frame.
    if (KorvaEngine_TouchScreenKeyboard_get_done(self->m_Keyboard, done))
    {
        if (KorvaEngine_TouchScreenKeyboard_get_wasCanceled(self->m_Keyboard, canceled))
            self->m_WasCanceled = true;
        korva_api::CallVirtual<void>(self, deselect, static_cast<KorvaEngine_EventSystems_BaseEventData*>(nullptr));
    }
}

// ---- Pointer -----------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_MayDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MayDrag);
    (void)method;
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Pointer selection needs an active, interactable field with a label, button 0, and no open
    // platform keyboard. All drag handlers and OnPointerDown ask this first.
    return korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())) &&
           korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())) &&
           KorvaEngine_EventSystems_PointerEventData_get_button(eventData,
                                                                TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_button())) == 0 &&
           !IsNull(self->m_TextComponent) && self->m_Keyboard == nullptr;
}

TV_BODY(KorvaEngine_UI_InputField_OnBeginDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnBeginDrag);
    (void)method;
    if (KorvaEngine_UI_InputField_MayDrag(self, eventData,
                                          TV_METHOD(KorvaEngine.UI.InputField::MayDrag(KorvaEngine.EventSystems.PointerEventData))))
        self->m_UpdateDrag = true;
}

// Clearing the flag also stops a scroll routine that is still running: its next step sees the flag
// and ends.
TV_BODY(KorvaEngine_UI_InputField_OnEndDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnEndDrag);
    (void)method;
    if (KorvaEngine_UI_InputField_MayDrag(self, eventData,
                                          TV_METHOD(KorvaEngine.UI.InputField::MayDrag(KorvaEngine.EventSystems.PointerEventData))))
        self->m_UpdateDrag = false;
}

// Moves only the select end, so the text between the place of the press and the pointer becomes
// selected. Outside the label's rectangle it starts a routine that goes on scrolling even while
// the pointer rests.
TV_BODY(KorvaEngine_UI_InputField_OnDrag)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnDrag);
    (void)method;
    if (!KorvaEngine_UI_InputField_MayDrag(self, eventData,
                                           TV_METHOD(KorvaEngine.UI.InputField::MayDrag(KorvaEngine.EventSystems.PointerEventData))))
        return;
    KorvaEngine_RectTransform* rect = LabelRect(self);
    const KorvaEngine_Vector2 position = KorvaEngine_EventSystems_PointerEventData_get_position(
        eventData, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_position()));
    KorvaEngine_Camera* camera = KorvaEngine_EventSystems_PointerEventData_get_pressEventCamera(
        eventData, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_pressEventCamera()));
    const KorvaEngine_Vector2 local = PointerInLabel(self, eventData);
    // The index found is relative to the visible text. With m_DrawStart 10 and index 4 the select
    // end goes to 14 in the full text.
    SetSelectInternal(self, self->m_DrawStart +
                                KorvaEngine_UI_InputField_GetCharacterIndexFromPosition(
                                    self, local, TV_METHOD(KorvaEngine.UI.InputField::GetCharacterIndexFromPosition(KorvaEngine.Vector2))));
    MarkGeometryAsDirty(self);
    self->m_DragPositionOutOfBounds = !KorvaEngine_RectTransformUtility_RectangleContainsScreenPoint(
        rect, position, camera,
        TV_METHOD(KorvaEngine.RectTransformUtility::RectangleContainsScreenPoint(KorvaEngine.RectTransform, KorvaEngine.Vector2,
                                                                                 KorvaEngine.Camera)));
    // Only one scroll routine runs at a time. The routine clears m_DragCoroutine itself when it
    // ends, and a later drag can then start another.
    if (self->m_DragPositionOutOfBounds && self->m_DragCoroutine == nullptr)
        self->m_DragCoroutine = KorvaEngine_MonoBehaviour_StartCoroutine_IEnumerator(
            reinterpret_cast<KorvaEngine_MonoBehaviour*>(self),
            reinterpret_cast<System_Object*>(KorvaEngine_UI_InputField_MouseDragOutsideRect(
                self, eventData, TV_METHOD(KorvaEngine.UI.InputField::MouseDragOutsideRect(KorvaEngine.EventSystems.PointerEventData)))),
            TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.Collections.IEnumerator)));
    korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// Only builds the routine object; its steps run when StartCoroutine drives it through MoveNext.
TV_BODY(KorvaEngine_UI_InputField_MouseDragOutsideRect)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_MouseDragOutsideRect);
    (void)method;
    auto* routine =
        reinterpret_cast<KorvaEngine_UI_InputFieldDragScroll*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.InputFieldDragScroll)));
    KorvaEngine_UI_InputFieldDragScroll_ctor(
        routine, self, eventData,
        TV_METHOD(KorvaEngine.UI.InputFieldDragScroll::.ctor(KorvaEngine.UI.InputField, KorvaEngine.EventSystems.PointerEventData)));
    return reinterpret_cast<System_Object*>(routine);
}

// Selects the field and, if it was already being edited, puts the caret under the pointer. The
// press that first gives focus does not place the caret, because the activation that follows sets
// the selection itself.
TV_BODY(KorvaEngine_UI_InputField_OnPointerDown)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_OnPointerDown);
    (void)method;
    if (!KorvaEngine_UI_InputField_MayDrag(self, eventData,
                                           TV_METHOD(KorvaEngine.UI.InputField::MayDrag(KorvaEngine.EventSystems.PointerEventData))))
        return;
    KorvaEngine_EventSystems_EventSystem* system =
        KorvaEngine_EventSystems_EventSystem_get_current(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()));
    if (IsNull(system))
        tarvic::vm::Exception::RaiseNullReferenceException();
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData(
        system,
        KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                             TV_METHOD(KorvaEngine.Component::get_gameObject())),
        reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
        TV_METHOD(
            KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject, KorvaEngine.EventSystems.BaseEventData)));
    // The selection above only asks for focus in the next LateUpdate, so this still tells whether
    // the field was being edited before the press.
    const bool focusedBefore = self->m_AllowInput;
    KorvaEngine_UI_Selectable_OnPointerDown(reinterpret_cast<KorvaEngine_UI_Selectable*>(self), eventData,
                                            TV_METHOD(KorvaEngine.UI.Selectable::OnPointerDown(KorvaEngine.EventSystems.PointerEventData)));
    // With a platform keyboard that is closed or was not opened yet, the press goes to OnSelect to
    // have it shown, and no caret is placed.
    if (TouchKeyboardSupported() &&
        (self->m_Keyboard == nullptr ||
         !KorvaEngine_TouchScreenKeyboard_get_active(self->m_Keyboard, TV_METHOD(KorvaEngine.TouchScreenKeyboard::get_active()))))
    {
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.InputField::OnSelect(KorvaEngine.EventSystems.BaseEventData)),
                                     reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData));
        return;
    }
    if (focusedBefore)
    {
        const KorvaEngine_Vector2 local = PointerInLabel(self, eventData);
        // Both ends go to the pressed position, which clears a selection and sets the anchor for a
        // drag that may follow.
        SetBoth(self, self->m_DrawStart +
                          KorvaEngine_UI_InputField_GetCharacterIndexFromPosition(
                              self, local, TV_METHOD(KorvaEngine.UI.InputField::GetCharacterIndexFromPosition(KorvaEngine.Vector2))));
    }
    UpdateLabel(self);
    korva_api::CallVirtual<void>(eventData, TV_METHOD(KorvaEngine.EventSystems.AbstractEventData::Use()));
}

// Gives an index into the label's visible text; callers add m_DrawStart to get a position in the
// full text. Without a generator the answer is 0, which they turn into the first visible position.
TV_BODY(KorvaEngine_UI_InputField_GetCharacterIndexFromPosition)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_GetCharacterIndexFromPosition);
    (void)method;
    if (self->m_TextComponent == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    KorvaEngine_TextGenerator* generator =
        KorvaEngine_UI_Text_get_cachedTextGenerator(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_cachedTextGenerator()));
    if (generator == nullptr)
        return 0;
    const float pixelsPerUnit =
        KorvaEngine_UI_Text_get_pixelsPerUnit(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_pixelsPerUnit()));
    return input_field::CharacterIndexAt(LayoutOf(generator), IsMultiLine(self), pos.x, pos.y, pixelsPerUnit);
}

// Turns a screen point into the label's local space, by a way that depends on the canvas. Without
// a canvas the point comes back unchanged, and without a camera where one is needed the result is
// (0, 0).
TV_BODY(KorvaEngine_UI_InputField_ScreenToLocal)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_ScreenToLocal);
    (void)method;
    if (self->m_TextComponent == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    KorvaEngine_Canvas* canvas = KorvaEngine_UI_Graphic_get_canvas(reinterpret_cast<KorvaEngine_UI_Graphic*>(self->m_TextComponent),
                                                                   TV_METHOD(KorvaEngine.UI.Graphic::get_canvas()));
    if (IsNull(canvas))
        return screen;
    KorvaEngine_Transform* transform = KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(self->m_TextComponent),
                                                                           TV_METHOD(KorvaEngine.Component::get_transform()));
    const Method inverse = TV_METHOD(KorvaEngine.Transform::InverseTransformPoint(KorvaEngine.Vector3));
    KorvaEngine_Vector3 point{screen.x, screen.y, 0.0f};
    // In render mode 0 the screen point is used directly as the world point. In the other modes it
    // is a direction from the canvas camera, and the world point is where that ray meets the
    // label's plane.
    if (int32_t(KorvaEngine_Canvas_get_renderMode(canvas, TV_METHOD(KorvaEngine.Canvas::get_renderMode()))) != 0)
    {
        KorvaEngine_Camera* camera = KorvaEngine_Canvas_get_worldCamera(canvas, TV_METHOD(KorvaEngine.Canvas::get_worldCamera()));
        if (IsNull(camera))
            return KorvaEngine_Vector2{0.0f, 0.0f};
        const KorvaEngine_Ray ray =
            KorvaEngine_Camera_ScreenPointToRay(camera, point, TV_METHOD(KorvaEngine.Camera::ScreenPointToRay(KorvaEngine.Vector3)));
        KorvaEngine_Plane plane{};
        // The plane passes through the label's position and faces along its forward axis, so
        // tilted labels are handled as well.
        KorvaEngine_Plane_ctor(&plane, KorvaEngine_Transform_get_forward(transform, TV_METHOD(KorvaEngine.Transform::get_forward())),
                               KorvaEngine_Transform_get_position(transform, TV_METHOD(KorvaEngine.Transform::get_position())),
                               TV_METHOD(KorvaEngine.Plane::.ctor(KorvaEngine.Vector3, KorvaEngine.Vector3)));
        float distance = 0.0f;
        KorvaEngine_Plane_Raycast(&plane, ray, &distance, TV_METHOD(KorvaEngine.Plane::Raycast(KorvaEngine.Ray, System.Single&)));
        point = KorvaEngine_Ray_GetPoint(const_cast<KorvaEngine_Ray*>(&ray), distance, TV_METHOD(KorvaEngine.Ray::GetPoint(System.Single)));
    }
    // Brings the world point into the label's space; the depth is dropped because the text is flat
    // there.
    const KorvaEngine_Vector3 local = KorvaEngine_Transform_InverseTransformPoint(transform, point, inverse);
    return KorvaEngine_Vector2{local.x, local.y};
}

// ---- The drag-scroll routine -------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputFieldDragScroll_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputFieldDragScroll_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // The routine keeps the event data and reads the pointer from it at each step, not once at the
    // start.
    self->m_Field = field;
    self->m_EventData = eventData;
    self->m_State = 0;
}

// One step a wait while the drag stays outside; the wait is in real time.
TV_BODY(KorvaEngine_UI_InputFieldDragScroll_MoveNext)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputFieldDragScroll_MoveNext);
    (void)method;
    // A negative state marks a routine that has ended or was disposed; further steps do nothing.
    if (self->m_State < 0)
        return false;
    Field* field = self->m_Field;
    if (field == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // Either the drag is over or the pointer is back inside. The reference in the field is cleared
    // so that OnDrag can start a new routine the next time the pointer leaves.
    if (!field->m_UpdateDrag || !field->m_DragPositionOutOfBounds)
    {
        field->m_DragCoroutine = nullptr;
        self->m_State = -1;
        return false;
    }
    if (field->m_TextComponent == nullptr || self->m_EventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const KorvaEngine_Vector2 local = PointerInLabel(field, self->m_EventData);
    const KorvaEngine_Rect bounds = KorvaEngine_RectTransform_get_rect(LabelRect(field), TV_METHOD(KorvaEngine.RectTransform::get_rect()));
    const bool multiLine = IsMultiLine(field);
    // A multi-line text scrolls only up and down and a single line only left and right. Each step
    // is a shift move, so it takes the select end along and lets the selection grow.
    if (multiLine)
    {
        // The y axis points up, so above the top edge, m_YMin + m_Height, means an earlier line.
        if (local.y > bounds.m_YMin + bounds.m_Height)
            KorvaEngine_UI_InputField_MoveUp_Boolean_Boolean(field, true, true,
                                                             TV_METHOD(KorvaEngine.UI.InputField::MoveUp(System.Boolean, System.Boolean)));
        else if (local.y < bounds.m_YMin)
            KorvaEngine_UI_InputField_MoveDown_Boolean_Boolean(
                field, true, true, TV_METHOD(KorvaEngine.UI.InputField::MoveDown(System.Boolean, System.Boolean)));
    }
    else
    {
        if (local.x < bounds.m_XMin)
            KorvaEngine_UI_InputField_MoveLeft(field, true, false,
                                               TV_METHOD(KorvaEngine.UI.InputField::MoveLeft(System.Boolean, System.Boolean)));
        else if (local.x > bounds.m_XMin + bounds.m_Width)
            KorvaEngine_UI_InputField_MoveRight(field, true, false,
                                                TV_METHOD(KorvaEngine.UI.InputField::MoveRight(System.Boolean, System.Boolean)));
    }
    // The moves change positions only; UpdateLabel then scrolls the select end into view.
    UpdateLabel(field);
    auto* wait =
        reinterpret_cast<KorvaEngine_WaitForRealtimeSeconds*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.WaitForRealtimeSeconds)));
    // 0.1 seconds a line is about ten lines a second; 0.05 seconds a character is about twenty
    // characters a second.
    KorvaEngine_WaitForRealtimeSeconds_ctor(wait, multiLine ? 0.1f : 0.05f,
                                            TV_METHOD(KorvaEngine.WaitForRealtimeSeconds::.ctor(System.Single)));
    self->m_Current = reinterpret_cast<System_Object*>(wait);
    // Every step after the first does the same work, so 1 only says that the routine has started;
    // the state is tested for being negative and nothing else.
    self->m_State = 1;
    return true;
}

TV_BODY(KorvaEngine_UI_InputFieldDragScroll_get_Current)
{
    (void)method;
    return self->m_Current;
}

TV_BODY(KorvaEngine_UI_InputFieldDragScroll_Reset)
{
    (void)self;
    (void)method;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException("A drag-scroll routine cannot be reset."));
}

TV_BODY(KorvaEngine_UI_InputFieldDragScroll_Dispose)
{
    (void)method;
    // The next MoveNext returns false without touching the field.
    self->m_State = -1;
}

// ---- Layout element ----------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_CalculateLayoutInputHorizontal)
{
    (void)self;
    (void)method;
}

// Nothing is worked out in advance in this or the horizontal pass: the preferred sizes are
// measured when their getters are called.
TV_BODY(KorvaEngine_UI_InputField_CalculateLayoutInputVertical)
{
    (void)self;
    (void)method;
}

TV_BODY(KorvaEngine_UI_InputField_get_minWidth)
{
    (void)self;
    (void)method;
    return 0.0f;
}

// Measured with the label's layout generator, so the layout used for drawing stays untouched. The
// generator measures in pixels and the result is divided by the pixels per unit: 240 pixels at 2
// per unit give a width of 120.
TV_BODY(KorvaEngine_UI_InputField_get_preferredWidth)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_preferredWidth);
    (void)method;
    if (IsNull(self->m_TextComponent))
        return 0.0f;
    const KorvaEngine_TextGenerationSettings settings = KorvaEngine_UI_Text_GetGenerationSettings(
        self->m_TextComponent, KorvaEngine_Vector2{0.0f, 0.0f}, TV_METHOD(KorvaEngine.UI.Text::GetGenerationSettings(KorvaEngine.Vector2)));
    return KorvaEngine_TextGenerator_MeasureWidth(
               KorvaEngine_UI_Text_get_cachedTextGeneratorForLayout(self->m_TextComponent,
                                                                    TV_METHOD(KorvaEngine.UI.Text::get_cachedTextGeneratorForLayout())),
               self->m_Text, settings,
               TV_METHOD(KorvaEngine.TextGenerator::MeasureWidth(System.String, KorvaEngine.TextGenerationSettings))) /
           KorvaEngine_UI_Text_get_pixelsPerUnit(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_pixelsPerUnit()));
}

TV_BODY(KorvaEngine_UI_InputField_get_flexibleWidth)
{
    (void)self;
    (void)method;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_InputField_get_minHeight)
{
    (void)self;
    (void)method;
    return 0.0f;
}

// Passes the label's current width to the settings, because line wrapping decides how high the
// text gets. The height is given as 0 and is what is being measured. A field without a label asks
// for no space.
TV_BODY(KorvaEngine_UI_InputField_get_preferredHeight)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_get_preferredHeight);
    (void)method;
    if (IsNull(self->m_TextComponent))
        return 0.0f;
    const KorvaEngine_Rect rect = KorvaEngine_RectTransform_get_rect(
        KorvaEngine_UI_Graphic_get_rectTransform(reinterpret_cast<KorvaEngine_UI_Graphic*>(self->m_TextComponent),
                                                 TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform())),
        TV_METHOD(KorvaEngine.RectTransform::get_rect()));
    const KorvaEngine_TextGenerationSettings settings =
        KorvaEngine_UI_Text_GetGenerationSettings(self->m_TextComponent, KorvaEngine_Vector2{rect.m_Width, 0.0f},
                                                  TV_METHOD(KorvaEngine.UI.Text::GetGenerationSettings(KorvaEngine.Vector2)));
    return KorvaEngine_TextGenerator_MeasureHeight(
               KorvaEngine_UI_Text_get_cachedTextGeneratorForLayout(self->m_TextComponent,
                                                                    TV_METHOD(KorvaEngine.UI.Text::get_cachedTextGeneratorForLayout())),
               self->m_Text, settings,
               TV_METHOD(KorvaEngine.TextGenerator::MeasureHeight(System.String, KorvaEngine.TextGenerationSettings))) /
           KorvaEngine_UI_Text_get_pixelsPerUnit(self->m_TextComponent, TV_METHOD(KorvaEngine.UI.Text::get_pixelsPerUnit()));
}

TV_BODY(KorvaEngine_UI_InputField_get_flexibleHeight)
{
    (void)self;
    (void)method;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_InputField_get_layoutPriority)
{
    (void)self;
    (void)method;
    return 1;
}

// ---- Caret blinking ----------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_InputField_SetCaretVisible)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_SetCaretVisible);
    (void)method;
    // An unfocused field has no caret, so the blink is not started.
    if (!self->m_AllowInput)
        return;
    self->m_CaretVisible = true;
    // Blinking is counted from this moment, so each call starts a new visible half.
    self->m_BlinkStartTime = KorvaEngine_Time_get_unscaledTime(TV_METHOD(KorvaEngine.Time::get_unscaledTime()));
    KorvaEngine_UI_InputField_SetCaretActive(self, TV_METHOD(KorvaEngine.UI.InputField::SetCaretActive()));
}

TV_BODY(KorvaEngine_UI_InputField_SetCaretActive)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_SetCaretActive);
    (void)method;
    if (!self->m_AllowInput)
        return;
    // A rate above 0 needs a routine, and one that already runs is kept. At 0 or below the caret
    // is simply left on, and a running routine ends at its next step.
    if (self->m_CaretBlinkRate > 0.0f)
    {
        if (self->m_BlinkCoroutine == nullptr)
            self->m_BlinkCoroutine = KorvaEngine_MonoBehaviour_StartCoroutine_IEnumerator(
                reinterpret_cast<KorvaEngine_MonoBehaviour*>(self),
                KorvaEngine_UI_InputField_CaretBlink(self, TV_METHOD(KorvaEngine.UI.InputField::CaretBlink())),
                TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.Collections.IEnumerator)));
    }
    else
    {
        self->m_CaretVisible = true;
    }
}

// Creates the routine object only; SetCaretActive hands it to StartCoroutine and keeps the result
// in m_BlinkCoroutine.
TV_BODY(KorvaEngine_UI_InputField_CaretBlink)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputField_CaretBlink);
    (void)method;
    auto* routine =
        reinterpret_cast<KorvaEngine_UI_InputFieldCaretBlink*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.InputFieldCaretBlink)));
    KorvaEngine_UI_InputFieldCaretBlink_ctor(routine, self,
                                             TV_METHOD(KorvaEngine.UI.InputFieldCaretBlink::.ctor(KorvaEngine.UI.InputField)));
    return reinterpret_cast<System_Object*>(routine);
}

TV_BODY(KorvaEngine_UI_InputFieldCaretBlink_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputFieldCaretBlink_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_Field = field;
    // State 0 is the first step, 1 running, and a negative value ended.
    self->m_State = 0;
}

// Each step yields one frame (a null current).
TV_BODY(KorvaEngine_UI_InputFieldCaretBlink_MoveNext)
{
    TV_METHOD_INIT(KorvaEngine_UI_InputFieldCaretBlink_MoveNext);
    (void)method;
    if (self->m_State < 0)
        return false;
    Field* field = self->m_Field;
    if (field == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    self->m_Current = nullptr;
    // The first step only makes the caret visible; timing starts with the step after it.
    if (self->m_State == 0)
    {
        field->m_CaretVisible = true;
        self->m_State = 1;
        return true;
    }
    // Losing focus or a rate of 0 ends the routine. Clearing m_BlinkCoroutine lets SetCaretActive
    // start a new one later.
    if (!field->m_AllowInput || field->m_CaretBlinkRate <= 0.0f)
    {
        field->m_BlinkCoroutine = nullptr;
        self->m_State = -1;
        return false;
    }
    // The geometry is redrawn only on a phase change, and not while a
    // selection is shown: a selection does not blink.
    const float period = 1.0f / field->m_CaretBlinkRate;
    // Uses unscaled time, so the caret keeps its pace when the game's time scale is changed or set
    // to 0.
    const float elapsed = KorvaEngine_Time_get_unscaledTime(TV_METHOD(KorvaEngine.Time::get_unscaledTime())) - field->m_BlinkStartTime;
    // The caret shows during the first half of each period. At a rate of 0.85 the period is about
    // 1.18 seconds: after 0.5 seconds it is visible, after 0.9 hidden, and after 1.3 the remainder
    // of about 0.12 makes it visible again.
    const bool visible = std::fmod(elapsed, period) < period / 2.0f;
    if (visible != field->m_CaretVisible)
    {
        // The phase is recorded even while a selection is shown, so the caret appears in the right
        // phase once the selection is gone.
        field->m_CaretVisible = visible;
        if (!HasSelection(field))
            MarkGeometryAsDirty(field);
    }
    return true;
}

TV_BODY(KorvaEngine_UI_InputFieldCaretBlink_get_Current)
{
    (void)method;
    return self->m_Current;
}

TV_BODY(KorvaEngine_UI_InputFieldCaretBlink_Reset)
{
    (void)self;
    (void)method;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException("A caret blink routine cannot be reset."));
}

TV_BODY(KorvaEngine_UI_InputFieldCaretBlink_Dispose)
{
    (void)method;
    // Marks the routine as ended, so a later MoveNext returns false at its first test.
    self->m_State = -1;
}
