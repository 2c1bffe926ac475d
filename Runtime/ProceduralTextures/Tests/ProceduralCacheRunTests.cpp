// The output cache across runs of the system: a fresh system and material of
// the same hash read every output, a damaged file is recomputed. Not under the
// thread sanitizer: the caching manager keeps its index thread for the process.

#include <string>

#include "Platform/Foundation/FileManager.h"
#include "Platform/Substance/Substance.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/ProceduralTextures/SubstanceLinking.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/ProceduralTextures/Tests/ProceduralTestSupport.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
using namespace procedural_testing;
const bool s_CacheRunEnvironment = (InstallTestEnvironmentOnce<ProceduralClassesEnvironment>(), true);

class ProceduralCacheRun : public ProceduralSystemTest
{
protected:
    void SetUp() override
    {
        ProceduralSystemTest::SetUp();
        FileManager::SetFolderPath(FileManager::Folder::Library, m_Library.Path().c_str());
        ASSERT_TRUE(GetCachingManager().OpenCache("ProceduralCacheRun", CachingManager::kUnlimited));
        // Until its index is read the cache has no room to give.
        Cache& cache = *GetCachingManager().GetCurrentCache();
        for (int i = 0; i < 2000 && !cache.IsIndexReady(); ++i)
            Thread::Sleep(0.005);
    }
    void TearDown() override
    {
        ProceduralSystemTest::TearDown();
        FileManager::SetFolderPath(FileManager::Folder::Library, nullptr);
    }

    FileSystemScope m_Files;
    TempFolder m_Library;
};

TEST_F(ProceduralCacheRun, ACachedMaterialReadsItsOutputsOnTheNextRunAndRecomputesADamagedOne)
{
    CreateSubstanceSystem(true, true);
    std::vector<uint8_t> first[2];
    {
        ProceduralMaterial& material = MakeMaterial(kSubstanceLoadCached);
        Generate(material);
        EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
        EXPECT_NE(material.GetData().flags & ProceduralMaterialData::kOutputsCached, 0u);
    }
    // A fresh system and material with the same hash: nothing is computed.
    DestroySubstanceSystem();
    CreateSubstanceSystem(true, true);
    Substance::ResetComputedOutputCount();
    ProceduralMaterial& again = MakeMaterial(kSubstanceLoadCached);
    Generate(again);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 0u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(TextureOf(again, i).GetTextureInfo().uploadState, ProceduralTextureInfo::kUploadGenerated) << i;

    // One file cut by a byte: deleted, that output recomputed and written again.
    DestroySubstanceSystem();
    CreateSubstanceSystem(true, true);
    Substance::ResetComputedOutputCount();
    ProceduralMaterial& third = MakeMaterial(kSubstanceLoadCached);
    const std::string folder = ProceduralMaterial::GetCacheFolder(third.GetData());
    ASSERT_FALSE(folder.empty());
    const std::string file = folder + "/11.cache";
    std::string bytes = ReadFileBytes(file);
    ASSERT_FALSE(bytes.empty());
    bytes.pop_back();
    WriteFileBytes(file, bytes);
    Generate(third);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 1u);
    EXPECT_EQ(ReadFileBytes(file).size(), bytes.size() + 1);

    // A changed input stops cache use: both outputs are computed again.
    Substance::ResetComputedOutputCount();
    const float seed[4] = {5, 0, 0, 0};
    third.SetInputValueByName("$randomseed", seed);
    EXPECT_NE(third.GetData().flags & ProceduralMaterialData::kCacheDisabled, 0u);
    Generate(third);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
}

} // namespace
