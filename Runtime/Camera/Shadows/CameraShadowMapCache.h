#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class RenderTexture;

// A light's shadow map made during the camera's current render, with what
// the receivers need to sample it; copied from the light's shadow-map job.
struct CachedShadowMap
{
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow[4];
    float splitDistances[4] = {};
    // Travels with the matrices unchanged.
    float shadowData = 0.0f;
    Vector4f splitSpheres[4];
    int32_t cascadeCount = 0;
};

// The camera's shadow maps of the render in progress, by light key (signed
// order), so that later stages of the same render reuse a light's map. Every
// map goes back to the temporary pool when the render ends. Main thread.
struct CameraShadowMapCache
{
    static CameraShadowMapCache* Create();
    // Frees the entries, not their shadow maps.
    static void Destroy(CameraShadowMapCache* cache);
    static CachedShadowMap* Find(CameraShadowMapCache& cache, int32_t lightKey);
    // An existing entry of the key is kept; the new data is dropped.
    static void Insert(CameraShadowMapCache& cache, const CachedShadowMap& data, int32_t lightKey);
    // Returns every shadow map to the temporary pool, in key order, and empties the cache.
    static void ReleaseAll(CameraShadowMapCache& cache);

    std::map<int32_t, CachedShadowMap> entries;
};
