#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLComputePipelineState;
class MTLDepthStencilState;
class MTLDevice;
class MTLFunction;
class MTLRenderPipelineState;
class GpuProgramMetal;
struct MetalClasses;

// The key of the render-pipeline cache, compared byte by byte over the whole
// record: construct it zero-filled (MakeMetalPipelineKey) before setting it.
// The last three one-byte fields take part in the comparison only.
struct MetalPipelineKey
{
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    // The draw's vertex layout: one word per channel 0 to 7.
    const ChannelInfo* channelLayout;
    const GfxBlendState* blendState;
    uint32_t channelMask;
    uint8_t streamStrides[4];
    uint64_t colorFormats[8];
    uint64_t depthFormat;
    uint64_t stencilFormat;
    int32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t needsDefaultAttribute;
    int32_t firstVertexBufferIndex;
};
MetalPipelineKey MakeMetalPipelineKey();

// The key of the depth-stencil cache, compared byte by byte.
struct DepthStencilKey
{
    const GfxDepthState* depth;
    const GfxStencilState* stencil;
    uint8_t invertProjection;
    uint8_t hasDepth;
    uint8_t hasStencil;
};
DepthStencilKey MakeDepthStencilKey();

// Engine values to the platform's: blend factors and operations, the stencil
// and the (reversed) depth compare functions, vertex formats by (format,
// dimension); 0 is the invalid vertex format.
uint32_t MetalBlendFactor(uint8_t factor);
uint32_t MetalBlendOperation(uint8_t operation);
uint32_t MetalStencilCompare(uint8_t compare);
uint32_t MetalDepthCompare(uint8_t compare);
uint32_t MetalVertexFormat(uint8_t format, uint8_t dimension);

// The state interning maps and the render-pipeline, compute-pipeline and
// depth-stencil caches of the Metal device. Interned descriptors are ordered
// by their bytes, spare bytes included; the address of the stored copy is the
// device's state object, stable for the caches' lifetime. Caches own their
// Metal objects; a failed creation is cached empty and never retried. Only
// the thread that owns the device.
class MetalStateCaches
{
public:
    MetalStateCaches(MTLDevice* device, const MetalClasses& classes);
    MetalStateCaches(const MetalStateCaches&) = delete;
    MetalStateCaches& operator=(const MetalStateCaches&) = delete;
    ~MetalStateCaches();

    const GfxBlendState* CreateBlendState(const GfxBlendState& state) { return Intern(m_BlendStates, state); }
    const GfxDepthState* CreateDepthState(const GfxDepthState& state) { return Intern(m_DepthStates, state); }
    const GfxStencilState* CreateStencilState(const GfxStencilState& state) { return Intern(m_StencilStates, state); }
    const GfxRasterState* CreateRasterState(const GfxRasterState& state) { return Intern(m_RasterStates, state); }

    // colorCount: the active colour surfaces; defaultAttribute: the word used
    // for channels the layout lacks (stream 4, offset 0, float, 4).
    MTLRenderPipelineState* GetRenderPipelineState(const MetalPipelineKey& key, int32_t colorCount, ChannelInfo defaultAttribute);
    MTLComputePipelineState* GetComputePipelineState(MTLFunction* function);
    // systemVersion81: the shell's flag; before 8.1 the faces swap with the
    // projection inverted.
    MTLDepthStencilState* GetDepthStencilState(const DepthStencilKey& key, bool systemVersion81);

    // Drops the pipelines whose key names the program.
    void ForgetProgram(const GpuProgramMetal* program);
    // Drops every kernel entry made into the pipeline.
    void ForgetComputePipeline(const MTLComputePipelineState* pipeline);
    size_t PipelineCount() const { return m_Pipelines.size(); }
    size_t DepthStencilCount() const { return m_DepthStencils.size(); }

private:
    template <class T> using Bytes = std::array<uint8_t, sizeof(T)>;
    template <class T> static Bytes<T> ToBytes(const T& value)
    {
        Bytes<T> bytes;
        std::memcpy(bytes.data(), &value, sizeof(T));
        return bytes;
    }
    template <class T> static const T* Intern(std::map<Bytes<T>, T>& map, const T& state)
    {
        return &map.emplace(ToBytes(state), state).first->second;
    }

    MTLDevice* m_Device;
    const MetalClasses& m_Classes;
    std::map<Bytes<GfxBlendState>, GfxBlendState> m_BlendStates;
    std::map<Bytes<GfxDepthState>, GfxDepthState> m_DepthStates;
    std::map<Bytes<GfxStencilState>, GfxStencilState> m_StencilStates;
    std::map<Bytes<GfxRasterState>, GfxRasterState> m_RasterStates;
    std::map<Bytes<MetalPipelineKey>, MTLRenderPipelineState*> m_Pipelines;
    std::map<MTLFunction*, MTLComputePipelineState*> m_ComputePipelines;
    std::map<Bytes<DepthStencilKey>, MTLDepthStencilState*> m_DepthStencils;
};
