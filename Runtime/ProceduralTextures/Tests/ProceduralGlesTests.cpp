// A two-output procedural material generated on the worker with our kit and
// sampled on the OpenGL ES device over Mesa: the gradient on the left half and
// the checker on the right, exact against Golden/procedural-outputs.png,
// which records GL_RENDERER and GL_VERSION. KORVA_UPDATE_GOLDEN=1 rewrites
// the golden after a reviewed change. A second run with a fresh system reads
// the outputs from the cache and draws the same frame.

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ProceduralTextures/SubstanceLinking.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/ProceduralTextures/Tests/ProceduralTestSupport.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Textures/Tests/TexelFetchPass.h"
#include "Runtime/Textures/Tests/TextureGolden.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
using namespace procedural_testing;
const bool s_GlesEnvironment = (InstallTestEnvironmentOnce<ProceduralClassesEnvironment>(), true);

constexpr int32_t kSide = 128;

// Texture a on the left half and b on the right, each level 0 read back on the
// device by the texel-fetch pass and stretched over its half.
std::vector<uint8_t> DrawTwoTextures(GfxDevice& device, const ProceduralTexture& a, const ProceduralTexture& b)
{
    texture_testing::TexelFetchPass pass;
    std::vector<uint8_t> frame(size_t(kSide) * kSide * 4);
    const ProceduralTexture* halves[2] = {&a, &b};
    for (int half = 0; half < 2; ++half)
    {
        const int32_t width = std::max(1, halves[half]->GetDataWidth()), height = std::max(1, halves[half]->GetDataHeight());
        const std::vector<uint8_t> texels = pass.Fetch(device, halves[half]->GetTextureID(), 0, width, height);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide / 2; ++x)
            {
                const size_t at = (size_t(y * height / kSide) * size_t(width) + size_t(x * width / (kSide / 2))) * 4;
                std::memcpy(&frame[(size_t(y) * kSide + size_t(half * kSide / 2 + x)) * 4], &texels[at], 4);
            }
    }
    return frame;
}

void ExpectGolden(const std::vector<uint8_t>& bottomUp, const char* name)
{
    texture_testing::ExpectTextureGolden(bottomUp, kSide, KORVA_PROCEDURAL_GOLDEN_DIR, KORVA_PROCEDURAL_FAILURE_DIR, name);
}

class ProceduralGles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Gles.Start(kGLLevelES3, kSide)) << m_Gles.Shell().GetLastError();
        FileManager::SetFolderPath(FileManager::Folder::Library, m_Library.Path().c_str());
        ASSERT_TRUE(GetCachingManager().OpenCache("ProceduralGles", CachingManager::kUnlimited));
        Cache& cache = *GetCachingManager().GetCurrentCache();
        for (int i = 0; i < 2000 && !cache.IsIndexReady(); ++i)
            Thread::Sleep(0.005);
        m_Package = new SubstancePackage(SubstanceSamples::MakePackageBytes());
        Substance::ResetComputedOutputCount();
    }
    void TearDown() override
    {
        DestroySubstanceSystem();
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Package->Release();
        FileManager::SetFolderPath(FileManager::Folder::Library, nullptr);
    }
    // A fresh system and material of the same hash, generated.
    ProceduralMaterial& Run(uint32_t mode, bool checkPlaceholder)
    {
        DestroySubstanceSystem();
        CreateSubstanceSystem(true, true);
        ProceduralMaterial& material = MakeSampleMaterial(m_Made, m_Package, mode, "Sample", 5);
        material.RequestGeneration();
        if (checkPlaceholder)
        {
            const std::vector<uint8_t> before = Draw(material);
            // Bytes FF 00 00 FF as ARGB32: opaque blue everywhere.
            size_t placeholder = 0;
            for (size_t i = 0; i < before.size(); i += 4)
                placeholder += std::memcmp(&before[i], "\x00\x00\xFF\xFF", 4) == 0 ? 1 : 0;
            EXPECT_EQ(placeholder, before.size() / 4) << "the one-pixel placeholder until generated; first pixel " << int(before[0]) << " "
                                                      << int(before[1]) << " " << int(before[2]) << " " << int(before[3]);
        }
        GetSubstanceSystem()->WaitUntilIdle(nullptr);
        return material;
    }
    std::vector<uint8_t> Draw(ProceduralMaterial& material)
    {
        return DrawTwoTextures(m_Gles.Device(), *FindProceduralTexture(material.GetTextures()[0]),
                               *FindProceduralTexture(material.GetTextures()[1]));
    }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;
    FileSystemScope m_Files;
    TempFolder m_Library;
    SubstancePackage* m_Package = nullptr;
    std::vector<Object*> m_Made;
};

TEST_F(ProceduralGles, TwoOutputsGenerateDrawTheGoldenAndComeFromTheCacheNextRun)
{
    std::printf("GL_RENDERER: %s\nGL_VERSION: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    ProceduralMaterial& material = Run(kSubstanceLoadCached, true);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
    const std::vector<uint8_t> frame = Draw(material);
    ExpectGolden(frame, "procedural-outputs");

    // The same configuration again: every output from the cache, the same frame.
    Substance::ResetComputedOutputCount();
    ProceduralMaterial& cached = Run(kSubstanceLoadCached, false);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 0u);
    EXPECT_EQ(Draw(cached), frame);

    // One file cut by a byte: deleted, recomputed and written again.
    const std::string file = ProceduralMaterial::GetCacheFolder(cached.GetData()) + "/11.cache";
    std::string bytes = ReadFileBytes(file);
    ASSERT_GT(bytes.size(), 20u);
    WriteFileBytes(file, bytes.substr(0, bytes.size() - 1));
    Substance::ResetComputedOutputCount();
    ProceduralMaterial& repaired = Run(kSubstanceLoadCached, false);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 1u);
    EXPECT_EQ(ReadFileBytes(file), bytes);
    EXPECT_EQ(Draw(repaired), frame);

    // "$randomseed" on the mode-4 material stops cache use: both outputs again.
    Substance::ResetComputedOutputCount();
    const float seed[4] = {3, 0, 0, 0};
    repaired.SetInputValueByName("$randomseed", seed);
    repaired.RequestGeneration();
    GetSubstanceSystem()->WaitUntilIdle(nullptr);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
    const std::vector<uint8_t> seeded = Draw(repaired);
    EXPECT_NE(seeded, frame) << "the checker moved";
    EXPECT_EQ(std::memcmp(seeded.data(), frame.data(), 4), 0) << "the gradient did not";
}

TEST_F(ProceduralGles, AModeOneMaterialRecomputesOnlyWhatAnInputAlters)
{
    ProceduralMaterial& material = Run(kSubstanceLoadGenerate, false);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 2u);
    Substance::ResetComputedOutputCount();
    const float seed[4] = {3, 0, 0, 0};
    material.SetInputValueByName("$randomseed", seed);
    material.RequestGeneration();
    GetSubstanceSystem()->WaitUntilIdle(nullptr);
    EXPECT_EQ(Substance::GetComputedOutputCount(), 1u);
}
} // namespace
