// Network instantiation: a received "__RPCNetworkInstantiate" clones a
// registered prefab at the sent pose and hands its network views the sent IDs.

#include <vector>

#include "Platform/RakNet/RakPeerInterface.h"

#include "Platform/RakNet/BitStream.h"
#include "Runtime/Cloning/CloneObject.h"
#include "Runtime/Cloning/TempRemapTable.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptMessageTable.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Depth first from the root: a game object's components in order, then its children.
void CollectNetworkViews(Transform& transform, std::vector<NetworkView*>& views)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject != nullptr)
        for (size_t k = 0; k < gameObject->GetComponentCount(); ++k)
        {
            Korva::Component* component = gameObject->GetComponentAtIndex(k);
            if (component != nullptr && component->IsDerivedFrom(NetworkView::GetClassRecordStatic()))
                views.push_back(static_cast<NetworkView*>(component));
        }
    // The order of this walk is what pairs views with IDs: InstantiateAndSend counts the views of
    // the prefab with it, and InstantiateFromPlayer numbers those of the clone. With one view on
    // the root and one on each of two children, the root's view has index 0, the first child's 1
    // and the second's 2.
    for (size_t k = 0; k < transform.GetChildrenCount(); ++k)
        CollectNetworkViews(transform.GetChild(k), views);
}
} // namespace

Object* NetworkManager::Instantiate(RakNet::BitStream& stream, const RakNet::SystemAddress& sender, uint64_t timestamp)
{
    // A sender without a player record gives index -1, which is passed on to the scripts as the
    // sender.
    return InstantiateFromPlayer(stream, PlayerIndexForAddress(sender), timestamp);
}

// Finds the prefab, clones it, gives the clone's views their IDs, wakes the clone and then tells
// its scripts. A received call and the local clone of InstantiateAndSend both come through here,
// so every peer builds the object by the same steps. The result is null when the prefab, the
// component index or the clone fails.
Object* NetworkManager::InstantiateFromPlayer(RakNet::BitStream& stream, int32_t sender, uint64_t timestamp)
{
    int32_t count = 0;
    const InstantiateArguments arguments = ReadReceivedInstantiateArguments(stream, count);
    GUID guid;
    for (size_t k = 0; k < 4; ++k)
        guid.data[k] = arguments.prefab[k];
    const auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        NetworkLogError(nullptr, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return nullptr;
    }
    GameObject* prefab = found->second;
    if (prefab == nullptr)
    {
        NetworkLogError(nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    // The value 255 asks for the game object itself. Any other value is a component index: with
    // three components, 0 to 2 pass and 3 is refused.
    if (arguments.componentIndex != 255)
    {
        if (arguments.componentIndex >= prefab->GetComponentCount())
        {
            NetworkLogError(nullptr, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = prefab->GetComponentAtIndex(arguments.componentIndex);
    }
    TempRemapTable table;
    Object* clone = CloneObjectWithPose(*source, nullptr, arguments.position, arguments.rotation, table);
    if (clone == nullptr)
        return nullptr;
    Transform* root = nullptr;
    // The clone is of the same kind as its source, so the transform is reached directly or through
    // the owning game object. Without a transform no view gets an ID and no script is told.
    if (clone->IsDerivedFrom(GameObject::GetClassRecordStatic()))
        root = static_cast<GameObject*>(clone)->QueryTransform();
    else if (GameObject* owner = static_cast<Korva::Component*>(clone)->GetGameObjectPtr())
        root = owner->QueryTransform();

    std::vector<NetworkView*> views;
    if (root != nullptr)
        CollectNetworkViews(*root, views);
    // Stops at the shorter list: with three views and two IDs the third view is left as cloned.
    // The mismatch is logged below, but the clone is kept.
    for (size_t k = 0; k < views.size() && k < arguments.viewIDs.size(); ++k)
        views[k]->SetViewID(arguments.viewIDs[k]);
    if (static_cast<int64_t>(views.size()) != count)
        NetworkLogError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
    // Waking comes after the IDs are set, so code run by it already finds the views under their
    // network IDs.
    AwakeClonedObjects(table);
    SendNetworkInstantiate(root, sender, timestamp);
    return clone;
}

namespace
{
void CollectScriptBehaviours(Transform& transform, std::vector<MonoBehaviour*>& behaviours)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        for (size_t k = 0; k < gameObject->GetComponentCount(); ++k)
        {
            Korva::Component* component = gameObject->GetComponentAtIndex(k);
            if (component != nullptr && component->IsScriptBehaviour())
                behaviours.push_back(static_cast<MonoBehaviour*>(component));
        }
    for (size_t k = 0; k < transform.GetChildrenCount(); ++k)
        CollectScriptBehaviours(transform.GetChild(k), behaviours);
}
} // namespace

void NetworkManager::SendNetworkInstantiate(Transform* root, int32_t sender, uint64_t timestamp)
{
    if (root == nullptr)
        return;
    // The behaviours are gathered before the first script runs, so objects that a script adds
    // under the root get no message in this pass.
    std::vector<MonoBehaviour*> behaviours;
    CollectScriptBehaviours(*root, behaviours);
    NetworkMessageInfo info;
    // The timestamp is in milliseconds and scripts get seconds: 2500 becomes 2.5.
    info.timeStamp = static_cast<double>(timestamp) / 1000.0;
    info.sender = sender;
    for (MonoBehaviour* behaviour : behaviours)
    {
        if (behaviour->GetInstance() == nullptr)
        {
            GameObject* gameObject = behaviour->GetGameObjectPtr();
            NetworkLogError(behaviour, "Network instantiated object, %s, has a missing script component attached",
                            gameObject != nullptr ? gameObject->GetName() : "");
            continue;
        }
        const ScriptingMethodPtr method = behaviour->GetMethod(kScriptMessageOnNetworkInstantiate);
        if (method.IsNull())
            continue;
        ScriptingInvocation invocation(behaviour->GetInstance(), method);
        invocation.AddStruct(&info);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
}

// Takes an ID from the pool; a server that runs out assigns itself another batch and tries again,
// while a client can only fail until more IDs reach its pool. On failure the caller's viewID is
// left unchanged.
bool NetworkManager::AllocateViewID(NetworkViewID& viewID)
{
    uint32_t id = 0;
    if (!m_ViewIDPool.TakeID(id) && m_PeerType == kPeerServer)
    {
        const int32_t batch = m_ViewIDPool.AssignBatch(m_OwnPlayerIndex);
        const auto size = static_cast<uint32_t>(m_ViewIDPool.GetBatchSize());
        // Batch numbers turn into IDs by multiplying with the batch size: batch 3 of size 50
        // starts at ID 150.
        m_ViewIDPool.AddFreeRange(static_cast<uint32_t>(batch) * size, size);
        if (!m_ViewIDPool.TakeID(id))
            id = 0;
    }
    if (id == 0)
    {
        NetworkLogError(nullptr, "No free network view ID is left: the server has sent no further batch");
        return false;
    }
    viewID = NetworkViewID{0, static_cast<int32_t>(id), 0};
    return true;
}

Object* NetworkManager::InstantiateAndSend(GameObject& prefab, const Vector3f& position, const Quaternionf& rotation, int32_t group)
{
    if (m_PeerType != kPeerServer && m_PeerType != kPeerClient)
    {
        NetworkLogError(&prefab, "Network instantiation of %s needs a running server or a connection to one", prefab.GetName());
        return nullptr;
    }
    const auto known = m_PrefabToGUID.find(prefab.GetInstanceID());
    if (known == m_PrefabToGUID.end())
    {
        NetworkLogError(&prefab, "Network instantiation of %s failed because it is not among the network manager's prefabs",
                        prefab.GetName());
        return nullptr;
    }
    // A client reaches the others through the server's record, so it is looked up before any view
    // ID is spent. On a server this stays null, which selects the broadcast further down.
    const PlayerRecord* server = m_PeerType == kPeerClient ? FindPlayerRecord(m_ServerAddress) : nullptr;
    if (m_PeerType == kPeerClient && server == nullptr)
    {
        NetworkLogError(&prefab, "Network instantiation of %s failed because the server is not connected", prefab.GetName());
        return nullptr;
    }
    std::vector<NetworkView*> views;
    if (Transform* root = prefab.QueryTransform())
        CollectNetworkViews(*root, views);
    InstantiateArguments arguments;
    arguments.group = group;
    for (size_t k = 0; k < 4; ++k)
        arguments.prefab[k] = known->second.data[k];
    arguments.position = position;
    arguments.rotation = rotation;
    arguments.viewIDs.resize(views.size());
    // Each view of the prefab needs an ID of its own; if one can't be had, nothing has been sent
    // yet and the call ends with null.
    for (NetworkViewID& viewID : arguments.viewIDs)
        if (!AllocateViewID(viewID))
            return nullptr;
    RakNet::BitStream stream;
    WriteInstantiateArguments(stream, arguments);

    // Sent before the clone is made here, as a receiver would relay it: the
    // local scripts' messages may already send calls of their own.
    const uint64_t now = RakNet::GetTime();
    // A client sends to the server alone. A server sends to its players and also buffers the call,
    // so that players who join later receive it too.
    if (server != nullptr)
    {
        if (!SendCall(kInstantiateCall, stream, RakNet::HIGH_PRIORITY, *server, &now))
            NetworkLogError(&prefab, "Couldn't send RPC function '%s'\n", kInstantiateCall);
    }
    else
    {
        BroadcastCall(kInstantiateCall, stream, RakNet::HIGH_PRIORITY, RakNet::UNASSIGNED_SYSTEM_ADDRESS, &now, group);
        BufferCall(kInstantiateCall, m_OwnPlayerIndex, NetworkViewID{}, group, stream);
    }
    // The bytes just written are read back from the start, so the local clone is made from exactly
    // what was sent.
    stream.ResetReadPointer();
    return InstantiateFromPlayer(stream, m_OwnPlayerIndex, now);
}
