// The device's buffers, vertex declarations and draws, and its GLSL programs
// with the per-draw matrices.
#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
constexpr int kGLESLabelBuffer = 0;
constexpr int kGLESLabelProgram = 2;

// Unsynchronized mapping means GL does not wait for draws that still read the buffer, so the
// caller must hold storage the GPU is done with. With explicit flushing, written bytes count only
// once EndWrite flushes them.
constexpr GLbitfield kMapDiscardingWrite =
    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
// Leaves out the invalidate bit: an append must keep the bytes that earlier writes put in front of
// it.
constexpr GLbitfield kMapAppendingWrite = GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT;

// Null gives 0, GL's own name for no buffer, so an empty stream slot compares equal from one draw
// to the next.
uint32_t GLNameOf(GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<DrawBufferGLES*>(buffer)->GetGLName() : 0;
}

bool HasMapBufferRange()
{
    GLESApi* api = GetGLESApi();
    return api != nullptr && api->GetCaps() != nullptr && api->GetCaps()->gles.hasMapBufferRange;
}

// Null means fences cannot be used, either because the capability is off or because one of the
// three entry points did not load. Callers then do without them.
GLESApi* FenceApi()
{
    GLESApi* api = GetGLESApi();
    const bool fences = api != nullptr && api->GetCaps() != nullptr && api->GetCaps()->gles.hasFenceSync && api->glFenceSync != nullptr &&
                        api->glClientWaitSync != nullptr && api->glDeleteSync != nullptr;
    return fences ? api : nullptr;
}

// Polls with a zero timeout, so it does not block. A timeout and a failed wait both read as not
// signalled, which leaves the buffer retired.
bool IsFenceSignalled(GLESApi& api, GLsync fence)
{
    const GLenum result = api.glClientWaitSync(fence, 0, 0);
    return result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED;
}
} // namespace

// ---- Draw buffers ----

DrawBufferGLES::DrawBufferGLES(Kind kind) : GfxBuffer(kind), m_PoolUsage(PoolUsageOf(kind, 0))
{
}

DrawBufferGLES::~DrawBufferGLES()
{
    ReleaseData();
}

// Maps a usage mode to the pool's usage index, by buffer kind. Index modes 1 and 3 share index 5,
// and a mode outside 0 to 3 is treated as mode 1: an index buffer of mode 2 gives 6, a vertex
// buffer of mode 7 gives 1.
int DrawBufferGLES::PoolUsageOf(Kind kind, int32_t usageMode)
{
    static constexpr int kIndex[] = {4, 5, 6, 5};
    static constexpr int kVertex[] = {0, 1, 2, 3};
    if (usageMode < 0 || usageMode > 3)
        return kind == Kind::Index ? 5 : 1;
    return kind == Kind::Index ? kIndex[usageMode] : kVertex[usageMode];
}

// Gives the current buffer and all the retired ones back to the pool, and deletes the fences that
// belonged to the retired ones. The contents are gone afterwards, so a caller that goes on writing
// has to acquire storage again.
void DrawBufferGLES::ReleaseData()
{
    GLESBufferPool& pool = GetBufferPoolGLES();
    if (m_Data != nullptr)
        pool.ReleaseBuffer(m_Data);
    m_Data = nullptr;
    GLESApi* api = m_RetiredCount != 0 ? FenceApi() : nullptr;
    for (int i = 0; i < m_RetiredCount; ++i)
    {
        if (api != nullptr)
            api->glDeleteSync(m_Retired[i].fence);
        pool.ReleaseBuffer(m_Retired[i].data);
    }
    m_RetiredCount = 0;
}

// Makes m_Data a buffer of at least the given size that can be overwritten from the start. The
// first such write in a frame goes through EnsureStorage; a second one in the same frame, with the
// buffer already in flight, retires it behind a fence and takes another.
void DrawBufferGLES::TakeStreamStorage(size_t size)
{
    // While the device's frames advance, the pool's frame fences tell when a
    // buffer is free, and a fence of our own would cost a flush of the
    // context (on llvmpipe a pass over every tile of the target). Fences of
    // our own serve only a second write from the start within one device
    // frame, which the pool cannot tell apart from the first.
    GLESBufferPool& pool = GetBufferPoolGLES();
    // Compared before the next line overwrites it: m_StreamFrame still holds the frame of the
    // previous write from the start.
    const bool sameFrame = m_StreamFrame == pool.GetCurrentFrame();
    m_StreamFrame = pool.GetCurrentFrame();
    GLESApi* api = sameFrame ? FenceApi() : nullptr;
    // A buffer that is not in flight needs no fence: EnsureStorage keeps it if it is large enough.
    if (api == nullptr || m_Data == nullptr || !m_Data->IsInFlight())
    {
        EnsureStorage(size);
        return;
    }
    // The array is full, so one entry has to leave before the current buffer can be appended
    // below.
    if (m_RetiredCount == kRetiredStreamBuffers)
    {
        // The oldest goes back to the pool, which knows when it is free.
        pool.ReleaseBuffer(PopOldestRetired(*api));
    }
    // The fence comes after every command issued so far, so once it signals, the draws that read
    // this buffer are done. Ownership moves to the retired list.
    m_Retired[m_RetiredCount++] = {m_Data, api->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)};
    // Cleared so that EnsureStorage below sees no buffer. Otherwise it could call ReleaseData,
    // which would empty the retired list as well.
    m_Data = nullptr;
    // Fences signal in order: only the oldest can be done first.
    if (m_RetiredCount > 1 && m_Retired[0].data->GetSize() >= size && IsFenceSignalled(*api, m_Retired[0].fence))
    {
        // Returning from here bypasses EnsureStorage, which would give up a buffer that IsInFlight
        // still reports as busy, although its own fence has signalled.
        m_Data = PopOldestRetired(*api);
        return;
    }
    EnsureStorage(size);
}

// Needs at least one retired entry. The rest move down one place to keep the oldest at index 0:
// with A, B, C retired it returns A and leaves B, C with a count of 2. The caller then owns the
// returned buffer.
DataBufferGLES* DrawBufferGLES::PopOldestRetired(GLESApi& api)
{
    DataBufferGLES* oldest = m_Retired[0].data;
    api.glDeleteSync(m_Retired[0].fence);
    std::copy(m_Retired + 1, m_Retired + m_RetiredCount, m_Retired);
    --m_RetiredCount;
    return oldest;
}

// Afterwards m_Data is a buffer acquired for the current pool usage, large enough and not in
// flight. Replacing it does not carry the old bytes over, so whoever needs them must write them
// again.
void DrawBufferGLES::EnsureStorage(size_t size)
{
    if (m_Data != nullptr && (m_Data->GetSize() < size || m_Data->IsInFlight()))
        ReleaseData();
    if (m_Data == nullptr)
        m_Data = GetBufferPoolGLES().AcquireBuffer(static_cast<uint32_t>(size), m_PoolUsage, false);
    // PoolUsageOf yields 3 for vertex buffers of usage mode 3 alone. The call is made for a kept
    // buffer as well as for a new one.
    if (m_PoolUsage == 3)
        m_Data->EnsureStorage(static_cast<uint32_t>(size));
}

// Replaces the whole contents. Size 0 records an empty buffer and returns before touching the
// data, keeping any storage it has unless the usage mode changed.
void DrawBufferGLES::Update(int32_t usageMode, int32_t strideValue, size_t size, const void* data)
{
    m_StrideValue = strideValue;
    // Storage is acquired for one pool usage, so buffers from the old mode must go back before
    // EnsureStorage asks for one under the new mode.
    if (usageMode != m_UsageMode)
    {
        m_UsageMode = usageMode;
        m_PoolUsage = PoolUsageOf(GetKind(), usageMode);
        ReleaseData();
    }
    m_ContentSize = size;
    SetBufferSize(size);
    if (size == 0)
        return;
    EnsureStorage(size);
    m_Data->Upload(0, static_cast<uint32_t>(size), data);
}

// Returns a pointer to write through, or null; EndWrite must follow a non-null result. A size of 0
// means up to the end of the contents: with 100 bytes and offset 40 it becomes 60. When ranges can
// be mapped, usage modes 1 and 2 are the ones that can be written this way.
void* DrawBufferGLES::BeginWrite(size_t offset, size_t size)
{
    // Without this test the subtraction below would wrap around to a huge size when the offset
    // lies past the contents.
    if (offset > m_ContentSize && size == 0)
        return nullptr;
    if (size == 0)
        size = m_ContentSize - offset;
    // The first test catches an offset exactly at the end of the contents, the second a sum that
    // overflows size_t.
    if (size == 0 || offset + size < offset)
        return nullptr;
    if (HasMapBufferRange())
    {
        GLbitfield access = 0;
        if (m_UsageMode == 1)
        {
            // Takes other storage if the GPU may still read the current one, because the mapping
            // does not wait. The mapping also invalidates the whole buffer, so bytes outside the
            // written range are undefined even when the offset is not 0.
            EnsureStorage(offset + size);
            access = kMapDiscardingWrite;
        }
        else if (m_UsageMode == 2)
        {
            // A write from the start takes a buffer of the whole size that the
            // GPU is done with rather than wait for it; the appends after it
            // then fit.
            if (offset == 0)
                TakeStreamStorage(std::max(m_ContentSize, size));
            else if (m_Data == nullptr || m_Data->GetSize() < offset + size)
                EnsureStorage(offset + size);
            // An append gets no new buffer as long as it fits, so the range it writes must not be
            // one that issued draws still read. If it does not fit, EnsureStorage replaces the
            // buffer and the earlier bytes are lost.
            access = kMapAppendingWrite;
        }
        else
            return nullptr;
        void* pointer = m_Data->Map(static_cast<uint32_t>(offset), static_cast<uint32_t>(size), access);
        if (pointer == nullptr)
            return nullptr;
        m_WriteOffset = offset;
        // Tells EndWrite which path this write took. It is set only after the mapping succeeded,
        // so a failed one is not unmapped.
        m_Mapped = true;
        return pointer;
    }
    // The staging array covers the range asked for, also past the contents.
    m_Staging.resize(std::max(m_ContentSize, offset + size));
    // The returned pointer is already moved by the offset; EndWrite needs the offset again to find
    // the same bytes in the staging array.
    m_WriteOffset = offset;
    return m_Staging.data() + offset;
}

// Completes a write begun by BeginWrite. The count may be smaller than the size asked for: just
// the first bytesWritten bytes of the range reach the buffer.
void DrawBufferGLES::EndWrite(size_t bytesWritten)
{
    if (m_Mapped)
    {
        // The flush offset counts from the start of the mapped range, not of the buffer: after a
        // mapping at offset 256, writing 64 bytes flushes buffer bytes 256 to 319. It has to come
        // before the unmap.
        m_Data->FlushMappedRange(0, static_cast<uint32_t>(bytesWritten));
        m_Data->Unmap();
        m_Mapped = false;
        return;
    }
    // An empty array means that no staged write was begun; a count that runs past the array is
    // dropped whole instead of being cut short.
    if (m_Staging.empty() || m_WriteOffset + bytesWritten > m_Staging.size())
        return;
    if (bytesWritten != 0)
    {
        EnsureStorage(m_WriteOffset + bytesWritten);
        m_Data->Upload(static_cast<uint32_t>(m_WriteOffset), static_cast<uint32_t>(bytesWritten), m_Staging.data() + m_WriteOffset);
    }
    // Mode 0 gives the staging memory back after each write, while the other modes keep it for the
    // next one.
    if (m_UsageMode == 0)
        m_Staging = dynamic_array<uint8_t>(MemLabel::DynamicArray);
}

// ---- Vertex declarations ----

VertexDeclaration* VertexDeclarationCacheGLES::CreateVertexDeclaration(const VertexChannelLayout& layout)
{
    auto* declaration = KORVA_NEW(VertexDeclarationGLES, MemLabel::VertexData);
    declaration->layout = layout;
    // Callers hold the declaration as an opaque VertexDeclaration pointer. It must be cast back to
    // VertexDeclarationGLES before use, as the destroy method below does.
    return reinterpret_cast<VertexDeclaration*>(declaration);
}

void VertexDeclarationCacheGLES::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    // A later declaration may be allocated at the freed address. The count lets IsBindingCurrent
    // tell the two apart, since it compares declarations by pointer.
    ++s_DestroyedCount;
    KORVA_DELETE(reinterpret_cast<VertexDeclarationGLES*>(declaration), MemLabel::VertexData);
}

// Points the attribute locations at their streams and disables the rest. Returns true if the
// binding can be remembered for the next draw, which means that no scratch buffer was used and no
// attribute was dropped for lack of locations.
bool BindVertexAttributes(GLESApi& api, GfxDevice& device, uint32_t channelMask, const VertexDeclarationGLES& declaration,
                          const VertexStreamSource* streams, int32_t baseVertex, int32_t streamCount, int32_t vertexCount)
{
    bool plain = true;
    const int32_t maximum = std::min(api.GetCaps()->gles.maxVertexAttributes, GLESApi::kVertexAttributes);
    uint32_t bound = 0;
    int32_t location = 0;
    for (int32_t channel = 0; channel < kVertexChannelCount && (channelMask >> channel) != 0; ++channel)
    {
        if ((channelMask & (1u << channel)) == 0)
            continue;
        // Locations number the set bits of the mask, not the channels: mask 0b1011 puts channels
        // 0, 1 and 3 at locations 0, 1 and 2. The count advances before the skips below, so a
        // missing channel does not shift those after it.
        const int32_t at = location++;
        const ChannelInfo& info = declaration.layout.channels[channel];
        // Dimension 0 marks a channel that the layout does not have. A stream index equal to the
        // stream count is let through, as it selects the scratch buffer.
        if (info.dimension == 0 || info.stream > streamCount)
            continue;
        GfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
        size_t offset = info.offset;
        if (info.stream == streamCount)
        {
            if (vertexCount == 0)
                continue;
            // The scratch buffer is requested by vertex count, which the remembered binding does
            // not hold, so such a binding must be made anew for each draw.
            plain = false;
            // Every scratch element is the same, so the base vertex does not move it.
            buffer = device.GetScratchVertexBuffer(channel == 1 || channel == 7 ? 1 : 0, vertexCount);
            stride = GfxDevice::kScratchVertexStride;
        }
        else
        {
            buffer = streams[info.stream].buffer;
            stride = streams[info.stream].stride;
            // Moves the start of the stream to the base vertex: base 100 with stride 32 and
            // channel offset 12 gives 3212. The base is 0 here when GL itself adds it in the draw.
            offset += static_cast<size_t>(baseVertex) * stride;
        }
        if (buffer == nullptr)
            continue;
        if (at >= maximum)
        {
            PrintConsole("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n", at, maximum);
            plain = false;
            continue;
        }
        int kind = 0;
        int components = info.dimension;
        if (info.format == 2)
        {
            kind = 1;
            components = 4;
        }
        else if (info.format == 4)
            kind = 2;
        api.SetVertexAttrib(at, static_cast<DrawBufferGLES*>(buffer)->GetGLName(), kind, components, info.format, static_cast<int>(stride),
                            offset);
        bound |= 1u << at;
    }
    // Bit 0 is added whether or not it was bound, so location 0 is never among those disabled
    // here.
    api.DisableVertexAttribsExcept(bound | 1u, maximum);
    return plain;
}

// ---- Device buffer slots ----

GfxBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    auto* buffer = KORVA_NEW(DrawBufferGLES, MemLabel::GfxDevice, GfxBuffer::Kind::Index);
    // DeleteBuffer undoes this registration, so a buffer made here has to be destroyed through it.
    RegisterGfxBuffer(buffer);
    return buffer;
}

GfxBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    auto* buffer = KORVA_NEW(DrawBufferGLES, MemLabel::GfxDevice, GfxBuffer::Kind::Vertex);
    RegisterGfxBuffer(buffer);
    return buffer;
}

// The argument called mode arrives in Update as the stride value, and usage as the usage mode. The
// last argument is ignored.
void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data, uint32_t)
{
    if (buffer != nullptr)
        static_cast<DrawBufferGLES*>(buffer)->Update(usage, mode, size, data);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    return buffer != nullptr ? static_cast<DrawBufferGLES*>(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer != nullptr)
        static_cast<DrawBufferGLES*>(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Comes before the delete so that the registration does not outlive the object.
    UnregisterGfxBuffer(buffer);
    KORVA_DELETE(static_cast<DrawBufferGLES*>(buffer), MemLabel::GfxDevice);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer == nullptr || name == nullptr)
        return;
    const uint32_t glName = static_cast<DrawBufferGLES*>(buffer)->GetGLName();
    if (glName != 0)
        m_Api.SetObjectLabel(kGLESLabelBuffer, glName, static_cast<int>(std::strlen(name)), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The back-end kind is what makes the cast below valid: a program of another kind is another
    // class.
    if (program == nullptr || name == nullptr || program->m_BackEndKind != GlslGpuProgramGLES::kKind)
        return;
    const uint32_t glName = static_cast<GlslGpuProgramGLES*>(program)->GetProgramName();
    if (glName != 0 && glName != kGLESInvalidName)
        m_Api.SetObjectLabel(kGLESLabelProgram, glName, static_cast<int>(std::strlen(name)), name);
}

// The GL names stand for the native objects.
void* GfxDeviceGLES::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    // The name itself is carried as the pointer's value, so name 7 becomes address 7. It must not
    // be dereferenced, and name 0 comes out as null.
    return buffer != nullptr ? reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<DrawBufferGLES*>(buffer)->GetGLName())) : nullptr;
}

void* GfxDeviceGLES::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    return GetNativeVertexBufferPointer(buffer);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    if (m_VertexDeclarations == nullptr)
        m_VertexDeclarations = std::make_unique<VertexDeclarationCacheGLES>();
    return m_VertexDeclarations->GetVertexDeclaration(layout);
}

// ---- Draws ----

inline void GfxDeviceGLES::UploadPerDrawMatrix(const BuiltinPerDrawMatrixParam& parameter, const Matrix4x4f& matrix)
{
    // A negative location means the program does not read this matrix, so callers may hand over a
    // table entry without testing it first.
    if (parameter.location < 0)
        return;
    // A plain uniform, the common one, inline.
    if (parameter.constantBuffer == 0 && parameter.flag == 0)
        m_Api.glUniformMatrix4fv(parameter.location, 1, GL_FALSE, matrix.m_Data);
    else
        UploadPerDrawMatrixElsewhere(parameter, matrix);
}

// Handles the entries that are not plain matrix uniforms: a matrix inside a constant buffer, or
// one declared as four vectors.
void GfxDeviceGLES::UploadPerDrawMatrixElsewhere(const BuiltinPerDrawMatrixParam& parameter, const Matrix4x4f& matrix)
{
    if (parameter.constantBuffer != 0)
    {
        // Identifier and size share one integer, the identifier in the low 16 bits: 0x00400003 is
        // buffer 3 with 64 bytes. The unsigned cast keeps the shift below from dragging a sign bit
        // in.
        const int identifier = static_cast<int>(static_cast<uint32_t>(parameter.constantBuffer) & 0xFFFFu);
        const int size = static_cast<int>(static_cast<uint32_t>(parameter.constantBuffer) >> 16);
        const int record = m_ConstantBuffers.SetBinding(identifier, size, -1);
        // Here the location is a place inside the constant buffer, and 64 is the byte size of
        // sixteen floats. The value reaches GL with the Commit in PrepareDraw.
        m_ConstantBuffers.SetValue(record, parameter.location, matrix.m_Data, 64);
        return;
    }
    if (parameter.flag != 0)
        m_Api.glUniform4fv(parameter.location, 4, matrix.m_Data);
    else
        m_Api.glUniformMatrix4fv(parameter.location, 1, GL_FALSE, matrix.m_Data);
}

[[gnu::always_inline]] inline void GfxDeviceGLES::UploadPerDrawMatrices()
{
    // The table order: mvp, model-view, object-to-world, world-to-object,
    // transposed model-view, inverse-transposed model-view. Only what the
    // program reads is computed.
    const BuiltinPerDrawMatrixParam* table = m_CurrentParameters->GetPerDrawMatrixParams();
    if (table[0].location >= 0)
    {
        // projection x (view x world), the model-view kept for the base's
        // cache: the same floats as the two products one after the other.
        Matrix4x4f product;
        // The world-view product is redone only if one of its factors changed; after a change of
        // projection alone the stored one is used again.
        if ((m_TransformDirty & (kWorldDirty | kViewDirty)) != 0)
        {
            MultiplyMatrices4x4Chain(&m_BuiltinMatrices[kBuiltinMatrixProjection], &m_BuiltinMatrices[kBuiltinMatrixView], &m_WorldMatrix,
                                     &m_WorldViewMatrix, &product);
            // The chain has just refreshed m_WorldViewMatrix, so these two bits go and any others
            // stay. A later reader of the world-view matrix need not multiply again.
            m_TransformDirty &= ~static_cast<uint32_t>(kWorldDirty | kViewDirty);
        }
        else
            MultiplyMatrices4x4(&m_BuiltinMatrices[kBuiltinMatrixProjection], &m_WorldViewMatrix, &product);
        UploadPerDrawMatrix(table[0], product);
    }
    if (m_ReadsOtherMatrices)
        UploadOtherPerDrawMatrices(table);
}

// Brings GL up to date for the next draw. The order matters: matrices may be written into constant
// buffers, so they come before the Commit that sends those buffers.
[[gnu::always_inline]] inline void GfxDeviceGLES::PrepareDraw()
{
    if (GLESFramebufferState* state = GetFramebufferState(); state != nullptr && state->NeedsApply())
        state->Prepare(*this);
    if (m_MatrixDirty != 0)
    {
        if (m_CurrentParameters != nullptr)
            UploadPerDrawMatrices();
        m_MatrixDirty = 0;
    }
    m_ConstantBuffers.Commit(m_Api);
    // Also entered when no random-write target is bound, since pending barriers or earlier writes
    // still have to be dealt with.
    if (m_RandomWriteHighest >= 0 || m_Barriers.pending != 0 || m_Barriers.written)
        BindRandomWriteTargetsForDraw();
}

void GfxDeviceGLES::BeforeDrawCall()
{
    PrepareDraw();
}

// Bit 0 of m_MatrixDirty guards what depends on the world matrix, and bits 0 and 1 together guard
// what depends on the model-view. If neither is set, the program keeps the values it was last
// sent.
void GfxDeviceGLES::UploadOtherPerDrawMatrices(const BuiltinPerDrawMatrixParam* table)
{
    if ((m_MatrixDirty & 3) != 0 && (table[1].location >= 0 || table[4].location >= 0 || table[5].location >= 0))
    {
        const Matrix4x4f& modelView = GetWorldViewMatrix();
        // Sent without a test of its own because UploadPerDrawMatrix drops a negative location.
        // The two below are tested first to save the transpose and the inversion.
        UploadPerDrawMatrix(table[1], modelView);
        if (table[4].location >= 0)
        {
            Matrix4x4f transposed = modelView;
            transposed.Transpose();
            UploadPerDrawMatrix(table[4], transposed);
        }
        if (table[5].location >= 0)
        {
            Matrix4x4f inverse;
            InvertMatrix4x4_Full(modelView, inverse);
            inverse.Transpose();
            UploadPerDrawMatrix(table[5], inverse);
        }
    }
    if ((m_MatrixDirty & 1) != 0)
    {
        UploadPerDrawMatrix(table[2], m_WorldMatrix);
        if (table[3].location >= 0)
        {
            Matrix4x4f inverse;
            InvertMatrix4x4_Full(m_WorldMatrix, inverse);
            UploadPerDrawMatrix(table[3], inverse);
        }
    }
}

namespace
{
// GetPrimitiveCount for the one topology most draws use, the rest through it.
int32_t PrimitivesOf(int32_t count, int32_t topology)
{
    // The division drops an incomplete last triangle: a count of 10 gives 3.
    return topology == kPrimitiveTriangles ? count / 3 : GetPrimitiveCount(count, topology);
}
} // namespace

// The general path, for other topologies, several instances or a geometry stage. A geometry shader
// that expects another topology is logged, yet the draw still goes out.
void GfxDeviceGLES::DrawRangeAnyGLES(GfxBuffer* indexBuffer, const DrawBuffersRange& range, int32_t baseVertex, bool firstRange)
{
    const int32_t topology = range.topology;
    if (topology == kPrimitiveQuads)
    {
        // Quads have no GL mode: the caller expands them before drawing.
        KORVA_ASSERT_MSG(topology != kPrimitiveQuads, "A quad range reached the OpenGL ES draw path");
        LogMessageOnce("A draw range of quads reached the OpenGL ES device and was skipped", kLogError);
        return;
    }
    if (m_CurrentProgram != nullptr && m_CurrentProgram->HasStage(ShaderStage::Geometry) &&
        m_CurrentProgram->GetGeometryInputTopology() != topology)
        LogMessageOnce("The given primitive topology does not match with the topology expected by the geometry shader", kLogError);
    const bool points = topology == kPrimitivePoints && m_Api.GetCaps()->gles.isDesktopOrES3;
    // Switched on for this draw alone and off again after it, so that later draws do not inherit
    // it.
    if (points)
        m_Api.Enable(kGLESEnableProgramPointSize);
    // An instance count of 0 stands for an ordinary draw and becomes 1.
    const int32_t instances = range.instanceCount == 0 ? 1 : static_cast<int32_t>(range.instanceCount);
    if (indexBuffer != nullptr)
    {
        m_Api.BindElementArrayBuffer(static_cast<DrawBufferGLES*>(indexBuffer)->GetGLName());
        m_Api.DrawElements(topology, range.firstIndex, static_cast<int>(range.indexCount), baseVertex, instances);
    }
    else
        m_Api.DrawArrays(topology, static_cast<int>(range.firstVertex), static_cast<int>(range.vertexCount), instances);
    if (points)
        m_Api.Disable(kGLESEnableProgramPointSize);

    const int32_t count = static_cast<int32_t>(indexBuffer != nullptr ? range.indexCount : range.vertexCount);
    // The primitives of one instance are counted first and then multiplied: 30 triangle indices
    // with 2 instances give 20.
    const int32_t primitives = (instances == 1 ? PrimitivesOf(count, topology) : GetPrimitiveCount(count, topology) * instances);
    AddDrawStats(primitives, static_cast<int32_t>(range.vertexCount) * instances, firstRange);
}

[[gnu::always_inline]] inline void GfxDeviceGLES::AddDrawStats(int32_t primitives, int32_t vertices, bool firstRange)
{
    // In this order the compiler keeps the adds scalar: gathered into one
    // vector they cost twice the instructions.
    ++m_Stats.drawCalls;
    m_Stats.vertices += vertices;
    // One batch per device call, however many ranges it has: a DrawBuffers call with three drawn
    // ranges adds 3 to drawCalls and 1 to batches.
    if (firstRange)
        ++m_Stats.batches;
    m_Stats.primitives += primitives;
    m_Stats.primitivesAlt += primitives;
}

[[gnu::always_inline]] inline void GfxDeviceGLES::DrawRangeGLES(GfxBuffer* indexBuffer, const DrawBuffersRange& range, int32_t baseVertex,
                                                                bool firstRange)
{
    // Triangles, one instance, no geometry stage: what most draws are, with
    // nothing to check or switch around them.
    if (range.topology != kPrimitiveTriangles || range.instanceCount > 1 || m_CurrentHasGeometry) [[unlikely]]
    {
        DrawRangeAnyGLES(indexBuffer, range, baseVertex, firstRange);
        return;
    }
    int32_t count = 0;
    if (indexBuffer != nullptr)
    {
        m_Api.BindElementArrayBuffer(static_cast<DrawBufferGLES*>(indexBuffer)->GetGLName());
        m_Api.DrawElements(kPrimitiveTriangles, range.firstIndex, static_cast<int>(range.indexCount), baseVertex, 1);
        count = static_cast<int32_t>(range.indexCount);
    }
    else
    {
        m_Api.DrawArrays(kPrimitiveTriangles, static_cast<int>(range.firstVertex), static_cast<int>(range.vertexCount), 1);
        count = static_cast<int32_t>(range.vertexCount);
    }
    AddDrawStats(count / 3, static_cast<int32_t>(range.vertexCount), firstRange);
}

inline bool GfxDeviceGLES::IsBindingCurrent(uint32_t channelMask, const VertexDeclarationGLES& layout, const VertexStreamSource* streams,
                                            int32_t baseVertex, int32_t streamCount) const
{
    // A binding whose arguments and API attribute state are those right after
    // the last one would make no GL call.
    const BoundAttributes& last = m_BoundAttributes;
    // The epoch catches attribute changes made through the API since the record was stored, and
    // the destroyed count catches a reused declaration address. The vertex count need not be
    // compared, as bindings with scratch buffers are not recorded.
    if (!m_BoundAttributesValid || last.declaration != &layout || last.channelMask != channelMask || last.streamCount != streamCount ||
        last.baseVertex != baseVertex || last.epoch != m_Api.GetAttributeEpoch() || !m_Api.IsCacheEnabled() ||
        last.maximum != m_Api.GetCaps()->gles.maxVertexAttributes ||
        last.destroyedDeclarations != VertexDeclarationCacheGLES::GetDestroyedCount())
        return false;
    // The valid record was stored for a stream count of at most kStreams.
    for (int32_t i = 0; i < streamCount; ++i)
    {
        // GL names are compared rather than GfxBuffer pointers, because a write can put different
        // storage behind the same buffer object.
        if (last.strides[i] != streams[i].stride || last.names[i] != GLNameOf(streams[i].buffer))
            return false;
    }
    return true;
}

void GfxDeviceGLES::BindDrawAttributes(uint32_t channelMask, const VertexDeclarationGLES& layout, const VertexStreamSource* streams,
                                       int32_t baseVertex, int32_t streamCount, int32_t vertexCount)
{
    if (!IsBindingCurrent(channelMask, layout, streams, baseVertex, streamCount))
        RebindDrawAttributes(channelMask, layout, streams, baseVertex, streamCount, vertexCount);
}

void GfxDeviceGLES::RebindDrawAttributes(uint32_t channelMask, const VertexDeclarationGLES& layout, const VertexStreamSource* streams,
                                         int32_t baseVertex, int32_t streamCount, int32_t vertexCount)
{
    BoundAttributes& last = m_BoundAttributes;
    const int32_t maximum = m_Api.GetCaps()->gles.maxVertexAttributes;
    // The record has room for kStreams names and strides, so a draw with more streams is bound but
    // not remembered.
    const bool cacheable = m_Api.IsCacheEnabled() && streamCount >= 0 && streamCount <= BoundAttributes::kStreams;
    const bool plain = BindVertexAttributes(m_Api, *this, channelMask, layout, streams, baseVertex, streamCount, vertexCount);
    // When this is false the old fields stay in the record, but IsBindingCurrent tests the flag
    // before relying on them.
    m_BoundAttributesValid = cacheable && plain;
    if (!m_BoundAttributesValid)
        return;
    last.declaration = &layout;
    last.destroyedDeclarations = VertexDeclarationCacheGLES::GetDestroyedCount();
    last.channelMask = channelMask;
    last.maximum = maximum;
    last.streamCount = streamCount;
    last.baseVertex = baseVertex;
    // Read after the binding, so that changes the binding itself made do not make the record look
    // outdated at once.
    last.epoch = m_Api.GetAttributeEpoch();
    for (int32_t i = 0; i < streamCount; ++i)
    {
        last.names[i] = GLNameOf(streams[i].buffer);
        last.strides[i] = streams[i].stride;
    }
}

namespace
{
// Needs at least one range, since it reads the first unconditionally; DrawBuffers returns early
// when there is none. The largest count sizes a scratch buffer that serves every range.
uint32_t MaxVertexCount(const DrawBuffersRange* ranges, int32_t rangeCount)
{
    uint32_t vertexCount = ranges[0].vertexCount;
    for (int32_t i = 1; i < rangeCount; ++i)
        vertexCount = std::max(vertexCount, ranges[i].vertexCount);
    return vertexCount;
}
} // namespace

void GfxDeviceGLES::DrawRangesRebased(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                      const DrawBuffersRange* ranges, int32_t rangeCount, const VertexDeclarationGLES& layout,
                                      uint32_t channelMask)
{
    // Without base-vertex draws the attributes are bound again for each base
    // vertex, after the draw's preparation.
    const int32_t vertexCount = static_cast<int32_t>(MaxVertexCount(ranges, rangeCount));
    PrepareDraw();
    bool boundOnce = false;
    uint32_t boundBase = 0;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        const DrawBuffersRange& range = ranges[i];
        // Consecutive ranges with the same base share a binding: bases 0, 0, 500 bind twice. The
        // flag is needed because a first base of 0 would otherwise match the initial boundBase.
        if (!boundOnce || range.baseVertex != boundBase)
        {
            BindDrawAttributes(channelMask, layout, streams, static_cast<int32_t>(range.baseVertex), streamCount, vertexCount);
            boundOnce = true;
            boundBase = range.baseVertex;
            ++m_AttributeBinds;
        }
        // Passes base 0, as the attribute offsets already include the range's base; passing it
        // again would count it twice.
        DrawRangeGLES(indexBuffer, range, 0, i == 0);
    }
}

// Draws every range with a single set of streams. Where GL can add the base vertex itself, the
// attributes are bound once at base 0; otherwise DrawRangesRebased binds them per base.
void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                                const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration, uint32_t channelMask)
{
    if (declaration == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    const VertexDeclarationGLES& layout = *AsGLES(declaration);
    // Attribute locations count over the channels the program reads; a
    // caller's wider mask (immediate mode's default of all its channels)
    // would hand each attribute another channel's data.
    if (m_CurrentProgram != nullptr)
        channelMask = m_CurrentProgram->GetChannelMask();
    if (m_Api.GetCaps()->gles.hasDrawBaseVertex) [[likely]]
    {
        // Tested here rather than through BindDrawAttributes, so that the ranges are searched for
        // their largest vertex count only when a rebind is needed.
        if (!IsBindingCurrent(channelMask, layout, streams, 0, streamCount))
            RebindDrawAttributes(channelMask, layout, streams, 0, streamCount, static_cast<int32_t>(MaxVertexCount(ranges, rangeCount)));
        ++m_AttributeBinds;
        PrepareDraw();
        for (int32_t i = 0; i < rangeCount; ++i)
            DrawRangeGLES(indexBuffer, ranges[i], static_cast<int32_t>(ranges[i].baseVertex), i == 0);
    }
    else
        DrawRangesRebased(indexBuffer, streams, streamCount, ranges, rangeCount, layout, channelMask);
    // The index, constant and stream buffers are marked once the draws that read them have been
    // issued. Streams without a buffer are allowed and passed over.
    if (indexBuffer != nullptr)
        static_cast<DrawBufferGLES*>(indexBuffer)->MarkUsedByDraw();
    m_ConstantBuffers.MarkUsedByDraw();
    for (int32_t i = 0; i < streamCount; ++i)
    {
        if (streams[i].buffer != nullptr)
            static_cast<DrawBufferGLES*>(streams[i].buffer)->MarkUsedByDraw();
    }
}

// Draws without binding any vertex stream. An instance count of 0 or less still draws one
// instance, because the range functions take 0 as 1.
void GfxDeviceGLES::DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    PrepareDraw();
    DrawBuffersRange range = {};
    range.topology = topology;
    // Clamped before the cast, as a negative count would turn into a huge unsigned one.
    range.vertexCount = static_cast<uint32_t>(std::max(vertexCount, 0));
    range.instanceCount = static_cast<uint32_t>(std::max(instanceCount, 0));
    DrawRangeGLES(nullptr, range, 0, true);
}

void GfxDeviceGLES::DrawProceduralIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount, int32_t)
{
    if (indexBuffer == nullptr)
        return;
    PrepareDraw();
    // The vertex count stays 0 in this range, so the draw adds its primitives to the statistics
    // but no vertices.
    DrawBuffersRange range = {};
    range.topology = topology;
    range.indexCount = static_cast<uint32_t>(std::max(indexCount, 0));
    range.instanceCount = static_cast<uint32_t>(std::max(instanceCount, 0));
    DrawRangeGLES(indexBuffer, range, 0, true);
    static_cast<DrawBufferGLES*>(indexBuffer)->MarkUsedByDraw();
}

// ---- Programs ----

GpuProgram* MakeGlslGpuProgramGLES(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput& output)
{
    if (!IsGfxDevice())
        return nullptr;
    auto& device = static_cast<GfxDeviceGLES&>(GetRealGfxDevice());
    // A null source becomes an empty view, whatever size came with it, so that no view is built
    // over a null pointer.
    return CreateGlslGpuProgramGLES(device.GetApi(), &device, programType,
                                    source != nullptr ? std::string_view(source, size) : std::string_view(), output, nullptr);
}

void GfxDeviceGLES::SetPatchVertices(int32_t patchVertices)
{
    if (m_Api.GetCaps()->gles.hasTessellationShaders)
        m_Api.SetPatchVertices(patchVertices);
}

// Makes the program in the vertex slot current; no other slot is looked at, as that one program
// object answers for its other stages through HasStage. If it is null, of another back end or
// without parameters, nothing stays bound.
void GfxDeviceGLES::SetShadersThreadable(const GfxShaderStages& stages)
{
    const int vertex = static_cast<int>(ShaderStage::Vertex);
    GpuProgram* program = stages.gpuPrograms[vertex];
    if (program == nullptr || program->m_BackEndKind != GlslGpuProgramGLES::kKind || stages.parameters[vertex] == nullptr)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        m_CurrentHasGeometry = false;
        m_SheetValuesDirect = false;
        // Unbound in GL too, so that the next draw does not run the previous
        // pass's program.
        m_Api.UseProgram(0, false);
        return;
    }
    m_CurrentProgram = static_cast<GlslGpuProgramGLES*>(program);
    m_CurrentParameters = stages.parameters[vertex];
    m_CurrentHasGeometry = m_CurrentProgram->HasStage(ShaderStage::Geometry);
    // Asked once per program change, so that SetShaderPropertiesCopied, which runs per object, can
    // just read the flag.
    m_SheetValuesDirect = m_CurrentProgram->TakesSheetValues(*m_CurrentParameters);
    // Most programs read the product alone of the per-draw matrices.
    const BuiltinPerDrawMatrixParam* table = m_CurrentParameters->GetPerDrawMatrixParams();
    m_ReadsOtherMatrices = false;
    // Starts at 1 because entry 0, the full product, is handled by UploadPerDrawMatrices itself.
    for (int32_t i = 1; i < kBuiltinPerDrawMatrixCount; ++i)
        m_ReadsOtherMatrices |= table[i].location >= 0;
    m_CurrentProgram->ApplyGpuProgram(*this, *m_CurrentParameters, stages.parameterData[vertex]);
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (m_CurrentProgram == nullptr || m_CurrentParameters == nullptr || properties.GetPropertyCount() == 0)
        return;
    // Most per-object sheets hold values only: sent from the sheet, with no
    // stream packed and read back.
    if (m_SheetValuesDirect && (!m_CurrentProgram->ReadsTextures() ||
                                properties.GetRangeBegin(kShaderPropertyTexture) == properties.GetRangeEnd(kShaderPropertyTexture)))
        m_CurrentProgram->ApplySheetValues(*this, properties);
    else
        SetShaderPropertiesPacked(properties);
}

// Packs the sheet into a value stream and applies it like a pass's own parameters. The current
// program and parameters must be set, which the caller has checked. The array is a member so that
// its memory can serve the next sheet.
void GfxDeviceGLES::SetShaderPropertiesPacked(const ShaderPropertySheet& properties)
{
    m_SheetValues.clear();
    m_CurrentParameters->PrepareSheetValues(properties, m_SheetValues);
    // Empty only when the room could not be had.
    if (!m_SheetValues.empty())
        m_CurrentProgram->ApplyGpuProgram(*this, *m_CurrentParameters, m_SheetValues.data());
}

bool GfxDeviceGLES::IsShaderActive(ShaderStage stage)
{
    return m_CurrentProgram != nullptr && m_CurrentProgram->HasStage(stage);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // The null test matters when no program is current: a null argument would then compare equal.
    if (program == m_CurrentProgram && program != nullptr)
    {
        // Forgotten before the base class destroys the program, or the next PrepareDraw would read
        // its parameters through a stale pointer. m_ReadsOtherMatrices can keep its value, as it
        // is read only while parameters are set.
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        m_CurrentHasGeometry = false;
        m_SheetValuesDirect = false;
    }
    GfxThreadableDevice::DestroyGpuProgram(program);
}

void GfxDeviceGLES::UpdateConstantBuffer(int32_t id, size_t size, const void* data)
{
    // Hands the data to the constant buffer store; PrepareDraw commits that store before the next
    // draw.
    m_ConstantBuffers.SetBuffer(id, static_cast<int>(size), data);
}
