/*
 * Declares the JSON writer for the graphics capabilities and holds the two member lists that drive
 * it. Code that expands a list passes in its own macros, and each list entry becomes one use of
 * them with the member's name, which serves both as the JSON key and as the field to read. The
 * lists are plain text until expanded, so the record's type and the array lengths need to be known
 * only where that happens.
 */
#pragma once

#include <string>

// A declaration is enough here because the record is taken by reference; the writer's source
// includes the full definition, and so must code that builds a record or reads its members.
struct GraphicsCaps;
// Taken by pointer because null is a valid choice: "formats", the three format maps and "targets"
// are then left out, and the rest of the output is the same.
class GLESTranslationTables;

// Every member of the capability record by its name, the OpenGL ES block and,
// when given, the device's format tables, as one JSON object with a stable
// member order (goldens compare it byte for byte).
std::string WriteCapsJson(const GraphicsCaps& caps, const GLESTranslationTables* tables);

// The record's members, in declaration order: S strings, V scalars, A arrays
// (name, length). A member added to the record is added here too.
// clang-format off
#define KORVA_GRAPHICS_CAPS_FIELDS(S, V, A) \
    S(rendererString) \
    S(vendorString) \
    S(driverVersionString) \
    S(fixedVersionString) \
    S(driverLibraryString) \
    V(shaderCaps) \
    V(activeTier) \
    V(defaultVertexChannels) \
    V(videoMemoryMB) \
    V(usesOpenGLConventions) \
    V(usesReversedZBuffer) \
    V(maxAnisoLevel) \
    V(maxTexUnits) \
    V(maxTexImageUnits) \
    V(maxTextureSize) \
    V(maxCubeMapSize) \
    V(maxRenderTextureSize) \
    V(maxTextureArraySlices) \
    V(maxMRTs) \
    V(hasDeferredShadingHDR) \
    V(maxRandomWriteTargets) \
    V(hasAnisoFilter) \
    V(hasMipLevelBias) \
    V(hasMipMaxLevel) \
    V(hasStereoscopic3D) \
    V(hasMultiSample) \
    V(hasMultiSampleAutoResolve) \
    V(usesBackBufferMultiSample) \
    V(hasMultiSampleResolveOnSwitch) \
    V(hasStoreAndResolve) \
    V(hasSeparateAlphaBlend) \
    V(hasIndependentMRTBlend) \
    V(hasBlendSubtract) \
    V(hasBlendMinMax) \
    V(hasBlendLogicOps) \
    V(hasBlendAdvanced) \
    V(hasBlendAdvancedCoherent) \
    V(hasTimerQuery) \
    V(hasAutoMipMapGeneration) \
    V(hasHalfFloatLinearFilter) \
    V(hasFloatLinearFilter) \
    V(hasDepthTextureLinearFilter) \
    V(usesRGBAPointShadowMaps) \
    V(hasNativeQuads) \
    V(has3DTextures) \
    V(has2DArrayTextures) \
    V(hasCubeArrayTextures) \
    V(npotTextureSupport) \
    V(npotRenderTextureSupport) \
    V(npotRestrictedFormatCheck) \
    V(hasSRGBReadWrite) \
    V(hasComputeShaders) \
    V(hasInstancing) \
    V(clearHonoursViewport) \
    V(hasRenderToCubemap) \
    V(hasRenderTo3DTexture) \
    V(hasShadowComparisonSampling) \
    V(hasNativeDepthTexture) \
    V(hasStencilInDepthTexture) \
    V(hasNativeShadowMap) \
    V(hasTiledGPU) \
    V(hasHiddenSurfaceRemoval) \
    V(hasDesktopLevel) \
    V(hasGPUSkinning) \
    V(hasHalfFloatVertexFormat) \
    V(meshColorFlag) \
    V(hasPrePassRenderLoop) \
    V(hasDeferredShading) \
    V(hasSparseTextures) \
    V(copyTextureSupport) \
    V(usesLimitedShadows) \
    A(supportsTextureFormat, kTextureFormatCount) \
    A(supportsRenderTextureFormat, kRenderTextureFormatCount) \
    A(supportsRandomWriteRenderTextureFormat, kRenderTextureFormatCount) \
    A(msaaSampleMasks, kRenderTextureFormatCount) \
    A(msaaSampleMasksSRGB, kRenderTextureFormatCount) \
    A(msaaSampleMasksDepth, kDepthBufferFormatCount)

// Kept apart from the list above because these members are read through caps.gles and written by
// an inner object: V(apiLevel) becomes gles.Value("apiLevel", caps.gles.apiLevel). There is no S
// parameter, so a string member would need one added here and at the expansion.
// supportedProgramTypes is written at its full length, whatever supportedProgramTypeCount holds.
// Each line but the last must end in a backslash, and a // comment inside would swallow the
// entries after it, since lines are joined before comments are removed. A new entry moves the
// later keys down, which changes the goldens.
#define KORVA_GRAPHICS_CAPS_GLES_FIELDS(V, A) \
    V(apiLevel) \
    V(forceClamped) \
    V(maxVertexAttributes) \
    V(maxSamples) \
    V(hasVertexTextures) \
    V(maxUniformBufferBindings) \
    V(maxTransformFeedbackBuffers) \
    V(maxShaderStorageBufferBindings) \
    V(maxAtomicCounterBufferBindings) \
    V(maxUniformBlockSize) \
    V(maxVertexUniformComponents) \
    V(glesVersion) \
    A(supportedProgramTypes, kMaxSupportedProgramTypes) \
    V(supportedProgramTypeCount) \
    V(defaultFramebufferFormat) \
    V(copyBufferMode) \
    V(isPowerVR) \
    V(isMali) \
    V(isAdreno) \
    V(isTegra) \
    V(isIntel) \
    V(isNVIDIA) \
    V(isAMD) \
    V(isVivante) \
    V(hasKnownDriverQuirk) \
    V(isAdrenoQuirk) \
    V(isPowerVROrMali) \
    V(hasTextureSRGBDecode) \
    V(hasDebugLabels) \
    V(hasGeometryShaders) \
    V(hasTessellationShaders) \
    V(hasUniformBuffers) \
    V(hasFramebufferBlit) \
    V(hasMultisampleBlit) \
    V(hasMultisampleBlitScaled) \
    V(hasInvalidateFramebuffer) \
    V(hasDrawBuffers) \
    V(hasDepth24) \
    V(textureSwizzleMode) \
    V(hasTextureMaxLevel) \
    V(hasCopyImage) \
    V(forceDesktopContext) \
    V(hasSamplerObjects) \
    V(hasMapBuffer) \
    V(hasMapBufferRange) \
    V(hasCopyBuffer) \
    V(hasDrawIndirect) \
    V(hasDrawBaseVertex) \
    V(hasPackedDepthStencil) \
    V(hasHighpFragment) \
    V(hasShaderTextureLOD) \
    V(hasDisjointTimerQuery) \
    V(hasInternalFormatQuery) \
    V(hasNVNonLinearDepth) \
    V(hasNVCoverageSample) \
    V(framebufferReadTarget) \
    V(majorVersion) \
    V(minorVersion) \
    V(hasDebugOutput) \
    V(hasSRGBWriteControl) \
    V(isNotDesktop) \
    V(isNonES) \
    V(isDesktopCopy) \
    V(isNonES2) \
    V(isES2) \
    V(isES) \
    V(isDesktopOrES3) \
    V(hasTextureMaxLevelViaBaseLevel) \
    V(hasTextureStorage) \
    V(hasES2TextureStorage) \
    V(hasSeamlessCubeMap) \
    V(hasRenderToMipLevels) \
    V(isAdrenoES2DepthCube) \
    V(hasSeparateReadDraw) \
    V(needsDrawBufferNone) \
    V(hasReadFormatQuery) \
    V(framebufferAttachmentTarget) \
    V(hasClearDepthFloat) \
    V(hasShadowSamplers) \
    V(hasVertexArrayObject) \
    V(hasES3Compatibility) \
    V(hasES31Compatibility) \
    V(hasFenceSync) \
    V(isVivanteDXT) \
    V(hasBufferOwnTargets) \
    V(hasPolygonMode) \
    V(maxRenderbufferSize)
// clang-format on
