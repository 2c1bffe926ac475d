// Managed members of the GUI style, its states, its rect offsets and the GUI
// content: the handles made on first use (and all eight states after a load),
// the painting and measuring wrappers, the outer size, the cursor's blinking
// and the style found by name in the active skin.

#include <cmath>

#include "ApiSupport.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Allocates a managed object through the runtime and casts it to the wanted struct. No constructor
// runs here, so each caller follows up with the matching ctor call before it stores or returns the
// object.
template <typename T> T* GUIStylesNew(TarvicClass* klass)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(klass));
}

// The draw argument records hold their switches as 32-bit integers, so Paint and
// PaintTextSelection turn each bool into exactly 1 or 0 with this.
int32_t GUIStylesFlag(bool value)
{
    return value ? 1 : 0;
}

// Turns a null pointer into a managed null reference exception before anything is read through it.
// Many wrappers below call it inside a comma expression, (GUIStylesCheck(self),
// self->m_NativePtr), because the comma operator guarantees that the check is finished before the
// field is read.
void GUIStylesCheck(const void* handle)
{
    if (handle == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
}
} // namespace

// ---- GUIStyle: the handles ----------------------------------------------------------

TV_BODY(KorvaEngine_GUIStyle_StateAt)
{
    // Shared body of the eight state getters. It returns the managed wrapper of one state and
    // builds that wrapper the first time it is asked for. The wrapper holds a native address, so
    // it is a view of the style's state and not a copy.
    TV_METHOD_INIT(KorvaEngine_GUIStyle_StateAt);
    (void)method;
    GUIStylesCheck(self);
    // The order of this table is the numbering used by the getters, the setters and the native
    // call: 0 normal, 1 hover, 2 active, 3 focused, then the same four for the on states from 4 to
    // 7. InternalOnAfterDeserialize repeats the table, and both must stay in step.
    KorvaEngine_GUIStyleState** slots[] = {&self->m_Normal,   &self->m_Hover,   &self->m_Active,   &self->m_Focused,
                                           &self->m_OnNormal, &self->m_OnHover, &self->m_OnActive, &self->m_OnFocused};
    // The mask only keeps the table lookup in bounds, so 8 would land on slot 0. The native call
    // below receives the index unmasked, so callers have to keep to 0 to 7, as the getters do with
    // their constants.
    KorvaEngine_GUIStyleState** slot = slots[index & 7];
    // A filled slot is returned as it is, so repeated reads give the same object. After a load the
    // slots are already filled and this branch is skipped.
    if (*slot == nullptr)
    {
        // Receives the native address of the state through the reference parameter; FromStyle then
        // stores it in the new wrapper.
        intptr_t address = 0;
        KorvaEngine_GUIStyle_INTERNAL_CALL_GetStyleStatePtr(
            self, index, &address,
            TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr(KorvaEngine.GUIStyle, System.Int32, System.IntPtr&)));
        *slot = KorvaEngine_GUIStyleState_FromStyle(self, address,
                                                    TV_METHOD(KorvaEngine.GUIStyleState::FromStyle(KorvaEngine.GUIStyle, System.IntPtr)));
    }
    return *slot;
}

// Counterpart of StateAt for the four rect offsets. InternalOnAfterDeserialize does not fill these
// slots, so the first read of an offset comes through the creating branch here, after a load too.
TV_BODY(KorvaEngine_GUIStyle_OffsetAt)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_OffsetAt);
    (void)method;
    GUIStylesCheck(self);
    // Index 0 is border, 1 margin, 2 padding and 3 overflow. The property getters and setters pass
    // these same numbers, so a change of order here must be made there and has to agree with the
    // native side.
    KorvaEngine_RectOffset** slots[] = {&self->m_Border, &self->m_Margin, &self->m_Padding, &self->m_Overflow};
    // Bounds the lookup to the four slots, for example 5 & 3 gives 1. As in StateAt, the index
    // goes on to the native call unmasked.
    KorvaEngine_RectOffset** slot = slots[index & 3];
    if (*slot == nullptr)
    {
        intptr_t address = 0;
        KorvaEngine_GUIStyle_INTERNAL_CALL_GetRectOffsetPtr(
            self, index, &address,
            TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_CALL_GetRectOffsetPtr(KorvaEngine.GUIStyle, System.Int32, System.IntPtr&)));
        // The wrapper is built completely before it is put into the slot. If the constructor
        // raises, the slot stays null and the next read tries again, instead of handing out a
        // half-made offset.
        auto* offset = GUIStylesNew<KorvaEngine_RectOffset>(TV_CLASS(KorvaEngine.RectOffset));
        KorvaEngine_RectOffset_ctor_GUIStyle_IntPtr(offset, self, address,
                                                    TV_METHOD(KorvaEngine.RectOffset::.ctor(KorvaEngine.GUIStyle, System.IntPtr)));
        *slot = offset;
    }
    return *slot;
}

// Fetches the settings of the current skin for the cursor and selection colours. A missing skin
// and a skin without settings both raise a null reference exception, so callers use the result
// without testing it.
TV_BODY(KorvaEngine_GUIStyle_CurrentSettings)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_CurrentSettings);
    (void)method;
    KorvaEngine_GUISkin* skin = KorvaEngine_GUI_get_currentSkin(TV_METHOD(KorvaEngine.GUI::get_currentSkin()));
    GUIStylesCheck(skin);
    GUIStylesCheck(skin->m_Settings);
    return skin->m_Settings;
}

// Visible in the first half of every blink period, always at speed 0.
TV_BODY(KorvaEngine_GUIStyle_CursorColorOf)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_CursorColorOf);
    (void)method;
    // Despite its name the value serves as the length of one blink period, in the unit of the
    // clock: a larger number makes the cursor blink more slowly.
    const float speed = KorvaEngine_GUISettings_get_cursorFlashSpeed(settings, TV_METHOD(KorvaEngine.GUISettings::get_cursorFlashSpeed()));
    // Time passed since the flash offset. When the offset equals the present time the phase is 0,
    // which falls into the visible half, so moving the offset to now restarts the blink with the
    // cursor shown.
    const float phase =
        KorvaEngine_Time_get_realtimeSinceStartup(TV_METHOD(KorvaEngine.Time::get_realtimeSinceStartup())) -
        KorvaEngine_GUIStyle_Internal_GetCursorFlashOffset(TV_METHOD(KorvaEngine.GUIStyle::Internal_GetCursorFlashOffset()));
    // The test for 0 must come first, since the remainder and the quotient have no usable value
    // for a zero period. With speed 1 and phase 3.25 the remainder is 0.25 and the cursor shows;
    // with phase 3.75 it is 0.75 and the cursor is hidden.
    const bool visible = speed == 0.0f || std::fmod(phase, speed) / speed < 0.5f;
    // The hidden half is expressed as a colour with zero alpha. The callers do not learn of it
    // separately and go on to draw with this colour.
    if (!visible)
        return KorvaEngine_Color{0.0f, 0.0f, 0.0f, 0.0f};
    return KorvaEngine_GUISettings_get_cursorColor(settings, TV_METHOD(KorvaEngine.GUISettings::get_cursorColor()));
}

// ---- GUIStyle: lifetime and loading -------------------------------------------------

TV_BODY(KorvaEngine_GUIStyle_cctor)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_cctor);
    (void)method;
    auto* statics = static_cast<KorvaEngine_GUIStyle_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.GUIStyle)));
    // Switch for all styles together. PaintTextSelection combines it with the keyboard control
    // test, so while it is false no text selection is painted as focused. s_None is not set here;
    // get_none creates it on demand.
    statics->drawsKeyboardFocus = true;
}

// Sets up the managed base first and then lets Init prepare the style. This body makes no state or
// offset wrappers itself; StateAt and OffsetAt supply them when they are first read.
TV_BODY(KorvaEngine_GUIStyle_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    KorvaEngine_GUIStyle_Init(self, TV_METHOD(KorvaEngine.GUIStyle::Init()));
}

// Same order as the plain constructor, with InitCopy taking the place of Init. This body copies no
// managed field from the other style, so it does not itself share the other's cached state and
// offset wrappers.
TV_BODY(KorvaEngine_GUIStyle_ctor_GUIStyle)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_ctor_GUIStyle);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    KorvaEngine_GUIStyle_InitCopy(self, other, TV_METHOD(KorvaEngine.GUIStyle::InitCopy(KorvaEngine.GUIStyle)));
}

// The base finaliser runs also when Cleanup raised; the exception then goes on.
TV_BODY(KorvaEngine_GUIStyle_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_Finalize);
    (void)method;
    // Looked up before the try block, so that the normal path and the handler use the same method
    // record and the handler has no lookup left to do.
    const TarvicMethodInfo* baseFinalize = TV_METHOD(System.Object::Finalize());
    try
    {
        KorvaEngine_GUIStyle_Cleanup(self, TV_METHOD(KorvaEngine.GUIStyle::Cleanup()));
    }
    catch (...)
    {
        // The rethrow leaves the function right after this call, so the call below the handler is
        // not reached and the base finaliser runs once on either path.
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), baseFinalize);
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), baseFinalize);
}

// May run on the loading thread: only the loading forms of the reads.
TV_BODY(KorvaEngine_GUIStyle_InternalOnAfterDeserialize)
{
    // Rebuilds the managed side of a style after loading: first the font reference, then the
    // wrappers of all eight states. The states are made here in advance because the on-demand path
    // in StateAt uses FromStyle, whose background read is not the loading form.
    TV_METHOD_INIT(KorvaEngine_GUIStyle_InternalOnAfterDeserialize);
    (void)method;
    self->m_Font = KorvaEngine_GUIStyle_GetFontInternalDuringLoadingThread(
        self, TV_METHOD(KorvaEngine.GUIStyle::GetFontInternalDuringLoadingThread()));
    // Must list the states in the same order as StateAt, since the loop below uses the position as
    // the native state index.
    KorvaEngine_GUIStyleState** slots[] = {&self->m_Normal,   &self->m_Hover,   &self->m_Active,   &self->m_Focused,
                                           &self->m_OnNormal, &self->m_OnHover, &self->m_OnActive, &self->m_OnFocused};
    // Both method records are fetched once ahead of the loop and reused for each of the eight
    // states.
    const TarvicMethodInfo* getState =
        TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_CALL_GetStyleStatePtr(KorvaEngine.GUIStyle, System.Int32, System.IntPtr&));
    const TarvicMethodInfo* fromStyle = TV_METHOD(KorvaEngine.GUIStyleState::FromStyleAfterLoad(KorvaEngine.GUIStyle, System.IntPtr));
    // Fills each slot without testing it, so a wrapper from before the load is replaced and later
    // getters return the new one. For example i = 5 asks for the native state 5 and stores the
    // wrapper in m_OnHover.
    for (int32_t i = 0; i < 8; ++i)
    {
        // Declared inside the loop so that it starts at 0 for each state and no address is carried
        // over from the state before.
        intptr_t address = 0;
        KorvaEngine_GUIStyle_INTERNAL_CALL_GetStyleStatePtr(self, i, &address, getState);
        *slots[i] = KorvaEngine_GUIStyleState_FromStyleAfterLoad(self, address, fromStyle);
    }
}

// Hands out one style shared by all callers and made on first use. Changes made through the
// returned object are therefore seen by everyone who asks for it, until ResetNone drops it.
TV_BODY(KorvaEngine_GUIStyle_get_none)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_none);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIStyle_StaticFields>(TV_CLASS(KorvaEngine.GUIStyle));
    if (statics->s_None == nullptr)
    {
        // The static is assigned only after the constructor has returned, so a constructor that
        // raises leaves s_None null and the next call starts afresh.
        auto* none = GUIStylesNew<KorvaEngine_GUIStyle>(TV_CLASS(KorvaEngine.GUIStyle));
        KorvaEngine_GUIStyle_ctor_0(none, TV_METHOD(KorvaEngine.GUIStyle::.ctor()));
        statics->s_None = none;
    }
    return statics->s_None;
}

// Forgets the shared style, so the next get_none builds a new one. Code that still holds the old
// object keeps it; the two are then different objects.
TV_BODY(KorvaEngine_GUIStyle_ResetNone)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_ResetNone);
    (void)method;
    tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIStyle_StaticFields>(TV_CLASS(KorvaEngine.GUIStyle))->s_None = nullptr;
}

// ---- GUIStyle: states and offsets ---------------------------------------------------

TV_BODY(KorvaEngine_GUIStyle_get_normal)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_normal);
    (void)method;
    // The eight state getters differ only in this index. Reading a state for the first time
    // creates its wrapper, so even a getter can allocate.
    return KorvaEngine_GUIStyle_StateAt(self, 0, TV_METHOD(KorvaEngine.GUIStyle::StateAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_normal)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_normal);
    (void)method;
    // Needed because the next statement reads the native pointer out of value. Assigning null to a
    // state therefore raises an exception and does not clear the state. The other state setters
    // keep the same rule.
    GUIStylesCheck(value);
    // Hands over the native address held by value, not the managed object. The setter does not put
    // value into m_Normal, so it does not itself make the getter return the object that was
    // assigned.
    KorvaEngine_GUIStyle_AssignStyleState(self, 0, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignStyleState(System.Int32, System.IntPtr)));
}

TV_BODY(KorvaEngine_GUIStyle_get_hover)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_hover);
    (void)method;
    return KorvaEngine_GUIStyle_StateAt(self, 1, TV_METHOD(KorvaEngine.GUIStyle::StateAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_hover)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_hover);
    (void)method;
    GUIStylesCheck(value);
    KorvaEngine_GUIStyle_AssignStyleState(self, 1, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignStyleState(System.Int32, System.IntPtr)));
}

TV_BODY(KorvaEngine_GUIStyle_get_active)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_active);
    (void)method;
    return KorvaEngine_GUIStyle_StateAt(self, 2, TV_METHOD(KorvaEngine.GUIStyle::StateAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_active)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_active);
    (void)method;
    GUIStylesCheck(value);
    KorvaEngine_GUIStyle_AssignStyleState(self, 2, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignStyleState(System.Int32, System.IntPtr)));
}

TV_BODY(KorvaEngine_GUIStyle_get_focused)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_focused);
    (void)method;
    return KorvaEngine_GUIStyle_StateAt(self, 3, TV_METHOD(KorvaEngine.GUIStyle::StateAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_focused)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_focused);
    (void)method;
    GUIStylesCheck(value);
    KorvaEngine_GUIStyle_AssignStyleState(self, 3, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignStyleState(System.Int32, System.IntPtr)));
}

// The on states follow the plain ones at a distance of 4: normal 0 and onNormal 4, hover 1 and
// onHover 5, active 2 and onActive 6, focused 3 and onFocused 7.
TV_BODY(KorvaEngine_GUIStyle_get_onNormal)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_onNormal);
    (void)method;
    return KorvaEngine_GUIStyle_StateAt(self, 4, TV_METHOD(KorvaEngine.GUIStyle::StateAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_onNormal)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_onNormal);
    (void)method;
    GUIStylesCheck(value);
    KorvaEngine_GUIStyle_AssignStyleState(self, 4, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignStyleState(System.Int32, System.IntPtr)));
}

TV_BODY(KorvaEngine_GUIStyle_get_onHover)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_onHover);
    (void)method;
    return KorvaEngine_GUIStyle_StateAt(self, 5, TV_METHOD(KorvaEngine.GUIStyle::StateAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_onHover)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_onHover);
    (void)method;
    GUIStylesCheck(value);
    KorvaEngine_GUIStyle_AssignStyleState(self, 5, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignStyleState(System.Int32, System.IntPtr)));
}

TV_BODY(KorvaEngine_GUIStyle_get_onActive)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_onActive);
    (void)method;
    return KorvaEngine_GUIStyle_StateAt(self, 6, TV_METHOD(KorvaEngine.GUIStyle::StateAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_onActive)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_onActive);
    (void)method;
    GUIStylesCheck(value);
    KorvaEngine_GUIStyle_AssignStyleState(self, 6, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignStyleState(System.Int32, System.IntPtr)));
}

TV_BODY(KorvaEngine_GUIStyle_get_onFocused)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_onFocused);
    (void)method;
    return KorvaEngine_GUIStyle_StateAt(self, 7, TV_METHOD(KorvaEngine.GUIStyle::StateAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_onFocused)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_onFocused);
    (void)method;
    GUIStylesCheck(value);
    KorvaEngine_GUIStyle_AssignStyleState(self, 7, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignStyleState(System.Int32, System.IntPtr)));
}

// The record keeps border, margin, padding, overflow in that order.

TV_BODY(KorvaEngine_GUIStyle_get_border)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_border);
    (void)method;
    // The offset getters go through OffsetAt, which caches the wrapper per slot. Repeated reads
    // give the same RectOffset, and its address is the one the native side reported for this
    // style.
    return KorvaEngine_GUIStyle_OffsetAt(self, 0, TV_METHOD(KorvaEngine.GUIStyle::OffsetAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_border)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_border);
    (void)method;
    // As with the states, null raises here and cannot be used to reset an offset. The margin,
    // padding and overflow setters below behave alike.
    GUIStylesCheck(value);
    // Only the native address of the given offset is passed on. The setter leaves the cached
    // m_Border wrapper as it is.
    KorvaEngine_GUIStyle_AssignRectOffset(self, 0, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignRectOffset(System.Int32, System.IntPtr)));
}

TV_BODY(KorvaEngine_GUIStyle_get_margin)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_margin);
    (void)method;
    return KorvaEngine_GUIStyle_OffsetAt(self, 1, TV_METHOD(KorvaEngine.GUIStyle::OffsetAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_margin)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_margin);
    (void)method;
    GUIStylesCheck(value);
    KorvaEngine_GUIStyle_AssignRectOffset(self, 1, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignRectOffset(System.Int32, System.IntPtr)));
}

TV_BODY(KorvaEngine_GUIStyle_get_padding)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_padding);
    (void)method;
    return KorvaEngine_GUIStyle_OffsetAt(self, 2, TV_METHOD(KorvaEngine.GUIStyle::OffsetAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_padding)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_padding);
    (void)method;
    GUIStylesCheck(value);
    KorvaEngine_GUIStyle_AssignRectOffset(self, 2, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignRectOffset(System.Int32, System.IntPtr)));
}

TV_BODY(KorvaEngine_GUIStyle_get_overflow)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_overflow);
    (void)method;
    return KorvaEngine_GUIStyle_OffsetAt(self, 3, TV_METHOD(KorvaEngine.GUIStyle::OffsetAt(System.Int32)));
}

TV_BODY(KorvaEngine_GUIStyle_set_overflow)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_overflow);
    (void)method;
    GUIStylesCheck(value);
    KorvaEngine_GUIStyle_AssignRectOffset(self, 3, value->m_NativePtr,
                                          TV_METHOD(KorvaEngine.GUIStyle::AssignRectOffset(System.Int32, System.IntPtr)));
}

// ---- GUIStyle: plain and computed properties ----------------------------------------

TV_BODY(KorvaEngine_GUIStyle_get_font)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_font);
    (void)method;
    // Asks the style's internal getter each time instead of returning m_Font, so the managed field
    // is not the source of the answer.
    return KorvaEngine_GUIStyle_GetFontInternal(self, TV_METHOD(KorvaEngine.GUIStyle::GetFontInternal()));
}

TV_BODY(KorvaEngine_GUIStyle_set_font)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_font);
    (void)method;
    // The internal setter goes first: if it raises, m_Font still holds the font from before. The
    // field then gives the style a managed reference to its font, as InternalOnAfterDeserialize
    // does after a load. Null is passed on and stored without a test.
    KorvaEngine_GUIStyle_SetFontInternal(self, value, TV_METHOD(KorvaEngine.GUIStyle::SetFontInternal(KorvaEngine.Font)));
    self->m_Font = value;
}

TV_BODY(KorvaEngine_GUIStyle_get_contentOffset)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_contentOffset);
    (void)method;
    // Vectors cross into the internal calls by reference. The local starts as (0, 0), is filled
    // through its address and is then returned by value; the other vector getters follow the same
    // pattern.
    KorvaEngine_Vector2 value{};
    KorvaEngine_GUIStyle_INTERNAL_get_contentOffset(self, &value,
                                                    TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_get_contentOffset(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_GUIStyle_set_contentOffset)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_contentOffset);
    (void)method;
    KorvaEngine_GUIStyle_INTERNAL_set_contentOffset(self, &value,
                                                    TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_set_contentOffset(KorvaEngine.Vector2&)));
}

// clipOffset and Internal_clipOffset go through the same pair of internal accessors. They are two
// names for one value, so a write through either is what the other reads back.
TV_BODY(KorvaEngine_GUIStyle_get_clipOffset)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_clipOffset);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_GUIStyle_INTERNAL_get_Internal_clipOffset(
        self, &value, TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_get_Internal_clipOffset(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_GUIStyle_set_clipOffset)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_clipOffset);
    (void)method;
    KorvaEngine_GUIStyle_INTERNAL_set_Internal_clipOffset(
        self, &value, TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_set_Internal_clipOffset(KorvaEngine.Vector2&)));
}

TV_BODY(KorvaEngine_GUIStyle_get_Internal_clipOffset)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_Internal_clipOffset);
    (void)method;
    KorvaEngine_Vector2 value{};
    KorvaEngine_GUIStyle_INTERNAL_get_Internal_clipOffset(
        self, &value, TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_get_Internal_clipOffset(KorvaEngine.Vector2&)));
    return value;
}

TV_BODY(KorvaEngine_GUIStyle_set_Internal_clipOffset)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_set_Internal_clipOffset);
    (void)method;
    KorvaEngine_GUIStyle_INTERNAL_set_Internal_clipOffset(
        self, &value, TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_set_Internal_clipOffset(KorvaEngine.Vector2&)));
}

TV_BODY(KorvaEngine_GUIStyle_get_textLineHeight)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_textLineHeight);
    (void)method;
    // The comma expression checks self before its native pointer is read. The internal call takes
    // just that pointer, so without the check a null style would be dereferenced here.
    const float height = KorvaEngine_GUIStyle_Internal_GetLineHeight(
        (GUIStylesCheck(self), self->m_NativePtr), TV_METHOD(KorvaEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)));
    // The native height can have a fraction. It is passed through Mathf::Round, so callers get the
    // rounded value and not the exact one.
    return KorvaEngine_Mathf_Round(height, TV_METHOD(KorvaEngine.Mathf::Round(System.Single)));
}

TV_BODY(KorvaEngine_GUIStyle_get_heightFollowsWidth)
{
    // Tells whether the width given to a style can change its height. All three conditions must
    // hold, and they are tested from left to right, stopping at the first that fails.
    TV_METHOD_INIT(KorvaEngine_GUIStyle_get_heightFollowsWidth);
    (void)method;
    // A fixed height of 0 means that none is set, the same reading as in OuterSize. With a fixed
    // height of 20 the answer is false at once, and word wrap and image position are not asked
    // for.
    return KorvaEngine_GUIStyle_get_fixedHeight(self, TV_METHOD(KorvaEngine.GUIStyle::get_fixedHeight())) == 0.0f &&
           KorvaEngine_GUIStyle_get_wordWrap(self, TV_METHOD(KorvaEngine.GUIStyle::get_wordWrap())) &&
           KorvaEngine_GUIStyle_get_imagePosition(self, TV_METHOD(KorvaEngine.GUIStyle::get_imagePosition())) != 2;
}

// ---- GUIStyle: painting -------------------------------------------------------------

TV_BODY(KorvaEngine_GUIStyle_Paint_Rect_Boolean_Boolean_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_Paint_Rect_Boolean_Boolean_Boolean_Boolean);
    (void)method;
    // With nothing to show, the shared none content stands in, so the GUIContent overload remains
    // the one place where the draw arguments are put together.
    KorvaEngine_GUIStyle_Paint_Rect_GUIContent_Boolean_Boolean_Boolean_Boolean(
        self, position, KorvaEngine_GUIContent_get_none(TV_METHOD(KorvaEngine.GUIContent::get_none())), isHover, isActive, on,
        hasKeyboardFocus,
        TV_METHOD(KorvaEngine.GUIStyle::Paint(KorvaEngine.Rect, KorvaEngine.GUIContent, System.Boolean, System.Boolean, System.Boolean,
                                              System.Boolean)));
}

// Wraps the text in the shared scratch content, which saves an allocation per call. The content is
// passed straight to the GUIContent overload, before another Scratch call with a string could
// replace the text.
TV_BODY(KorvaEngine_GUIStyle_Paint_Rect_String_Boolean_Boolean_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_Paint_Rect_String_Boolean_Boolean_Boolean_Boolean);
    (void)method;
    KorvaEngine_GUIStyle_Paint_Rect_GUIContent_Boolean_Boolean_Boolean_Boolean(
        self, position, KorvaEngine_GUIContent_Scratch_String(text, TV_METHOD(KorvaEngine.GUIContent::Scratch(System.String))), isHover,
        isActive, on, hasKeyboardFocus,
        TV_METHOD(KorvaEngine.GUIStyle::Paint(KorvaEngine.Rect, KorvaEngine.GUIContent, System.Boolean, System.Boolean, System.Boolean,
                                              System.Boolean)));
}

// Same route as the string overload, but through the separate scratch object for images, so
// painting a texture leaves the scratch text alone.
TV_BODY(KorvaEngine_GUIStyle_Paint_Rect_Texture_Boolean_Boolean_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_Paint_Rect_Texture_Boolean_Boolean_Boolean_Boolean);
    (void)method;
    KorvaEngine_GUIStyle_Paint_Rect_GUIContent_Boolean_Boolean_Boolean_Boolean(
        self, position, KorvaEngine_GUIContent_Scratch_Texture(image, TV_METHOD(KorvaEngine.GUIContent::Scratch(KorvaEngine.Texture))),
        isHover, isActive, on, hasKeyboardFocus,
        TV_METHOD(KorvaEngine.GUIStyle::Paint(KorvaEngine.Rect, KorvaEngine.GUIContent, System.Boolean, System.Boolean, System.Boolean,
                                              System.Boolean)));
}

// All four Paint overloads end here. The style and its flags travel in one record whose target
// field names the style, which is why Internal_Draw gets the content and the record but no style
// argument.
TV_BODY(KorvaEngine_GUIStyle_Paint_Rect_GUIContent_Boolean_Boolean_Boolean_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_Paint_Rect_GUIContent_Boolean_Boolean_Boolean_Boolean);
    (void)method;
    // Must precede the read of m_NativePtr two statements down.
    GUIStylesCheck(self);
    // The empty braces set the whole record to zero, so a field that is not assigned below holds 0
    // and not stack garbage.
    KorvaEngine_Internal_DrawArguments arguments{};
    arguments.target = self->m_NativePtr;
    arguments.position = position;
    arguments.hovered = GUIStylesFlag(isHover);
    arguments.pressed = GUIStylesFlag(isActive);
    arguments.toggled = GUIStylesFlag(on);
    arguments.keyboardFocused = GUIStylesFlag(hasKeyboardFocus);
    KorvaEngine_GUIStyle_Internal_Draw(
        content, &arguments, TV_METHOD(KorvaEngine.GUIStyle::Internal_Draw(KorvaEngine.GUIContent, KorvaEngine.Internal_DrawArguments&)));
}

// Short form that paints with the on flag false; everything else, including the handling of null
// content, is left to the longer overload.
TV_BODY(KorvaEngine_GUIStyle_PaintForControl_Rect_GUIContent_Int32)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_PaintForControl_Rect_GUIContent_Int32);
    (void)method;
    KorvaEngine_GUIStyle_PaintForControl_Rect_GUIContent_Int32_Boolean(
        self, position, content, controlID, false,
        TV_METHOD(KorvaEngine.GUIStyle::PaintForControl(KorvaEngine.Rect, KorvaEngine.GUIContent, System.Int32, System.Boolean)));
}

TV_BODY(KorvaEngine_GUIStyle_PaintForControl_Rect_GUIContent_Int32_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_PaintForControl_Rect_GUIContent_Int32_Boolean);
    (void)method;
    // Null content is reported in the log and painting is skipped, with no exception. The test
    // comes before the check of self, so a null style with null content also ends in the log
    // entry.
    if (content == nullptr)
    {
        KorvaEngine_DebugLog_LogError_Object(reinterpret_cast<System_Object*>(TV_STR("A GUI style was asked to paint a null content.")),
                                             TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
        return;
    }
    // Takes the control's id and leaves hover, press and focus out of the call, whereas Paint
    // receives each of these flags from its caller.
    KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_Draw2(
        (GUIStylesCheck(self), self->m_NativePtr), &position, content, controlID, on,
        TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr, KorvaEngine.Rect&, KorvaEngine.GUIContent, System.Int32,
                                                                     System.Boolean)));
}

// Paints only the text cursor, with the colour and blinking taken from the current skin's settings
// and not from the style.
TV_BODY(KorvaEngine_GUIStyle_PaintCursor)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_PaintCursor);
    (void)method;
    (void)controlID;
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    // Without a current event there is no type to test, so the call raises instead of painting.
    GUIStylesCheck(current);
    // Any other event type leaves here, before the skin, the clock or the style is touched. A skin
    // without settings therefore causes an exception only for events of type 7.
    if (KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type())) != 7)
        return;
    KorvaEngine_Color cursorColor =
        KorvaEngine_GUIStyle_CursorColorOf(KorvaEngine_GUIStyle_CurrentSettings(TV_METHOD(KorvaEngine.GUIStyle::CurrentSettings())),
                                           TV_METHOD(KorvaEngine.GUIStyle::CursorColorOf(KorvaEngine.GUISettings)));
    // Runs in the hidden half of the blink too; cursorColor is then fully transparent, so the
    // blinking needs no branch here.
    KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_DrawCursor(
        (GUIStylesCheck(self), self->m_NativePtr), &position, content, character, &cursorColor,
        TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_CALL_Internal_DrawCursor(System.IntPtr, KorvaEngine.Rect&, KorvaEngine.GUIContent,
                                                                          System.Int32, KorvaEngine.Color&)));
}

// Short form for an ordinary selection: the last argument false becomes asComposition = 0 in the
// record.
TV_BODY(KorvaEngine_GUIStyle_PaintTextSelection_Rect_GUIContent_Int32_Int32_Int32)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_PaintTextSelection_Rect_GUIContent_Int32_Int32_Int32);
    (void)method;
    KorvaEngine_GUIStyle_PaintTextSelection_Rect_GUIContent_Int32_Int32_Int32_Boolean(
        self, position, content, controlID, firstSelectedCharacter, lastSelectedCharacter, false,
        TV_METHOD(KorvaEngine.GUIStyle::PaintTextSelection(KorvaEngine.Rect, KorvaEngine.GUIContent, System.Int32, System.Int32,
                                                           System.Int32, System.Boolean)));
}

// Left and top edges hover, right and bottom ones do not.
TV_BODY(KorvaEngine_GUIStyle_PaintTextSelection_Rect_GUIContent_Int32_Int32_Int32_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_PaintTextSelection_Rect_GUIContent_Int32_Int32_Int32_Boolean);
    (void)method;
    // Settings are fetched once, checked by CurrentSettings, and used for both the cursor and the
    // selection colour, so the two come from the same skin.
    KorvaEngine_GUISettings* settings = KorvaEngine_GUIStyle_CurrentSettings(TV_METHOD(KorvaEngine.GUIStyle::CurrentSettings()));
    KorvaEngine_Internal_DrawWithTextSelectionArguments arguments{};
    arguments.cursorColor =
        KorvaEngine_GUIStyle_CursorColorOf(settings, TV_METHOD(KorvaEngine.GUIStyle::CursorColorOf(KorvaEngine.GUISettings)));
    arguments.selectionColor =
        KorvaEngine_GUISettings_get_selectionColor(settings, TV_METHOD(KorvaEngine.GUISettings::get_selectionColor()));
    // Supplies the mouse position for the hover test. Unlike PaintCursor, this method does not
    // look at the event's type, so the caller decides on which events it paints.
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    GUIStylesCheck(current);
    const KorvaEngine_Vector2 mouse = KorvaEngine_Event_get_mousePosition(current, TV_METHOD(KorvaEngine.Event::get_mousePosition()));
    // With m_XMin 10 and m_Width 100, x = 10 hovers and x = 110 does not. Two rects that share an
    // edge are thus never hovered together, and a rect of zero width or height is never hovered.
    const bool hovered = mouse.x >= position.m_XMin && mouse.x < position.m_XMin + position.m_Width && mouse.y >= position.m_YMin &&
                         mouse.y < position.m_YMin + position.m_Height;
    // Depends only on which control is hot, not on the mouse position, so a drag that leaves the
    // rect still paints as pressed.
    const bool pressed = controlID == KorvaEngine_GUIUtility_get_hotControl(TV_METHOD(KorvaEngine.GUIUtility::get_hotControl()));
    // Holding the keyboard is not enough: the static drawsKeyboardFocus must be true as well. It
    // is read only when the id matches, because && stops at the first false operand.
    const bool focused =
        controlID == KorvaEngine_GUIUtility_get_keyboardControl(TV_METHOD(KorvaEngine.GUIUtility::get_keyboardControl())) &&
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIStyle_StaticFields>(TV_CLASS(KorvaEngine.GUIStyle))->drawsKeyboardFocus;
    // The style is checked only at this point, after the settings and the event have been read. A
    // null style still raises before the draw call.
    arguments.target = (GUIStylesCheck(self), self->m_NativePtr);
    arguments.position = position;
    // The bounds are passed on just as the caller gave them; they are neither sorted nor limited
    // to the length of the text here.
    arguments.selectionStart = firstSelectedCharacter;
    arguments.selectionEnd = lastSelectedCharacter;
    arguments.hovered = GUIStylesFlag(hovered);
    arguments.pressed = GUIStylesFlag(pressed);
    // This method has no parameter for the on state, so a text selection is painted as not
    // toggled.
    arguments.toggled = 0;
    arguments.keyboardFocused = GUIStylesFlag(focused);
    arguments.asComposition = GUIStylesFlag(drawSelectionAsComposition);
    KorvaEngine_GUIStyle_Internal_DrawWithTextSelection(content, &arguments,
                                                        TV_METHOD(KorvaEngine.GUIStyle::Internal_DrawWithTextSelection(
                                                            KorvaEngine.GUIContent, KorvaEngine.Internal_DrawWithTextSelectionArguments&)));
}

TV_BODY(KorvaEngine_GUIStyle_RequestTooltip)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_RequestTooltip);
    (void)method;
    // Passes the style object itself, not its native pointer as the painting calls do. The
    // rectangle goes by reference.
    KorvaEngine_GUIStyle_INTERNAL_CALL_SetMouseTooltip(
        self, tooltip, &screenRect,
        TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_CALL_SetMouseTooltip(KorvaEngine.GUIStyle, System.String, KorvaEngine.Rect&)));
}

// ---- GUIStyle: measuring ------------------------------------------------------------

TV_BODY(KorvaEngine_GUIStyle_MeasureContent)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_MeasureContent);
    (void)method;
    // Result buffer for the internal call, zero to begin with. The measuring methods check self in
    // the argument list, so a null style raises before anything is measured.
    KorvaEngine_Vector2 size{};
    KorvaEngine_GUIStyle_Internal_CalcSize(
        (GUIStylesCheck(self), self->m_NativePtr), content, &size,
        TV_METHOD(KorvaEngine.GUIStyle::Internal_CalcSize(System.IntPtr, KorvaEngine.GUIContent, KorvaEngine.Vector2&)));
    return size;
}

TV_BODY(KorvaEngine_GUIStyle_MeasureContentWithin)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_MeasureContentWithin);
    (void)method;
    KorvaEngine_Vector2 size{};
    // Both vectors have the same type and are passed by address, so the compiler would not notice
    // if they were swapped: the limits come first, the result second.
    KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_CalcSizeWithConstraints(
        (GUIStylesCheck(self), self->m_NativePtr), content, &constraints, &size,
        TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_CALL_Internal_CalcSizeWithConstraints(System.IntPtr, KorvaEngine.GUIContent,
                                                                                       KorvaEngine.Vector2&, KorvaEngine.Vector2&)));
    return size;
}

// Returns the height for a given width directly, so no result buffer is needed. It matters mainly
// for styles where heightFollowsWidth is true.
TV_BODY(KorvaEngine_GUIStyle_MeasureContentHeight)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_MeasureContentHeight);
    (void)method;
    return KorvaEngine_GUIStyle_Internal_CalcHeight(
        (GUIStylesCheck(self), self->m_NativePtr), content, width,
        TV_METHOD(KorvaEngine.GUIStyle::Internal_CalcHeight(System.IntPtr, KorvaEngine.GUIContent, System.Single)));
}

// Both results are set to 0 before self is checked. If the style is null, the exception therefore
// leaves the caller's variables at 0 and not at their old values. The two pointers themselves must
// be valid, as they are written without a test.
TV_BODY(KorvaEngine_GUIStyle_MeasureContentWidthRange)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_MeasureContentWidthRange);
    (void)method;
    *minWidth = 0.0f;
    *maxWidth = 0.0f;
    KorvaEngine_GUIStyle_Internal_CalcMinMaxWidth(
        (GUIStylesCheck(self), self->m_NativePtr), content, minWidth, maxWidth,
        TV_METHOD(KorvaEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr, KorvaEngine.GUIContent, System.Single&, System.Single&)));
}

// Translates a character index into a point within the painted rect. CursorIndexForPoint goes the
// other way, so a caller should pass both the same rect and content to get matching answers.
TV_BODY(KorvaEngine_GUIStyle_CursorPointForIndex)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_CursorPointForIndex);
    (void)method;
    KorvaEngine_Vector2 point{};
    KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition(
        (GUIStylesCheck(self), self->m_NativePtr), &position, content, cursorStringIndex, &point,
        TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(
            System.IntPtr, KorvaEngine.Rect&, KorvaEngine.GUIContent, System.Int32, KorvaEngine.Vector2&)));
    return point;
}

// Inverse of CursorPointForIndex: takes a point and returns the character index, with the rect and
// the point both handed over by reference.
TV_BODY(KorvaEngine_GUIStyle_CursorIndexForPoint)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_CursorIndexForPoint);
    (void)method;
    return KorvaEngine_GUIStyle_INTERNAL_CALL_Internal_GetCursorStringIndex(
        (GUIStylesCheck(self), self->m_NativePtr), &position, content, &cursorPixelPosition,
        TV_METHOD(KorvaEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorStringIndex(System.IntPtr, KorvaEngine.Rect&,
                                                                                    KorvaEngine.GUIContent, KorvaEngine.Vector2&)));
}

// Works on a bare string, not on a GUIContent, so neither an image nor the scratch content plays a
// part in the count.
TV_BODY(KorvaEngine_GUIStyle_CharactersFittingWidth)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_CharactersFittingWidth);
    (void)method;
    return KorvaEngine_GUIStyle_Internal_GetNumCharactersThatFitWithinWidth(
        (GUIStylesCheck(self), self->m_NativePtr), text, width,
        TV_METHOD(KorvaEngine.GUIStyle::Internal_GetNumCharactersThatFitWithinWidth(System.IntPtr, System.String, System.Single)));
}

// Computes the full size of an element from the size of its content. Each axis is decided on its
// own, so a style can have a fixed width and still take its height from the content.
TV_BODY(KorvaEngine_GUIStyle_OuterSize)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_OuterSize);
    (void)method;
    // Read even when both sides are fixed. The first read creates the padding wrapper through
    // OffsetAt, which also raises if self is null.
    KorvaEngine_RectOffset* padding = KorvaEngine_GUIStyle_get_padding(self, TV_METHOD(KorvaEngine.GUIStyle::get_padding()));
    const float fixedWidth = KorvaEngine_GUIStyle_get_fixedWidth(self, TV_METHOD(KorvaEngine.GUIStyle::get_fixedWidth()));
    const float fixedHeight = KorvaEngine_GUIStyle_get_fixedHeight(self, TV_METHOD(KorvaEngine.GUIStyle::get_fixedHeight()));
    KorvaEngine_Vector2 size{};
    // A fixed width replaces the whole sum, padding included; only exactly 0 means that none is
    // set. Otherwise the sum is rounded up so the content is not cut off: content 50.2 with 4 left
    // and 4 right gives 58.2, hence 59, while a fixed width of 80 gives 80.
    size.x =
        fixedWidth != 0.0f
            ? fixedWidth
            : std::ceil(contentSize.x + float(KorvaEngine_RectOffset_get_left(padding, TV_METHOD(KorvaEngine.RectOffset::get_left()))) +
                        float(KorvaEngine_RectOffset_get_right(padding, TV_METHOD(KorvaEngine.RectOffset::get_right()))));
    // Same rule with top and bottom. A sum that is already whole stays as it is: content 18 with 3
    // and 3 gives 24.
    size.y = fixedHeight != 0.0f
                 ? fixedHeight
                 : std::ceil(contentSize.y + float(KorvaEngine_RectOffset_get_top(padding, TV_METHOD(KorvaEngine.RectOffset::get_top()))) +
                             float(KorvaEngine_RectOffset_get_bottom(padding, TV_METHOD(KorvaEngine.RectOffset::get_bottom()))));
    return size;
}

// Resolves a style name against the active skin. The name goes to StyleByName unchanged, so what
// an unknown name yields is decided there.
TV_BODY(KorvaEngine_GUIStyle_FromName)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_FromName);
    (void)method;
    // Reads the skin's static field directly, not through GUI::get_currentSkin as CurrentSettings
    // does, and so can treat a null skin as a case of its own.
    KorvaEngine_GUISkin* active = tarvic::codegen::StaticFieldsOf<KorvaEngine_GUISkin_StaticFields>(TV_CLASS(KorvaEngine.GUISkin))->current;
    if (active == nullptr)
    {
        KorvaEngine_DebugLog_LogError_Object(
            reinterpret_cast<System_Object*>(TV_STR("A GUI style was asked for by name with no skin active.")),
            TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
        // With no skin to search, the caller gets the skin class's error style after the log
        // entry. The lookup itself does not raise for this case.
        return KorvaEngine_GUISkin_get_error(TV_METHOD(KorvaEngine.GUISkin::get_error()));
    }
    return KorvaEngine_GUISkin_StyleByName(active, str, TV_METHOD(KorvaEngine.GUISkin::StyleByName(System.String)));
}

TV_BODY(KorvaEngine_GUIStyle_ToString)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyle_ToString);
    (void)method;
    // The formatter takes its arguments as an object array. There is one placeholder, {0}, so one
    // element is enough: a style named box gives GUIStyle 'box'.
    TarvicArray* arguments = tarvic::vm::Array::New(TV_CLASS(System.Object), 1);
    *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(arguments, sizeof(void*), 0)) =
        reinterpret_cast<System_Object*>(KorvaEngine_GUIStyle_get_name(self, TV_METHOD(KorvaEngine.GUIStyle::get_name())));
    return KorvaEngine_StringFormatting_Format(TV_STR("GUIStyle '{0}'"), arguments,
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

// ---- GUIStyleState -------------------------------------------------------------------

TV_BODY(KorvaEngine_GUIStyleState_ctor_0)
{
    // Creates a state that belongs to no style. This body sets no m_SourceStyle, and a state
    // without one is what Finalize hands to Cleanup.
    TV_METHOD_INIT(KorvaEngine_GUIStyleState_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    KorvaEngine_GUIStyleState_Init(self, TV_METHOD(KorvaEngine.GUIStyleState::Init()));
}

// Creates a state that is a view into an existing style. It calls no Init, because the record at
// the given address belongs to the style.
TV_BODY(KorvaEngine_GUIStyleState_ctor_GUIStyle_IntPtr)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyleState_ctor_GUIStyle_IntPtr);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // This reference has two uses. It keeps the style reachable for the garbage collector as long
    // as the state is, so the address below does not outlive its owner, and its being set tells
    // Finalize to leave the record alone.
    self->m_SourceStyle = sourceStyle;
    self->m_NativePtr = source;
}

// Builds the wrapper that StateAt caches. Use it for ordinary access; the loading path has its own
// version below.
TV_BODY(KorvaEngine_GUIStyleState_FromStyle)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyleState_FromStyle);
    (void)method;
    auto* state = GUIStylesNew<KorvaEngine_GUIStyleState>(TV_CLASS(KorvaEngine.GUIStyleState));
    KorvaEngine_GUIStyleState_ctor_GUIStyle_IntPtr(state, style, source,
                                                   TV_METHOD(KorvaEngine.GUIStyleState::.ctor(KorvaEngine.GUIStyle, System.IntPtr)));
    // Has to follow the constructor, since the background is read through the new state, which has
    // its native pointer only from then on. The field then holds a managed reference to that
    // background.
    state->m_Background =
        KorvaEngine_GUIStyleState_GetBackgroundInternal(state, TV_METHOD(KorvaEngine.GUIStyleState::GetBackgroundInternal()));
    return state;
}

// Differs from FromStyle in one call: the background comes from the deserialization form of the
// read. InternalOnAfterDeserialize relies on this, as it may run off the main thread.
TV_BODY(KorvaEngine_GUIStyleState_FromStyleAfterLoad)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyleState_FromStyleAfterLoad);
    (void)method;
    auto* state = GUIStylesNew<KorvaEngine_GUIStyleState>(TV_CLASS(KorvaEngine.GUIStyleState));
    KorvaEngine_GUIStyleState_ctor_GUIStyle_IntPtr(state, style, source,
                                                   TV_METHOD(KorvaEngine.GUIStyleState::.ctor(KorvaEngine.GUIStyle, System.IntPtr)));
    state->m_Background = KorvaEngine_GUIStyleState_GetBackgroundInternalFromDeserialization(
        state, TV_METHOD(KorvaEngine.GUIStyleState::GetBackgroundInternalFromDeserialization()));
    return state;
}

TV_BODY(KorvaEngine_GUIStyleState_set_textColor)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyleState_set_textColor);
    (void)method;
    // The colour crosses by reference and goes directly to the native record; no managed copy is
    // kept in the state by this setter.
    KorvaEngine_GUIStyleState_INTERNAL_set_textColor(self, &value,
                                                     TV_METHOD(KorvaEngine.GUIStyleState::INTERNAL_set_textColor(KorvaEngine.Color&)));
}

// A state of a style points into the style's record and frees nothing.
TV_BODY(KorvaEngine_GUIStyleState_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_GUIStyleState_Finalize);
    (void)method;
    const TarvicMethodInfo* baseFinalize = TV_METHOD(System.Object::Finalize());
    try
    {
        // Only a state with no source style has a record of its own to clean up. Cleaning up a
        // view as well would release memory that its style still uses.
        if (self->m_SourceStyle == nullptr)
            KorvaEngine_GUIStyleState_Cleanup(self, TV_METHOD(KorvaEngine.GUIStyleState::Cleanup()));
    }
    catch (...)
    {
        // Same pattern as the style's finaliser: this call and the one after the handler lie on
        // separate paths, so the base finaliser runs once whether Cleanup raises or not.
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), baseFinalize);
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), baseFinalize);
}

// ---- RectOffset of a style ------------------------------------------------------------

TV_BODY(KorvaEngine_RectOffset_ctor_GUIStyle_IntPtr)
{
    // Used by OffsetAt to make an offset that views the style's own record. As with the state,
    // nothing is allocated on the native side here.
    TV_METHOD_INIT(KorvaEngine_RectOffset_ctor_GUIStyle_IntPtr);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    // Keeps the style reachable while the offset is in use, so that code holding only the padding,
    // for example, does not lose the record that m_NativePtr points to.
    self->m_SourceStyle = sourceStyle;
    self->m_NativePtr = source;
}

// ---- GUIContent ------------------------------------------------------------------------

TV_BODY(KorvaEngine_GUIContent_cctor)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_cctor);
    (void)method;
    auto* statics =
        static_cast<KorvaEngine_GUIContent_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.GUIContent)));
    // Four separate objects are needed: the Scratch methods overwrite theirs on each call, which
    // must not change s_None or the scratch object of the other kind.
    KorvaEngine_GUIContent** slots[] = {&statics->s_Text, &statics->s_Image, &statics->s_TextImage, &statics->s_None};
    for (KorvaEngine_GUIContent** slot : slots)
    {
        auto* content = GUIStylesNew<KorvaEngine_GUIContent>(TV_CLASS(KorvaEngine.GUIContent));
        // The object enters its slot only after construction. Once the loop is done all four
        // statics are set, which is why get_none and the Scratch methods use them without a null
        // test.
        KorvaEngine_GUIContent_ctor_0(content, TV_METHOD(KorvaEngine.GUIContent::.ctor()));
        *slot = content;
    }
}

TV_BODY(KorvaEngine_GUIContent_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_Text = TV_STR("");
    self->m_Image = nullptr;
    self->m_TooltipText = TV_STR("");
}

// Leaves the image null and stores the text just as given, null included.
TV_BODY(KorvaEngine_GUIContent_ctor_String)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_ctor_String);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_Text = text;
    self->m_Image = nullptr;
    self->m_TooltipText = TV_STR("");
}

TV_BODY(KorvaEngine_GUIContent_ctor_String_Texture_String)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_ctor_String_Texture_String);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_Text = text;
    self->m_Image = image;
    self->m_TooltipText = tooltip;
}

// Contents are plain managed data: this setter and the two after it store the reference and make
// no internal call, unlike the setters of a style.
TV_BODY(KorvaEngine_GUIContent_set_text)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_set_text);
    (void)method;
    self->m_Text = value;
}

TV_BODY(KorvaEngine_GUIContent_set_image)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_set_image);
    (void)method;
    self->m_Image = value;
}

TV_BODY(KorvaEngine_GUIContent_set_tooltip)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_set_tooltip);
    (void)method;
    self->m_TooltipText = value;
}

// Returns the same object each time. It must be treated as read-only, because a change through the
// setters would show up in every later use, including the Paint overload without content.
TV_BODY(KorvaEngine_GUIContent_get_none)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_get_none);
    (void)method;
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIContent_StaticFields>(TV_CLASS(KorvaEngine.GUIContent))->s_None;
}

// Fills and returns one shared object instead of allocating. Use the result at once and do not
// keep it: after Scratch("A") and then Scratch("B") both results are the same object, and it reads
// B.
TV_BODY(KorvaEngine_GUIContent_Scratch_String)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_Scratch_String);
    (void)method;
    KorvaEngine_GUIContent* scratch =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIContent_StaticFields>(TV_CLASS(KorvaEngine.GUIContent))->s_Text;
    scratch->m_Text = text;
    // Resets the tooltip as well, so that one set through an earlier result does not turn up with
    // the new text.
    scratch->m_TooltipText = TV_STR("");
    return scratch;
}

// Image counterpart with its own shared object, so a text scratch and an image scratch can be in
// use at the same time, but not two images.
TV_BODY(KorvaEngine_GUIContent_Scratch_Texture)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_Scratch_Texture);
    (void)method;
    KorvaEngine_GUIContent* scratch =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIContent_StaticFields>(TV_CLASS(KorvaEngine.GUIContent))->s_Image;
    scratch->m_Image = image;
    scratch->m_TooltipText = TV_STR("");
    return scratch;
}

// Drops the references held by the scratch objects, so the statics no longer keep the last string
// or texture from being collected. The objects themselves stay in place for the next Scratch call,
// and s_None is left untouched.
TV_BODY(KorvaEngine_GUIContent_ReleaseScratch)
{
    TV_METHOD_INIT(KorvaEngine_GUIContent_ReleaseScratch);
    (void)method;
    KorvaEngine_GUIContent_StaticFields* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUIContent_StaticFields>(TV_CLASS(KorvaEngine.GUIContent));
    // Null is acceptable here because Scratch_String sets the text again before it returns the
    // object. A result kept from an earlier call, however, loses its text at this point.
    statics->s_Text->m_Text = nullptr;
    statics->s_Text->m_TooltipText = TV_STR("");
    statics->s_Image->m_Image = nullptr;
    statics->s_Image->m_TooltipText = TV_STR("");
    statics->s_TextImage->m_Text = nullptr;
    statics->s_TextImage->m_Image = nullptr;
}
