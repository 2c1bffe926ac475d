#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESFactory.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESBlitter.h"
#include "Runtime/GfxDevice/opengles/GLESTranslationTables.h"

// The OpenGL ES form of a render surface: the common record, then the GL side.
// The back-buffer flag of the common record keeps DestroyRenderSurface away
// from the shell's surfaces.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    // 0 load, 2 clear on first use.
    uint8_t glLoadAction;
    uint8_t discardPending;
    uint8_t defaultFormat;
    uint8_t spare;
    // Shared by the aliases of one surface.
    uint32_t* sharedCount;
    uint32_t renderbuffer;
    uint32_t formatIndex;
    uint32_t stencilRenderbuffer;
    // The GL texture of a texture surface (colour or depth), read by the
    // framebuffer layer, which has no device texture map.
    uint32_t glTexture;
};
static_assert(sizeof(RenderSurfaceGLES) == 64);

// Surface flags the back end reads.
// The least size of the dynamic geometry's vertex buffers (GfxDeviceGLES::CreateDynamicVBO).
constexpr uint32_t kDynamicVertexBufferSizeGLES = 32 * 1024;

constexpr uint32_t kSurfaceHasMips = 0x2;
constexpr uint32_t kSurfaceSRGB = 0x4;
constexpr uint32_t kSurfaceShadowCompare = 0x8;
constexpr uint32_t kSurfaceNoStorage = 0x40;
constexpr uint32_t kSurfaceAutoMips = 0x80;
constexpr uint32_t kSurfaceNativeTexture = 0x400;

// The device's record of one texture id.
struct GLESTextureParams
{
    int32_t wrap = 0;
    int32_t magFilter = 0;
    int32_t minFilter = 0;
    float aniso = 0.0f;
    // Off for a GL texture other records or outside code may change: every
    // set is made.
    bool tracked = false;

    // What a new GL texture object starts with.
    static GLESTextureParams NewTextureDefaults();
};

struct TextureRecordGLES
{
    uint32_t name = 0;
    uint64_t writeTime = 0;
    int32_t dimension = 2;
    uint32_t formatIndex = 3;
    int32_t width = 1;
    int32_t height = 1;
    int32_t depth = 1;
    int32_t mipCount = 1;
    uint32_t internalFormat = 0;
    // The sampling parameters the GL texture has (0 where a path other than
    // SetTextureParams set them), so a set of the value it has is left out.
    GLESTextureParams params;
    // An outside GL texture: the device never deletes it.
    bool native = false;
};

// The key of a framebuffer: the surfaces and the parts of a setup that decide
// its attachments.
struct GLESFramebufferKey
{
    RenderSurfaceBase* color[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1;
    int32_t depthSlice = -1;
    // Whether the surface is one of the key's attachments; false for null.
    bool Holds(const RenderSurfaceBase* surface) const
    {
        if (surface == nullptr)
            return false;
        if (depth == surface)
            return true;
        for (int32_t i = 0; i < colorCount; ++i)
        {
            if (color[i] == surface)
                return true;
        }
        return false;
    }
    bool operator<(const GLESFramebufferKey& other) const { return std::memcmp(this, &other, sizeof(*this)) < 0; }
    bool operator==(const GLESFramebufferKey& other) const { return std::memcmp(this, &other, sizeof(*this)) == 0; }
};

// A compute program: the GL program name in a heap cell.
struct ComputeProgram
{
    uint32_t program;
};

// GL memory-barrier kinds by index, and the bits a draw, a dispatch and an
// indirect draw may issue.
constexpr int32_t kBarrierKindCount = 13;
constexpr uint32_t kBarrierBits[kBarrierKindCount] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,       GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT,      GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT,  GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};
constexpr int32_t kBarrierCommand = 5;
constexpr int32_t kBarrierTextureFetch = 3;
constexpr int32_t kBarrierImageAccess = 4;
constexpr int32_t kBarrierTextureUpdate = 7;
constexpr int32_t kBarrierBufferUpdate = 8;
constexpr int32_t kBarrierFramebuffer = 9;
constexpr int32_t kBarrierAtomicCounter = 11;
constexpr int32_t kBarrierStorage = 12;
constexpr uint32_t kBarrierDrawSet = 0x3C2F;
constexpr uint32_t kBarrierDispatchSet = 0x382C;
constexpr uint32_t kBarrierIndirectDrawSet = kBarrierDrawSet | GL_COMMAND_BARRIER_BIT;

// The barrier times per kind, the counter N and the pending and allowed bits.
struct BarrierStateGLES
{
    uint64_t times[kBarrierKindCount] = {};
    uint64_t counter = 1;
    uint32_t pending = 0;
    uint32_t allowed = kBarrierDrawSet;
    // A shader write was bound since the last flush, which must advance N.
    bool written = false;
};

// The pool usages of compute data, constant buffers and the shared counters.
constexpr int kDataBufferUsageComputeConstant = 8;
constexpr int kDataBufferUsageCompute = 9;
constexpr int kDataBufferUsageCounters = 10;

// What SetComputeUniform reads of a uniform's description: type 0 float,
// 1 int, other unsigned.
struct ComputeUniformGLES
{
    int32_t type;
    int32_t location;
    int32_t rows;
    int32_t columns;
    int32_t arraySize;
};

// The lists UpdateComputeResources reads: textures with their units and
// sampler kinds, buffers with their bindings and counters (negative: none),
// and random-write resources, whose negative unit (top bit set) names an
// image on the unit with the top bit cleared, else a buffer's binding.
struct ComputeTextureBindingGLES
{
    TextureID texture;
    int32_t unit;
    int32_t samplerKind;
};
struct ComputeBufferBindingGLES
{
    ComputeBufferID buffer;
    uint32_t binding;
    int32_t counterBinding;
    int32_t counterOffset;
};
struct ComputeRandomWriteGLES
{
    uint32_t id;
    int32_t unit;
    int32_t counterBinding;
    int32_t counterOffset;
};
template <class T> struct ComputeResourceListGLES
{
    uint32_t count;
    const T* items;
};

// The kernel resource description ResolveComputeProgramResources fills. A
// record: name, second name (-1 when none), unit or binding, two further
// values (a buffer's counter binding and offset). Names are property ids.
struct ComputeResourceRecordGLES
{
    int32_t name;
    int32_t secondName;
    int32_t unit;
    int32_t fourth;
    int32_t fifth;
};
struct ComputeUniformRecordGLES
{
    int32_t name;
    int32_t type;
    int32_t location;
    int32_t arraySize;
    int32_t rows;
    int32_t columns;
};
struct ComputeConstantBufferRecordGLES
{
    int32_t name;
    int32_t size;
    std::vector<ComputeUniformRecordGLES> params;
};
struct ComputeKernelResourcesGLES
{
    std::vector<ComputeResourceRecordGLES> constantBufferBindings;
    std::vector<ComputeResourceRecordGLES> textures;
    std::vector<std::pair<uint32_t, uint32_t>> texturePairs;
    std::vector<ComputeResourceRecordGLES> buffers;
    std::vector<ComputeResourceRecordGLES> randomWrites;
    int32_t threadGroupSize[3] = {};
};

class DataBufferGLES;
// One compute buffer: its data, its optional counter and their write times.
struct ComputeBufferGLES
{
    DataBufferGLES* data = nullptr;
    size_t count = 0;
    size_t stride = 0;
    uint32_t flags = 0;
    DataBufferGLES* counter = nullptr;
    int32_t counterBinding = -1;
    int32_t counterOffset = 0;
    uint64_t writeTime = 0;
    uint64_t counterTime = 0;
    int32_t counterSlot = -1;
};

class GfxDeviceGLES;
class GlslGpuProgramGLES;
class VertexDeclarationCacheGLES;
struct VertexDeclarationGLES;

// One context's render targets: framebuffers per setup, the pending and
// applied setups, the deferred viewport and scissor, and the shell's back
// buffer. Framebuffers are not shared between contexts.
class GLESFramebufferState
{
public:
    GLESFramebufferState(GLESApi& api, void* context) : m_Api(api), m_Context(context) {}
    ~GLESFramebufferState() = default;

    // The shell's surfaces and the framebuffer that stands for them.
    void SetBackBuffer(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, uint32_t framebuffer);
    void Activate(const GLESFramebufferKey& key);
    void ActivateBackBuffer();
    // Makes a pending setup effective: bind, viewport, scissor, load actions.
    void Prepare(GfxDeviceGLES& device);
    void Clear(GfxDeviceGLES& device, uint32_t flags, const float color[4], float depth, int32_t stencil);
    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    // Deletes the framebuffers that use the surface and falls back to the back
    // buffer when it was active.
    void DestroySurface(RenderSurfaceBase* surface, bool deleteObjects);
    // A surface destroyed while another context was current: its framebuffers
    // here are deleted when this context is next reset or used.
    void OnSurfaceDestroyedElsewhere(RenderSurfaceBase* surface) { m_DestroyedElsewhere.push_back(surface); }
    // Forget what GL holds (after a context reset); deletes what other
    // contexts destroyed.
    void Invalidate();
    void DeleteAll(bool deleteObjects);

    GLESHandle GetFramebuffer(const GLESFramebufferKey& key);
    GLESHandle GetOrCreateFramebuffer(const GLESFramebufferKey& key) { return GetFramebuffer(key); }
    // An outside framebuffer (a display's) for the key: forgotten with its
    // surfaces, never deleted here.
    void RegisterExternalFramebuffer(const GLESFramebufferKey& key, uint32_t framebuffer);
    // A surface record refilled over other objects: the framebuffers made for
    // it go (outside ones are only forgotten) and the next use applies anew.
    void ForgetSurfaceFramebuffers(RenderSurfaceBase* surface);
    // The framebuffer of a setup with only that surface.
    GLESHandle GetColorFramebuffer(RenderSurfaceBase* color);
    GLESHandle GetDepthFramebuffer(RenderSurfaceBase* depth);
    // GL's viewport and scissor again from the requests (after a draw elsewhere).
    void ReapplyViewport();
    // Its contents may be dropped: invalidated at the next flush when the
    // surface is in the activated setup, and cleared on its next use.
    void MarkDiscard(RenderSurfaceGLES* surface);
    // Invalidates the discard-pending surfaces of the bound setup.
    void FlushDiscards();
    const GLESFramebufferKey& GetPending() const { return m_Pending; }
    // The setup bound in GL, valid once a pending one was made effective.
    const GLESFramebufferKey& GetApplied() const { return m_Applied; }
    bool IsAppliedValid() const { return m_AppliedValid; }
    // The framebuffer bound for the applied setup.
    GLESHandle GetAppliedFramebuffer() { return m_AppliedValid ? GetFramebuffer(m_Applied) : GetDefaultFramebuffer(); }
    GLESHandle GetDefaultFramebuffer() const { return {m_BackBufferFramebuffer, m_Context}; }
    RenderSurfaceGLES* GetBackBufferColor() const { return m_BackColor; }
    RenderSurfaceGLES* GetBackBufferDepth() const { return m_BackDepth; }
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    uint32_t GetCounter() const { return m_Counter; }
    bool NeedsApply() const { return m_NeedsApply; }

private:
    GLESApi& m_Api;
    void* m_Context;
    std::map<GLESFramebufferKey, uint32_t> m_Framebuffers;
    uint32_t m_Counter = 0;
    GLESFramebufferKey m_Pending;
    GLESFramebufferKey m_Applied;
    bool m_AppliedValid = false;
    bool m_NeedsApply = true;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorSet = false;
    RenderSurfaceGLES* m_BackColor = nullptr;
    RenderSurfaceGLES* m_BackDepth = nullptr;
    uint32_t m_BackBufferFramebuffer = 0;
    std::vector<RenderSurfaceBase*> m_DestroyedElsewhere;
    std::vector<uint32_t> m_External;

    void FlushDestroyedElsewhere();
    // Deletes the framebuffer unless it is an outside one, which is only forgotten.
    void DeleteFramebufferObject(uint32_t framebuffer);
    // The depth surface's renderbuffer or texture, and its stencil.
    void AttachDepth(const RenderSurfaceGLES& depth);
    // A framebuffer whose attached textures all carry one label gets it too.
    void LabelLikeItsTextures(uint32_t framebuffer, const GLESFramebufferKey& key);
};

// Interned state objects.
struct DeviceDepthState
{
    GfxDepthState description;
    uint16_t glFunction;
};
struct DeviceStencilState
{
    GfxStencilState description;
    GLESStencilStateRecord record;
};
struct DeviceBlendState
{
    GfxBlendState description;
    GLESBlendStateRecord record;
};
struct DeviceRasterState
{
    GfxRasterState description;
};

// The device of the OpenGL ES back end: interned state objects over the GL
// shadow, textures and samplers, render targets through the per-context
// framebuffer managers, frames presented through the shell. Main thread only.
class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // GL tables the device's calls go through; the process's by default.
    void SetProcLookup(GLESProcLookup lookup, void* user)
    {
        m_Lookup = lookup;
        m_LookupUser = user;
    }
    GLESApi& GetApi() { return m_Api; }
    GLESContextRegistry& GetRegistry() { return *m_Registry; }
    GLESFramebufferState* GetFramebufferState() const { return m_Registry != nullptr ? m_Registry->GetFramebufferState() : nullptr; }
    const TextureRecordGLES* FindTexture(TextureID texture) const;
    // The final blit: the source texture over the whole of the system pair,
    // cleared to transparent black first, through the display blitter.
    bool BlitToSystemBuffer(TextureID source, RenderSurfaceBase* systemColor, RenderSurfaceBase* systemDepth, bool linearToSRGB);
    void ReleaseDisplayBlitter();
    // A display surface that goes stops being any context's back buffer: the
    // device's own shell surfaces stand in again.
    void ForgetDisplayBackBuffer(RenderSurfaceBase* surface);
    // A display's GL texture as the 2D texture of the ID; the device never deletes it.
    void RegisterDisplayTexture(TextureID texture, uint32_t name, uint32_t formatIndex, int32_t width, int32_t height);
    int32_t GetLevel() const { return m_Level; }
    uint32_t GetCurrentContext() const;
    int64_t GetPresentCount() const { return m_Presents; }
    // The surfaces that stand for the shell's back buffer.
    RenderSurfaceGLES* GetShellColorSurface() const { return m_ShellColor; }
    RenderSurfaceGLES* GetShellDepthSurface() const { return m_ShellDepth; }
    int32_t GetContextReleaseCount() const { return m_ContextReleases; }
    // The back end's blitter, made on first use.
    GLESBlitter& GetBlitter();

    // Draws the whole texture into the rectangle of the active target with the
    // blitter, whose fixed state the device then forgets.
    void BlitTexture(TextureID texture, const RectInt& destination);

    // The clear the framebuffer layer ends in.
    void ClearTargetsGLES(uint32_t flags, const float color[4], float depth, int32_t stencil);
    void BindTextureUnit(uint32_t name, int32_t dimension, int32_t unit, int32_t samplerKind);

    // Makes the GL program current (only a change reaches GL); the next draw
    // sends the built-in matrices again.
    void SetProgram(uint32_t program, bool hasTessellation, int32_t patchVertices)
    {
        if (m_Api.GetCurrentProgram() != program)
            m_Api.UseProgram(program, hasTessellation);
        if (hasTessellation)
            SetPatchVertices(patchVertices);
        m_MatrixDirty |= 7;
    }
    ConstantBuffersGLES& GetConstantBuffers() { return m_ConstantBuffers; }
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_CurrentProgram; }
    // Attribute bindings made by DrawBuffers since start (tests).
    int64_t GetAttributeBindCount() const { return m_AttributeBinds; }

    // Barriers (GfxDeviceGLESCompute.cpp).
    const BarrierStateGLES& GetBarrierState() const { return m_Barriers; }
    void SetAllowedBarriers(uint32_t bits) { m_Barriers.allowed = bits; }
    // Pending form: the kind's bit waits for the next draw or dispatch.
    void AddPendingBarrierIfNeeded(int32_t kind, uint64_t writeTime)
    {
        if (m_Barriers.times[kind] < writeTime)
            m_Barriers.pending |= kBarrierBits[kind];
    }
    void IssueBarrierIfNeeded(int32_t kind, uint64_t writeTime);
    void FlushPendingBarriers();
    void BindRandomWriteTexture(TextureID texture, int32_t unit);
    // binding UINT32_MAX binds nothing; counterBinding or counterOffset
    // negative: no counter.
    void BindComputeBuffer(ComputeBufferID buffer, uint32_t binding, int32_t counterBinding, int32_t counterOffset, bool markRead,
                           bool markWritten);
    const ComputeBufferGLES* FindComputeBuffer(ComputeBufferID buffer) const;
    // The compute buffer whose counter lives in a shared slot, 0 when none.
    ComputeBufferID GetCounterSlotOwner(int32_t slot) const { return m_CounterSlots[slot]; }
    DataBufferGLES* GetSharedCounterBuffer() const { return m_SharedCounters; }
    uint32_t GetComputeConstantBufferName(ComputeBufferID buffer) const;

    int32_t GetHighestRandomWriteTarget() const { return m_RandomWriteHighest; }

    // The render-target layer (GLESRenderTargets.cpp).
    // The GL objects of a colour or depth surface of a GL format record.
    bool CreateColorSurfaceGLES(RenderSurfaceGLES* surface, uint32_t formatIndex);
    bool CreateDepthSurfaceGLES(RenderSurfaceGLES* surface, uint32_t formatIndex);
    // The format record a surface renders in (the default render-texture
    // format's for default-format surfaces).
    uint32_t GetSurfaceGLFormat(const RenderSurfaceGLES* surface);
    // Whether reading the multisampled source needs a resolve first.
    bool NeedsResolve(const RenderSurfaceGLES* source, const RenderSurfaceGLES* destination);
    // Resolves the multisampled source into the destination's texture.
    void ResolveInto(RenderSurfaceGLES* destination, RenderSurfaceGLES* source);
    int32_t GetSparseLevelCount(TextureID texture) const;
    // A surface whose mips the device generates once rendering to it ends.
    void QueueMipGeneration(RenderSurfaceBase* surface);
    size_t GetPendingMipCount() const { return m_PendingMips.size(); }

private:
    template <class Description, class State> struct StateCache
    {
        struct Less
        {
            bool operator()(const Description& a, const Description& b) const { return std::memcmp(&a, &b, sizeof(Description)) < 0; }
        };
        std::map<Description, std::unique_ptr<State>, Less> states;
    };
    struct TextureUnitRecord
    {
        uint32_t name = kGLESInvalidName;
        int32_t samplerKind = 4;
        int32_t dimension = 0;
    };

    TextureRecordGLES& GetOrCreateTexture(TextureID texture, int32_t dimension);
    void UploadTextureLevels(TextureID texture, TextureRecordGLES& record, int32_t format, const uint8_t* data, size_t dataSize,
                             size_t faceSize, int32_t width, int32_t height, int32_t depth, int32_t mipCount, bool sRGB);
    void ApplyFrontFace();
    void ResetTextureUnits();
    void ResetStateObjects();
    void CreateBackBuffer();
    // A single-sample copy of the source, resolved and bound for reading; null
    // when no resolve is needed.
    RenderSurfaceGLES* CreateResolvedCopy(RenderSurfaceGLES* source, RenderSurfaceGLES* destination);
    void ReleaseResolvedCopy(RenderSurfaceGLES* copy, GLESHandle draw);
    // The device forgets the units and state objects a blitter draw changed.
    void ForgetBlitterState();
    // The mip chains of queued surfaces, except those of the setup still rendered to.
    void GeneratePendingMips(const RenderTargetSetup* keep);
    // Both textures of a copy with equal block sizes, or null after the error.
    bool FindCopyTextures(TextureID source, TextureID destination, const TextureRecordGLES*& from, const TextureRecordGLES*& to);
    void ApplySRGBWrite();
    void DrawRangeGLES(GfxBuffer* indexBuffer, const DrawBuffersRange& range, int32_t baseVertex, bool firstRange);
    // Any topology and instance count, with the geometry stage's check.
    void DrawRangeAnyGLES(GfxBuffer* indexBuffer, const DrawBuffersRange& range, int32_t baseVertex, bool firstRange);
    void AddDrawStats(int32_t primitives, int32_t vertices, bool firstRange);
    // Whether BindVertexAttributes with these arguments would repeat the last binding.
    bool IsBindingCurrent(uint32_t channelMask, const VertexDeclarationGLES& layout, const VertexStreamSource* streams, int32_t baseVertex,
                          int32_t streamCount) const;
    // BindVertexAttributes, skipped when it would repeat the last binding.
    void BindDrawAttributes(uint32_t channelMask, const VertexDeclarationGLES& layout, const VertexStreamSource* streams,
                            int32_t baseVertex, int32_t streamCount, int32_t vertexCount);
    // BindVertexAttributes, noting the binding when it can be skipped next.
    void RebindDrawAttributes(uint32_t channelMask, const VertexDeclarationGLES& layout, const VertexStreamSource* streams,
                              int32_t baseVertex, int32_t streamCount, int32_t vertexCount);
    // SetShaderPropertiesCopied through the packed values stream.
    void SetShaderPropertiesPacked(const ShaderPropertySheet& properties);
    // DrawBuffers' ranges without base-vertex draws.
    void DrawRangesRebased(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
                           int32_t rangeCount, const VertexDeclarationGLES& layout, uint32_t channelMask);
    void UploadPerDrawMatrix(const BuiltinPerDrawMatrixParam& parameter, const Matrix4x4f& matrix);
    // Into a constant buffer, or as four vectors.
    void UploadPerDrawMatrixElsewhere(const BuiltinPerDrawMatrixParam& parameter, const Matrix4x4f& matrix);
    // BeforeDrawCall: the pending render targets, the per-draw matrices, the
    // constant buffers.
    void PrepareDraw();
    // The current parameters' per-draw matrices that m_MatrixDirty names.
    void UploadPerDrawMatrices();
    void UploadOtherPerDrawMatrices(const BuiltinPerDrawMatrixParam* table);
    // glPatchParameteri's vertex count where tessellation is supported.
    void SetPatchVertices(int32_t patchVertices);
    static GLESFramebufferState* MakeFramebufferState(GLESApi& api, void* context);
    static void ReleaseFramebufferState(GLESFramebufferState* state, bool deleteObjects);

    std::unique_ptr<GLESContextRegistry> m_Registry;
    GLESApi m_Api;
    GLESProcLookup m_Lookup = nullptr;
    void* m_LookupUser = nullptr;
    int32_t m_Level = 0;

    uint32_t m_MatrixDirty = 0;
    TextureUnitRecord m_Units[GLESApi::kTextureUnits];
    int32_t m_UnitCount = 0;
    int32_t m_ActiveUnit = -1;
    uint32_t m_Samplers[4] = {};

    const DeviceBlendState* m_CurrentBlend = nullptr;
    const DeviceDepthState* m_CurrentDepth = nullptr;
    const DeviceStencilState* m_CurrentStencil = nullptr;
    const DeviceRasterState* m_CurrentRaster = nullptr;
    // The raster state last set, without the forced cull mode and global bias.
    const DeviceRasterState* m_RequestedRaster = nullptr;
    int32_t m_StencilRef = 0;
    StateCache<GfxDepthState, DeviceDepthState> m_DepthStates;
    StateCache<GfxStencilState, DeviceStencilState> m_StencilStates;
    StateCache<GfxBlendState, DeviceBlendState> m_BlendStates;
    StateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    const DeviceDepthState* m_NoDepth = nullptr;
    const DeviceBlendState* m_NoColor = nullptr;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_OddNegativeScale = false;
    bool m_SRGBWrite = false;
    bool m_SRGBWriteActive = false;
    // The active colour targets are linear, so sRGB writes stay off.
    bool m_TargetsStayLinear = false;
    bool m_Initialised = false;

    std::unordered_map<TextureID, TextureRecordGLES> m_Textures;
    // The final blit's own program (its sRGB variant when asked).
    std::unique_ptr<GLESBlitter> m_DisplayBlitter;
    bool m_DisplayBlitterSRGB = false;
    RenderTargetSetup m_ActiveSetup = {};
    bool m_ActiveSetupValid = false;
    RenderSurfaceGLES* m_ShellColor = nullptr;
    RenderSurfaceGLES* m_ShellDepth = nullptr;
    uint32_t m_ShellFramebuffer = 0;
    std::unique_ptr<GLESBlitter> m_Blitter;
    int64_t m_Presents = 0;
    int32_t m_ContextReleases = 0;
    std::vector<RenderSurfaceBase*> m_PendingMips;
    struct SparseTextureRecord
    {
        int32_t tileWidth;
        int32_t tileHeight;
        int32_t sparseLevels;
        uint32_t formatIndex;
        int32_t format;
    };
    std::unordered_map<TextureID, SparseTextureRecord> m_SparseTextures;

    GlslGpuProgramGLES* m_CurrentProgram = nullptr;
    const GpuProgramParameters* m_CurrentParameters = nullptr;
    // Whether the current program has a geometry stage, whose input topology draws check.
    bool m_CurrentHasGeometry = false;
    // Whether the current program takes sheets' values from the sheets (TakesSheetValues).
    bool m_SheetValuesDirect = false;
    ConstantBuffersGLES m_ConstantBuffers;
    std::unique_ptr<VertexDeclarationCacheGLES> m_VertexDeclarations;
    dynamic_array<uint8_t> m_SheetValues{MemLabel::GfxDevice};
    int64_t m_AttributeBinds = 0;
    // The arguments of the last attribute binding and the API's attribute
    // epoch right after it.
    struct BoundAttributes
    {
        static constexpr int32_t kStreams = 4;
        const VertexDeclarationGLES* declaration = nullptr;
        uint32_t destroyedDeclarations = 0;
        uint32_t channelMask = 0;
        int32_t maximum = 0;
        int32_t streamCount = 0;
        int32_t baseVertex = 0;
        uint32_t epoch = 0;
        uint32_t names[kStreams] = {};
        uint32_t strides[kStreams] = {};
    };
    BoundAttributes m_BoundAttributes;
    bool m_BoundAttributesValid = false;
    // Whether the current parameters read per-draw matrices besides the product.
    bool m_ReadsOtherMatrices = false;

    // Compute (GfxDeviceGLESCompute.cpp).
    bool HasCompute() const;
    // One slot takes a texture or a buffer, clearing the other kind.
    void SetRandomWriteTarget(int32_t index, TextureID texture, ComputeBufferID buffer);
    // Binds the random-write targets for a draw, then flushes the barriers.
    void BindRandomWriteTargetsForDraw();
    void ReleaseComputeObjects();
    static constexpr int32_t kRandomWriteSlots = 8;
    static constexpr int32_t kCounterSlots = 256;
    BarrierStateGLES m_Barriers;
    std::unordered_map<ComputeBufferID, ComputeBufferGLES> m_ComputeBuffers;
    std::unordered_map<ComputeBufferID, DataBufferGLES*> m_ComputeConstantBuffers;
    DataBufferGLES* m_SharedCounters = nullptr;
    ComputeBufferID m_CounterSlots[kCounterSlots] = {};
    TextureID m_RandomWriteTextures[kRandomWriteSlots] = {};
    ComputeBufferID m_RandomWriteBuffers[kRandomWriteSlots] = {};
    int32_t m_RandomWriteHighest = -1;

public:
    // The calls whose body the OpenGL ES device keeps from its base class.
#define KORVA_GLES_GFX_DEVICE_KEEPS_SetFrameResourceCount KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_BlendBarrier KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SetStencilRefBits KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_UpdateViewProjectionMatrix KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SetShaderPropertiesShared KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_CreateGpuProgram KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SetShadersMainThread KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ScheduleGeometryJobs KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ScheduleDynamicVBOGeometryJobs KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SyncGeometryJob KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SyncAllGeometryJobs KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_BeginDynamicBatch KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_DynamicBatchMesh KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_EndDynamicBatch KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_NotifyApplyPass KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ReleaseSharedMeshData KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ReleaseSharedTextureData KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ReleaseThreadSharedObject KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ResetActiveSurfaceStates KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ResetSurfaceState KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_GetActiveRenderSurfaceWidth KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_GetActiveRenderSurfaceHeight KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_GetBackBufferColorSurface KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_GetBackBufferDepthSurface KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_AllocRenderSurface KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_DeallocRenderSurface KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_IsRenderTargetSizeSupported KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ClearVertexDeclarationCache KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_PresentFrameWithFlags KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_DynamicVBOFrameEnd KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ReservedPassThrough KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_InsertCPUFence KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_GetNextCPUFence KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_WaitOnCPUFence KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ImmediateVertex KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ImmediateNormal KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ImmediateColor KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ImmediateTexCoordAll KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ImmediateTexCoord KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ImmediateBegin KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ImmediateEnd KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ResetFrameStats KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_BeginFrameStats KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_EndFrameStats KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SaveStats KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_RestoreStats KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SynchronizeStats KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SetGlobalDepthBias KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SubmitCommands KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_GetDefaultRTFormat KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_GetDefaultHDRRTFormat KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_GetNativeGfxDevice KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_GetRealRenderSurface KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_BroadcastPluginEvent KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_IssuePluginEvent KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_PrepareComputeResource KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_DrawProceduralIndirect KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_DrawProceduralIndexedIndirect KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SetStereoTarget KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SetStereoMode KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_NotifyExtensionModule KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_ReservedQueryFlag KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_GetDeviceKeyValue KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SetActiveDisplay KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_AsyncResourceUpload KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_SyncAsyncResourceUpload KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_IsFrameEndInRenderStep KORVA_GFX_KEPT
#define KORVA_GLES_GFX_DEVICE_KEEPS_CopyStateFrom KORVA_GFX_KEPT
    // Every other call of the list, in GfxDeviceGLES.cpp and the files of its
    // layers. The compute calls take the records of this header: the
    // resources ResolveComputeProgramResources fills are a
    // std::vector<ComputeConstantBufferRecordGLES> of constant buffers, a
    // ComputeKernelResourcesGLES and the uniform list (a
    // std::vector<ComputeUniformRecordGLES>); UpdateComputeResources takes
    // ComputeResourceListGLES of the three binding records (samplers come with
    // the textures); SetComputeUniform's parameter is a ComputeUniformGLES.
    // Pose buffers exist only while the GPU-skinning capability is set.
#define KORVA_GLES_GFX_DEVICE_CALL(name, result, parameters, arguments, kind, recorded)                                                    \
    KORVA_GFX_DECLARE_DEVICE_CALL(KORVA_GLES_GFX_DEVICE_KEEPS_##name, kind, result, name, parameters)
    KORVA_GFX_DEVICE_CALLS(KORVA_GLES_GFX_DEVICE_CALL)
    KORVA_GFX_THREADABLE_DEVICE_CALLS(KORVA_GLES_GFX_DEVICE_CALL)
#undef KORVA_GLES_GFX_DEVICE_CALL
};

// The device as the factory makes it, not started: checked against its
// owning thread (ThreadCheckedGfxDevice.h) in builds with asserts.
GfxDeviceGLES* NewGfxDeviceGLES();
