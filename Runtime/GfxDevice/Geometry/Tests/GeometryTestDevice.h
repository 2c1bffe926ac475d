#pragma once

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/GfxDevice/Tests/DrawRecordingDevice.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

// A recording null device that also keeps the layout of every declaration it
// is asked for (declarations are the layouts' positions in the list, from 1).
class GeometryTestDevice : public DrawRecordingDevice
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& layout) override
    {
        layouts.push_back(layout);
        return reinterpret_cast<VertexDeclaration*>(layouts.size());
    }
    // Hull and domain programs count as bound while set.
    bool IsShaderActive(ShaderStage stage) override
    {
        return (tessellation && (stage == ShaderStage::Hull || stage == ShaderStage::Domain)) || DrawRecordingDevice::IsShaderActive(stage);
    }
    const VertexChannelLayout& LayoutOf(const VertexDeclaration* declaration) const
    {
        return layouts[reinterpret_cast<size_t>(declaration) - 1];
    }

    std::vector<VertexChannelLayout> layouts;
    bool tessellation = false;
};

// The main device, the caps (the device's required channels set to normal,
// colour and tangent) and the vertex format cache with resolved static
// formats, for the life of a test.
class ScopedGeometryTestDevice
{
public:
    explicit ScopedGeometryTestDevice(uint32_t requiredChannels = 134)
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_SavedRequired = GetGraphicsCaps()->defaultVertexChannels;
        GetGraphicsCaps()->defaultVertexChannels = requiredChannels;
        m_Device = KORVA_NEW(GeometryTestDevice, MemLabel::GfxDevice);
        InstallGfxDeviceForTests(m_Device);
        CreateVertexFormatCache();
        StaticVertexFormat::InitializeAll();
    }
    ~ScopedGeometryTestDevice()
    {
        DestroyVertexFormatCache();
        InstallGfxDeviceForTests(nullptr);
        KORVA_DELETE(m_Device, MemLabel::GfxDevice);
        GetGraphicsCaps()->defaultVertexChannels = m_SavedRequired;
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }
    ScopedGeometryTestDevice(const ScopedGeometryTestDevice&) = delete;
    ScopedGeometryTestDevice& operator=(const ScopedGeometryTestDevice&) = delete;

    GeometryTestDevice& Device() { return *m_Device; }

private:
    GeometryTestDevice* m_Device = nullptr;
    uint32_t m_SavedRequired = 0;
};
