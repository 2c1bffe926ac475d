/*
 * Owns the table of per-display GUI states, the record they share and the stack that says which
 * display is being served. CreateGUIState gives a state its own event, which SetCurrentEvent later
 * swaps for a borrowed one; ownsEvent records which of the two must be freed. BeginEvent and
 * EndEvent bracket each GUI call and have to be paired, since they count the nesting depth and
 * attach and detach the owner. States hold a plain pointer to the shared record, so they must be
 * destroyed before it.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/UTF16String.h"

namespace
{
GUIState* s_GUIStates[kGUIDisplayStateCount] = {};
GUISharedState* s_GUISharedState = nullptr;
int32_t s_GUIDisplayStack[kGUIDisplayStackSize] = {};
// Index of the top entry; -1 means the stack is empty.
int32_t s_GUIDisplayTop = -1;
float s_GUILastInputTime[kGUIDisplayStateCount] = {};

// The slot owns its own copy of the text. The old string is freed before the copy is made, so text
// must not be the slot's current string.
void ReplaceTooltip(UTF16String*& slot, const UTF16String* text)
{
    if (slot != nullptr)
        KORVA_DELETE(slot, MemLabel::EditorGui);
    slot = text != nullptr ? KORVA_NEW(UTF16String, MemLabel::EditorGui, *text, MemLabel::UTF16String) : nullptr;
}
} // namespace

GUIState* GetGUIState(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kGUIDisplayStateCount)
        return nullptr;
    return s_GUIStates[displayIndex];
}

GUIState* GetCurrentGUIState()
{
    return GetGUIState(GetCurrentGUIDisplay());
}

int32_t GetCurrentGUIDisplay()
{
    return s_GUIDisplayTop >= 0 ? s_GUIDisplayStack[s_GUIDisplayTop] : 0;
}

bool PushGUIDisplay(int32_t displayIndex)
{
    if (s_GUIDisplayTop + 1 >= kGUIDisplayStackSize)
    {
        ErrorString("GUI display stack overflow");
        return false;
    }
    // The index is not checked here; one outside the table makes GetCurrentGUIState return null.
    s_GUIDisplayStack[++s_GUIDisplayTop] = displayIndex;
    return true;
}

void PopGUIDisplay()
{
    if (s_GUIDisplayTop >= 0)
        --s_GUIDisplayTop;
}

int32_t GetGUIDisplayStackDepth()
{
    return s_GUIDisplayTop + 1;
}

// Made on first use, and made afresh if asked for after DestroyGUISharedState.
GUISharedState& GetGUISharedState()
{
    if (s_GUISharedState == nullptr)
        s_GUISharedState = KORVA_NEW(GUISharedState, MemLabel::EditorGui);
    return *s_GUISharedState;
}

void CreateGUIState(int32_t displayIndex)
{
    // An existing state is left untouched, so creating the same display twice neither leaks nor
    // resets it.
    if (displayIndex < 0 || displayIndex >= kGUIDisplayStateCount || s_GUIStates[displayIndex] != nullptr)
        return;
    GUIState* state = KORVA_NEW(GUIState, MemLabel::EditorGui);
    state->shared = &GetGUISharedState();
    state->event = KORVA_NEW(InputEvent, MemLabel::EditorGui, displayIndex);
    state->ownsEvent = true;
    s_GUIStates[displayIndex] = state;
}

void DestroyGUIState(int32_t displayIndex)
{
    GUIState* state = GetGUIState(displayIndex);
    if (state == nullptr)
        return;
    // A borrowed event belongs to whoever passed it to SetCurrentEvent and must not be freed here.
    if (state->ownsEvent && state->event != nullptr)
        KORVA_DELETE(state->event, MemLabel::EditorGui);
    if (state->windows != nullptr)
        KORVA_DELETE(state->windows, MemLabel::EditorGui);
    guistate::ClearEventStrings(*state);
    KORVA_DELETE(state, MemLabel::EditorGui);
    s_GUIStates[displayIndex] = nullptr;
    s_GUILastInputTime[displayIndex] = 0.0f;
}

void DestroyGUISharedState()
{
    if (s_GUISharedState != nullptr)
        KORVA_DELETE(s_GUISharedState, MemLabel::EditorGui);
    s_GUISharedState = nullptr;
    s_GUIDisplayTop = -1;
}

namespace guistate
{
void BeginEvent(GUIState& state, GUIOwnerState& owner)
{
    // The owner is only borrowed for the length of the call; EndEvent drops the pointer.
    state.ownerState = &owner;
    state.color = state.backgroundColor = state.contentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    state.enabled = 1;
    state.changed = 0;
    state.depth = 1;
    owner.Reset();
    ++state.guiNestingDepth;
}

void EndEvent(GUIState& state)
{
    // The tooltips last only until here, so anything showing them has to read them before the call
    // ends.
    ClearEventStrings(state);
    state.ownerState = nullptr;
    --state.guiNestingDepth;
}

void ClearEventStrings(GUIState& state)
{
    ReplaceTooltip(state.mouseTooltip, nullptr);
    ReplaceTooltip(state.keyboardTooltip, nullptr);
}

void SetCurrentEvent(GUIState& state, InputEvent& event)
{
    // Installing the event already in place must change nothing: going on would free an owned
    // event and then keep pointing at it.
    if (state.event == &event)
        return;
    if (state.ownsEvent && state.event != nullptr)
        KORVA_DELETE(state.event, MemLabel::EditorGui);
    state.event = &event;
    state.ownsEvent = false;
}

void SetMouseTooltipText(GUIState& state, const UTF16String& text)
{
    ReplaceTooltip(state.mouseTooltip, &text);
}

void SetKeyboardTooltipText(GUIState& state, const UTF16String& text)
{
    ReplaceTooltip(state.keyboardTooltip, &text);
}
} // namespace guistate

int32_t GetEventTypeForGUI(const GUIState& state, const InputEvent& event)
{
    const int32_t t = event.type;
    if (state.enabled != 0)
    {
        // guiclip::UpdateMouse sets mouseInside. An enabled GUI with the mouse outside the clip
        // turns type 0 into kIgnore but lets type 4 through; a disabled GUI turns both into
        // kIgnore.
        const bool positioned = t == 0 || t == 1 || t == 9 || t == 10 || t == 16;
        if (state.clip.mouseInside != 0 || t > 16 || !positioned)
            return t;
        return InputEvent::kIgnore;
    }
    if (t == 7 || t == 8 || t == InputEvent::kUsed)
        return t;
    return InputEvent::kIgnore;
}

float GetLastInputTime(int32_t displayIndex)
{
    return displayIndex >= 0 && displayIndex < kGUIDisplayStateCount ? s_GUILastInputTime[displayIndex] : 0.0f;
}

void SetLastInputTime(int32_t displayIndex, float time)
{
    if (displayIndex >= 0 && displayIndex < kGUIDisplayStateCount)
        s_GUILastInputTime[displayIndex] = time;
}
