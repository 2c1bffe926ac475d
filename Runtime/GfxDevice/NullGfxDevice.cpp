#include "Runtime/GfxDevice/NullGfxDevice.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/Meshes/DynamicVBO.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
// A buffer of host memory.
class NullGfxBuffer final : public GfxBuffer
{
public:
    using GfxBuffer::GfxBuffer;
    std::vector<uint8_t> bytes;
};

// A declaration is the layout it was made for.
struct NullVertexDeclarationRecord
{
    VertexChannelLayout layout;
};

constexpr uint32_t kUnknownObject = 0xFFFFFFFFu;
} // namespace

struct VertexDeclaration
{
    NullVertexDeclarationRecord record;
};

class NullGfxDevice::NullVertexDeclarationCache final : public VertexDeclarationCache
{
public:
    explicit NullVertexDeclarationCache(NullGfxDevice& device) : m_Device(device) {}
    ~NullVertexDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override
    {
        auto* declaration = KORVA_NEW(VertexDeclaration, MemLabel::VertexData);
        declaration->record.layout = layout;
        m_Device.Name(declaration);
        return declaration;
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { KORVA_DELETE(declaration, MemLabel::VertexData); }

private:
    NullGfxDevice& m_Device;
};

NullGfxDevice::NullGfxDevice()
{
    m_Renderer = kGfxRendererNull;
    m_VertexDeclarations = std::make_unique<NullVertexDeclarationCache>(*this);
}

NullGfxDevice::~NullGfxDevice()
{
    SyncAllGeometryJobs();
    ReleaseDynamicVBO();
    CleanupSharedResources();
    // Buffers the caller did not delete are the device's to free.
    for (GfxBuffer* head : m_LiveBuffers)
    {
        while (head->m_Next != head)
            DeleteBuffer(head->m_Next);
    }
    m_VertexDeclarations.reset();
    if (m_BackBufferColor != nullptr)
        DeallocRenderSurface(m_BackBufferColor);
    if (m_BackBufferDepth != nullptr)
        DeallocRenderSurface(m_BackBufferDepth);
}

void NullGfxDevice::ResetCallCounts()
{
    for (int64_t& count : m_Calls)
        count = 0;
}

uint32_t NullGfxDevice::GetObjectNumber(const void* object) const
{
    if (object == nullptr)
        return 0;
    const auto found = m_ObjectNumbers.find(object);
    return found != m_ObjectNumbers.end() ? found->second : kUnknownObject;
}

namespace
{
// resize and copy rather than insert a range: g++ 12 warns falsely of an
// overflow when a range is inserted into an empty byte vector.
void AppendBytes(std::vector<uint8_t>& bytes, const void* data, size_t size)
{
    const size_t offset = bytes.size();
    bytes.resize(offset + size);
    std::memcpy(bytes.data() + offset, data, size);
}
} // namespace

void NullGfxDevice::AppendArgument(std::vector<uint8_t>& bytes, const void* object) const
{
    const uint32_t number = GetObjectNumber(object);
    AppendBytes(bytes, &number, sizeof(number));
}

void NullGfxDevice::AppendArgument(std::vector<uint8_t>& bytes, const char* text) const
{
    if (text != nullptr)
        AppendBytes(bytes, text, std::strlen(text) + 1);
}

template <class T> void NullGfxDevice::AppendArgument(std::vector<uint8_t>& bytes, const T& value) const
{
    if constexpr (std::is_pointer_v<T>)
    {
        AppendArgument(bytes, static_cast<const void*>(value));
    }
    else
    {
        static_assert(std::is_trivially_copyable_v<T>);
        AppendBytes(bytes, &value, sizeof(T));
    }
}

template <class... Args> void NullGfxDevice::Record(GfxDeviceCall call, const Args&... arguments)
{
    Count(call);
    if (!m_LogEnabled)
        return;
    GfxCommandLogRecord record{call, {}};
    (AppendArgument(record.arguments, arguments), ...);
    m_Log.push_back(std::move(record));
}

template <class Description, class State>
State* NullGfxDevice::Intern(std::vector<std::unique_ptr<Description>>& states, const Description& description)
{
    for (const std::unique_ptr<Description>& state : states)
    {
        if (std::memcmp(state.get(), &description, sizeof(Description)) == 0)
            return reinterpret_cast<State*>(state.get());
    }
    states.push_back(std::make_unique<Description>(description));
    Name(states.back().get());
    return reinterpret_cast<State*>(states.back().get());
}

// Render state.

void NullGfxDevice::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    Record(GfxDeviceCall::Clear, clearFlags, color, depth, stencil);
}

DeviceBlendState* NullGfxDevice::CreateBlendState(const GfxBlendState& state)
{
    DeviceBlendState* result = Intern<GfxBlendState, DeviceBlendState>(m_BlendStates, state);
    Record(GfxDeviceCall::CreateBlendState, state, result);
    return result;
}

DeviceDepthState* NullGfxDevice::CreateDepthState(const GfxDepthState& state)
{
    DeviceDepthState* result = Intern<GfxDepthState, DeviceDepthState>(m_DepthStates, state);
    Record(GfxDeviceCall::CreateDepthState, state, result);
    return result;
}

DeviceStencilState* NullGfxDevice::CreateStencilState(const GfxStencilState& state)
{
    DeviceStencilState* result = Intern<GfxStencilState, DeviceStencilState>(m_StencilStates, state);
    Record(GfxDeviceCall::CreateStencilState, state, result);
    return result;
}

DeviceRasterState* NullGfxDevice::CreateRasterState(const GfxRasterState& state)
{
    DeviceRasterState* result = Intern<GfxRasterState, DeviceRasterState>(m_RasterStates, state);
    Record(GfxDeviceCall::CreateRasterState, state, result);
    return result;
}

void NullGfxDevice::SetBlendState(const DeviceBlendState* state)
{
    Record(GfxDeviceCall::SetBlendState, state);
}

void NullGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    Record(GfxDeviceCall::SetRasterState, state);
}

void NullGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    Record(GfxDeviceCall::SetDepthState, state);
}

void NullGfxDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    Record(GfxDeviceCall::SetStencilState, state, stencilRef);
}

void NullGfxDevice::SetSRGBWrite(bool enable)
{
    Record(GfxDeviceCall::SetSRGBWrite, enable);
    m_SRGBWrite = enable;
}

bool NullGfxDevice::GetSRGBWrite()
{
    Count(GfxDeviceCall::GetSRGBWrite);
    return m_SRGBWrite;
}

void NullGfxDevice::SetUserBackfaceMode(bool enable)
{
    Record(GfxDeviceCall::SetUserBackfaceMode, enable);
    m_UserBackfaceMode = enable ? 1 : 0;
}

void NullGfxDevice::SetForceCullMode(int32_t cullMode)
{
    Record(GfxDeviceCall::SetForceCullMode, cullMode);
    m_ForceCullMode = cullMode;
}

void NullGfxDevice::SetWireframe(bool wire)
{
    Record(GfxDeviceCall::SetWireframe, wire);
    m_Wireframe = wire;
}

bool NullGfxDevice::GetWireframe()
{
    Count(GfxDeviceCall::GetWireframe);
    return m_Wireframe;
}

void NullGfxDevice::SetInvertProjectionMatrix(bool invert)
{
    Record(GfxDeviceCall::SetInvertProjectionMatrix, invert);
    GfxThreadableDevice::SetInvertProjectionMatrix(invert);
}

void NullGfxDevice::InvalidateState()
{
    Record(GfxDeviceCall::InvalidateState);
    GfxThreadableDevice::InvalidateState();
}

// Transforms, viewport, textures, programs.

void NullGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    Record(GfxDeviceCall::SetWorldMatrix, matrix);
    GfxThreadableDevice::SetWorldMatrix(matrix);
}

void NullGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    Record(GfxDeviceCall::SetViewMatrix, matrix);
    GfxThreadableDevice::SetViewMatrix(matrix);
}

void NullGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Record(GfxDeviceCall::SetProjectionMatrix, matrix);
    GfxThreadableDevice::SetProjectionMatrix(matrix);
}

void NullGfxDevice::SetOddNegativeScale(bool oddNegativeScale)
{
    Record(GfxDeviceCall::SetOddNegativeScale, oddNegativeScale);
}

void NullGfxDevice::SetViewport(const RectInt& rect)
{
    Record(GfxDeviceCall::SetViewport, rect);
    m_Viewport = rect;
}

RectInt NullGfxDevice::GetViewport()
{
    Count(GfxDeviceCall::GetViewport);
    return m_Viewport;
}

void NullGfxDevice::SetScissorRect(const RectInt& rect)
{
    Record(GfxDeviceCall::SetScissorRect, rect);
    m_ScissorRect = rect;
    m_ScissorEnabled = true;
}

void NullGfxDevice::DisableScissor()
{
    Record(GfxDeviceCall::DisableScissor);
    m_ScissorEnabled = false;
}

bool NullGfxDevice::IsScissorEnabled()
{
    Count(GfxDeviceCall::IsScissorEnabled);
    return m_ScissorEnabled;
}

RectInt NullGfxDevice::GetScissorRect()
{
    Count(GfxDeviceCall::GetScissorRect);
    return m_ScissorRect;
}

void NullGfxDevice::SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* textures)
{
    Record(GfxDeviceCall::SetTextures, stage, count);
    if (m_LogEnabled && textures != nullptr)
    {
        for (int32_t i = 0; i < count; ++i)
            AppendArgument(m_Log.back().arguments, textures[i]);
    }
}

void NullGfxDevice::SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel, float mipBias,
                                     bool hasMipMap, int32_t shadowMode, int32_t colorSpace)
{
    Record(GfxDeviceCall::SetTextureParams, texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap, shadowMode, colorSpace);
}

void NullGfxDevice::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    // The sheet is logged as its flat form: what the render thread would get.
    Count(GfxDeviceCall::SetShaderPropertiesCopied);
    if (!m_LogEnabled)
        return;
    m_Log.push_back({GfxDeviceCall::SetShaderPropertiesCopied, {}});
    std::vector<uint8_t>& flat = m_Log.back().arguments;
    flat.resize(properties.GetFlatSize());
    properties.CopyToFlat(flat.data());
}

bool NullGfxDevice::IsShaderActive(ShaderStage)
{
    Count(GfxDeviceCall::IsShaderActive);
    return false;
}

GpuProgram* NullGfxDevice::CreateGpuProgram(int32_t programType, const char* source, GpuProgramCreationOutput& output)
{
    GpuProgram* program = GfxThreadableDevice::CreateGpuProgram(programType, source, output);
    if (program != nullptr)
        Name(program);
    Record(GfxDeviceCall::CreateGpuProgram, programType, program);
    return program;
}

void NullGfxDevice::DestroySubProgram(SubProgram* subProgram)
{
    // Logged before it is freed, while its number still stands for it.
    Record(GfxDeviceCall::DestroySubProgram, subProgram);
    delete subProgram;
}

void NullGfxDevice::SetShadersThreadable(const GfxShaderStages& stages)
{
    // The six sub-programs (never this device's objects), then the six GPU programs.
    Record(GfxDeviceCall::SetShadersThreadable);
    if (m_LogEnabled)
    {
        for (SubProgram* program : stages.programs)
            AppendArgument(m_Log.back().arguments, program);
        for (GpuProgram* program : stages.gpuPrograms)
            AppendArgument(m_Log.back().arguments, program);
    }
}

void NullGfxDevice::NotifyApplyPass(const void* passArguments)
{
    GfxThreadableDevice::NotifyApplyPass(passArguments);
    Record(GfxDeviceCall::NotifyApplyPass);
}

bool NullGfxDevice::Init(int32_t)
{
    Count(GfxDeviceCall::Init);
    return true;
}

// Buffers and draws.

GfxBuffer* NullGfxDevice::CreateIndexBuffer()
{
    auto* buffer = KORVA_NEW(NullGfxBuffer, MemLabel::GfxDevice, GfxBuffer::Kind::Index);
    RegisterGfxBuffer(buffer);
    Name(buffer);
    Record(GfxDeviceCall::CreateIndexBuffer, static_cast<GfxBuffer*>(buffer));
    return buffer;
}

GfxBuffer* NullGfxDevice::CreateVertexBuffer()
{
    auto* buffer = KORVA_NEW(NullGfxBuffer, MemLabel::GfxDevice, GfxBuffer::Kind::Vertex);
    RegisterGfxBuffer(buffer);
    Name(buffer);
    Record(GfxDeviceCall::CreateVertexBuffer, static_cast<GfxBuffer*>(buffer));
    return buffer;
}

void NullGfxDevice::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data, uint32_t uploadFlags)
{
    Record(GfxDeviceCall::UpdateBuffer, buffer, usage, mode, size, uploadFlags);
    if (buffer == nullptr)
        return;
    auto& bytes = static_cast<NullGfxBuffer*>(buffer)->bytes;
    bytes.assign(size, 0);
    if (data != nullptr && size > 0)
        std::memcpy(bytes.data(), data, size);
    buffer->SetBufferSize(size);
}

void* NullGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Record(GfxDeviceCall::BeginBufferWrite, buffer, offset, size);
    if (buffer == nullptr || offset > buffer->GetBufferSize() || size > buffer->GetBufferSize() - offset)
        return nullptr;
    return static_cast<NullGfxBuffer*>(buffer)->bytes.data() + offset;
}

void NullGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    Record(GfxDeviceCall::EndBufferWrite, buffer, bytesWritten);
}

void NullGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    Record(GfxDeviceCall::DeleteBuffer, buffer);
    if (buffer == nullptr)
        return;
    UnregisterGfxBuffer(buffer);
    auto* owned = static_cast<NullGfxBuffer*>(buffer);
    KORVA_DELETE(owned, MemLabel::GfxDevice);
}

VertexDeclaration* NullGfxDevice::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    Count(GfxDeviceCall::GetVertexDeclaration);
    return m_VertexDeclarations->GetVertexDeclaration(layout);
}

void NullGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration, uint32_t channelMask)
{
    Record(GfxDeviceCall::DrawBuffers, indexBuffer, streamCount, rangeCount, declaration, channelMask);
    if (m_LogEnabled)
    {
        for (int32_t i = 0; i < streamCount; ++i)
        {
            AppendArgument(m_Log.back().arguments, streams[i].buffer);
            AppendArgument(m_Log.back().arguments, streams[i].stride);
        }
        for (int32_t i = 0; i < rangeCount; ++i)
            AppendArgument(m_Log.back().arguments, ranges[i]);
    }
    m_Stats.AddDrawBuffers(ranges, rangeCount);
}

void NullGfxDevice::SyncAllGeometryJobs()
{
    Count(GfxDeviceCall::SyncAllGeometryJobs);
    GfxThreadableDevice::SyncAllGeometryJobs();
}

// Render surfaces.

void NullGfxDevice::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    Record(GfxDeviceCall::ResolveColorSurface, source, destination);
}

void NullGfxDevice::DiscardContents(RenderSurfaceHandle& surface)
{
    Record(GfxDeviceCall::DiscardContents, surface);
}

RenderSurfaceHandle NullGfxDevice::GetActiveRenderColorSurface(int32_t index)
{
    Count(GfxDeviceCall::GetActiveRenderColorSurface);
    return index >= 0 && index < kMaxSupportedRenderTargets ? m_ActiveTargets.color[index] : nullptr;
}

RenderSurfaceHandle NullGfxDevice::GetActiveRenderDepthSurface()
{
    Count(GfxDeviceCall::GetActiveRenderDepthSurface);
    return m_ActiveTargets.depth;
}

int32_t NullGfxDevice::GetActiveRenderTargetCount()
{
    Count(GfxDeviceCall::GetActiveRenderTargetCount);
    return m_ActiveTargets.colorCount;
}

size_t NullGfxDevice::RenderSurfaceStructMemorySize(bool)
{
    return sizeof(RenderSurfaceBase);
}

bool NullGfxDevice::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat)
{
    Name(surface);
    Record(GfxDeviceCall::CreateColorRenderSurfacePlatform, surface, colorFormat);
    return true;
}

bool NullGfxDevice::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    Name(surface);
    Record(GfxDeviceCall::CreateDepthRenderSurfacePlatform, surface, depthFormat);
    return true;
}

void NullGfxDevice::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    Record(GfxDeviceCall::DestroyRenderSurfacePlatform, surface);
}

void NullGfxDevice::SetSurfaceLoadStoreAction(RenderSurfaceHandle surface, int32_t bits, int32_t keepMask)
{
    Record(GfxDeviceCall::SetSurfaceLoadStoreAction, surface, bits, keepMask);
}

void NullGfxDevice::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    Record(GfxDeviceCall::SetRenderTargetsImpl, setup.color[0], setup.depth, setup.colorCount, setup.mipLevel, setup.cubemapFace,
           setup.depthSlice, setup.flags);
    m_ActiveTargets = setup;
    ++m_Stats.renderTargetSwitches;
}

// Textures.

void NullGfxDevice::UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t*, size_t dataSize, int32_t width, int32_t height,
                                    int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace)
{
    Record(GfxDeviceCall::UploadTexture2D, texture, dimension, dataSize, width, height, format, mipCount, uploadFlags, usageMode,
           colorSpace);
}

void NullGfxDevice::UploadTextureSubData2D(TextureID texture, const uint8_t*, size_t dataSize, int32_t mipLevel, int32_t x, int32_t y,
                                           int32_t width, int32_t height, int32_t format, int32_t colorSpace)
{
    Record(GfxDeviceCall::UploadTextureSubData2D, texture, dataSize, mipLevel, x, y, width, height, format, colorSpace);
}

void NullGfxDevice::UploadTextureCube(TextureID texture, const uint8_t*, size_t dataSize, size_t faceDataSize, int32_t size, int32_t format,
                                      int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace)
{
    Record(GfxDeviceCall::UploadTextureCube, texture, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
}

void NullGfxDevice::UploadTexture3D(TextureID texture, const uint8_t*, size_t dataSize, int32_t width, int32_t height, int32_t depth,
                                    int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    Record(GfxDeviceCall::UploadTexture3D, texture, dataSize, width, height, depth, format, mipCount, uploadFlags);
}

void NullGfxDevice::DeleteTexture(TextureID texture)
{
    Record(GfxDeviceCall::DeleteTexture, texture);
}

// Frames.

bool NullGfxDevice::IsReadyToBeginFrame()
{
    Count(GfxDeviceCall::IsReadyToBeginFrame);
    return m_Ready;
}

void NullGfxDevice::BeginFrame()
{
    Record(GfxDeviceCall::BeginFrame);
    m_InsideFrame = true;
}

void NullGfxDevice::EndFrame()
{
    Record(GfxDeviceCall::EndFrame);
    m_InsideFrame = false;
}

void NullGfxDevice::PresentFrame()
{
    Record(GfxDeviceCall::PresentFrame);
}

void NullGfxDevice::PresentFrameWithFlags(uint32_t flags)
{
    Count(GfxDeviceCall::PresentFrameWithFlags);
    GfxThreadableDevice::PresentFrameWithFlags(flags);
}

void NullGfxDevice::DynamicVBOFrameEnd(uint64_t frameNumber)
{
    Record(GfxDeviceCall::DynamicVBOFrameEnd, frameNumber);
    GfxThreadableDevice::DynamicVBOFrameEnd(frameNumber);
}

bool NullGfxDevice::IsValidState()
{
    Count(GfxDeviceCall::IsValidState);
    return !m_Lost;
}

bool NullGfxDevice::HandleInvalidState()
{
    Count(GfxDeviceCall::HandleInvalidState);
    if (m_Lost && m_Recoverable)
        m_Lost = false;
    return !m_Lost;
}

void NullGfxDevice::Finish()
{
    Record(GfxDeviceCall::Finish);
}

bool NullGfxDevice::IsFrameEndInRenderStep()
{
    Count(GfxDeviceCall::IsFrameEndInRenderStep);
    return true;
}

// Read-back and statistics.

bool NullGfxDevice::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    Record(GfxDeviceCall::CaptureScreenshot, x, y, width, height);
    // Nothing was drawn: the pixels are black.
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    std::memset(rgba32, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return true;
}

bool NullGfxDevice::ReadbackImage(ImageReference&, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                                  int32_t destY)
{
    Record(GfxDeviceCall::ReadbackImage, left, bottom, width, height, destX, destY);
    return false;
}

void NullGfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int32_t x, int32_t y, int32_t width,
                                          int32_t height)
{
    Record(GfxDeviceCall::GrabIntoRenderTexture, color, depth, x, y, width, height);
}

void NullGfxDevice::BeforeDrawCall()
{
    Count(GfxDeviceCall::BeforeDrawCall);
}

void NullGfxDevice::ResetFrameStats()
{
    Count(GfxDeviceCall::ResetFrameStats);
    GfxThreadableDevice::ResetFrameStats();
}

void NullGfxDevice::ReleaseContextObjects()
{
    Record(GfxDeviceCall::ReleaseContextObjects);
}

DynamicVBO* NullGfxDevice::CreateDynamicVBO()
{
    Count(GfxDeviceCall::CreateDynamicVBO);
    return KORVA_NEW(GenericDynamicVBO, MemLabel::GfxDevice, *this, m_DynamicVBOMode, m_DynamicVBOMinSizes[0], m_DynamicVBOMinSizes[1]);
}

GfxDevice* CreateNullGfxDevice(int32_t)
{
    return KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice);
}

NullGfxDevice* InitializeNullGfxDevice()
{
    SetGfxDeviceFactoryOverride(&CreateNullGfxDevice);
    GfxDevice* device = InitializeGfxDevice(0);
    SetGfxDeviceFactoryOverride(nullptr);
    return static_cast<NullGfxDevice*>(device);
}
