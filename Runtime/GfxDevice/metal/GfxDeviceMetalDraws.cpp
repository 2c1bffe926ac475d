// The Metal device's draws: states, programs and their constant blocks,
// buffers, textures, viewport and scissor, and the draw calls recorded into
// the render encoder.
#include <algorithm>
#include <cstring>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalResources.h"
#include "Platform/Metal/MetalStates.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/ComputeBufferMetal.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalSamplers.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/GfxDevice/metal/MetalSurfaceFormats.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/metal/MetalShellServices.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
// Highest buffer index accepted for a constant buffer, inclusive: 30 passes, 31 is rejected.
constexpr int32_t kMaxBindIndex = 30;
const ChannelInfo kDefaultAttribute = {4, 0, 0, 4};

// A topology without a case of its own is drawn as a triangle list.
uint32_t MetalPrimitiveType(int32_t topology)
{
    switch (topology)
    {
    case kPrimitiveTriangleStrip:
        return MTLPrimitiveTypeTriangleStrip;
    case kPrimitiveLines:
        return MTLPrimitiveTypeLine;
    case kPrimitiveLineStrip:
        return MTLPrimitiveTypeLineStrip;
    case kPrimitivePoints:
        return MTLPrimitiveTypePoint;
    default:
        return MTLPrimitiveTypeTriangle;
    }
}

// A surface whose creation failed counts as having no texture. The cast is unchecked, so the
// records have to be the Metal device's own.
MTLTexture* TextureOf(const RenderSurfaceBase* surface)
{
    if (surface == nullptr || (surface->flags & kSurfaceCreateFailed) != 0)
        return nullptr;
    return static_cast<const RenderSurfaceMetal*>(surface)->texture;
}

// Reads the main texture, which on a depth record is the depth texture; ApplyDrawStateMetal uses
// it for both kinds. 0 is Metal's invalid format and stands for an absent attachment.
uint64_t SurfaceColorPixelFormat(const RenderSurfaceBase* surface)
{
    const MTLTexture* texture = TextureOf(surface);
    return texture != nullptr ? texture->pixelFormat() : 0;
}

uint64_t SurfaceStencilPixelFormat(const RenderSurfaceBase* surface)
{
    if (surface == nullptr || (surface->flags & kSurfaceCreateFailed) != 0 || surface->colorSurface != 0)
        return 0;
    const MTLTexture* stencil = static_cast<const RenderSurfaceMetal*>(surface)->stencilTexture;
    return stencil != nullptr ? stencil->pixelFormat() : 0;
}

// Bytes of one value of a stored constant type.
int32_t ConstantTypeBytes(int32_t type)
{
    switch (type)
    {
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    default:
        return 4;
    }
}

void CountBufferUpload(GfxDeviceStats& stats, const GfxBuffer& buffer, size_t size)
{
    if (buffer.GetKind() == GfxBuffer::Kind::Index)
    {
        ++stats.bufferUploads1;
        stats.bufferUploadBytes1 += static_cast<int32_t>(size);
    }
    else
    {
        ++stats.bufferUploads0;
        stats.bufferUploadBytes0 += static_cast<int32_t>(size);
    }
}

// A procedural draw as one range, for its encoder call and statistics.
DrawBuffersRange ProceduralRange(int32_t topology, int32_t vertexCount, int32_t indexCount, int32_t instanceCount)
{
    DrawBuffersRange range = {};
    range.topology = topology;
    range.vertexCount = static_cast<uint32_t>(std::max(vertexCount, 0));
    range.indexCount = static_cast<uint32_t>(std::max(indexCount, 0));
    range.instanceCount = static_cast<uint32_t>(std::max(instanceCount, 0));
    return range;
}

// No buffer gives nullptr; any other buffer must be a BufferMetal, as the cast does not check.
MTLBuffer* CurrentMetalBuffer(GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<BufferMetal*>(buffer)->CurrentSlot().buffer : nullptr;
}
} // namespace

// States.

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state)
{
    return reinterpret_cast<DeviceBlendState*>(const_cast<GfxBlendState*>(m_Caches->CreateBlendState(state)));
}

DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state)
{
    return reinterpret_cast<DeviceDepthState*>(const_cast<GfxDepthState*>(m_Caches->CreateDepthState(state)));
}

DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return reinterpret_cast<DeviceStencilState*>(const_cast<GfxStencilState*>(m_Caches->CreateStencilState(state)));
}

DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return reinterpret_cast<DeviceRasterState*>(const_cast<GfxRasterState*>(m_Caches->CreateRasterState(state)));
}

// Needs no dirty flag, unlike the other states: the blend state is part of the pipeline key, which
// ApplyDrawStateMetal builds anew for each draw.
void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state)
{
    m_BlendState = reinterpret_cast<const GfxBlendState*>(state);
}

// Only recorded here; ApplyDrawStateMetal sends it to the encoder at the next draw. The other
// setters that mark the raster state dirty feed the same step, so several changes between two
// draws cost one update.
void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state)
{
    m_RasterState = reinterpret_cast<const GfxRasterState*>(state);
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state)
{
    m_DepthState = reinterpret_cast<const GfxDepthState*>(state);
    m_DepthStencilDirty = true;
}

// The reference value shares the dirty flag with the depth and stencil states, so changing it
// alone also fetches the depth-stencil object again.
void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    m_StencilState = reinterpret_cast<const GfxStencilState*>(state);
    m_StencilRef = stencilRef;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
}

bool GfxDeviceMetal::GetSRGBWrite()
{
    return m_SRGBWrite;
}

void GfxDeviceMetal::SetUserBackfaceMode(bool enable)
{
    m_UserBackfaceMode = enable ? 1 : 0;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetForceCullMode(int32_t cullMode)
{
    m_ForceCullMode = cullMode;
    m_RasterDirty = true;
}

void GfxDeviceMetal::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    m_RasterDirty = true;
}

bool GfxDeviceMetal::GetWireframe()
{
    return m_Wireframe;
}

void GfxDeviceMetal::SetOddNegativeScale(bool oddNegativeScale)
{
    m_OddNegativeScale = oddNegativeScale;
    m_RasterDirty = true;
}

// Viewport and scissor.

RectInt GfxDeviceMetal::FlipToEncoder(const RectInt& rect) const
{
    const RenderSurfaceBase* color = m_ActiveTargets.color[0];
    if (color == nullptr || color->backBuffer == 0)
        return rect;
    // The back buffer's rows run top down in Metal.
    const int32_t height = color->height;
    const int32_t low = height - rect.y - rect.height;
    const int32_t high = height - rect.y;
    RectInt flipped = rect;
    // Ordering the two edges first lets a negative height work: y 300 with height -200 on 720 rows
    // gives edges 620 and 420, hence y 420 and height 200.
    flipped.y = std::max(0, std::min(low, high));
    flipped.height = std::max(0, std::max(low, high) - flipped.y);
    return flipped;
}

// Sets the records without calling the encoder. The size is that of the active mip level: a width
// of 1024 at level 2 gives 256. Without a colour target the rectangles are empty.
void GfxDeviceMetal::ResetViewportAndScissor()
{
    const RenderSurfaceBase* color = m_ActiveTargets.color[0];
    const int32_t mip = std::max(m_ActiveTargets.mipLevel, 0);
    const RectInt full = color != nullptr ? RectInt{0, 0, color->width >> mip, color->height >> mip} : RectInt{0, 0, 0, 0};
    m_Viewport = full;
    m_ScissorRect = full;
    m_EncoderViewport = full;
    m_EncoderScissor = full;
}

void GfxDeviceMetal::ApplyViewportMetal()
{
    if (m_Commands.renderEncoder == nullptr)
        return;
    m_Commands.renderEncoder->setViewport(m_EncoderViewport.x, m_EncoderViewport.y, m_EncoderViewport.width, m_EncoderViewport.height, 0.0,
                                          1.0);
}

// Two forms are kept: the caller's rectangle, which GetViewport returns, and the encoder's, which
// may be flipped. Without an open encoder the values are just stored.
void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    m_EncoderViewport = FlipToEncoder(rect);
    ApplyViewportMetal();
}

RectInt GfxDeviceMetal::GetViewport()
{
    return m_Viewport;
}

// Keeps the caller's form for GetScissorRect next to the encoder's form, like the viewport. The
// encoder takes unsigned values.
void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    m_EncoderScissor = FlipToEncoder(rect);
    if (m_Commands.renderEncoder != nullptr)
        m_Commands.renderEncoder->setScissorRect(static_cast<uint64_t>(m_EncoderScissor.x), static_cast<uint64_t>(m_EncoderScissor.y),
                                                 static_cast<uint64_t>(m_EncoderScissor.width),
                                                 static_cast<uint64_t>(m_EncoderScissor.height));
}

// Metal has no switch to turn the scissor off, so a rectangle covering colour target 0 takes its
// place.
void GfxDeviceMetal::DisableScissor()
{
    const RenderSurfaceBase* color = m_ActiveTargets.color[0];
    SetScissorRect(color != nullptr ? RectInt{0, 0, color->width, color->height} : RectInt{0, 0, 0, 0});
}

bool GfxDeviceMetal::IsScissorEnabled()
{
    // The encoder always has a scissor: the whole target when none is set.
    return false;
}

RectInt GfxDeviceMetal::GetScissorRect()
{
    return m_ScissorRect;
}

// Programs and their constants.

void GfxDeviceMetal::SetShadersMainThread(const GfxShaderStages& stages, const ShaderPropertySheet* properties,
                                          const uint8_t* parameterData)
{
    GfxThreadableDevice::SetShadersMainThread(stages, properties, parameterData);
}

// Works in two passes. The first records the programs and reserves ring space for the constant
// buffers of all stages; the second writes the values. Writing needs the block addresses, so it
// waits until EndLayout has closed the layout. Stage 0 is left out, being the one the compute code
// uses.
void GfxDeviceMetal::SetShadersThreadable(const GfxShaderStages& stages)
{
    EnsureRenderEncoder();
    m_Ring->BeginLayout();
    for (int32_t stage = 1; stage < kShaderStageCount; ++stage)
    {
        GpuProgram* program = stages.gpuPrograms[stage];
        // The cast is valid only for programs of back-end kind 2. Any other program is treated as
        // absent, and its parameters are then dropped with it.
        m_Programs[stage] = program != nullptr && program->m_BackEndKind == 2 ? static_cast<const GpuProgramMetal*>(program) : nullptr;
        m_Parameters[stage] = m_Programs[stage] != nullptr ? stages.parameters[stage] : nullptr;
        // Stays false until the stage's buffers have been reserved. While it is false no code may
        // ask the ring for this stage's blocks; ApplyGpuProgramValuesMetal and BeforeDrawCall both
        // test it.
        m_StageConstants[stage] = false;
        if (m_Parameters[stage] == nullptr)
            continue;
        const dynamic_array<GpuProgramParameters::ConstantBuffer>& buffers = m_Parameters[stage]->GetConstantBuffers();
        int64_t total = 0;
        bool indicesFit = true;
        for (const GpuProgramParameters::ConstantBuffer& buffer : buffers)
        {
            // Each size is rounded up to a multiple of 64 for the sum: 100 bytes count as 128, and
            // 64 stay 64.
            total += (buffer.size + 63) & ~63;
            if (buffer.bindIndex < 0 || buffer.bindIndex > kMaxBindIndex)
            {
                PrintConsole("Metal: constant buffer bind index %d is out of range\n", buffer.bindIndex);
                indicesFit = false;
            }
        }
        if (total > ConstantBufferRing::kBufferSize)
        {
            PrintConsole("Metal: constant buffers of %d bytes do not fit the 524288-byte ring buffer\n", static_cast<int32_t>(total));
            continue;
        }
        // One bad index drops the constants of the whole stage, not just that buffer. The check
        // follows the loop so that each bad index gets its message.
        if (!indicesFit)
            continue;
        for (const GpuProgramParameters::ConstantBuffer& buffer : buffers)
            m_Ring->AddConstantBuffer(stage, buffer.size, buffer.bindIndex);
        m_StageConstants[stage] = true;
    }
    m_Ring->EndLayout();
    for (int32_t stage = 1; stage < kShaderStageCount; ++stage)
    {
        if (m_Programs[stage] != nullptr && m_Parameters[stage] != nullptr && stages.parameterData[stage] != nullptr)
            ApplyGpuProgramValuesMetal(*m_Programs[stage], *m_Parameters[stage], stages.parameterData[stage]);
    }
}

// Reads a packed value stream: the loose values, then one list for each constant buffer in
// declaration order, then the texture bindings. No list states its length in bytes, so each has to
// be stepped through completely, even when nothing is written, or the next would be read from the
// wrong place.
void GfxDeviceMetal::ApplyGpuProgramValuesMetal(const GpuProgramMetal& program, const GpuProgramParameters& parameters,
                                                const uint8_t* values)
{
    const int32_t stage = program.stage;
    if (stage < 0 || stage >= kShaderStageCount)
        return;
    const uint8_t* stream = values;
    auto readWord = [&stream]()
    {
        // Copied bytewise, so the stream needs no particular alignment.
        uint32_t word;
        std::memcpy(&word, stream, sizeof(word));
        stream += sizeof(word);
        return word;
    };
    // Metal keeps every value in a constant buffer: the loose section holds
    // at most entries to step over.
    auto walk = [&](const GpuProgramParameters::ValueList& list, const GpuProgramParameters::ConstantBuffer* buffer)
    {
        // Without a buffer there is no destination, and the list is then just stepped over.
        uint8_t* destination = buffer != nullptr ? m_Ring->BlockAddress(stage, buffer->bindIndex) : nullptr;
        for (;;)
        {
            const uint32_t header = readWord();
            // The low half of a header is the parameter index, the high half the element count:
            // 0x00030002 means three elements of parameter 2. Index 0xFFFF, or one past the
            // parameter list, ends the list.
            const uint32_t index = header & 0xFFFFu;
            if (index == 0xFFFFu || index >= list.params.size())
                return;
            const int32_t count = static_cast<int32_t>(header >> 16);
            const size_t elementBytes = GpuProgramParameters::PackedElementBytes(list, index);
            const uint8_t* data = stream;
            // The stream moves on before any of the tests below, so a value that is skipped does
            // not shift the ones after it.
            stream += elementBytes * static_cast<size_t>(count);
            if (destination == nullptr)
                continue;
            const GpuProgramParameters::ValueParameter& parameter = list.params[index];
            const int32_t typeBytes = ConstantTypeBytes(parameter.type);
            const auto* floats = reinterpret_cast<const float*>(data);
            if (elementBytes == 16 && parameter.columnCount == 2 && (parameter.flags & GpuProgramParameters::kValueMatrix) == 0)
            {
                // Two columns: the first two floats of each 16-byte element,
                // packed two by two as MSL's two-component arrays are.
                if (parameter.index + static_cast<int64_t>(count) * 2 * typeBytes > buffer->size)
                    continue;
                for (int32_t e = 0; e < count; ++e)
                {
                    float pair[2];
                    std::memcpy(pair, data + 16 * static_cast<size_t>(e), sizeof(pair));
                    // Elements lie 16 bytes apart in the stream but two values apart in the block.
                    // With 4-byte values, three elements go to index, index + 8 and index + 16;
                    // with 2-byte values, to index, index + 4 and index + 8.
                    WriteConvertedConstants(destination, parameter.type, parameter.index + e * 2 * typeBytes, pair, 2);
                }
                continue;
            }
            // The number of single values, not of elements: one 64-byte element is 16 values,
            // which take 64 bytes as a 4-byte type and 32 as a 2-byte type.
            const int32_t written = static_cast<int32_t>(elementBytes / 4) * count;
            // A value past its constant buffer's end is not written.
            if (parameter.index < 0 || parameter.index + static_cast<int64_t>(written) * typeBytes > buffer->size)
                continue;
            WriteConvertedConstants(destination, parameter.type, parameter.index, floats, written);
        }
    };
    walk(parameters.GetValueList(), nullptr);
    // A stage without reserved space walks its lists with no buffer, which keeps the stream in
    // step for the textures.
    for (const GpuProgramParameters::ConstantBuffer& buffer : parameters.GetConstantBuffers())
        walk(buffer.values, m_StageConstants[stage] ? &buffer : nullptr);
    // The lambdas advance the stream by reference, so here it points just past the last constant
    // list, where the texture bindings begin.
    ApplyTextureBindings(stream, *this, static_cast<ShaderStage>(stage));
}

// Applies a property sheet over the programs already set. Each stage's parameters turn the sheet
// into the stream that ApplyGpuProgramValuesMetal reads. The scratch array is a member cleared for
// each stage, so its contents do not outlive one turn of the loop.
void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (properties.GetPropertyCount() == 0)
        return;
    EnsureRenderEncoder();
    for (int32_t stage = 1; stage < kShaderStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr)
            continue;
        m_SheetValues.clear();
        m_Parameters[stage]->PrepareSheetValues(properties, m_SheetValues);
        if (!m_SheetValues.empty())
            ApplyGpuProgramValuesMetal(*m_Programs[stage], *m_Parameters[stage], m_SheetValues.data());
    }
}

// A stage outside the table is reported as inactive.
bool GfxDeviceMetal::IsShaderActive(ShaderStage stage)
{
    const int32_t index = static_cast<int32_t>(stage);
    return index >= 0 && index < kShaderStageCount && m_Programs[index] != nullptr;
}

void GfxDeviceMetal::DestroySubProgram(SubProgram* subProgram)
{
    // Sub-programs are made with plain new by the shader code and end here.
    delete subProgram;
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    // The caches forget the program before the base class call, while the pointer still refers to
    // a live object.
    if (program != nullptr && program->m_BackEndKind == 2)
        m_Caches->ForgetProgram(static_cast<const GpuProgramMetal*>(program));
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        // A stage that still names the program would leave BeforeDrawCall and the pipeline key
        // with a dangling pointer.
        if (program != nullptr && m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            m_Parameters[stage] = nullptr;
        }
    }
    // A pipeline made from it may be gone.
    m_CurrentPipeline = nullptr;
    GfxThreadableDevice::DestroyGpuProgram(program);
}

// Fills in the matrices that change from draw to draw and binds the stages' constant buffers. It
// relies on SetShadersThreadable having reserved the blocks, so stages without program, parameters
// or reserved space are passed over.
void GfxDeviceMetal::BeforeDrawCall()
{
    EnsureRenderEncoder();
    const Matrix4x4f& worldView = GetWorldViewMatrix();
    for (int32_t stage = 1; stage < kShaderStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Parameters[stage] == nullptr || !m_StageConstants[stage])
            continue;
        const BuiltinPerDrawMatrixParam* matrices = m_Parameters[stage]->GetPerDrawMatrixParams();
        for (const GpuProgramParameters::ConstantBuffer& buffer : m_Parameters[stage]->GetConstantBuffers())
        {
            if (buffer.bindIndex < 0)
                continue;
            // A matrix names its buffer by the low 16 bits of the name with the size above them:
            // name 5 and size 256 make 0x01000005. Both parts have to match, so buffers sharing a
            // name but differing in size are told apart.
            const int32_t identity =
                static_cast<int32_t>((static_cast<uint32_t>(buffer.name) & 0xFFFFu) | (static_cast<uint32_t>(buffer.size) << 16));
            uint8_t* block = m_Ring->BlockAddress(stage, buffer.bindIndex);
            for (int32_t m = 0; m < kBuiltinPerDrawMatrixCount; ++m)
            {
                const BuiltinPerDrawMatrixParam& param = matrices[m];
                // A matrix takes 64 bytes and is written whole or not at all. In a 256-byte
                // buffer, location 192 is the last that fits. A negative location means that the
                // program does not use the matrix.
                if (param.location < 0 || param.constantBuffer != identity || param.location + 64 > buffer.size)
                    continue;
                Matrix4x4f value;
                // The number selects the matrix: 0 projection times world-view, 1 world-view, 2
                // world, 3 inverse world, 4 transposed world-view, and the rest the inverse
                // transpose of world-view. The order must match that of the parameter array.
                switch (m)
                {
                case 0:
                    MultiplyMatrices4x4(&GetDeviceProjectionMatrix(), &worldView, &value);
                    break;
                case 1:
                    value = worldView;
                    break;
                case 2:
                    value = m_WorldMatrix;
                    break;
                case 3:
                    InvertMatrix4x4_General3D(m_WorldMatrix.m_Data, value.m_Data);
                    break;
                case 4:
                    value = worldView;
                    value.Transpose();
                    break;
                default:
                    InvertMatrix4x4_Full(worldView, value);
                    value.Transpose();
                    break;
                }
                std::memcpy(block + param.location, value.m_Data, sizeof(value.m_Data));
            }
            // The binding is made even when no matrix went into the buffer, because its other
            // values are needed by the draw too.
            m_Ring->BindConstantBuffer(m_Commands, stage, buffer.bindIndex);
        }
    }
    m_Ring->CopyBlockForward();
}

// Draws.

bool GfxDeviceMetal::ApplyDrawStateMetal(const ChannelInfo* layout, const VertexStreamSource* streams, int32_t streamCount,
                                         uint32_t channelMask, MetalPipelineKey& key)
{
    EnsureRenderEncoder();
    MTLRenderCommandEncoder* encoder = m_Commands.renderEncoder;
    if (encoder == nullptr)
        return false;
    const RenderSurfaceBase* depthSurface = m_ActiveTargets.depth;
    // A surface in the depth slot counts as depth only if its record is not a colour one.
    const uint64_t depthFormat = depthSurface != nullptr && depthSurface->colorSurface == 0 ? SurfaceColorPixelFormat(depthSurface) : 0;
    const uint64_t stencilFormat = SurfaceStencilPixelFormat(depthSurface);
    const bool hasDepth = depthFormat != 0;
    const bool hasStencil = stencilFormat != 0;

    key = MakeMetalPipelineKey();
    key.vertexProgram = m_Programs[1];
    key.fragmentProgram = m_Programs[2];
    key.channelLayout = layout;
    key.blendState = m_BlendState;
    key.channelMask = channelMask;
    for (int32_t i = 0; i < streamCount && i < 4; ++i)
        key.streamStrides[i] = static_cast<uint8_t>(streams[i].stride);
    const int32_t colorCount = std::min(m_ActiveTargets.colorCount, kMaxSupportedRenderTargets);
    for (int32_t i = 0; i < colorCount; ++i)
        key.colorFormats[i] = SurfaceColorPixelFormat(m_ActiveTargets.color[i]);
    key.depthFormat = depthFormat;
    key.stencilFormat = stencilFormat;
    const RenderSurfaceBase* color0 = m_ActiveTargets.color[0];
    // The sample count comes from colour target 0; with no colour target, or a count below 1, it
    // is 1.
    key.sampleCount = color0 != nullptr ? std::max(color0->samples, 1) : 1;
    // Depth writing enters the key as 0 when there is no depth attachment, whatever the depth
    // state says.
    key.depthWrite = hasDepth && m_DepthState != nullptr ? m_DepthState->write : 0;
    key.hasStencil = hasStencil ? 1 : 0;
    for (int32_t channel = 0; channel < kVertexChannelCount; ++channel)
    {
        // A channel that the shader mask asks for but the layout lacks must still be fed. A null
        // layout, as in procedural draws, lacks them all, but those draws pass an empty mask.
        if ((channelMask & (1u << channel)) != 0 && (layout == nullptr || layout[channel].dimension == 0))
            key.needsDefaultAttribute = 1;
    }
    // Vertex streams share Metal's buffer indices with the program's own buffers and so come after
    // them. With one buffer parameter and two constant buffers, the streams start at index 3.
    if (const GpuProgramParameters* vertex = m_Parameters[1])
        key.firstVertexBufferIndex = static_cast<int32_t>(vertex->GetBufferParams().size() + vertex->GetConstantBuffers().size());
    MTLRenderPipelineState* pipeline = m_Caches->GetRenderPipelineState(key, colorCount, kDefaultAttribute);

    // Runs before the pipeline test, so the matrices are written and the constants bound even when
    // the draw is then skipped.
    BeforeDrawCall();
    // A draw whose pipeline could not be made is skipped.
    if (pipeline == nullptr)
        return false;
    // Setting the same pipeline again is avoided. DestroyGpuProgram clears the remembered one, so
    // a new pipeline at a reused address is not mistaken for it.
    if (pipeline != m_CurrentPipeline)
    {
        encoder->setRenderPipelineState(pipeline);
        m_CurrentPipeline = pipeline;
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        DepthStencilKey depthKey = MakeDepthStencilKey();
        depthKey.depth = m_DepthState;
        depthKey.stencil = m_StencilState;
        depthKey.invertProjection = m_InvertProjectionMatrix;
        depthKey.hasDepth = hasDepth ? 1 : 0;
        depthKey.hasStencil = hasStencil ? 1 : 0;
        MTLDepthStencilState* depthStencil = m_Caches->GetDepthStencilState(depthKey, GetMetalShellServices().IsSystemVersion81OrLater());
        if (hasDepth)
            encoder->setDepthStencilState(depthStencil);
        encoder->setStencilReferenceValue(static_cast<uint32_t>(m_StencilRef));
        m_CurrentStencilRef = m_StencilRef;
    }
    // Without a raster state the flag stays set, so the values are sent once a state arrives.
    if (m_RasterDirty && m_RasterState != nullptr)
    {
        m_RasterDirty = false;
        // A forced mode of -1 means none, and the raster state's own mode applies.
        const int32_t cull = m_ForceCullMode != -1 ? m_ForceCullMode : m_RasterState->cullMode;
        encoder->setCullMode(static_cast<uint32_t>(cull));
        // Each of the three settings flips the winding when changed alone. With culling on and all
        // three off, the inner comparison is true, the outer one false, and the winding is
        // clockwise. An odd negative scale makes the inner one false and the result
        // counter-clockwise; inverting the projection as well brings back clockwise.
        const bool counterClockwise = cull != 0 && ((m_OddNegativeScale == (m_UserBackfaceMode != 0)) == (m_InvertProjectionMatrix != 0));
        encoder->setFrontFacingWinding(counterClockwise ? MTLWindingCounterClockwise : MTLWindingClockwise);
        // The state's bias and the global bias are added before the sign is changed: 2 and 1 give
        // -3.
        encoder->setDepthBias_slopeScale_clamp(-(static_cast<float>(m_RasterState->depthBias) + m_GlobalDepthBias),
                                               -(m_RasterState->slopeScaledDepthBias + m_GlobalSlopeDepthBias), 0.0f);
        encoder->setTriangleFillMode(m_Wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
    }
    // Binds the remembered textures of the draw stages again when marked dirty. Identifiers 0 and
    // all bits set are passed over, and stage 0 is not part of the loop.
    if (m_BoundTextures->dirty)
    {
        for (int32_t stage = 1; stage < MetalBoundTextures::kStages; ++stage)
        {
            for (int32_t index = 0; index < MetalBoundTextures::kIndices; ++index)
            {
                const TextureID id = m_BoundTextures->ids[stage][index];
                if (id != 0 && id != ~TextureID(0))
                    BindMetalTexture(*m_Samplers, *m_Textures, m_Commands, stage, index, index, id);
            }
        }
        m_BoundTextures->dirty = false;
    }
    return true;
}

void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                 const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration, uint32_t channelMask)
{
    if (declaration == nullptr)
        return;
    const AutoreleasePool pool;
    const ChannelInfo* layout = AsVertexDeclarationMetal(declaration)->layout.channels;
    MetalPipelineKey key;
    // The state is applied before the ranges are looked at, so a call without ranges still updates
    // the encoder but draws nothing and counts nothing.
    if (!ApplyDrawStateMetal(layout, streams, streamCount, channelMask, key) || ranges == nullptr || rangeCount <= 0)
        return;
    MTLRenderCommandEncoder* encoder = m_Commands.renderEncoder;
    MTLBuffer* indices = CurrentMetalBuffer(indexBuffer);
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // The base vertex is applied as a byte offset on each stream, not in the draw call: base
        // 100 with a stride of 32 starts at byte 3200. The streams are therefore bound again when
        // the base differs from that of the previous range.
        if (i == 0 || range.baseVertex != ranges[i - 1].baseVertex)
        {
            for (int32_t stream = 0; stream < streamCount; ++stream)
                encoder->setVertexBuffer_offset_atIndex(CurrentMetalBuffer(streams[stream].buffer),
                                                        static_cast<uint64_t>(range.baseVertex) * streams[stream].stride,
                                                        static_cast<uint64_t>(key.firstVertexBufferIndex + stream));
            // The default attribute buffer sits four places after the first stream, behind the
            // four streams the key has strides for. With streams starting at 3, it is at 7.
            if (key.needsDefaultAttribute != 0)
                encoder->setVertexBuffer_offset_atIndex(m_DefaultAttributeBuffer, 0, static_cast<uint64_t>(key.firstVertexBufferIndex + 4));
        }
        // An instance count of 0 marks an ordinary draw and is sent as one instance; the
        // statistics get the range as it was.
        const uint64_t instances = range.instanceCount == 0 ? 1 : range.instanceCount;
        if (indexBuffer != nullptr)
            encoder->drawIndexedPrimitives_indexCount_indexType_indexBuffer_indexBufferOffset_instanceCount(
                MetalPrimitiveType(range.topology), range.indexCount, MTLIndexTypeUInt16, indices, range.firstIndex, instances);
        else
            encoder->drawPrimitives_vertexStart_vertexCount_instanceCount(MetalPrimitiveType(range.topology), range.firstVertex,
                                                                          range.vertexCount, instances);
    }
    m_Stats.AddDrawBuffers(ranges, rangeCount);
}

void GfxDeviceMetal::DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    const AutoreleasePool pool;
    MetalPipelineKey key;
    // Procedural draws have no vertex layout, streams or channels; the shader makes its vertices
    // from the vertex index.
    if (!ApplyDrawStateMetal(nullptr, nullptr, 0, 0, key))
        return;
    const DrawBuffersRange range = ProceduralRange(topology, vertexCount, 0, instanceCount);
    m_Commands.renderEncoder->drawPrimitives_vertexStart_vertexCount_instanceCount(MetalPrimitiveType(topology), 0, range.vertexCount,
                                                                                   range.instanceCount == 0 ? 1 : range.instanceCount);
    m_Stats.AddDrawBuffers(&range, 1);
}

void GfxDeviceMetal::DrawProceduralIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount,
                                           int32_t firstIndex)
{
    if (indexBuffer == nullptr)
        return;
    const AutoreleasePool pool;
    MetalPipelineKey key;
    if (!ApplyDrawStateMetal(nullptr, nullptr, 0, 0, key))
        return;
    const DrawBuffersRange range = ProceduralRange(topology, 0, indexCount, instanceCount);
    m_Commands.renderEncoder->drawIndexedPrimitives_indexCount_indexType_indexBuffer_indexBufferOffset_instanceCount(
        MetalPrimitiveType(topology), range.indexCount, MTLIndexTypeUInt16, CurrentMetalBuffer(indexBuffer),
        static_cast<uint64_t>(std::max(firstIndex, 0)) * 2, range.instanceCount == 0 ? 1 : range.instanceCount);
    m_Stats.AddDrawBuffers(&range, 1);
}

// The argument buffer of an indirect draw is a compute buffer, the offset
// from its start; the GPU reads the counts. No statistics: the CPU does not
// know them.
void GfxDeviceMetal::DrawProceduralIndirect(int32_t topology, ComputeBufferID arguments, uint32_t offset)
{
    // The argument buffer is checked before any state is applied, so a missing one leaves the
    // encoder as it was.
    const ComputeBufferMetal* record = FindComputeBufferMetal(arguments);
    if (record == nullptr || record->storage.buffer == nullptr)
        return;
    const AutoreleasePool pool;
    MetalPipelineKey key;
    if (!ApplyDrawStateMetal(nullptr, nullptr, 0, 0, key))
        return;
    m_Commands.renderEncoder->drawPrimitives_indirectBuffer_indirectBufferOffset(MetalPrimitiveType(topology), record->storage.buffer,
                                                                                 offset);
}

void GfxDeviceMetal::DrawProceduralIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, ComputeBufferID arguments, uint32_t offset)
{
    const ComputeBufferMetal* record = FindComputeBufferMetal(arguments);
    if (indexBuffer == nullptr || record == nullptr || record->storage.buffer == nullptr)
        return;
    const AutoreleasePool pool;
    MetalPipelineKey key;
    if (!ApplyDrawStateMetal(nullptr, nullptr, 0, 0, key))
        return;
    m_Commands.renderEncoder->drawIndexedPrimitives_indexType_indexBuffer_indexBufferOffset_indirectBuffer_indirectBufferOffset(
        MetalPrimitiveType(topology), MTLIndexTypeUInt16, CurrentMetalBuffer(indexBuffer), 0, record->storage.buffer, offset);
}

// Buffers and declarations.

GfxBuffer* GfxDeviceMetal::NewBufferMetal(GfxBuffer::Kind kind)
{
    // The new buffer is registered with the device here, and DeleteBuffer undoes that. Index and
    // vertex buffers differ only in their kind, which also decides the statistic their uploads
    // count under.
    auto* buffer = KORVA_NEW(BufferMetal, MemLabel::GfxDevice, kind, *m_Device, m_Frames.frameNumber, m_Frames.completedFrame);
    RegisterGfxBuffer(buffer);
    return buffer;
}

GfxBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    return NewBufferMetal(GfxBuffer::Kind::Index);
}

GfxBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    return NewBufferMetal(GfxBuffer::Kind::Vertex);
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    static_cast<BufferMetal*>(buffer)->Update(usage, mode, data, size);
    // An update without data still reaches the buffer but is not counted as an upload.
    if (data != nullptr)
        CountBufferUpload(m_Stats, *buffer, size);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    CountBufferUpload(m_Stats, *buffer, buffer->GetBufferSize());
    return static_cast<BufferMetal*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t)
{
    if (buffer != nullptr)
        static_cast<BufferMetal*>(buffer)->EndWrite();
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unregistered while the object still exists, then deleted as the type it was created with.
    UnregisterGfxBuffer(buffer);
    KORVA_DELETE(static_cast<BufferMetal*>(buffer), MemLabel::GfxDevice);
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    return m_VertexDeclarations->GetVertexDeclaration(layout);
}

void GfxDeviceMetal::ClearVertexDeclarationCache()
{
    m_VertexDeclarations->Clear();
}

// Textures.

void GfxDeviceMetal::SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* textures)
{
    // The two binding types are reinterpreted as each other. The assertion catches a difference in
    // size alone; the order and meaning of the fields have to be kept equal by hand.
    static_assert(sizeof(GfxTextureBinding) == sizeof(MetalTextureBinding));
    SetMetalTextures(*m_BoundTextures, *m_Samplers, *m_Textures, m_Commands, static_cast<int32_t>(stage), count,
                     reinterpret_cast<const MetalTextureBinding*>(textures));
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, int32_t, int32_t filter, int32_t wrap, int32_t anisoLevel, float, bool hasMipMap,
                                      int32_t, int32_t)
{
    // The unnamed parameters are accepted for the common interface and have no effect here.
    SetMetalTextureParams(*m_Textures, texture, filter, wrap, anisoLevel, hasMipMap);
}

void GfxDeviceMetal::UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t dataSize, int32_t width,
                                     int32_t height, int32_t format, int32_t mipCount, uint32_t, int32_t, int32_t colorSpace)
{
    // The 2D, cube and 3D uploads share one function. This one passes the caller's dimension, no
    // separate face size and a depth of 1.
    UploadMetalTexture(*m_Textures, *m_Device, m_Classes, texture, dimension, format, data, dataSize, 0, width, height, 1, mipCount,
                       colorSpace);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x, int32_t y,
                                            int32_t width, int32_t height, int32_t format, int32_t)
{
    UploadMetalTextureSubData2D(*m_Textures, texture, data, dataSize, mipLevel, x, y, width, height, format);
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int32_t size,
                                       int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace)
{
    // A cube is passed as dimension 4 with its edge as both width and height. The size of one
    // face's data goes along, so the faces can be found within the single block.
    UploadMetalTexture(*m_Textures, *m_Device, m_Classes, texture, 4, format, data, dataSize, faceDataSize, size, size, 1, mipCount,
                       colorSpace);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t depth,
                                     int32_t format, int32_t mipCount, uint32_t)
{
    // Volumes are passed as dimension 3 with their real depth. The call has no colour space
    // argument, so 0 is passed.
    UploadMetalTexture(*m_Textures, *m_Device, m_Classes, texture, 3, format, data, dataSize, 0, width, height, depth, mipCount, 0);
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    m_Textures->RemoveMetalTextureForID(texture);
}
