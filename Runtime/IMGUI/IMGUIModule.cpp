/*
 * Connects the engine's GUI services to the immediate-mode GUI's states, styles, windows and
 * manager, and sets up and tears down that system. A script behaviour's GUI call goes from the
 * page to the installed module, which hands it to the behaviour GUI pass; the pass comes back
 * through its own services for clip, event and scripting work. Registration installs both service
 * objects and queues creation and destruction on the engine's callback lists, so it has to come
 * before those lists run. Creation depends on a flag that registration sets, and destruction
 * undoes creation and can be repeated.
 */
#include "Runtime/IMGUI/IMGUIModule.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDraw.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIManager.h"
#include "Runtime/Input/BehaviourGUIPass.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
// Null while no module exists. Creation and destruction both test it, so a second call of either
// does nothing.
IMGUIModule* s_IMGUIModule = nullptr;

// The GUI page over the module's states: what the internal calls and script
// behaviours reach.
class IMGUIPage final : public IMGUIServices
{
public:
    bool HasIMGUIModule() const override { return true; }
    // Takes the display index third, while the module takes it first. All three are plain
    // integers, so a mix-up here would still compile. Without a module it returns false and no
    // script code runs.
    bool DoGUI(int32_t layoutMode, int32_t skinMode, int32_t displayIndex, ScriptGUIState& state, ScriptingMethodPtr onGUI,
               int32_t instanceID) override
    {
        IIMGUI* module = GetIIMGUI();
        return module != nullptr && module->CallOnGUI(displayIndex, state, layoutMode, skinMode, onGUI, nullptr, instanceID);
    }
    void AddToGUIList(BehaviourListNode& node) override
    {
        if (IIMGUI* module = GetIIMGUI())
            module->AddGUIObject(node);
    }
    // Without a module the answer is 1, the same mask the module gives a class that names no
    // target.
    int32_t GetGUITarget(ScriptingClassPtr klass) override
    {
        IIMGUI* module = GetIIMGUI();
        return module != nullptr ? module->GetTargetDisplayMask(klass) : 1;
    }
    // The leading :: matters in this group: the member hides the free function of the same name,
    // and an unqualified call would find the member again and recurse.
    GUIState* GetCurrentGUIState() override { return ::GetCurrentGUIState(); }
    GUIState* GetGUIState(int32_t displayIndex) override { return ::GetGUIState(displayIndex); }
    void SetCurrentEvent(GUIState& state, InputEvent& event) override { guistate::SetCurrentEvent(state, event); }
    int32_t GetEventTypeForGUI(GUIState& state, const InputEvent& event) override { return ::GetEventTypeForGUI(state, event); }
    Object* GetGUIBlendMaterial() override { return ::GetGUIBlendMaterial(); }
    Object* GetGUIBlitMaterial() override { return ::GetGUIBlitMaterial(); }
    Object* GetDefaultSkin() override { return GUIUtility::GetDefaultSkin(); }
    Rectf GetWindowRect(GUIState& state, int32_t windowID) override { return GUILayoutUtility::GetWindowRect(state, windowID); }
    void MoveWindow(GUIState& state, int32_t windowID, const Rectf& rect) override { GUILayoutUtility::MoveWindow(state, windowID, rect); }
    GUIContent& ManagedGUIContentToTempNative(ScriptingObjectPtr managedContent) override
    {
        return ::ManagedGUIContentToTempNative(managedContent);
    }
    void ManagedGUIContentToNative(ScriptingObjectPtr managedContent, GUIContent& native) override
    {
        ::ManagedGUIContentToNative(managedContent, native);
    }
    void Draw(GUIState& state, GUIStyleRecord& style, const Rectf& position, GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) override
    {
        GUIStyle::Draw(style, state, position, content, isHover, isActive, on, hasKeyboardFocus);
    }
    void DrawWithControl(GUIStyleRecord& style, const Rectf& position, GUIContent& content, int32_t controlID, bool on) override
    {
        // Callers of this overload pass no state, so the current one is used. Outside a GUI event
        // there may be none, and then nothing is drawn.
        if (GUIState* state = ::GetCurrentGUIState())
            GUIStyle::DrawWithControl(style, *state, position, content, controlID, on);
    }
    void DrawCursor(GUIStyleRecord& style, const Rectf& position, GUIContent& content, int32_t positionInText,
                    const ColorRGBAf& cursorColor) override
    {
        if (GUIState* state = ::GetCurrentGUIState())
            GUIStyle::DrawCursor(style, *state, position, content, positionInText, cursorColor);
    }
    void DrawWithTextSelection(GUIStyleRecord& style, GUIContent& content, const GUITextSelectionDraw& draw) override
    {
        if (GUIState* state = ::GetCurrentGUIState())
            GUIStyle::DrawWithTextSelection(style, *state, draw.position, content, draw.isHover, draw.isActive, draw.on,
                                            draw.hasKeyboardFocus, draw.drawSelectionAsComposition, draw.firstPosition, draw.lastPosition,
                                            draw.cursorColor, draw.selectionColor);
    }
    // The rectangle is ignored; just the text reaches the state.
    void SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf&) override
    {
        guistate::SetMouseTooltipText(state, tooltip);
    }
    Vector2f GetCursorPixelPosition(GUIStyleRecord& style, const Rectf& position, GUIContent& content, int32_t stringIndex) override
    {
        const GUIState* state = ::GetCurrentGUIState();
        // With no current state the result is a zero vector, which a caller can't tell apart from
        // a real position at the origin.
        return state != nullptr ? GUIStyle::GetCursorPixelPosition(style, *state, position, content, stringIndex) : Vector2f();
    }
    int32_t GetCursorStringIndex(GUIStyleRecord& style, const Rectf& position, GUIContent& content, const Vector2f& pixelPosition) override
    {
        const GUIState* state = ::GetCurrentGUIState();
        return state != nullptr ? GUIStyle::GetCursorStringIndex(style, *state, position, content, pixelPosition) : 0;
    }
    int32_t GetNumCharactersThatFitWithinWidth(GUIStyleRecord& style, const UTF16String& text, float width) override
    {
        return GUIStyle::GetNumCharactersThatFitWithinWidth(style, text, width);
    }
    Vector2f CalcSize(GUIStyleRecord& style, GUIContent& content) override
    {
        const GUIState* state = ::GetCurrentGUIState();
        return state != nullptr ? GUIStyle::CalcSize(style, *state, content) : Vector2f();
    }
    Vector2f CalcSizeWithConstraints(GUIStyleRecord& style, GUIContent& content, const Vector2f& constraints) override
    {
        const GUIState* state = ::GetCurrentGUIState();
        return state != nullptr ? GUIStyle::CalcSizeWithConstraints(style, *state, content, constraints) : Vector2f();
    }
    float CalcHeight(GUIStyleRecord& style, GUIContent& content, float width) override
    {
        const GUIState* state = ::GetCurrentGUIState();
        return state != nullptr ? GUIStyle::CalcHeight(style, *state, content, width) : 0.0f;
    }
    // With no current state both references are left untouched, so the caller has to initialise
    // them.
    void CalcMinMaxWidth(GUIStyleRecord& style, GUIContent& content, float& minWidth, float& maxWidth) override
    {
        if (const GUIState* state = ::GetCurrentGUIState())
            GUIStyle::CalcMinMaxWidth(style, *state, content, minWidth, maxWidth);
    }
    float GetLineHeight(GUIStyleRecord& style) override { return GUIStyle::GetLineHeight(style); }
    void SetDefaultFont(Object* font) override { GUIStyle::SetDefaultFont(font); }
    // Returns the time of the last input on the current GUI display, not a difference between two
    // times.
    float GetCursorFlashOffset() override { return GetLastInputTime(GetCurrentGUIDisplay()); }
    // Nothing is stored, so callers can't rely on the event being remembered.
    void SetLastGUIEvent(int32_t, const InputEvent*) override {}
    void DispatchGUIEvent(InputEvent& event) override
    {
        // The event is passed by reference and runs as an input pass, so the caller can read
        // afterwards what type the GUI left in it. Without a manager it comes back unchanged.
        if (IMGUIManager* manager = GetIMGUIManagerPtr())
            manager->DoGUIEvent(event, true);
    }
};

// What the behaviour GUI pass runs over the module's states.
class IMGUIPassServices final : public BehaviourGUIPassServices
{
public:
    GUIState* GetGUIState(int32_t displayIndex) override { return ::GetGUIState(displayIndex); }
    // The clip calls dereference the state's event without a test, so an event must be set before
    // the pass begins and stay set until it ends. GetCurrentEventType below does accept a state
    // with no event.
    void BeginOnGUI(GUIState& state) override { guiclip::BeginOnGUI(state.clip, *state.event); }
    void EndOnGUI(GUIState& state) override { guiclip::EndOnGUI(state.clip, *state.event); }
    void ResetClipState(GUIState& state) override { guiclip::Reset(state.clip); }
    // The pass's opaque record is the owner state the module handed it.
    void BeginEvent(GUIState& state, ObjectGUIState& record) override
    {
        // Reverses the cast made in IMGUIModule::CallOnGUI. The two must name the same real type,
        // since the compiler can't check either.
        guistate::BeginEvent(state, reinterpret_cast<GUIOwnerState&>(record));
    }
    void EndEvent(GUIState& state) override { guistate::EndEvent(state); }
    int32_t GetCurrentEventType(const GUIState& state) override { return state.event != nullptr ? state.event->type : InputEvent::kIgnore; }
    void CallBeginGUI(int32_t skinMode, InstanceID instanceID, int32_t layoutMode) override
    {
        const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses();
        // A scripting class set without this method makes the step a no-op, so the pass goes on
        // without it.
        if (!classes.beginGUI)
            return;
        ScriptingInvocation call(classes.beginGUI);
        call.AddInt(skinMode);
        call.AddInt(instanceID);
        call.AddInt(layoutMode);
        // Receives the exception so that it ends here; the void return gives the pass no sign that
        // the call threw.
        ScriptingExceptionPtr thrown = nullptr;
        call.Invoke(&thrown);
    }
    void CallEndGUI(int32_t layoutMode) override
    {
        const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses();
        if (!classes.endGUI)
            return;
        ScriptingInvocation call(classes.endGUI);
        call.AddInt(layoutMode);
        ScriptingExceptionPtr thrown = nullptr;
        call.Invoke(&thrown);
    }
    bool CallEndGUIFromException(ScriptingObject* exception) override
    {
        const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses();
        // False is also the answer when the managed method is missing, so the exception then
        // counts as not handled by it.
        if (!classes.endGUIFromException)
            return false;
        ScriptingInvocation call(classes.endGUIFromException);
        call.AddObject(reinterpret_cast<ScriptingObjectPtr>(exception));
        call.SetLogException(false);
        ScriptingExceptionPtr thrown = nullptr;
        return call.InvokeReturningBool(&thrown);
    }
    // The method handle travels as the address of the module's own copy.
    void InvokeGUIMethod(ScriptingObject* instance, ScriptingMethod* method, void*, ScriptingObject*& exception) override
    {
        // The pointer refers to a local variable in IMGUIModule::CallOnGUI. It is valid until that
        // call returns and must not be kept.
        const auto& onGUI = *reinterpret_cast<const ScriptingMethodPtr*>(method);
        ScriptingInvocation call(reinterpret_cast<ScriptingObjectPtr>(instance), onGUI);
        // Logging is off because the exception goes back to the pass through the reference, which
        // can then offer it to CallEndGUIFromException or log it with the instance ID. Logging
        // here as well could report it twice.
        call.SetLogException(false);
        ScriptingExceptionPtr thrown = nullptr;
        call.Invoke(&thrown);
        // Written on success too: the reference becomes null when nothing was thrown, which clears
        // any earlier value.
        exception = reinterpret_cast<ScriptingObject*>(thrown);
    }
    void LogScriptingException(ScriptingObject* exception, InstanceID instanceID) override
    {
        ::LogScriptingException(reinterpret_cast<ScriptingExceptionPtr>(exception), instanceID);
    }
};

IMGUIPage s_IMGUIPage;
IMGUIPassServices s_IMGUIPassServices;
// True while this file's services are the ones registration installed. CreateIMGUIModule reads it
// to decide whether to build anything.
bool s_IMGUIPageInstalled = false;

// Fills the module's entry in the reserved callback list, which has no work to do here.
void IMGUINothingToDo()
{
}

template <class Array, class Function> void IMGUIRegisterOnce(Array& array, Function function)
{
    // Removing first keeps one entry per function however often registration runs. A double entry
    // would call the function twice per list run.
    array.Unregister(function);
    array.Register(function);
}
} // namespace

bool IMGUIModule::CallOnGUI(int32_t displayIndex, GUIOwnerState& ownerState, int32_t layoutMode, int32_t skinMode, ScriptingMethodPtr onGUI,
                            void*, int32_t instanceID)
{
    // The pass takes an opaque pointer, so the handle is copied to a local and its address is
    // passed. InvokeGUIMethod turns it back into a handle, and the local outlives the synchronous
    // pass.
    ScriptingMethodPtr method = onGUI;
    return DoBehaviourGUIPass(displayIndex, reinterpret_cast<ObjectGUIState&>(ownerState), layoutMode, skinMode,
                              reinterpret_cast<ScriptingMethod*>(&method), nullptr, instanceID);
}

void IMGUIModule::AddGUIObject(BehaviourListNode& node)
{
    // With no manager the node is left unlinked and the caller isn't told.
    if (IMGUIManager* manager = GetIMGUIManagerPtr())
        manager->AddGUIObject(node);
}

TarvicClass* IMGUIModule::GetGUIStyleClass()
{
    return GetIMGUIScriptingClasses().guiStyle;
}

// Asks managed code which displays the class's OnGUI targets. The fallback is 1, just the lowest
// bit, for a null class, a missing method, an exception or a returned -1. Other values pass
// through unchanged: 4 stays 4, and 0 stays 0 rather than becoming 1.
int32_t IMGUIModule::GetTargetDisplayMask(ScriptingClassPtr klass)
{
    const IMGUIScriptingClasses& classes = GetIMGUIScriptingClasses();
    if (klass == nullptr || !classes.getGUITargetAttrValue)
        return 1;
    ScriptingInvocation call(classes.getGUITargetAttrValue);
    call.AddObject(GetScriptingTypeObjectOfClass(klass));
    call.AddString("OnGUI");
    call.SetLogException(false);
    ScriptingExceptionPtr thrown = nullptr;
    const int32_t value = call.InvokeReturningInt(&thrown);
    // The exception is tested first, because the returned integer means nothing after a throw.
    return thrown != nullptr || value == -1 ? 1 : value;
}

void CreateIMGUIModule()
{
    // A GUI provider installed before start-up (the test players' fake)
    // keeps its place; the module then stays out.
    if (!s_IMGUIPageInstalled || s_IMGUIModule != nullptr)
        return;
    s_IMGUIModule = KORVA_NEW(IMGUIModule, MemLabel::EditorGui);
    // Published before the rest is initialised, so code reached from InitializeIMGUI already finds
    // the module through GetIIMGUI.
    SetIIMGUI(s_IMGUIModule);
    InitializeIMGUI();
}

void InitializeIMGUI()
{
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    callbacks.steps[PlayerLoopSlot::IMGUIInputEvents] = &IMGUIEventStep;
    callbacks.overlayGUIHook = &IMGUIRepaintHook;
    CreateIMGUIManager();
    // One state per display, made after the manager; CleanupIMGUI takes them down in the opposite
    // order.
    for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
        CreateGUIState(d);
}

void CleanupIMGUI()
{
    for (int32_t d = 0; d < kGUIDisplayStateCount; ++d)
        DestroyGUIState(d);
    DestroyIMGUIManager();
    DestroyGUISharedState();
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    // The slot is cleared just when it still holds this function, so a step that something else
    // put there survives. The overlay hook below gets the same test.
    if (callbacks.steps[PlayerLoopSlot::IMGUIInputEvents] == &IMGUIEventStep)
        callbacks.steps[PlayerLoopSlot::IMGUIInputEvents] = nullptr;
    if (callbacks.overlayGUIHook == &IMGUIRepaintHook)
        callbacks.overlayGUIHook = nullptr;
    ForgetGUIMaterials();
}

void DestroyIMGUIModule()
{
    if (s_IMGUIModule == nullptr)
        return;
    // Must run while the module still exists and is published; the pointers are cleared after it.
    CleanupIMGUI();
    // The label has to match the one used in CreateIMGUIModule.
    KORVA_DELETE(s_IMGUIModule, MemLabel::EditorGui);
    s_IMGUIModule = nullptr;
    SetIIMGUI(nullptr);
}

void RegisterIMGUIModule()
{
    // On a repeated call the page is already in place, so this block is skipped and the flag keeps
    // its value.
    if (IsDefaultIMGUIServices())
    {
        SetIMGUIServices(&s_IMGUIPage);
        SetBehaviourGUIPassServices(&s_IMGUIPassServices);
        s_IMGUIPageInstalled = true;
    }
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    // The callbacks are registered even when another provider kept its place; CreateIMGUIModule
    // then returns early because the flag is false.
    IMGUIRegisterOnce(callbacks.initialize, &CreateIMGUIModule);
    IMGUIRegisterOnce(callbacks.reserved, &IMGUINothingToDo);
    IMGUIRegisterOnce(callbacks.cleanup, &DestroyIMGUIModule);
}

void RemoveIMGUIModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&CreateIMGUIModule);
    callbacks.reserved.Unregister(&IMGUINothingToDo);
    callbacks.cleanup.Unregister(&DestroyIMGUIModule);
    // Called directly, since the cleanup entry was just removed and would no longer do it. If the
    // cleanup list already ran, the null module makes this a no-op.
    DestroyIMGUIModule();
    if (s_IMGUIPageInstalled)
    {
        // Each service is withdrawn if it is still the one installed here. A provider set later by
        // other code stays.
        if (&GetIMGUIServices() == &s_IMGUIPage)
            SetIMGUIServices(nullptr);
        if (&GetBehaviourGUIPassServices() == &s_IMGUIPassServices)
            SetBehaviourGUIPassServices(nullptr);
        s_IMGUIPageInstalled = false;
    }
}
