/*
 * Records the arguments of each overridden call in call order, then passes the call on to the null
 * device. The scope object creates only the services that are missing and notes each one in an
 * owns flag. Its destructor undoes just the flagged ones in reverse order: pass context, pool,
 * device.
 */
#pragma once

// The shadow tests' device: a null device that keeps the scissors, viewports
// and asynchronous batches shadow-map drawing asks of it, installed with the
// temporary pool and the default pass context for one scope when no other
// test environment installed them.
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTexturePool.h"

class ShadowRecordingDevice : public NullGfxDevice
{
public:
    void SetScissorRect(const RectInt& rect) override
    {
        scissors.push_back(rect);
        NullGfxDevice::SetScissorRect(rect);
    }
    void SetViewport(const RectInt& rect) override
    {
        viewports.push_back(rect);
        NullGfxDevice::SetViewport(rect);
    }
    void ExecuteAsync(int32_t count, GfxAsyncCallback callback, GfxAsyncArgument** arguments, void* userData, GfxAsyncFence fence) override
    {
        asyncCounts.push_back(count);
        NullGfxDevice::ExecuteAsync(count, callback, arguments, userData, fence);
    }
    std::vector<RectInt> scissors;
    std::vector<RectInt> viewports;
    std::vector<int32_t> asyncCounts;
};

struct ScopedShadowDevice
{
    ScopedShadowDevice()
    {
        if (!IsGfxDevice())
        {
            // The override is needed only while InitializeGfxDevice runs; it is reset right after,
            // so a device made later does not come from this factory.
            SetGfxDeviceFactoryOverride([](int32_t) -> GfxDevice* { return new ShadowRecordingDevice(); });
            InitializeGfxDevice(0);
            SetGfxDeviceFactoryOverride(nullptr);
            ownsDevice = true;
        }
        // The cast gives null for a device of another class, so a test checks this pointer before
        // it reads the recordings.
        device = dynamic_cast<ShadowRecordingDevice*>(&GetGfxDevice());
        if (GetRenderTexturePool() == nullptr)
        {
            TemporaryRenderTexturePool::Create();
            ownsPool = true;
        }
        if (GetDefaultPassContextPtr() == nullptr)
        {
            CreateDefaultPassContext();
            ownsPassContext = true;
        }
    }
    ~ScopedShadowDevice()
    {
        // Done whether or not anything is owned, and first, so that no texture is still active
        // when the pool releases its own.
        RenderTexture::SetActive(nullptr);
        if (ownsPassContext)
            DestroyDefaultPassContext();
        if (ownsPool)
        {
            GetRenderTexturePool()->ReleaseAll();
            TemporaryRenderTexturePool::Destroy();
        }
        if (ownsDevice)
            DestroyGfxDevice();
    }
    // A copy would carry the owns flags along, and both destructors would then destroy the same
    // device, pool and pass context.
    ScopedShadowDevice(const ScopedShadowDevice&) = delete;
    ScopedShadowDevice& operator=(const ScopedShadowDevice&) = delete;

    // Null when another environment's device is installed.
    ShadowRecordingDevice* device = nullptr;
    bool ownsDevice = false;
    bool ownsPool = false;
    bool ownsPassContext = false;
};
