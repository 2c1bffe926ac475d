#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Objects/ScriptingBridge.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Services/IMGUI.h"

// Immediate-mode GUI windows: rectangles with their own managed GUI function
// that float over the behaviours' GUI of a display. The managed declaration
// fills the records each layout pass; this side hands events to the window
// they concern, focuses and fronts a clicked one, drops undeclared ones and
// lays out and paints them back to front. Main thread.
struct GUIWindow
{
    GUIWindow() = default;
    ~GUIWindow();
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;

    // Frees the three managed references.
    void ReleaseReferences();

    int32_t id = 0;
    GUIOwnerState ownerState;
    Rectf rect;
    // Lower is in front; renumbered by every sort, -1 for a window just
    // brought to the front.
    int32_t depth = 0;
    GUIContent title;
    bool declared = false;
    bool moved = false;
    uint8_t option = 0;
    // GC handles (0 = none) of the window function, skin and style.
    ScriptingGCHandle function = 0;
    ScriptingGCHandle skin = 0;
    ScriptingGCHandle style = 0;
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf backgroundColor{1.0f, 1.0f, 1.0f, 1.0f};
    ColorRGBAf contentColor{1.0f, 1.0f, 1.0f, 1.0f};
    Matrix4x4f matrix = Matrix4x4f::identity;
    bool enabled = true;
    // The style's native record when the style object has none reachable
    // here (tests and the declaration fill it).
    GUIStyleRecord* styleRecord = nullptr;
};

class GUIWindowList
{
public:
    GUIWindowList() = default;
    ~GUIWindowList();
    GUIWindowList(const GUIWindowList&) = delete;
    GUIWindowList& operator=(const GUIWindowList&) = delete;

    // Sorted by depth, index 0 in front.
    dynamic_array<GUIWindow*> windows{MemLabel::EditorGui};
    int32_t focusedWindowID = -1;
    bool needsSort = false;
    GUIWindow* currentWindow = nullptr;
    // Kept outside the array.
    GUIWindow* modalWindow = nullptr;
};

// What the window passes save and restore around themselves.
struct GUIStateSnapshot
{
    Matrix4x4f matrix;
    ColorRGBAf color;
    ColorRGBAf contentColor;
    ColorRGBAf backgroundColor;
    bool enabled = true;
};

// Runs a window's managed function; the default calls "GUI"."CallWindowDelegate"
// and hands an exception to "GUIUtility"."EndGUIFromException". Tests replace it.
using GUIWindowFunctionCall = void (*)(GUIWindow& window, GUIState& state);
void SetGUIWindowFunctionCall(GUIWindowFunctionCall call);

void DispatchEventToWindows(GUIState& state, bool clipBracket, bool modal);
void LayoutOrPaintWindows(GUIState& state, bool modal);
void PaintModalWindow(GUIState& state);
void CallWindow(GUIWindow& window, GUIState& state);
GUIWindow* FindWindowUnderMouse(GUIWindowList& list, GUIState& state);
GUIWindow* FindFocusedWindow(GUIState& state);
// Stable, so equal depths keep their order and frames repeat exactly.
void SortWindows(GUIWindowList& list);
bool CompareWindowDepth(const GUIWindow* a, const GUIWindow* b);
GUIStateSnapshot SaveGUIStateSnapshot(const GUIState& state);
void RestoreGUIStateSnapshot(GUIState& state, const GUIStateSnapshot& snapshot);
void ReleaseWindowReferences(GUIWindowList& list);

namespace GUILayoutUtility
{
Rectf GetWindowRect(const GUIState& state, int32_t id);
void MoveWindow(GUIState& state, int32_t id, const Rectf& rect);
} // namespace GUILayoutUtility
