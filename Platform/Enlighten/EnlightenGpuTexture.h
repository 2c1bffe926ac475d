#pragma once

#include <cstdint>

#include "Platform/Enlighten/GeoCore.h"

// How the kit's CPU solver reaches the memory it writes a system's output
// into: the holder of an output texture hands the kit a texture handle, and the
// handle's updater gives the texels and their row pitch.
namespace Enlighten
{
class IGpuTextureUpdater;

class IGpuTexture : public Geo::IGeoReleasable
{
public:
    virtual IGpuTextureUpdater* GetTextureUpdater() = 0;
};

class IGpuTextureUpdater : public Geo::IGeoReleasable
{
public:
    // Start of the texel memory; the kit passes index 0.
    virtual void* GetTexelData(int32_t index) = 0;
    virtual int32_t GetRowPitch() const = 0;
    virtual int32_t GetUpdateFlags() const = 0;
    virtual bool IsWritable() const = 0;
    // After the kit wrote a marked output.
    virtual void EndUpdate() = 0;
    virtual void OnSolveDone() = 0;
    // When the kit marks an output for update.
    virtual void BeginUpdate() = 0;
    virtual void OnSolveStarted() = 0;
    // Whether the texels are in that texture format code.
    virtual bool IsFormat(int32_t format) const = 0;
};
} // namespace Enlighten
