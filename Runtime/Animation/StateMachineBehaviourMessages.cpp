// The state machine behaviour messages: the method lookups of the seven
// script message slots, the dispatch to the behaviours of a state through the
// controller's behaviour map, and the Animator's walk over its layers.
#include "Runtime/Animation/StateMachineBehaviourMessages.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorControllerPlayable.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptMessageTable.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Vorbelt/Controller.h"
#include "Runtime/Vorbelt/StateMachine.h"

namespace
{
// Message identifier (a bit, so several can be asked for at once), script
// message slot and name.
struct StateMachineMessage
{
    int32_t identifier;
    int32_t slot;
    const char* name;
};
// Identifiers up to 16 are state messages and the two above are sub-state machine messages; the
// registration below splits on that value, so a new row must keep to it.
constexpr StateMachineMessage kStateMachineMessages[] = {
    {1, kScriptMessageOnStateEnter, "OnStateEnter"},
    {2, kScriptMessageOnStateExit, "OnStateExit"},
    {4, kScriptMessageOnStateUpdate, "OnStateUpdate"},
    {8, kScriptMessageOnStateMove, "OnStateMove"},
    {16, kScriptMessageOnStateIK, "OnStateIK"},
    {32, kScriptMessageOnStateMachineEnter, "OnStateMachineEnter"},
    {64, kScriptMessageOnStateMachineExit, "OnStateMachineExit"},
};
static_assert(std::size(kStateMachineMessages) == 7, "seven state machine messages, slots 22 to 28");

// Compares for equality, not by bit: 4 finds the update slot, while a combined value such as 3
// matches no row and gives -1.
int32_t SlotOfMessage(int32_t identifier)
{
    for (const StateMachineMessage& message : kStateMachineMessages)
        if (message.identifier == identifier)
            return message.slot;
    return -1;
}

// Both lookups: a method the base class declares is none (its empty methods
// never count); no parameters is accepted; the two accepted lists are
// checked; any other count is reported as a mismatch against the longer list
// and the slot stays empty.
ScriptingMethodPtr CheckStateMachineMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context, bool stateMessage)
{
    ScriptingClassPtr base = GetCommonScriptingClasses().stateMachineBehaviour;
    // A class that doesn't override a message still inherits the base's empty method, so the
    // declaring class is compared, not the class that was searched. Without a known base class the
    // comparison is skipped.
    if (method.IsNull() || (base != nullptr && scripting_method_get_class(method) == base))
        return ScriptingMethodPtr();
    const int32_t count = scripting_method_get_param_count(method);
    // Accepted without a signature check, since the dispatch passes no arguments to such a method.
    if (count == 0)
        return method;
    MonoManager* manager = GetMonoManager();
    const AnimationScriptingClasses& classes = GetAnimationScriptingClasses();
    ScriptingClassPtr int32 = manager != nullptr ? manager->GetCoreLibraryClasses().int32 : nullptr;
    bool accepted = false;
    if (stateMessage)
        accepted = count == 3
                       ? CheckMessageMethodSignature3(method, klass, classes.animator, classes.animatorStateInfo, int32, context, manager)
                       : CheckMessageMethodSignature4(method, klass, classes.animator, classes.animatorStateInfo, int32,
                                                      classes.animatorControllerPlayable, context, manager);
    else
        accepted = count == 2 ? CheckMessageMethodSignature2(method, klass, classes.animator, int32, context, manager)
                              : CheckMessageMethodSignature3(method, klass, classes.animator, int32, classes.animatorControllerPlayable,
                                                             context, manager);
    return accepted ? method : ScriptingMethodPtr();
}

// Asked again between messages, because a script that just ran may have unbound the Animator. The
// output is looked at only once the playable has proved valid.
bool IsAlive(const Animator& animator)
{
    return !animator.GetBoundPlayable().IsValid() ? false : animator.GetBindingOutput() != nullptr;
}

// The prepared arguments of one message: the Animator, then the state
// information and the layer, or the sub-state machine identifier.
struct MessageArguments
{
    ScriptingObjectPtr animator = nullptr;
    // Set for state messages only, together with the layer; it points at the caller's structure,
    // which has to last until the dispatch returns.
    AnimatorStateInfo* stateInfo = nullptr;
    // Set for sub-state machine messages only.
    int32_t value = 0;
    int32_t layer = 0;
};
} // namespace

ScriptingMethodPtr FindStateMessageMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    return CheckStateMachineMethod(method, klass, context, true);
}

ScriptingMethodPtr FindStateMachineMessageMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
{
    return CheckStateMachineMethod(method, klass, context, false);
}

void RegisterStateMachineMessageSlots()
{
    // The lookup chosen here decides which parameter lists a slot accepts: 1 to 16 get the state
    // lists, 32 and 64 the sub-state machine ones. The dispatch relies on this when it picks
    // arguments by parameter count alone.
    for (const StateMachineMessage& message : kStateMachineMessages)
        SetScriptMessageSlot(message.slot, message.identifier <= 16 ? &FindStateMessageMethod : &FindStateMachineMessageMethod,
                             message.name);
}

namespace
{
// Goes from the identifier and layer to a range, from the range to positions in the index table,
// and from there to entries of the playable's behaviour list. A range with first 4 and count 2
// reads positions 4 and 5. The result is true once at least one method ran without an exception,
// even if others threw.
bool InvokeStateMachineBehaviours(const AnimatorControllerBehaviourContext& context, uint32_t identifier, int32_t layer,
                                  const MessageArguments& arguments, int32_t message, bool stateVariant)
{
    AnimatorControllerPlayable* playable = context.playable;
    if (playable == nullptr || !playable->IsValid())
        return false;
    // Zeroed, so that the test for missing ranges holds even when the query succeeds without
    // filling the map.
    StateMachineBehaviourMap map{};
    if (playable->ControllerQuery(kStateMachineBehaviourMapQuery, &map) == 0 || map.ranges == nullptr)
        return false;
    const StateMachineBehaviourRange* end = map.ranges + map.rangeCount;
    // The binary search needs the ranges sorted by state and then by layer. With (10,0), (10,1),
    // (20,0), the key (10,1) finds the second entry, while (10,2) lands on (20,0). A miss can
    // therefore point at a real entry, which is why both fields are compared again below.
    const StateMachineBehaviourRange* found =
        std::lower_bound(map.ranges, end, std::make_pair(identifier, layer),
                         [](const StateMachineBehaviourRange& range, const std::pair<uint32_t, int32_t>& key)
                         { return range.stateID != key.first ? range.stateID < key.first : range.layer < key.second; });
    if (found == end || found->stateID != identifier || found->layer != layer)
        return false;

    const int32_t animatorID = context.animator != nullptr ? context.animator->GetInstanceID() : 0;
    // Kept in a local because its address is passed to the invocations below.
    PlayableHandle handle = playable->GetHandle();
    bool result = false;
    for (uint32_t position = found->first; position < found->first + found->count; ++position)
    {
        // The method called in the previous round may have destroyed the playable. What earlier
        // behaviours returned still counts.
        if (!playable->IsValid())
            break;
        // An entry that points outside the index table or the behaviour list is skipped and the
        // rest of the range still runs.
        if (position >= map.indexCount)
            continue;
        const uint32_t index = map.indices[position];
        // Fetched anew in each round, since a script may have changed the list in the round
        // before.
        const dynamic_array<InstanceID>& behaviours = playable->GetStateMachineBehaviours();
        if (index >= behaviours.size())
            continue;
        // The list holds identifiers, not pointers, so an object that is gone or is no script
        // behaviour comes out as null here and is passed over.
        auto* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(behaviours[index]));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            continue;
        // A behaviour on a game object may be disabled; a state's own
        // instance always runs.
        if (behaviour->GetGameObjectPtr() != nullptr && !behaviour->GetEnabled())
            continue;
        // Looked up inside the loop, so an unknown message warns once for each behaviour that
        // could have received it and not at all for an empty range.
        const int32_t slot = SlotOfMessage(message);
        if (slot < 0)
        {
            WarningStringObject(Format("Unknow Message ID: %x", message), animatorID);
            continue;
        }
        ScriptingMethodPtr method = behaviour->GetMethod(slot);
        // Empty when the class doesn't handle the message or its method was turned down by the
        // lookup.
        if (method.IsNull())
            continue;
        ScriptingInvocation invocation(behaviour->GetInstance(), method);
        invocation.SetInstanceID(behaviour->GetInstanceID());
        const int32_t parameters = scripting_method_get_param_count(method);
        // The count selects the arguments. A state method takes none, three (Animator,
        // information, layer) or four with the playable handle; a sub-state machine method takes
        // none, two (Animator, identifier) or three with the handle. Three parameters thus include
        // the handle in the second case but not in the first.
        if (parameters > 0)
        {
            invocation.AddObject(arguments.animator);
            if (stateVariant)
            {
                invocation.AddStruct(arguments.stateInfo);
                invocation.AddInt(arguments.layer);
            }
            else
                invocation.AddInt(arguments.value);
            if ((parameters == 4 && stateVariant) || (parameters == 3 && !stateVariant))
                invocation.AddStruct(&handle);
        }
        // Collected rather than passed on, so one failing behaviour is logged and the next still
        // gets the message.
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        if (exception == nullptr)
            result = true;
        else
            LogScriptingException(exception, behaviour->GetInstanceID());
    }
    return result;
}
} // namespace

// The full path in the information is the search key, so the structure must be filled for the
// intended state before the call.
bool SendStateMessage(const AnimatorControllerBehaviourContext& context, AnimatorStateInfo& stateInfo, int32_t layer, int32_t message)
{
    MessageArguments arguments;
    arguments.animator = context.animator != nullptr ? ScriptingWrapperFor(context.animator) : nullptr;
    arguments.stateInfo = &stateInfo;
    arguments.layer = layer;
    return InvokeStateMachineBehaviours(context, static_cast<uint32_t>(stateInfo.m_FullPath), layer, arguments, message, true);
}

// The identifier serves both as search key and as the script's argument. The layer only narrows
// the search and is not handed to the script.
bool SendStateMachineMessage(const AnimatorControllerBehaviourContext& context, uint32_t identifier, int32_t layer, int32_t message)
{
    MessageArguments arguments;
    arguments.animator = context.animator != nullptr ? ScriptingWrapperFor(context.animator) : nullptr;
    // Scripts take a signed integer, so a large identifier arrives negative with the same bits:
    // 3000000000 becomes -1294967296.
    arguments.value = static_cast<int32_t>(identifier);
    return InvokeStateMachineBehaviours(context, identifier, layer, arguments, message, false);
}

// Sends the messages the last step left in each state machine's output, limited to the bits in the
// mask. A layer gets up to two: one for the state it is in or has left, one for the state it is
// entering or has reached.
bool Animator::SendStateMachineBehaviourMessages(int32_t mask)
{
    if (!m_BoundPlayable.IsValid() || !m_HasStateMachineBehaviours)
        return false;
    // Scripts may change the list while it is walked.
    dynamic_array<AnimatorControllerPlayable*> playables(MemLabel::TempAlloc);
    playables.assign(m_ControllerPlayables.begin(), m_ControllerPlayables.end());
    bool result = false;
    for (AnimatorControllerPlayable* playable : playables)
    {
        const vorbelt::ControllerConstant* constant = playable->GetMemory().m_ControllerConstant;
        if (constant == nullptr || !playable->HasBehaviourInstances() || !playable->IsValid())
            continue;
        // A script run for an earlier playable may have unbound the Animator, which ends the walk
        // for the remaining ones.
        if (!IsAlive(*this))
            break;
        // The machines form the outer loop, so layers that share one are served together: with
        // layers 0 and 2 on machine 0 and layer 1 on machine 1, the order is 0, 2, 1.
        for (uint32_t s = 0; s < constant->m_StateMachineCount; ++s)
        {
            for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
            {
                if (!playable->IsValid() || constant->m_LayerArray[l]->m_StateMachineIndex != s)
                    continue;
                // Output and memory are indexed by machine, not by layer. Layers sharing a machine
                // read the same message codes but ask for state information of their own.
                const vorbelt::StateMachineOutput& output = *playable->GetControllerWorkspace()->m_StateMachineOutput[s];
                const vorbelt::StateMachineMemory& memory = *playable->GetControllerMemory()->m_StateMachineMemory[s];
                // A transition that ended in this step: the state it left
                // takes the first bits, the state it reached the second.
                const bool ended = !memory.m_InTransition && output.m_CurrentMessageCode == vorbelt::kStateMessageExit;
                // For a move from state 3 to state 5, first is 3 and second is 5 both during the
                // transition and in the step that ends it. Only the members that hold them differ,
                // as the current state is 3 before the end and 5 after.
                const uint32_t first = ended ? memory.m_ExitStateIndex : memory.m_CurrentStateIndex;
                const uint32_t second = ended ? memory.m_CurrentStateIndex : memory.m_NextStateIndex;
                const int32_t layer = static_cast<int32_t>(l);
                AnimatorStateInfo info{};
                // An update code of 4 with a mask of 20 leaves 4 and is sent; an exit code of 2
                // leaves 0 and is not. The no-message flag is tested on the unmasked code, since
                // the mask may not contain it.
                const int32_t firstBits = static_cast<int32_t>(output.m_CurrentMessageCode) & mask;
                if ((output.m_CurrentMessageCode & vorbelt::kNoMessageCode) == 0 && firstBits != 0 &&
                    playable->GetStateInfo(layer, first, info))
                    result = SendStateMessage(playable->GetBehaviourContext(), info, layer, firstBits) || result;
                // The first message's script may have ended the playable, which owns the output
                // and memory read next.
                if (!IsAlive(*this) || !playable->IsValid())
                    break;
                // Without a transition, running or just ended, there is no second state, so the
                // next index is not used. In both sends the call stands left of the "or"; the
                // other way round, an earlier success would suppress the message.
                const int32_t secondBits = static_cast<int32_t>(output.m_NextMessageCode) & mask;
                if ((output.m_NextMessageCode & vorbelt::kNoMessageCode) == 0 && secondBits != 0 && (ended || memory.m_InTransition) &&
                    playable->GetStateInfo(layer, second, info))
                    result = SendStateMessage(playable->GetBehaviourContext(), info, layer, secondBits) || result;
            }
        }
    }
    return result;
}
