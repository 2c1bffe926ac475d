#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/Object.h"

struct CulledLightSet;

// Descriptor codes of the device states the deferred passes set.
namespace DeferredStateCodes
{
constexpr uint8_t kBlendZero = 0;
constexpr uint8_t kBlendOne = 1;
constexpr uint8_t kColorMaskAll = 15;
constexpr int32_t kCullOff = 0;
constexpr int32_t kCullFront = 1;
constexpr int32_t kCullBack = 2;
constexpr uint8_t kCompareEqual = 3;
constexpr uint8_t kCompareLessEqual = 4;
constexpr uint8_t kCompareGreater = 5;
constexpr uint8_t kCompareNotEqual = 6;
constexpr uint8_t kCompareAlways = 8;
constexpr uint8_t kStencilKeep = 0;
constexpr uint8_t kStencilZero = 1;
constexpr uint8_t kStencilInvert = 5;
constexpr uint8_t kStencilReplace = 2;
// Clear flags, the camera's clear of nothing, texture formats.
constexpr uint32_t kClearColor = 1;
constexpr uint32_t kClearAll = 7;
constexpr uint32_t kClearStencil = 4;
constexpr int32_t kCameraClearNothing = 4;
constexpr int32_t kColorFormatDefault = 0;
constexpr int32_t kColorFormatDepth = 1;
constexpr int32_t kDefaultDepthFormat = 2;
// The camera's command-buffer events around the deferred passes.
constexpr int32_t kCameraEventBeforeBase = 4;
constexpr int32_t kCameraEventAfterBase = 5;
constexpr int32_t kCameraEventBeforeLighting = 6;
constexpr int32_t kCameraEventAfterLighting = 7;
constexpr int32_t kCameraEventBeforeFinal = 8;
constexpr int32_t kCameraEventAfterFinal = 9;
// The receivers' bounds grow by it on every side before shadows fit them.
constexpr float kReceiverBoundsMargin = 0.01f;
} // namespace DeferredStateCodes

// The stencil byte of the deferred paths, written by the base passes and read
// by the reflection and lighting passes.
enum DeferredStencilBits : uint32_t
{
    // Some deferred object covers the pixel.
    kStencilNonBackground = 0x80,
    // Neither lightmapped nor probe-lit: lights of mixed bake state light it.
    kStencilNotBaked = 0x40,
    // Beyond the shadow distance.
    kStencilBeyondShadows = 0x20,
    // The volume passes' scratch bit; the base passes never write it.
    kStencilVolumeScratch = 0x10,
    // One bit per excluded layer, at most one a pixel.
    kStencilLayerMask = 0x0F,
};
// Every bit but the volume passes' scratch bit.
constexpr uint32_t kBasePassStencilWriteMask = 0xEF;
constexpr int32_t kLayerStencilBitCount = 4;

// The stencil bit of each layer that some light excludes: only four bits
// exist, so layers past the first four excluded ones keep -1 and every light
// lights them.
struct LayerStencilTable
{
    int32_t excludedMask = 0;
    int32_t bits[32];
    int32_t excludedCount = 0;
};

// All entries -1; the first four layers of the mask, from layer 0 up, get
// bits 3, 2, 1 and 0.
void BuildLayerStencilTable(LayerStencilTable& table, int32_t mask);
// The layers some light excludes: not the AND of the non-zero culling masks
// of the camera's lights; 0 without lights.
int32_t ExcludedLayerMask(const CulledLightSet& lights);
// The stencil bits of the layers missing from a light's culling mask that
// have one; 0 for a light of every layer.
uint32_t ExcludedLayerStencilBits(const LayerStencilTable& table, uint32_t cullingMask);

// ---- What both deferred loops share -----------------------------------------------------

class BatchRenderer;
class Camera;
class GfxDevice;
class Material;
class RenderLoopContext;
class RenderTexture;
class SharedLightmapSettingsData;
class SharedMaterialData;
class Shader;
struct CullResults;
struct LightProbeContext;
struct RenderNode;
struct SHConstantsCache;
struct AABB;
struct MinMaxAABB;
struct RenderObjectEntry;
struct RenderSurfaceBase;
struct ShaderPassContext;
namespace Quenlar
{
class SubShader;
}

// Temporary texture slots of the deferred paths' textures.
constexpr int32_t kDeferredDepthSlot = 5;
constexpr int32_t kGBufferFirstSlot = 10;
constexpr int32_t kDeferredReflectionsSlot = 14;
// The deferred shading material's passes: lights, final.
constexpr int32_t kDeferredShadingPassCount = 2;

// The camera target's colour and depth surfaces, the back buffer's without one.
void CameraTargetSurfaces(Camera& camera, RenderSurfaceBase*& color, RenderSurfaceBase*& depth);
// A pooled texture named and created; null when the pool has none.
RenderTexture* MakePooledTexture(int32_t width, int32_t height, int32_t depthFormat, int32_t colorFormat, int32_t antiAliasing,
                                 const char* name, bool pointFilter, int32_t colorSpaceMode = 1);
// The texture's colour surface (none for null) over the depth surface.
void BindOverDepth(RenderTexture* texture, RenderSurfaceBase* depth, uint32_t flags);
// Within the shadow distance by the bounds centre's depth, or by the nearest
// depth of the bounds along the view direction.
bool WithinShadowDistance(const RenderLoopContext& context, const RenderObjectEntry& object, const RenderNode& node);
// The node's SH into the batch when it differs from the cache's last: its
// probes' for a probe-lit node, the ambient otherwise.
void ApplyNodeSH(BatchRenderer& batch, SHConstantsCache& cache, const LightProbeContext& probes, const RenderNode& node);
// Lightmapped by a static lightmap.
bool IsNodeLightmapped(const RenderNode& node);
// Grows the bounds by the box.
void GrowReceivers(MinMaxAABB& bounds, const AABB& box);
// The base passes' stencil: always passing, replacing every bit but the
// volumes' scratch bit.
GfxStencilState BasePassStencilState();
// The stencil value a base pass writes for the object: its layer's bit,
// non-background, not baked, beyond the shadow distance.
uint32_t BasePassStencilReference(const LayerStencilTable& table, const RenderNode& node, bool baked, bool withinShadows);
// The shader's subshader of the index, null outside.
const Quenlar::SubShader* SubShaderOf(const Shader* shader, int32_t index);
// The camera target's depth copied into a texture the lights can read, on
// the OpenGL ES 3 device types; null elsewhere.
RenderTexture* CopyDeferredDepth(RenderLoopContext& context, RenderSurfaceBase* cameraDepth);

// What decides whether an object pass is applied again.
struct DeferredStateKey
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const void* pass = nullptr;
    uint32_t packed = 0xFFFFFFFFu;
    uint32_t lightmaps = 0;
    uint32_t stencil = 0;
    bool operator==(const DeferredStateKey& o) const
    {
        return material == o.material && shader == o.shader && pass == o.pass && packed == o.packed && lightmaps == o.lightmaps &&
               stencil == o.stencil;
    }
};
// One object's passes of the light mode through the batch: the state goes
// to the device again when the key changes or the batch refuses the object,
// with the object's lightmaps from the loop's snapshot; a stencil state given
// is set with the reference after the pass.
void DrawDeferredObjectPasses(GfxDevice& device, ShaderPassContext& passContext, BatchRenderer& batch, DeferredStateKey& applied,
                              const RenderLoopContext& context, const SharedLightmapSettingsData* lightmaps,
                              const RenderObjectEntry& object, const Quenlar::SubShader& subshader, int32_t subshaderIndex,
                              int32_t lightMode, uint32_t objectFlags, const DeviceStencilState* stencil, uint32_t reference);

// The material of a render path's built-in shader setting, made once in the
// slot (by identifier: it may go with the scene's objects) and switched to a
// new shader of the setting; null when the setting's mode is 0 or its shader
// has fewer passes than asked.
Material* GetRenderPathMaterial(int32_t settingType, InstanceID& slot, int32_t minimumPassCount);
// The object's subshader for the render path: its own, or the shader's; -1
// without.
int32_t RenderPathSubShader(const RenderObjectEntry& object, int32_t renderPath);

// ---- The deferred shading loop of rendering path 3 --------------------------------------

// The deferred shading material (graphics settings' first built-in shader,
// two passes at least), null when the setting names no usable shader.
Material* GetDeferredShadingMaterial();
// The object's deferred subshader: its own, or the shader's deferred one;
// -1 without.
int32_t DeferredShadingSubShader(const RenderObjectEntry& object);

// Opaque objects with a deferred pass into the four G-buffer targets, the
// lights from them into the light buffer (target 3, the camera target in
// HDR), then the LDR light buffer decoded into the camera target. Objects
// without one go to the fallback list for the forward loop. depthTarget
// receives the texture the forward objects' depth is added to; separateDepth
// tells whether it is a texture of its own rather than target 0 over the
// camera's depth.
void RenderDeferredShading(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaqueObjects,
                           dynamic_array<RenderObjectEntry>& fallbackList, CullResults& results, RenderTexture*& depthTarget,
                           RenderTexture*& depthNormals, bool& separateDepth);
