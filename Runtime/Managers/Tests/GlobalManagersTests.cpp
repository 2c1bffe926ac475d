// The manager table and the failures of the two global-manager passes.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Managers/GlobalManagers.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/SceneFiles.h"

namespace
{
using namespace PersistenceTests;

// Prepares the process for these tests: the table's class half is filled and the manager classes
// get their transfers once the start-up of the base environment is done, and the transfers are
// taken back before its shutdown.
class ManagersEnvironment : public PersistenceEnvironment
{
public:
    ManagersEnvironment() : PersistenceEnvironment(&RegisterPersistenceTestClasses) {}

protected:
    void AfterStartup() override
    {
        InitializeGameManagerContext();
        RegisterGameManagerTransferFunctions();
    }
    void BeforeShutdown() override { UnregisterGameManagerTransferFunctions(); }
};

const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ManagersEnvironment());

// Spells the message out separately from the loader's format string, so that a changed word or
// line break there fails the tests.
std::string ManagerFailure(const char* className, int index)
{
    return "Failed to load " + std::string(className) + " (internal index #" + std::to_string(index) +
           ").\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and platform support versions.";
}

class GlobalManagersTest : public PlayerDataFolderFixture
{
protected:
    // Every registered global manager at index + 1, with another class at the
    // given index.
    void WriteManagers(int wrongIndex)
    {
        FileBuilder managers(false);
        const ManagerContext& table = GetGameManagerTable();
        for (int i = 0; i < ManagerContext::kGlobalManagerCount; ++i)
        {
            // The second pass skips these indices as well, and there is no class record to write
            // an object with.
            if (table.m_ManagerClasses[i] == nullptr)
                continue;
            if (i == wrongIndex)
            {
                // Takes the identifier of the real manager, so the loader finds an object there
                // and only its class gives it away. A wrongIndex of -1 matches no index and yields
                // a correct file.
                SharedAsset impostor(MemLabel::BaseObject, kCreateObjectDefault);
                managers.Add(i + 1, kSharedAssetClassID, "SharedAsset", impostor);
                continue;
            }
            NoFields fields;
            managers.Add(i + 1, table.m_ManagerClasses[i]->classID, table.m_ManagerClasses[i]->className, fields);
        }
        ASSERT_TRUE(managers.Write(PathOf("globalgamemanagers")));
    }

    void WritePreload(bool withPreloadData)
    {
        // The preload data goes to identifier 1, where the second pass looks for it. The asset is
        // at 2 in both variants, so without preload data the file still exists and has an object
        // in it.
        FileBuilder preload(false);
        if (withPreloadData)
        {
            TestPreloadData list(MemLabel::BaseObject, kCreateObjectDefault);
            preload.Add(1, kTestPreloadDataClassID, "TestPreloadData", list);
        }
        SharedAsset asset(MemLabel::BaseObject, kCreateObjectDefault);
        asset.m_Name = "Asset";
        preload.Add(2, kSharedAssetClassID, "SharedAsset", asset);
        ASSERT_TRUE(preload.Write(PathOf("globalgamemanagers.assets")));
    }
};

TEST_F(GlobalManagersTest, TableNamesTheClassesOfThisSystem)
{
    const ManagerContext& table = GetGameManagerTable();
    // These class names are not registered in this environment, so the lookup by name left null.
    for (int index : {15, 17, 18, 23, 24, 27})
        EXPECT_EQ(table.m_ManagerClasses[index], nullptr) << index;
    EXPECT_EQ(table.m_ManagerClasses[10], FindClassByName("BuildSettings"));
    EXPECT_EQ(table.m_ManagerClasses[26], FindClassByName("LightmapSettings"));
}

TEST_F(GlobalManagersTest, FirstPassStopsAtAManagerOfTheWrongClass)
{
    // BuildSettings is third in the first pass, after indices 0 and 1 and before GraphicsSettings
    // at 6. The slots therefore show both how far the pass got and that the rejected object was
    // stored.
    WriteManagers(ManagerContext::kBuildSettings);
    EXPECT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), ManagerFailure("BuildSettings", 10));
    EXPECT_TRUE(HasManagerAtIndex(0));
    EXPECT_TRUE(HasManagerAtIndex(1));
    EXPECT_TRUE(HasManagerAtIndex(10)) << "the entry keeps the object";
    EXPECT_FALSE(HasManagerAtIndex(6)) << "the pass stopped";
}

TEST_F(GlobalManagersTest, FirstPassWithoutTheFileNamesTheFirstManager)
{
    // No file is written, so the first load gives null and the pass ends at PlayerSettings with
    // its slot empty.
    EXPECT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), ManagerFailure("PlayerSettings", 0));
    EXPECT_FALSE(HasManagerAtIndex(0));
}

TEST_F(GlobalManagersTest, SecondPassChecksClassesAndRequiresPreloadData)
{
    WriteManagers(ManagerContext::kTagManager);
    WritePreload(true);
    // The mask ~0u selects every global manager. Index 1 is stored before the pass reaches the
    // wrong object at 2, where the slot is set to null, unlike in the first pass. The preload file
    // is not reached.
    EXPECT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str()),
              ManagerFailure("TagManager", 2));
    EXPECT_FALSE(HasManagerAtIndex(2)) << "an impostor never stands in for a manager";
    EXPECT_TRUE(HasManagerAtIndex(1));
}

TEST_F(GlobalManagersTest, SecondPassWithEmptyMaskStillLoadsThePreloadFile)
{
    WriteManagers(-1);
    WritePreload(true);
    EXPECT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", 0).c_str()), "");
    // Covers the per-scene slots too, so it also fails if an earlier test left a manager in the
    // table.
    for (int index = 0; index < ManagerContext::kManagerCount; ++index)
        EXPECT_FALSE(HasManagerAtIndex(index)) << index;
    // The asset at identifier 2 must be in memory although no manager was loaded.
    EXPECT_NE(Object::IDToPointer(m_Manager->InstanceIDFromPathAndLocalID("globalgamemanagers.assets", 2)), nullptr);
}

TEST_F(GlobalManagersTest, SecondPassFailures)
{
    WriteManagers(-1);
    WritePreload(false);
    // An empty mask passes over all managers, so the missing object at identifier 1 is the first
    // thing that can fail.
    EXPECT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", 0).c_str()),
              "PreloadData is missing. It should always be there.");
}

TEST_F(GlobalManagersTest, DestroyingAManagerClearsItsEntries)
{
    WriteManagers(-1);
    ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    Object* input = GetManagerByIndex(ManagerContext::kInputManager);
    ASSERT_NE(input, nullptr);
    // The same object now sits at 1 and 7. Destroying it must empty both slots through its one
    // listener and leave PlayerSettings at 0 alone. Storing makes no class check, so any object
    // can be used here.
    SetGameManagerInTable(ManagerContext::kTimeManager, input);
    DestroySingleObject(input);
    EXPECT_EQ(GetManagerByIndex(ManagerContext::kInputManager), nullptr);
    EXPECT_EQ(GetManagerByIndex(ManagerContext::kTimeManager), nullptr);
    EXPECT_NE(GetManagerByIndex(ManagerContext::kPlayerSettings), nullptr);
}
} // namespace
