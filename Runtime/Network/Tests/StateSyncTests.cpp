// State synchronization of views observing their transforms: the tick at the
// send rate, who gets updates and who the initial state, the checks on a
// received state and what it applies, and the bits a packed state costs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Platform/RakNet/RakPeerInterface.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
using network_testing::Address;
using network_testing::Contains;
const ::testing::Environment* const s_StateSyncEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// Kind 0 with identifier 7 appears in the log texts below as 'AllocatedID: 7'.
const NetworkViewID kViewID{0, 7, 0};

const RakNet::SystemAddress kServer = Address("127.0.0.1|4000");
const RakNet::SystemAddress kClientA = Address("127.0.0.1|4001");
const RakNet::SystemAddress kClientB = Address("127.0.0.1|4002");

// The same number serves as player index and scope index, so a test can find a player's entry in
// the view's initial-state bits by that number: player 2 has bit 2.
PlayerRecord Player(int32_t index, const RakNet::SystemAddress& address)
{
    PlayerRecord record;
    record.playerIndex = index;
    record.scopeIndex = index;
    record.address = address;
    return record;
}

// Holds one manager, one object with a Transform and a NetworkView, and a clock set by hand.
// Players exist only as records and nobody is connected, so a send shows itself through its
// failure in the log and through the view's initial-state bits.
class StateSync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<NetworkManager*>(
            CreateObjectFromClassRecord(FindClassByClassID(NetworkManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
        // The lambda captures the fixture, so the manager must not outlive it; TearDown destroys
        // it in time.
        m_Manager->SetRealTimeSource([this] { return m_Now; });
        m_Manager->SetSendGroupsForTests(~0u);
        // No test links the view to this manager by hand, yet packets find it, so the manager has
        // to be in the table before the view is created and gets its ID.
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, m_Manager);
        m_Object = CreateGameObjectWithComponents("Ship", "Transform", "NetworkView", nullptr);
        m_View = static_cast<NetworkView*>(m_Object->QueryComponentByType(NetworkView::GetClassRecordStatic()));
        m_View->ResetToDefaults();
        m_View->SetViewID(kViewID);
        m_Transform = m_Object->QueryTransform();
    }
    void TearDown() override
    {
        // The object goes first, while its view can still reach the manager through the table. The
        // slot is cleared before the manager is destroyed, so the table does not point at a dead
        // object.
        DestroyObjectHighLevel(m_Object);
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Manager);
    }
    // A received 127 or 128 from the sender with the transform's values.
    void Inject(bool initial, const RakNet::SystemAddress& sender, const Vector3f& position, bool delta,
                const std::vector<uint8_t>& reference = {}, std::vector<uint8_t>* collected = nullptr)
    {
        // Packs what a sender would: the head, then position, rotation and scale in the order the
        // receiving view reads them. Rotation and scale stay at their identity values, so only the
        // position varies between calls.
        RakNet::BitStream stream;
        WriteStateMessageHead(stream, false, 5000, initial, kViewID);
        // Stands in when the caller does not ask for the record. The packer writes changed bits
        // only if it has a record to fill, so passing null here would turn a delta message into a
        // plain one.
        std::vector<uint8_t> own;
        StatePacker packer(stream, false, reference.data(), static_cast<int32_t>(reference.size()),
                           delta ? (collected != nullptr ? collected : &own) : nullptr);
        Vector3f value = position;
        Quaternionf rotation = Quaternionf::identity();
        Vector3f scale(1.0f, 1.0f, 1.0f);
        BitStreamSerializev(packer, value, 0.00001f);
        BitStreamSerializeq(packer, rotation, 0.0001f);
        BitStreamSerializev(packer, scale, 0.00001f);
        // The packet only points at these bytes, so they must stay alive until DispatchPacket
        // returns.
        std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
        RakNet::Packet packet;
        packet.systemAddress = sender;
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.bitSize = packet.length * 8;
        packet.data = bytes.data();
        m_Manager->DispatchPacket(packet);
    }

    // The clock the manager reads, in seconds; assigning to it moves time, so no tick depends on
    // real time.
    double m_Now = 0.0;
    NetworkManager* m_Manager = nullptr;
    GameObject* m_Object = nullptr;
    // The view and the transform are components of m_Object and must not be used after it is
    // destroyed.
    NetworkView* m_View = nullptr;
    Transform* m_Transform = nullptr;
};

TEST_F(StateSync, TheTickRunsAtMostOncePerSendIntervalAndNeverWithoutPlayers)
{
    m_Manager->SetPeerTypeForTests(NetworkManager::kPeerServer);
    m_Manager->SetSendrate(15.0f);
    m_Now = 1.0;
    m_Manager->StateTick();
    // -1 is the value before any pass. Without players the tick does not stamp the time, so the
    // first tick after a player joins is not held back.
    EXPECT_EQ(m_Manager->GetLastStateSend(), -1.0);
    EXPECT_TRUE(m_View->GetInitialStateBits().empty());

    m_Manager->AddPlayerForTests(Player(1, kClientA));
    struct Row
    {
        double now;
        double lastSend;
    };
    // At 15 sends per second the interval is about 0.06667. From 1.0, a tick at 1.0666 is just too
    // early and 1.07 passes. The stamp is the time of that tick, not the time it was due, so the
    // next pass comes after about 1.1367: 1.10 waits and 1.14 goes.
    const Row rows[] = {{1.0, 1.0}, {1.05, 1.0}, {1.0666, 1.0}, {1.07, 1.07}, {1.10, 1.07}, {1.14, 1.14}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.now);
        m_Now = row.now;
        m_Manager->StateTick();
        EXPECT_NEAR(m_Manager->GetLastStateSend(), row.lastSend, 1e-6);
    }
    // The first pass gave player 1 its initial state.
    EXPECT_EQ(m_View->GetInitialStateBits(), (std::vector<bool>{false, true}));
}

TEST_F(StateSync, AServerSendsEveryoneButTheOwnerAndTheInitialStateFirst)
{
    m_Manager->SetPeerTypeForTests(NetworkManager::kPeerServer);
    m_Manager->AddPlayerForTests(Player(1, kClientA));
    m_Manager->AddPlayerForTests(Player(2, kClientB));
    m_View->SetOwnerAddressForTests(kClientA);
    LogRecorder log;
    // Player 1 owns the view and is left out. Player 2's bit is set although the send fails, so
    // the bit records the attempt and not an arrival.
    m_View->SendState(kClientA, true);
    // Only player 2 qualifies; not connected here, so the send fails and says which list.
    EXPECT_EQ(m_View->GetInitialStateBits(), (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(Contains(log.Messages(), "Failed to send initial update"));
    EXPECT_FALSE(Contains(log.Messages(), "Failed to send state update"));

    // Out of scope: neither updates nor the initial state.
    m_View->SetScope(2, false);
    // Each step has its own recorder, because the checks for a missing message would otherwise
    // find one from an earlier step.
    LogRecorder outOfScope;
    // Moves the transform so that there is a change to send; without it the missing state update
    // would prove nothing about scope.
    m_Transform->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    m_View->SendState(kClientA, true);
    EXPECT_FALSE(Contains(outOfScope.Messages(), "Failed to send state update"));
    EXPECT_FALSE(Contains(outOfScope.Messages(), "Failed to send initial update"));

    // Back in scope with its initial-state bit cleared: the initial state again.
    m_View->SetScope(2, true);
    m_View->SetInitialStateSent(2, false);
    LogRecorder again;
    m_View->SendState(kClientA, true);
    EXPECT_TRUE(Contains(again.Messages(), "Failed to send initial update"));
    EXPECT_EQ(m_View->GetInitialStateBits(), (std::vector<bool>{false, false, true}));

    // Then updates, only while something changed.
    LogRecorder updates;
    // The initial state just sent already holds x = 1, so there is no difference to send until the
    // position moves to 2.
    m_View->SendState(kClientA, true);
    EXPECT_FALSE(Contains(updates.Messages(), "Failed to send state update"));
    m_Transform->SetLocalPosition(Vector3f(2.0f, 0.0f, 0.0f));
    m_View->SendState(kClientA, true);
    EXPECT_TRUE(Contains(updates.Messages(), "Failed to send state update"));
}

TEST_F(StateSync, AClientSendsOnlyItsOwnViewsAndOnlyToTheServer)
{
    m_Manager->SetPeerTypeForTests(NetworkManager::kPeerClient);
    m_Manager->SetServerAddressForTests(kServer);
    // On a client the server is player 0, which is why the last check looks at bit 0.
    PlayerRecord server = Player(0, kServer);
    m_Manager->AddPlayerForTests(server);
    m_View->ClearOwnerAddress();
    m_Now = 1.0;
    m_Manager->StateTick();
    EXPECT_TRUE(m_View->GetInitialStateBits().empty());
    // A view without an owner is not the client's to send, yet the pass itself ran and is stamped.
    EXPECT_EQ(m_Manager->GetLastStateSend(), 1.0);

    // The peer's own ID as owner makes the view the client's own. The clock then moves a full
    // second, so the send interval does not hold back the second tick.
    m_View->SetOwnerAddressForTests(m_Manager->GetPeer().GetInternalID());
    m_Now = 2.0;
    m_Manager->StateTick();
    EXPECT_EQ(m_View->GetInitialStateBits(), std::vector<bool>{true});
}

TEST_F(StateSync, ReceivedStatesAreCheckedThenApplied)
{
    m_Manager->SetDebugLevel(1);
    struct Row
    {
        const char* what;
        int32_t peerType;
        RakNet::SystemAddress sender;
        bool ownView;
        uint32_t receiveGroups;
        const char* text;
    };
    // The first two rows give the same message: a sender without a player record is handled like
    // one whose group is disabled, and ~1u clears only bit 0, the view's group. In the third row
    // the sender is the server, so only ownership can reject the state; in the last the view has
    // no owner, so only the sender can.
    const Row rows[] = {
        {"no record", NetworkManager::kPeerServer, kClientB, false, ~0u,
         "Received state update for view 'AllocatedID: 7' and ignored it because the channel 0 is disabled.\n"},
        {"group disabled", NetworkManager::kPeerServer, kClientA, false, ~1u,
         "Received state update for view 'AllocatedID: 7' and ignored it because the channel 0 is disabled.\n"},
        {"own view on a client", NetworkManager::kPeerClient, kServer, true, ~0u,
         "State update for an object this players owns has been received. Packet was ignored."},
        {"not from the server", NetworkManager::kPeerClient, kClientA, false, ~0u,
         "State update was received from someone else than the server. Packet was ignored. Sender was 127.0.0.1|4001"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A fresh manager per row keeps the players and the peer type of one row out of the next.
        // The view was set up with m_Manager, so it has to be linked to this one by hand.
        NetworkManager* manager = static_cast<NetworkManager*>(
            CreateObjectFromClassRecord(FindClassByClassID(NetworkManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
        manager->SetDebugLevel(1);
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, manager);
        manager->LinkView(*m_View);
        manager->LinkSynchronization(*m_View);
        manager->SetPeerTypeForTests(row.peerType);
        manager->SetServerAddressForTests(kServer);
        PlayerRecord a = Player(1, kClientA);
        a.receiveGroups = row.receiveGroups;
        manager->AddPlayerForTests(a);
        manager->AddPlayerForTests(Player(0, kServer));
        if (row.ownView)
            m_View->SetOwnerAddressForTests(kClientA);
        else
            m_View->ClearOwnerAddress();
        // Inject dispatches through m_Manager, so the row's manager takes its place for the call.
        // The second swap undoes this, and manager again names the one to unlink and destroy.
        std::swap(manager, m_Manager);
        LogRecorder log;
        Inject(true, row.sender, Vector3f(5.0f, 0.0f, 0.0f), true);
        EXPECT_TRUE(Contains(log.Messages(), row.text)) << (log.Messages().empty() ? "" : log.Messages().back());
        // Rejection must come before anything is applied: the injected x of 5 does not reach the
        // transform.
        EXPECT_EQ(m_Transform->GetLocalPosition().x, 0.0f);
        std::swap(manager, m_Manager);
        // The view outlives this manager, so both links are removed and the table is set back
        // before the manager is destroyed.
        manager->UnlinkView(*m_View);
        manager->UnlinkSynchronization(*m_View);
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, m_Manager);
        DestroySingleObject(manager);
    }
    m_View->ClearOwnerAddress();

    LogRecorder unknown;
    RakNet::BitStream stream;
    // A head alone is enough, since the message is turned down when no view has identifier 99.
    WriteStateMessageHead(stream, false, 0, false, NetworkViewID{0, 99, 0});
    std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
    RakNet::Packet packet;
    packet.systemAddress = kClientA;
    packet.length = static_cast<uint32_t>(bytes.size());
    packet.data = bytes.data();
    m_Manager->DispatchPacket(packet);
    EXPECT_TRUE(Contains(unknown.Messages(), "Received state update for view id' AllocatedID: 99' but the NetworkView doesn't exist"));
}

TEST_F(StateSync, InModeOneAnUpdateNeedsTheInitialStateWhichClearsTheLastReceived)
{
    m_Manager->SetPeerTypeForTests(NetworkManager::kPeerServer);
    m_Manager->AddPlayerForTests(Player(1, kClientA));
    {
        LogRecorder log;
        Inject(false, kClientA, Vector3f(3.0f, 0.0f, 0.0f), true);
        EXPECT_TRUE(
            Contains(log.Messages(),
                     "Received state update for view ID AllocatedID: 7 but no initial state has ever been sent. Ignoring message.\n"));
        EXPECT_EQ(m_Transform->GetLocalPosition().x, 0.0f);
    }
    std::vector<uint8_t> sent;
    // Keeps the sender's record in sent; the receiver must build the same bytes from the message,
    // as the next update is packed against them.
    Inject(true, kClientA, Vector3f(3.0f, 0.0f, 0.0f), true, {}, &sent);
    EXPECT_TRUE(m_View->HasReceivedInitialState());
    EXPECT_EQ(m_Transform->GetLocalPosition(), Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_View->GetLastReceivedState(), sent);
    // An update against what was sent.
    std::vector<uint8_t> next;
    // Only y differs from sent, so x arrives as a changed bit of 0 and its 3 comes from the
    // receiver's last received state.
    Inject(false, kClientA, Vector3f(3.0f, 4.0f, 0.0f), true, sent, &next);
    EXPECT_EQ(m_Transform->GetLocalPosition(), Vector3f(3.0f, 4.0f, 0.0f));
    // A new initial state starts from an empty record again.
    Inject(true, kClientA, Vector3f(1.0f, 1.0f, 1.0f), true);
    // The sender packed against an empty record, where a field of 0 costs just its changed bit.
    // The receiver must count from empty too, or it would fill such a field with an older value.
    EXPECT_EQ(m_Transform->GetLocalPosition(), Vector3f(1.0f, 1.0f, 1.0f));

    // In mode 2 an update needs no initial state and carries no changed bits.
    m_View->SetStateSynchronization(NetworkView::kUnreliable);
    Inject(false, kClientA, Vector3f(6.0f, 0.0f, 0.0f), false);
    EXPECT_EQ(m_Transform->GetLocalPosition(), Vector3f(6.0f, 0.0f, 0.0f));
}

TEST_F(StateSync, AnUnchangedFieldCostsOneBitInModeOneAndModeTwoHasNoChangedBits)
{
    RakNet::BitStream head;
    WriteStateMessageHead(head, false, 0, false, kViewID);
    // The head's size is measured rather than written as a number, so the checks below count only
    // the cost of the fields.
    const size_t headBits = head.GetNumberOfBitsUsed();

    RakNet::BitStream initial;
    std::vector<uint8_t> first;
    // The ten fields are 3 position, 4 rotation and 3 scale floats; their record is the reference
    // for the update.
    m_View->PackState(initial, nullptr, 0, &first, true);
    // Ten fields, each with its changed bit; the zero ones cost one bit only.
    m_Transform->SetLocalPosition(Vector3f(0.5f, 0.0f, 0.0f));
    RakNet::BitStream update;
    std::vector<uint8_t> second;
    EXPECT_TRUE(m_View->PackState(update, first.data(), static_cast<int32_t>(first.size()), &second, false));
    EXPECT_EQ(update.GetNumberOfBitsUsed(), headBits + 10 + 32);
    RakNet::BitStream unchanged;
    std::vector<uint8_t> third;
    // The result is false when nothing changed, but the head and the ten bits are in the stream
    // anyway. Whether to send is up to the caller, who has to look at the result.
    EXPECT_FALSE(m_View->PackState(unchanged, second.data(), static_cast<int32_t>(second.size()), &third, false));
    EXPECT_EQ(unchanged.GetNumberOfBitsUsed(), headBits + 10);

    RakNet::BitStream plain;
    // A null record selects the plain form: 320 bits of fields, against 42 for the update with one
    // changed float, and the result is true with nothing to compare against.
    EXPECT_TRUE(m_View->PackState(plain, nullptr, 0, nullptr, false));
    EXPECT_EQ(plain.GetNumberOfBitsUsed(), headBits + 10 * 32);
}
} // namespace
