// Cloning objects that came out of a serialized file: the persistence tests'
// player data is written, "level0" is loaded and integrated, and its root and a
// component that refers into "sharedassets0.assets" are cloned. The scene's
// classes stand in for the engine's game objects, so each is copied alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Cloning/CloneObject.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/SceneFiles.h"

namespace
{
using namespace PersistenceTests;

class LoadedSceneEnvironment : public PersistenceEnvironment
{
public:
    LoadedSceneEnvironment() : PersistenceEnvironment(&RegisterPersistenceTestClasses) {}

protected:
    void AfterStartup() override
    {
        InitializeGameManagerContext();
        RegisterGameManagerTransferFunctions();
    }
    void BeforeShutdown() override { UnregisterGameManagerTransferFunctions(); }
};

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new LoadedSceneEnvironment());

template <class T> T* Find(const PPtr<Object>& reference)
{
    Object* object = reference;
    return object != nullptr && object->IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(object) : nullptr;
}

class CloneLoadedSceneTest : public PlayerDataFolderFixture
{
protected:
    void SetUp() override
    {
        PlayerDataFolderFixture::SetUp();
        ASSERT_TRUE(WritePlayerData(m_Folder.Path(), false, false));
    }
};

TEST_F(CloneLoadedSceneTest, LoadedRootAndComponentCloneWithTheirReferencesIntoOtherFilesKept)
{
    ASSERT_EQ(m_Manager->LoadFileCompletelyByPath("level0"), 0);
    SceneGameObject* root = nullptr;
    dynamic_array<Object*> gameObjects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(SceneGameObject::GetClassRecordStatic(), gameObjects, true);
    for (Object* object : gameObjects)
    {
        if (static_cast<SceneGameObject*>(object)->m_Name == "Root")
            root = static_cast<SceneGameObject*>(object);
    }
    ASSERT_NE(root, nullptr);
    SceneTransform* rootTransform = Find<SceneTransform>(root->m_Components[0]);
    ASSERT_NE(rootTransform, nullptr);
    ASSERT_EQ(rootTransform->m_Children.size(), 2u);
    SceneGameObject* child = Find<SceneGameObject>(Find<SceneTransform>(rootTransform->m_Children[0])->m_GameObject);
    ASSERT_NE(child, nullptr);
    SceneComponent* component = Find<SceneComponent>(child->m_Components[1]);
    ASSERT_NE(component, nullptr);

    // The root: a new run-time object with the loaded fields; its references to
    // objects that were not copied still name the loaded ones.
    const size_t objectsBefore = Object::GetLoadedObjectCount();
    SceneGameObject* rootCopy = Find<SceneGameObject>(PPtr<Object>(CloneObject(*root)));
    ASSERT_NE(rootCopy, nullptr);
    EXPECT_NE(rootCopy, root);
    EXPECT_LT(rootCopy->GetInstanceID(), 0);
    EXPECT_EQ(Object::GetLoadedObjectCount(), objectsBefore + 1);
    EXPECT_EQ(rootCopy->m_Name, "Root");
    EXPECT_TRUE(rootCopy->m_IsActive);
    ASSERT_EQ(rootCopy->m_Components.size(), 1u);
    EXPECT_EQ(Find<SceneTransform>(rootCopy->m_Components[0]), rootTransform);

    // The component: its reference into the shared-assets file stays, and the
    // shared asset is the one loaded from that file.
    SceneComponent* componentCopy = Find<SceneComponent>(PPtr<Object>(CloneObject(*component)));
    ASSERT_NE(componentCopy, nullptr);
    EXPECT_NE(componentCopy, component);
    EXPECT_EQ(componentCopy->m_Speed, 2.5f);
    EXPECT_EQ(componentCopy->m_Count, 42);
    EXPECT_TRUE(componentCopy->m_Enabled);
    EXPECT_EQ(componentCopy->m_Label, "hello");
    EXPECT_EQ(componentCopy->m_Values, (std::vector<float>{0.5f, 1.5f, -8.0f}));
    EXPECT_EQ(componentCopy->m_GameObject.GetInstanceID(), component->m_GameObject.GetInstanceID());
    EXPECT_EQ(componentCopy->m_Asset.GetInstanceID(), component->m_Asset.GetInstanceID());
    EXPECT_GT(componentCopy->m_Asset.GetInstanceID(), 0);
    SharedAsset* shared = Find<SharedAsset>(componentCopy->m_Asset);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->m_Name, "Shared");
    EXPECT_TRUE(shared->IsPersistent());
    EXPECT_FALSE(componentCopy->IsPersistent());
}
} // namespace
