// Internal calls of the director's playables: KorvaEngine.Experimental.Director.
// Playable, GenericMixerPlayable and Playables, and the checks of the handles
// scripts pass in.

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/PlayableChecks.h"
#include "Runtime/Services/Animation.h"

// Turns the playable handles that scripts hold into engine playables, checks them, and passes the
// work to the AnimationServices. A handle pairs a record pointer with the version the record had
// when the handle was made. An entry point reads the handle from the script's struct by address,
// validates it and then calls the service; results that are playables go back as new handles.
// Destroying a playable raises its record's version, which is what makes remaining copies of the
// handle stale. Bad handles raise managed exceptions, while an operation the playable's permission
// flags forbid only logs an error and returns.
struct KorvaEngine_Experimental_Director_Playable;

namespace
{
// The source lines of the refusals that the permission flags cause.
constexpr int32_t kPlayableWeightsRefusedLogLine = 251;
constexpr int32_t kPlayableDestroyRefusedLogLine = 371;
// Connect and disconnect are refused with the same message, so the line number is what tells the
// two log entries apart.
constexpr int32_t kPlayableConnectRefusedLogLine = 394;
constexpr int32_t kPlayableDisconnectRefusedLogLine = 414;

constexpr int32_t kGenericMixerPlayableKind = 3;

constexpr const char* kPlayableInputsRefused = "Cannot change inputs on playables where canChangeInputs is false.";

using DirectorPlayableLayout = KorvaEngine_Experimental_Director_Playable;

// The struct is only declared here, so its memory is read as a PlayableHandle; the managed struct
// must keep the same layout.
PlayableHandle ReadPlayableHandle(const DirectorPlayableLayout* address)
{
    return korva::bindings::ReadValue<PlayableHandle>(address);
}

void WritePlayableHandle(DirectorPlayableLayout* address, const PlayableHandle& handle)
{
    korva::bindings::WriteValue(address, handle);
}

// The playable of a handle that must be valid. A valid record has its
// playable; one without raises as a null reference rather than being used.
Playable& ValidatedPlayable(const PlayableHandle& handle)
{
    CheckPlayableHandle(handle);
    if (handle.record->playable == nullptr)
        RaiseNullReferenceException("(null)");
    return *handle.record->playable;
}

Playable& ValidatedPlayable(const DirectorPlayableLayout* address)
{
    return ValidatedPlayable(ReadPlayableHandle(address));
}

// A handle to the playable; the null handle when there is none.
PlayableHandle PlayableHandleOf(Playable* playable)
{
    AnimationServices& animation = GetAnimationServices();
    PlayableHandleRecord* record = playable != nullptr ? animation.GetHandleRecord(*playable) : nullptr;
    if (record == nullptr)
        return animation.GetNullHandle();
    // Captures the current version: a handle made at version 4 stops matching once InternalDestroy
    // moves the record to 5.
    return {record, record->version};
}

// The flags name what is forbidden, so one shared bit is enough to refuse: flags 0b0110 with
// forbidden 0b0010 leave 0b0010 and give false, while flags 0b0100 leave 0 and give true.
bool PlayableAllows(const Playable& playable, uint32_t forbidden)
{
    return (GetAnimationServices().GetPermissionFlags(playable) & forbidden) == 0;
}

void LogPlayableRefusal(const char* message, int32_t line)
{
    LogMessage(message, 0, "", line, kLogModeError);
}
} // namespace

void CheckPlayableHandle(const PlayableHandle& handle)
{
    // Tested before the record pointer, because a zeroed handle has neither version nor record and
    // its author needs the hint about Create, not the one about null.
    if (handle.version == 0)
        RaiseInvalidOperationException(
            "This playable is invalid. To create a valid playable, please use the Create method for your playable type");
    if (handle.record == nullptr)
        RaiseNullReferenceException(
            "This playable is null. Call IsValid() on playables to verify that they are valid before calling methods on them.");
    if (!handle.IsValid())
        RaiseInvalidOperationException("This playable is invalid. It may have been deleted.");
}

// Allowing null only covers a null record with a nonzero version; a zeroed handle is refused by
// the first test whatever nullAllowed says.
void CheckPlayableArgument(const PlayableHandle& handle, bool nullAllowed)
{
    if (handle.version == 0)
        RaiseArgumentException(
            "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate Create method");
    if (handle.record != nullptr && !handle.IsValid())
        RaiseInvalidOperationException("The playable passed as an argument is invalid. It may have been deleted.");
    if (handle.record == nullptr && !nullAllowed)
        RaiseArgumentNullException(
            "The playable passed as an argument is null. Call IsValid() on playables to verify that they are valid before you use them.");
}

namespace korva::icalls::KorvaEngine::Experimental::Director::Playable
{
// Skips CheckPlayableHandle, since a script asks this to find out whether a handle can be used and
// must get an answer instead of an exception.
int32_t INTERNAL_CALL_IsValidInternal(DirectorPlayableLayout* playable)
{
    return bindings::BooleanResult(ReadPlayableHandle(playable).IsValid());
}

int32_t INTERNAL_CALL_GetPlayStateInternal(DirectorPlayableLayout* playable)
{
    return GetAnimationServices().GetPlayState(ValidatedPlayable(playable));
}

void INTERNAL_CALL_SetPlayStateInternal(DirectorPlayableLayout* playable, int32_t playState)
{
    GetAnimationServices().SetPlayState(ValidatedPlayable(playable), playState);
}

double INTERNAL_CALL_GetTimeInternal(DirectorPlayableLayout* playable)
{
    return GetAnimationServices().GetTime(ValidatedPlayable(playable));
}

void INTERNAL_CALL_SetTimeInternal(DirectorPlayableLayout* playable, double time)
{
    GetAnimationServices().SetTime(ValidatedPlayable(playable), time);
}

double INTERNAL_CALL_GetDurationInternal(DirectorPlayableLayout* playable)
{
    return GetAnimationServices().GetDuration(ValidatedPlayable(playable));
}

void INTERNAL_CALL_SetDurationInternal(DirectorPlayableLayout* playable, double duration)
{
    GetAnimationServices().SetDuration(ValidatedPlayable(playable), duration);
}

int32_t INTERNAL_CALL_GetInputCountInternal(DirectorPlayableLayout* playable)
{
    return GetAnimationServices().GetInputCount(ValidatedPlayable(playable));
}

int32_t INTERNAL_CALL_GetOutputCountInternal(DirectorPlayableLayout* playable)
{
    return GetAnimationServices().GetOutputCount(ValidatedPlayable(playable));
}

void INTERNAL_CALL_GetInputInternal(DirectorPlayableLayout* playable, int32_t index, DirectorPlayableLayout* value)
{
    const ::Playable& node = ValidatedPlayable(playable);
    AnimationServices& animation = GetAnimationServices();
    ::Playable* input = index >= 0 && index < animation.GetInputCount(node) ? animation.GetInput(node, index) : nullptr;
    // An index outside the count arrives here as nullptr and becomes the null handle: with 2
    // inputs, 0 and 1 are looked up while -1 and 2 are not.
    WritePlayableHandle(value, PlayableHandleOf(input));
}

void INTERNAL_CALL_GetOutputInternal(DirectorPlayableLayout* playable, int32_t index, DirectorPlayableLayout* value)
{
    const ::Playable& node = ValidatedPlayable(playable);
    AnimationServices& animation = GetAnimationServices();
    ::Playable* output = index >= 0 && index < animation.GetOutputCount(node) ? animation.GetOutput(node, index) : nullptr;
    WritePlayableHandle(value, PlayableHandleOf(output));
}

void INTERNAL_CALL_SetInputWeightFromIndexInternal(DirectorPlayableLayout* playable, int32_t index, float weight)
{
    ::Playable& node = ValidatedPlayable(playable);
    if (!PlayableAllows(node, kPlayableCannotSetWeights))
    {
        LogPlayableRefusal("Cannot change weights on playables where canSetWeights is false.", kPlayableWeightsRefusedLogLine);
        return;
    }
    GetAnimationServices().SetInputWeight(node, index, weight);
}

float INTERNAL_CALL_GetInputWeightInternal(DirectorPlayableLayout* playable, int32_t index)
{
    const ::Playable& node = ValidatedPlayable(playable);
    AnimationServices& animation = GetAnimationServices();
    return index >= 0 && index < animation.GetInputCount(node) ? animation.GetInputWeight(node, index) : 0.0f;
}
} // namespace korva::icalls::KorvaEngine::Experimental::Director::Playable

namespace korva::icalls::KorvaEngine::Experimental::Director::GenericMixerPlayable
{
void InternalCreate(DirectorPlayableLayout* playable)
{
    // When the service returns no playable, PlayableHandleOf turns the nullptr into the null
    // handle, so the script's struct is written either way.
    WritePlayableHandle(playable, PlayableHandleOf(GetAnimationServices().CreatePlayable(MemLabel::Director, kGenericMixerPlayableKind)));
}
} // namespace korva::icalls::KorvaEngine::Experimental::Director::GenericMixerPlayable

namespace korva::icalls::KorvaEngine::Experimental::Director::Playables
{
// The handle arrives split into pointer and version, and the outcomes are tested in order: a null
// record raises, a stale version gives null, a missing playable or type raises, and an unrelated
// type raises an invalid cast.
System_Object* CastToInternal(System_Type* castType, intptr_t handle, int32_t version)
{
    auto* record = reinterpret_cast<PlayableHandleRecord*>(handle);
    if (record == nullptr)
        RaiseNullReferenceException("(null)");
    // The version crosses as a signed integer and is compared by its bits: -1 matches 0xFFFFFFFF.
    if (record->version != static_cast<uint32_t>(version))
        return nullptr;
    if (record->playable == nullptr || castType == nullptr)
        RaiseNullReferenceException("(null)");
    ScriptingClassPtr klass = scripting_class_from_system_type(reinterpret_cast<ScriptingObjectPtr>(castType));
    ScriptingObjectPtr cast = GetAnimationServices().CastTo(*record->playable, klass);
    if (cast == nullptr)
        RaiseInvalidCastException("Invalid cast between unrelated Playable types");
    return bindings::AsLayout<System_Object>(cast);
}

void INTERNAL_CALL_InternalDestroy(DirectorPlayableLayout* playable)
{
    const PlayableHandle handle = ReadPlayableHandle(playable);
    ::Playable& node = ValidatedPlayable(handle);
    if (!PlayableAllows(node, kPlayableCannotDestroy))
    {
        LogPlayableRefusal("Cannot destroy playables where canDestroy is false.", kPlayableDestroyRefusedLogLine);
        return;
    }
    GetAnimationServices().Destroy(node);
    // Reaches the record through the handle read at the start, since node no longer refers to a
    // live playable; the record has to outlive it. Copies of the handle held elsewhere keep the
    // old version and count as stale from here on.
    ++handle.record->version;
}

// Both handles are checked before the permission, so a bad one raises even where the connection
// would be refused. Only the target's flags count, as its inputs are what changes. A null source
// is passed to the service as nullptr. A false result means either a refusal here, with a log
// entry, or a failure reported by the service.
int32_t INTERNAL_CALL_ConnectInternal(DirectorPlayableLayout* source, DirectorPlayableLayout* target, int32_t sourceOutputPort,
                                      int32_t targetInputPort)
{
    ::Playable& targetPlayable = ValidatedPlayable(target);
    const PlayableHandle sourceHandle = ReadPlayableHandle(source);
    CheckPlayableArgument(sourceHandle, true);
    if (!PlayableAllows(targetPlayable, kPlayableCannotChangeInputs))
    {
        LogPlayableRefusal(kPlayableInputsRefused, kPlayableConnectRefusedLogLine);
        return 0;
    }
    ::Playable* sourcePlayable = sourceHandle.record != nullptr ? sourceHandle.record->playable : nullptr;
    return bindings::BooleanResult(GetAnimationServices().Connect(sourcePlayable, targetPlayable, sourceOutputPort, targetInputPort));
}

void INTERNAL_CALL_DisconnectInternal(DirectorPlayableLayout* target, int32_t inputPort)
{
    ::Playable& node = ValidatedPlayable(target);
    if (!PlayableAllows(node, kPlayableCannotChangeInputs))
    {
        LogPlayableRefusal(kPlayableInputsRefused, kPlayableDisconnectRefusedLogLine);
        return;
    }
    GetAnimationServices().Disconnect(node, inputPort);
}
} // namespace korva::icalls::KorvaEngine::Experimental::Director::Playables
