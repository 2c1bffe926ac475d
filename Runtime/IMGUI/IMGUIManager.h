#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Behaviours/BehaviourListNode.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/IMGUI/GUIState.h"

class Behaviour;
class GUIWindowList;
class PoolAllocator;
struct GUIOwnerState;

// One entry of the per-event call list: a behaviour, its GUI depth after the
// layout pass and how to call it.
using GUICallFunction = bool (*)(Behaviour* object, int32_t layoutMode, int32_t skinMode, int32_t displayIndex);
using GUIOwnerStateFunction = GUIOwnerState* (*)(Behaviour* object);
struct GUICallEntry
{
    int32_t depth = 0;
    // The object is resolved by identifier before each call: an earlier OnGUI
    // may destroy it.
    InstanceID id = 0;
    Behaviour* object = nullptr;
    GUICallFunction call = nullptr;
    GUIOwnerStateFunction ownerState = nullptr;
};

// Between two events a display keeps these; during one they live in its
// GUIState.
struct DisplayGUIRecord
{
    int32_t keyboardControl = 0;
    int32_t keyboardFocusAllowed = 1;
    GUIWindowList* windows = nullptr;
};

// Dispatches the queued GUI events each frame and one repaint per rendered
// display to the OnGUI code of the behaviours that target the display:
// non-layout behaviours first, then a layout pass and the event pass in GUI
// depth order, with the display's windows between those in front and those
// behind. Keeps keyboard focus and windows per display. Main thread.
class IMGUIManager
{
public:
    IMGUIManager();
    ~IMGUIManager();
    IMGUIManager(const IMGUIManager&) = delete;
    IMGUIManager& operator=(const IMGUIManager&) = delete;

    void ProcessQueuedEvents();
    void RepaintDisplay(int32_t displayIndex);
    // On return the event carries the type the GUI left in it (12 when used).
    void DoGUIEvent(InputEvent& event, bool inputPass);

    // Unlinks the node from any list and appends it (not the head itself).
    void AddGUIObject(BehaviourListNode& node);
    BehaviourList& GetBehaviours() { return m_Behaviours; }
    DisplayGUIRecord& GetDisplayRecord(int32_t displayIndex) { return m_DisplayRecords[displayIndex]; }
    bool GetMouseUsed() const { return m_MouseUsed; }
    // The last dispatched call list's length.
    int32_t GetCallCount() const { return m_CallCount; }

private:
    struct CallNode;
    struct DeferredCall;
    void ClearCallList();
    void AppendCall(const GUICallEntry& entry);
    void SortCallList();

    BehaviourList m_Behaviours;
    bool m_MouseUsed = false;
    // Circular, doubly linked around m_CallHead; nodes from the 48-byte pool.
    CallNode* m_CallHead = nullptr;
    int32_t m_CallCount = 0;
    InputEvent m_LastEvent[kGUIDisplayStateCount];
    DisplayGUIRecord m_DisplayRecords[kGUIDisplayStateCount];
    // The layout calls' buffer, lent to the outermost dispatch and given back
    // after it, so an event allocates nothing; a nested dispatch takes an
    // empty one.
    std::vector<DeferredCall> m_SpareDeferred;
};

// The dispatch's two frame entries: frame slot 46 and the per-display GUI
// repaint hook.
void IMGUIEventStep();
void IMGUIRepaintHook(int32_t displayIndex);
void RecordLastInputTime(const InputEvent& event);
void MakeMasterEventCurrent(int32_t displayIndex);
int32_t PickNextKeyboardControl(GUIOwnerState* const* owners, int32_t count, bool forward);
bool CallBehaviourDoGUI(Behaviour* object, int32_t layoutMode, int32_t skinMode, int32_t displayIndex);
GUIOwnerState* GetBehaviourGUIOwnerState(Behaviour* object);
// The user-authorization dialog's behaviour; nothing requests it, so none.
Behaviour* GetUserAuthorizationDialog();

IMGUIManager* GetIMGUIManagerPtr();
void CreateIMGUIManager();
void DestroyIMGUIManager();
