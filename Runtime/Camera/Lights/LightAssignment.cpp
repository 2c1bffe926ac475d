/*
 * Sorts one renderer's per-object light list into a main light, pixel lights, vertex lights and a
 * spherical harmonics remainder, and packs the result into a shared byte buffer. The list is
 * walked once in descending importance, so each light falls to the best tier that still has room.
 * The light at a tier's edge gets a fade from its neighbours' importances, which avoids a jump
 * when lights swap places. Blocks hold pointers into the culled light set, so that set must stay
 * alive and unmoved while the buffer is read.
 */
#include "Runtime/Camera/Lights/LightAssignment.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Lights/LightProbeInterpolation.h"

namespace
{
// Shared by the render mode bias and TierFade, so a gap this wide between neighbours reads as a
// change of render mode rather than a gradual ranking.
constexpr float kImportanceBandWidth = 1000.0f;

// The fade between tiers at list position k: how far its importance sits
// between its neighbours'; none across an importance band.
bool TierFade(const PerObjectLightEntry* lights, int32_t count, int32_t k, float& fade)
{
    // Both neighbours are needed, so the first and last entries never fade; this also rejects the
    // -1 passed when no automatic light filled the limit.
    if (k <= 0 || k >= count - 1)
        return false;
    const float above = lights[k - 1].importance;
    const float below = lights[k + 1].importance;
    if (above - below >= kImportanceBandWidth)
        return false;
    // Importances 8, 5, 4 around k give (5 - 4) / 4.001, about 0.25. The 0.001 keeps the divisor
    // above zero when both neighbours are equal, and the fade is then 0.
    fade = std::clamp((lights[k].importance - below) / (above - below + 0.001f), 0.0f, 1.0f);
    return true;
}

} // namespace

// Gives 1 at the light and 1/26, about 0.04, at exactly its range, so the curve does not reach
// zero there.
Vector4f LightAttenuate4(const Vector4f& squaredDistances, const Vector4f& squaredRanges)
{
    return Vector4f(
        1.0f / (25.0f / squaredRanges.x * squaredDistances.x + 1.0f), 1.0f / (25.0f / squaredRanges.y * squaredDistances.y + 1.0f),
        1.0f / (25.0f / squaredRanges.z * squaredDistances.z + 1.0f), 1.0f / (25.0f / squaredRanges.w * squaredDistances.w + 1.0f));
}

float GetRenderModeImportanceBias(int32_t renderMode)
{
    if (renderMode == kLightRenderModeImportant)
        return kImportanceBandWidth;
    if (renderMode == kLightRenderModeNotImportant)
        return -kImportanceBandWidth;
    return 0.0f;
}

void AddLightToSH(const AABB& bounds, const CulledLight& light, SphericalHarmonicsL2& sh, float weight)
{
    const LightData& data = *light.light;
    if (light.type == kLightDirectional)
    {
        const Vector3f direction = -data.localToWorld.GetAxisZ();
        sh.AddDirectionalLight(direction, data.shColor.x * weight, data.shColor.y * weight, data.shColor.z * weight);
        return;
    }
    const Vector3f& m = bounds.m_Center;
    const Vector3f toLight = light.position - m;
    const float squaredLength = SqrMagnitude(toLight);
    // A light almost at the bounds' centre has no usable direction; the zero vector avoids
    // dividing by a length near zero.
    const Vector3f direction = squaredLength > 1e-5f ? toLight / std::sqrt(squaredLength) : Vector3f(0.0f, 0.0f, 0.0f);
    const float squaredRange = light.range * light.range;
    const float squaredExtent = SqrMagnitude(bounds.m_Extent);
    // The distance counts as at least the extent's length, so a light inside large bounds is not
    // added at full strength. Range 10, distance 5 and extent length 2 give 1 / (0.25 * 25 + 1),
    // about 0.14.
    float a = 1.0f / (25.0f / squaredRange * std::max(squaredLength, squaredExtent) + 1.0f);
    // A light smaller than the bounds reaches only part of them: range 1 against extent length 2
    // cuts the result to a quarter.
    if (squaredRange < squaredExtent)
        a *= squaredRange / squaredExtent;
    const float scale = a * weight;
    sh.AddDirectionalLight(direction, data.shColor.x * scale, data.shColor.y * scale, data.shColor.z * scale);
}

uint32_t BuildForwardLightBlock(dynamic_array<uint8_t>& buffer, const PerObjectLightEntry* lights, uint32_t lightCount,
                                const CulledLightSet& set, const RenderNode& node, bool excludeOffScreen,
                                const ForwardLightSettings& settings)
{
    const bool vertexLit = (settings.flags & kForwardLightsVertexLit) != 0;
    const bool lightmapped = (settings.flags & kForwardLightsLightmapped) != 0;
    // Declared at function scope because lights may point into it until the block is written.
    dynamic_array<PerObjectLightEntry> onScreen(MemLabel::TempAlloc);
    if (excludeOffScreen && !vertexLit)
    {
        for (uint32_t i = 0; i < lightCount; ++i)
            if (set.lights[size_t(lights[i].lightIndex)].offScreen == 0)
                onScreen.push_back(lights[i]);
        lights = onScreen.data();
        lightCount = uint32_t(onScreen.size());
    }
    const int32_t count = int32_t(lightCount);

    ForwardLightBlock block;
    block.sh.SetZero();
    dynamic_array<const CulledLight*> pixels(MemLabel::TempAlloc);
    dynamic_array<const CulledLight*> vertices(MemLabel::TempAlloc);
    auto lightAt = [&](int32_t i) -> const CulledLight& { return set.lights[size_t(lights[i].lightIndex)]; };

    if (vertexLit)
    {
        for (int32_t i = 0; i < std::min(count, kMaxVertexLitLights); ++i)
            vertices.push_back(&lightAt(i));
    }
    else
    {
        const uint32_t layerBit = 1u << (uint32_t(node.layer) & 31);
        if (set.hasMainLight != 0 && !set.lights.empty() && (set.lights[0].cullingMask & layerBit) != 0 && set.lights[0].hasCookie == 0)
            block.mainLight = &set.lights[0];
        if ((settings.flags & kForwardLightsAddLightProbes) == 0 && settings.probes != nullptr)
            block.sh = settings.probes->ambientSH;
        const bool noAuto = (settings.flags & kForwardLightsNoAutoPixelLights) != 0;
        const bool mainOnly = (settings.flags & kForwardLightsMainLightOnly) != 0;
        int32_t lastAuto = -1;
        if (!mainOnly)
        {
            for (int32_t i = 0; i < count; ++i)
            {
                const CulledLight& light = lightAt(i);
                // On a lightmapped renderer a light with bakeState 0 is neither skipped as light 0
                // nor promoted to main light; it competes for a pixel slot instead.
                const bool unbakedOnLightmap = lightmapped && light.bakeState == 0;
                if (lights[i].lightIndex == 0 && block.mainLight != nullptr && !unbakedOnLightmap)
                    continue;
                if (block.mainLight == nullptr && light.renderMode != kLightRenderModeNotImportant && light.type == kLightDirectional &&
                    !unbakedOnLightmap && light.hasCookie == 0)
                {
                    block.mainLight = &light;
                }
                else if ((light.renderMode == kLightRenderModeImportant && !noAuto) ||
                         (light.renderMode == kLightRenderModeAuto && !noAuto && int32_t(pixels.size()) < settings.pixelLightLimit))
                {
                    pixels.push_back(&light);
                    // Set only when an automatic light takes the final slot; with slots to spare
                    // nothing is about to be pushed out, so no fade is needed.
                    if (light.renderMode == kLightRenderModeAuto && int32_t(pixels.size()) == settings.pixelLightLimit)
                        lastAuto = i;
                }
                else if (!lightmapped)
                {
                    if (light.type == kLightDirectional || int32_t(vertices.size()) >= kMaxForwardVertexLights)
                        AddLightToSH(node.worldBounds, light, block.sh, 1.0f);
                    else
                        vertices.push_back(&light);
                }
            }
            int32_t verticesBefore = int32_t(vertices.size());
            bool dropped = false;
            float fade = 1.0f;
            if (TierFade(lights, count, lastAuto, fade))
            {
                block.pixelFade = fade;
                if (!lightmapped)
                {
                    // What the fading pixel light loses is made up in a lower tier: a directional
                    // one adds 1 - fade to the SH, another kind also becomes the first vertex
                    // light.
                    const CulledLight& light = lightAt(lastAuto);
                    if (light.type == kLightDirectional)
                    {
                        AddLightToSH(node.worldBounds, light, block.sh, 1.0f - fade);
                    }
                    else if (!pixels.empty())
                    {
                        // A full vertex list gives up its last light, so the count stays within
                        // kMaxForwardVertexLights.
                        dropped = vertices.size() == size_t(kMaxForwardVertexLights);
                        if (dropped)
                            vertices.pop_back();
                        // The null entry only makes room: copy_backward shifts the others up by
                        // one and slot 0 is then overwritten.
                        vertices.push_back(nullptr);
                        std::copy_backward(vertices.begin(), vertices.end() - 1, vertices.end());
                        vertices[0] = pixels.back();
                    }
                }
            }
            if (!vertices.empty())
            {
                // For a list of 2 pixel lights then 4 vertex lights the last index is 5; if the
                // last vertex light was dropped, the index is 4.
                const int32_t j = int32_t(pixels.size()) + verticesBefore - (dropped ? 2 : 1);
                float vertexFade = 1.0f;
                if (TierFade(lights, count, j, vertexFade))
                    block.vertexFade = vertexFade;
            }
        }

        // Runs after the loop because the probe lookup takes the final main light, and its
        // occlusion stays 1 otherwise. The probe is added to the SH, keeping the lights already
        // folded in.
        if ((settings.flags & kForwardLightsAddLightProbes) != 0 && settings.probes != nullptr &&
            ((node.data.flags & kRendererLightProbeMask) >> kRendererLightProbeShift) == 1)
        {
            const LightData* mainData = block.mainLight != nullptr ? block.mainLight->light : nullptr;
            SphericalHarmonicsL2 probe;
            block.mainLightOcclusion = GetNodeProbeSH(*settings.probes, node, mainData, probe);
            block.sh.Add(probe);
        }
    }

    block.pixelLightCount = int32_t(pixels.size());
    block.vertexLightCount = int32_t(vertices.size());
    // An offset is returned rather than a pointer because later appends may move the buffer's
    // storage.
    const uint32_t offset = uint32_t(buffer.size());
    const size_t pointers = pixels.size() + vertices.size();
    buffer.resize_initialized(buffer.size() + sizeof(ForwardLightBlock) + pointers * sizeof(const CulledLight*), 0);
    std::memcpy(buffer.data() + offset, &block, sizeof(block));
    // Pixel lights come first, directly behind the header, where GetLights reads them. The
    // header's size is a multiple of the pointer alignment, so no padding is needed.
    const CulledLight** out = reinterpret_cast<const CulledLight**>(buffer.data() + offset + sizeof(ForwardLightBlock));
    std::copy(pixels.begin(), pixels.end(), out);
    std::copy(vertices.begin(), vertices.end(), out + pixels.size());
    return offset;
}
