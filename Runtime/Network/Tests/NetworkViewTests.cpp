// Network views on game objects with the engine's classes installed: defaults,
// scope bits, view-ID assignment, lookups, scene view IDs and state packing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/RakNet/BitStream.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Tests/NetworkTestSupport.h"
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// These tests drive network views and their manager from native code, with no managed scripts. The
// base fixture puts a fresh manager into the manager table, where new views join it, and destroys
// the listed objects before the manager. The derived fixture adds a prefab and clones it, first
// from argument streams written by hand and then between real managers over loopback. Since all
// clones live in one process, their views join the table's manager, and a test can count copies by
// view ID there. A pool of view IDs is tested alone at the end.
const ::testing::Environment* const s_NetworkViewEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// Whatever a test creates has to be in m_Objects by its end, or it outlives the test and the
// manager.
class NetworkViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<NetworkManager*>(
            CreateObjectFromClassRecord(FindClassByClassID(NetworkManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
        // Must precede the first MakeView, since views join the manager found in the table.
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, m_Manager);
    }
    void TearDown() override
    {
        // Objects go before the manager, so that their views still have it while they are
        // destroyed.
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Manager);
    }
    // Creates an object with a transform and a view and lists it for TearDown. The reference stays
    // good until the object is destroyed.
    NetworkView& MakeView(const char* name)
    {
        GameObject* object = CreateGameObjectWithComponents(name, "Transform", "NetworkView", nullptr);
        m_Objects.push_back(object);
        return *static_cast<NetworkView*>(object->QueryComponentByType(NetworkView::GetClassRecordStatic()));
    }

    NetworkManager* m_Manager = nullptr;
    // Holds root objects. A child goes with its parent, so listing it as well would destroy it
    // twice.
    std::vector<GameObject*> m_Objects;
};

// The manager keeps enabled views in one of two lists, by whether they synchronize. A disabled
// view leaves the synchronized list but remains a known view.
TEST_F(NetworkViewTest, NewViewDefaultsAndLists)
{
    NetworkView& view = MakeView("A");
    EXPECT_EQ(view.GetStateSynchronization(), NetworkView::kReliableDeltaCompressed);
    EXPECT_EQ(view.GetGroup(), 0);
    EXPECT_EQ(view.GetViewID(), NetworkViewID{});
    EXPECT_EQ(view.GetObserved(), view.GetGameObjectPtr()->QueryTransform());
    EXPECT_EQ(m_Manager->GetAllViews(), std::vector<NetworkView*>{&view});
    EXPECT_EQ(m_Manager->GetSynchronizedViews(), std::vector<NetworkView*>{&view});
    view.SetEnabled(false);
    EXPECT_TRUE(m_Manager->GetSynchronizedViews().empty());
    // Changed while the view is disabled; enabling it then files it under the new mode.
    view.SetStateSynchronization(NetworkView::kSynchronizationOff);
    view.SetEnabled(true);
    EXPECT_EQ(m_Manager->GetUnsynchronizedViews(), std::vector<NetworkView*>{&view});
}

TEST_F(NetworkViewTest, ScopeBitsAndViewIDs)
{
    NetworkView& view = MakeView("A");
    EXPECT_TRUE(view.IsInScope(4));
    // Asking about index 4 made the list grow to five bits. The player asked about is in scope,
    // while the skipped indices 0 to 3 are filled with false.
    EXPECT_EQ(view.GetScopeBits(), (std::vector<bool>{false, false, false, false, true}));
    // Clearing a bit past the end changes nothing, so the list stays empty. Setting the same bit
    // grows it to three.
    view.SetInitialStateSent(2, false);
    EXPECT_TRUE(view.GetInitialStateBits().empty());
    view.SetInitialStateSent(2, true);
    EXPECT_EQ(view.GetInitialStateBits(), (std::vector<bool>{false, false, true}));

    NetworkView& other = MakeView("B");
    // Three indices are handed out after B was made and before C. Both views end with three true
    // bits, so it does not matter which came first.
    for (int k = 0; k < 3; ++k)
        m_Manager->AllocateInitIndex();
    NetworkView& fresh = MakeView("C");
    fresh.SetViewID(NetworkViewID{0, 7, 0});
    EXPECT_EQ(fresh.GetScopeBits(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(other.GetScopeBits(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(NetworkView::Find(NetworkViewID{0, 7, 0}), &fresh);
    LogRecorder log;
    EXPECT_EQ(NetworkView::Find(NetworkViewID{0, 8, 0}), nullptr);
    // A failed lookup returns null and also logs this one line, which is compared in full.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"View ID AllocatedID: 8 not found during lookup. Strange behaviour may occur"});
}

// The last number of an ID is 1 for scene views. The view checked holds 3 and another one holds 5,
// so a replacement gets 6, one above the highest in use.
TEST_F(NetworkViewTest, SceneViewIDsAreFixed)
{
    NetworkView& first = MakeView("A");
    first.SetViewID(NetworkViewID{0, 5, 1});
    NetworkView& second = MakeView("B");
    second.SetViewID(NetworkViewID{0, 3, 1});
    struct Row
    {
        NetworkViewID given;
        NetworkViewID expected;
        bool fixed;
    };
    // Row by row: 9 is free and stays; 0 is no valid number; 5 with a different first number does
    // not clash; 0/5/1 belongs to the other view; the last one is not a scene ID. The three bad
    // ones all become 0/6/1.
    const Row rows[] = {
        {NetworkViewID{0, 9, 1}, NetworkViewID{0, 9, 1}, false}, {NetworkViewID{0, 0, 1}, NetworkViewID{0, 6, 1}, true},
        {NetworkViewID{2, 5, 1}, NetworkViewID{2, 5, 1}, false}, {NetworkViewID{0, 5, 1}, NetworkViewID{0, 6, 1}, true},
        {NetworkViewID{0, 4, 0}, NetworkViewID{0, 6, 1}, true},
    };
    for (const Row& row : rows)
    {
        LogRecorder log;
        // The result is only compared, not set on the view, so the rows start from the same IDs.
        EXPECT_EQ(m_Manager->ValidateSceneViewID(&second, row.given), row.expected);
        // Compares just the start of the first line and leaves the rest of its text open.
        const bool logged = !log.Messages().empty() && log.Messages()[0].rfind("Fixing invalid scene view ID ", 0) == 0;
        EXPECT_EQ(logged, row.fixed);
    }
}

TEST_F(NetworkViewTest, PacksTheTransformAndRefusesOtherClasses)
{
    NetworkView& view = MakeView("A");
    view.SetViewID(NetworkViewID{0, 60, 0});
    view.GetGameObjectPtr()->QueryTransform()->SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    RakNet::BitStream stream;
    std::vector<uint8_t> collected;
    EXPECT_TRUE(view.PackState(stream, nullptr, 0, &collected, true));
    // An assertion and not an expectation, because byte 9 is read below and must exist.
    ASSERT_GT(stream.GetNumberOfBytesUsed(), 10u);
    EXPECT_EQ(stream.GetData()[0], 27);
    EXPECT_EQ(stream.GetData()[9], 128);

    NetworkView& observedView = MakeView("B");
    // A view is neither a transform nor a script, so its state cannot be packed. The call returns
    // false and logs why.
    observedView.SetObserved(&view);
    LogRecorder log;
    EXPECT_FALSE(observedView.PackState(stream, nullptr, 0, nullptr, false));
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Network View synchronization of  NetworkView is not supported. Pack the state "
                                                       "manually from a script."});
}

// Instantiation over a prefab with a view on its root and one on its child.
class NetworkInstantiateTest : public NetworkViewTest
{
protected:
    // Afterwards the prefab's two views still have the zero view ID. The tests below rely on that
    // to tell them from the views of clones.
    void SetUp() override
    {
        NetworkViewTest::SetUp();
        NetworkView& root = MakeView("Prefab");
        NetworkView& child = MakeView("Child");
        child.GetGameObjectPtr()->QueryTransform()->SetParent(root.GetGameObjectPtr()->QueryTransform());
        // MakeView listed the child last, so this removes exactly the child.
        m_Objects.pop_back(); // destroyed with its parent
        m_Prefab = root.GetGameObjectPtr();
        m_Manager->GetAssetToPrefab()[kGUID] = PPtr<GameObject>(m_Prefab);
    }

    // Writes what an instantiating peer would send. The defaults suit the prefab: 7 is the first
    // word of kGUID, and the component index 255 yields the game object itself instead of one of
    // its components.
    RakNet::BitStream Arguments(std::vector<NetworkViewID> ids, uint8_t componentIndex = 255, uint32_t guidWord = 7)
    {
        InstantiateArguments arguments;
        arguments.prefab[0] = guidWord;
        arguments.componentIndex = componentIndex;
        arguments.position = Vector3f(4, 5, 6);
        arguments.rotation = Quaternionf(0, 0, 0, 1);
        arguments.viewIDs = std::move(ids);
        RakNet::BitStream stream;
        WriteInstantiateArguments(stream, arguments);
        return stream;
    }
    // Finds a clone's views by climbing from each view to its root object, which also catches the
    // view on the child. The IDs come in the manager's order, so callers sort them before
    // comparing.
    std::vector<NetworkViewID> CloneViewIDs(Object* clone)
    {
        std::vector<NetworkViewID> ids;
        for (NetworkView* view : m_Manager->GetAllViews())
            if (view->GetGameObjectPtr() != nullptr && view->GetGameObjectPtr()->QueryTransform()->GetRoot().GetGameObjectPtr() == clone)
                ids.push_back(view->GetViewID());
        return ids;
    }

    static inline const GUID kGUID{{7, 0, 0, 0}};
    GameObject* m_Prefab = nullptr;
};

TEST_F(NetworkInstantiateTest, ClonesAtThePoseWithTheSentIDs)
{
    const RakNet::SystemAddress sender;
    RakNet::BitStream stream = Arguments({NetworkViewID{0, 60, 0}, NetworkViewID{0, 61, 0}});
    Object* clone = m_Manager->Instantiate(stream, sender, 0);
    ASSERT_NE(clone, nullptr);
    // Listed before the checks, so that TearDown destroys the clone even when one of them fails.
    m_Objects.push_back(static_cast<GameObject*>(clone));
    EXPECT_EQ(static_cast<GameObject*>(clone)->QueryTransform()->GetPosition(), Vector3f(4, 5, 6));
    std::vector<NetworkViewID> ids = CloneViewIDs(clone);
    std::sort(ids.begin(), ids.end(), [](const NetworkViewID& a, const NetworkViewID& b) { return a.identifier < b.identifier; });
    // Two IDs for two views. The check shows that both were handed out, not which view got which.
    EXPECT_EQ(ids, (std::vector<NetworkViewID>{{0, 60, 0}, {0, 61, 0}}));
}

// An error does not always mean that no clone was made: with the wrong number of IDs the clone is
// created all the same and has to be destroyed.
TEST_F(NetworkInstantiateTest, Failures)
{
    struct Row
    {
        const char* what;
        std::vector<NetworkViewID> ids;
        uint8_t componentIndex;
        uint32_t guidWord;
        bool cloned;
        std::string error;
    };
    // The GUID word 8 matches no entry. The component index 2 is one too far, as the object has a
    // transform at 0 and a view at 1.
    const Row rows[] = {
        {"unknown GUID",
         {},
         255,
         8,
         false,
         "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project"},
        {"component out of bounds", {}, 2, 7, false, "Network.Instantiate component index is out of bounds."},
        {"one ID for two views",
         {NetworkViewID{0, 60, 0}},
         255,
         7,
         true,
         "Network.Instantiate received non-matching number of view id's as contained in prefab"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        LogRecorder log;
        RakNet::BitStream stream = Arguments(row.ids, row.componentIndex, row.guidWord);
        Object* clone = m_Manager->Instantiate(stream, RakNet::SystemAddress{}, 0);
        EXPECT_EQ(clone != nullptr, row.cloned);
        if (clone != nullptr)
        {
            m_Objects.push_back(static_cast<GameObject*>(clone));
            std::vector<NetworkViewID> ids = CloneViewIDs(clone);
            // One ID was sent for two views, so one of them keeps the zero ID.
            EXPECT_EQ(std::count(ids.begin(), ids.end(), NetworkViewID{}), 1);
        }
        EXPECT_TRUE(std::find(log.Messages().begin(), log.Messages().end(), row.error) != log.Messages().end());
    }
    // A reference that yields no game object.
    m_Manager->GetAssetToPrefab()[kGUID] = PPtr<GameObject>(InstanceID{424242});
    // Here the GUID is known, but the instance ID it leads to belongs to no object. The error
    // therefore differs from that of an unknown GUID.
    LogRecorder log;
    RakNet::BitStream stream = Arguments({});
    EXPECT_EQ(m_Manager->Instantiate(stream, RakNet::SystemAddress{}, 0), nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Network.Instantiate sent component but found asset is not a prefab."});
}
// A second manager over loopback, outside the manager table, knowing the prefab.
class PeerManager
{
public:
    // The prefab is entered before the manager awakes, and the manager is awake before a test
    // connects it.
    PeerManager(const GUID& guid, GameObject& prefab)
    {
        m_Manager = static_cast<NetworkManager*>(
            CreateObjectFromClassRecord(FindClassByClassID(NetworkManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
        m_Manager->GetAssetToPrefab()[guid] = PPtr<GameObject>(&prefab);
        m_Manager->AwakeAfterLoad(kDefaultAwakeFromLoad);
    }
    // A test's peers are locals, so they end before TearDown destroys the server's manager and the
    // clones.
    ~PeerManager() { DestroySingleObject(m_Manager); }
    // A copy would destroy the same manager a second time.
    PeerManager(const PeerManager&) = delete;
    PeerManager& operator=(const PeerManager&) = delete;
    NetworkManager* operator->() { return m_Manager; }
    NetworkManager* get() { return m_Manager; }

private:
    NetworkManager* m_Manager = nullptr;
};

// The sending side over loopback. Every clone's views join the manager in the
// table, so the clones made by any of the managers are counted there by ID.
TEST_F(NetworkInstantiateTest, InstantiationsReachConnectedPlayersLiveAndLaterOnesFromTheBuffer)
{
    using network_testing::PumpUntil;
    m_Manager->AwakeAfterLoad(kDefaultAwakeFromLoad);
    // A unit quaternion: 0.36 + 0.64 = 1.
    const Quaternionf turned(0.0f, 0.6f, 0.0f, 0.8f);
    {
        LogRecorder log;
        EXPECT_EQ(m_Manager->InstantiateAndSend(*m_Prefab, Vector3f(1, 2, 3), turned, 0), nullptr);
        EXPECT_EQ(log.Messages(),
                  std::vector<std::string>{"Network instantiation of Prefab needs a running server or a connection to one"});
    }
    // Port 0 lets the system choose a free one, so parallel runs do not collide. The clients need
    // the chosen number, which is read back next.
    ASSERT_TRUE(m_Manager->StartServer(0, 8));
    const uint16_t port = m_Manager->GetPort();
    {
        LogRecorder log;
        // Now that the server runs, the refusal can only come from the missing prefab entry.
        NetworkView& stranger = MakeView("Stranger");
        EXPECT_EQ(m_Manager->InstantiateAndSend(*stranger.GetGameObjectPtr(), Vector3f(), turned, 0), nullptr);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Network instantiation of Stranger failed because it is not among the "
                                                           "network manager's prefabs"});
    }
    // Unsynchronized: the state the server would send about every view is not what this test is about.
    for (NetworkView* view : std::vector<NetworkView*>(m_Manager->GetAllViews()))
    {
        // Disabling and enabling around the change moves the view to the list for its new mode.
        // The loop runs over a copy because these calls alter the manager's lists.
        view->SetEnabled(false);
        view->SetStateSynchronization(NetworkView::kSynchronizationOff);
        view->SetEnabled(true);
    }
    // Counts the copies of one ID over all peers: 2 means that the server and one client both have
    // the clone.
    const auto clones = [this](int32_t id)
    {
        int count = 0;
        for (NetworkView* view : m_Manager->GetAllViews())
            count += view->GetViewID() == NetworkViewID{0, id, 0} ? 1 : 0;
        return count;
    };

    PeerManager first(kGUID, *m_Prefab);
    ASSERT_EQ(first->Connect("127.0.0.1", port, ""), 0);
    // Server and client both need updates, or the handshake stands still. The server may list the
    // player before the client knows its index, so both are awaited.
    PumpUntil({m_Manager, first.get()}, [&] { return m_Manager->GetPlayers().size() == 1 && first->GetOwnPlayerIndex() == 1; });
    // PumpUntil returns quietly when its time is up, so the result is checked again after it.
    ASSERT_EQ(first->GetOwnPlayerIndex(), 1);

    // The server's own batch 0 gives IDs 1 and 2, root first; ID 0 would be the zero view ID.
    Object* clone = m_Manager->InstantiateAndSend(*m_Prefab, Vector3f(1, 2, 3), turned, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(static_cast<GameObject*>(clone)->QueryTransform()->GetPosition(), Vector3f(1, 2, 3));
    std::vector<NetworkViewID> ids = CloneViewIDs(clone);
    // The manager's order of views is not relied upon.
    std::sort(ids.begin(), ids.end(), [](const NetworkViewID& a, const NetworkViewID& b) { return a.identifier < b.identifier; });
    EXPECT_EQ(ids, (std::vector<NetworkViewID>{{0, 1, 0}, {0, 2, 0}}));
    PumpUntil({m_Manager, first.get()}, [&] { return clones(1) == 2; });
    EXPECT_EQ(clones(1), 2);
    EXPECT_EQ(clones(2), 2);

    // A client's instantiation takes IDs from its first batch and the server relays and buffers it.
    ASSERT_NE(first->InstantiateAndSend(*m_Prefab, Vector3f(4, 5, 6), turned, 0), nullptr);
    PumpUntil({m_Manager, first.get()}, [&] { return clones(50) == 2; });
    EXPECT_EQ(clones(50), 2);
    // The server's own instantiation, with sender 0, and the client's relayed one, with sender 1,
    // in the order they were made.
    ASSERT_EQ(m_Manager->GetBufferedCalls().size(), 2u);
    EXPECT_EQ(m_Manager->GetBufferedCalls()[0].name, "__RPCNetworkInstantiate");
    EXPECT_EQ(m_Manager->GetBufferedCalls()[0].sender, 0);
    EXPECT_EQ(m_Manager->GetBufferedCalls()[1].sender, 1);

    // This client joins after both instantiations, so its copies can come only from the buffer.
    // They raise the counts from 2 to 3.
    PeerManager second(kGUID, *m_Prefab);
    ASSERT_EQ(second->Connect("127.0.0.1", port, ""), 0);
    PumpUntil({m_Manager, first.get(), second.get()}, [&] { return clones(1) == 3 && clones(50) == 3; });
    EXPECT_EQ(clones(1), 3);
    EXPECT_EQ(clones(50), 3);
    // Neither client made its copy twice.
    EXPECT_EQ(clones(2), 3);

    // With -1, the zero view ID and every group bit set, no call is spared. Existing clones stay;
    // only later players are affected.
    m_Manager->RemoveCalls(-1, NetworkViewID{}, ~0u);
    EXPECT_TRUE(m_Manager->GetBufferedCalls().empty());
    PeerManager third(kGUID, *m_Prefab);
    ASSERT_EQ(third->Connect("127.0.0.1", port, ""), 0);
    PumpUntil({m_Manager, third.get()}, [&] { return third->GetOwnPlayerIndex() == 3; });
    EXPECT_EQ(third->GetOwnPlayerIndex(), 3);
    // The condition is never true, so this pumps for the full 300 ms. That gives an unwanted clone
    // time to appear before the counts are checked.
    PumpUntil(
        {m_Manager, first.get(), second.get(), third.get()}, [] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(clones(1), 3);
    EXPECT_EQ(clones(50), 3);

    // Gathers the clones for TearDown. A clone has two views under one root, so roots are entered
    // once, or the object would be destroyed twice. The zero ID marks the prefab and the stranger,
    // which are listed already. Two instantiations on three peers make six roots.
    std::vector<GameObject*> roots;
    for (NetworkView* view : m_Manager->GetAllViews())
        if (view->GetViewID() != NetworkViewID{})
        {
            GameObject* root = view->GetGameObjectPtr()->QueryTransform()->GetRoot().GetGameObjectPtr();
            if (std::find(roots.begin(), roots.end(), root) == roots.end())
                roots.push_back(root);
        }
    m_Objects.insert(m_Objects.end(), roots.begin(), roots.end());
}

// A range is a first ID and a count. 0 with 3 covers 0, 1 and 2, of which 0 is skipped; 9 with 0
// is empty; 6 with 2 gives 6 and 7.
TEST(ViewIDPoolAllocation, IDsComeFromTheFreeRangesSkippingTheZeroID)
{
    ViewIDPool pool;
    pool.Reset(3, 100, 0, 0);
    pool.AddFreeRange(0, 3);
    pool.AddFreeRange(9, 0);
    pool.AddFreeRange(6, 2);
    std::vector<uint32_t> taken;
    // TakeID stores the ID it takes and returns false once the ranges are used up, which ends the
    // loop.
    for (uint32_t id = 0; pool.TakeID(id);)
        taken.push_back(id);
    EXPECT_EQ(taken, (std::vector<uint32_t>{1, 2, 6, 7}));
    // Used-up ranges are removed, and so is the one that was empty from the start.
    EXPECT_TRUE(pool.GetFreeRanges().empty());
}
} // namespace
