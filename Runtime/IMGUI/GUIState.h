#pragma once

#include <cstdint>

#include "Runtime/Services/IMGUI.h"

struct InputEvent;
class UTF16String;

// The immediate-mode GUI's per-display states (eight), the one shared record
// and the GUI display stack: the display of each dispatched event that is
// still running, so nested dispatch finds its own state. Main thread.

constexpr int32_t kGUIDisplayStateCount = 8;
constexpr int32_t kGUIDisplayStackSize = 128;

// The table entry; null outside 0 to 7 or before the module starts.
GUIState* GetGUIState(int32_t displayIndex);
// The state of the display on top of the stack; display 0's when empty.
GUIState* GetCurrentGUIState();
// The display on top of the stack, 0 when empty.
int32_t GetCurrentGUIDisplay();
// False, logging "GUI display stack overflow", when 128 entries are in use.
bool PushGUIDisplay(int32_t displayIndex);
void PopGUIDisplay();
int32_t GetGUIDisplayStackDepth();

GUISharedState& GetGUISharedState();
void CreateGUIState(int32_t displayIndex);
void DestroyGUIState(int32_t displayIndex);
// Frees the shared record once every state is gone.
void DestroyGUISharedState();

namespace guistate
{
// Around each GUI call of an owner: colours white, enabled, unchanged, depth 1,
// the owner reset, one more nesting level; and back.
void BeginEvent(GUIState& state, GUIOwnerState& owner);
void EndEvent(GUIState& state);
void ClearEventStrings(GUIState& state);
// A different event becomes current, unowned; the owned one is freed first.
void SetCurrentEvent(GUIState& state, InputEvent& event);
void SetMouseTooltipText(GUIState& state, const UTF16String& text);
void SetKeyboardTooltipText(GUIState& state, const UTF16String& text);
} // namespace guistate

// The type managed GUI code sees: 11 for a mouse-positioned event outside the
// clip, and for everything but 7, 8 and 12 while the GUI is disabled.
int32_t GetEventTypeForGUI(const GUIState& state, const InputEvent& event);
// The real time of the display's last mouse-down, mouse-up or key-down.
float GetLastInputTime(int32_t displayIndex);
void SetLastInputTime(int32_t displayIndex, float time);
