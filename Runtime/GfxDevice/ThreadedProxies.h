#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class GfxDevice;

// What the threaded client hands out for objects that only the render thread
// creates: the main thread keeps and passes the proxy at once, commands carry
// its address, and the render thread stores the real object into it when it
// executes the creation (the main thread when the client runs unthreaded).
// The main thread never reads a real-object field while the client runs
// threaded; commands reach the render thread in stream order, so a creation
// always runs before any use.

class ThreadedBuffer final : public GfxBuffer
{
public:
    explicit ThreadedBuffer(Kind kind) : GfxBuffer(kind) {}

    // From the last UpdateBuffer; the size is the base's.
    int32_t usage = 0;
    int32_t mode = 0;
    // The staging block of an open BeginBufferWrite.
    uint8_t* staging = nullptr;
    size_t stagingOffset = 0;
    size_t stagingSize = 0;
    GfxBuffer* real = nullptr;
};

class ThreadedGPUSkinPoseBuffer final : public GpuSkinPoseBuffer
{
public:
    int32_t GetBoneCount() const override { return boneCount; }

    int32_t boneCount = 0;
    GpuSkinPoseBuffer* real = nullptr;
};

// The client's render surface record (48 bytes): the common fields, the real
// device's record, and the contents state, which nothing reads here and the
// client does not keep.
struct ClientRenderSurface : RenderSurfaceBase
{
    RenderSurfaceBase* real;
    int32_t contents;
};
static_assert(sizeof(ClientRenderSurface) == 48);
constexpr size_t kClientRenderSurfaceCommonSize = sizeof(RenderSurfaceBase);

// One record per distinct state description, for the client's lifetime.
struct ClientBlendState
{
    GfxBlendState description;
    DeviceBlendState* real;
};
struct ClientDepthState
{
    GfxDepthState description;
    DeviceDepthState* real;
};
struct ClientStencilState
{
    GfxStencilState description;
    DeviceStencilState* real;
};
struct ClientRasterState
{
    GfxRasterState description;
    DeviceRasterState* real;
};

struct ClientComputeProgram
{
    ComputeProgram* real;
};
// A compute constant buffer: the real device's id and the requested size.
struct ClientComputeConstantBuffer
{
    ComputeBufferID real;
    uint32_t size;
};

// A vertex declaration proxy: its real declaration is made by whichever
// thread first resolves it, from the layout it was created for.
struct ThreadedVertexDeclaration
{
    VertexDeclaration* real;
    VertexChannelLayout layout;
};

// The real declaration of a proxy, made through the device on first use.
VertexDeclaration* ResolveThreadedVertexDeclaration(VertexDeclaration* proxy, GfxDevice& realDevice);

// The process-wide cache of declaration proxies, shared by the clients
// through a reference count; the last release deletes it.
class ThreadedVertexDeclarationCache final : public VertexDeclarationCache
{
public:
    ThreadedVertexDeclarationCache() = default;
    ~ThreadedVertexDeclarationCache() override;

    // The cache, made with one reference when there is none, else one more.
    static ThreadedVertexDeclarationCache* Acquire();
    // Merges the pending declarations, drops one reference and clears the
    // global when it was the last.
    static void Release(ThreadedVertexDeclarationCache* cache);
    static ThreadedVertexDeclarationCache* Get();

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

private:
    std::atomic<int32_t> m_References{1};
};

// Client proxies as the device interface hands them out.
inline ThreadedBuffer* AsThreadedBuffer(GfxBuffer* buffer)
{
    return static_cast<ThreadedBuffer*>(buffer);
}
inline GfxBuffer* RealBuffer(GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<ThreadedBuffer*>(buffer)->real : nullptr;
}
inline ClientRenderSurface* AsClientSurface(RenderSurfaceBase* surface)
{
    return static_cast<ClientRenderSurface*>(surface);
}
inline RenderSurfaceBase* RealSurface(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const ClientRenderSurface*>(surface)->real : nullptr;
}
