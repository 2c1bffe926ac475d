/*
 * Feeds input and repaint events to the GUI of the registered behaviours and to the windows that
 * float among them. ProcessQueuedEvents and RepaintDisplay both go through DoGUIEvent, which lends
 * the display's window list and keyboard state to the shared GUIState for one event. A layout pass
 * first builds a list of calls sorted by depth; input then walks it front to back and repaint
 * walks it back to front, with the windows slotted in at the same place. Afterwards the state
 * returns to the display's record, and whether the GUI has the mouse is remembered for the next
 * event.
 */
#include "Runtime/IMGUI/IMGUIManager.h"

#include <new>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/PoolAllocator.h"

// A link in a circular list whose head is a node without a call. Walks end on reaching the head
// again, so no link is ever null once the list exists.
struct IMGUIManager::CallNode
{
    CallNode* previous = nullptr;
    CallNode* next = nullptr;
    GUICallEntry entry;
};

// Keeps the object's id and not its pointer, because a behaviour run earlier in the layout pass
// may destroy one still waiting here.
struct IMGUIManager::DeferredCall
{
    InstanceID object = 0;
    GUICallFunction call = nullptr;
    GUIOwnerStateFunction ownerState = nullptr;
};

namespace
{
constexpr int32_t kGUIKeyDown = 4;
constexpr int32_t kGUIRepaint = 7;
constexpr int32_t kGUILayout = 8;
constexpr uint32_t kGUICallPoolBlockSize = 48;

IMGUIManager* s_IMGUIManager = nullptr;
PoolAllocator* s_GUICallPool = nullptr;

// Made on first use and handed to the allocator registry once. Nodes must come from here and go
// back here, with their destructor called by hand.
PoolAllocator& GUICallPool()
{
    if (s_GUICallPool == nullptr)
    {
        s_GUICallPool =
            KORVA_NEW(PoolAllocator, MemLabel::PoolAlloc, kGUICallPoolBlockSize, 32768, MemLabel::PoolAlloc, 16, "mempoolalloc");
        RegisterPoolAllocator(s_GUICallPool);
    }
    return *s_GUICallPool;
}

// Null for a null object and for behaviours that are not scripts, so the helpers below need no
// check of their own.
MonoBehaviour* AsScriptBehaviour(Behaviour* object)
{
    return object != nullptr && object->IsDerivedFrom(MonoBehaviour::GetClassRecordStatic()) ? static_cast<MonoBehaviour*>(object)
                                                                                             : nullptr;
}

// Bit n stands for display n: a mask of 5 means displays 0 and 2. Anything that is not a script
// gets 1, display 0 alone.
int32_t TargetMaskOf(Behaviour* object)
{
    MonoBehaviour* behaviour = AsScriptBehaviour(object);
    return behaviour != nullptr ? behaviour->GetGUITarget() : 1;
}

bool UsesGUILayout(Behaviour* object)
{
    MonoBehaviour* behaviour = AsScriptBehaviour(object);
    return behaviour == nullptr || behaviour->GetUseGUILayout();
}
} // namespace

IMGUIManager::IMGUIManager()
{
    static_assert(sizeof(CallNode) <= kGUICallPoolBlockSize, "the call list's nodes fit the 48-byte pool");
    // Gives each display a starting event, so a repaint that comes before any input has one to
    // copy.
    for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
        m_LastEvent[d] = InputEvent(d);
}

IMGUIManager::~IMGUIManager()
{
    for (DisplayGUIRecord& record : m_DisplayRecords)
    {
        if (record.windows != nullptr)
            KORVA_DELETE(record.windows, MemLabel::EditorGui);
        record.windows = nullptr;
    }
    // This frees the calls but keeps the head, which is why the head is destroyed separately
    // below.
    ClearCallList();
    if (m_CallHead != nullptr)
    {
        m_CallHead->~CallNode();
        GUICallPool().Deallocate(m_CallHead);
    }
    m_Behaviours.Clear();
}

void IMGUIManager::AddGUIObject(BehaviourListNode& node)
{
    // The list's own end marker can't be linked into the list as an entry.
    if (&node == m_Behaviours.GetEnd())
        return;
    m_Behaviours.PushBack(node);
}

// Keeps the head for reuse. Until the first AppendCall there is no head and nothing to clear.
void IMGUIManager::ClearCallList()
{
    if (m_CallHead == nullptr)
        return;
    CallNode* node = m_CallHead->next;
    while (node != m_CallHead)
    {
        // Read before the node goes back to the pool, as its links can't be used after that.
        CallNode* next = node->next;
        node->~CallNode();
        GUICallPool().Deallocate(node);
        node = next;
    }
    m_CallHead->next = m_CallHead->previous = m_CallHead;
    m_CallCount = 0;
}

// Links the new node just before the head, which is the tail of the circle, so calls stay in the
// order they ran until SortCallList.
void IMGUIManager::AppendCall(const GUICallEntry& entry)
{
    if (m_CallHead == nullptr)
    {
        m_CallHead = new (GUICallPool().Allocate()) CallNode();
        m_CallHead->next = m_CallHead->previous = m_CallHead;
    }
    CallNode* node = new (GUICallPool().Allocate()) CallNode();
    node->entry = entry;
    node->next = m_CallHead;
    node->previous = m_CallHead->previous;
    m_CallHead->previous->next = node;
    m_CallHead->previous = node;
    ++m_CallCount;
}

// Puts the lowest depth first. Depths 1, 0, 1 become 0, 1, 1: the 0 steps back past the first 1 to
// the head and is linked in after it.
void IMGUIManager::SortCallList()
{
    if (m_CallHead == nullptr || m_CallCount < 2)
        return;
    // Insertion sort on the links: stable, and the lists are short.
    CallNode* sorted = m_CallHead->next->next;
    while (sorted != m_CallHead)
    {
        CallNode* next = sorted->next;
        CallNode* position = sorted->previous;
        // The strict comparison stops at equal depths, so behaviours of the same depth keep their
        // order.
        while (position != m_CallHead && position->entry.depth > sorted->entry.depth)
            position = position->previous;
        if (position != sorted->previous)
        {
            sorted->previous->next = sorted->next;
            sorted->next->previous = sorted->previous;
            sorted->next = position->next;
            sorted->previous = position;
            position->next->previous = sorted;
            position->next = sorted;
        }
        sorted = next;
    }
}

void IMGUIManager::ProcessQueuedEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    // Remembers the newest event of each display for RepaintDisplay, which runs without an event
    // of its own.
    for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
    {
        if (const InputEvent* last = queue.FindLastEventForDisplay(d))
            m_LastEvent[d] = *last;
    }
    std::vector<size_t> used;
    for (size_t j = 0; j < queue.GetEventCount(); ++j)
    {
        const InputEvent* queued = queue.GetEvent(j);
        if (queued == nullptr || queued->type == InputEvent::kPointerMove)
            continue;
        // Works on a copy: DoGUIEvent writes the resulting type into it, and the queue itself is
        // changed only after the loop, when the used events are removed.
        InputEvent copy = *queued;
        RecordLastInputTime(copy);
        DoGUIEvent(copy, true);
        if (copy.type == InputEvent::kUsed)
            used.push_back(j);
    }
    // The last position first, so earlier positions stay valid.
    for (size_t i = used.size(); i > 0; --i)
        queue.RemoveEvent(used[i - 1]);
}

void IMGUIManager::RepaintDisplay(int32_t displayIndex)
{
    if (displayIndex < 0 || displayIndex >= kGUIDisplayStateCount)
        return;
    // The last event supplies the rest of the fields, such as the mouse position, and only its
    // type and display are replaced.
    InputEvent e = m_LastEvent[displayIndex];
    e.type = kGUIRepaint;
    e.displayIndex = displayIndex;
    DoGUIEvent(e, false);
}

// Runs one event for one display and writes the resulting type back to the caller. inputPass
// selects the input walk, otherwise the repaint walk; both come after the same layout pass.
void IMGUIManager::DoGUIEvent(InputEvent& event, bool inputPass)
{
    const int32_t d = event.displayIndex;
    GUIState* state = GetGUIState(d);
    if (state == nullptr)
        return;
    MakeMasterEventCurrent(d);
    GUIState& S = *state;
    DisplayGUIRecord& R = m_DisplayRecords[d];
    *S.event = event;
    if (!PushGUIDisplay(d))
        return;
    InputEvent& e = *S.event;

    S.keyboardControl = R.keyboardControl;
    S.keyboardFocusAllowed = R.keyboardFocusAllowed;
    // The list is moved, not shared, so it has one holder at a time. From here on each way out
    // must call swapBack and PopGUIDisplay, or the display loses its windows.
    S.windows = R.windows;
    R.windows = nullptr;
    S.pixelsPerPoint = 1.0f;

    // Also frees window handles that a pass left behind, such as those an input event keeps while
    // a modal window is up.
    auto swapBack = [&]
    {
        R.keyboardControl = S.keyboardControl;
        R.windows = S.windows;
        R.keyboardFocusAllowed = S.keyboardFocusAllowed;
        S.windows = nullptr;
        if (R.windows != nullptr)
            ReleaseWindowReferences(*R.windows);
    };

    Behaviour* dialog = GetUserAuthorizationDialog();
    if (dialog == nullptr && m_Behaviours.IsEmpty())
    {
        swapBack();
        m_MouseUsed = false;
        PopGUIDisplay();
        return;
    }
    ScreenManager* screen = GetScreenManagerPtr();
    // A locked cursor has no meaningful place on screen, so the mouse is moved far away from
    // ordinary rects.
    if (screen != nullptr && screen->IsCursorLocked())
        e.mousePosition = Vector2f(-10000.0f, -10000.0f);

    const int32_t savedType = e.type;
    int32_t tabDirection = 0;
    // Setting bit 0x10 lets one test match both 0x09 (tab) and 0x19. Modifier bit 1 turns the
    // direction backwards.
    if (savedType == kGUIKeyDown && (e.character | 0x10) == 0x19)
        tabDirection = (e.modifiers & 1) != 0 ? -1 : 1;

    bool used = false;
    // Reuses the buffer of an earlier event. A nested event finds the spare empty and simply grows
    // its own.
    std::vector<DeferredCall> deferred = std::move(m_SpareDeferred);
    deferred.clear();
    if (dialog != nullptr)
        deferred.push_back({dialog->GetInstanceID(), &CallBehaviourDoGUI, &GetBehaviourGUIOwnerState});
    else
    {
        // Each node goes back at the end just before its behaviour runs, so
        // behaviours that leave during the walk vanish and new ones wait.
        BehaviourList walking;
        walking.SpliceBack(m_Behaviours);
        while (BehaviourListNode* node = walking.GetFirst())
        {
            m_Behaviours.PushBack(*node);
            Behaviour* b = node->GetOwner();
            // On display 1 the bit is 2, so a behaviour with mask 1 is skipped.
            if (b == nullptr || (TargetMaskOf(b) & (1 << d)) == 0)
                continue;
            // Behaviours with layout need two runs, so they wait for the passes below. The others
            // run here once, and stop being called as soon as one of them uses the event.
            if (UsesGUILayout(b))
                deferred.push_back({b->GetInstanceID(), &CallBehaviourDoGUI, &GetBehaviourGUIOwnerState});
            else if (!used)
                used = CallBehaviourDoGUI(b, 0, 0, d);
        }
    }

    // Fixed for the whole event: a modal window first declared in the layout below doesn't take
    // part until the next event. If the modal window goes away in that layout, the window passes
    // check for null themselves.
    const bool hasModal = S.windows != nullptr && S.windows->modalWindow != nullptr;
    ClearCallList();

    if (!deferred.empty())
    {
        // The order matters. Windows are first marked undeclared, the behaviours then declare
        // theirs again, and LayoutOrPaintWindows destroys the rest. Running the last step before
        // the behaviours would remove every window.
        e.type = kGUILayout;
        DispatchEventToWindows(S, true, hasModal);
        for (const DeferredCall& call : deferred)
        {
            auto* object = static_cast<Behaviour*>(Object::IDToPointer(call.object));
            if (object == nullptr)
                continue;
            call.call(object, 1, 0, d);
            // The depth is read after the call, so a depth set by the behaviour's own GUI code
            // decides its place in the list.
            AppendCall({S.depth, call.object, object, call.call, call.ownerState});
        }
        guiclip::BeginOnGUI(S.clip, e);
        LayoutOrPaintWindows(S, hasModal);
        guiclip::EndOnGUI(S.clip, e);
        SortCallList();
        // Layout replaced the type, and the next pass needs the real one.
        e.type = savedType;
    }

    if (inputPass)
    {
        // Starts from the result of the previous event, so the answer holds between repaints.
        S.mouseOverGUI = m_MouseUsed ? 1 : 0;
        if (!used && m_CallCount > 0)
        {
            bool windowsHandled = false;
            int32_t i = 1;
            for (CallNode* node = m_CallHead->next; node != m_CallHead; node = node->next, ++i)
            {
                // Windows sit between depths 0 and 1. With depths -1, 0, 2 they get the event
                // after the 0 and before the 2. If no behaviour has depth 1 or more, they come
                // just before the last one, and a modal window goes ahead of all behaviours.
                const bool windowsHere = !windowsHandled && (hasModal || i == m_CallCount || node->entry.depth >= 1);
                if (windowsHere)
                {
                    DispatchEventToWindows(S, true, hasModal);
                    windowsHandled = true;
                }
                // By identifier: an earlier OnGUI may have destroyed it.
                if (auto* object = static_cast<Behaviour*>(Object::IDToPointer(node->entry.id)))
                    used = node->entry.call(object, 1, 0, d);
                if (windowsHere)
                    LayoutOrPaintWindows(S, hasModal);
                if (used)
                    break;
            }
        }
        // A press that no behaviour used takes the keyboard focus away from its control.
        if (savedType == InputEvent::kPointerDown && !used)
            S.keyboardControl = 0;
        if (savedType == InputEvent::kPointerDown || savedType == InputEvent::kPointerUp)
            S.mouseOverGUI = (S.mouseOverGUI != 0 || used) ? 1 : 0;
    }
    else
    {
        // A repaint works the answer out afresh, and CallWindow sets it to 1 when the mouse is
        // inside a window.
        S.mouseOverGUI = 0;
        m_MouseUsed = false;
        DispatchEventToWindows(S, true, hasModal);
        bool windowsPainted = false;
        int32_t j = 1;
        for (CallNode* node = m_CallHead != nullptr ? m_CallHead->previous : nullptr; node != nullptr && node != m_CallHead;
             node = node->previous, ++j)
        {
            // Mirrors the input order. With depths -1, 0, 2 the 2 paints first, then the windows,
            // since the next depth is below 1, then 0 and -1 over them. If no depth is below 1,
            // the windows paint after the last behaviour.
            const bool paintHere =
                !windowsPainted && (j == m_CallCount || (node->previous != m_CallHead && node->previous->entry.depth < 1));
            if (auto* object = static_cast<Behaviour*>(Object::IDToPointer(node->entry.id)))
                node->entry.call(object, 1, 0, d);
            if (paintHere)
            {
                guiclip::BeginOnGUI(S.clip, e);
                LayoutOrPaintWindows(S, hasModal);
                guiclip::EndOnGUI(S.clip, e);
                windowsPainted = true;
            }
        }
        // Comes after the whole walk, so the modal window covers behaviours of any depth.
        if (hasModal)
        {
            guiclip::BeginOnGUI(S.clip, e);
            PaintModalWindow(S);
            guiclip::EndOnGUI(S.clip, e);
        }
    }

    // Tab moves the focus only when no behaviour used the key. This has to come before swapBack,
    // which takes the window list away and saves the new keyboard control.
    if (tabDirection != 0 && !used && m_CallCount > 0)
    {
        std::vector<GUIOwnerState*> owners;
        // While a window has the focus, tab goes round inside that window. Otherwise it goes
        // through the behaviours in list order.
        if (GUIWindow* focused = FindFocusedWindow(S))
            owners.push_back(&focused->ownerState);
        else
        {
            for (CallNode* node = m_CallHead->next; node != m_CallHead; node = node->next)
            {
                auto* object = static_cast<Behaviour*>(Object::IDToPointer(node->entry.id));
                if (GUIOwnerState* owner = object != nullptr ? node->entry.ownerState(object) : nullptr)
                    owners.push_back(owner);
            }
        }
        S.keyboardControl = PickNextKeyboardControl(owners.data(), int32_t(owners.size()), tabDirection == 1);
    }

    swapBack();
    m_MouseUsed = S.mouseOverGUI != 0;
    if (m_MouseUsed)
    {
        const CommonScriptingClasses& classes = GetCommonScriptingClasses();
        if (classes.setMouseMoved)
        {
            ScriptingInvocation call(classes.setMouseMoved);
            ScriptingExceptionPtr thrown = nullptr;
            call.Invoke(&thrown);
        }
    }
    // ProcessQueuedEvents looks at this to see whether the event was used and must leave the
    // queue.
    event.type = e.type;
    // Keeps the larger buffer, so the spare doesn't shrink after a nested event.
    if (deferred.capacity() > m_SpareDeferred.capacity())
        m_SpareDeferred = std::move(deferred);
    PopGUIDisplay();
}

// Finds the control that tab should move to, where -1 in an owner means it has none and a result
// of 0 means nothing can be focused. The current owner is asked for its neighbour first, and then
// the other owners are tried in a circle.
int32_t PickNextKeyboardControl(GUIOwnerState* const* owners, int32_t n, bool forward)
{
    int32_t cur = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        if (owners[i]->holdsFocus)
        {
            cur = i;
            break;
        }
    }
    // Must come before the remainders below, which would divide by zero.
    if (n == 0)
        return 0;
    if (forward)
    {
        if (cur >= 0 && owners[cur]->afterFocused != -1)
            return owners[cur]->afterFocused;
        // With three owners and focus in the last, the start is 0 and the order is 0, 1, 2. The
        // current owner comes last, so tab wraps round to its own first control if the others have
        // none.
        const int32_t start = cur >= 0 ? (cur + 1) % n : 0;
        for (int32_t k = 0; k < n; ++k)
        {
            const GUIOwnerState* owner = owners[(start + k) % n];
            if (owner->firstFocusable != -1)
                return owner->firstFocusable;
        }
        return 0;
    }
    if (cur >= 0 && owners[cur]->beforeFocused != -1)
        return owners[cur]->beforeFocused;
    // The mirror image: from owner 0 of three the start is 2 and the order is 2, 1, 0. Without
    // focus it begins at the last owner.
    const int32_t start = cur >= 0 ? (cur + n - 1) % n : n - 1;
    for (int32_t k = 0; k < n; ++k)
    {
        // Adding n keeps the index from going negative: start 0 and k 2 with n 3 give 1.
        const GUIOwnerState* owner = owners[(start - k + n) % n];
        if (owner->lastFocusable != -1)
            return owner->lastFocusable;
    }
    return 0;
}

// Presses, releases and key down count as input here; drags, scrolling and other types don't.
// Without a time manager the time is recorded as 0.
void RecordLastInputTime(const InputEvent& event)
{
    if (event.type != InputEvent::kPointerDown && event.type != InputEvent::kPointerUp && event.type != kGUIKeyDown)
        return;
    const TimeManager* time = GetTimeManager();
    SetLastInputTime(event.displayIndex, time != nullptr ? float(time->GetRealtimeSinceStartup()) : 0.0f);
}

// Does nothing when the scripting side has no such method.
void MakeMasterEventCurrent(int32_t displayIndex)
{
    const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses();
    if (!classes.makeMasterEventCurrent)
        return;
    ScriptingInvocation call(classes.makeMasterEventCurrent);
    call.AddInt(displayIndex);
    ScriptingExceptionPtr thrown = nullptr;
    call.Invoke(&thrown);
}

// False means the event was not used, which is also the answer for null and for behaviours that
// aren't scripts.
bool CallBehaviourDoGUI(Behaviour* object, int32_t layoutMode, int32_t skinMode, int32_t displayIndex)
{
    MonoBehaviour* behaviour = AsScriptBehaviour(object);
    return behaviour != nullptr && behaviour->DoGUI(layoutMode, skinMode, displayIndex);
}

// The result belongs to the behaviour, so fetch it again for each use and don't keep it across GUI
// calls that may destroy the object.
GUIOwnerState* GetBehaviourGUIOwnerState(Behaviour* object)
{
    MonoBehaviour* behaviour = AsScriptBehaviour(object);
    return behaviour != nullptr ? &behaviour->GetGUIOwnerState() : nullptr;
}

Behaviour* GetUserAuthorizationDialog()
{
    return nullptr;
}

// Null before CreateIMGUIManager and after DestroyIMGUIManager, so callers have to check.
IMGUIManager* GetIMGUIManagerPtr()
{
    return s_IMGUIManager;
}

// A second call keeps the existing manager along with its behaviours and windows.
void CreateIMGUIManager()
{
    if (s_IMGUIManager == nullptr)
        s_IMGUIManager = new IMGUIManager();
}

// Clearing the pointer turns the two hooks below into no-ops and lets the manager be created
// again.
void DestroyIMGUIManager()
{
    delete s_IMGUIManager;
    s_IMGUIManager = nullptr;
}

// Handles the input queued for all displays in one go, while the repaint hook below works on a
// single display.
void IMGUIEventStep()
{
    if (s_IMGUIManager != nullptr)
        s_IMGUIManager->ProcessQueuedEvents();
}

void IMGUIRepaintHook(int32_t displayIndex)
{
    if (s_IMGUIManager != nullptr)
        s_IMGUIManager->RepaintDisplay(displayIndex);
}
