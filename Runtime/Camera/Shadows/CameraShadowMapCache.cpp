/*
 * Keeps copies of each light's sampling data under its key, beside a texture pointer that is
 * borrowed from the temporary pool. A render looks a light up with Find, adds what it made with
 * Insert, and must call ReleaseAll before Destroy, which leaves the textures alone.
 */
#include "Runtime/Camera/Shadows/CameraShadowMapCache.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Textures/RenderTexturePool.h"

CameraShadowMapCache* CameraShadowMapCache::Create()
{
    return KORVA_NEW(CameraShadowMapCache, MemLabel::Shadow);
}

void CameraShadowMapCache::Destroy(CameraShadowMapCache* cache)
{
    if (cache != nullptr)
        KORVA_DELETE(cache, MemLabel::Shadow);
}

CachedShadowMap* CameraShadowMapCache::Find(CameraShadowMapCache& cache, int32_t lightKey)
{
    auto found = cache.entries.find(lightKey);
    return found != cache.entries.end() ? &found->second : nullptr;
}

void CameraShadowMapCache::Insert(CameraShadowMapCache& cache, const CachedShadowMap& data, int32_t lightKey)
{
    cache.entries.emplace(lightKey, data);
}

void CameraShadowMapCache::ReleaseAll(CameraShadowMapCache& cache)
{
    RenderTexturePool* pool = GetRenderTexturePool();
    for (auto& [key, entry] : cache.entries)
    {
        // Without a pool the entries are dropped and their textures stay untouched.
        if (entry.shadowMap != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(entry.shadowMap);
    }
    cache.entries.clear();
}
