#pragma once

#include <cstdint>

#include "Runtime/Objects/Object.h"

// Opaque records of the immediate-mode GUI: the GUI state of one display (its
// clip state and current event) and a behaviour's own GUI state record.
struct GUIState;
struct ObjectGUIState;
// A managed method, opaque to the engine.
struct ScriptingMethod;

// What the behaviour GUI pass needs of the immediate-mode GUI and of the
// scripting bridge, which install it when they register. The defaults stand for
// an engine without either: there is no GUI state, so no pass runs.
class BehaviourGUIPassServices
{
public:
    virtual ~BehaviourGUIPassServices() = default;

    // The GUI state of a display; null when there is none.
    virtual GUIState* GetGUIState(int32_t displayIndex);
    // Begins the state's clip state for its current event and pushes the root clip.
    virtual void BeginOnGUI(GUIState& state);
    // Pops the root clip; reports unbalanced clips unless the event is ignored or used.
    virtual void EndOnGUI(GUIState& state);
    virtual void ResetClipState(GUIState& state);
    // Makes the record the state's current object GUI state and increases the depth.
    virtual void BeginEvent(GUIState& state, ObjectGUIState& record);
    virtual void EndEvent(GUIState& state);
    virtual int32_t GetCurrentEventType(const GUIState& state);

    // The managed static calls of the GUI utility class.
    virtual void CallBeginGUI(int32_t modeB, InstanceID instanceID, int32_t modeA);
    virtual void CallEndGUI(int32_t modeA);
    // True when the managed GUI code claims the exception.
    virtual bool CallEndGUIFromException(ScriptingObject* exception);
    // Runs the GUI method on the managed instance; a managed exception is handed
    // back through exception, never propagated.
    virtual void InvokeGUIMethod(ScriptingObject* instance, ScriptingMethod* method, void* methodData, ScriptingObject*& exception);
    // Logs a managed exception as an Exception entry naming the object.
    virtual void LogScriptingException(ScriptingObject* exception, InstanceID instanceID);
};

// The installed services or the defaults; null restores the defaults. Main
// thread, while no pass runs.
BehaviourGUIPassServices& GetBehaviourGUIPassServices();
void SetBehaviourGUIPassServices(BehaviourGUIPassServices* services);

// The first operation of the immediate-mode GUI module: runs one behaviour's GUI
// method for the display's current event between the managed begin and end
// calls. Modes A and B pass through unchanged. A managed exception never
// escapes: the managed GUI code claims it, or it is logged with the behaviour's
// instance identifier and the pass returns false. Otherwise true when the
// current event was used. False, running nothing, when the behaviour is not
// alive, has no managed instance, or the display has no GUI state.
bool DoBehaviourGUIPass(int32_t displayIndex, ObjectGUIState& record, int32_t modeA, int32_t modeB, ScriptingMethod* method,
                        void* methodData, InstanceID instanceID);
