#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Camera/RenderLoops/RenderLoopState.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"

class Shader;
class SharedRendererScene;
struct RenderNode;
struct ShaderPassContext;

// One opaque material of a visible node, drawn with its shader's
// shadow-caster pass into the camera's depth texture.
struct DepthPassEntry
{
    uint64_t key;
    uint32_t nodeIndex;
    int32_t subshader;
    Shader* shader;
    int32_t materialIndex;
};

// The draw order's key: the node's class value (0-15), its static-batch
// first submesh (16-23), the material's identifier (24-31), the top ten
// bits of the view depth (32-41), the class value again or all ones
// without static batches (42-55), the subshader (56-63).
uint64_t CalculateDepthPassKey(const RenderNode& node, int32_t materialIndex, int32_t subshader, const Matrix4x4f& worldToCamera);

// The entries of the visible renderer nodes, in queue order: queues up to
// 2500 whose subshader has a shadow-caster pass; nodes that only cast
// shadows are left out.
void PrepareDepthPassEntries(const RenderNode* nodes, int32_t nodeCount, const ShaderReplaceData& replacement,
                             const Matrix4x4f& worldToCamera, dynamic_array<DepthPassEntry>& out);

// Draws the opaque visible nodes of the scene's queue with their
// shadow-caster passes, sorted by key, on the device's jobs (one per 256
// entries up to the workers when rendering is jobified).
void DepthPass(SharedRendererScene& scene, const ShaderReplaceData& replacement, ShaderPassContext& passContext);
