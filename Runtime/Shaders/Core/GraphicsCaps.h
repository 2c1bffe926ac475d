#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Strings/EngineString.h"

constexpr int32_t kTextureFormatCount = 62;
constexpr int32_t kRenderTextureFormatCount = 23;
constexpr int32_t kDepthBufferFormatCount = 3;
constexpr int32_t kMaxSupportedProgramTypes = 10;

// The OpenGL ES back end's own part of the record; only that back end reads it.
// All zero until the back end fills it.
struct GraphicsCapsGLES
{
    int32_t apiLevel = 0;
    bool forceClamped = false;
    int32_t maxVertexAttributes = 0;
    int32_t maxSamples = 0;
    int32_t hasVertexTextures = 0;
    int32_t maxUniformBufferBindings = 0;
    int32_t maxTransformFeedbackBuffers = 0;
    int32_t maxShaderStorageBufferBindings = 0;
    int32_t maxAtomicCounterBufferBindings = 0;
    int32_t maxUniformBlockSize = 0;
    int32_t maxVertexUniformComponents = 0;
    int32_t glesVersion = 0;
    int32_t supportedProgramTypes[kMaxSupportedProgramTypes] = {};
    int32_t supportedProgramTypeCount = 0;
    int32_t defaultFramebufferFormat = 0;
    int32_t copyBufferMode = 0;

    // Vendors. The platform's GPUs are all one family, so isPowerVR stays true
    // on every driver, the software one included.
    bool isPowerVR = true;
    bool isMali = false;
    bool isAdreno = false;
    bool isTegra = false;
    bool isIntel = false;
    bool isNVIDIA = false;
    bool isAMD = false;
    bool isVivante = false;
    bool hasKnownDriverQuirk = false;
    bool isAdrenoQuirk = false;
    bool isPowerVROrMali = false;

    // Extensions, or the API levels that include them.
    bool hasTextureSRGBDecode = false;
    bool hasDebugLabels = false;
    bool hasGeometryShaders = false;
    bool hasTessellationShaders = false;
    bool hasUniformBuffers = false;
    bool hasFramebufferBlit = false;
    bool hasMultisampleBlit = false;
    bool hasMultisampleBlitScaled = false;
    bool hasInvalidateFramebuffer = false;
    bool hasDrawBuffers = false;
    bool hasDepth24 = false;
    int32_t textureSwizzleMode = 0;
    bool hasTextureMaxLevel = false;
    bool hasCopyImage = false;
    bool forceDesktopContext = false;
    bool hasSamplerObjects = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasCopyBuffer = false;
    bool hasDrawIndirect = false;
    bool hasDrawBaseVertex = false;
    bool hasPackedDepthStencil = false;
    bool hasHighpFragment = false;
    bool hasShaderTextureLOD = false;
    bool hasDisjointTimerQuery = false;
    bool hasInternalFormatQuery = false;
    bool hasNVNonLinearDepth = false;
    bool hasNVCoverageSample = false;
    int32_t framebufferReadTarget = 0;

    int32_t majorVersion = 0;
    int32_t minorVersion = 0;

    // The back end's rows that have no member above, named after the row.
    bool hasDebugOutput = false;
    bool hasSRGBWriteControl = false;
    bool isNotDesktop = false;
    bool isNonES = false;
    bool isDesktopCopy = false;
    bool isNonES2 = false;
    bool isES2 = false;
    bool isES = false;
    bool isDesktopOrES3 = false;
    bool hasTextureMaxLevelViaBaseLevel = false;
    bool hasTextureStorage = false;
    bool hasES2TextureStorage = false;
    bool hasSeamlessCubeMap = false;
    bool hasRenderToMipLevels = false;
    bool isAdrenoES2DepthCube = false;
    bool hasSeparateReadDraw = false;
    bool needsDrawBufferNone = false;
    bool hasReadFormatQuery = false;
    int32_t framebufferAttachmentTarget = 0;
    bool hasClearDepthFloat = false;
    bool hasShadowSamplers = false;
    bool hasVertexArrayObject = false;
    bool hasES3Compatibility = false;
    bool hasES31Compatibility = false;
    bool hasFenceSync = false;
    bool isVivanteDXT = false;
    bool hasBufferOwnTargets = false;
    bool hasPolygonMode = false;
    int32_t maxRenderbufferSize = 0;
};

// What the graphics device reports about itself: identification, limits,
// conventions, feature flags and per-format tables. The back end fills it at
// device creation over the defaults below; everything else reads it without
// locks, as nothing changes it while rendering runs. Main thread writes.
struct GraphicsCaps
{
    GraphicsCaps();

    // Empty when the device can run the player, else why not. `renderer` is
    // the created device's type (4 without a rendering API).
    EngineString CheckLinearRenderingSupport(int32_t renderer) const;
    // The derived rendering-path flags, then the caps-changed listeners.
    void UpdateInstancingSupport(uint32_t physicalMemoryMB);
    void UpdateInstancingSupport();
    // Empties the five identification strings and frees their storage.
    void ReleaseStrings();

    EngineString rendererString;
    EngineString vendorString;
    EngineString driverVersionString;
    EngineString fixedVersionString;
    EngineString driverLibraryString;

    int32_t shaderCaps = 20;
    int32_t activeTier = 2;
    uint32_t defaultVertexChannels = 4;
    // Vertex colours go to the device in the other byte order (no OpenGL ES
    // device does); text meshes record it in their flag bit 4.
    bool vertexColorsSwizzled = false;
    float videoMemoryMB = 16.0f;
    bool usesOpenGLConventions = false;
    bool usesReversedZBuffer = false;
    int32_t maxAnisoLevel = 1;
    int32_t maxTexUnits = 4;
    int32_t maxTexImageUnits = 8;
    int32_t maxTextureSize = 256;
    int32_t maxCubeMapSize = 64;
    int32_t maxRenderTextureSize = 128;
    int32_t maxTextureArraySlices = 1;
    int32_t maxMRTs = 1;
    bool hasDeferredShadingHDR = false;
    int32_t maxRandomWriteTargets = 0;

    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasMipMaxLevel = false;
    bool hasStereoscopic3D = false;
    bool hasMultiSample = false;
    bool hasMultiSampleAutoResolve = false;
    bool usesBackBufferMultiSample = false;
    bool hasMultiSampleResolveOnSwitch = false;
    bool hasStoreAndResolve = false;
    bool hasSeparateAlphaBlend = false;
    bool hasIndependentMRTBlend = false;
    bool hasBlendSubtract = false;
    bool hasBlendMinMax = false;
    bool hasBlendLogicOps = false;
    bool hasBlendAdvanced = false;
    bool hasBlendAdvancedCoherent = false;
    bool hasTimerQuery = false;
    bool hasAutoMipMapGeneration = false;
    bool hasHalfFloatLinearFilter = true;
    bool hasFloatLinearFilter = true;
    bool hasDepthTextureLinearFilter = true;
    bool usesRGBAPointShadowMaps = false;
    bool hasNativeQuads = false;
    bool has3DTextures = false;
    bool has2DArrayTextures = false;
    bool hasCubeArrayTextures = false;
    int32_t npotTextureSupport = 0;
    int32_t npotRenderTextureSupport = 0;
    bool npotRestrictedFormatCheck = false;
    bool hasSRGBReadWrite = false;
    bool hasComputeShaders = false;
    bool hasInstancing = false;
    bool clearHonoursViewport = true;
    bool hasRenderToCubemap = true;
    bool hasRenderTo3DTexture = false;
    bool hasShadowComparisonSampling = true;
    bool hasNativeDepthTexture = false;
    bool hasStencilInDepthTexture = false;
    bool hasNativeShadowMap = true;
    bool hasTiledGPU = false;
    bool hasHiddenSurfaceRemoval = false;
    bool hasDesktopLevel = true;
    bool hasGPUSkinning = false;
    bool hasHalfFloatVertexFormat = false;
    bool meshColorFlag = false;
    bool hasPrePassRenderLoop = false;
    bool hasDeferredShading = false;
    // Forward objects' depth drawn into a deferred loop's depth buffer needs a
    // global depth bias; neither back end asks for it.
    bool needsDepthPassGlobalBias = false;
    int32_t hasSparseTextures = 0;
    int32_t copyTextureSupport = 0;
    bool usesLimitedShadows = false;
    // Render textures: mip maps at all and on volumes, their depth sampled as
    // a texture, and drawing into them without the vertical flip.
    bool hasRenderTextureMipMaps = true;
    bool hasVolumeRenderTextureMipMaps = true;
    bool hasRenderTextureDepthSampling = true;
    bool usesNoRenderTextureFlip = false;

    bool supportsTextureFormat[kTextureFormatCount] = {};
    bool supportsRenderTextureFormat[kRenderTextureFormatCount] = {};
    bool supportsRandomWriteRenderTextureFormat[kRenderTextureFormatCount] = {};
    uint32_t msaaSampleMasks[kRenderTextureFormatCount] = {};
    uint32_t msaaSampleMasksSRGB[kRenderTextureFormatCount] = {};
    uint32_t msaaSampleMasksDepth[kDepthBufferFormatCount] = {};

    GraphicsCapsGLES gles;
};

// The record lives on the heap behind this holder, created by the engine's
// init/clean-up registry and destroyed by it. The names only identify it.
struct GraphicsCapsHolder
{
    static constexpr int32_t kNameSize = 32;

    GraphicsCaps* record = nullptr;
    MemoryLabel label = MemLabel::GfxDevice;
    uint64_t alignment = 16;
    char firstName[kNameSize] = {};
    char secondName[kNameSize] = {};

    // Copies the names (31 characters at most), creates the record now with
    // mode 0, and registers CreateIfMissing (mode 1 only) and Destroy.
    static void Initialize(GraphicsCapsHolder& holder, const char* firstName, const char* secondName, int32_t mode, int32_t order);
    static void Create(GraphicsCapsHolder& holder);
    static void CreateIfMissing(GraphicsCapsHolder& holder);
    static void Destroy(GraphicsCapsHolder& holder);
};

// The one record: null before the registry's InitializeAll and after its
// CleanupAll. Readers take fields directly.
GraphicsCaps* GetGraphicsCaps();
// The one holder, for tests that drive its life.
GraphicsCapsHolder& GetGraphicsCapsHolder();
// Releases the record's identification strings (the device's destruction).
void ReleaseGraphicsCapsStrings();
