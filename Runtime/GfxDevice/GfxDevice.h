#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceCalls.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Math/Matrix4x4.h"

struct GfxImmediateState;
struct GfxDynamicGeometryState;

// The one interface through which rendering reaches the GPU. The base keeps
// the state every device shares and the bodies that do not depend on a
// graphics API; back ends override what their API needs. Its virtual
// operations are the list KORVA_GFX_DEVICE_CALLS, in that order. Main thread
// on a direct device; behind the threaded client the render thread drives it.
class GfxDevice
{
public:
    GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
    virtual ~GfxDevice();

#define KORVA_GFX_DECLARE_Special(name, result, parameters)
#define KORVA_GFX_DECLARE_Abstract(name, result, parameters) virtual result name parameters = 0;
#define KORVA_GFX_DECLARE_Base(name, result, parameters) virtual result name parameters;
#define KORVA_GFX_DECLARE_Shared(name, result, parameters) virtual result name parameters;
#define KORVA_GFX_DECLARE(name, result, parameters, arguments, kind, recorded) KORVA_GFX_DECLARE_##kind(name, result, parameters)
    KORVA_GFX_DEVICE_CALLS(KORVA_GFX_DECLARE)

    // Non-virtual operations used by the back ends and callers.
    void SetRenderTargets(const RenderTargetSetup& setup);
    void RegisterGfxBuffer(GfxBuffer* buffer);
    // Forgets the buffer, also as a scratch vertex buffer; the back ends call it
    // before deleting one.
    void UnregisterGfxBuffer(GfxBuffer* buffer);
    RenderSurfaceBase* CreateAliasedRenderSurface(TextureID texture, RenderSurfaceBase* source);
    // The scratch vertex buffer of kind 0 (opaque white) or 1, holding at least
    // minimumElements elements of kScratchVertexStride bytes.
    GfxBuffer* GetScratchVertexBuffer(int32_t kind, int32_t minimumElements);
    void CleanupSharedResources();
    // The device's dynamic geometry, created on first use (from any thread)
    // through CreateDynamicVBO; null when the back end has none.
    DynamicVBO* GetDynamicVBO();
    DynamicVBO* GetDynamicVBOIfCreated() const
    {
        return m_DynamicVBO.load(std::memory_order_acquire);
    }
    void ReleaseDynamicVBO();
    // A fence id for geometry jobs; SyncGeometryJob frees it.
    uint32_t CreateGeometryJobFence();
    // The two halves of the job syncs: the fence ids, and the job set's slots,
    // which the threaded client's real device finishes for the ids the
    // client handed out.
    bool ReleaseGeometryJobFence(uint32_t fence);
    void ReleaseAllGeometryJobFences();
    void FinishGeometryJob(uint32_t fence);
    void FinishAllGeometryJobs();

    static constexpr uint32_t kScratchVertexStride = 8;

    int32_t GetRenderer() const
    {
        return m_Renderer;
    }
    bool IsInsideFrame() const
    {
        return m_InsideFrame;
    }
    // Whether a call's work is done when it returns (the direct devices):
    // only then may geometry jobs read caller data that changes after the
    // draw, such as render nodes. Behind a render thread it runs later.
    bool RunsWorkBeforeReturning() const
    {
        return m_RunsWorkBeforeReturning;
    }
    int32_t GetActiveCubeFace() const
    {
        return m_ActiveCubeFace;
    }
    int32_t GetActiveMipLevel() const
    {
        return m_ActiveMipLevel;
    }
    int32_t GetActiveDepthSlice() const
    {
        return m_ActiveDepthSlice;
    }
    bool GetInvertProjectionMatrix() const
    {
        return m_InvertProjectionMatrix != 0;
    }
    bool GetUserBackfaceMode() const
    {
        return m_UserBackfaceMode != 0;
    }
    int32_t GetForceCullMode() const
    {
        return m_ForceCullMode;
    }
    int32_t GetStencilRefBits() const
    {
        return m_StencilRefBits;
    }
    int32_t GetFrameResourceCount() const
    {
        return m_FrameResourceCount;
    }
    // The 32-bit base field after the frame resource count.
    int32_t GetFurtherInt() const
    {
        return m_FurtherInt;
    }
    float GetGlobalDepthBias() const
    {
        return m_GlobalDepthBias;
    }
    float GetGlobalSlopeDepthBias() const
    {
        return m_GlobalSlopeDepthBias;
    }
    GfxDeviceStats& GetFrameStats()
    {
        return m_Stats;
    }
    const GfxDeviceStats& GetSavedStats() const
    {
        return m_SavedStats;
    }

    // The built-in parameter values, in the order of the built-in tables.
    struct BuiltinVector
    {
        float x, y, z, w;
    };
    // A texture value: the first five fields of a property sheet's texture
    // record (id, dimension, declared dimension, binding flags, default texture).
    struct BuiltinTexture
    {
        TextureID textureID;
        int32_t dimension;
        int32_t declaredDimension;
        int32_t bindingFlags;
        int32_t defaultTextureID;
    };
    BuiltinVector& GetBuiltinVector(int32_t index)
    {
        return m_BuiltinVectors[index];
    }
    Matrix4x4f& GetBuiltinMatrix(int32_t index)
    {
        return m_BuiltinMatrices[index];
    }
    const BuiltinTexture& GetBuiltinTexture(int32_t index) const
    {
        return m_BuiltinTextures[index];
    }
    BuiltinTexture& GetBuiltinTexture(int32_t index)
    {
        return m_BuiltinTextures[index];
    }
    // The device's own per-draw matrix table, used while no program is bound.
    const BuiltinPerDrawMatrixParam* GetDefaultPerDrawMatrixParams() const
    {
        return m_DefaultPerDrawMatrixParams;
    }

protected:
    // The state SetInvertProjectionMatrix changes before it updates the
    // view-projection product.
    void ApplyInvertProjection(bool invert);

    enum TransformDirty : uint32_t
    {
        kWorldDirty = 1,
        kViewDirty = 2,
        kProjectionDirty = 4,
    };

    BuiltinVector m_BuiltinVectors[kBuiltinVectorCount];
    Matrix4x4f m_BuiltinMatrices[kBuiltinMatrixCount];
    BuiltinTexture m_BuiltinTextures[kBuiltinTextureCount];
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldViewMatrix;
    uint32_t m_TransformDirty = 0;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    bool m_RunsWorkBeforeReturning = true;
    uint8_t m_FurtherFlags[2] = {};
    // The base starts at face -1 and mip 0; the threaded client starts its own
    // copy at mip -1 and face 0. Both are kept as they are.
    int32_t m_ActiveCubeFace = -1;
    int32_t m_ActiveMipLevel = 0;
    int32_t m_ActiveDepthSlice = 0;
    int32_t m_StereoEye = 0;
    int32_t m_StereoMode = 0;
    GfxBuffer* m_ScratchVertexBuffers[2] = {};
    const BuiltinPerDrawMatrixParam* m_PerDrawMatrixParams[kShaderStageCount];
    BuiltinPerDrawMatrixParam m_DefaultPerDrawMatrixParams[kBuiltinPerDrawMatrixCount];
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    int32_t m_StencilRefBits = 0;
    uint8_t m_InvertProjectionMatrix = 0;
    uint8_t m_UserBackfaceMode = 0;
    int32_t m_ForceCullMode = -1;
    int32_t m_Renderer = kGfxRendererNull;
    int32_t m_FrameResourceCount = 0;
    int32_t m_FurtherInt = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    // Immediate mode (GfxDeviceImmediate.cpp); gone after CleanupSharedResources.
    GfxImmediateState* m_Immediate = nullptr;
    // Geometry job slots, their fences and the dynamic batch (GfxDeviceDynamicGeometry.cpp).
    GfxDynamicGeometryState* m_DynamicGeometry = nullptr;
    std::atomic<DynamicVBO*> m_DynamicVBO{nullptr};
    // The heads of the two live-buffer lists (vertex, index).
    GfxBuffer* m_LiveBuffers[2] = {};
};

// The device that talks to a graphics API and may be driven from the render
// thread; the OpenGL ES and Metal devices and the null device derive from it.
class GfxThreadableDevice : public GfxDevice
{
public:
    // Refused on a threadable device: logs an error and binds nothing.
    void SetShadersMainThread(const GfxShaderStages& stages, const ShaderPropertySheet* properties, const uint8_t* parameterData) override;

#define KORVA_GFX_DECLARE_THREADABLE(name, result, parameters, arguments, kind, recorded) KORVA_GFX_DECLARE_##kind(name, result, parameters)
    KORVA_GFX_THREADABLE_DEVICE_CALLS(KORVA_GFX_DECLARE_THREADABLE)
#undef KORVA_GFX_DECLARE_THREADABLE
};
#undef KORVA_GFX_DECLARE
#undef KORVA_GFX_DECLARE_Shared
#undef KORVA_GFX_DECLARE_Base
#undef KORVA_GFX_DECLARE_Abstract
#undef KORVA_GFX_DECLARE_Special

// The native texture registry: one process-wide map from texture id to an
// outside texture object, created by InitializeGfxDevice and destroyed by
// DestroyGfxDevice. Main thread. Null when absent.
void CreateNativeTextureRegistry();
void DestroyNativeTextureRegistry();
intptr_t FindNativeTexture(TextureID texture);
// Marks the entry's bucket erased; true when the ID had an entry.
bool EraseNativeTexture(TextureID texture);

// The streamed texture uploads behind the base bodies of AsyncResourceUpload
// and SyncAsyncResourceUpload, which run on the device's thread: the textures
// module, above the device, installs them; without them both do nothing.
struct AsyncUploadHooks
{
    void (*upload)(GfxDevice& device, int32_t timeSliceMs, int32_t bufferSizeMB, uint32_t waitTextureID) = nullptr;
    void (*sync)(GfxDevice& device, uint64_t fence, void* request, int32_t bufferSizeMB) = nullptr;
};
void SetAsyncUploadHooks(const AsyncUploadHooks& hooks);

// Converts between bottom-left and top-left origins and clips at the top edge.
RectInt FlipRectY(const RectInt& rect, int32_t targetHeight);

// The process-wide id counters start again; for tests only.
void ResetGfxDeviceIDCountersForTests();
