#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/RakNet/RakNetTypes.h"
#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Network/RemoteCallArguments.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Services/Networking.h"

namespace RakNet
{
class BitStream;
class RakPeerInterface;
struct RPCParameters;
} // namespace RakNet
class GameObject;
class MonoBehaviour;
class StatePacker;

// The component that puts a game object on the network (class 148): its view
// ID, the observed component whose state it sends, how that state is
// synchronized, and the per-player scope and initial-state bits, indexed by a
// player's scope index. Main thread only.
class NetworkView : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(NetworkView, Behaviour)

public:
    static constexpr int32_t kClassID = ClassID::kNetworkView;
    static const char* GetTypeString() { return "NetworkView"; }

    enum StateSynchronization : int32_t
    {
        kSynchronizationOff = 0,
        kReliableDeltaCompressed = 1,
        kUnreliable = 2,
    };

    NetworkView(MemoryLabel label, ObjectCreationMode mode);
    ~NetworkView() override;

    static void InitializeClass();
    static void CleanupClass();
    // Also installs RegisterRPCName, through which the script cache announces
    // remote-call method names.
    static void PostInitializeClass() {}
    static void RegisterRPCName(const char* methodName, uint8_t tag);
    static bool IsRegisteredRPCName(const char* methodName);
    // Every name announced so far, on a new peer.
    static void RegisterRPCNamesOn(RakNet::RakPeerInterface& peer);

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;
    void ResetToDefaults() override;
    void Update() override {}

    const NetworkViewID& GetViewID() const { return m_ViewID; }
    void SetViewID(const NetworkViewID& viewID);
    int32_t GetGroup() const { return m_Group; }
    void SetGroup(int32_t group) { m_Group = group; }
    int32_t GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int32_t mode) { m_StateSynchronization = mode; }
    Korva::Component* GetObserved() const { return m_Observed; }
    void SetObserved(Korva::Component* observed) { m_Observed = observed; }
    const RakNet::SystemAddress& GetOwnerAddress() const { return m_OwnerAddress; }
    void ClearOwnerAddress() { m_OwnerAddress.binaryAddress = 0; }

    // An index beyond the bits is put in scope first.
    bool IsInScope(int32_t index);
    void SetScope(int32_t index, bool in);
    void SetInitialStateSent(int32_t index, bool sent);
    const std::vector<bool>& GetScopeBits() const { return m_Scope; }
    const std::vector<bool>& GetInitialStateBits() const { return m_InitialStateSent; }
    void ReleaseInitialStateBits() { m_InitialStateSent.clear(); }

    // The state message of the observed component into the stream; true when
    // there is something to send.
    bool PackState(RakNet::BitStream& stream, const uint8_t* reference, int32_t referenceSize, std::vector<uint8_t>* collected,
                   bool initialState);

    // ---- Script remote calls ----

    // The kit's handler of every script remote call: decodes the view and the
    // mode, forwards a call meant for one target, else relays and runs it.
    static void ReceiveRPC(RakNet::RPCParameters* call);
    // Runs the call on every script of the game object that has the method,
    // each from the same read position.
    static bool CallRPC(GameObject& gameObject, const char* name, RakNet::BitStream& stream, const RakNet::SystemAddress& sender,
                        const NetworkViewID& viewID, uint64_t timestamp, NetworkView* view);
    // 1 found (method set), 0 not in this script, -1 an error was logged.
    static int FindRPCMethod(Korva::Component& behaviour, const char* name, NetworkView* view, ScriptingMethodPtr& method);
    // Reads the arguments by the parameter types and invokes the method.
    static bool InvokeRPC(MonoBehaviour& behaviour, ScriptingMethodPtr method, RakNet::BitStream& stream,
                          const RakNet::SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestamp, NetworkView* view);

    // ---- State synchronization ----

    // Sends the state to the players that qualify: every player but the
    // address when broadcast, else the player at the address.
    void SendState(const RakNet::SystemAddress& address, bool broadcast);
    // Applies a received 127 or 128 whose view ID has been read.
    void UnpackState(RakNet::BitStream& stream, const NetworkMessageInfo& info, uint8_t identifier);
    bool HasReceivedInitialState() const { return m_InitialStateReceived; }
    const std::vector<uint8_t>& GetLastReceivedState() const { return m_LastReceivedState; }
    const std::vector<uint8_t>& GetLastSentState() const { return m_LastSentState; }
    void SetOwnerAddressForTests(const RakNet::SystemAddress& address) { m_OwnerAddress = address; }

    // The view with the ID among the manager's synchronized and unsynchronized
    // views; logs the failure and gives null.
    static NetworkView* Find(const NetworkViewID& viewID);

    template <class TransferFunction> void Transfer(TransferFunction& transfer);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    NetworkViewID m_ViewID;
    PPtr<Korva::Component> m_Observed;
    RakNet::SystemAddress m_OwnerAddress;
    int32_t m_Group = 0;
    int32_t m_StateSynchronization = kReliableDeltaCompressed;
    std::vector<uint8_t> m_LastSentState;
    std::vector<uint8_t> m_LastReceivedState;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_Scope;
    bool m_InitialStateReceived = false;
};

// The view ID as stored: "m_ID" and "m_Type"; the level prefix is not stored.
struct StoredNetworkViewID
{
    NetworkViewID* viewID;
    static const char* GetTypeString() { return "NetworkViewID"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        auto id = static_cast<uint32_t>(viewID->identifier);
        auto type = static_cast<uint32_t>(viewID->kind);
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(type, "m_Type");
        viewID->identifier = static_cast<int32_t>(id);
        viewID->kind = static_cast<int32_t>(type);
    }
};

template <class TransferFunction> void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    StoredNetworkViewID stored{&m_ViewID};
    transfer.Transfer(stored, "m_ViewID");
}
