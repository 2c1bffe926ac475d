/*
 * Fills the engine's graphics capability record for a Metal device. Most values are fixed; the
 * device itself is asked for its name, two feature sets and its sample counts. The format tables
 * are written in ranges, and one sample-count mask is shared by the colour, sRGB and depth tables.
 */
#include "Runtime/GfxDevice/metal/MetalCaps.h"

#include "Platform/Metal/MetalDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Feature sets: 1 is GPU family 2 version 1 (ASTC), 4 family 3 version 1
// (store and resolve).
constexpr uint32_t kAstcFeatureSet = 1;
constexpr uint32_t kStoreAndResolveFeatureSet = 4;
} // namespace

uint32_t MetalSampleCountMask(const MTLDevice& device)
{
    uint32_t mask = 0;
    // The bit index is the sample count itself, so a device with 2 and 4 but not 8 gives 4 + 16 =
    // 20. The selector is tested first, so the count query is sent just to devices that implement
    // it.
    for (uint32_t count : {2u, 4u, 8u})
        if (!device.respondsToSelector("supportsTextureSampleCount:") || device.supportsTextureSampleCount(count))
            mask |= 1u << count;
    return mask;
}

void InitializeMetalCaps(GraphicsCaps& caps, const MTLDevice& device, int32_t graphicsMemoryMB)
{
    PrintConsole("Initializing Metal device caps: %s\n", device.name().c_str());
    caps.rendererString = device.name().c_str();
    caps.vendorString = "Apple";
    caps.driverLibraryString = "Metal";
    caps.driverVersionString = "Metal";
    caps.fixedVersionString = "Metal";
    caps.shaderCaps = 40;
    caps.activeTier = 1;
    caps.defaultVertexChannels = 134;
    caps.videoMemoryMB = static_cast<float>(graphicsMemoryMB);
    caps.usesReversedZBuffer = true;
    caps.maxAnisoLevel = 16;
    caps.maxTexUnits = 16;
    caps.maxTexImageUnits = 16;
    caps.maxTextureSize = 4096;
    caps.maxCubeMapSize = 4096;
    caps.maxRenderTextureSize = 4096;
    caps.maxTextureArraySlices = 2048;
    caps.maxMRTs = 4;
    caps.maxRandomWriteTargets = 8;
    caps.hasAnisoFilter = true;
    caps.hasMipLevelBias = true;
    caps.hasMipMaxLevel = true;
    caps.hasAutoMipMapGeneration = true;
    caps.hasSeparateAlphaBlend = true;
    caps.hasIndependentMRTBlend = true;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = true;
    caps.hasMultiSample = true;
    caps.hasMultiSampleResolveOnSwitch = true;
    caps.hasStoreAndResolve = device.supportsFeatureSet(kStoreAndResolveFeatureSet);
    caps.npotTextureSupport = 2;
    caps.npotRenderTextureSupport = 2;
    caps.has3DTextures = true;
    caps.has2DArrayTextures = true;
    caps.hasRenderTo3DTexture = true;
    caps.hasInstancing = true;
    caps.hasSRGBReadWrite = true;
    caps.hasStencilInDepthTexture = true;
    caps.hasNativeDepthTexture = true;
    caps.hasHalfFloatVertexFormat = true;
    caps.hasTiledGPU = true;
    caps.hasHiddenSurfaceRemoval = true;
    caps.hasGPUSkinning = false;
    caps.hasTimerQuery = false;
    caps.hasDesktopLevel = false;
    caps.usesLimitedShadows = false;
    caps.clearHonoursViewport = false;

    // Both ends are inclusive. The ranges below leave gaps, such as 10 to 12 and 22 to 29, whose
    // entries keep the value they had before the call.
    auto setTextureFormats = [&caps](int32_t first, int32_t last, bool value)
    {
        for (int32_t format = first; format <= last; ++format)
            caps.supportsTextureFormat[format] = value;
    };
    setTextureFormats(1, 8, true);
    setTextureFormats(9, 9, false);
    setTextureFormats(13, 21, true);
    setTextureFormats(30, 33, true);
    setTextureFormats(41, 47, true);
    // The twelve ASTC entries are written either way, so a device without the feature set gets an
    // explicit false.
    setTextureFormats(48, 59, device.supportsFeatureSet(kAstcFeatureSet));
    // This list only switches formats on. Those left out, such as 7, 9 and 10, are not reset to
    // false.
    for (int32_t format : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22})
        caps.supportsRenderTextureFormat[format] = true;

    // The mask does not depend on the format, so the device is queried once and the result copied
    // to each entry.
    const uint32_t mask = MetalSampleCountMask(device);
    for (int32_t i = 0; i < kRenderTextureFormatCount; ++i)
    {
        caps.msaaSampleMasks[i] = mask;
        caps.msaaSampleMasksSRGB[i] = mask;
    }
    for (uint32_t& entry : caps.msaaSampleMasksDepth)
        entry = mask;
}
