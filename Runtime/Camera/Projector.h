#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

class Material;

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
} // namespace Projector
