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
#include "Runtime/Network/WireMessages.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
const ::testing::Environment* const s_NetworkViewEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

class NetworkViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<NetworkManager*>(
            CreateObjectFromClassRecord(FindClassByClassID(NetworkManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Manager->SetScriptMessageHook([](const MessageIdentifier&, const int32_t*) {});
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, m_Manager);
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        SetGameManagerInTable(NetworkManager::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Manager);
    }
    NetworkView& MakeView(const char* name)
    {
        GameObject* object = CreateGameObjectWithComponents(name, "Transform", "NetworkView", nullptr);
        m_Objects.push_back(object);
        return *static_cast<NetworkView*>(object->QueryComponentByType(NetworkView::GetClassRecordStatic()));
    }

    NetworkManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Objects;
};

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
    view.SetStateSynchronization(NetworkView::kSynchronizationOff);
    view.SetEnabled(true);
    EXPECT_EQ(m_Manager->GetUnsynchronizedViews(), std::vector<NetworkView*>{&view});
}

TEST_F(NetworkViewTest, ScopeBitsAndViewIDs)
{
    NetworkView& view = MakeView("A");
    EXPECT_TRUE(view.IsInScope(4));
    EXPECT_EQ(view.GetScopeBits(), (std::vector<bool>{false, false, false, false, true}));
    view.SetInitialStateSent(2, false);
    EXPECT_TRUE(view.GetInitialStateBits().empty());
    view.SetInitialStateSent(2, true);
    EXPECT_EQ(view.GetInitialStateBits(), (std::vector<bool>{false, false, true}));

    NetworkView& other = MakeView("B");
    for (int k = 0; k < 3; ++k)
        m_Manager->AllocateInitIndex();
    NetworkView& fresh = MakeView("C");
    fresh.SetViewID(NetworkViewID{0, 7, 0});
    EXPECT_EQ(fresh.GetScopeBits(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(other.GetScopeBits(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(NetworkView::Find(NetworkViewID{0, 7, 0}), &fresh);
    LogRecorder log;
    EXPECT_EQ(NetworkView::Find(NetworkViewID{0, 8, 0}), nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"View ID AllocatedID: 8 not found during lookup. Strange behaviour may occur"});
}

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
    const Row rows[] = {
        {NetworkViewID{0, 9, 1}, NetworkViewID{0, 9, 1}, false}, {NetworkViewID{0, 0, 1}, NetworkViewID{0, 6, 1}, true},
        {NetworkViewID{2, 5, 1}, NetworkViewID{2, 5, 1}, false}, {NetworkViewID{0, 5, 1}, NetworkViewID{0, 6, 1}, true},
        {NetworkViewID{0, 4, 0}, NetworkViewID{0, 6, 1}, true},
    };
    for (const Row& row : rows)
    {
        LogRecorder log;
        EXPECT_EQ(m_Manager->ValidateSceneViewID(&second, row.given), row.expected);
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
    ASSERT_GT(stream.GetNumberOfBytesUsed(), 10u);
    EXPECT_EQ(stream.GetData()[0], 27);
    EXPECT_EQ(stream.GetData()[9], 128);

    NetworkView& observedView = MakeView("B");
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
    void SetUp() override
    {
        NetworkViewTest::SetUp();
        NetworkView& root = MakeView("Prefab");
        NetworkView& child = MakeView("Child");
        child.GetGameObjectPtr()->QueryTransform()->SetParent(root.GetGameObjectPtr()->QueryTransform());
        m_Objects.pop_back(); // destroyed with its parent
        m_Prefab = root.GetGameObjectPtr();
        m_Manager->GetAssetToPrefab()[kGUID] = PPtr<GameObject>(m_Prefab);
    }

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
    m_Objects.push_back(static_cast<GameObject*>(clone));
    EXPECT_EQ(static_cast<GameObject*>(clone)->QueryTransform()->GetPosition(), Vector3f(4, 5, 6));
    std::vector<NetworkViewID> ids = CloneViewIDs(clone);
    std::sort(ids.begin(), ids.end(), [](const NetworkViewID& a, const NetworkViewID& b) { return a.identifier < b.identifier; });
    EXPECT_EQ(ids, (std::vector<NetworkViewID>{{0, 60, 0}, {0, 61, 0}}));
}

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
            EXPECT_EQ(std::count(ids.begin(), ids.end(), NetworkViewID{}), 1);
        }
        EXPECT_TRUE(std::find(log.Messages().begin(), log.Messages().end(), row.error) != log.Messages().end());
    }
    // A reference that yields no game object.
    m_Manager->GetAssetToPrefab()[kGUID] = PPtr<GameObject>(InstanceID{424242});
    LogRecorder log;
    RakNet::BitStream stream = Arguments({});
    EXPECT_EQ(m_Manager->Instantiate(stream, RakNet::SystemAddress{}, 0), nullptr);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Network.Instantiate sent component but found asset is not a prefab."});
}
} // namespace
