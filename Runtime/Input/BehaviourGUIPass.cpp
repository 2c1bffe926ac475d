/*
 * Runs one behaviour's GUI method through a replaceable services object, whose defaults do
 * nothing. A pass first resolves the behaviour, its managed instance and the display's GUI state,
 * and gives up before any begin call if one is missing. It then nests clip state, event and
 * managed begin calls around the method and unwinds them in reverse, with a separate ending for a
 * managed exception.
 */
#include "Runtime/Input/BehaviourGUIPass.h"

#include "Runtime/InputEvent/InputEvent.h"

namespace
{
BehaviourGUIPassServices s_DefaultServices;
// Never null, since the setter puts the defaults in place of null; callers can use the reference
// unchecked.
BehaviourGUIPassServices* s_Services = &s_DefaultServices;
} // namespace

GUIState* BehaviourGUIPassServices::GetGUIState(int32_t)
{
    return nullptr;
}

void BehaviourGUIPassServices::BeginOnGUI(GUIState&)
{
}

void BehaviourGUIPassServices::EndOnGUI(GUIState&)
{
}

void BehaviourGUIPassServices::ResetClipState(GUIState&)
{
}

void BehaviourGUIPassServices::BeginEvent(GUIState&, ObjectGUIState&)
{
}

void BehaviourGUIPassServices::EndEvent(GUIState&)
{
}

int32_t BehaviourGUIPassServices::GetCurrentEventType(const GUIState&)
{
    return InputEvent::kIgnore;
}

void BehaviourGUIPassServices::CallBeginGUI(int32_t, InstanceID, int32_t)
{
}

void BehaviourGUIPassServices::CallEndGUI(int32_t)
{
}

bool BehaviourGUIPassServices::CallEndGUIFromException(ScriptingObject*)
{
    return false;
}

void BehaviourGUIPassServices::InvokeGUIMethod(ScriptingObject*, ScriptingMethod*, void*, ScriptingObject*&)
{
}

void BehaviourGUIPassServices::LogScriptingException(ScriptingObject*, InstanceID)
{
}

BehaviourGUIPassServices& GetBehaviourGUIPassServices()
{
    return *s_Services;
}

void SetBehaviourGUIPassServices(BehaviourGUIPassServices* services)
{
    s_Services = services != nullptr ? services : &s_DefaultServices;
}

bool DoBehaviourGUIPass(int32_t displayIndex, ObjectGUIState& record, int32_t modeA, int32_t modeB, ScriptingMethod* method,
                        void* methodData, InstanceID instanceID)
{
    const Object* behaviour = Object::IDToPointer(instanceID);
    if (behaviour == nullptr)
        return false;
    ScriptingObject* instance = behaviour->GetCachedScriptingObject();
    if (instance == nullptr)
        return false;
    BehaviourGUIPassServices& services = GetBehaviourGUIPassServices();
    GUIState* state = services.GetGUIState(displayIndex);
    if (state == nullptr)
        return false;
    // Read before managed code runs, so logging afterwards does not touch the behaviour again.
    const InstanceID id = behaviour->GetInstanceID();

    services.BeginOnGUI(*state);
    services.BeginEvent(*state, record);
    services.CallBeginGUI(modeB, id, modeA);
    ScriptingObject* exception = nullptr;
    services.InvokeGUIMethod(instance, method, methodData, exception);
    if (exception == nullptr)
    {
        services.CallEndGUI(modeA);
        services.EndEvent(*state);
        services.EndOnGUI(*state);
    }
    else
    {
        // This path skips CallEndGUI and EndOnGUI, as the method may have left clips unbalanced,
        // but EndEvent still has to match BeginEvent.
        const bool claimed = services.CallEndGUIFromException(exception);
        // The clip state may be left anywhere by the exception; the next pass
        // starts clean.
        services.ResetClipState(*state);
        services.EndEvent(*state);
        if (!claimed)
        {
            services.LogScriptingException(exception, id);
            return false;
        }
    }
    // A claimed exception also gets here, so it can still report a used event. The type is read
    // after the method, which may have changed it.
    return services.GetCurrentEventType(*state) == InputEvent::kUsed;
}
