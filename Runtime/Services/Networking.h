#pragma once

#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Strings/EngineString.h"

class Object;
// The legacy networking module's serialisation stream; the module defines it.
class BitStream;

// A network view identifier, the layout of the managed NetworkViewID. All zero
// is the unassigned identifier.
struct NetworkViewID
{
    int32_t levelPrefix = 0;
    int32_t identifier = 0;
    int32_t kind = 0;

    friend bool operator==(const NetworkViewID&, const NetworkViewID&) = default;
};
static_assert(sizeof(NetworkViewID) == 12, "a network view identifier crosses as 12 bytes");

// The player index of no player.
constexpr int32_t kUnassignedNetworkPlayer = -1;

// What scripting, the frame loop and shutdown need of legacy networking: the
// network manager's players and view identifiers, the lookup of views, the bit
// stream and the managers' updates and disconnects. The module installs its
// own; the defaults stand for a player without networking: no peers, no views.
// The managers, whose classes are not built yet, come as Object. Main thread.
class NetworkingServices
{
public:
    virtual ~NetworkingServices() = default;

    // ---- Network manager: players ----

    virtual EngineString NetworkPlayerGetIPAddress(int32_t /*player*/) { return {}; }
    virtual int32_t NetworkPlayerGetPort(int32_t /*player*/) { return 0; }
    virtual EngineString NetworkPlayerGetExternalIP() { return {}; }
    virtual int32_t NetworkPlayerGetExternalPort() { return 0; }
    virtual EngineString NetworkPlayerGetLocalIP() { return {}; }
    virtual int32_t NetworkPlayerGetLocalPort() { return 0; }
    // The local player's index.
    virtual int32_t NetworkPlayerGetPlayerIndex() { return kUnassignedNetworkPlayer; }
    virtual EngineString NetworkPlayerGetGUID(int32_t /*player*/) { return {}; }
    virtual EngineString NetworkPlayerGetLocalGUID() { return {}; }

    // ---- Network manager: view identifiers ----

    virtual bool NetworkViewIDIsMine(const NetworkViewID&) { return false; }
    virtual int32_t NetworkViewIDGetOwner(const NetworkViewID&) { return kUnassignedNetworkPlayer; }
    virtual EngineString NetworkViewIDGetString(const NetworkViewID&) { return {}; }
    // Equal identifiers stay equal without a manager.
    virtual bool NetworkViewIDCompare(const NetworkViewID& a, const NetworkViewID& b) { return a == b; }
    // The view; when there is none, logs "View ID %s not found during lookup.
    // Strange behaviour may occur" and gives null.
    virtual Object* FindNetworkView(const NetworkViewID&) { return nullptr; }

    // ---- Bit streams ----

    virtual bool BitStreamIsReading(const BitStream&) { return false; }
    // Each reads the value into its place or writes it from there, by the
    // stream's direction.
    virtual void BitStreamSerializeb(BitStream&, bool& /*value*/) {}
    virtual void BitStreamSerializec(BitStream&, char16_t& /*value*/) {}
    virtual void BitStreamSerializes(BitStream&, int16_t& /*value*/) {}
    virtual void BitStreamSerializei(BitStream&, int32_t& /*value*/) {}
    virtual void BitStreamSerializef(BitStream&, float& /*value*/, float /*maximumDelta*/) {}
    virtual void BitStreamSerializeq(BitStream&, Quaternionf& /*value*/, float /*maximumDelta*/) {}
    virtual void BitStreamSerializev(BitStream&, Vector3f& /*value*/, float /*maximumDelta*/) {}
    virtual void BitStreamSerializen(BitStream&, NetworkViewID& /*viewID*/) {}
    virtual void BitStreamSerialize(BitStream&, EngineString& /*value*/) {}

    // ---- Frame loop and shutdown ----

    // Legacy networking: the per-frame update and the disconnect of the
    // network manager (entry 13) and the master server interface (entry 14).
    virtual void UpdateNetworkManager(Object& /*manager*/) {}
    virtual void UpdateMasterServer(Object& /*manager*/) {}
    virtual void ShutdownNetworkManager(Object& /*manager*/) {}
    virtual void ShutdownMasterServer(Object& /*manager*/) {}
};

// The installed NetworkingServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
NetworkingServices& GetNetworkingServices();
void SetNetworkingServices(NetworkingServices* services);
bool IsDefaultNetworkingServices();
