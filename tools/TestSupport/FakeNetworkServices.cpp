/*
 * Runs a network peer on a loopback port with a thread that polls it, records each packet and
 * passes it to a handler. The handler factories below supply the protocols: each returns a closure
 * that looks at a packet, builds an answer in a BitStream and sends it back to the packet's
 * sender. Handlers run on the service's thread, while tests read the recorded packets from their
 * own, so the record is shared under a mutex. Packets a handler does not recognise get no answer
 * but are still recorded.
 */
#include "tools/TestSupport/FakeNetworkServices.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/LightweightDatabase.h"
#include "Platform/RakNet/NatPunchthrough.h"
#include "Platform/RakNet/RakPeerInterface.h"

FakeKitService::FakeKitService(Handler handler) : m_Handler(std::move(handler)), m_Peer(RakNet::RakNetworkFactory::GetRakPeerInterface())
{
    RakNet::SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    m_Peer->SetMaximumIncomingConnections(8);
    // The descriptor names no port, so the one actually bound is read back from the peer. When
    // Startup fails, m_Port stays 0.
    if (m_Peer->Startup(8, 0, socket))
        m_Port = m_Peer->GetInternalID().port;
    // Started last, because the thread uses the peer and the handler without a lock and both must
    // be in place by then.
    m_Thread = std::thread(
        [this]
        {
            while (!m_Stop.load())
            {
                RakNet::Packet* packet = m_Peer->ReceiveIgnoreRPC();
                if (packet == nullptr)
                {
                    // Polling with a short sleep keeps the loop from spinning and lets it notice
                    // m_Stop soon after it is set.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                {
                    // The packet is recorded before it is answered, so a test that has seen the
                    // answer finds its request in Received(). The lock ends before the handler
                    // runs, so a slow handler does not hold up readers.
                    std::lock_guard<std::mutex> lock(m_Mutex);
                    m_Received.emplace_back(packet->data, packet->data + packet->length);
                }
                if (m_Handler)
                    m_Handler(*m_Peer, *packet);
                // The packet's memory goes back to the peer here, so a handler must copy whatever
                // it wants to keep.
                m_Peer->DeallocatePacket(packet);
            }
        });
}

FakeKitService::~FakeKitService()
{
    // The order is stop, join, destroy: the thread calls into the peer until it has been joined.
    m_Stop.store(true);
    m_Thread.join();
    RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer);
}

RakNet::SystemAddress FakeKitService::GetAddress() const
{
    RakNet::SystemAddress address;
    address.FromString(("127.0.0.1|" + std::to_string(m_Port)).c_str());
    return address;
}

RakNet::RakNetGUID FakeKitService::GetGuid() const
{
    return m_Peer->GetMyGUID();
}

std::vector<std::vector<uint8_t>> FakeKitService::Received() const
{
    // The service thread may be appending, so the caller gets a copy made under the lock, a
    // snapshot that later packets do not change.
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Received;
}

FakeKitService::Handler FakeConnectionTester(int natType)
{
    return [natType](RakNet::RakPeerInterface& peer, const RakNet::Packet& packet)
    {
        // Connection notices arrive here too and are passed over. The length is checked first
        // because data[0] needs at least one byte.
        if (packet.length < 1 || packet.data[0] != 253)
            return;
        RakNet::BitStream answer;
        // A type of 3 gives the two bytes 108, 3; a type of -1 gives the single byte 254. The type
        // travels as one byte, so it has to fit in 0 to 255.
        if (natType < 0)
            answer.Write(static_cast<uint8_t>(254));
        else
        {
            answer.Write(static_cast<uint8_t>(108));
            answer.Write(static_cast<uint8_t>(natType));
        }
        peer.Send(&answer, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false);
    };
}

FakeKitService::Handler FakeMasterServer()
{
    // Copying a std::function copies its closure. The shared pointer makes all copies see the same
    // stored row, and it lets the closure, whose call operator is const, change it.
    auto stored = std::make_shared<std::optional<RakNet::DatabaseUpdate>>();
    return [stored](RakNet::RakPeerInterface& peer, const RakNet::Packet& packet)
    {
        if (packet.length < 1)
            return;
        RakNet::BitStream in(packet.data, packet.length);
        RakNet::BitStream answer;
        if (packet.data[0] == RakNet::ID_DATABASE_UPDATE_ROW)
        {
            *stored = RakNet::ReadDatabaseUpdate(in);
            // An unreadable update gets no answer, and it has already replaced the earlier row
            // with nothing, so queries after it find no table.
            if (!*stored)
                return;
            answer.Write(static_cast<uint8_t>(200));
            // The same identifier as row.rowId in the query reply below, so a client can match the
            // row it registered.
            answer.Write(uint32_t{7});
        }
        else if (packet.data[0] == RakNet::ID_DATABASE_QUERY_REQUEST)
        {
            const std::optional<RakNet::DatabaseQuery> query = RakNet::ReadDatabaseQuery(in);
            // The stored row is tested before it is dereferenced. An unreadable query, a query
            // before any update and one for another table all get the same answer.
            if (!query || !*stored || (*stored)->table != query->table)
            {
                answer.Write(static_cast<uint8_t>(RakNet::ID_DATABASE_UNKNOWN_TABLE));
                peer.Send(&answer, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false);
                return;
            }
            RakNet::Table table;
            RakNet::Table::Row row;
            row.rowId = 7;
            // A cell belongs to the column at the same position, so columns and cells are appended
            // in step: 4 system ones, then the stored ones, then the GUID. Eight stored cells make
            // 13 columns.
            for (const char* system : {"_row", "_address", "_port", "_time"})
            {
                table.columns.push_back({system, RakNet::Table::NUMERIC});
                RakNet::Table::Cell cell;
                cell.isEmpty = false;
                row.cells.push_back(cell);
            }
            for (const RakNet::DatabaseCellUpdate& cell : (*stored)->cells)
            {
                table.columns.push_back({cell.columnName, cell.columnType});
                row.cells.push_back(cell.cell);
            }
            table.columns.push_back({"GUID", RakNet::Table::STRING});
            RakNet::Table::Cell guid;
            guid.isEmpty = false;
            guid.c = "1234";
            row.cells.push_back(guid);
            table.rows.push_back(row);
            answer.Write(static_cast<uint8_t>(RakNet::ID_DATABASE_QUERY_REPLY));
            RakNet::TableSerializer::SerializeTable(table, answer);
        }
        else
            return;
        peer.Send(&answer, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false);
    };
}

FakeKitService::Handler FakeNatFacilitator(std::vector<FacilitatorTarget> targets)
{
    return [targets = std::move(targets)](RakNet::RakPeerInterface& peer, const RakNet::Packet& packet)
    {
        RakNet::BitStream in(packet.data, packet.length);
        const std::optional<RakNet::RakNetGUID> wanted = RakNet::ReadPunchthroughRequest(in);
        // Anything that does not parse as a punchthrough request, such as a connection notice, is
        // ignored.
        if (!wanted)
            return;
        const auto target =
            std::find_if(targets.begin(), targets.end(), [&](const FacilitatorTarget& known) { return known.guid == *wanted; });
        RakNet::BitStream answer;
        // The comparison with end() comes first, since an unknown GUID leaves no target to
        // dereference.
        if (target == targets.end() || target->answer == RakNet::ID_NAT_TARGET_NOT_CONNECTED ||
            target->answer == RakNet::ID_NAT_TARGET_CONNECTION_LOST)
        {
            // The cast keeps both arms a uint8_t, so that one byte is written; with a bare
            // enumerator the expression would become an int.
            answer.Write(target == targets.end() ? static_cast<uint8_t>(RakNet::ID_NAT_TARGET_NOT_CONNECTED) : target->answer);
            answer.Write(*wanted);
        }
        else if (target->answer == RakNet::ID_NAT_PUNCHTHROUGH_FAILED)
        {
            // A failure carries the flag for the initiating side and no GUID. Any answer value not
            // named in these two branches, the default among them, ends in the success reply
            // below.
            answer.Write(target->answer);
            answer.Write(true);
        }
        else
            RakNet::WritePunchthroughSucceeded(answer, true, target->address);
        peer.Send(&answer, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false);
    };
}
