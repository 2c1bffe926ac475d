// The output cache over a private Library folder: file names and folders, the
// header checks, the folder list and a full cache.

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/FileManager.h"
#include "Runtime/AssetBundleCache/CachingManager.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/ProceduralTextures/ProceduralMaterial.h"
#include "Runtime/ProceduralTextures/SubstanceSystem.h"
#include "Runtime/Threads/Thread.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// The two IDs key the generated-output maps and tie each texture info set up below to its image;
// the tests look images up by them after a load.
constexpr InstanceID kTextureA = 501;
constexpr InstanceID kTextureB = 502;

// Outputs made here own their pixels through the system's allocator.
struct Outputs
{
    // Whoever fills this map hands over the pixels. Loads fill it too, so one destructor frees
    // both written and read images.
    GeneratedOutputs map;
    ~Outputs()
    {
        for (auto& entry : map)
            SubstanceSystem::FreeOutput(entry.second);
    }
    // A mipCount of 0 means the full chain. For example, size 16 gives 5 levels, so the RGBA32
    // buffer holds 1024 + 256 + 64 + 16 + 4 = 1364 bytes.
    void Add(InstanceID texture, uint16_t size, uint8_t mipCount, uint8_t seed)
    {
        const int32_t levels = mipCount == 0 ? CalculateMipMapCount(size, size, 1) : mipCount;
        const size_t bytes = static_cast<size_t>(CalculateImageSizeWithMips(size, size, kTexFormatRGBA32, levels));
        SubstanceOutputImage& image = map[texture];
        // A test may save twice through one Outputs, so the entry can already own pixels; they are
        // freed before the pointer is overwritten.
        SubstanceSystem::FreeOutput(image);
        image.pixels = SubstanceSystem::OnMalloc(bytes, 16);
        auto* p = static_cast<uint8_t*>(image.pixels);
        // The value changes every 64 bytes and depends on the seed, so the two textures differ and
        // a shifted or swapped read shows up in the comparison.
        for (size_t i = 0; i < bytes; ++i)
            p[i] = static_cast<uint8_t>((i / 64) * seed);
        image.width = size;
        image.height = size;
        // Stored as passed, not as the computed level count, because the header test expects a 0
        // to survive into the file.
        image.mipCount = mipCount;
    }
};

// No system or worker is created here. The tests call the static save and load functions directly
// on one hand-filled data copy.
class ProceduralCache : public testing::Test
{
protected:
    void SetUp() override
    {
        FileManager::SetFolderPath(FileManager::Folder::Library, m_Library.Path().c_str());
        ASSERT_TRUE(GetCachingManager().OpenCache("Procedural", CachingManager::kUnlimited));
        Cache& cache = *GetCachingManager().GetCurrentCache();
        // Gives the index at most 2000 short sleeps; running out of them does not itself fail the
        // setup.
        for (int i = 0; i < 2000 && !cache.IsIndexReady(); ++i)
            Thread::Sleep(0.005);
        m_Data.loadingMode = kSubstanceLoadCached;
        // The remaining 12 bytes are zero. Written in decimal without padding, the bytes 1, 200,
        // 0, 7 and twelve zeros join to 120007000000000000, the folder name used below.
        const uint8_t hash[16] = {1, 200, 0, 7};
        std::memcpy(m_Data.hash, hash, sizeof hash);
        m_Data.textureInfos.resize(2);
        const InstanceID textures[2] = {kTextureA, kTextureB};
        for (size_t i = 0; i < 2; ++i)
        {
            m_Data.textureInfos[i].textureInstanceID = textures[i];
            // The output's number sits in the upper 32 bits. Info 1 has 11 there, which gives the
            // file name 11.cache and the entry 11 in the loaded set.
            m_Data.textureInfos[i].substanceTextureUID = uint64_t(10 + i) << 32;
            m_Data.textureInfos[i].textureFormat = kTexFormatRGBA32;
        }
    }
    void TearDown() override
    {
        // The full-cache test lowers the maximum to 1, and the caching manager outlives the
        // fixture, so the limit is lifted again for whatever runs next.
        GetCachingManager().GetCurrentCache()->SetMaximum(CachingManager::kUnlimited);
        FileManager::SetFolderPath(FileManager::Folder::Library, nullptr);
    }

    // Without creating it, unlike GetCacheFolder.
    std::string Folder() { return GetCachingManager().GetCurrentCache()->GetFolderPath("120007000000000000", false).c_str(); }
    std::string FileOf(size_t info) { return Folder() + "/" + GetProceduralCacheFileName(m_Data.textureInfos[info]); }
    std::vector<std::string> Listed()
    {
        std::vector<EngineString> names;
        int64_t time = 0;
        std::vector<std::string> paths;
        // An unreadable list gives an empty result, the same as a list without names.
        if (ReadCacheInfoFile(Folder().c_str(), &time, &names))
            for (const EngineString& name : names)
                paths.emplace_back(name.c_str());
        return paths;
    }
    // Saves both outputs as a fresh generation would.
    void SaveBoth(Outputs& outputs)
    {
        // Texture A covers the full-chain case and texture B, 8 by 8 with one level, the
        // single-level case.
        outputs.Add(kTextureA, 16, 0, 3);
        outputs.Add(kTextureB, 8, 1, 5);
        // Cleared first, so that the flag being set afterwards can only come from this save.
        m_Data.flags &= ~ProceduralMaterialData::kOutputsCached;
        ProceduralMaterial::SaveCachedOutputs(m_Data, outputs.map, {});
    }

    FileSystemScope m_Files;
    TempFolder m_Library;
    ProceduralMaterialData m_Data;
};

TEST_F(ProceduralCache, OutputsRoundTripThroughListedFilesInTheHashFolder)
{
    const std::string folder = ProceduralMaterial::GetCacheFolder(m_Data);
    EXPECT_EQ(folder, Folder());
    EXPECT_EQ(folder.substr(folder.rfind('/') + 1), "120007000000000000") << "each hash byte in decimal";
    EXPECT_EQ(GetProceduralCacheFileName(m_Data.textureInfos[1]), "11.cache");
    Outputs written;
    SaveBoth(written);
    EXPECT_NE(m_Data.flags & ProceduralMaterialData::kOutputsCached, 0u);
    EXPECT_EQ(Listed(), (std::vector<std::string>{FileOf(0), FileOf(1)}));
    const std::string bytes = ReadFileBytes(FileOf(0));
    ASSERT_GE(bytes.size(), 20u);
    // The explicit length 4 is needed because the third byte is zero and would otherwise end the
    // string.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x0D\x00\xF0", 4));
    EXPECT_EQ(static_cast<uint8_t>(bytes[10]), 0) << "the mip count as the output gave it";

    Outputs read;
    std::set<uint32_t> loaded;
    ASSERT_TRUE(ProceduralMaterial::LoadCachedOutputs(m_Data, loaded, read.map));
    EXPECT_EQ(loaded, (std::set<uint32_t>{10, 11}));
    for (InstanceID texture : {kTextureA, kTextureB})
    {
        const SubstanceOutputImage& a = written.map.at(texture);
        const SubstanceOutputImage& b = read.map.at(texture);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.mipCount, b.mipCount);
        // Expands a 0 again, so that the comparison covers every level and not just the largest.
        const int32_t levels = a.mipCount == 0 ? CalculateMipMapCount(a.width, a.height, 1) : a.mipCount;
        EXPECT_EQ(std::memcmp(a.pixels, b.pixels, size_t(CalculateImageSizeWithMips(a.width, a.height, kTexFormatRGBA32, levels))), 0);
    }
}

TEST_F(ProceduralCache, WritingTwiceListsOnceAndCacheUseStopsWhenDisabled)
{
    Outputs outputs;
    SaveBoth(outputs);
    SaveBoth(outputs);
    EXPECT_EQ(Listed().size(), 2u);
    // A generated texture whose file exists is not written again.
    m_Data.textureInfos[0].uploadState = ProceduralTextureInfo::kUploadGenerated;
    // The marker text would be lost if the save rewrote the file, so finding it intact proves the
    // write was skipped.
    WriteFileBytes(FileOf(0), "kept");
    SaveBoth(outputs);
    EXPECT_EQ(ReadFileBytes(FileOf(0)), "kept");

    // Either condition alone must stop the load: first the disabled flag with the cached mode,
    // then clear flags with the generating mode. Texture B's file is still valid, so the empty map
    // shows that no file was used.
    for (uint32_t flags : {ProceduralMaterialData::kCacheDisabled, 0u})
    {
        m_Data.flags = flags;
        m_Data.loadingMode = flags != 0 ? kSubstanceLoadCached : kSubstanceLoadGenerate;
        Outputs read;
        std::set<uint32_t> loaded;
        EXPECT_FALSE(ProceduralMaterial::LoadCachedOutputs(m_Data, loaded, read.map));
        EXPECT_TRUE(read.map.empty());
    }
}

// Each damaged file is refused, deleted and dropped from the list; the other
// output still loads. With both gone the folder goes too.
TEST_F(ProceduralCache, DamagedFilesAreDeletedAndTheLastTakesTheFolder)
{
    struct Case
    {
        const char* name;
        void (*damage)(std::string& bytes);
    };
    // The edits follow the file layout: the magic starts at byte 0, the mip count is byte 10, Lu
    // fills bytes 16 to 19 and the data block starts at byte 20. A mip count of 9 is too many
    // because a 16 by 16 image has only 5 levels.
    const Case cases[] = {
        {"one byte longer", [](std::string& b) { b.push_back('x'); }},
        {"one byte shorter", [](std::string& b) { b.pop_back(); }},
        {"wrong magic", [](std::string& b) { b[0] = 0x02; }},
        {"Lu short of its image", [](std::string& b) { b[16] = static_cast<char>(b[16] - 4); }},
        {"Lu zero", [](std::string& b) { b[16] = b[17] = b[18] = b[19] = 0; }},
        {"mip count past the chain", [](std::string& b) { b[10] = 9; }},
        {"damaged block", [](std::string& b) { std::memset(&b[20], 0xFF, b.size() - 20); }},
        {"header cut", [](std::string& b) { b.resize(12); }},
    };
    for (const Case& c : cases)
    {
        Outputs outputs;
        // Saving again restores the file that the previous case caused to be deleted, so the cases
        // stay independent.
        SaveBoth(outputs);
        std::string bytes = ReadFileBytes(FileOf(0));
        c.damage(bytes);
        WriteFileBytes(FileOf(0), bytes);
        Outputs read;
        std::set<uint32_t> loaded;
        LogCapture log;
        // The result is false as soon as one output is missing, even though the other was loaded;
        // the loaded set tells which ones need no computing.
        EXPECT_FALSE(ProceduralMaterial::LoadCachedOutputs(m_Data, loaded, read.map)) << c.name;
        EXPECT_EQ(loaded, std::set<uint32_t>{11}) << c.name;
        EXPECT_EQ(read.map.count(kTextureA), 0u) << c.name;
        EXPECT_FALSE(IsFileCreated(FileOf(0).c_str())) << c.name;
        EXPECT_EQ(Listed(), std::vector<std::string>{FileOf(1)}) << c.name;
    }
    // The last case already removed texture A's file, so this leaves none, and the next load has
    // to drop the folder.
    DeleteFileOrDirectory(FileOf(1).c_str());
    Outputs read;
    std::set<uint32_t> loaded;
    EXPECT_FALSE(ProceduralMaterial::LoadCachedOutputs(m_Data, loaded, read.map));
    EXPECT_FALSE(IsDirectoryCreated(Folder().c_str()));
}

TEST_F(ProceduralCache, AFullCacheWritesNothingAndSaysNothing)
{
    // With a maximum of 1 no output fits.
    GetCachingManager().GetCurrentCache()->SetMaximum(1);
    Outputs outputs;
    LogCapture log;
    SaveBoth(outputs);
    EXPECT_TRUE(LogCapture::Messages().empty());
    EXPECT_FALSE(IsFileCreated(FileOf(0).c_str()));
    EXPECT_EQ(m_Data.flags & ProceduralMaterialData::kOutputsCached, 0u);
    // Checked through Folder, since GetCacheFolder would create the very directory whose absence
    // is tested.
    EXPECT_FALSE(IsDirectoryCreated(Folder().c_str()));
}
} // namespace
