// Internal calls of KorvaEngine.GUIStyle, KorvaEngine.GUIStyleState and
// KorvaEngine.RectOffset: the records behind them, their fields, and styled
// drawing and measuring through the immediate-mode GUI. The drawing and
// measuring calls get the style's record address from the managed style and
// take it as it is.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Services/IMGUI.h"
#include "Runtime/ScriptingBindings/UIBindingsCommon.h"

// Keeps native records for managed styles, style states and rect offsets, and passes styles to the
// immediate-mode GUI for drawing and measuring. Each Init allocates a record and stores it in the
// managed object, the field calls resolve it from there, and the matching Cleanup takes it out and
// frees it. A style also hands out addresses of the states and offsets inside its own record,
// which hold good only while that record lives. Drawing and measuring calls instead receive a raw
// style address, and most convert the managed content into one shared temporary record just before
// use.
struct KorvaEngine_Color;
struct KorvaEngine_Font;
struct KorvaEngine_GUIContent;
struct KorvaEngine_GUIStyle;
struct KorvaEngine_GUIStyleState;
struct KorvaEngine_Internal_DrawArguments;
struct KorvaEngine_Internal_DrawWithTextSelectionArguments;
struct KorvaEngine_Rect;
struct KorvaEngine_RectOffset;
struct KorvaEngine_Texture2D;
struct KorvaEngine_Vector2;

namespace
{
// The managed argument structs; booleans are 32-bit integers.
struct GUIStyleDrawArgumentsLayout
{
    // Address of the GUIStyleRecord to draw with; GUIStyleAt turns it into a reference.
    intptr_t target;
    Rectf position;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
};
// With 64-bit pointers this is 8 for target, 16 for the rectangle and 4 times 4 for the flags, 40
// in all. A field added, dropped or resized on one side would shift what is read from the managed
// struct.
static_assert(sizeof(GUIStyleDrawArgumentsLayout) == 40, "the managed Internal_DrawArguments layout");

// Must match the managed struct in field order and size, since ReadValue takes it over as a block.
// Internal_DrawWithTextSelection then copies it field by field into the form the GUI service
// takes.
struct GUIStyleTextSelectionArgumentsLayout
{
    intptr_t target;
    Rectf position;
    int32_t firstPosition;
    int32_t lastPosition;
    ColorRGBAf cursorColor;
    ColorRGBAf selectionColor;
    int32_t isHover;
    int32_t isActive;
    int32_t on;
    int32_t hasKeyboardFocus;
    int32_t drawSelectionAsComposition;
};
// The fields take 8 + 16 + 4 + 4 + 16 + 16 + 5 times 4 = 84 bytes. The 8-byte alignment of target
// rounds that up to 88, so the last 4 bytes are padding.
static_assert(sizeof(GUIStyleTextSelectionArgumentsLayout) == 88, "the managed Internal_DrawWithTextSelectionArguments layout");

// Makes no null or type check, so the address must belong to a style record that stays alive for
// the whole call.
GUIStyleRecord& GUIStyleAt(intptr_t address)
{
    return *reinterpret_cast<GUIStyleRecord*>(address);
}

// Converts managed content into the GUI service's shared temporary record. The reference is meant
// for immediate use, as the next conversion reuses the same record.
GUIContent& GUIStyleTemporaryContent(KorvaEngine_GUIContent* content)
{
    return GetIMGUIServices().ManagedGUIContentToTempNative(korva::bindings::AsScriptingObject(content));
}

// The prefix label's own content record, apart from the shared temporary one,
// for the whole process.
GUIContent& GUIStylePrefixLabelContent()
{
    // Built on the first call and kept from then on. It still holds the previous label's content
    // until the caller fills it again.
    static GUIContent s_PrefixLabelContent;
    return s_PrefixLabelContent;
}

// The managed API asks only for states 0 to 7 and offsets 0 to 3; anything
// else would reach past the record, so it raises before anything is written.
void CheckGUIStyleStateIndex(int32_t index)
{
    // kStateCount must stay 8 to agree with the message: 7 passes, while 8 and -1 raise. Callers
    // index the array right after this check without another one.
    if (index < 0 || index >= GUIStyleRecord::kStateCount)
        RaiseArgumentException("GUIStyle state index %d is outside 0 to 7", index);
}

void CheckGUIStyleRectOffsetIndex(int32_t index)
{
    // The same pattern with four entries: 3 passes, 4 raises.
    if (index < 0 || index >= GUIStyleRecord::kRectOffsetCount)
        RaiseArgumentException("GUIStyle rect offset index %d is outside 0 to 3", index);
}

// Compares with zero instead of casting, because a plain cast to 8 bits would turn 256 into 0, and
// so a true value into false. Here 256 gives 1.
uint8_t GUIStyleFlag(int32_t value)
{
    return value != 0 ? 1 : 0;
}
} // namespace

namespace korva::icalls::KorvaEngine::GUIStyleState
{
void Init(KorvaEngine_GUIStyleState* self)
{
    // A record made here is an allocation of its own and belongs to this managed object, unlike
    // the states that sit inside a style record.
    bindings::StoreRecord(self, KORVA_NEW(GUIStyleStateRecord, MemLabel::EditorGui));
}

void Cleanup(KorvaEngine_GUIStyleState* self)
{
    // The field is emptied before the delete, so the managed object is not left with a dangling
    // address and a repeated Cleanup does nothing.
    if (GUIStyleStateRecord* record = bindings::TakeRecord<GUIStyleStateRecord>(self))
        KORVA_DELETE(record, MemLabel::EditorGui);
}

KorvaEngine_Texture2D* GetBackgroundInternal(KorvaEngine_GUIStyleState* self)
{
    // The record keeps an instance ID instead of a pointer, and the managed texture is looked up
    // from it at each read.
    const InstanceID background = bindings::ResolveRecord<GUIStyleStateRecord>(self).background;
    return bindings::AsLayout<KorvaEngine_Texture2D>(GetScriptingWrapperForInstanceID(background));
}

KorvaEngine_Texture2D* GetBackgroundInternalFromDeserialization(KorvaEngine_GUIStyleState* self)
{
    // Reads the same ID as GetBackgroundInternal but resolves it by the lookup meant for use while
    // objects are loading. The two are not interchangeable.
    const InstanceID background = bindings::ResolveRecord<GUIStyleStateRecord>(self).background;
    return bindings::AsLayout<KorvaEngine_Texture2D>(bindings::ui::WrapperOfStoredObjectWhileLoading(background));
}

void INTERNAL_set_textColor(KorvaEngine_GUIStyleState* self, KorvaEngine_Color* value)
{
    // The colour is copied into the record, so later changes to the caller's value have no effect
    // on the state.
    bindings::ResolveRecord<GUIStyleStateRecord>(self).textColor = bindings::ReadValue<ColorRGBAf>(value);
}
} // namespace korva::icalls::KorvaEngine::GUIStyleState

namespace korva::icalls::KorvaEngine::RectOffset
{
void Init(KorvaEngine_RectOffset* self)
{
    // Allocated under the label that Cleanup below passes to the delete.
    bindings::StoreRecord(self, KORVA_NEW(RectOffsetRecord, MemLabel::EditorGui));
}

void Cleanup(KorvaEngine_RectOffset* self)
{
    // A null record, from an object already cleaned up or never initialised, is skipped.
    if (RectOffsetRecord* record = bindings::TakeRecord<RectOffsetRecord>(self))
        KORVA_DELETE(record, MemLabel::EditorGui);
}

int32_t get_left(KorvaEngine_RectOffset* self)
{
    return bindings::ResolveRecord<RectOffsetRecord>(self).left;
}

void set_left(KorvaEngine_RectOffset* self, int32_t value)
{
    // Stored without a range check, negative values included. The same goes for the other three
    // sides.
    bindings::ResolveRecord<RectOffsetRecord>(self).left = value;
}

int32_t get_right(KorvaEngine_RectOffset* self)
{
    return bindings::ResolveRecord<RectOffsetRecord>(self).right;
}

void set_right(KorvaEngine_RectOffset* self, int32_t value)
{
    bindings::ResolveRecord<RectOffsetRecord>(self).right = value;
}

int32_t get_top(KorvaEngine_RectOffset* self)
{
    return bindings::ResolveRecord<RectOffsetRecord>(self).top;
}

void set_top(KorvaEngine_RectOffset* self, int32_t value)
{
    bindings::ResolveRecord<RectOffsetRecord>(self).top = value;
}

int32_t get_bottom(KorvaEngine_RectOffset* self)
{
    return bindings::ResolveRecord<RectOffsetRecord>(self).bottom;
}

void set_bottom(KorvaEngine_RectOffset* self, int32_t value)
{
    bindings::ResolveRecord<RectOffsetRecord>(self).bottom = value;
}

// Sums wrap like the managed arithmetic does.
int32_t get_horizontal(KorvaEngine_RectOffset* self)
{
    const RectOffsetRecord& record = bindings::ResolveRecord<RectOffsetRecord>(self);
    // Signed overflow is undefined in C++, so the sum is made on unsigned values and cast back.
    // For example, 2147483647 + 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(record.left) + static_cast<uint32_t>(record.right));
}

int32_t get_vertical(KorvaEngine_RectOffset* self)
{
    const RectOffsetRecord& record = bindings::ResolveRecord<RectOffsetRecord>(self);
    // Negative sides come out right too: -3 becomes 4294967293, adding 5 wraps round to 2, and 2
    // is the sum.
    return static_cast<int32_t>(static_cast<uint32_t>(record.top) + static_cast<uint32_t>(record.bottom));
}
} // namespace korva::icalls::KorvaEngine::RectOffset

namespace korva::icalls::KorvaEngine::GUIStyle
{
// ---- The record ------------------------------------------------------------------

void Init(KorvaEngine_GUIStyle* self)
{
    // Allocates the style together with its states and rect offsets, which are part of the same
    // record.
    bindings::StoreRecord(self, KORVA_NEW(GUIStyleRecord, MemLabel::EditorGui));
}

// The other style is checked before anything is made.
void InitCopy(KorvaEngine_GUIStyle* self, KorvaEngine_GUIStyle* other)
{
    const GUIStyleRecord& source = bindings::ResolveRecord<GUIStyleRecord>(other);
    // Builds the new record from the source and keeps no link between the two styles, so the other
    // style may be cleaned up afterwards.
    bindings::StoreRecord(self, KORVA_NEW(GUIStyleRecord, MemLabel::EditorGui, source));
}

void Cleanup(KorvaEngine_GUIStyle* self)
{
    // Ends the life of the addresses given out by INTERNAL_CALL_GetStyleStatePtr and
    // INTERNAL_CALL_GetRectOffsetPtr as well, since they point into this record.
    if (GUIStyleRecord* record = bindings::TakeRecord<GUIStyleRecord>(self))
        KORVA_DELETE(record, MemLabel::EditorGui);
}

System_String* get_name(KorvaEngine_GUIStyle* self)
{
    return bindings::NewManagedString(bindings::ResolveRecord<GUIStyleRecord>(self).name);
}

void set_name(KorvaEngine_GUIStyle* self, System_String* value)
{
    // The style is resolved before the name is converted, so a style that fails the check raises
    // with no conversion made.
    GUIStyleRecord& record = bindings::ResolveRecord<GUIStyleRecord>(self);
    record.name = bindings::ToEngineString(value);
}

void INTERNAL_CALL_GetStyleStatePtr(KorvaEngine_GUIStyle* self_, int32_t idx, intptr_t* value)
{
    GUIStyleRecord& record = bindings::ResolveRecord<GUIStyleRecord>(self_);
    // Has to come before the address is formed. The address given out belongs to the style and
    // must not be freed as a record of its own.
    CheckGUIStyleStateIndex(idx);
    *value = reinterpret_cast<intptr_t>(&record.states[idx]);
}

void AssignStyleState(KorvaEngine_GUIStyle* self, int32_t idx, intptr_t srcStyleState)
{
    // Resolves the target and checks the index before the source address is read, so a bad index
    // raises with the style unchanged.
    GUIStyleRecord& record = bindings::ResolveRecord<GUIStyleRecord>(self);
    CheckGUIStyleStateIndex(idx);
    const GUIStyleStateRecord& source = *reinterpret_cast<const GUIStyleStateRecord*>(srcStyleState);
    // Copies the two fields by value. Later changes to the source state do not reach this style,
    // and assigning a state to itself changes nothing.
    record.states[idx].background = source.background;
    record.states[idx].textColor = source.textColor;
}

void INTERNAL_CALL_GetRectOffsetPtr(KorvaEngine_GUIStyle* self_, int32_t idx, intptr_t* value)
{
    GUIStyleRecord& record = bindings::ResolveRecord<GUIStyleRecord>(self_);
    // As with the states, the result is an address inside the style record. Writing through it
    // changes the style directly.
    CheckGUIStyleRectOffsetIndex(idx);
    *value = reinterpret_cast<intptr_t>(&record.rectOffsets[idx]);
}

void AssignRectOffset(KorvaEngine_GUIStyle* self, int32_t idx, intptr_t srcRectOffset)
{
    GUIStyleRecord& record = bindings::ResolveRecord<GUIStyleRecord>(self);
    CheckGUIStyleRectOffsetIndex(idx);
    // Copies the whole offset record, so the style keeps its own four sides and does not refer to
    // the source afterwards.
    record.rectOffsets[idx] = *reinterpret_cast<const RectOffsetRecord*>(srcRectOffset);
}

// ---- Fields --------------------------------------------------------------------

int32_t get_imagePosition(KorvaEngine_GUIStyle* self)
{
    return bindings::ResolveRecord<GUIStyleRecord>(self).imagePosition;
}

void set_imagePosition(KorvaEngine_GUIStyle* self, int32_t value)
{
    // The number is stored as given, with no check that it is a known position. Alignment,
    // clipping and font style are treated alike.
    bindings::ResolveRecord<GUIStyleRecord>(self).imagePosition = value;
}

int32_t get_alignment(KorvaEngine_GUIStyle* self)
{
    return bindings::ResolveRecord<GUIStyleRecord>(self).alignment;
}

void set_alignment(KorvaEngine_GUIStyle* self, int32_t value)
{
    bindings::ResolveRecord<GUIStyleRecord>(self).alignment = value;
}

int32_t get_wordWrap(KorvaEngine_GUIStyle* self)
{
    // The record keeps the flag in a byte, and BooleanResult widens it to the 32-bit boolean the
    // managed side expects.
    return bindings::BooleanResult(bindings::ResolveRecord<GUIStyleRecord>(self).wordWrap != 0);
}

void set_wordWrap(KorvaEngine_GUIStyle* self, int32_t value)
{
    // GUIStyleFlag brings the 32-bit value down to 0 or 1, so that no true value is lost in the
    // byte.
    bindings::ResolveRecord<GUIStyleRecord>(self).wordWrap = GUIStyleFlag(value);
}

int32_t get_clipping(KorvaEngine_GUIStyle* self)
{
    return bindings::ResolveRecord<GUIStyleRecord>(self).clipping;
}

void set_clipping(KorvaEngine_GUIStyle* self, int32_t value)
{
    bindings::ResolveRecord<GUIStyleRecord>(self).clipping = value;
}

float get_fixedWidth(KorvaEngine_GUIStyle* self)
{
    return bindings::ResolveRecord<GUIStyleRecord>(self).fixedWidth;
}

void set_fixedWidth(KorvaEngine_GUIStyle* self, float value)
{
    // No limit is applied here, so negative numbers are stored as they come.
    bindings::ResolveRecord<GUIStyleRecord>(self).fixedWidth = value;
}

float get_fixedHeight(KorvaEngine_GUIStyle* self)
{
    return bindings::ResolveRecord<GUIStyleRecord>(self).fixedHeight;
}

void set_fixedHeight(KorvaEngine_GUIStyle* self, float value)
{
    bindings::ResolveRecord<GUIStyleRecord>(self).fixedHeight = value;
}

int32_t get_stretchWidth(KorvaEngine_GUIStyle* self)
{
    return bindings::BooleanResult(bindings::ResolveRecord<GUIStyleRecord>(self).stretchWidth != 0);
}

void set_stretchWidth(KorvaEngine_GUIStyle* self, int32_t value)
{
    // Kept apart from fixedWidth: setting one of them leaves the other as it was.
    bindings::ResolveRecord<GUIStyleRecord>(self).stretchWidth = GUIStyleFlag(value);
}

int32_t get_stretchHeight(KorvaEngine_GUIStyle* self)
{
    return bindings::BooleanResult(bindings::ResolveRecord<GUIStyleRecord>(self).stretchHeight != 0);
}

void set_stretchHeight(KorvaEngine_GUIStyle* self, int32_t value)
{
    bindings::ResolveRecord<GUIStyleRecord>(self).stretchHeight = GUIStyleFlag(value);
}

int32_t get_fontSize(KorvaEngine_GUIStyle* self)
{
    return bindings::ResolveRecord<GUIStyleRecord>(self).fontSize;
}

void set_fontSize(KorvaEngine_GUIStyle* self, int32_t value)
{
    // Changes the size field alone; the font ID and font style in the record stay as they are.
    bindings::ResolveRecord<GUIStyleRecord>(self).fontSize = value;
}

int32_t get_fontStyle(KorvaEngine_GUIStyle* self)
{
    return bindings::ResolveRecord<GUIStyleRecord>(self).fontStyle;
}

void set_fontStyle(KorvaEngine_GUIStyle* self, int32_t value)
{
    bindings::ResolveRecord<GUIStyleRecord>(self).fontStyle = value;
}

int32_t get_richText(KorvaEngine_GUIStyle* self)
{
    return bindings::BooleanResult(bindings::ResolveRecord<GUIStyleRecord>(self).richText != 0);
}

void set_richText(KorvaEngine_GUIStyle* self, int32_t value)
{
    bindings::ResolveRecord<GUIStyleRecord>(self).richText = GUIStyleFlag(value);
}

void INTERNAL_get_contentOffset(KorvaEngine_GUIStyle* self, KorvaEngine_Vector2* value)
{
    // The vector goes back through an output pointer instead of a return value, as the other
    // struct values in these calls do.
    bindings::WriteValue(value, bindings::ResolveRecord<GUIStyleRecord>(self).contentOffset);
}

void INTERNAL_set_contentOffset(KorvaEngine_GUIStyle* self, KorvaEngine_Vector2* value)
{
    bindings::ResolveRecord<GUIStyleRecord>(self).contentOffset = bindings::ReadValue<Vector2f>(value);
}

void INTERNAL_get_Internal_clipOffset(KorvaEngine_GUIStyle* self, KorvaEngine_Vector2* value)
{
    bindings::WriteValue(value, bindings::ResolveRecord<GUIStyleRecord>(self).clipOffset);
}

void INTERNAL_set_Internal_clipOffset(KorvaEngine_GUIStyle* self, KorvaEngine_Vector2* value)
{
    // The clip offset is a separate field from the content offset above, and setting it does not
    // move the other.
    bindings::ResolveRecord<GUIStyleRecord>(self).clipOffset = bindings::ReadValue<Vector2f>(value);
}

// ---- Fonts ---------------------------------------------------------------------

void SetFontInternal(KorvaEngine_GUIStyle* self, KorvaEngine_Font* value)
{
    GUIStyleRecord& record = bindings::ResolveRecord<GUIStyleRecord>(self);
    // Only the font's instance ID goes into the record. The record holds no pointer to the font,
    // and both font getters start from this ID.
    record.font = bindings::ui::InstanceIDOfOptional(bindings::AsScriptingObject(value));
}

KorvaEngine_Font* GetFontInternal(KorvaEngine_GUIStyle* self)
{
    const InstanceID font = bindings::ResolveRecord<GUIStyleRecord>(self).font;
    // Turns the stored ID back into a managed font at each call, so the answer follows the object
    // now registered under that ID.
    return bindings::AsLayout<KorvaEngine_Font>(GetScriptingWrapperForInstanceID(font));
}

KorvaEngine_Font* GetFontInternalDuringLoadingThread(KorvaEngine_GUIStyle* self)
{
    const InstanceID font = bindings::ResolveRecord<GUIStyleRecord>(self).font;
    // The loading counterpart of GetFontInternal: the same stored ID, but the lookup for objects
    // that are still loading.
    return bindings::AsLayout<KorvaEngine_Font>(bindings::ui::WrapperOfStoredObjectWhileLoading(font));
}

void SetDefaultFont(KorvaEngine_Font* font)
{
    // The default font goes to the GUI service and not to a style record, so no style's own font
    // field changes.
    GetIMGUIServices().SetDefaultFont(bindings::ReadOptionalNativeObject<::Object>(font));
}

// ---- Drawing and measuring -------------------------------------------------------

float Internal_GetLineHeight(intptr_t target)
{
    // Takes the raw style address and needs no current GUI state of this call's own choosing.
    return GetIMGUIServices().GetLineHeight(GUIStyleAt(target));
}

float Internal_GetCursorFlashOffset()
{
    return GetIMGUIServices().GetCursorFlashOffset();
}

void Internal_Draw(KorvaEngine_GUIContent* content, KorvaEngine_Internal_DrawArguments* arguments)
{
    // Copies the managed arguments into a local struct first, so the values below come from that
    // copy.
    const auto draw = bindings::ReadValue<GUIStyleDrawArgumentsLayout>(arguments);
    IMGUIServices& services = GetIMGUIServices();
    // The content is converted even when no GUI state is current; in that case the call then
    // returns without drawing.
    GUIContent& native = GUIStyleTemporaryContent(content);
    if (GUIState* state = services.GetCurrentGUIState())
        services.Draw(*state, GUIStyleAt(draw.target), draw.position, native, draw.isHover != 0, draw.isActive != 0, draw.on != 0,
                      draw.hasKeyboardFocus != 0);
}

void INTERNAL_CALL_Internal_Draw2(intptr_t style, KorvaEngine_Rect* position, KorvaEngine_GUIContent* content, int32_t controlID,
                                  int32_t on)
{
    // Passes a control ID where Internal_Draw passes hover, active and focus flags, and leaves the
    // GUI state to the service instead of looking it up here.
    GetIMGUIServices().DrawWithControl(GUIStyleAt(style), bindings::ReadValue<::Rectf>(position), GUIStyleTemporaryContent(content),
                                       controlID, on != 0);
}

void INTERNAL_CALL_Internal_DrawPrefixLabel(intptr_t style, KorvaEngine_Rect* position, KorvaEngine_GUIContent* content, int32_t controlID,
                                            int32_t on)
{
    IMGUIServices& services = GetIMGUIServices();
    GUIContent& prefixLabel = GUIStylePrefixLabelContent();
    // Must run before the draw, which reads the record filled here. Using the label's own record
    // means that a conversion into the shared temporary one cannot overwrite this content.
    services.ManagedGUIContentToNative(bindings::AsScriptingObject(content), prefixLabel);
    services.DrawWithControl(GUIStyleAt(style), bindings::ReadValue<::Rectf>(position), prefixLabel, controlID, on != 0);
}

void INTERNAL_CALL_Internal_DrawCursor(intptr_t target, KorvaEngine_Rect* position, KorvaEngine_GUIContent* content, int32_t pos,
                                       KorvaEngine_Color* cursorColor)
{
    // Position, content and colour are all converted within this one call, and pos is passed on
    // without a range check.
    GetIMGUIServices().DrawCursor(GUIStyleAt(target), bindings::ReadValue<::Rectf>(position), GUIStyleTemporaryContent(content), pos,
                                  bindings::ReadValue<ColorRGBAf>(cursorColor));
}

void Internal_DrawWithTextSelection(KorvaEngine_GUIContent* content, KorvaEngine_Internal_DrawWithTextSelectionArguments* arguments)
{
    const auto layout = bindings::ReadValue<GUIStyleTextSelectionArgumentsLayout>(arguments);
    // The service's struct has no target field, so the style address travels separately. The five
    // integer flags become booleans by comparison with zero, so any non-zero value counts as true.
    GUITextSelectionDraw draw;
    draw.position = layout.position;
    draw.firstPosition = layout.firstPosition;
    draw.lastPosition = layout.lastPosition;
    draw.cursorColor = layout.cursorColor;
    draw.selectionColor = layout.selectionColor;
    draw.isHover = layout.isHover != 0;
    draw.isActive = layout.isActive != 0;
    draw.on = layout.on != 0;
    draw.hasKeyboardFocus = layout.hasKeyboardFocus != 0;
    draw.drawSelectionAsComposition = layout.drawSelectionAsComposition != 0;
    GetIMGUIServices().DrawWithTextSelection(GUIStyleAt(layout.target), GUIStyleTemporaryContent(content), draw);
}

void INTERNAL_CALL_SetMouseTooltip(KorvaEngine_GUIStyle* self_, System_String* tooltip, KorvaEngine_Rect* screenRect)
{
    // Called for its check of the style alone; the result is unused because the tooltip needs
    // nothing from the record.
    bindings::ResolveRecord<GUIStyleRecord>(self_);
    // The converted string is a temporary that lives to the end of this statement, long enough for
    // the UTF-16 copy to be made from its c_str pointer.
    const UTF16String text(bindings::ToEngineString(tooltip).c_str(), MemLabel::UTF16String);
    IMGUIServices& services = GetIMGUIServices();
    // Without a current GUI state the tooltip is dropped, and the rectangle is not read.
    if (GUIState* state = services.GetCurrentGUIState())
        services.SetMouseTooltip(*state, text, bindings::ReadValue<::Rectf>(screenRect));
}

void INTERNAL_CALL_Internal_GetCursorPixelPosition(intptr_t target, KorvaEngine_Rect* position, KorvaEngine_GUIContent* content,
                                                   int32_t cursorStringIndex, KorvaEngine_Vector2* value)
{
    // Goes from a string index to a point. INTERNAL_CALL_Internal_GetCursorStringIndex takes the
    // same style, rectangle and content and goes the other way.
    bindings::WriteValue(value, GetIMGUIServices().GetCursorPixelPosition(GUIStyleAt(target), bindings::ReadValue<::Rectf>(position),
                                                                          GUIStyleTemporaryContent(content), cursorStringIndex));
}

int32_t INTERNAL_CALL_Internal_GetCursorStringIndex(intptr_t target, KorvaEngine_Rect* position, KorvaEngine_GUIContent* content,
                                                    KorvaEngine_Vector2* cursorPixelPosition)
{
    // The rectangle should be the one the text is drawn in, since the point is judged against it.
    return GetIMGUIServices().GetCursorStringIndex(GUIStyleAt(target), bindings::ReadValue<::Rectf>(position),
                                                   GUIStyleTemporaryContent(content), bindings::ReadValue<Vector2f>(cursorPixelPosition));
}

int32_t Internal_GetNumCharactersThatFitWithinWidth(intptr_t target, System_String* text, float width)
{
    // Takes plain text and not a GUIContent, so it makes its own UTF-16 copy and leaves the shared
    // temporary content alone.
    const UTF16String characters(bindings::ToEngineString(text).c_str(), MemLabel::UTF16String);
    return GetIMGUIServices().GetNumCharactersThatFitWithinWidth(GUIStyleAt(target), characters, width);
}

void Internal_CalcSize(intptr_t target, KorvaEngine_GUIContent* content, KorvaEngine_Vector2* ret)
{
    // Measures without a rectangle or a limit; the variant below also takes a maximum size.
    bindings::WriteValue(ret, GetIMGUIServices().CalcSize(GUIStyleAt(target), GUIStyleTemporaryContent(content)));
}

void INTERNAL_CALL_Internal_CalcSizeWithConstraints(intptr_t target, KorvaEngine_GUIContent* content, KorvaEngine_Vector2* maxSize,
                                                    KorvaEngine_Vector2* ret)
{
    // Both vectors cross by pointer: maxSize is read before the service call and ret is written
    // after it.
    bindings::WriteValue(ret, GetIMGUIServices().CalcSizeWithConstraints(GUIStyleAt(target), GUIStyleTemporaryContent(content),
                                                                         bindings::ReadValue<Vector2f>(maxSize)));
}

float Internal_CalcHeight(intptr_t target, KorvaEngine_GUIContent* content, float width)
{
    // The width is an input here, and the height for that width is the result.
    return GetIMGUIServices().CalcHeight(GUIStyleAt(target), GUIStyleTemporaryContent(content), width);
}

void Internal_CalcMinMaxWidth(intptr_t target, KorvaEngine_GUIContent* content, float* minWidth, float* maxWidth)
{
    // The service gets both outputs as references made from the pointers, so neither pointer may
    // be null.
    GetIMGUIServices().CalcMinMaxWidth(GUIStyleAt(target), GUIStyleTemporaryContent(content), *minWidth, *maxWidth);
}
} // namespace korva::icalls::KorvaEngine::GUIStyle
