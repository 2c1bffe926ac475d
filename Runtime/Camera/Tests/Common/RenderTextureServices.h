#pragma once

// What the OpenGL ES frames that draw into render textures need, as a
// player's graphics start makes it: the surface registry, the texture page as
// texture services, the shader texture queries (passes find global textures
// through them) and the temporary pool.
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"
#include "Runtime/Textures/TexturePage.h"

inline void StartRenderTextureServices()
{
    RenderTexture::CreateSurfaceRegistry();
    if (IsDefaultTextureServices())
        SetTextureServices(&GetTexturePage());
    SetShaderTextureQueries(&GetTextureShaderQueries());
    if (GetRenderTexturePool() == nullptr)
        TemporaryRenderTexturePool::Create();
}

// The pool's free textures and the surface registry go with the device.
inline void StopRenderTextureServices()
{
    if (RenderTexturePool* pool = GetRenderTexturePool())
        pool->GarbageCollect(0);
    RenderTexture::DestroySurfaceRegistry();
}
