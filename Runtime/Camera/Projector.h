#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

class Material;
class RenderNodeQueue;
class SharedMaterialData;
struct PageAllocatorChunk;
struct ShaderPassContext;

// What a projector casts with: the fields of a projector component (none is
// part of this system; tests fill records of their own). The transform is the
// projector's world-to-local matrix without scale.
struct ProjectorSettings
{
    Matrix4x4f worldToLocalNoScale = Matrix4x4f::identity;
    uint32_t layer = 0;
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
    uint32_t ignoreLayers = 0;
    int32_t material = 0;
};

// The matrices of one projector's draw: world positions into its texture
// space, its depth over the far distance, its depth between the clip planes
// (both in x), and the frustum the receivers are culled against.
struct ProjectorMatrices
{
    Matrix4x4f projector;
    Matrix4x4f distance;
    Matrix4x4f clip;
    Matrix4x4f culling;
};

namespace Projector
{
Matrix4x4f GetProjectionMatrix(const ProjectorSettings& projector);
void CalculateMatrices(const ProjectorSettings& projector, ProjectorMatrices& out);
// Writes the projector's custom-draw node at the index when its material
// resolves, the current camera renders its layer and some renderer node of
// the queue lies in its frustum outside the ignored layers: 1, else 0. The
// node's layer holds its queue position, the material's render queue, where
// the forward loop draws it.
int32_t AddRenderNode(int32_t key, uint32_t nodeIndex, const ProjectorSettings& projector, RenderNodeQueue& queue,
                      PageAllocatorChunk& chunk);
// Draws every receiver with every pass of the projector's material, skipping
// receiver materials whose shaders ignore projectors.
void DrawNode(RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& context);
void ReleaseNode(RenderNodeQueue& queue, uint32_t nodeIndex);
} // namespace Projector
