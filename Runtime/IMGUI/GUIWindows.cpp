/*
 * Routes GUI events to floating windows, lays them out, paints them and drops stale ones.
 * DispatchEventToWindows picks one target for input, or clears the declared flags on layout;
 * LayoutOrPaintWindows then runs the windows for layout and repaint, and PaintModalWindow adds the
 * modal one last. All three reach a window through CallWindow, which loads its colours, matrix and
 * clip into the shared GUIState and calls its function through a replaceable pointer. CallWindow
 * leaves those colours and that matrix behind, so the first two passes wrap themselves in a
 * snapshot. The windows' GC handles are kept through layout and freed after the later passes.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
constexpr int32_t kWindowEventMouseDown = 0;
constexpr int32_t kWindowEventMouseUp = 1;
constexpr int32_t kWindowEventMouseDrag = 3;
constexpr int32_t kWindowEventScrollWheel = 6;
constexpr int32_t kWindowEventRepaint = 7;
constexpr int32_t kWindowEventLayout = 8;

// Logging is switched off for the call because an exception is first offered to the managed side
// through endGUIFromException. It is logged here when that method does not claim it.
void InvokeWindowDelegate(GUIWindow& window, GUIState&)
{
    const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses();
    if (!classes.callWindowDelegate)
        return;
    ScriptingInvocation call(classes.callWindowDelegate);
    call.AddObject(scripting_gchandle_get_target(window.function));
    call.AddInt(window.id);
    call.AddObject(scripting_gchandle_get_target(window.skin));
    call.AddInt(int32_t(window.option));
    call.AddFloat(window.rect.width);
    call.AddFloat(window.rect.height);
    call.AddObject(scripting_gchandle_get_target(window.style));
    call.SetLogException(false);
    ScriptingExceptionPtr thrown = nullptr;
    call.Invoke(&thrown);
    if (thrown == nullptr)
        return;
    bool claimed = false;
    if (classes.endGUIFromException)
    {
        ScriptingInvocation fromException(classes.endGUIFromException);
        fromException.AddObject(reinterpret_cast<ScriptingObjectPtr>(thrown));
        fromException.SetLogException(false);
        ScriptingExceptionPtr again = nullptr;
        claimed = fromException.InvokeReturningBool(&again);
    }
    // With no method to ask, claimed is still false, so the exception reaches the log.
    if (!claimed)
        LogScriptingException(thrown, 0);
}

// Never null: the setter turns null into the default, so CallWindow calls it unchecked.
GUIWindowFunctionCall s_WindowFunctionCall = &InvokeWindowDelegate;

// Left and top edges count as inside, right and bottom do not. A rect with x 10 and width 100
// takes 10 up to but not including 110, so two windows side by side never both claim the shared
// edge.
bool WindowContains(const Rectf& r, const Vector2f& m)
{
    return r.x <= m.x && m.x < r.x + r.width && r.y <= m.y && m.y < r.y + r.height;
}

// The array is searched before the modal window, so an array window wins if both carry the same
// id.
GUIWindow* FindWindowWithID(GUIWindowList& list, int32_t id)
{
    for (GUIWindow* window : list.windows)
    {
        if (window->id == id)
            return window;
    }
    if (list.modalWindow != nullptr && list.modalWindow->id == id)
        return list.modalWindow;
    return nullptr;
}

// A record set directly on the window wins. Otherwise the native pointer is read out of the
// managed style object at its field's offset, which needs a live style handle, so this has to run
// before ReleaseReferences. Null means there is nothing to draw.
const GUIStyleRecord* WindowStyleRecord(const GUIWindow& window)
{
    if (window.styleRecord != nullptr)
        return window.styleRecord;
    ScriptingObjectPtr style = window.style != 0 ? scripting_gchandle_get_target(window.style) : nullptr;
    if (style == nullptr)
        return nullptr;
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(style), "m_NativePtr");
    if (field == nullptr)
        return nullptr;
    const intptr_t native = *reinterpret_cast<intptr_t*>(reinterpret_cast<char*>(style) + scripting_field_get_offset(field));
    return reinterpret_cast<const GUIStyleRecord*>(native);
}

bool WindowHasStyle(const GUIWindow& window)
{
    return window.styleRecord != nullptr || window.style != 0;
}

// The destructor frees the handles, but the list is not touched: the caller has to remove or clear
// the pointer it held.
void DestroyWindow(GUIWindow* window)
{
    KORVA_DELETE(window, MemLabel::EditorGui);
}
} // namespace

void SetGUIWindowFunctionCall(GUIWindowFunctionCall call)
{
    s_WindowFunctionCall = call != nullptr ? call : &InvokeWindowDelegate;
}

GUIWindow::~GUIWindow()
{
    ReleaseReferences();
}

// Zeroing each handle makes a second call harmless, which matters because several passes and the
// destructor may all release the same window. A zero function handle also keeps
// DispatchEventToWindows from calling the window.
void GUIWindow::ReleaseReferences()
{
    for (ScriptingGCHandle* handle : {&function, &skin, &style})
    {
        if (*handle != 0)
            scripting_gchandle_free(*handle);
        *handle = 0;
    }
}

GUIWindowList::~GUIWindowList()
{
    for (GUIWindow* window : windows)
        DestroyWindow(window);
    windows.clear();
    // The modal window is not in the array, so the loop above has not deleted it.
    if (modalWindow != nullptr)
        DestroyWindow(modalWindow);
    modalWindow = nullptr;
}

bool CompareWindowDepth(const GUIWindow* a, const GUIWindow* b)
{
    return a->depth < b->depth;
}

// After the sort each depth equals the window's index. With depths 0, 1, 2 and the last one set to
// -1 by a click, the order becomes -1, 0, 1 and is renumbered 0, 1, 2, so the next clicked window
// can again use -1 to get in front.
void SortWindows(GUIWindowList& list)
{
    std::stable_sort(list.windows.begin(), list.windows.end(), &CompareWindowDepth);
    for (size_t i = 0; i < list.windows.size(); ++i)
        list.windows[i]->depth = int32_t(i);
    list.needsSort = false;
}

GUIStateSnapshot SaveGUIStateSnapshot(const GUIState& state)
{
    GUIStateSnapshot snapshot;
    snapshot.matrix = state.clip.matrix;
    snapshot.color = state.color;
    snapshot.contentColor = state.contentColor;
    snapshot.backgroundColor = state.backgroundColor;
    snapshot.enabled = state.enabled != 0;
    return snapshot;
}

// The matrix goes through guiclip together with the live event instead of being assigned like the
// colours. state.event must therefore be set.
void RestoreGUIStateSnapshot(GUIState& state, const GUIStateSnapshot& snapshot)
{
    guiclip::SetMatrix(state.clip, *state.event, snapshot.matrix);
    state.color = snapshot.color;
    state.contentColor = snapshot.contentColor;
    state.backgroundColor = snapshot.backgroundColor;
    state.enabled = snapshot.enabled ? 1 : 0;
}

void ReleaseWindowReferences(GUIWindowList& list)
{
    for (GUIWindow* window : list.windows)
        window->ReleaseReferences();
    if (list.modalWindow != nullptr)
        list.modalWindow->ReleaseReferences();
}

// Expects a sorted list: the first hit from index 0 is the frontmost window. It leaves the clip
// matrix at that of the last window tested, so callers must restore or set the matrix afterwards.
GUIWindow* FindWindowUnderMouse(GUIWindowList& list, GUIState& state)
{
    // A copy, so that trying one window matrix after another leaves the live event alone.
    InputEvent e = *state.event;
    if (list.modalWindow != nullptr && WindowContains(list.modalWindow->rect, e.mousePosition))
        return list.modalWindow;
    for (GUIWindow* window : list.windows)
    {
        guiclip::SetMatrix(state.clip, e, window->matrix);
        if (WindowContains(window->rect, e.mousePosition))
            return window;
    }
    return nullptr;
}

// Gives null when there is no list or no window has the focused id, which is how keyboard code
// tells that focus lies outside the windows.
GUIWindow* FindFocusedWindow(GUIState& state)
{
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return nullptr;
    return FindWindowWithID(*list, list->focusedWindowID);
}

// Needs state.windows and state.event to be set. Clip, owner state, keyboard permission and
// current window are put back or cleared at the end; colours, enabled and matrix are not.
void CallWindow(GUIWindow& w, GUIState& state)
{
    GUIWindowList& list = *state.windows;
    InputEvent& e = *state.event;
    state.color = w.color;
    state.backgroundColor = w.backgroundColor;
    state.contentColor = w.contentColor;
    state.enabled = w.enabled ? 1 : 0;
    guiclip::SetMatrix(state.clip, e, w.matrix);
    list.currentWindow = &w;
    // Tested after the window's matrix is applied, because w.rect is in that matrix's space.
    const bool mouseInside = WindowContains(w.rect, e.mousePosition);
    if (e.type == kWindowEventRepaint && mouseInside)
        state.mouseOverGUI = 1;
    const int32_t savedFocus = state.keyboardFocusAllowed;
    // The background is drawn before the clip is pushed, as w.rect is given in the outer
    // coordinates. The focused window is drawn with its own flag set.
    if (e.type == kWindowEventRepaint && WindowHasStyle(w))
    {
        if (const GUIStyleRecord* style = WindowStyleRecord(w))
            GUIStyle::Draw(*style, state, w.rect, w.title, mouseInside, false, list.focusedWindowID == w.id, false);
    }
    Vector2f scroll(0.0f, 0.0f);
    guiclip::Push(state.clip, e, w.rect, scroll, Vector2f(0.0f, 0.0f), false);
    GUIOwnerState* savedOwner = state.ownerState;
    // The window's own owner state is current while its function runs, so its controls are tracked
    // apart from those of the caller, whose state is put back below.
    guistate::BeginEvent(state, w.ownerState);
    // Only the focused window may hold keyboard focus during its function. The caller's value
    // returns at the end.
    state.keyboardFocusAllowed = list.focusedWindowID == w.id ? 1 : 0;
    s_WindowFunctionCall(w, state);
    guistate::ClearEventStrings(state);
    --state.guiNestingDepth;
    state.ownerState = savedOwner;
    guiclip::Pop(state.clip, e);
    list.currentWindow = nullptr;
    state.keyboardFocusAllowed = savedFocus;
}

// Passes an input event to at most one window. modal tells whether the modal window takes part; if
// it does, it receives the input wherever the mouse is.
void DispatchEventToWindows(GUIState& state, bool clipBracket, bool modal)
{
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return;
    InputEvent& e = *state.event;
    const GUIStateSnapshot snapshot = SaveGUIStateSnapshot(state);
    if (clipBracket)
        guiclip::BeginOnGUI(state.clip, e);
    // Hit tests take the first match, so the order must be right before a target is picked.
    if (list->needsSort)
        SortWindows(*list);
    GUIWindow* modalWindow = modal ? list->modalWindow : nullptr;
    // Read before the window runs, since its function may take or release the hot control and the
    // check after the call needs the earlier value.
    const int32_t hot = state.shared != nullptr ? state.shared->hotControl : 0;
    GUIWindow* target = nullptr;
    switch (e.type)
    {
    case kWindowEventMouseDown:
        // Cleared first, so a press that hits no window takes the focus away from the windows.
        list->focusedWindowID = -1;
        target = modalWindow != nullptr ? modalWindow : FindWindowUnderMouse(*list, state);
        if (target != nullptr)
        {
            // -1 sorts before every renumbered depth, which brings the window to the front. The
            // modal window is outside the array, so for it the sort changes nothing.
            target->depth = -1;
            list->focusedWindowID = target->id;
            SortWindows(*list);
        }
        break;
    case kWindowEventMouseUp:
    case 2:
    case kWindowEventMouseDrag:
        // While a control is hot, the focused window keeps getting the drag and the release even
        // when the mouse has left its rect. With no hot control, the window under the mouse gets
        // them.
        if (modalWindow != nullptr)
            target = modalWindow;
        else if (hot == 0)
            target = FindWindowUnderMouse(*list, state);
        else
            target = FindWindowWithID(*list, list->focusedWindowID);
        break;
    case kWindowEventScrollWheel:
    case 9:
    case 10:
    case 15:
        target = modalWindow != nullptr ? modalWindow : FindWindowUnderMouse(*list, state);
        break;
    case kWindowEventRepaint:
        // GUI outside the windows may show hover only where no window covers the mouse, and
        // nowhere while a modal window takes part.
        if (state.shared != nullptr)
            state.shared->hoverAllowed = modalWindow != nullptr ? false : FindWindowUnderMouse(*list, state) == nullptr;
        // The snapshot is not restored here, as the window passes expect.
        return;
    case kWindowEventLayout:
        // The behaviours' layout calls that follow set the flag again for windows they still
        // declare. LayoutOrPaintWindows then destroys those left false.
        for (GUIWindow* window : list->windows)
            window->declared = false;
        if (modalWindow != nullptr)
            modalWindow->declared = false;
        break;
    default:
        // Other events, such as key down (4), follow the focus and not the mouse.
        target = modalWindow != nullptr ? modalWindow : FindWindowWithID(*list, list->focusedWindowID);
        break;
    }
    if (target != nullptr && target->function != 0)
    {
        CallWindow(*target, state);
        // Input under a modal window must not reach the GUI below, so an unused press or scroll is
        // turned into an ignored event. The type is read again after the call: if the function
        // changed it, none of these cases match and the new type stays.
        if (modalWindow != nullptr)
        {
            const int32_t t = e.type;
            if (t == kWindowEventMouseDown || t == kWindowEventScrollWheel ||
                ((t == kWindowEventMouseUp || t == 2 || t == kWindowEventMouseDrag) && hot == 0))
                e.type = InputEvent::kIgnore;
        }
    }
    RestoreGUIStateSnapshot(state, snapshot);
    if (clipBracket)
        guiclip::EndOnGUI(state.clip, e);
}

// Call it after DispatchEventToWindows for the same event. For types other than repaint and layout
// it calls no window and at most releases references.
void LayoutOrPaintWindows(GUIState& state, bool modal)
{
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return;
    InputEvent& e = *state.event;
    const GUIStateSnapshot snapshot = SaveGUIStateSnapshot(state);
    const bool modalCounts = modal && list->modalWindow != nullptr;
    if (e.type == kWindowEventRepaint)
    {
        GUIWindow* under = list->modalWindow != nullptr ? list->modalWindow : FindWindowUnderMouse(*list, state);
        // Back to front, so nearer windows paint over farther ones. The modal window is left to
        // PaintModalWindow.
        for (size_t i = list->windows.size(); i > 0; --i)
        {
            GUIWindow* window = list->windows[i - 1];
            if (state.shared != nullptr)
                state.shared->hoverAllowed = window == under && list->modalWindow == nullptr;
            CallWindow(*window, state);
        }
        if (state.shared != nullptr)
            state.shared->hoverAllowed = !modalCounts;
    }
    else if (e.type == kWindowEventLayout)
    {
        bool focusKept = false;
        // Walking down keeps removal simple: only windows already visited shift. With A, B, C and
        // B undeclared, i is 2, C moves to index 1, the last slot is popped, and the walk goes on
        // with A.
        for (size_t i = list->windows.size(); i > 0; --i)
        {
            GUIWindow* window = list->windows[i - 1];
            if (!window->declared)
            {
                DestroyWindow(window);
                std::copy(list->windows.begin() + i, list->windows.end(), list->windows.begin() + (i - 1));
                list->windows.pop_back();
                list->needsSort = true;
            }
            else if (window->id == list->focusedWindowID)
                focusKept = true;
        }
        if (modalCounts && !list->modalWindow->declared)
        {
            DestroyWindow(list->modalWindow);
            list->modalWindow = nullptr;
        }
        if (!focusKept)
            list->focusedWindowID = -1;
        // A removal leaves a gap in the depths, and the sort closes it.
        if (list->needsSort)
            SortWindows(*list);
        // Checked again because the modal window may just have been destroyed.
        if (modalCounts && list->modalWindow != nullptr)
            CallWindow(*list->modalWindow, state);
        for (GUIWindow* window : list->windows)
            CallWindow(*window, state);
    }
    RestoreGUIStateSnapshot(state, snapshot);
    // Layout keeps the handles for the pass that follows it. With a modal window they are kept as
    // well, since PaintModalWindow still needs its function and style.
    if (e.type != kWindowEventLayout && !modalCounts)
        ReleaseWindowReferences(*list);
}

// Must run after the other windows and behaviours so that the modal window ends up on top. It then
// releases the handles that LayoutOrPaintWindows held back.
void PaintModalWindow(GUIState& state)
{
    GUIWindowList* list = state.windows;
    if (list == nullptr)
        return;
    const int32_t type = state.event->type;
    if (type == kWindowEventRepaint)
    {
        if (state.shared != nullptr)
            state.shared->hoverAllowed = true;
        if (list->modalWindow != nullptr)
            CallWindow(*list->modalWindow, state);
        ReleaseWindowReferences(*list);
    }
    else if (type != kWindowEventLayout)
        ReleaseWindowReferences(*list);
}

namespace GUILayoutUtility
{
// An unknown id or a missing list gives a default rect. IMGUIManager lends the list to the state
// for the length of an event, so outside one there is nothing to find.
Rectf GetWindowRect(const GUIState& state, int32_t id)
{
    if (state.windows == nullptr)
        return Rectf{};
    const GUIWindow* window = FindWindowWithID(*state.windows, id);
    return window != nullptr ? window->rect : Rectf{};
}

void MoveWindow(GUIState& state, int32_t id, const Rectf& rect)
{
    if (state.windows == nullptr)
        return;
    GUIWindow* window = FindWindowWithID(*state.windows, id);
    if (window == nullptr)
        return;
    const Rectf& r = window->rect;
    // moved is set only on a real change; setting the same rect again leaves the flag as it was.
    if (r.x != rect.x || r.y != rect.y || r.width != rect.width || r.height != rect.height)
    {
        window->rect = rect;
        window->moved = true;
    }
}
} // namespace GUILayoutUtility
