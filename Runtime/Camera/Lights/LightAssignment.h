#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Camera/Lights/PerObjectLights.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/LightAttenuation.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector4.h"

struct LightProbeContext;
struct RenderNode;

// One renderer's lights for its passes: the SH, the main light, then in the
// buffer after the header the pixel lights followed by the vertex lights (in
// vertex-lit mode up to 8 lights and no SH).
struct ForwardLightBlock
{
    SphericalHarmonicsL2 sh;
    const CulledLight* mainLight = nullptr;
    int32_t pixelLightCount = 0;
    int32_t vertexLightCount = 0;
    // The weight of the last automatic pixel light, and of the last vertex light.
    float pixelFade = 1.0f;
    float vertexFade = 1.0f;
    float mainLightOcclusion = 1.0f;

    const CulledLight* const* GetLights() const { return reinterpret_cast<const CulledLight* const*>(this + 1); }
};
static_assert(sizeof(ForwardLightBlock) % alignof(const CulledLight*) == 0);

enum ForwardLightSettingsFlags : uint8_t
{
    kForwardLightsLightmapped = 1,
    kForwardLightsVertexLit = 2,
    kForwardLightsAddLightProbes = 4,
    kForwardLightsNoAutoPixelLights = 8,
    kForwardLightsMainLightOnly = 16,
};

struct ForwardLightSettings
{
    uint8_t flags = 0;
    int32_t pixelLightLimit = 0;
    const LightProbeContext* probes = nullptr;
};

constexpr int32_t kMaxForwardVertexLights = 4;
constexpr int32_t kMaxVertexLitLights = 8;

// Per component: 1 / (25 / squared range x squared distance + 1).
Vector4f LightAttenuate4(const Vector4f& squaredDistances, const Vector4f& squaredRanges);
// 0 automatic, +1000 important, -1000 not important.
float GetRenderModeImportanceBias(int32_t renderMode);

// Appends the renderer's block to the buffer and returns its offset; the list
// is the node's per-object list (descending importance).
uint32_t BuildForwardLightBlock(dynamic_array<uint8_t>& buffer, const PerObjectLightEntry* lights, uint32_t count,
                                const CulledLightSet& set, const RenderNode& node, bool excludeOffScreen,
                                const ForwardLightSettings& settings);
// Inline: the forward draws look a block up for every pass.
inline const ForwardLightBlock& GetForwardLightBlock(const dynamic_array<uint8_t>& buffer, uint32_t offset)
{
    return *reinterpret_cast<const ForwardLightBlock*>(buffer.data() + offset);
}

// Folds the light into the SH as a directional light, weighted by its falloff
// at the renderer's bounds.
void AddLightToSH(const AABB& bounds, const CulledLight& light, SphericalHarmonicsL2& sh, float weight);
