#pragma once

#include <cstdint>

#include "Runtime/Camera/GraphicsSettings.h"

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
