#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Material;
class ShaderPropertySheet;
class Texture2D;

using RenderSettingsBase = ObjectStandIns::LevelGameManager;

namespace RenderSettingsNames
{
struct MaterialReference
{
    static constexpr const char* kTypeName = "PPtr<Material>";
};
struct Texture2DReference
{
    static constexpr const char* kTypeName = "PPtr<Texture2D>";
};
struct CubemapReference
{
    static constexpr const char* kTypeName = "PPtr<Cubemap>";
};
struct LightReference
{
    static constexpr const char* kTypeName = "PPtr<Light>";
};
} // namespace RenderSettingsNames

// The stored form of an ambient probe: 27 floats "sh[ 0]" to "sh[26]".
struct StoredSphericalHarmonicsL2
{
    SphericalHarmonicsL2& probe;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static constexpr const char* kNames[27] = {"sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]",
                                                   "sh[ 7]", "sh[ 8]", "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]",
                                                   "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]", "sh[20]",
                                                   "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
        for (int index = 0; index < 27; ++index)
            transfer.Transfer(probe.m_Coefficients[index], kNames[index]);
    }
};

template <> struct SerializeTraits<StoredSphericalHarmonicsL2>
{
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 27 * 4;

    template <class TransferFunction> static void Transfer(StoredSphericalHarmonicsL2& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// A scene's fog, ambient light and probe, skybox, halo and flare strengths,
// spot cookie, default reflection and sun (class 104, manager slot 25).
// ApplyRenderSettings copies them into the shared pass context, the shared
// keywords and the device's built-in vectors, which the render jobs read; the
// render loops read the fields directly while the main thread waits for them.
// Its class hooks create and destroy the light list and the probe managers.
// Main thread.
class RenderSettings : public RenderSettingsBase
{
    KORVA_DECLARE_OBJECT_CLASS(RenderSettings, RenderSettingsBase)

public:
    static constexpr int32_t kClassID = ClassID::kRenderSettings;
    static constexpr int32_t kManagerTableIndex = 25;
    static constexpr int32_t kStoredVersion = 7;
    static const char* GetTypeString() { return "RenderSettings"; }

    enum AmbientMode : int32_t
    {
        kAmbientSkybox = 0,
        kAmbientTrilight = 1,
        kAmbientFlat = 3,
        kAmbientCustom = 4,
    };
    enum FogMode : int32_t
    {
        kFogLinear = 1,
        kFogExponential = 2,
        kFogExponentialSquared = 3,
    };

    RenderSettings(MemoryLabel label, ObjectCreationMode mode);
    ~RenderSettings() override;

    static void RegisterClass();
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void ResetToDefaults() override;
    void CheckConsistency() override;
    // Applies the settings when this is the active scene's manager and the
    // awake mode is the default one.
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    void ApplyRenderSettings();
    void UpdateAmbientProbe();
    void ApplyFog();
    void ApplyHaloTexture();
    void UpdateIndirectSpecularColor();
    // The render loop switches fog off around one pass and back afterwards.
    void SetUseFog(bool fog);
    bool GetUseFog() const { return m_Fog; }
    // The ambient built-in vectors; the forward loop calls it at its start.
    void SetupAmbient() const;

    // The sky colour (linear RGB in linear space), all four halved.
    ColorRGBAf GetLightmodelAmbient() const;
    const ColorRGBAf& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    Texture2D* GetSpotCookie() const;
    // m_Sun while it names a live or loadable object, else the light list's
    // main light; null when there is none.
    Object* GetSun() const;
    Material* GetSkyboxMaterial() const;
    const SphericalHarmonicsL2& GetFinalAmbientProbe() const { return m_FinalAmbientProbe; }
    const ColorRGBAf& GetIndirectSpecularColor() const { return m_IndirectSpecularColor; }

    // Stored form, version 7: the 26 fields in the order of Transfer.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Fields, public for the render loops, the probes and the tests. Colours
    // are stored in gamma space.
    ColorRGBAf m_AmbientSkyColor;
    ColorRGBAf m_AmbientEquatorColor;
    ColorRGBAf m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity = 1.0f;
    int32_t m_AmbientMode = 0;
    SphericalHarmonicsL2 m_FinalAmbientProbe;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    bool m_Fog = false;
    int32_t m_FogMode = 3;
    ColorRGBAf m_FogColor;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    float m_FogDensity = 0.01f;
    StoredReference<RenderSettingsNames::Texture2DReference> m_SpotCookie;
    StoredReference<RenderSettingsNames::Texture2DReference> m_HaloTexture;
    StoredReference<RenderSettingsNames::MaterialReference> m_SkyboxMaterial;
    float m_ReflectionIntensity = 1.0f;
    int32_t m_DefaultReflectionMode = 0;
    int32_t m_DefaultReflectionResolution = 128;
    int32_t m_ReflectionBounces = 1;
    StoredReference<RenderSettingsNames::CubemapReference> m_CustomReflection;
    StoredReference<RenderSettingsNames::CubemapReference> m_GeneratedSkyboxReflection;
    StoredReference<RenderSettingsNames::LightReference> m_Sun;
    ColorRGBAf m_IndirectSpecularColor;

private:
    // The light defaults of the shared pass context's sheet.
    static void ApplyLightProperties(ShaderPropertySheet& properties);
    // The older forms, at the end of a converting read.
    void UpgradeStoredForm(int32_t storedVersion, bool hasAmbientLight, const ColorRGBAf& ambientLight);
};

template <class TransferFunction> void RenderSettings::Transfer(TransferFunction& transfer)
{
    // The manager base stores no fields.
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_Fog, "m_Fog");
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection");
    StoredSphericalHarmonicsL2 probe{m_AmbientProbe};
    transfer.Transfer(probe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection");
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");
    if constexpr (requires { transfer.IsVersionAtMost(1); })
    {
        if (transfer.IsVersionAtMost(6))
        {
            ColorRGBAf ambientLight;
            bool hasAmbientLight = false;
            if (transfer.IsVersionAtMost(1))
                hasAmbientLight = transfer.TransferIfStored(ambientLight, "m_AmbientLight");
            int32_t storedVersion = 6;
            for (int32_t version : {1, 4, 5})
            {
                if (transfer.IsVersionAtMost(version))
                {
                    storedVersion = version;
                    break;
                }
            }
            UpgradeStoredForm(storedVersion, hasAmbientLight, ambientLight);
        }
    }
}

// The active scene's render settings (slot 25), or null.
RenderSettings* GetRenderSettings();
