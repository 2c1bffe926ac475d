// Script remote calls on network views: the arriving call's head, the relay to
// one target, and the invocation on every script of the view's game object
// with arguments read by the parameter types.

#include <array>
#include <cstring>
#include <memory>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/TypeRecords.h"

namespace
{
constexpr int32_t kMonoBehaviourClassID = 114;
// Sizes the plan, the value slots and the argument list alike. A method with more parameters gets
// an unmatched plan and is never invoked by a remote call.
constexpr size_t kMaxRPCParameters = 12;
constexpr size_t kStackRelayBytes = 2000;

// The element size of the arrays a remote call may carry; 0 for any other element.
uint32_t IsSupportedRPCArrayElement(ScriptingClassPtr element)
{
    // Returning 0 makes RPCArgumentKindOf report the array as unsupported, so the size doubles as
    // the yes-or-no answer.
    if (element == nullptr)
        return 0;
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // The engine's structs are told apart by class, before the switch: their type code says only
    // that they are value types, which would end in the default case.
    if (element == common.networkViewID || element == common.vector3)
        return 12;
    if (element == common.quaternion)
        return 16;
    if (element == common.networkPlayer)
        return 4;
    switch (static_cast<TarvicTypeEnum>(scripting_type_get_type(scripting_class_get_type(element))))
    {
    case TarvicTypeEnum::Boolean:
    // Bytes are accepted as array elements only. A lone byte parameter has no case in
    // RPCArgumentKindOf and is unsupported.
    case TarvicTypeEnum::U1:
        return 1;
    case TarvicTypeEnum::I4:
    case TarvicTypeEnum::R4:
        return 4;
    default:
        return 0;
    }
}

// The kind of a parameter's type, with an array's element size.
RPCArgumentKind RPCArgumentKindOf(ScriptingTypePtr type, uint32_t& elementSize, ScriptingClassPtr& elementClass)
{
    switch (type->type)
    {
    case TarvicTypeEnum::Boolean:
        return RPCArgumentKind::kBool;
    case TarvicTypeEnum::I4:
        return RPCArgumentKind::kInt;
    case TarvicTypeEnum::R4:
        return RPCArgumentKind::kFloat;
    case TarvicTypeEnum::String:
        return RPCArgumentKind::kString;
    case TarvicTypeEnum::ValueType:
    {
        const CommonScriptingClasses& common = GetCommonScriptingClasses();
        ScriptingClassPtr klass = scripting_class_from_type(type);
        if (klass == common.networkPlayer)
            return RPCArgumentKind::kPlayer;
        if (klass == common.networkViewID)
            return RPCArgumentKind::kViewID;
        if (klass == common.vector3)
            return RPCArgumentKind::kVector3;
        if (klass == common.quaternion)
            return RPCArgumentKind::kQuaternion;
        if (klass == common.networkMessageInfo)
            return RPCArgumentKind::kMessageInfo;
        return RPCArgumentKind::kUnsupported;
    }
    // The only case that writes the two output parameters, so the caller must preset them. An int
    // array gives element size 4 and kArray; a string array gives size 0 and kUnsupported.
    case TarvicTypeEnum::SzArray:
        elementClass = scripting_type_get_class_or_element_class(type);
        elementSize = IsSupportedRPCArrayElement(elementClass);
        return elementSize != 0 ? RPCArgumentKind::kArray : RPCArgumentKind::kUnsupported;
    default:
        return RPCArgumentKind::kUnsupported;
    }
}

// How a received call reads one parameter.
struct RPCParameterPlan
{
    RPCArgumentKind kind;
    uint32_t elementSize;
    ScriptingClassPtr elementClass;
};

// A method's parameters resolved once, kept with the script's cache, so that a
// received call walks the plan instead of the type records.
struct RPCArgumentPlan
{
    // False when a parameter has no kind a call can carry, or there are more
    // parameters than a call takes.
    bool matched = false;
    // The method's real parameter count, which can exceed the array below when matched is false.
    // Test matched before using it as a bound.
    size_t count = 0;
    std::array<RPCParameterPlan, kMaxRPCParameters> parameters;
};

// Resolves parameters in order and stops at the first that cannot be carried. For (int, string[],
// float) the second ends the loop: matched is false, count is 3 and the third entry is never
// filled.
void FillRPCArgumentPlan(ScriptingMethodPtr method, RPCArgumentPlan& plan)
{
    const TarvicMethodInfo& record = *method.method;
    plan.count = record.parametersCount;
    // Decided before the loop, so that a method with too many parameters never indexes past the
    // array.
    plan.matched = plan.count <= kMaxRPCParameters;
    for (size_t i = 0; plan.matched && i < plan.count; ++i)
    {
        RPCParameterPlan& parameter = plan.parameters[i];
        parameter.elementSize = 0;
        parameter.elementClass = nullptr;
        parameter.kind = RPCArgumentKindOf(record.parameters[i].parameterType, parameter.elementSize, parameter.elementClass);
        plan.matched = parameter.kind != RPCArgumentKind::kUnsupported;
    }
}

// The plan kept with the behaviour's cache, made on the method's first call;
// without a cache it is made into the local one.
const RPCArgumentPlan& ArgumentPlanOf(const MonoBehaviour& behaviour, ScriptingMethodPtr method, RPCArgumentPlan& local)
{
    // The result refers either to the cache's plan or to the caller's local one, so local must
    // live as long as the reference is used.
    MonoScriptCache* cache = behaviour.GetScriptCache();
    if (cache == nullptr)
    {
        FillRPCArgumentPlan(method, local);
        return local;
    }
    // Plans that did not match are kept too, so a method with an unsupported parameter is not
    // resolved again on each call.
    if (const void* kept = FindScriptMethodPlan(*cache, method))
        return *static_cast<const RPCArgumentPlan*>(kept);
    auto plan = std::make_unique<RPCArgumentPlan>();
    FillRPCArgumentPlan(method, *plan);
    // The cache gets the pointer along with the function that deletes it, as it knows the plan
    // only as void*. The unique_ptr lets go only after this call, so the plan has an owner
    // throughout.
    KeepScriptMethodPlan(*cache, method, plan.get(), [](void* freed) { delete static_cast<RPCArgumentPlan*>(freed); });
    return *plan.release();
}

// The argument as the runtime takes it: value kinds by their slot's address,
// texts and arrays as new managed objects.
void* ManagedArgument(RPCArgumentKind kind, ScriptingClassPtr elementClass, uint32_t elementSize, void* slot, RPCArgumentValue& value)
{
    // A text that could not be decoded reaches the script as a null string; the call itself still
    // goes ahead.
    if (kind == RPCArgumentKind::kString)
        return value.textDecoded ? scripting_string_new_len(value.text.data(), static_cast<uint32_t>(value.text.size())) : nullptr;
    // The result points into the caller's slot, which must therefore stay in place until the
    // method has returned.
    if (kind != RPCArgumentKind::kArray)
        return slot;
    ScriptingArrayPtr array = scripting_array_new(elementClass, elementSize, value.arrayCount);
    // An empty array is still created and passed, just with nothing to copy; an empty vector's
    // data pointer may be null.
    if (!value.arrayBytes.empty())
        std::memcpy(tarvic::vm::Array::GetFirstElementAddress(array), value.arrayBytes.data(), value.arrayBytes.size());
    return array;
}
} // namespace

void NetworkView::ReceiveRPC(RakNet::RPCParameters* call)
{
    // The manager that owns the receiving peer comes first, and the global one serves only when
    // the peer has none. With neither, the call is dropped.
    NetworkManager* manager = NetworkManager::FromPeer(call->recipient);
    if (manager == nullptr)
        manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return;
    const char* name = call->functionName != nullptr ? call->functionName : "";
    // Reading the head moves this stream on to the first argument. Both the forwarding below and
    // CallRPC depend on that position.
    RakNet::BitStream stream = CallArguments(*call);
    RemoteCallHead head;
    const bool headRead = ReadRemoteCallHead(stream, head);
    // The low two bits choose the receivers: a mode of 5 gives 1. The whole mode, with its other
    // bits, is what goes to RelayCall.
    const int32_t receivers = head.mode & 3;
    NetworkLogFull(nullptr, "Received RPC '%s'- mode %d - sender %s", name, receivers, call->sender.ToString().c_str());
    if (!headRead)
        return;
    // A targeted call is passed on and not run here. Its target is cleared in the forwarded head,
    // so the receiving player fails this test and runs the call instead of forwarding it again.
    if (receivers == kReceiversTarget && head.hasTarget)
    {
        NetworkLogFull(nullptr, "Relay RPC to specifc target - player ID %s", std::to_string(head.target).c_str());
        RakNet::BitStream relayed;
        RemoteCallHead cleared = head;
        cleared.hasTarget = false;
        WriteRemoteCallHead(relayed, cleared);
        const size_t rest = stream.GetNumberOfUnreadBits();
        // The arguments are packed by bits and need not end on a byte, so the size is rounded up:
        // 13 bits take (13 + 7) / 8 = 2 bytes.
        const size_t restBytes = (rest + 7) / 8;
        std::array<uint8_t, kStackRelayBytes> onStack;
        std::vector<uint8_t> onHeap;
        uint8_t* buffer = onStack.data();
        // Up to 1999 bytes stay on the stack, and from 2000 the heap buffer takes over. The vector
        // lives outside this block because buffer points into it until the write is done.
        if (restBytes >= kStackRelayBytes)
        {
            onHeap.resize(restBytes);
            buffer = onHeap.data();
        }
        // The read and the write use the same bit count and alignment flag, so a partly filled
        // last byte goes out as it came in.
        stream.ReadBits(buffer, rest, false);
        relayed.WriteBits(buffer, rest, false);
        manager->SendCallToPlayer(name, relayed, static_cast<int32_t>(head.target));
        return;
    }
    NetworkView* view = manager->FindView(head.viewID);
    if (view == nullptr)
    {
        NetworkLogError(nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                        NetworkViewIDToString(head.viewID).c_str());
        return;
    }
    const PlayerRecord* sender = manager->FindPlayerRecord(call->sender);
    // Groups share 32 bits, so group 33 tests the same bit as group 1. The unsigned cast comes
    // before the remainder, which keeps the shift within 0 to 31 even for a negative group: -1
    // gives 31.
    const uint32_t groupBit = 1u << (static_cast<uint32_t>(view->GetGroup()) % 32);
    // A sender without a player record is turned away in the same way as one whose group bit is
    // off, and the call is neither relayed nor run.
    if (sender == nullptr || (sender->receiveGroups & groupBit) == 0)
    {
        NetworkLogInfo(view, "RPC %s is ignored since the group of the network view is disabled.", name);
        return;
    }
    // The relay sends the arguments after the head as they arrived.
    RakNet::BitStream arguments = CallArguments(*call);
    // The separate stream leaves the first one at its arguments for the local run. Relaying comes
    // first and does not depend on that run, so other players get the call even if it fails here
    // or the view has no game object.
    manager->RelayCall(name, head.mode, head.viewID, view->GetGroup(), call->remoteTimestamp, call->sender, arguments);
    if (GameObject* gameObject = view->GetGameObjectPtr())
        CallRPC(*gameObject, name, stream, call->sender, view->GetViewID(), call->remoteTimestamp, view);
}

bool NetworkView::CallRPC(GameObject& gameObject, const char* name, RakNet::BitStream& stream, const RakNet::SystemAddress& sender,
                          const NetworkViewID& viewID, uint64_t timestamp, NetworkView* view)
{
    // Each script that has the method decodes the same arguments, so the position is saved here
    // and restored before each invocation.
    const size_t position = stream.GetReadOffset();
    bool done = false;
    // The count is asked for again on each pass, since an invoked script may add or remove
    // components.
    for (size_t k = 0; k < gameObject.GetComponentCount(); ++k)
    {
        Korva::Component* component = gameObject.GetComponentAtIndex(k);
        if (component == nullptr || component->GetClassRecord().classID != kMonoBehaviourClassID)
            continue;
        ScriptingMethodPtr method;
        const int found = FindRPCMethod(*component, name, view, method);
        if (found == 0)
            continue;
        // The reason has been logged by FindRPCMethod, so the search just ends. Scripts earlier in
        // the component order have already run by then.
        if (found < 0)
            return false;
        stream.SetReadOffset(position);
        if (!InvokeRPC(*static_cast<MonoBehaviour*>(component), method, stream, sender, viewID, timestamp, view))
            return false;
        done = true;
    }
    // One successful invocation is enough; components without the method do not count against the
    // call.
    if (done)
        return true;
    NetworkLogError(view, "RPC call failed because the function '%s' does not exist in any script attached to'%s'", name,
                    gameObject.GetName());
    return false;
}

int NetworkView::FindRPCMethod(Korva::Component& behaviour, const char* name, NetworkView* view, ScriptingMethodPtr& method)
{
    if (!behaviour.IsScriptBehaviour())
    {
        NetworkLogError(view, "RPC call failed because the observed object is not a script.");
        return -1;
    }
    auto& script = static_cast<MonoBehaviour&>(behaviour);
    method = script.FindMethodByName(name);
    if (method)
    {
        // The name comes from the network, so the attribute is what limits remote callers to
        // methods a script has opened to them. A method found without it ends the whole call
        // instead of being passed over.
        if (scripting_method_has_attribute(method, GetCommonScriptingClasses().rpc))
            return 1;
        NetworkLogError(view,
                        "RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to add the RPC "
                        "attribute in front of the function declaration",
                        scripting_method_get_name(method), script.GetScriptClassName().c_str());
        return -1;
    }
    // A loaded script that lacks the method is normal, as another component may have it. Without
    // an instance the absence proves nothing, so that is reported as an error.
    if (script.GetInstance() != nullptr)
        return 0;
    NetworkLogError(view, "RPC call failed because the script couldn't be loaded. The function was '%s'.", name);
    return -1;
}

bool NetworkView::InvokeRPC(MonoBehaviour& behaviour, ScriptingMethodPtr method, RakNet::BitStream& stream,
                            const RakNet::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp, NetworkView* view)
{
    NetworkMessageInfo info;
    // The timestamp is in milliseconds and scripts see seconds: 1500 becomes 1.5.
    info.timeStamp = static_cast<double>(timestamp) / 1000.0;
    NetworkManager* manager = GetNetworkManagerPtr();
    info.sender = manager != nullptr ? manager->PlayerIndexForAddress(sender) : kUnassignedNetworkPlayer;
    info.viewID = viewID;

    StatePacker packer(stream, true);
    // Filled only when the behaviour has no script cache, but declared here so that the plan
    // reference below stays valid to the end of the call.
    RPCArgumentPlan local;
    const RPCArgumentPlan& plan = ArgumentPlanOf(behaviour, method, local);
    // Value arguments are read straight into their slots, which the call takes
    // as they are; one scratch value serves the texts and arrays, which become
    // managed objects at once.
    RPCArgumentValue value;
    // Aligned to 8 bytes so that the runtime can read a value in place through the slot's address.
    struct alignas(8) Slot
    {
        uint8_t bytes[kRPCArgumentSlotSize];
    };
    std::array<Slot, kMaxRPCParameters> slots;
    // Only the parameters' entries are filled and read.
    std::array<void*, kMaxRPCParameters> arguments;
    bool matched = plan.matched;
    // Arguments follow each other in the stream without a way to skip one, so they are read in
    // declaration order and the first mismatch ends the loop.
    for (size_t i = 0; matched && i < plan.count; ++i)
    {
        const RPCParameterPlan& parameter = plan.parameters[i];
        matched = ReadRPCArgument(parameter.kind, parameter.elementSize, packer, info, slots[i].bytes, value);
        if (matched)
            arguments[i] = ManagedArgument(parameter.kind, parameter.elementClass, parameter.elementSize, slots[i].bytes, value);
    }
    // The packer is checked as well as the match, so a message that ran short never reaches the
    // script. A method without parameters skips the loop and passes here with an untouched packer.
    if (!matched || !packer.IsOk())
    {
        NetworkLogError(view,
                        "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' of '%s'.",
                        scripting_method_get_name(method), behaviour.GetScriptClassName().c_str());
        return false;
    }
    ScriptingExceptionPtr exception = nullptr;
    // The argument list holds addresses into slots, so both arrays must outlive this call.
    ScriptingObjectPtr returned = tarvic_runtime_invoke(method.method, behaviour.GetInstance(), arguments.data(), &exception);
    // A script exception is logged and counts as failure, which makes CallRPC stop before the
    // remaining scripts.
    if (exception != nullptr)
    {
        LogScriptingException(exception, behaviour.GetInstanceID());
        return false;
    }
    // A remote method may be a coroutine: what it returns is handed to the behaviour to deal with,
    // while a null result needs nothing more.
    if (returned != nullptr)
        behaviour.HandleCoroutineReturnValue(method, returned);
    return true;
}
