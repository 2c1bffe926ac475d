#pragma once

#include <cstdint>

class Camera;
class LightData;
class Material;
class Matrix4x4f;
class RenderTexture;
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

// Resolves the light's cascade atlas into the camera's "Screenspace
// ShadowMap" and returns it; null, once logged, without the built-in shader.
// The shadow map goes back to the pool here unless the camera renders two
// eyes, so the caller must not release it again.
RenderTexture* CollectScreenSpaceShadows(Camera& camera, const LightData& light, RenderTexture* shadowMap, int32_t lightShadowType,
                                         int32_t shadowProjection, ShaderPassContext& passContext);
// The process-wide resolve material, null until the shader is available.
Material* GetScreenSpaceShadowMaterial();
