#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/RenderLoops/DeferredShading.h"
#include "Runtime/Camera/RenderLoops/RenderLoopContext.h"

class Material;
class RenderTexture;
struct CullResults;

// The light pre-pass loop of rendering path 2, on the thread that records the
// camera's device commands: a base pass writes normals and specular power
// into "Deferred NormalsSpec" with the camera target's depth and stencil;
// every light then accumulates into the "Light Buffer" from those and the
// depth; a final pass draws every object again, reading the light buffer.
// Objects without a light pre-pass subshader go to the fallback list, which
// the forward loop draws afterwards.

// Temporary texture slots of the loop's textures.
constexpr int32_t kBasePassDepthSlot = 6;
constexpr int32_t kNormalsSpecSlot = 7;
constexpr int32_t kLightBufferSlot = 8;
// The lighting material's passes: LDR, HDR.
constexpr int32_t kLegacyLightingPassCount = 2;

// depthTarget receives the texture the forward objects' depth is added to;
// separateDepth tells whether it is a texture of its own rather than the
// normals one over the camera's depth.
void RenderLegacyDeferred(RenderLoopContext& context, dynamic_array<RenderObjectEntry>& opaqueObjects,
                          dynamic_array<RenderObjectEntry>& fallbackList, CullResults& results, RenderTexture*& depthTarget,
                          RenderTexture*& depthNormals, bool& separateDepth);

// The lighting material (graphics settings' legacy deferred lighting shader),
// null when the setting names no usable shader.
Material* GetLegacyLightingMaterial();
// The light subshader of the object: its own, or the shader's light pre-pass
// one; -1 without.
int32_t LegacyDeferredSubShader(const RenderObjectEntry& object);
