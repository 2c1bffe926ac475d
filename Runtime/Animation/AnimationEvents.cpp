// Animation events: the walk over a played stretch of a clip, the call of one
// event on the game object's scripts, and the managed event record.
#include "Runtime/Animation/AnimationEvents.h"

#include <cmath>
#include <cstring>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Vorbelt/Clip.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace
{
// Null until SetAnimationEventCallback sets it. While it is set, FireAnimationEvent hands it the
// event and returns its answer, and the walk over the components does not run.
Animator::AnimationEventCallback s_EventCallback = nullptr;

// The managed clip information: the clip's identifier and its weight.
struct AnimatorClipInfo
{
    int32_t clipInstanceID;
    float weight;
};
// The struct is copied byte for byte into the managed field "m_AnimatorClipInfo", so a change of
// its size or member order would put wrong data there.
static_assert(sizeof(AnimatorClipInfo) == 8, "the managed clip information is 8 bytes");

// Looks the field up by name and copies sizeof(T) raw bytes to its offset from the start of the
// object. T must have the managed field's exact width: a double written to a float field would
// also overwrite the four bytes after it. A name the class lacks is skipped without a message.
template <class T> void SetField(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(klass, name);
    if (field != nullptr)
        std::memcpy(reinterpret_cast<uint8_t*>(object) + scripting_field_get_offset(field), &value, sizeof(T));
}

// The same copy for a struct whose size the caller states.
void SetFieldBytes(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const void* value, size_t size)
{
    ScriptingFieldPtr field = scripting_class_get_field_from_name(klass, name);
    if (field != nullptr)
        std::memcpy(reinterpret_cast<uint8_t*>(object) + scripting_field_get_offset(field), value, size);
}

enum class ArgumentResult
{
    kAdded,
    kUnsupported,
};

// Adds the event's argument for the method's one parameter.
ArgumentResult AddEventArgument(ScriptingInvocation& invocation, ScriptingMethodPtr method, AnimationClip::Event& event)
{
    // Parameter 0 is read without a check, so the caller must know that the method has one.
    ScriptingTypePtr type = scripting_method_get_param(method, 0);
    ScriptingClassPtr klass = scripting_class_from_type(type);
    switch (static_cast<TarvicTypeEnum>(scripting_type_get_type(type)))
    {
    case TarvicTypeEnum::R4:
        invocation.AddFloat(event.floatParameter);
        return ArgumentResult::kAdded;
    case TarvicTypeEnum::I4:
        invocation.AddInt(event.intParameter);
        return ArgumentResult::kAdded;
    case TarvicTypeEnum::String:
        invocation.AddString(event.stringParameter.c_str());
        return ArgumentResult::kAdded;
    default:
        break;
    }
    ScriptingClassPtr eventClass = GetAnimationScriptingClasses().animationEvent;
    // The null test matters when the event class is unknown too: two null classes would compare
    // equal.
    if (klass != nullptr && klass == eventClass)
    {
        ScriptingObjectPtr managed = scripting_object_new(eventClass);
        ConvertAnimationEvent(event, managed);
        invocation.AddObject(managed);
        return ArgumentResult::kAdded;
    }
    ScriptingClassPtr engineObject = GetCommonScriptingClasses().object;
    if (klass != nullptr && engineObject != nullptr && (klass == engineObject || scripting_class_is_subclass_of(klass, engineObject)))
    {
        Object* referenced = event.objectReferenceParameter;
        // An empty reference is still a valid argument: the method is called with null.
        if (referenced == nullptr)
        {
            invocation.AddObject(nullptr);
            return ArgumentResult::kAdded;
        }
        ScriptingObjectPtr wrapper = ScriptingWrapperFor(referenced);
        ScriptingClassPtr wrapperClass = wrapper != nullptr ? scripting_object_get_class(wrapper) : nullptr;
        // The wrapper must be an instance of the parameter's own class. An event that refers to an
        // object of an unrelated class ends as unsupported, and the method is not called.
        if (wrapperClass != nullptr && (wrapperClass == klass || scripting_class_is_subclass_of(wrapperClass, klass)))
        {
            invocation.AddObject(wrapper);
            return ArgumentResult::kAdded;
        }
    }
    if (klass != nullptr && scripting_class_is_enum(klass))
    {
        // An enum parameter shares the event's int parameter; there is no separate enum value.
        invocation.AddEnum(event.intParameter);
        return ArgumentResult::kAdded;
    }
    return ArgumentResult::kUnsupported;
}

// The event on one script behaviour: found by name in its class or a base,
// called with the argument its parameter asks for.
void CallEventOnBehaviour(MonoBehaviour& behaviour, AnimationClip::Event& event)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingMethodPtr method = behaviour.FindMethodByName(event.functionName.c_str());
    // No message here: the event is offered to every script behaviour of the game object, and most
    // need not have the method.
    if (instance == nullptr || method == nullptr)
        return;
    ScriptingInvocation invocation(instance, method);
    invocation.SetInstanceID(behaviour.GetInstanceID());
    const int32_t parameters = scripting_method_get_param_count(method);
    // The argument is built only for a method with exactly one parameter. A method without
    // parameters is called with none, whatever the event carries.
    if (parameters > 1 || (parameters == 1 && AddEventArgument(invocation, method, event) != ArgumentResult::kAdded))
    {
        ErrorStringObject(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the "
                                 "parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                                 scripting_method_get_name(method), behaviour.GetScriptClassName().c_str()),
                          behaviour.GetInstanceID());
        return;
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr returned = nullptr;
    {
        // Covers the call alone. The behaviour is used again below, and the caller is still
        // walking the game object's components.
        DisallowDestructionScope noDestruction;
        returned = invocation.Invoke(&exception);
    }
    // A return value may be a coroutine to start; after an exception it is ignored.
    if (returned != nullptr && exception == nullptr)
        behaviour.HandleCoroutineReturnValue(method, returned);
}
} // namespace

void Animator::SetAnimationEventCallback(AnimationEventCallback callback)
{
    s_EventCallback = callback;
}

void ConvertAnimationEvent(const AnimationClip::Event& event, ScriptingObjectPtr managed)
{
    if (managed == nullptr)
        return;
    ScriptingClassPtr klass = scripting_object_get_class(managed);
    SetField(managed, klass, "m_Time", event.time);
    SetField(managed, klass, "m_FunctionName", scripting_string_new_wrapper(event.functionName.c_str()));
    SetField(managed, klass, "m_StringParameter", scripting_string_new_wrapper(event.stringParameter.c_str()));
    Object* referenced = event.objectReferenceParameter;
    SetField(managed, klass, "m_ObjectReferenceParameter", referenced != nullptr ? ScriptingWrapperFor(referenced) : nullptr);
    SetField(managed, klass, "m_FloatParameter", event.floatParameter);
    SetField(managed, klass, "m_IntParameter", event.intParameter);
    SetField(managed, klass, "m_MessageOptions", event.messageOptions);
    // 1 stands for a state sender, 2 for clip information without one, 0 for neither.
    // FireAnimationEvent clears the sender and sets the clip information, so its events get 2.
    const int32_t source = event.stateSender != nullptr ? 1 : (event.clipInfo != nullptr ? 2 : 0);
    SetField(managed, klass, "m_Source", source);
    SetField(managed, klass, "m_StateSender", static_cast<ScriptingObjectPtr>(nullptr));
    // Zeroed first, so an event converted outside a call writes zeros and not leftover stack
    // bytes.
    AnimatorStateInfo stateInfo{};
    if (event.stateInfo != nullptr)
        std::memcpy(&stateInfo, event.stateInfo, sizeof(stateInfo));
    SetFieldBytes(managed, klass, "m_AnimatorStateInfo", &stateInfo, sizeof(stateInfo));
    AnimatorClipInfo clipInfo{};
    if (event.clipInfo != nullptr)
    {
        // Copied to a local, so that clearing the identifier below leaves the caller's record
        // alone.
        std::memcpy(&clipInfo, event.clipInfo, sizeof(clipInfo));
        // The identifier only of a clip that is still alive.
        if (Object::IDToPointer(clipInfo.clipInstanceID) == nullptr)
            clipInfo.clipInstanceID = 0;
    }
    SetFieldBytes(managed, klass, "m_AnimatorClipInfo", &clipInfo, sizeof(clipInfo));
}

bool FireAnimationEvent(Animator& animator, AnimationClip& clip, int32_t eventIndex, const AnimationEventRequest& request)
{
    GameObject* gameObject = animator.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return false;
    // Asked after the activity test, so the callback is not reached for an inactive game object.
    if (s_EventCallback != nullptr)
        return s_EventCallback(animator, clip, eventIndex, request);
    AnimationClip::Event& event = clip.m_Events[static_cast<size_t>(eventIndex)];
    const AnimatorClipInfo clipInfo{request.clipInstanceID, request.clipWeight};
    // The count is read again on each turn, because a called method can add or remove components.
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Korva::Component* component = gameObject->GetComponentAtIndex(i);
        if (component == nullptr || !component->IsDerivedFrom(MonoBehaviour::GetClassRecordStatic()))
            continue;
        // The context is set anew for each behaviour, since it is cleared after each call.
        event.stateSender = nullptr;
        event.stateInfo = &request.stateInfo;
        event.clipInfo = &clipInfo;
        CallEventOnBehaviour(*static_cast<MonoBehaviour*>(component), event);
        // Both pointers lead to data that lives no longer than this call, and the event stays in
        // the clip. Left in place they would dangle.
        event.stateInfo = nullptr;
        event.clipInfo = nullptr;
    }
    // True says that the game object was active, not that a method was found.
    return true;
}

void FireClipEvents(AnimationClip& clip, Animator& animator, const AnimationEventRequest& request, bool reversed, float from, float to)
{
    const dynamic_array<AnimationClip::Event>& events = clip.m_Events;
    if (from == to || events.empty())
        return;
    const vorbelt::ClipConstant* runtime = clip.GetRuntimeClip();
    const bool looping = runtime != nullptr && runtime->m_Looping;
    const float length = clip.GetLength();
    int32_t repetitions = 1;
    // A clip of length 0 plays one repetition: to / length has no end.
    if (length > 0.0f && length < to && looping)
    {
        // For a clip of length 2 and a stretch ending at 5, floor(2.5) + 1 gives 3 repetitions,
        // which start at 0, 2 and 4.
        const float count = std::floor(to / length) + 1.0f;
        if (count < 1.0f)
            return;
        repetitions = static_cast<int32_t>(count);
    }
    const int32_t count = static_cast<int32_t>(events.size());
    if (from < to)
    {
        if (reversed)
            return;
        for (int32_t k = 0; k < repetitions; ++k)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                // Event times are shifted by whole lengths. With length 2, an event at 0.5 and a
                // stretch from 1.8 to 2.6, the first repetition gives 0.5 and misses; the second
                // gives 2.5 and fires.
                const float t = length * static_cast<float>(k) + events[static_cast<size_t>(i)].time;
                // The start is left out and the end included, so an event exactly on the border of
                // two successive stretches fires once.
                if (from < t && t <= to)
                    FireAnimationEvent(animator, clip, i, request);
                // Relies on the events being sorted by rising time. It leaves this repetition
                // only.
                if (t > to)
                    break;
            }
        }
        return;
    }
    for (int32_t k = 0; k < repetitions; ++k)
    {
        // Last event first, so that events fire in the order in which backward play meets them.
        for (int32_t i = count - 1; i >= 0; --i)
        {
            const float t = events[static_cast<size_t>(i)].time - length * static_cast<float>(k);
            // Again the start is left out and the end included: from 1.5 to 0.5, an event at 0.5
            // fires and one at 1.5 does not.
            if (to <= t && t < from)
                FireAnimationEvent(animator, clip, i, request);
            if (t <= to)
                break;
        }
    }
}
