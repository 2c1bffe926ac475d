#include "Runtime/Camera/RenderLoops/DeferredShading.h"

#include <algorithm>

#include "Runtime/Camera/Lights/CulledLights.h"

void BuildLayerStencilTable(LayerStencilTable& table, int32_t mask)
{
    std::fill(std::begin(table.bits), std::end(table.bits), -1);
    table.excludedMask = mask;
    table.excludedCount = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        if ((uint32_t(mask) & (1u << layer)) == 0)
            continue;
        if (table.excludedCount < kLayerStencilBitCount)
            table.bits[layer] = kLayerStencilBitCount - 1 - table.excludedCount;
        ++table.excludedCount;
    }
}

int32_t ExcludedLayerMask(const CulledLightSet& lights)
{
    if (lights.lights.empty())
        return 0;
    uint32_t common = ~0u;
    for (const CulledLight& light : lights.lights)
    {
        if (light.cullingMask != 0)
            common &= light.cullingMask;
    }
    return int32_t(~common);
}

uint32_t ExcludedLayerStencilBits(const LayerStencilTable& table, uint32_t cullingMask)
{
    if (cullingMask == ~0u)
        return 0;
    uint32_t bits = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        if ((cullingMask & (1u << layer)) == 0 && table.bits[layer] >= 0)
            bits |= 1u << table.bits[layer];
    }
    return bits;
}
