#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/SerializeTraits.h"

using GraphicsSettingsBase = ObjectStandIns::GlobalGameManager;

namespace GraphicsSettingsNames
{
struct ShaderReference
{
    static constexpr const char* kTypeName = "PPtr<Shader>";
};
struct ShaderVariantCollectionReference
{
    static constexpr const char* kTypeName = "PPtr<ShaderVariantCollection>";
};
struct MaterialReference
{
    static constexpr const char* kTypeName = "PPtr<Material>";
};
} // namespace GraphicsSettingsNames

// Which shader a built-in rendering feature uses and whether it is on: mode 0
// switches it off where the feature tests it; any other mode uses the shader.
struct BuiltinShaderSettings
{
    int32_t m_Mode = 1;
    StoredReference<GraphicsSettingsNames::ShaderReference> m_Shader;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Shader, "m_Shader");
    }
};

// One graphics tier's rendering path (for cameras whose own is -1) and
// cascaded-shadow choice.
struct TierGraphicsSettings
{
    int32_t renderingPath = 0;
    bool useCascadedShadowMaps = false;

    static const char* GetTypeString() { return "TierGraphicsSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderingPath, "renderingPath");
        transfer.Transfer(useCascadedShadowMaps, "useCascadedShadowMaps");
        transfer.Align();
    }
};

// The project's graphics configuration (class 30, manager slot 6): the
// built-in shaders, the tiers, the shaders always present, the variant
// collections warmed up at start and the default sprite material. Only
// loading writes it. Its class hooks create and destroy the render manager.
// Main thread.
class GraphicsSettings : public GraphicsSettingsBase
{
    KORVA_DECLARE_OBJECT_CLASS(GraphicsSettings, GraphicsSettingsBase)

public:
    static constexpr int32_t kClassID = ClassID::kGraphicsSettings;
    static constexpr int32_t kManagerTableIndex = 6;
    static constexpr int32_t kTierCount = 3;
    static const char* GetTypeString() { return "GraphicsSettings"; }

    // The key of GetBuiltinShaderSettings.
    enum BuiltinShaderType : int32_t
    {
        kDeferredShading = 0,
        kDeferredReflections = 1,
        kLegacyDeferredLighting = 2,
        kScreenSpaceShadows = 3,
        kDepthNormals = 4,
        kMotionVectors = 5,
        kLightHalo = 6,
        kLensFlare = 7,
    };

    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode);
    ~GraphicsSettings() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    // Every mode 1 and every tier {0, false}; shaders, lists and the sprite
    // material stay.
    void ResetToDefaults() override;

    // Any type outside 0..7 gives the deferred record.
    const BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t type) const;
    // tier 0, 1 or 2; others are clamped.
    const TierGraphicsSettings& GetTierSettings(int32_t tier) const;
    TierGraphicsSettings& GetTierSettings(int32_t tier);
    // The sprite material's instance identifier for selector 0, else 0.
    InstanceID GetSpritesDefaultMaterial(int32_t selector) const;
    void SetSpritesDefaultMaterial(InstanceID material) { m_SpritesDefaultMaterial.instanceID = material; }
    // Each live preloaded collection in order to the shader services' warm-up.
    void WarmUpPreloadedShaders() const;

    std::vector<StoredReference<GraphicsSettingsNames::ShaderReference>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    std::vector<StoredReference<GraphicsSettingsNames::ShaderVariantCollectionReference>>& GetPreloadedShaders()
    {
        return m_PreloadedShaders;
    }
    BuiltinShaderSettings& GetBuiltinShaderSettings(int32_t type);

    // Stored form (version 9): the eight built-in records in stored order,
    // "m_AlwaysIncludedShaders", "m_PreloadedShaders",
    // "m_SpritesDefaultMaterial", then the three tiers.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    std::vector<StoredReference<GraphicsSettingsNames::ShaderReference>> m_AlwaysIncludedShaders;
    std::vector<StoredReference<GraphicsSettingsNames::ShaderVariantCollectionReference>> m_PreloadedShaders;
    StoredReference<GraphicsSettingsNames::MaterialReference> m_SpritesDefaultMaterial;
    TierGraphicsSettings m_TierSettings[kTierCount];
};

template <class TransferFunction> void GraphicsSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(9);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_ScreenSpaceShadows, "m_ScreenSpaceShadows");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_DepthNormals, "m_DepthNormals");
    transfer.Transfer(m_MotionVectors, "m_MotionVectors");
    transfer.Transfer(m_LightHalo, "m_LightHalo");
    transfer.Transfer(m_LensFlare, "m_LensFlare");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    transfer.Transfer(m_TierSettings[0], "m_TierSettings_Tier1");
    transfer.Transfer(m_TierSettings[1], "m_TierSettings_Tier2");
    transfer.Transfer(m_TierSettings[2], "m_TierSettings_Tier3");
}

// The manager of slot 6, or null when the project has none.
GraphicsSettings* GetGraphicsSettings();
