// The 3D physics settings and the collision filter, with the engine started
// as the player starts it (the kit runs from the PhysicsManager class's
// initialisation).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Runtime/EngineClasses/Tests/Common/EngineClassesTestEnvironment.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/SceneFiles.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
const ::testing::Environment* const s_PhysicsEnvironment = KORVA_TEST_ENVIRONMENT(new EngineClassesTestEnvironment());

// Made through its class record and not yet in the manager table. The caller enters it there if
// needed and destroys it with DestroyObjectHighLevel.
PhysicsManager& MakeManager()
{
    return *static_cast<PhysicsManager*>(
        CreateObjectFromClassRecord(FindClassByClassID(PhysicsManager::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
}

// The stored settings as files of each version wrote them, with the field
// names a file may carry.
struct StoredPhysicsSettings
{
    static const char* GetTypeString() { return "PhysicsManager"; }
    int32_t version = 3;
    Vector3f gravity = Vector3f(0, -9.81f, 0);
    float bounce = 2.0f;
    // The name is a field so that a test can store the same value under another spelling, such as
    // m_BounceTreshold, which must still reach the bounce threshold.
    const char* bounceName = "m_BounceThreshold";
    float sleep = 0.005f;
    float contactOffset = 0.01f;
    int32_t iterations = 6;
    const char* iterationsName = "m_DefaultSolverIterations";
    int32_t velocityIterations = 1;
    const char* velocityName = "m_DefaultSolverVelocityIterations";
    bool hitTriggers = true;
    // One word for each of the 32 layers with every bit set, so each pair collides until a test
    // clears a bit.
    std::vector<uint32_t> matrix = std::vector<uint32_t>(32, 0xFFFFFFFFu);

    // Runs both when the type tree is built and when the bytes are written, so the two agree on
    // names, types and order. The version also picks a name here: 1 gives m_RaycastsHitTriggers,
    // the others m_QueriesHitTriggers.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gravity, "m_Gravity");
        transfer.Transfer(bounce, bounceName);
        transfer.Transfer(sleep, "m_SleepThreshold");
        transfer.Transfer(contactOffset, "m_DefaultContactOffset");
        transfer.Transfer(iterations, iterationsName);
        transfer.Transfer(velocityIterations, velocityName);
        transfer.Transfer(hitTriggers, version == 1 ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
        transfer.Align();
        transfer.Transfer(matrix, "m_LayerCollisionMatrix");
    }
};

// Writes the settings as a file would hold them and reads them into the manager. They come by
// value because Transfer is not const, while the cases of the first test are.
void ReadStored(StoredPhysicsSettings stored, PhysicsManager& into)
{
    TypeTree tree;
    BuildObjectTypeTree(stored, "PhysicsManager", tree, 0);
    MemoryStream stream;
    stream.Write(stored);
    // The tree tells the read which fields the bytes hold, since the stored layout is not the
    // manager's own: m_DefaultMaterial and m_EnablePCM, for example, are absent from it.
    stream.ConvertingRead(into, tree, 0);
}

// Runs the body with the kit taken away, as a player whose kit did not start.
template <class Body> void WithoutKit(Body body)
{
    // Only the pointer is hidden; the kit itself lives on. It has to be put back after the body,
    // because later tests in the program share it.
    physx::PxPhysics* physics = GetPhysicsKitObjects().physics;
    GetPhysicsKitObjects().physics = nullptr;
    body();
    GetPhysicsKitObjects().physics = physics;
}

// Kept at namespace scope because the lookup is a plain function pointer, with no argument through
// which a fixture could be passed.
std::map<uint64_t, std::vector<uint64_t>> s_PhysicsTestIgnoreLists;

const std::vector<uint64_t>* PhysicsTestIgnoreList(uint64_t identity)
{
    auto found = s_PhysicsTestIgnoreLists.find(identity);
    return found != s_PhysicsTestIgnoreLists.end() ? &found->second : nullptr;
}

struct PhysicsSettings : ::testing::Test
{
    void SetUp() override
    {
        manager = &MakeManager();
        SetGameManagerInTable(PhysicsManager::kManagerTableIndex, manager);
    }
    void TearDown() override
    {
        ClearGameManagerFromTable(manager);
        DestroyObjectHighLevel(manager, false);
        // The lookup and the lists outlive the fixture, so both are reset for tests that set up
        // none.
        SetPhysicsIgnoreListLookup(nullptr);
        s_PhysicsTestIgnoreLists.clear();
    }
    PhysicsManager* manager = nullptr;
};
} // namespace

// Each case starts from the stored defaults, changes what its text names and reads into a manager
// of its own. The unchanged settings are compared too, which would show a value that landed in the
// wrong one.
TEST_F(PhysicsSettings, StoredSettingsAreClampedRenamedAndTakenOnlyWithTheKit)
{
    struct Case
    {
        const char* what;
        StoredPhysicsSettings stored;
        bool kit;
        float bounce;
        float sleep;
        int32_t iterations;
        int32_t velocityIterations;
        bool hitTriggers;
    };
    auto stored = [](auto change)
    {
        StoredPhysicsSettings settings;
        change(settings);
        return settings;
    };
    // The first case covers both ends of the range: 0 becomes 1 and 300 becomes 255. The last two
    // store the same 0.5, 20 and 8 and differ in the kit: without it the manager keeps 0.005, 6
    // and 1.
    const Case cases[] = {
        {"iterations 0 read as 1, 300 as 255", stored([](auto& s) { s.iterations = 0, s.velocityIterations = 300; }), true, 2, 0.005f, 1,
         255, true},
        {"version 1 with m_RaycastsHitTriggers false", stored([](auto& s) { s.version = 1, s.hitTriggers = false; }), true, 2, 0.005f, 6, 1,
         false},
        {"m_BounceTreshold 3", stored([](auto& s) { s.bounce = 3, s.bounceName = "m_BounceTreshold"; }), true, 3, 0.005f, 6, 1, true},
        {"the older iteration names",
         stored(
             [](auto& s)
             {
                 s.iterations = 9, s.iterationsName = "m_SolverIterationCount", s.velocityIterations = 4,
                 s.velocityName = "m_SolverVelocityIterations";
             }),
         true, 2, 0.005f, 9, 4, true},
        {"m_SolverVelocityIterationCount",
         stored([](auto& s) { s.velocityIterations = 5, s.velocityName = "m_SolverVelocityIterationCount"; }), true, 2, 0.005f, 6, 5, true},
        {"the sleep threshold and iterations not taken without the kit",
         stored([](auto& s) { s.sleep = 0.5f, s.iterations = 20, s.velocityIterations = 8, s.contactOffset = 0.5f; }), false, 2, 0.005f, 6,
         1, true},
        {"the same with the kit", stored([](auto& s) { s.sleep = 0.5f, s.iterations = 20, s.velocityIterations = 8; }), true, 2, 0.5f, 20,
         8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PhysicsManager& settings = MakeManager();
        if (c.kit)
            ReadStored(c.stored, settings);
        else
            WithoutKit([&] { ReadStored(c.stored, settings); });
        EXPECT_EQ(settings.GetBounceThreshold(), c.bounce);
        EXPECT_EQ(settings.GetSleepThreshold(), c.sleep);
        // Holds for the case without the kit as well, although its file stores 0.5.
        EXPECT_EQ(settings.GetDefaultContactOffset(), 0.01f);
        EXPECT_EQ(settings.GetDefaultSolverIterations(), c.iterations);
        EXPECT_EQ(settings.GetDefaultSolverVelocityIterations(), c.velocityIterations);
        EXPECT_EQ(settings.GetQueriesHitTriggers(), c.hitTriggers);
        DestroyObjectHighLevel(&settings, false);
    }
}

TEST_F(PhysicsSettings, AContactOffsetOfZeroIsRefusedWithItsText)
{
    LogRecorder log;
    // NaN needs its own entry because ordered comparisons with it are false: a test for "at or
    // below zero" would let it pass, while requiring "greater than zero" refuses it.
    for (float refused : {0.0f, -1.0f, NAN})
        manager->SetDefaultContactOffset(refused);
    EXPECT_EQ(log.Count("The default contact offset must be greater than zero", kLogTypeError), 3);
    EXPECT_EQ(manager->GetDefaultContactOffset(), 0.01f);
    manager->SetDefaultContactOffset(0.02f);
    EXPECT_EQ(manager->GetDefaultContactOffset(), 0.02f);
    // The value is valid this time, yet the kit is absent, so the 0.02 set before has to stay.
    WithoutKit([&] { manager->SetDefaultContactOffset(0.5f); });
    EXPECT_EQ(manager->GetDefaultContactOffset(), 0.02f);
}

TEST_F(PhysicsSettings, TheGravityCarriesItsMetaFlagAndTheSettingsRoundTrip)
{
    TypeTree tree;
    BuildObjectTypeTree(*manager, "PhysicsManager", tree, 0);
    std::vector<std::string> names;
    for (TypeTreeIterator field = TypeTreeIterator(&tree, 0).Children(); !field.IsNull(); field = field.Next())
    {
        names.push_back(field.Name());
        // Masked and compared with the mask itself, so all of its bits must be set on m_Gravity;
        // on the other fields not one of them may be.
        if (names.back() == "m_Gravity")
            EXPECT_EQ(field.GetNode().m_MetaFlag & PhysicsManager::kGravityMetaFlags, PhysicsManager::kGravityMetaFlags);
        else
            EXPECT_EQ(field.GetNode().m_MetaFlag & PhysicsManager::kGravityMetaFlags, 0u) << names.back();
    }
    // The sequences are compared, so a field that moved fails the test just as a missing one does.
    const std::vector<std::string> expected = {"m_Gravity",
                                               "m_DefaultMaterial",
                                               "m_BounceThreshold",
                                               "m_SleepThreshold",
                                               "m_DefaultContactOffset",
                                               "m_DefaultSolverIterations",
                                               "m_DefaultSolverVelocityIterations",
                                               "m_QueriesHitBackfaces",
                                               "m_QueriesHitTriggers",
                                               "m_EnableAdaptiveForce",
                                               "m_EnablePCM",
                                               "m_LayerCollisionMatrix"};
    EXPECT_EQ(names, expected);

    StoredPhysicsSettings stored;
    // Gravity and one matrix word are moved away from their defaults, so a copy that read nothing
    // could not pass.
    stored.gravity = Vector3f(1, 2, 3);
    stored.matrix[7] = 0x1234;
    ReadStored(stored, *manager);
    MemoryStream stream;
    stream.Write(*manager);
    PhysicsManager& copy = MakeManager();
    stream.Read(copy);
    EXPECT_EQ(copy.GetGravity(), Vector3f(1, 2, 3));
    EXPECT_EQ(copy.GetLayerCollisionMatrix(), manager->GetLayerCollisionMatrix());
    DestroyObjectHighLevel(&copy, false);
}

TEST_F(PhysicsSettings, TheLayerTestReadsTheFirstLayersWord)
{
    std::vector<uint32_t>& matrix = manager->GetLayerCollisionMatrix();
    // The first layer picks the word and the second the bit. Clearing bit 5 of word 2 leaves
    // 0xFFFFFFDF, so (2, 5) is ignored, while (5, 2) looks at bit 2 of word 5, which is still set.
    matrix[2] &= ~(1u << 5);
    EXPECT_TRUE(manager->GetIgnoreLayerCollision(2, 5));
    EXPECT_FALSE(manager->GetIgnoreLayerCollision(5, 2));
    LogRecorder log;
    // 32 and -1 lie just outside the two ends of the range; each is answered with false and logs
    // one error.
    EXPECT_FALSE(manager->GetIgnoreLayerCollision(32, 0));
    EXPECT_FALSE(manager->GetIgnoreLayerCollision(0, -1));
    EXPECT_EQ(log.Count("layer numbers must be between 0 and 31", kLogTypeError), 2);

    // A file may store fewer words than layers: the missing layers collide.
    StoredPhysicsSettings stored;
    // 0xFFFFFFFB lacks only bit 2, so layer 0 ignores layer 2. Layer 20 has no word in this file.
    stored.matrix = {0xFFFFFFFBu, 0xFFFFFFFFu};
    ReadStored(stored, *manager);
    EXPECT_TRUE(manager->GetIgnoreLayerCollision(0, 2));
    EXPECT_FALSE(manager->GetIgnoreLayerCollision(20, 2));
}

TEST_F(PhysicsSettings, TheFilterShaderSuppressesAndFlagsPairs)
{
    using physx::PxFilterData;
    manager->GetLayerCollisionMatrix()[3] &= ~(1u << 4);
    // Collider 0x10 ignores 0x30 and 0x50; nobody else ignores anything.
    s_PhysicsTestIgnoreLists[0x10] = {0x20000000, 0x30, 0x50, 0x100000000ull};
    // Sorted, the list is 0x30, 0x50, 0x20000000, 0x100000000. A binary search needs this order,
    // and the list as written above starts with a larger value.
    std::sort(s_PhysicsTestIgnoreLists[0x10].begin(), s_PhysicsTestIgnoreLists[0x10].end());
    SetPhysicsIgnoreListLookup(&PhysicsTestIgnoreList);
    constexpr physx::PxU32 kTrigger = physx::PxFilterObjectFlag::eTRIGGER;
    struct Case
    {
        const char* what;
        physx::PxFilterObjectAttributes attributes0;
        // In the rows below word0 holds the layer, with the extra bits higher up, and word2 holds
        // flags. An identity has its low half in word1 and its high half in word3, so {0, 0, 0, 1}
        // is 0x100000000, the last entry of the list.
        PxFilterData data0;
        physx::PxFilterObjectAttributes attributes1;
        PxFilterData data1;
        bool suppressed;
        physx::PxPairFlags pairFlags;
    };
    // An ordinary pair gets 0x401. The extra bits of both shapes are joined eight places lower:
    // 0x0400 and 0x1000 give 0x4 and 0x10, so 0x415. The trigger pair has 0x414, without the
    // lowest bit, and 0x0800 adds 0x8, which makes 0x41C.
    const Case cases[] = {
        {"word2 bit 4 on the first shape suppresses", 1, {0, 0, 0x10, 0}, 1, {0, 0, 0, 0}, true, 0},
        {"word2 bit 4 on the second shape suppresses", 1, {0, 0, 0, 0}, 1, {0, 0, 0x10, 0}, true, 0},
        {"extra bits on layer 0", 1, {0x0400, 0, 0, 0}, 1, {0x1000, 0, 0, 0}, false, 0x415},
        {"a trigger with the extra bits", kTrigger, {0x0800, 0, 0, 0}, 1, {0, 0, 0, 0}, false, 0x414 | 0x8},
        {"CCD bits", 1, {0, 0, 0x4, 0}, 1, {0, 0, 0x1, 0}, false, 0x801 | 0x401},
        {"ignored layers (3, 4)", 1, {3, 0, 0, 0}, 1, {4, 0, 0, 0}, true, 0},
        {"the layers the other way (4, 3)", 1, {4, 0, 0, 0}, 1, {3, 0, 0, 0}, false, 0x401},
        {"an ignore list found by binary search", 1, {0, 0x10, 0, 0}, 1, {0, 0x30, 0, 0}, true, 0},
        {"an identity by its high word", 1, {0, 0x10, 0, 0}, 1, {0, 0, 0, 1}, true, 0},
        {"an identity not in the list", 1, {0, 0x10, 0, 0}, 1, {0, 0x40, 0, 0}, false, 0x401},
        {"the list is the first collider's", 1, {0, 0x30, 0, 0}, 1, {0, 0x10, 0, 0}, false, 0x401},
        {"an identity of 0 never ignores", 1, {0, 0, 0, 0}, 1, {0, 0x30, 0, 0}, false, 0x401},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so flags left by the one before cannot pass for this one's.
        physx::PxPairFlags pairFlags = 0;
        const physx::PxFilterFlags result = PhysicsFilterShader(c.attributes0, c.data0, c.attributes1, c.data1, pairFlags, nullptr, 0);
        EXPECT_EQ(result, c.suppressed ? physx::PxFilterFlags(physx::PxFilterFlag::eSUPPRESS) : physx::PxFilterFlags(0));
        EXPECT_EQ(pairFlags, c.pairFlags);
    }
}

TEST_F(PhysicsSettings, AGlobalManagersFileWithTheOlderNamesLoadsIntoTheNewOnes)
{
    FileSystemScope files;
    TempFolder folder;
    // The read manager comes up before the persistent manager and goes after it at the end; the
    // loaded object is destroyed while both still exist.
    CreateAsyncReadManager();
    CreatePersistentManager();
    StoredPhysicsSettings stored;
    // The three values differ from the manager's 2, 6 and 1, so an older name that was not
    // recognised would show up as a default.
    stored.bounce = 3.0f;
    stored.bounceName = "m_BounceTreshold";
    stored.iterations = 11;
    stored.iterationsName = "m_SolverIterationCount";
    stored.velocityIterations = 7;
    stored.velocityName = "m_SolverVelocityIterations";
    PersistenceTests::FileBuilder managers(false);
    // Stored under the table slot plus one; the lookup below has to ask for the same number.
    managers.Add(PhysicsManager::kManagerTableIndex + 1, PhysicsManager::kClassID, "PhysicsManager", stored);
    const std::string path = folder / "globalgamemanagers";
    ASSERT_TRUE(managers.Write(path));
    Object* loaded =
        DereferenceInstanceID(GetPersistentManager().InstanceIDFromPathAndLocalID(path.c_str(), PhysicsManager::kManagerTableIndex + 1));
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsDerivedFrom(PhysicsManager::GetClassRecordStatic()));
    const PhysicsManager& settings = static_cast<const PhysicsManager&>(*loaded);
    EXPECT_EQ(settings.GetBounceThreshold(), 3.0f);
    EXPECT_EQ(settings.GetDefaultSolverIterations(), 11);
    EXPECT_EQ(settings.GetDefaultSolverVelocityIterations(), 7);
    DestroyObjectHighLevel(loaded, false);
    DestroyPersistentManager();
    DestroyAsyncReadManager();
}
