#pragma once

#include <cstdint>

#include "Runtime/Shaders/Core/ShaderValueLookups.h"

class Texture;

// What property sheets ask of the textures they bind, and the HDR decode
// constants, until the texture module installs its own answers. The default
// answers as a texture without an image: id 0, dimension 0, flags 0, texel
// size 1, sizes 0, usage 0, and the decode constants (1, 1, 0, 0). Read-only;
// from the thread that writes the sheet.
class ShaderTextureQueries
{
public:
    virtual ~ShaderTextureQueries() = default;

    // The texture a stored reference (an instance identifier) names, loaded
    // when needed; null for none. While the texture classes are stand-ins no
    // reference names a texture.
    virtual const Texture* ResolveTexture(int32_t /*instanceID*/) const { return nullptr; }

    virtual uint32_t GetTextureID(const Texture& /*texture*/) const { return 0; }
    virtual uint32_t GetActiveTextureID(const Texture& texture) const { return GetTextureID(texture); }
    // 0 none, 1 any, 2 2D, 3 3D, 4 cube map, 5 2D array, 6 cube-map array.
    virtual int32_t GetDimension(const Texture& /*texture*/) const { return 0; }
    virtual int32_t GetBindingFlags(const Texture& /*texture*/) const { return 0; }
    virtual float GetTexelSizeX(const Texture& /*texture*/) const { return 1.0f; }
    virtual float GetTexelSizeY(const Texture& /*texture*/) const { return 1.0f; }
    virtual int32_t GetDataWidth(const Texture& /*texture*/) const { return 0; }
    virtual int32_t GetDataHeight(const Texture& /*texture*/) const { return 0; }
    virtual int32_t GetGPUWidth(const Texture& /*texture*/) const { return 0; }
    virtual int32_t GetGPUHeight(const Texture& /*texture*/) const { return 0; }
    virtual int32_t GetUsageMode(const Texture& /*texture*/) const { return 0; }
    virtual int32_t GetColorSpace(const Texture& /*texture*/) const { return 0; }

    // The default binding of a dimension code (0 to 6; others count as 0):
    // the texture that stands in for an unbound one. The default has none.
    virtual const ShaderTexEnv* GetDefaultTexEnv(int32_t dimension) const;
    uint32_t GetDefaultTextureID(int32_t dimension) const { return static_cast<uint32_t>(GetDefaultTexEnv(dimension)->textureID); }

    // The "_HDR" vector for a usage mode and the linear flag.
    virtual void ComputeTextureDecodeValues(int32_t /*usageMode*/, bool /*linear*/, float out[4]) const
    {
        out[0] = 1.0f;
        out[1] = 1.0f;
        out[2] = 0.0f;
        out[3] = 0.0f;
    }
};

// The installed queries or the default; null restores the default. Set on the
// main thread at start-up.
const ShaderTextureQueries& GetShaderTextureQueries();
void SetShaderTextureQueries(const ShaderTextureQueries* queries);
