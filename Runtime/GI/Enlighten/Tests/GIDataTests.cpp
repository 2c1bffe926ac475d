/*
 * Checks the loaders that turn GI files, on disk or in a mounted archive, into records keyed by
 * hash, and how they refuse files that are absent, cut or edited. The fixture writes the files of
 * one system and one probe set into a temporary folder, StoreAllSystemFields runs the loaders into
 * two maps, and ExpectFixtureLoaded compares the maps with the scene's known values. The refusal
 * tests damage one file and look at the loader's result and the captured log. The maps hold plain
 * pointers, so what they gather has to be freed in TearDown.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GIFixtureBuilder.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/GI/Enlighten/Tests/GIArchiveMount.h"
#include "Runtime/GI/Enlighten/Tests/GIFixtureScene.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
std::string Bytes(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Copies the value's memory as it lies, in the machine's byte order, so T must be trivially
// copyable. The argument's type sets the length: Raw(2) and Raw(2u) both give four bytes.
template <class T> std::string Raw(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Members are built in declaration order and destroyed in reverse, so the file system scope exists
// before the temporary folder and the log capture and outlives them. The file contents are built
// once per test and stay constant, which lets tests keep references to them.
class GIDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = m_Temp / "GI/Level";
        ASSERT_TRUE(WriteGIFixtureFolder(m_Folder.c_str(), m_System, m_ProbeSet, m_Files));
    }
    // The maps do not free what their records point to. A loader called directly by a test fills a
    // local pointer instead, and the test frees that itself.
    void TearDown() override
    {
        for (auto& [hash, data] : m_Systems)
            FreeLoadedGIData(data);
        for (auto& [hash, data] : m_ProbeSets)
            FreeLoadedGIData(data);
    }

    // Gives the path below the GI folder, which is also the name the loaders put in their
    // messages. The probe set has its own hash, so its kinds need the flag set.
    std::string Relative(const char* extension, bool probeSet = false) const
    {
        return GetGIFilePath(probeSet ? m_ProbeSet : m_System, extension).c_str();
    }
    std::string FilePath(const char* extension, bool probeSet = false) const { return m_Folder + "/" + Relative(extension, probeSet); }

    bool StoreAllSystemFields(const char* folder)
    {
        // Results are joined with &= rather than &&, so a failing kind does not keep the later
        // ones from being tried. Six calls fill fields of the same system record and two fill the
        // probe set's, so each map ends with one entry.
        bool all = StoreRadiosityDataField<&RadiosityData::m_InputWorkspace, LoadInputWorkspace>(folder, m_System, m_Systems);
        all &= StoreRadiosityDataField<&RadiosityData::m_VisibilityData, LoadVisibilityData>(folder, m_System, m_Systems);
        all &= StoreRadiosityDataField<&RadiosityData::m_SystemCore, LoadRadSystemCore>(folder, m_System, m_Systems);
        all &= StoreRadiosityDataField<&RadiosityData::m_AlbedoTexture, LoadRGBXTexture>(folder, m_System, m_Systems);
        all &= StoreRadiosityDataField<&RadiosityData::m_TexelMap, LoadGITexelMap>(folder, m_System, m_Systems);
        all &= StoreRadiosityDataField<&RadiosityData::m_MaterialData, LoadClusterAlbedoWorkspace>(folder, m_System, m_Systems);
        all &= StoreProbeSetDataField<&ProbeSetData::m_ProbeSetCore, LoadRadProbeSetCore>(folder, m_ProbeSet, m_ProbeSets);
        all &= StoreProbeSetDataField<&ProbeSetData::m_Positions, LoadProbeSetPositions>(folder, m_ProbeSet, m_ProbeSets);
        return all;
    }

    void ExpectFixtureLoaded()
    {
        // An ASSERT leaves only this helper, and the calling test goes on. The sizes are checked
        // first because operator[] below would insert an empty record for an absent hash.
        ASSERT_EQ(m_Systems.size(), 1u);
        ASSERT_EQ(m_ProbeSets.size(), 1u);
        const RadiosityData& system = m_Systems[m_System];
        ASSERT_NE(system.m_SystemCore, nullptr);
        EXPECT_EQ(system.m_SystemCore->outputWidth, 8);
        EXPECT_EQ(system.m_SystemCore->outputHeight, 4);
        EXPECT_EQ(system.m_SystemCore->systemId.words[0], m_System.u64[0]);
        EXPECT_EQ(system.m_SystemCore->systemId.words[1], m_System.u64[1]);
        ASSERT_NE(system.m_SystemCore->texelWeights, nullptr) << "section 4 holds the solve data";
        // Texel 5 is row 0, x 5, in the wall's half of the output, so its first weight names
        // cluster 1.
        EXPECT_EQ(system.m_SystemCore->texelWeights[5].cluster[0], 1u);
        ASSERT_NE(system.m_InputWorkspace, nullptr);
        EXPECT_EQ(system.m_InputWorkspace->pointCount, 8u);
        EXPECT_EQ(system.m_InputWorkspace->clusterCount, 2u);
        ASSERT_NE(system.m_VisibilityData, nullptr);
        ASSERT_EQ(system.m_VisibilityData->clusterCount, 2u);
        EXPECT_EQ(system.m_VisibilityData->SkyVisibility()[0], 1.0f) << "the floor faces the sky";
        EXPECT_EQ(system.m_VisibilityData->SkyVisibility()[1], 0.5f);
        ASSERT_NE(system.m_MaterialData, nullptr);
        EXPECT_EQ(system.m_MaterialData->instanceIds[1], 1002);
        EXPECT_EQ(system.m_MaterialData->materialIds[0].words[0], 11u);
        ASSERT_NE(system.m_AlbedoTexture, nullptr);
        EXPECT_EQ(system.m_AlbedoTexture->GetWidth(), 8);
        // The first channel sits in the lowest byte: 200 + 180 * 256 + 160 * 65536 is 0x00A0B4C8,
        // and the top byte stays zero.
        EXPECT_EQ(system.m_AlbedoTexture->GetTexels()[0], 200u | 180u << 8 | 160u << 16);
        ASSERT_NE(system.m_TexelMap, nullptr);
        EXPECT_EQ(system.m_TexelMap->m_Width, 8);
        EXPECT_EQ(system.m_TexelMap->m_Height, 4);
        // Floor at x 0-3, wall at x 4-7 of rows 0-2, nothing at the wall's top row.
        EXPECT_EQ(system.m_TexelMap->m_Texels[0], 0u);
        // The index is row * width + x: row 2 gives 21, on the wall, and row 3 gives 29, where the
        // all-ones value marks a texel that nothing covers.
        EXPECT_EQ(system.m_TexelMap->m_Texels[2 * 8 + 5], 1u);
        EXPECT_EQ(system.m_TexelMap->m_Texels[3 * 8 + 5], 0xFFFFFFFFu);
        // The texels must start on a 16-byte boundary, as must the probe positions below, so a
        // change of allocator has to keep that alignment.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(system.m_TexelMap->m_Texels) % 16, 0u);

        const ProbeSetData& probes = m_ProbeSets[m_ProbeSet];
        ASSERT_NE(probes.m_ProbeSetCore, nullptr);
        EXPECT_EQ(probes.m_ProbeSetCore->probeCount, 4u);
        EXPECT_EQ(probes.m_ProbeSetCore->clusterCount, 2u);
        ASSERT_NE(probes.m_Positions, nullptr);
        ASSERT_EQ(probes.m_Positions->size(), 4u);
        const ProbeSetPosition last = (*probes.m_Positions)[3];
        EXPECT_EQ(std::vector<float>({last.x, last.y, last.z, last.w}), std::vector<float>({1.5f, 1.5f, 1.5f, 1.0f}));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(probes.m_Positions->data()) % 16, 0u);
    }

    FileSystemScope m_FileSystem;
    TempFolder m_Temp;
    LogCapture m_Log;
    const Hash128 m_System = GIFixtureSystemHash();
    const Hash128 m_ProbeSet = GIFixtureProbeSetHash();
    const Enlighten::FixtureFiles m_Files = Enlighten::BuildFixtureFiles(GIFixtureScene());
    std::string m_Folder;
    RadiosityDataMap m_Systems;
    ProbeSetDataMap m_ProbeSets;
};

TEST_F(GIDataTest, EveryKindLoadsFromItsFileIntoItsRecord)
{
    const std::string hex = Hash128ToString(m_System).c_str();
    // The first two hex digits of the hash name the subfolder, so a file's path has the form
    // 01/01....rgb.
    ASSERT_EQ(hex.substr(0, 2), "01");
    for (const char* extension : {"iws.neo", "vis", "caw", "rsc.neo", "rgb", "ecm"})
        EXPECT_EQ(Relative(extension), "01/" + hex + "." + extension);
    EXPECT_EQ(ReadFileBytes(FilePath("rsc.neo")), Bytes(m_Files.systemCore));
    EXPECT_EQ(ReadFileBytes(FilePath("pos", true)), Bytes(m_Files.probePositions));

    EXPECT_TRUE(StoreAllSystemFields(m_Folder.c_str()));
    ExpectFixtureLoaded();
    EXPECT_TRUE(LogCapture::Messages().empty());
}

TEST_F(GIDataTest, AnArchivedSceneFindsItsFilesInTheLightmapsFolderTwoLevelsUp)
{
    // The packed folder holds Lightmaps/<the GI files>; the scene's own folder
    // "archive:/CAB-gi/GI/Level" does not exist in the archive.
    const std::string packed = m_Temp / "packed";
    // Two levels up from "archive:/CAB-gi/GI/Level" is the mount's root, and the fallback looks in
    // Lightmaps below it. The folder packed here therefore holds the files only under Lightmaps.
    ASSERT_TRUE(WriteGIFixtureFolder((packed + "/Lightmaps").c_str(), m_System, m_ProbeSet, m_Files));
    GIArchiveMount mount(packed, m_Temp / "gi.korva");
    ASSERT_TRUE(mount.Mounted());

    // The mount is a local and goes when the test body ends, before TearDown frees the records.
    // What the loaders store must therefore not depend on the archive staying mounted.
    EXPECT_TRUE(StoreAllSystemFields("archive:/CAB-gi/GI/Level"));
    ExpectFixtureLoaded();
    EXPECT_TRUE(LogCapture::Messages().empty());

    // Without the fallback's folder the open fails with its message.
    FileAccessor file;
    EXPECT_FALSE(OpenGIFile(file, "archive:/CAB-gi/Nothing", Relative("rgb").c_str(), false));
    EXPECT_EQ(LogCapture::Count("Failed opening GI file: '" + Relative("rgb") + "'.\n"), 1);
}

TEST_F(GIDataTest, AMissingOrCutFileLogsItsRelativeNameAndStoresNothing)
{
    ASSERT_EQ(std::remove(FilePath("rgb").c_str()), 0);
    // The second pair of parentheses is needed because the preprocessor would take the comma
    // between the template arguments as a separator of macro arguments.
    EXPECT_FALSE((StoreRadiosityDataField<&RadiosityData::m_AlbedoTexture, LoadRGBXTexture>(m_Folder.c_str(), m_System, m_Systems)));
    // A failed load must not leave an empty record under the hash, since the map's size tells how
    // many systems have data.
    EXPECT_TRUE(m_Systems.empty());
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{"Failed opening GI file: '" + Relative("rgb") + "'.\n"});

    LogCapture::Clear();
    // The file is there but ten bytes short, so the open succeeds and the message changes from
    // opening to reading.
    WriteFileBytes(FilePath("rsc.neo"), Bytes(m_Files.systemCore).substr(0, m_Files.systemCore.size() - 10));
    EXPECT_FALSE((StoreRadiosityDataField<&RadiosityData::m_SystemCore, LoadRadSystemCore>(m_Folder.c_str(), m_System, m_Systems)));
    EXPECT_TRUE(m_Systems.empty());
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{"Failed reading from: '" + Relative("rsc.neo") + "'.\n"});

    // Quiet opens report nothing.
    LogCapture::Clear();
    FileAccessor file;
    // The last argument asks for a quiet open: the result is still false for the removed file, but
    // nothing is logged.
    EXPECT_FALSE(OpenGIFile(file, m_Folder.c_str(), Relative("rgb").c_str(), true));
    EXPECT_TRUE(LogCapture::Messages().empty());
}

// The engine's own formats, each row a whole file.
TEST_F(GIDataTest, TexelMapPositionsAndVisibilityRefuseCountsTheFileCannotHold)
{
    // A valid block for two clusters. The "vis" rows put a length before it and then falsify
    // either that length or the block's first byte.
    const std::string block = Bytes(Enlighten::WriteVisibilityData({0.25f, 0.75f}));
    struct Case
    {
        const char* extension;
        std::string bytes;
        bool loads;
        int elements; // texels or positions of a loaded file
    };
    // The rows sit on both sides of each limit: empty and exact sizes load, while short, negative
    // and overflowing ones must be refused before memory is taken for them.
    const Case cases[] = {
        {"ecm", Raw(0) + Raw(5), true, 0},
        {"ecm", Raw(2) + Raw(2) + std::string(16, '\x07'), true, 4},
        {"ecm", Raw(4) + Raw(4) + std::string(60, '\0'), false, 0},
        {"ecm", Raw(-2) + Raw(-3) + std::string(24, '\0'), false, 0},
        {"ecm", Raw(-2) + Raw(0), false, 0},
        {"ecm", Raw(1 << 20) + Raw(1 << 20) + std::string(16, '\0'), false, 0}, // beyond the file: no allocation
        {"ecm", Raw(0x7fffffff) + Raw(0x7fffffff), false, 0},
        {"ecm", Raw(3) + std::string(2, '\0'), false, 0},
        {"pos", Raw(0u), true, 0},
        {"pos", Raw(2u) + std::string(32, '\0'), true, 2},
        {"pos", Raw(3u) + std::string(40, '\0'), false, 0},
        {"pos", Raw(1u << 30) + std::string(8, '\0'), false, 0},
        {"pos", std::string(3, '\0'), false, 0},
        {"vis", Raw(uint32_t(block.size())) + block, true, 2},
        {"vis", Raw(uint32_t(block.size() + 1)) + block, false, 0},
        {"vis", Raw(0xfffffff0u) + block, false, 0},
        {"vis", Raw(0u), false, 0},
        {"vis", Raw(uint32_t(block.size())) + "X" + block.substr(1), false, 0},
    };
    for (const Case& c : cases)
    {
        const bool probeSet = std::strcmp(c.extension, "pos") == 0;
        WriteFileBytes(FilePath(c.extension, probeSet), c.bytes);
        LogCapture::Clear();
        bool loaded = false;
        int elements = -1;
        if (std::strcmp(c.extension, "ecm") == 0)
        {
            // Two signed sizes come first, then four bytes per texel: 2 * 2 needs 16 bytes, and 4
            // * 4 needs 64 where 60 are given. The sizes -2 and -3 multiply to 6, which matches
            // the 24 bytes present, so the signs must be checked and not just the product. 2^20 *
            // 2^20 is 2^40, which would wrap to zero in 32 bits and look empty.
            GITexelMap* map = nullptr;
            loaded = LoadGITexelMap(map, m_Folder.c_str(), m_System);
            if (loaded)
            {
                elements = map->m_Width * map->m_Height;
                EXPECT_EQ(map->m_Texels == nullptr, elements == 0);
            }
            FreeGITexelMap(map);
        }
        else if (probeSet)
        {
            // A count comes first, then 16 bytes per position: 2 needs 32, and 3 needs 48 where 40
            // are given. A count of 2^30 asks for 2^34 bytes, which is zero in 32 bits, so the
            // size has to be worked out in a wider type or by division.
            ProbeSetPositions* positions = nullptr;
            loaded = LoadProbeSetPositions(positions, m_Folder.c_str(), m_ProbeSet);
            if (loaded)
                elements = static_cast<int>(positions->size());
            FreeProbeSetPositions(positions);
        }
        else
        {
            // The length in front may not exceed what follows it: one byte too many is refused,
            // and so is 0xfffffff0, to which a small addition in 32 bits would wrap. A length of
            // zero is refused too, unlike the zero counts of the other two formats.
            Enlighten::VisibilityData* data = nullptr;
            loaded = LoadVisibilityData(data, m_Folder.c_str(), m_System);
            if (loaded)
                elements = static_cast<int>(data->clusterCount);
            Enlighten::FreeVisibilityData(data);
        }
        const std::string row = std::string(c.extension) + " of " + std::to_string(c.bytes.size()) + " bytes";
        EXPECT_EQ(loaded, c.loads) << row;
        if (c.loads)
            EXPECT_EQ(elements, c.elements) << row;
        else
            EXPECT_EQ(LogCapture::Count("Failed reading from: '" + Relative(c.extension, probeSet) + "'.\n"), 1) << row;
    }
}

// The kit's blocks: a cut, foreign or edited block reads as nothing; sections a
// reader does not know are skipped.
TEST_F(GIDataTest, KitBlocksCutOrForeignReadAsNothing)
{
    struct Kind
    {
        const char* extension;
        const std::vector<uint8_t>& bytes;
        bool probeSet;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing. Each one frees what it loaded before it returns, so only the result leaves it.
        bool (*load)(const char* folder, const Hash128& hash);
    };
    const Kind kinds[] = {
        {"iws.neo", m_Files.inputWorkspace, false,
         [](const char* folder, const Hash128& hash)
         {
             Enlighten::InputWorkspace* out = nullptr;
             const bool loaded = LoadInputWorkspace(out, folder, hash);
             Enlighten::FreeInputWorkspace(out);
             return loaded;
         }},
        {"caw", m_Files.materialData, false,
         [](const char* folder, const Hash128& hash)
         {
             Enlighten::ClusterAlbedoWorkspaceMaterialData* out = nullptr;
             const bool loaded = LoadClusterAlbedoWorkspace(out, folder, hash);
             Enlighten::FreeClusterAlbedoWorkspaceMaterialData(out);
             return loaded;
         }},
        {"rsc.neo", m_Files.systemCore, false,
         [](const char* folder, const Hash128& hash)
         {
             Enlighten::RadSystemCore* out = nullptr;
             const bool loaded = LoadRadSystemCore(out, folder, hash);
             Enlighten::FreeRadSystemCore(out);
             return loaded;
         }},
        {"rgb", m_Files.albedo, false,
         [](const char* folder, const Hash128& hash)
         {
             Geo::GeoRGBXTexture* out = nullptr;
             const bool loaded = LoadRGBXTexture(out, folder, hash);
             if (out != nullptr)
                 out->Release();
             return loaded;
         }},
        {"rpc.neo", m_Files.probeSetCore, true,
         [](const char* folder, const Hash128& hash)
         {
             Enlighten::RadProbeSetCore* out = nullptr;
             const bool loaded = LoadRadProbeSetCore(out, folder, hash);
             Enlighten::FreeRadProbeSetCore(out);
             return loaded;
         }},
    };
    for (const Kind& kind : kinds)
    {
        const std::string whole = Bytes(kind.bytes);
        const std::string path = FilePath(kind.extension, kind.probeSet);
        const Hash128& hash = kind.probeSet ? m_ProbeSet : m_System;
        std::vector<std::string> bad;
        // The cuts fall at nothing, after the magic, after the version, early in the contents, in
        // the middle and one byte before the end. Even the last must fail, so a reader may not
        // accept a final section that is nearly whole.
        for (size_t cut : {size_t(0), size_t(4), size_t(8), size_t(20), whole.size() / 2, whole.size() - 1})
            bad.push_back(whole.substr(0, cut));
        bad.push_back("X" + whole.substr(1));                          // foreign magic
        // Bytes 0 to 3 are the magic and 4 to 7 the version; only the version changes here, so the
        // reader must compare it as well.
        bad.push_back(whole.substr(0, 4) + Raw(2u) + whole.substr(8)); // another version
        bad.push_back(whole + std::string(3, '\0'));                   // a cut section header at the end
        for (const std::string& bytes : bad)
        {
            WriteFileBytes(path, bytes);
            LogCapture::Clear();
            EXPECT_FALSE(kind.load(m_Folder.c_str(), hash)) << kind.extension << ", " << bytes.size() << " bytes";
            // The file always opens, so the failure must be reported as a failed read, exactly
            // once, whichever check refused the block.
            EXPECT_EQ(LogCapture::Count("Failed reading from: '" + Relative(kind.extension, kind.probeSet) + "'.\n"), 1);
        }
        // A section of a kind the reader does not know is skipped.
        WriteFileBytes(path, whole + Raw(64u) + Raw(3u) + "abc");
        // The added section has an 8-byte header, kind 64 and length 3, followed by its three
        // bytes. The reader steps over it by that length, while the three stray bytes in the list
        // above are too few for a header and spoil the block.
        EXPECT_TRUE(kind.load(m_Folder.c_str(), hash)) << kind.extension;
    }

    // Counts inside a block are checked against what it holds: a system core
    // claiming more texels than its section carries.
    std::string core = Bytes(m_Files.systemCore);
    const int32_t wider = 9;
    // The fixture's output is 8 by 4, so a width of 9 claims 36 texels where the section carries
    // 32.
    std::memcpy(core.data() + 24, &wider, 4);
    WriteFileBytes(FilePath("rsc.neo"), core);
    // The index follows the order of the kinds array: 2 is the system core, and 0 below is the
    // input workspace. Reordering the array would aim these checks at another loader.
    EXPECT_FALSE(kinds[2].load(m_Folder.c_str(), m_System));
    // An input point naming a cluster the workspace lacks.
    std::string workspace = Bytes(m_Files.inputWorkspace);
    // The workspace has two clusters, so 0 and 1 are the valid indices and 7 would read past them
    // during a solve.
    const uint32_t cluster = 7;
    std::memcpy(workspace.data() + 32 + 8 + 24, &cluster, 4);
    WriteFileBytes(FilePath("iws.neo"), workspace);
    EXPECT_FALSE(kinds[0].load(m_Folder.c_str(), m_System));
}

TEST(GIPlatformTagTest, IndexMinusOneIsTheRunningPlatform)
{
    // Index -1 must give the same tag as index 5, so the table expects a run on the "neo"
    // platform, the tag the file extensions above carry. Indices outside the known ones, negative
    // ones included, give "nil" rather than a null pointer.
    const std::pair<int32_t, const char*> tags[] = {{-1, "neo"}, {0, "ref"}, {1, "sse"}, {2, "nil"},
                                                    {4, "nil"},  {5, "neo"}, {7, "nil"}, {-2, "nil"}};
    for (const auto& [index, tag] : tags)
        EXPECT_STREQ(Geo::GetPlatformTag(index), tag) << index;
}
} // namespace
