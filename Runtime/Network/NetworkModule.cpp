/*
 * Answers the engine's networking services through one page object, which passes each request to
 * the manager in slot 13, the master-server interface, the network views or the state packer's
 * free functions. The page holds no state: the player and owner queries look the manager up again
 * on every call and give a fixed fallback while there is none. The frame-loop and shutdown entries
 * get their object from the caller instead, and check its class before casting. Registering
 * installs the page only over the default services, and removing takes it out only while it is the
 * installed one.
 */
#include "Runtime/Network/NetworkModule.h"

#include <string>

#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Services/Networking.h"

namespace
{
// Null for an object of another class, which the callers then skip. The test must come before the
// cast, because static_cast checks nothing at run time.
NetworkManager* ManagerOf(Object& object)
{
    return object.IsDerivedFrom(NetworkManager::GetClassRecordStatic()) ? static_cast<NetworkManager*>(&object) : nullptr;
}

class NetworkPage final : public NetworkingServices
{
public:
    // ---- Players and view IDs, answered by the manager in slot 13 ----

    EngineString NetworkPlayerGetIPAddress(int32_t player) override
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        return manager != nullptr ? manager->NetworkPlayerGetIPAddress(player) : EngineString();
    }
    int32_t NetworkPlayerGetPort(int32_t player) override
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        return manager != nullptr ? manager->NetworkPlayerGetPort(player) : 0;
    }
    EngineString NetworkPlayerGetExternalIP() override
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        return manager != nullptr ? manager->NetworkPlayerGetExternalIP() : EngineString();
    }
    int32_t NetworkPlayerGetExternalPort() override
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        return manager != nullptr ? manager->NetworkPlayerGetExternalPort() : 0;
    }
    EngineString NetworkPlayerGetLocalIP() override
    {
        NetworkManager* manager = GetNetworkManagerPtr();
        // Both branches yield a pointer into a temporary std::string. The temporary lives until
        // the end of the full expression, so the pointer is still valid when the EngineString is
        // built from it.
        return EngineString(manager != nullptr ? manager->GetLocalIPAddress().c_str() : GetLocalIP({}).c_str());
    }
    int32_t NetworkPlayerGetLocalPort() override
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        return manager != nullptr ? manager->GetPort() : 0;
    }
    int32_t NetworkPlayerGetPlayerIndex() override
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        return manager != nullptr ? manager->GetOwnPlayerIndex() : kUnassignedNetworkPlayer;
    }
    EngineString NetworkPlayerGetGUID(int32_t player) override
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        // The fallback here is the text "0", unlike the address and local GUID queries, which fall
        // back to an empty string.
        return manager != nullptr ? manager->NetworkPlayerGetGUID(player) : EngineString("0");
    }
    EngineString NetworkPlayerGetLocalGUID() override
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        return manager != nullptr ? manager->NetworkPlayerGetLocalGUID() : EngineString();
    }
    bool NetworkViewIDIsMine(const NetworkViewID& viewID) override
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        return manager != nullptr && manager->NetworkViewIDIsMine(viewID);
    }
    int32_t NetworkViewIDGetOwner(const NetworkViewID& viewID) override
    {
        const NetworkManager* manager = GetNetworkManagerPtr();
        return manager != nullptr ? manager->NetworkViewIDGetOwner(viewID) : kUnassignedNetworkPlayer;
    }
    EngineString NetworkViewIDGetString(const NetworkViewID& viewID) override { return NetworkViewIDToString(viewID); }
    bool NetworkViewIDCompare(const NetworkViewID& a, const NetworkViewID& b) override { return a == b; }
    Object* FindNetworkView(const NetworkViewID& viewID) override { return NetworkView::Find(viewID); }

    // ---- Frame loop and shutdown ----

    void UpdateNetworkManager(Object& object) override
    {
        if (NetworkManager* manager = ManagerOf(object))
            manager->ManagerHook25();
    }
    void ShutdownNetworkManager(Object& object) override
    {
        if (NetworkManager* manager = ManagerOf(object))
            manager->Disconnect(100, true);
    }

    void UpdateMasterServer(Object& object) override
    {
        if (object.IsDerivedFrom(MasterServerInterface::GetClassRecordStatic()))
            static_cast<MasterServerInterface&>(object).ManagerHook25();
    }
    void ShutdownMasterServer(Object& object) override
    {
        if (object.IsDerivedFrom(MasterServerInterface::GetClassRecordStatic()))
            static_cast<MasterServerInterface&>(object).ShutdownQueryPeer(200);
    }

    // ---- Bit streams ----

    bool BitStreamIsReading(const BitStream& stream) override { return stream.IsReading(); }
    // The leading :: is needed in these forwarders. Without it the name would find the member
    // itself, not the state packer's function.
    void BitStreamSerializeb(BitStream& stream, bool& value) override { ::BitStreamSerializeb(stream, value); }
    // The managed char crosses as 16 bits; the wire holds its low byte.
    void BitStreamSerializec(BitStream& stream, char16_t& value) override
    {
        // Loaded before the call because the same function serves both directions. Writing 0x20AC
        // sends 0xAC, and the reader gets 0x00AC.
        auto byte = static_cast<uint8_t>(value);
        ::BitStreamSerializec(stream, byte);
        // Only a reading stream stores the byte back. Doing so while writing would cut the
        // caller's own value, turning 0x20AC into 0x00AC.
        if (stream.IsReading())
            value = byte;
    }
    void BitStreamSerializes(BitStream& stream, int16_t& value) override { ::BitStreamSerializes(stream, value); }
    void BitStreamSerializei(BitStream& stream, int32_t& value) override { ::BitStreamSerializei(stream, value); }
    void BitStreamSerializef(BitStream& stream, float& value, float maximumDelta) override
    {
        ::BitStreamSerializef(stream, value, maximumDelta);
    }
    void BitStreamSerializeq(BitStream& stream, Quaternionf& value, float maximumDelta) override
    {
        ::BitStreamSerializeq(stream, value, maximumDelta);
    }
    void BitStreamSerializev(BitStream& stream, Vector3f& value, float maximumDelta) override
    {
        ::BitStreamSerializev(stream, value, maximumDelta);
    }
    void BitStreamSerializen(BitStream& stream, NetworkViewID& viewID) override { ::BitStreamSerializen(stream, viewID); }
    void BitStreamSerialize(BitStream& stream, EngineString& value) override
    {
        // Both copies go by iterators and not through a C string, so a zero character inside the
        // text does not end it early.
        std::string text(value.begin(), value.end());
        ::BitStreamSerialize(stream, text);
        value.assign(text.begin(), text.end());
    }
};
} // namespace

NetworkingServices& GetNetworkPage()
{
    // Built on the first call, so it does not depend on the order of static initialization. Its
    // address stays the same, which the comparison in RemoveNetworkModule relies on.
    static NetworkPage s_Page;
    return s_Page;
}

void RegisterNetworkModule()
{
    // A page that someone else has installed stays in place, and a second registration changes
    // nothing.
    if (IsDefaultNetworkingServices())
        SetNetworkingServices(&GetNetworkPage());
}

void RemoveNetworkModule()
{
    // Compares addresses, so services installed by others in the meantime are not removed.
    if (&GetNetworkingServices() == &GetNetworkPage())
        SetNetworkingServices(nullptr);
}
