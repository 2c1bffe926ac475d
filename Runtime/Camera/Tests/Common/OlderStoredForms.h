#pragma once

#include <cstdint>

#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Curves/Color.h"

// Stored forms of older data, written by the tests and the fuzz seed writers
// under the current class names.

// Graphics settings stored before the light halo and lens flare records.
struct GraphicsSettingsWithoutLastTwo
{
    static const char* GetTypeString() { return "GraphicsSettings"; }
    BuiltinShaderSettings records[6];
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        const char* names[] = {"m_Deferred",       "m_DeferredReflections", "m_ScreenSpaceShadows",
                               "m_LegacyDeferred", "m_DepthNormals",        "m_MotionVectors"};
        for (int i = 0; i < 6; ++i)
            transfer.Transfer(records[i], names[i]);
    }
};

// A camera of data that still named the orthographic flag "is ortho graphic".
struct CameraWithOldFieldName
{
    static const char* GetTypeString() { return "Camera"; }
    uint8_t m_Enabled = 1;
    uint32_t m_ClearFlags = 3;
    bool orthographic = true;
    float orthographicSize = 2.5f;
    float depth = -1.0f;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(m_ClearFlags, "m_ClearFlags");
        transfer.Transfer(orthographic, "is ortho graphic");
        transfer.Align();
        transfer.Transfer(orthographicSize, "orthographic size");
        transfer.Transfer(depth, "m_Depth");
    }
};

// Render settings of an older version with the ambient fields the upgrades
// read, or (halfFields) the current version with only its first 13 fields.
// ambientLightName stores the version-1 ambient colour under "m_AmbientLight"
// or its older name "m_Ambient".
struct OlderRenderSettings
{
    static const char* GetTypeString() { return "RenderSettings"; }
    int32_t version = 6;
    bool halfFields = false;
    const char* ambientLightName = nullptr;
    ColorRGBAf ambientLight;
    ColorRGBAf sky = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);
    ColorRGBAf equator = ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f);
    ColorRGBAf ground = ColorRGBAf(0.05f, 0.1f, 0.15f, 1.0f);
    float intensity = 0.5f;
    const char* intensityName = "m_AmbientIntensity";
    int32_t mode = 1;
    float reflectionIntensity = 0.5f;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        if (halfFields)
        {
            bool fog = true;
            ColorRGBAf fogColor(0.25f, 0.5f, 0.75f, 1.0f);
            int32_t fogMode = 1;
            float values[3] = {0.02f, 5.0f, 50.0f};
            transfer.Transfer(fog, "m_Fog");
            transfer.Align();
            transfer.Transfer(fogColor, "m_FogColor");
            transfer.Transfer(fogMode, "m_FogMode");
            transfer.Transfer(values[0], "m_FogDensity");
            transfer.Transfer(values[1], "m_LinearFogStart");
            transfer.Transfer(values[2], "m_LinearFogEnd");
        }
        if (ambientLightName != nullptr)
            transfer.Transfer(ambientLight, ambientLightName);
        transfer.Transfer(sky, "m_AmbientSkyColor");
        transfer.Transfer(equator, "m_AmbientEquatorColor");
        transfer.Transfer(ground, "m_AmbientGroundColor");
        transfer.Transfer(intensity, intensityName);
        transfer.Transfer(mode, "m_AmbientMode");
        if (!halfFields)
            transfer.Transfer(reflectionIntensity, "m_ReflectionIntensity");
    }
};

// The five older forms the fuzz seeds cover: versions 1 (with "m_Ambient"),
// 4, 5 and 6, and version 7 missing half its fields.
inline OlderRenderSettings OlderRenderSettingsForm(int32_t form)
{
    OlderRenderSettings old;
    const int32_t versions[5] = {1, 4, 5, 6, 7};
    old.version = versions[form < 0 || form > 4 ? 4 : form];
    old.halfFields = old.version == 7;
    if (old.version == 1)
    {
        old.ambientLightName = "m_Ambient";
        old.ambientLight = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    }
    if (old.version == 4)
        old.mode = 3;
    return old;
}
