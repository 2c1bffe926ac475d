#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/RakNet/RakNetTypes.h"

namespace RakNet
{
class BitStream;
class RakPeerInterface;

// Where a peer listens: a port (0 for any) and a dotted IPv4 address (empty for
// every interface).
struct SocketDescriptor
{
    uint16_t port = 0;
    std::string hostAddress;
};

// What a remote call's handler receives; the bytes live for the call only.
struct RPCParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    uint64_t remoteTimestamp = 0;
    const char* functionName = nullptr;
    RakPeerInterface* recipient = nullptr;
};
using RPCFunction = void (*)(RPCParameters*);

// A plug-in sees its attachment and every packet as it is taken, which it may
// rewrite in place (never longer).
class PluginInterface
{
public:
    virtual ~PluginInterface() = default;
    virtual void OnAttach(RakPeerInterface*) {}
    virtual void OnDetach(RakPeerInterface*) {}
    virtual void OnReceive(Packet&) {}
};

// A peer over stream connections on the addresses the caller gives (README.md).
// Every call may come from any thread; received packets queue until taken.
class RakPeerInterface
{
public:
    RakPeerInterface();
    ~RakPeerInterface();
    RakPeerInterface(const RakPeerInterface&) = delete;
    RakPeerInterface& operator=(const RakPeerInterface&) = delete;

    // Opens the listening socket and starts the network thread. The thread sleep
    // is accepted for its callers; the thread waits on its sockets instead.
    bool Startup(uint16_t maximumConnections, int threadSleepMilliseconds, const SocketDescriptor& socket);
    // With a block duration, notifies every connection (19 on the other side)
    // and waits up to that long for the notices to leave; with 0 the sockets
    // close at once (20 on the other side).
    void Shutdown(unsigned blockDurationMilliseconds, uint8_t orderingChannel = 0, PacketPriority priority = LOW_PRIORITY);
    bool IsActive() const;

    // Starts a connection; false when the host does not resolve, the peer is not
    // active, or the address is already connected or connecting. The result
    // arrives as a notice: 14, 15, 18, 22 or 23. The time-out is accepted; the
    // stream notices a dead peer by itself.
    bool Connect(const char* host, uint16_t port, const char* password, int passwordLength, unsigned connectionAttempts = 12,
                 unsigned attemptIntervalMilliseconds = 500, unsigned timeoutMilliseconds = 0);
    void CloseConnection(const SystemAddress& target, bool sendNotice, uint8_t orderingChannel = 0, PacketPriority priority = LOW_PRIORITY);

    // Sends the stream's bits to the address, or with broadcast to every
    // connection except it. False when nobody receives it.
    bool Send(const BitStream* stream, PacketPriority priority, PacketReliability reliability, char orderingChannel,
              const SystemAddress& target, bool broadcast);
    bool Send(const uint8_t* data, uint32_t length, PacketPriority priority, PacketReliability reliability, char orderingChannel,
              const SystemAddress& target, bool broadcast);

    // The next packet, remote calls (11) included undispatched; null when none.
    Packet* ReceiveIgnoreRPC();
    void DeallocatePacket(Packet* packet);

    void SetMaximumIncomingConnections(uint16_t count);
    uint16_t GetMaximumIncomingConnections() const;
    uint16_t NumberOfConnections() const;
    // Connections from a banned IPv4 address (dotted text) are answered 22.
    void AddToBanList(const char* address);
    void SetIncomingPassword(const char* password, int passwordLength);
    std::string GetIncomingPassword() const;
    // The stand-in has no encryption: both are accepted and change nothing.
    void InitializeSecurity(const char* publicKeyE, const char* publicKeyN, const char* privateKeyP, const char* privateKeyQ);
    void DisableSecurity();
    // The single flag the engine sets after its remote calls are registered.
    void SetOccasionalPing(bool doPing);
    bool GetOccasionalPing() const;

    // Own listening address for the unassigned address, else this end of the
    // connection to the target.
    SystemAddress GetInternalID(const SystemAddress& target = UNASSIGNED_SYSTEM_ADDRESS) const;
    // The address the target sees: on the stand-in's direct connections, this
    // end of the connection; the listening address for the unassigned address.
    SystemAddress GetExternalID(const SystemAddress& target) const;
    // Own GUID for the unassigned address; the unassigned GUID for a stranger.
    RakNetGUID GetGuidFromSystemAddress(const SystemAddress& address) const;
    SystemAddress GetSystemAddressFromGuid(const RakNetGUID& guid) const;
    RakNetGUID GetMyGUID() const;

    void AttachPlugin(PluginInterface* plugin);
    void DetachPlugin(PluginInterface* plugin);

    // Asks a host for a pong (28, then its time as uint64) over a short
    // connection of its own; with the flag a full host does not answer.
    void Ping(const char* host, uint16_t port, bool onlyReplyOnAcceptingConnections);

    void RegisterAsRemoteProcedureCall(const char* name, RPCFunction function);
    void UnregisterAsRemoteProcedureCall(const char* name);
    // Calls the named procedure on the target: a message 11 with the name, the
    // time stamp (the kit's time when null) and the parameter bits.
    bool RPC(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability, char orderingChannel,
             const SystemAddress& target, bool broadcast, const uint64_t* timestamp = nullptr);
    // The same call for a receiver behind the proxy: 134 and the receiver's
    // address in front, sent to the proxy.
    bool RPCThroughProxy(const char* name, const BitStream* parameters, PacketPriority priority, PacketReliability reliability,
                         char orderingChannel, const SystemAddress& proxy, const SystemAddress& receiver,
                         const uint64_t* timestamp = nullptr);
    // Runs a received message 11's handler; an error text (static) when the
    // message is damaged or names no registered call, else null.
    const char* HandleRPCPacket(const uint8_t* data, uint32_t length, const SystemAddress& sender);

private:
    struct State;
    std::unique_ptr<State> m_State;
};

// A remote call's message: 11, the name's length (1 to 255) and bytes, the time
// stamp (the kit's time when null), the parameters' bit count and bits. False
// for a name out of range.
bool WriteRemoteCallMessage(BitStream& out, const char* name, const BitStream* parameters, const uint64_t* timestamp);

// The kit's factory: peers are made and released only through it.
class RakNetworkFactory
{
public:
    static RakPeerInterface* GetRakPeerInterface();
    static void DestroyRakPeerInterface(RakPeerInterface* peer);
};
} // namespace RakNet
