#pragma once

#include "Runtime/GfxDevice/VertexDeclarationCache.h"

// The Metal device's vertex declaration: a copy of the channel layout it was
// made for; the pipeline's vertex descriptor is built from it. The interface's
// opaque VertexDeclaration stands for it (another back end in the same program
// defines that name), so the cache hands it out through the casts below.
struct VertexDeclarationMetal
{
    VertexChannelLayout layout;
};

inline const VertexDeclarationMetal* AsVertexDeclarationMetal(const VertexDeclaration* declaration)
{
    return reinterpret_cast<const VertexDeclarationMetal*>(declaration);
}

// The device's declaration cache: one VertexDeclarationMetal per layout.
class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override
    {
        return reinterpret_cast<VertexDeclaration*>(new VertexDeclarationMetal{layout});
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        delete reinterpret_cast<VertexDeclarationMetal*>(declaration);
    }
};
