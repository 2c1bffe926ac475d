/*
 * Writes a small GI scene to a temporary folder, describes it in LightmapSettings and drives an
 * EnlightenRuntimeManager over it. GIRuntimeScene holds the hashes that tie the written files to
 * the mapping. SetUp prepares files, settings and manager but loads nothing, so a test calls
 * LoadSceneData itself and then RunUpdates. The remaining helpers read back atlas pixels and probe
 * values as plain bytes for comparison.
 */
#pragma once

// The GI manager's fixture scene: two systems in one 64 × 64 atlas (a pair of
// facing walls, and a floor), their files written by the fixture builder into
// a scene's GI folder, a probe set of four probes, a flat sky and one point
// light; the frame steps run in the order of the per-frame update.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Enlighten/GIFixtureBuilder.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIAtlasTextures.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/GIWorkers.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "tools/TestSupport/FilesTestSupport.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace gi_runtime_testing
{
inline Hash128 MakeHash(uint64_t low, uint64_t high)
{
    Hash128 hash;
    hash.u64[0] = low;
    hash.u64[1] = high;
    return hash;
}

// Keeps both words in the same order, so the id inside the fixture files equals the hash the
// mapping gives for the same system.
inline Geo::GeoGuid GuidOf(const Hash128& hash)
{
    return Geo::GeoGuid{{hash.u64[0], hash.u64[1]}};
}

// System A: two walls facing each other across x = 0 .. 2; system B: the floor
// between them. Output rectangles side by side in one atlas.
struct GIRuntimeScene
{
    // Input hashes identify a system inside the fixture data and the mapping, while data hashes
    // select its files on disk. All values differ, so using one kind in place of the other fails a
    // lookup.
    Hash128 inputA = MakeHash(0xa1, 0x10);
    Hash128 inputB = MakeHash(0xb2, 0x20);
    Hash128 dataA = MakeHash(0x11aa, 0x1);
    Hash128 dataB = MakeHash(0x22bb, 0x2);
    Hash128 probeData = MakeHash(0x33cc, 0x3);
    Hash128 probeId = MakeHash(0x44dd, 0x4);
    // The floor's files are written under this hash, but Mapping() does not list it, so only the
    // walls' probe set is wanted.
    Hash128 unusedProbeData = MakeHash(0x55ee, 0x5);
    Hash128 atlasHash = MakeHash(0x66ff, 0x6);
    int32_t atlasSize = 64;
    int32_t offsetBX = 16;

    Enlighten::FixtureScene Walls() const
    {
        Enlighten::FixtureScene scene;
        scene.systemId = GuidOf(inputA);
        scene.probeSetId = GuidOf(probeId);
        scene.outputWidth = 8;
        scene.outputHeight = 4;
        // The corner order agrees with the normal: the edges (0,2,0) and (0,0,2) have the cross
        // product (4,0,0), which points along +x towards the other wall. The two 4 × 4 rectangles,
        // starting at x = 0 and x = 4, fill the 8 × 4 output.
        scene.quads.push_back({{{0, 0, 0}, {0, 2, 0}, {0, 2, 2}, {0, 0, 2}}, {1, 0, 0}, {200, 60, 60}, {0, 0, 4, 4}, 21, 2001});
        scene.quads.push_back({{{2, 0, 0}, {2, 0, 2}, {2, 2, 2}, {2, 2, 0}}, {-1, 0, 0}, {60, 200, 60}, {4, 0, 4, 4}, 22, 2002});
        // The number of probes must match the total of 4 that MakeManager passes to
        // SetLightProbes.
        scene.probes = {{0.5f, 0.5f, 0.5f}, {1.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}};
        return scene;
    }

    Enlighten::FixtureScene Floor() const
    {
        Enlighten::FixtureScene scene;
        scene.systemId = GuidOf(inputB);
        scene.probeSetId = GuidOf(MakeHash(0x77, 0x7));
        scene.outputWidth = 8;
        scene.outputHeight = 8;
        scene.quads.push_back({{{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}}, {0, 1, 0}, {120, 120, 220}, {0, 0, 8, 8}, 23, 2003});
        scene.probes = {{1, 1, 1}};
        return scene;
    }

    EnlightenSceneMapping Mapping() const
    {
        EnlightenSceneMapping mapping;
        EnlightenSystemInformation a;
        a.inputSystemHash = inputA;
        a.radiositySystemHash = dataA;
        // Copying first keeps every other field equal to system A's; just the two hashes and the x
        // offset differ.
        EnlightenSystemInformation b = a;
        b.inputSystemHash = inputB;
        b.radiositySystemHash = dataB;
        b.atlasOffsetX = offsetBX;
        mapping.GetSystems().push_back(a);
        mapping.GetSystems().push_back(b);
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = atlasSize;
        atlas.atlasHash = atlasHash;
        // Index 0 is system A, so A has to be pushed before B.
        atlas.firstSystemId = 0;
        mapping.GetSystemAtlases().push_back(atlas);
        mapping.GetProbesets().push_back(probeData);
        mapping.BuildRendererIndex();
        return mapping;
    }
};

// A reviewed text dump under the golden folder; KORVA_UPDATE_GOLDEN=1
// rewrites it.
inline void ExpectGoldenText(const char* goldenDir, const char* name, const std::string& dump)
{
    const std::string path = std::string(goldenDir) + "/" + name;
    // Only the variable's presence counts, so an empty value also selects rewriting. Nothing is
    // compared in such a run.
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        std::ofstream(path, std::ios::binary) << dump;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    // A missing file ends this helper only; the calling test carries on after it.
    ASSERT_TRUE(file.good()) << path;
    std::ostringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(dump, golden.str());
}

// The light of the fixture: a white point light between the walls.
inline GILight FixtureLight()
{
    GILight light;
    light.instanceID = 501;
    light.type = 2;
    light.range = 6;
    light.intensity = 1.5f;
    light.position[0] = 1.0f;
    light.position[1] = 1.2f;
    light.position[2] = 1.0f;
    // The translation part of the matrix repeats the position, so both descriptions of the light
    // agree. Change them together.
    light.localToWorld[12] = light.position[0];
    light.localToWorld[13] = light.position[1];
    light.localToWorld[14] = light.position[2];
    return light;
}

inline GIEnvironmentInputs FixtureSky()
{
    GIEnvironmentInputs sky;
    sky.ambientMode = 3;
    sky.skyColour[0] = 0.2f;
    sky.skyColour[1] = 0.3f;
    sky.skyColour[2] = 0.5f;
    return sky;
}

class GIRuntimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = m_Temp / "Assets/GI/Level";
        // Both systems share one folder; their files stay apart because the data and probe hashes
        // differ.
        ASSERT_TRUE(
            WriteGIFixtureFolder(m_Folder.c_str(), m_Scene.dataA, m_Scene.probeData, Enlighten::BuildFixtureFiles(m_Scene.Walls())));
        ASSERT_TRUE(
            WriteGIFixtureFolder(m_Folder.c_str(), m_Scene.dataB, m_Scene.unusedProbeData, Enlighten::BuildFixtureFiles(m_Scene.Floor())));
        m_Settings = static_cast<LightmapSettings*>(
            CreateObjectFromClassRecord(FindClassByClassID(LightmapSettings::kClassID), 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Settings->ResetToDefaults();
        m_Settings->GetEnlightenSceneMapping() = m_Scene.Mapping();
        // LoadSceneData receives only a folder, so the mapping reaches the manager through these
        // registered settings. A test can therefore edit m_Settings before loading.
        SetGameManagerInTable(LightmapSettings::kManagerTableIndex, m_Settings);
        MakeManager();
        m_Lights.push_back(FixtureLight());
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the manager goes while the settings are still registered, and
        // the settings leave the table before they are destroyed, so the table never holds a dead
        // pointer.
        m_Manager.reset();
        ClearGameManagerFromTable(m_Settings);
        DestroyObjectHighLevel(m_Settings, false);
    }

    // Replaces any current manager and loses what it had loaded. The new one is constructed before
    // the old one is destroyed, so both exist for a moment.
    void MakeManager(int32_t processors = 4)
    {
        m_Manager = std::make_unique<EnlightenRuntimeManager>(processors);
        std::map<Hash128, int32_t, GIHashLess> table;
        // The value is the set's first probe index. With 0 and a total of 4, the set's four probes
        // fill indices 0 to 3.
        table[m_Scene.probeData] = 0;
        m_Manager->SetLightProbes(table, 4);
    }

    // One frame's kit work in the update's order, waited for.
    void RunUpdates(int32_t count)
    {
        // Needs a loaded scene, since loading is what sets up the kit and its workers.
        for (int32_t i = 0; i < count; ++i)
        {
            m_Manager->UpdateEnvironment(m_Sky);
            m_Manager->UpdateLights(m_Lights.data(), m_Lights.size());
            m_Manager->ApplyWorkerProperties(false);
            m_Manager->GetUpdateManager()->Update();
            // Waiting here lets each frame finish its solve before the next begins, so the solved
            // count grows by one per pass, and UploadOutputs below reads finished results.
            m_Manager->GetUpdateManager()->WaitForWorkersIdle();
            m_Manager->UploadOutputs();
            m_Manager->ReleaseUnusedAtlases();
        }
    }

    // Returns a pointer the manager still owns, or null while no atlas with the fixture's hash
    // exists.
    SystemAtlasTextures* Atlas() const
    {
        auto found = m_Manager->GetAtlases().find(m_Scene.atlasHash);
        return found != m_Manager->GetAtlases().end() ? found->second : nullptr;
    }

    // Returns a copy, so a test can keep one frame's pixels and compare them after later updates.
    // A missing texture or missing data gives an empty vector.
    static std::vector<uint8_t> Pixels(Texture2D* texture)
    {
        if (texture == nullptr || texture->GetTextureData() == nullptr)
            return {};
        const uint8_t* data = texture->GetTextureData()->GetData();
        return std::vector<uint8_t>(data, data + texture->GetTextureData()->GetImageSize());
    }

    std::vector<uint8_t> AtlasBytes(int32_t slot) { return Pixels(m_Manager->GetOutputTexture(m_Scene.dataA, slot)); }

    std::vector<uint8_t> ProbeBytes()
    {
        const dynamic_array<float>& probes = m_Manager->GetProbeOutputBuffer();
        std::vector<uint8_t> bytes(probes.size() * sizeof(float));
        // An empty buffer may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!bytes.empty())
            std::memcpy(bytes.data(), probes.data(), bytes.size());
        return bytes;
    }

    // Declared first and so destroyed last, after the file system scope and every object that
    // works on the folder.
    TempFolder m_Temp;
    FileSystemScope m_FileSystem;
    GIRuntimeScene m_Scene;
    std::string m_Folder;
    LightmapSettings* m_Settings = nullptr;
    std::unique_ptr<EnlightenRuntimeManager> m_Manager;
    std::vector<GILight> m_Lights;
    GIEnvironmentInputs m_Sky = FixtureSky();
};
} // namespace gi_runtime_testing
