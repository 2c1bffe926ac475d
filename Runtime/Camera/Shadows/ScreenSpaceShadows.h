#pragma once

#include <cstdint>

class Matrix4x4f;
struct ShaderPassContext;

// The choices of the screen-space shadow resolve: the cascade atlas drawn
// once per camera into a screen-sized mask that the lit passes sample.

// Soft (5 x 5) filtering: soft light shadows, a quality level with soft
// shadows and a shadow distance, a device above the lowest OpenGL ES level
// with shader level 30.
bool UseSoftScreenSpaceShadows(int32_t lightShadowType, int32_t qualityShadows, float shadowDistance, bool lowestGLES, int32_t shaderLevel);

// A custom perspective projection (bottom row not (0, 0, 0, 1)) makes the
// shader reconstruct positions through the inverse projection.
bool ForcesInverseProjection(bool implicitProjection, const Matrix4x4f& projection);

// The "ShadowmapFilter" values to look for, best first; null for subshader 0.
struct ScreenSpaceShadowVariant
{
    const char* preferred;
    const char* fallback;
};
ScreenSpaceShadowVariant ChooseScreenSpaceShadowVariant(bool soft, bool forcedInverseProjection);

// The keywords of the resolve pass, and those the lit passes read after it.
void SetScreenSpaceResolveKeywords(ShaderPassContext& context, bool castsShadows, int32_t shadowProjection);
void SetScreenSpaceResultKeywords(ShaderPassContext& context, bool softLight, bool castsShadows, int32_t shadowProjection);
