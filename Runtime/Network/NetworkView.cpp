/*
 * Packs an observed component's state into a network message, applies received state to it, and
 * keeps the per-player bits that go with sending. Packing and unpacking share the same two
 * helpers, one for transforms and one for scripts, so the field order on the wire is the same both
 * ways. For delta compression, the bytes collected by one accepted message become the reference
 * for the next, and an initial message starts that chain afresh. Remote-call names are held once
 * for the class and replayed on each new peer. The manager holds the links to the views, and most
 * methods look it up and cope with its absence.
 */
#include "Runtime/Network/NetworkView.h"

#include <set>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptMessageTable.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Built on first use, so a name can be announced at any point of startup. As a set it stores a
// name announced by several scripts once.
std::set<std::string>& RPCNames()
{
    static std::set<std::string> s_Names;
    return s_Names;
}

// Local position, rotation and scale; reading sets the three at once.
bool SerializeTransformState(Transform& transform, StatePacker& packer)
{
    // The locals start from the transform's present values, which are what gets packed when
    // writing. When reading, the same three calls overwrite them, so the order position, rotation,
    // scale is the wire format and must change on both sides together.
    Vector3f position = transform.GetLocalPosition();
    Quaternionf rotation = transform.GetLocalRotation();
    Vector3f scale = transform.GetLocalScale();
    BitStreamSerializev(packer, position, 0.00001f);
    BitStreamSerializeq(packer, rotation, 0.0001f);
    BitStreamSerializev(packer, scale, 0.00001f);
    // A failed read leaves the transform untouched instead of applying a mixture of read and old
    // values.
    if (packer.IsReading() && packer.IsOk())
        transform.SetLocalTRS(position, rotation, scale);
    return packer.HasChanged();
}

// The observed script's "OnSerializeNetworkView" with a managed BitStream over
// the packer; true when it wrote something.
bool SerializeScriptState(MonoBehaviour& behaviour, BitStream& packer, const NetworkMessageInfo& info)
{
    const ScriptingMethodPtr method = behaviour.GetMethod(kScriptMessageOnSerializeNetworkView);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // A script without the method is a normal case: nothing is logged and false tells PackState's
    // caller that there is nothing to send.
    if (!method || instance == nullptr || common.bitStream == nullptr)
        return false;
    ScriptingFieldPtr field = scripting_class_get_field_from_name(common.bitStream, "nativePointer");
    ScriptingObjectPtr stream = scripting_object_new(common.bitStream);
    if (field == nullptr || stream == nullptr)
        return false;
    // The field's offset counts from the start of the object, so the address is the object pointer
    // plus the offset. The native pointer is copied in as raw bytes.
    uint8_t* pointerField = reinterpret_cast<uint8_t*>(stream) + scripting_field_get_offset(field);
    BitStream* record = &packer;
    std::memcpy(pointerField, &record, sizeof(record));
    ScriptingInvocation invocation(instance, method);
    invocation.SetInstanceID(behaviour.GetInstanceID());
    invocation.AddObject(stream);
    // The invocation takes the struct by address, so this copy is declared outside the condition
    // to live through Invoke. The script gets the copy and cannot alter the caller's info.
    NetworkMessageInfo passed = info;
    // The info is added only for a method that declares a second parameter; a method taking the
    // stream alone gets just the stream.
    if (scripting_method_get_param_count(method) > 1)
        invocation.AddStruct(&passed);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // The packer lives on the caller's stack: a stream the script kept must
    // not reach it afterwards.
    record = nullptr;
    std::memcpy(pointerField, &record, sizeof(record));
    return packer.HasChanged();
}
} // namespace

KORVA_IMPLEMENT_OBJECT_CLASS(NetworkView)

NetworkView::NetworkView(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_OwnerAddress.binaryAddress = 0;
}

NetworkView::~NetworkView() = default;

void NetworkView::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<NetworkView>::Get());
    SetRPCMethodCallback(&NetworkView::RegisterRPCName);
}

void NetworkView::CleanupClass()
{
    // The callback goes first, so that no announcement can refill the set once it has been
    // cleared.
    SetRPCMethodCallback(nullptr);
    RPCNames().clear();
    UnregisterObjectTransferFunctions(kClassID);
}

void NetworkView::RegisterRPCName(const char* methodName, uint8_t /*tag*/)
{
    if (methodName == nullptr)
        return;
    // The name is stored even when no manager exists yet; RegisterRPCNamesOn hands it to a peer
    // made later. With a manager running, its current peer learns the name at once.
    RPCNames().insert(methodName);
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->GetPeer().RegisterAsRemoteProcedureCall(methodName, &NetworkView::ReceiveRPC);
}

void NetworkView::RegisterRPCNamesOn(RakNet::RakPeerInterface& peer)
{
    for (const std::string& name : RPCNames())
        peer.RegisterAsRemoteProcedureCall(name.c_str(), &NetworkView::ReceiveRPC);
}

bool NetworkView::IsRegisteredRPCName(const char* methodName)
{
    return methodName != nullptr && RPCNames().count(methodName) != 0;
}

void NetworkView::AddToManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->LinkSynchronization(*this);
}

void NetworkView::RemoveFromManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->UnlinkSynchronization(*this);
}

void NetworkView::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // Links the view itself, whereas AddToManager links it for synchronization. The two links are
    // separate, and CleanupBeforeDestroy undoes both.
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->LinkView(*this);
    // Scene view IDs are set up only while the world is not playing, which
    // never holds in the player.
}

void NetworkView::CleanupBeforeDestroy()
{
    // Both links are dropped before the base class cleans up, so the manager keeps no pointer to a
    // view that is going away.
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        manager->UnlinkView(*this);
        manager->UnlinkSynchronization(*this);
    }
    Super::CleanupBeforeDestroy();
}

void NetworkView::ResetToDefaults()
{
    // Fills in only an empty reference, so an observed component already chosen survives. A view
    // not yet on a game object has no transform to take and stays without one.
    if (static_cast<Korva::Component*>(m_Observed) == nullptr && GetGameObjectPtr() != nullptr)
        m_Observed = GetGameObjectPtr()->QueryTransform();
}

// Works out the owner's address from the new ID and sizes the scope bits before storing the ID.
// Without a manager only the ID changes, and the owner address and scope bits stay as they were.
void NetworkView::SetViewID(const NetworkViewID& viewID)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    NetworkLogFull(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n", NetworkViewIDToString(m_ViewID).c_str(),
                   NetworkViewIDToString(viewID).c_str());
    if (manager != nullptr)
    {
        // Three outcomes: an ID owned by this player takes the peer's own internal address; on a
        // server another player's ID takes the address in that player's record, or the unassigned
        // address if there is no record; on any other peer the binary address becomes zero.
        const int32_t owner = manager->GetViewIDPool().FindOwner(viewID);
        if (owner == manager->GetOwnPlayerIndex())
            m_OwnerAddress = manager->GetPeer().GetInternalID();
        else if (manager->GetPeerType() == NetworkManager::kPeerServer)
        {
            const PlayerRecord* record = manager->FindPlayerRecordByIndex(owner);
            m_OwnerAddress = record != nullptr ? record->address : RakNet::UNASSIGNED_SYSTEM_ADDRESS;
        }
        else
            m_OwnerAddress.binaryAddress = 0;
        // Added scope bits start in scope.
        m_Scope.resize(manager->GetScopeSlots().size(), true);
    }
    m_ViewID = viewID;
}

// Can change the view: asking about an index with no bit yet records it as in scope. A negative
// index also answers true, but SetScope ignores it and nothing is stored.
bool NetworkView::IsInScope(int32_t index)
{
    // The sign is tested before the cast, as a negative index would otherwise turn into a huge
    // unsigned one.
    if (index >= 0 && static_cast<size_t>(index) < m_Scope.size())
        return m_Scope[static_cast<size_t>(index)];
    SetScope(index, true);
    return true;
}

void NetworkView::SetScope(int32_t index, bool in)
{
    if (index < 0)
        return;
    const auto position = static_cast<size_t>(index);
    const char* state = in ? "in" : "out of";
    if (position < m_Scope.size())
    {
        m_Scope[position] = in;
        NetworkLogInfo(this, "Scope index %d is now %s scope for %s", index, state, NetworkViewIDToString(m_ViewID).c_str());
        return;
    }
    // Indices skipped by the growth start out of scope, unlike those added by SetViewID. With two
    // bits stored, a call for index 4 grows the vector to five: 2 and 3 become false and 4 takes
    // the given value.
    m_Scope.resize(position + 1, false);
    m_Scope[position] = in;
    NetworkLogInfo(this, "New scope index %d is now %s scope for %s", index, state, NetworkViewIDToString(m_ViewID).c_str());
}

void NetworkView::SetInitialStateSent(int32_t index, bool sent)
{
    if (index < 0)
        return;
    const auto position = static_cast<size_t>(index);
    if (position < m_InitialStateSent.size())
    {
        m_InitialStateSent[position] = sent;
        NetworkLogInfo(this, "Initial state being sent to index %d", index);
        return;
    }
    // A missing bit already means not sent, so clearing one needs no storage.
    if (!sent)
        return;
    m_InitialStateSent.resize(position + 1, false);
    m_InitialStateSent[position] = true;
}

// The return value decides whether the stream may be sent. The head is written before the state,
// so after a false result the stream can still hold a head with no state behind it.
bool NetworkView::PackState(RakNet::BitStream& stream, const uint8_t* reference, int32_t referenceSize, std::vector<uint8_t>* collected,
                            bool initialState)
{
    Korva::Component* observed = m_Observed;
    if (observed == nullptr)
        return false;
    // Only two sorts of observed component can be packed: a transform, including derived classes,
    // or a script. The cast to MonoBehaviour further down relies on everything else having been
    // turned away here.
    Transform* transform = observed->IsDerivedFrom(Transform::GetClassRecordStatic()) ? static_cast<Transform*>(observed) : nullptr;
    if (transform == nullptr && !observed->IsScriptBehaviour())
    {
        // Rigid bodies and legacy animation have no serializer in this build.
        NetworkLogError(this, "Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                        observed->GetClassRecord().className);
        return false;
    }
    NetworkManager* manager = GetNetworkManagerPtr();
    // Only a client that uses a proxy sets this; a server, or a peer with no manager, writes the
    // head without it.
    const bool throughProxy = manager != nullptr && manager->GetPeerType() == NetworkManager::kPeerClient && manager->IsUsingProxy();
    stream.Reset();
    WriteStateMessageHead(stream, throughProxy, RakNet::GetTime(), initialState, m_ViewID);
    BitStream packer(stream, false, reference, referenceSize, collected);
    if (transform == nullptr)
    {
        NetworkMessageInfo info;
        // The sending side has no arrival time to report, so the script sees -1 here, with this
        // player as the sender.
        info.timeStamp = -1.0;
        info.sender = manager != nullptr ? manager->GetOwnPlayerIndex() : kUnassignedNetworkPlayer;
        info.viewID = m_ViewID;
        return SerializeScriptState(static_cast<MonoBehaviour&>(*observed), packer, info);
    }
    return SerializeTransformState(*transform, packer);
}

void NetworkView::UnpackState(RakNet::BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier)
{
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    // An initial message is decoded against an empty reference, so whatever was kept from earlier
    // messages has to go before the packer is built.
    if (identifier == kInitialStateMessage)
    {
        m_InitialStateReceived = true;
        m_LastReceivedState.clear();
    }
    else if (!m_InitialStateReceived && delta)
    {
        NetworkLogError(this, "Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
                        NetworkViewIDToString(info.viewID).c_str());
        return;
    }
    // Collected apart from m_LastReceivedState, because the packer still reads the old bytes as
    // its reference while the new ones are gathered.
    std::vector<uint8_t> collected;
    BitStream packer =
        delta ? BitStream(stream, true, m_LastReceivedState.data(), static_cast<int32_t>(m_LastReceivedState.size()), &collected)
              : BitStream(stream, true);
    Korva::Component* observed = m_Observed;
    if (observed == nullptr)
    {
        NetworkLogError(this, "Receiving state for an object whose network view exists but the observed object no longer exists");
        return;
    }
    if (observed->IsScriptBehaviour())
        SerializeScriptState(static_cast<MonoBehaviour&>(*observed), packer, info);
    else if (!observed->IsDerivedFrom(Transform::GetClassRecordStatic()))
    {
        // Rigid bodies and legacy animation have no reader in this build.
        NetworkLogError(
            this, "Network View synchronization error. Received packet but the observed class is not supported as a synchronization type");
        return;
    }
    else
        SerializeTransformState(static_cast<Transform&>(*observed), packer);
    NetworkLogFull(this, "Received state update for view ID %s\n", NetworkViewIDToString(info.viewID).c_str());
    // The reference moves forward only after a complete read. A broken message leaves the previous
    // one in place, since half-collected bytes would spoil the decoding of later deltas.
    if (delta && packer.IsOk())
        m_LastReceivedState = std::move(collected);
}

NetworkView* NetworkView::Find(const NetworkViewID& viewID)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        if (NetworkView* view = manager->FindView(viewID))
            return view;
    NetworkLogError(nullptr, "View ID %s not found during lookup. Strange behaviour may occur", NetworkViewIDToString(viewID).c_str());
    return nullptr;
}
