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
        {NetworkViewID{0, 9, 1}, NetworkViewID{0, 9, 1}, false},
        {NetworkViewID{0, 0, 1}, NetworkViewID{0, 6, 1}, true},
        {NetworkViewID{2, 5, 1}, NetworkViewID{2, 5, 1}, false},
        {NetworkViewID{0, 5, 1}, NetworkViewID{0, 6, 1}, true},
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
} // namespace
