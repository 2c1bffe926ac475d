#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

class ShadowMapJobHeader;
struct CachedShadowMap;
struct CulledLight;

// A shadow map or mask as a pass binds it; texture id 0 means none.
struct ShadowTextureBinding
{
    int32_t textureID = 0;
    int32_t dimension = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// One shadow-casting light whose shadows fall on what the forward loop draws.
struct ForwardShadowRecord
{
    const CulledLight* light = nullptr;
    ShadowTextureBinding binding;
    Matrix4x4f shadowMatrix;
    Vector3f receiverMin{0.0f, 0.0f, 0.0f};
    Vector3f receiverMax{0.0f, 0.0f, 0.0f};
    CachedShadowMap* cached = nullptr;
    ShadowMapJobHeader* jobHeader = nullptr;
};

// Grows the light's record by a receiver's bounds, or starts one; a local
// light whose nearest point lies beyond the shadow distance gets none.
void AddShadowReceiverBounds(const AABB& bounds, const CulledLight& light, const Matrix4x4f& worldToCamera,
                             dynamic_array<ForwardShadowRecord>& records, float shadowDistance);
