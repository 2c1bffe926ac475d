// Collection of assets loaded from a serialized file: what is destroyed stays
// mapped to its file and loads again when a reference is followed.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/UnusedAssets/Tests/UnusedAssetsTestClasses.h"
#include "Runtime/UnusedAssets/UnloadUnusedAssets.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/SceneFiles.h"

namespace
{
using namespace UnusedAssetsTests;
using PersistenceTests::FileBuilder;
using PersistenceTests::Ref;

// The two classes stored in the test file also need their full transfers, for writing and for
// loading. The other test classes are only created in memory here.
void RegisterClasses(ClassRegistry& registry)
{
    RegisterUnusedAssetsTestClasses(registry);
    RegisterObjectTransferFunctions(TestAsset::GetClassRecordStatic().classID, ObjectTransfersOf<TestAsset>::Get());
    RegisterObjectTransferFunctions(TestTexture::GetClassRecordStatic().classID, ObjectTransfersOf<TestTexture>::Get());
}

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new PersistenceEnvironment(&RegisterClasses));

// Writes a file of four objects before each test and destroys what is still in memory after it.
// The objects built on the stack in SetUp only supply the data to write; tests get theirs from the
// file through Load.
class UnusedLoadedAssetsTest : public PersistentManagerFixture
{
protected:
    void SetUp() override
    {
        PersistentManagerFixture::SetUp();
        // prefab 1 -> material 2 -> texture 3; 4 is not referenced.
        FileBuilder assets(false);
        TestAsset prefab(MemLabel::BaseObject, kCreateObjectDefault);
        // File index 0 means the same file, so this names object 2 of the file being built.
        prefab.m_References = {PPtr<Object>(Ref(0, 2))};
        assets.Add(1, TestAsset::GetClassRecordStatic().classID, "UnusedAssetsTestAsset", prefab);
        TestAsset material(MemLabel::BaseObject, kCreateObjectDefault);
        material.m_References = {PPtr<Object>(Ref(0, 3))};
        assets.Add(2, TestAsset::GetClassRecordStatic().classID, "UnusedAssetsTestAsset", material);
        TestTexture texture(MemLabel::BaseObject, kCreateObjectDefault);
        assets.Add(3, TestTexture::GetClassRecordStatic().classID, "UnusedAssetsTestTexture", texture);
        TestAsset loose(MemLabel::BaseObject, kCreateObjectDefault);
        assets.Add(4, TestAsset::GetClassRecordStatic().classID, "UnusedAssetsTestAsset", loose);
        m_Path = PathOf("assets");
        ASSERT_TRUE(assets.Write(m_Path));
    }

    void TearDown() override
    {
        // The objects are gathered into an array first, so destroying them does not disturb the
        // search. They go before the base fixture takes down its own state.
        dynamic_array<Object*> alive(MemLabel::TempAlloc);
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        for (Object* object : alive)
            DestroySingleObject(object);
        PersistentManagerFixture::TearDown();
    }

    InstanceID IDOf(int64_t localID) { return m_Manager->InstanceIDFromPathAndLocalID(m_Path.c_str(), localID); }
    // Converting the PPtr to a pointer loads the object when it is not in memory. Alive only looks
    // the identifier up; if it loaded too, a check for a destroyed asset would bring the asset
    // back.
    Object* Load(int64_t localID) { return PPtr<Object>(IDOf(localID)); }
    static bool Alive(InstanceID instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

    // A scene behaviour that uses the asset.
    TestBehaviour& User(InstanceID asset)
    {
        // Game object and behaviour name each other, which places the behaviour in a scene and
        // makes it a root. The asset is given by identifier and hangs on m_Target alone.
        Object* gameObject =
            CreateObjectFromClassRecord(&TestGameObject::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
        Object* object = CreateObjectFromClassRecord(&TestBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
        TestBehaviour& behaviour = static_cast<TestBehaviour&>(*object);
        behaviour.m_GameObject = PPtr<Object>(gameObject);
        behaviour.m_Target = PPtr<Object>(asset);
        static_cast<TestGameObject*>(gameObject)->m_Component = {PPtr<Object>(object)};
        return behaviour;
    }

    std::string m_Path;
};

TEST_F(UnusedLoadedAssetsTest, UnloadedAssetsLoadAgainThroughTheirReferences)
{
    // Only objects in memory can be collected, so the four are loaded one by one, the unreferenced
    // one included.
    for (int64_t localID = 1; localID <= 4; ++localID)
        ASSERT_NE(Load(localID), nullptr) << localID;
    ASSERT_TRUE(Load(1)->IsPersistent());
    TestBehaviour& user = User(IDOf(1));

    // The behaviour reaches 1, which leads to 2 and then 3; nothing leads to 4.
    UnloadUnusedAssets(true);
    EXPECT_TRUE(Alive(IDOf(1)) && Alive(IDOf(2)) && Alive(IDOf(3)));
    EXPECT_FALSE(Alive(IDOf(4)));

    DestroySingleObject(&user);
    // Counted after the behaviour is gone, so the three assets are the whole difference. The
    // behaviour's game object stays and is in both numbers.
    const size_t before = Object::GetLoadedObjectCount();
    LogCapture log;
    UnloadUnusedAssets(true);
    EXPECT_FALSE(Alive(IDOf(1)) || Alive(IDOf(2)) || Alive(IDOf(3)));
    ASSERT_FALSE(log.ConsoleLines().empty());
    EXPECT_EQ(log.ConsoleLines()[0],
              "\nUnloading 3 unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(before - 3) + ".\n");

    // The same identifiers name the same file objects.
    TestAsset* prefab = static_cast<TestAsset*>(Load(1));
    ASSERT_NE(prefab, nullptr);
    ASSERT_EQ(prefab->m_References.size(), 1u);
    // The reference still holds the identifier that object 2 had before it was destroyed, and
    // following it loads the material.
    EXPECT_EQ(prefab->m_References[0].GetInstanceID(), IDOf(2));
    EXPECT_NE(static_cast<Object*>(prefab->m_References[0]), nullptr);
}

// Drives the operation by hand in its required order: a main-thread step, Perform on another
// thread, then a second main-thread step that collects. Object 1 must survive until that last step
// although nothing refers to it.
TEST_F(UnusedLoadedAssetsTest, TheOperationClosesUnusedFilesThenCollects)
{
    ASSERT_NE(Load(1), nullptr);
    ASSERT_TRUE(m_Manager->IsStreamOpen(m_Path.c_str()));
    UnusedAssetCollectionSteps* operation = new UnusedAssetCollectionSteps();
    LogCapture log;
    operation->IntegrateMainThread();
    EXPECT_FALSE(operation->IsDone()) << "collects only after the loading-thread step";
    EXPECT_TRUE(Alive(IDOf(1)));

    // Joining at once keeps the steps strictly in sequence while Perform still runs off the main
    // thread.
    std::thread loading([operation] { operation->Perform(); });
    loading.join();
    operation->IntegrateMainThread();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_FALSE(m_Manager->IsStreamOpen(m_Path.c_str()));
    EXPECT_FALSE(Alive(IDOf(1)));
    // The texts are joined and searched, so the test does not depend on which console line holds
    // which message.
    std::string all;
    for (const std::string& text : log.ConsoleLines())
        all += text;
    EXPECT_NE(all.find("Unloading 1 Unused Serialized files (Serialized files now loaded: 0)\n"), std::string::npos);
    // Loading object 1 does not load the material it names, so one asset is reported and not
    // three.
    EXPECT_NE(all.find("\nUnloading 1 unused Assets to reduce memory usage."), std::string::npos);
    // The operation is given back through Release, not deleted.
    operation->Release();

    // The closed file opens again on demand.
    EXPECT_NE(Load(1), nullptr);
}
} // namespace
