/*
 * Describes old layouts through small structs whose Transfer methods name the fields in stored
 * order, so that one method yields both the type tree and the bytes. Each public function builds a
 * fresh form and passes it to BuildObjectTypeTree or WriteObjectBytes, and no state is kept
 * between calls. A tree fits the bytes only when both come from the same version. A field moved or
 * renamed in a Transfer therefore changes both together.
 */
#include "Runtime/LightingSettings/Fuzz/LightingSettingsOlderForms.h"

#include "Runtime/LightingSettings/EnlightenSceneMapping.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// A level as versions 1 (with "syncToVBL") and 2 stored the fields read here.
struct OlderQualityLevel
{
    static const char* GetTypeString() { return "QualitySetting"; }
    // The first three members are filled by position in OlderQualitySettings, so their order
    // matters.
    int32_t version = 1;
    int32_t antiAliasing = 3;
    float shadowDistance = 25.0f;
    bool syncToVBL = true;
    int32_t vSyncCount = 2;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(shadowDistance, "shadowDistance");
        transfer.Transfer(antiAliasing, "antiAliasing");
        // Version 1 stores a bool and aligns after it; later versions store an integer in its
        // place.
        if (version <= 1)
        {
            transfer.Transfer(syncToVBL, "syncToVBL");
            transfer.Align();
        }
        else
            transfer.Transfer(vSyncCount, "vSyncCount");
    }
};

struct OlderQualitySettings
{
    static const char* GetTypeString() { return "QualitySettings"; }
    int32_t version = 4;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static constexpr const char* kNames[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
        transfer.SetVersion(version);
        // The levels carry a version of their own: settings version 1 gives level version 1,
        // versions 2 to 4 give 2.
        const int32_t levelVersion = version <= 1 ? 1 : 2;
        // Up to version 3 the six levels are separate named fields; version 4 stores them as one
        // array.
        if (version <= 3)
        {
            for (int32_t i = 0; i < 6; ++i)
            {
                // Values differ by level: "Good" is i = 3, so it gets antiAliasing 3 and
                // shadowDistance 30.
                OlderQualityLevel level{levelVersion, i, 10.0f * static_cast<float>(i)};
                transfer.Transfer(level, kNames[i]);
            }
        }
        else
        {
            std::vector<OlderQualityLevel> levels(6, OlderQualityLevel{levelVersion});
            transfer.Transfer(levels, "m_QualitySettings");
        }
        // The six levels have indices 0 to 5, so 9 names no level and a reader of these bytes
        // meets an index past the end.
        int32_t standalone = 3, webPlayer = 3, mobile = 4, editor = 9;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
    }
};

struct OlderGISettings
{
    static const char* GetTypeString() { return "GISettings"; }
    bool dynamicEnvironment = false;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        float scale = 1.5f;
        transfer.Transfer(scale, "m_BounceScale");
        transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        transfer.Align();
    }
};

struct OlderLightmapSettings
{
    static const char* GetTypeString() { return "LightmapSettings"; }
    OlderGISettings gi;
    EnlightenSceneMapping mapping;

    OlderLightmapSettings()
    {
        // System s owns the single renderer s, which keeps the renderer ranges inside their array;
        // a read empties the whole mapping in CheckConsistency when an index leaves its array.
        for (int32_t s = 0; s < 6; ++s)
        {
            EnlightenSystemInformation system;
            system.rendererIndex = static_cast<uint32_t>(s);
            system.rendererSize = 1;
            // Integer division puts systems 0 to 2 in atlas 0 and 3 to 5 in atlas 1, which agrees
            // with the two atlases and the firstSystemId of 3 set below.
            system.atlasIndex = s / 3;
            system.inputSystemHash.u64[0] = static_cast<uint64_t>(s + 1);
            mapping.GetSystems().push_back(system);
            EnlightenRendererInformation renderer;
            // Identifiers 2, 4 and so on up to 12 are distinct, so each renderer can have its own
            // entry in the renderer index.
            renderer.renderer.SetInstanceID(2 + 2 * s);
            renderer.systemId = s;
            mapping.GetRendererInformation().push_back(renderer);
        }
        mapping.GetSystemAtlases().resize(2);
        mapping.GetSystemAtlases()[1].firstSystemId = 3;
        // 3 × 2 chunks from system 0 on cover systems 0 to 5, exactly the six made above.
        mapping.GetTerrainChunks().push_back(EnlightenTerrainChunksInformation{0, 3, 2});
        mapping.GetProbesets().resize(1);
    }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(mapping, "m_EnlightenSceneMapping");
        int32_t mode = 2;
        transfer.Transfer(mode, "m_LightmapsMode");
        transfer.Transfer(gi, "m_GISettings");
        int32_t usage = 50;
        transfer.Transfer(usage, "m_RuntimeCPUUsage");
    }
};
} // namespace

void MakeQualitySettingsOlderTree(int32_t version, TypeTree& tree)
{
    OlderQualitySettings form{version};
    BuildObjectTypeTree(form, "QualitySettings", tree, 0);
}

std::vector<uint8_t> WriteQualitySettingsOlder(int32_t version)
{
    OlderQualitySettings form{version};
    std::vector<uint8_t> bytes;
    WriteObjectBytes(form, bytes, 0);
    return bytes;
}

void MakeLightmapSettingsOlderTree(TypeTree& tree)
{
    OlderLightmapSettings form;
    BuildObjectTypeTree(form, "LightmapSettings", tree, 0);
}

// The argument changes only the stored value of "m_DynamicEnv", not the layout, so the one tree
// from MakeLightmapSettingsOlderTree fits both results.
std::vector<uint8_t> WriteLightmapSettingsOlder(bool dynamicEnvironment)
{
    OlderLightmapSettings form;
    form.gi.dynamicEnvironment = dynamicEnvironment;
    std::vector<uint8_t> bytes;
    WriteObjectBytes(form, bytes, 0);
    return bytes;
}
