/*
 * Implements a graphics device that draws nothing: calls are counted and, while logging is on,
 * written to m_Log as a call id plus argument bytes. Calls go through Record, or through Count
 * where only the number matters, as in queries such as GetViewport. Objects are logged by the
 * number Name gave them, so creators name an object before recording it and destroyers record it
 * before freeing it. Methods with arrays or raw data let Record open the entry and then extend
 * m_Log.back(). Buffer contents, render targets and simple state are kept so that later calls can
 * answer from them.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxSubProgram.h"
#include "Runtime/GfxDevice/ThreadCheckedGfxDevice.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"

namespace
{
// A buffer of host memory.
class NullGfxBuffer final : public GfxBuffer
{
public:
    using GfxBuffer::GfxBuffer;
    // Kept the same length as the size reported by GetBufferSize: UpdateBuffer sets both, and
    // BeginBufferWrite checks its range against the reported size before pointing into this
    // vector.
    std::vector<uint8_t> bytes;
};

// A declaration is the layout it was made for.
struct NullVertexDeclarationRecord
{
    // A copy of the layout, so the declaration stays readable after the caller's layout is gone.
    // AppendArgument logs this copy in place of an object number.
    VertexChannelLayout layout;
};

// A pose buffer: the bone count of its last update.
struct NullGpuSkinPoseBuffer final : GpuSkinPoseBuffer
{
    // Answers with whatever count UpdateSkinPoseBuffer stored last, and 0 before the first update.
    // The matrices themselves are not held here.
    int32_t GetBoneCount() const override { return bones; }
    int32_t bones = 0;
};

// Logged for a non-null pointer that has no number. Null is logged as 0, so the two cases stay
// apart in the log.
constexpr uint32_t kUnknownObject = 0xFFFFFFFFu;
} // namespace

// Callers handle declarations by pointer only; this definition gives the type its content for this
// device. The cache below allocates and frees them.
struct VertexDeclaration
{
    NullVertexDeclarationRecord record;
};

class NullGfxDevice::NullVertexDeclarationCache final : public VertexDeclarationCache
{
public:
    NullVertexDeclarationCache() = default;
    // Clear must run here and not be left to the base destructor: by then the override of
    // DestroyVertexDeclaration is gone, and a virtual call would no longer reach it.
    ~NullVertexDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelLayout& layout) override
    {
        // Allocated under MemLabel::VertexData, and DestroyVertexDeclaration must free it under
        // the same label.
        auto* declaration = KORVA_NEW(VertexDeclaration, MemLabel::VertexData);
        declaration->record.layout = layout;
        return declaration;
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { KORVA_DELETE(declaration, MemLabel::VertexData); }
};

// The cache class is complete only in this source file, so the code that creates and destroys the
// unique_ptr's object has to live here as well.
NullGfxDevice::NullGfxDevice()
{
    m_Renderer = kGfxRendererNull;
    m_VertexDeclarations = std::make_unique<NullVertexDeclarationCache>();
}

NullGfxDevice::~NullGfxDevice()
{
    // Geometry jobs are waited for first, since they may still be using memory that the following
    // steps free.
    SyncAllGeometryJobs();
    // The dynamic VBO was built with a reference to this device, so it goes while the device and
    // its buffer lists are still whole.
    ReleaseDynamicVBO();
    CleanupSharedResources();
    // Buffers the caller did not delete are the device's to free.
    for (GfxBuffer* head : m_LiveBuffers)
    {
        // Each list is a ring whose head points to itself when empty. DeleteBuffer unlinks the
        // buffer, which moves head->m_Next on; without that unlinking the loop would not end. The
        // next pointer is read afresh every time because the deleted node can't be followed.
        while (head->m_Next != head)
            DeleteBuffer(head->m_Next);
    }
    m_VertexDeclarations.reset();
    // The back buffer surfaces are freed through this class's own DeallocRenderSurface, so even
    // this late the calls are counted and, with logging on, added to m_Log, which is still alive.
    if (m_BackBufferColor != nullptr)
        DeallocRenderSurface(m_BackBufferColor);
    if (m_BackBufferDepth != nullptr)
        DeallocRenderSurface(m_BackBufferDepth);
}

// Clears the counters only; the log and the object numbers stay as they are. The stores are
// relaxed and separate, so a call counted on another thread meanwhile may land before or after its
// counter is cleared.
void NullGfxDevice::ResetCallCounts()
{
    for (std::atomic<int64_t>& count : m_Calls)
        count.store(0, std::memory_order_relaxed);
}

// Turns an address into a number that can be written to the log, as addresses differ from run to
// run. The result is 0 for null, the number given by Name for a known object, and kUnknownObject
// for anything else.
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
    // The old size is taken before the resize, as it is where the new data starts: with 8 bytes
    // present and 4 to add, the vector grows to 12 and the copy goes to offset 8. The data must
    // not point into the same vector, because the resize can move its storage.
    const size_t offset = bytes.size();
    bytes.resize(offset + size);
    std::memcpy(bytes.data() + offset, data, size);
}
} // namespace

// Writes four bytes whether or not the object is known, so the arguments after it keep their
// offsets.
void NullGfxDevice::AppendArgument(std::vector<uint8_t>& bytes, const void* object) const
{
    const uint32_t number = GetObjectNumber(object);
    AppendBytes(bytes, &number, sizeof(number));
}

void NullGfxDevice::AppendArgument(std::vector<uint8_t>& bytes, const VertexDeclaration* declaration) const
{
    // A null declaration is written as a value-initialised layout, so this argument takes the same
    // number of bytes either way. Two declarations with equal layouts can't be told apart in the
    // log.
    VertexChannelLayout layout = {};
    if (declaration != nullptr)
        layout = declaration->record.layout;
    AppendBytes(bytes, &layout, sizeof(layout));
}

void NullGfxDevice::AppendArgument(std::vector<uint8_t>& bytes, const char* text) const
{
    // The terminator is written too, so "ab" adds three bytes and an empty string adds one. Null
    // adds none, which keeps it distinct from the empty string.
    if (text != nullptr)
        AppendBytes(bytes, text, std::strlen(text) + 1);
}

// Picks how an argument is written by its static type. A typed pointer matches this template
// better than the const void* overload, so pointers arrive here first and have to be passed on by
// hand; otherwise their raw addresses would end up in the log.
template <class T> void NullGfxDevice::AppendArgument(std::vector<uint8_t>& bytes, const T& value) const
{
    if constexpr (std::is_same_v<T, VertexDeclaration*> || std::is_same_v<T, const VertexDeclaration*>)
    {
        // The cast makes the layout overload the exact match. Falling through to the next branch
        // would log a declaration by object number instead.
        AppendArgument(bytes, static_cast<const VertexDeclaration*>(value));
    }
    else if constexpr (std::is_pointer_v<T>)
    {
        AppendArgument(bytes, static_cast<const void*>(value));
    }
    else
    {
        // Values are copied byte for byte, padding included, so a type that owns memory would
        // leave a meaningless pointer in the log. The assertion stops such a type at compile time.
        static_assert(std::is_trivially_copyable_v<T>);
        AppendBytes(bytes, &value, sizeof(T));
    }
}

// Counts the call in every case, then builds a log entry only when logging is on. The counters are
// atomic but m_Log is a plain vector, so calls that log must not overlap on different threads.
template <class... Args> void NullGfxDevice::Record(GfxDeviceCall call, const Args&... arguments)
{
    Count(call);
    if (!m_LogEnabled)
        return;
    // The fold over the comma operator appends from left to right, so bytes follow the order of
    // the arguments. SetStencilState with a null state and reference 1 gives eight bytes: four for
    // object number 0, then four for the reference.
    GfxCommandLogRecord record{call, {}};
    (AppendArgument(record.arguments, arguments), ...);
    // The finished entry is last in m_Log, which is what lets a caller extend it through
    // m_Log.back(). With logging off nothing is pushed, so such callers have to test m_LogEnabled
    // themselves before touching back().
    m_Log.push_back(std::move(record));
}

// Returns one shared object for equal descriptions. The State pointer is only a handle: it really
// points to the stored Description and must not be read as a State. The objects belong to the
// vector and are not freed one by one.
template <class Description, class State>
State* NullGfxDevice::Intern(std::vector<std::unique_ptr<Description>>& states, const Description& description)
{
    for (const std::unique_ptr<Description>& state : states)
    {
        // Equality here means equal bytes, padding included, so descriptions should be fully
        // initialised before they are passed in. The search is linear over all states of this
        // kind.
        if (std::memcmp(state.get(), &description, sizeof(Description)) == 0)
            return reinterpret_cast<State*>(state.get());
    }
    // Each description has its own allocation, so handles given out earlier stay valid when the
    // vector grows. Only a new state is named; a repeated one keeps its first number.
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
    // Interning comes first so that the result has a number when it is recorded. Creating the same
    // state twice gives two log entries with the same object number and returns the same pointer.
    // The depth, stencil and raster versions work alike.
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

// Answers from the value last given to SetSRGBWrite. Reading it adds to the count but leaves no
// log entry, so a log does not change with how often state is queried.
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

// The call is logged before the base class runs, so anything the base records from inside it comes
// later in the log. The matrix setters below keep the same order.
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

// Setting a rectangle also turns the scissor on; there is no separate call here to enable it.
void NullGfxDevice::SetScissorRect(const RectInt& rect)
{
    Record(GfxDeviceCall::SetScissorRect, rect);
    m_ScissorRect = rect;
    m_ScissorEnabled = true;
}

void NullGfxDevice::DisableScissor()
{
    Record(GfxDeviceCall::DisableScissor);
    // Only the flag changes. GetScissorRect goes on returning the last rectangle, so callers need
    // IsScissorEnabled to know whether it applies.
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
    // The bindings extend the entry Record has just pushed. If textures is null the entry still
    // states the count but no bindings follow, so a reader of the log can't rely on the count
    // alone.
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
    // The vector is given its full size first because CopyToFlat writes through a bare pointer.
    // The reference stays good as nothing is pushed to m_Log in between.
    flat.resize(properties.GetFlatSize());
    properties.CopyToFlat(flat.data());
}

bool NullGfxDevice::IsShaderActive(ShaderStage)
{
    Count(GfxDeviceCall::IsShaderActive);
    return false;
}

// The base class makes the program and this override only names and logs it. A failed creation is
// logged as object 0 and returned as null. The source text and its size are left out of the log.
GpuProgram* NullGfxDevice::CreateGpuProgram(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput& output)
{
    GpuProgram* program = GfxThreadableDevice::CreateGpuProgram(programType, source, size, output);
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
        // Null entries are written as well, as 0, so an entry's position in the log tells its
        // stage.
        for (SubProgram* program : stages.programs)
            AppendArgument(m_Log.back().arguments, program);
        for (GpuProgram* program : stages.gpuPrograms)
            AppendArgument(m_Log.back().arguments, program);
    }
}

void NullGfxDevice::NotifyApplyPass(const void* passArguments)
{
    // Here the base runs first, so whatever it records while applying the pass stands before this
    // entry in the log.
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
    // Registering links the buffer into the live lists, where the destructor finds it if nobody
    // deletes it. Naming comes before recording so that the entry carries the new number.
    // CreateVertexBuffer differs only in the kind.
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

// Replaces the whole content of the buffer, whatever its size was. Usage, mode and upload flags
// are only logged, and of the data just the size is logged. A pointer from an earlier
// BeginBufferWrite must not be used afterwards, as the storage may have moved.
void NullGfxDevice::UpdateBuffer(GfxBuffer* buffer, int32_t usage, int32_t mode, size_t size, const void* data, uint32_t uploadFlags)
{
    Record(GfxDeviceCall::UpdateBuffer, buffer, usage, mode, size, uploadFlags);
    if (buffer == nullptr)
        return;
    auto& bytes = static_cast<NullGfxBuffer*>(buffer)->bytes;
    // Filling with zeros first means a null data pointer still yields a buffer of the requested
    // size with defined content.
    bytes.assign(size, 0);
    if (data != nullptr && size > 0)
        std::memcpy(bytes.data(), data, size);
    buffer->SetBufferSize(size);
}

void* NullGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Record(GfxDeviceCall::BeginBufferWrite, buffer, offset, size);
    // The offset is tested first so that the subtraction can't wrap, and subtracting avoids an
    // offset plus size that could overflow. In a buffer of 100 bytes, offset 90 with size 20 fails
    // because only 10 bytes remain, while offset 90 with size 10 passes.
    if (buffer == nullptr || offset > buffer->GetBufferSize() || size > buffer->GetBufferSize() - offset)
        return nullptr;
    return static_cast<NullGfxBuffer*>(buffer)->bytes.data() + offset;
}

// The caller wrote straight into the buffer's own bytes, so there is nothing to copy or release
// here. The number of bytes written is logged as given and does not change the buffer size.
void NullGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    Record(GfxDeviceCall::EndBufferWrite, buffer, bytesWritten);
}

void NullGfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    // A null buffer is logged as object 0 and then ignored.
    Record(GfxDeviceCall::DeleteBuffer, buffer);
    if (buffer == nullptr)
        return;
    UnregisterGfxBuffer(buffer);
    // The buffer is cast back to the type it was allocated as before it is freed, under the label
    // used at creation.
    auto* owned = static_cast<NullGfxBuffer*>(buffer);
    KORVA_DELETE(owned, MemLabel::GfxDevice);
}

VertexDeclaration* NullGfxDevice::GetVertexDeclaration(const VertexChannelLayout& layout)
{
    Count(GfxDeviceCall::GetVertexDeclaration);
    // The cache stays the owner of what it returns, so callers must not free it. The pointer ends
    // with the device at the latest, when the destructor resets the cache.
    return m_VertexDeclarations->GetVertexDeclaration(layout);
}

// The entry holds the fixed arguments, then a buffer number and stride for each stream, then each
// range as raw bytes. The two counts near the front tell a reader how many of each follow. The
// declaration appears as its layout.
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
    // Outside the logging test, so draw statistics are the same with the log on or off.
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
    // The index is checked against the size of the array and not against colorCount. A slot past
    // the active count therefore returns what the last setup held there, and an index outside the
    // array returns null.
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

// This device adds no fields of its own to a surface, so the base structure is enough for colour
// and depth alike. The query is neither counted nor logged.
size_t NullGfxDevice::RenderSurfaceStructMemorySize(bool)
{
    return sizeof(RenderSurfaceBase);
}

bool NullGfxDevice::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t colorFormat)
{
    // The surface gets its number here and not when it is allocated, so the entry can identify it.
    // Creation has nothing to fail on and reports success for any format.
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
    // Only the first colour target is logged, next to the count of all of them; the others can be
    // seen through GetActiveRenderColorSurface.
    Record(GfxDeviceCall::SetRenderTargetsImpl, setup.color[0], setup.depth, setup.colorCount, setup.mipLevel, setup.cubemapFace,
           setup.depthSlice, setup.flags);
    // The whole setup is copied, and the GetActiveRender functions answer from the copy. The
    // switch is counted even when the new setup equals the old one.
    m_ActiveTargets = setup;
    ++m_Stats.renderTargetSwitches;
}

// Textures.

void NullGfxDevice::UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t*, size_t dataSize, int32_t width, int32_t height,
                                    int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode, int32_t colorSpace)
{
    // The pixel pointer is ignored and only the sizes and settings are logged. Two uploads that
    // differ only in their pixels therefore give identical entries. The sub-data, cube, 3D and
    // array uploads behave the same way.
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

// A lost device recovers here only if it is marked recoverable; otherwise it stays lost and each
// further call returns false. A device that was not lost returns true unchanged. IsValidState
// reports the loss but never clears it.
bool NullGfxDevice::HandleInvalidState()
{
    Count(GfxDeviceCall::HandleInvalidState);
    if (m_Lost && m_Recoverable)
        m_Lost = false;
    return !m_Lost;
}

void NullGfxDevice::Flush()
{
    Record(GfxDeviceCall::Flush);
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
    // The request is logged before it is checked, so a refused capture shows up too.
    Record(GfxDeviceCall::CaptureScreenshot, x, y, width, height);
    // Nothing was drawn: the pixels are black.
    if (rgba32 == nullptr || width <= 0 || height <= 0)
        return false;
    // Four bytes per pixel, alpha zero included, so a capture of 2 by 3 clears 24 bytes and the
    // caller must provide that many. The casts come before the multiplication because 32768 by
    // 32768 pixels already need 4294967296 bytes, more than 32 bits can hold.
    std::memset(rgba32, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    return true;
}

bool NullGfxDevice::ReadbackImage(ImageReference&, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                                  int32_t destY)
{
    Record(GfxDeviceCall::ReadbackImage, left, bottom, width, height, destX, destY);
    // False tells the caller that the image was not filled; it is left untouched.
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
    Record(GfxDeviceCall::ResetFrameStats);
    GfxThreadableDevice::ResetFrameStats();
}

void NullGfxDevice::ReleaseContextObjects()
{
    Record(GfxDeviceCall::ReleaseContextObjects);
}

DynamicVBO* NullGfxDevice::CreateDynamicVBO()
{
    Count(GfxDeviceCall::CreateDynamicVBO);
    // The object keeps working through this device, with the mode and minimum sizes set at the
    // time of the call. Changing those members later does not by itself affect an object already
    // made.
    return KORVA_NEW(GenericDynamicVBO, MemLabel::GfxDevice, *this, m_DynamicVBOMode, m_DynamicVBOMinSizes[0], m_DynamicVBOMinSizes[1]);
}

// Further state, programs, buffers and surfaces.

void NullGfxDevice::SetFrameResourceCount(int32_t count)
{
    Record(GfxDeviceCall::SetFrameResourceCount, count);
    GfxThreadableDevice::SetFrameResourceCount(count);
}

void NullGfxDevice::BlendBarrier()
{
    Record(GfxDeviceCall::BlendBarrier);
}

void NullGfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    Record(GfxDeviceCall::SetGlobalDepthBias, bias, slopeBias);
    GfxThreadableDevice::SetGlobalDepthBias(bias, slopeBias);
}

void NullGfxDevice::SetStereoTarget(int32_t eye)
{
    Record(GfxDeviceCall::SetStereoTarget, eye);
}

void NullGfxDevice::SetStereoMode(int32_t mode, float)
{
    Record(GfxDeviceCall::SetStereoMode, mode);
}

void NullGfxDevice::NotifyExtensionModule(int32_t first, int32_t second)
{
    Record(GfxDeviceCall::NotifyExtensionModule, first, second);
}

// The display surfaces pointer is neither logged nor written to, so the caller's structure keeps
// the values it came with.
void NullGfxDevice::SetActiveDisplay(int32_t displayIndex, GfxDisplaySurfaces*)
{
    Record(GfxDeviceCall::SetActiveDisplay, displayIndex);
}

void NullGfxDevice::UpdateViewProjectionMatrix()
{
    Record(GfxDeviceCall::UpdateViewProjectionMatrix);
    GfxThreadableDevice::UpdateViewProjectionMatrix();
}

void NullGfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    Count(GfxDeviceCall::SetShaderPropertiesShared);
    if (!m_LogEnabled)
        return;
    // The same flat form as in SetShaderPropertiesCopied, under its own call id, so the log shows
    // which of the two paths was taken.
    m_Log.push_back({GfxDeviceCall::SetShaderPropertiesShared, {}});
    std::vector<uint8_t>& flat = m_Log.back().arguments;
    flat.resize(properties.GetFlatSize());
    properties.CopyToFlat(flat.data());
}

void NullGfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    // Recorded before the base class takes the program, while its pointer is still valid to look
    // up.
    Record(GfxDeviceCall::DestroyGpuProgram, program);
    GfxThreadableDevice::DestroyGpuProgram(program);
}

void NullGfxDevice::UpdateConstantBuffer(int32_t id, size_t size, const void* data)
{
    Record(GfxDeviceCall::UpdateConstantBuffer, id, size);
    // The size is already in the entry, so the bytes that follow can be measured. With null data
    // the size is logged alone. The content is not kept anywhere else.
    if (m_LogEnabled && data != nullptr)
        AppendBytes(m_Log.back().arguments, data, size);
}

GpuSkinPoseBuffer* NullGfxDevice::CreateGPUSkinPoseBuffer()
{
    // A pose buffer is not linked into the live buffer lists, so the destructor's sweep does not
    // reach it. Whoever creates one hands it back through DeleteGPUSkinPoseBuffer.
    auto* pose = KORVA_NEW(NullGpuSkinPoseBuffer, MemLabel::GfxDevice);
    Name(pose);
    Record(GfxDeviceCall::CreateGPUSkinPoseBuffer, static_cast<GpuSkinPoseBuffer*>(pose));
    return pose;
}

void NullGfxDevice::DeleteGPUSkinPoseBuffer(GpuSkinPoseBuffer* buffer)
{
    Record(GfxDeviceCall::DeleteGPUSkinPoseBuffer, buffer);
    auto* pose = static_cast<NullGpuSkinPoseBuffer*>(buffer);
    KORVA_DELETE(pose, MemLabel::GfxDevice);
}

void NullGfxDevice::UpdateSkinPoseBuffer(GpuSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount)
{
    Record(GfxDeviceCall::UpdateSkinPoseBuffer, buffer, boneCount);
    // Only the count is kept, for GetBoneCount; the matrices go to the log and nowhere else.
    if (buffer != nullptr)
        static_cast<NullGpuSkinPoseBuffer*>(buffer)->bones = boneCount;
    // The test for a positive count also protects the size: a negative count turned into size_t
    // would become an enormous length.
    if (m_LogEnabled && bones != nullptr && boneCount > 0)
        AppendBytes(m_Log.back().arguments, bones, sizeof(Matrix4x4f) * static_cast<size_t>(boneCount));
}

// No skinning takes place, so the destination buffer keeps its bytes. The source is logged as its
// buffer number and stride.
void NullGfxDevice::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GpuSkinPoseBuffer* pose, GfxBuffer* destination,
                              int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask, bool flush)
{
    Record(GfxDeviceCall::SkinOnGPU, source.buffer, source.stride, influences, pose, destination, vertexCount, bonesPerVertex, channelMask,
           flush);
}

RenderSurfaceBase* NullGfxDevice::AllocRenderSurface(bool colorSurface)
{
    // The entry is written before the surface exists and so can't name it. Its number first
    // appears when one of the platform creation calls above runs for it.
    Record(GfxDeviceCall::AllocRenderSurface, colorSurface);
    return GfxThreadableDevice::AllocRenderSurface(colorSurface);
}

void NullGfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    Record(GfxDeviceCall::DeallocRenderSurface, surface);
    GfxThreadableDevice::DeallocRenderSurface(surface);
}

void NullGfxDevice::AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    Record(GfxDeviceCall::AliasRenderSurfacePlatform, destination, source);
    GfxThreadableDevice::AliasRenderSurfacePlatform(destination, source);
}

void NullGfxDevice::RebindRenderSurfaceTexture(RenderSurfaceBase* surface, TextureID previous)
{
    // Logs the texture the surface holds now beside the one it held before. A null surface gives
    // texture 0 instead of being read.
    Record(GfxDeviceCall::RebindRenderSurfaceTexture, surface, surface != nullptr ? surface->textureID : 0, previous);
}

void NullGfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    Record(GfxDeviceCall::ResolveDepthIntoTexture, source, destination);
}

void NullGfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Record(GfxDeviceCall::SetBackBufferColorDepthSurface, color, depth);
    GfxThreadableDevice::SetBackBufferColorDepthSurface(color, depth);
}

void NullGfxDevice::GenerateMips(RenderSurfaceHandle surface)
{
    Record(GfxDeviceCall::GenerateMips, surface);
}

void NullGfxDevice::UploadTexture2DArray(TextureID texture, const uint8_t*, size_t sliceDataSize, int32_t width, int32_t height,
                                         int32_t sliceCount, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace)
{
    Record(GfxDeviceCall::UploadTexture2DArray, texture, sliceDataSize, width, height, sliceCount, format, mipCount, uploadFlags,
           colorSpace);
}

void NullGfxDevice::UploadTextureCubeArray(TextureID texture, const uint8_t*, size_t faceDataSize, int32_t size, int32_t cubeCount,
                                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace)
{
    Record(GfxDeviceCall::UploadTextureCubeArray, texture, faceDataSize, size, cubeCount, format, mipCount, uploadFlags, colorSpace);
}

void NullGfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int32_t dimension)
{
    // The native handle is an integer here, so it is logged by value and not looked up as an
    // object. The entry can thus differ between runs if the handle does.
    Record(GfxDeviceCall::RegisterNativeTexture, texture, nativeTexture, dimension);
    GfxThreadableDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
}

void NullGfxDevice::UnregisterNativeTexture(TextureID texture)
{
    Record(GfxDeviceCall::UnregisterNativeTexture, texture);
    GfxThreadableDevice::UnregisterNativeTexture(texture);
}

// No texture content is stored, so a copy is complete once it is logged. The element and region
// versions below likewise only log their arguments.
void NullGfxDevice::CopyTexture(TextureID source, TextureID destination)
{
    Record(GfxDeviceCall::CopyTexture, source, destination);
}

void NullGfxDevice::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceReserved,
                                       TextureID destination, int32_t destinationElement, int32_t destinationMip,
                                       int32_t destinationReserved)
{
    Record(GfxDeviceCall::CopyTextureElement, source, sourceElement, sourceMip, sourceReserved, destination, destinationElement,
           destinationMip, destinationReserved);
}

void NullGfxDevice::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceReserved, int32_t sourceX,
                                      int32_t sourceY, int32_t width, int32_t height, TextureID destination, int32_t destinationElement,
                                      int32_t destinationMip, int32_t destinationReserved, int32_t destinationX, int32_t destinationY)
{
    Record(GfxDeviceCall::CopyTextureRegion, source, sourceElement, sourceMip, sourceReserved, sourceX, sourceY, width, height, destination,
           destinationElement, destinationMip, destinationReserved, destinationX, destinationY);
}

RectInt NullGfxDevice::CreateSparseTexture(TextureID texture, int32_t dimension, int32_t width, int32_t height, int32_t format,
                                           int32_t mipCount)
{
    Record(GfxDeviceCall::CreateSparseTexture, texture, dimension, width, height, format, mipCount);
    // Tiles of 32 x 16, so that a caller sees the device's answer.
    RectInt tile;
    // The answer is the same for every format and dimension. With these tiles a texture of 256 by
    // 128 divides into 8 by 8 tiles.
    tile.width = 32;
    tile.height = 16;
    return tile;
}

void NullGfxDevice::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data, size_t size,
                                            int32_t rowPitch)
{
    Record(GfxDeviceCall::UploadSparseTextureTile, texture, tileX, tileY, mip, size, rowPitch);
    // Unlike the whole-texture uploads, a tile's bytes go into the log, after the fixed arguments.
    // They are copied, so the caller may reuse its memory on return.
    if (m_LogEnabled && data != nullptr)
        AppendBytes(m_Log.back().arguments, data, size);
}

// The name is the last argument in each of the four naming calls, so its varying length shifts
// nothing after it. A null name leaves only the object in the entry.
void NullGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    Record(GfxDeviceCall::SetTextureName, texture, name);
}

void NullGfxDevice::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    Record(GfxDeviceCall::SetRenderSurfaceName, surface, name);
}

void NullGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    Record(GfxDeviceCall::SetBufferName, buffer, name);
}

void NullGfxDevice::SetGpuProgramName(GpuProgram* program, const char* name)
{
    Record(GfxDeviceCall::SetGpuProgramName, program, name);
}

void NullGfxDevice::AsyncResourceUpload(int32_t timeSliceMs, int32_t bufferSizeMB, uint32_t flags)
{
    Record(GfxDeviceCall::AsyncResourceUpload, timeSliceMs, bufferSizeMB, flags);
}

bool NullGfxDevice::SyncAsyncResourceUpload(uint64_t fence, void*, int32_t timeSliceMs, int32_t bufferSizeMB)
{
    Record(GfxDeviceCall::SyncAsyncResourceUpload, fence, timeSliceMs, bufferSizeMB);
    // Nothing is ever uploaded in the background here, so every fence counts as reached at once
    // and the caller never has to wait.
    return true;
}

void NullGfxDevice::ResetDeviceState(bool full)
{
    Record(GfxDeviceCall::ResetDeviceState, full);
}

void NullGfxDevice::SaveStats()
{
    Record(GfxDeviceCall::SaveStats);
    GfxThreadableDevice::SaveStats();
}

void NullGfxDevice::RestoreStats()
{
    Record(GfxDeviceCall::RestoreStats);
    GfxThreadableDevice::RestoreStats();
}

void NullGfxDevice::BroadcastPluginEvent(int32_t eventID)
{
    Record(GfxDeviceCall::BroadcastPluginEvent, eventID);
}

void NullGfxDevice::IssuePluginEvent(GfxPluginCallback callback, int32_t eventID)
{
    // The callback is left out of the entry, which holds the event number only. The base class
    // gets both.
    Record(GfxDeviceCall::IssuePluginEvent, eventID);
    GfxThreadableDevice::IssuePluginEvent(callback, eventID);
}

// Immediate mode.

void NullGfxDevice::ImmediateVertex(float x, float y, float z)
{
    // Each immediate call makes an entry of its own and is then passed to the base class. A log of
    // immediate drawing therefore grows with the number of vertices and attributes sent.
    Record(GfxDeviceCall::ImmediateVertex, x, y, z);
    GfxThreadableDevice::ImmediateVertex(x, y, z);
}

void NullGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Record(GfxDeviceCall::ImmediateNormal, x, y, z);
    GfxThreadableDevice::ImmediateNormal(x, y, z);
}

void NullGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Record(GfxDeviceCall::ImmediateColor, r, g, b, a);
    GfxThreadableDevice::ImmediateColor(r, g, b, a);
}

void NullGfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    Record(GfxDeviceCall::ImmediateTexCoordAll, x, y, z);
    GfxThreadableDevice::ImmediateTexCoordAll(x, y, z);
}

void NullGfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    Record(GfxDeviceCall::ImmediateTexCoord, unit, x, y, z);
    GfxThreadableDevice::ImmediateTexCoord(unit, x, y, z);
}

void NullGfxDevice::ImmediateBegin(int32_t topology, const void* channels)
{
    // The channels are read as one 32-bit value, with 0 for null. The argument is evaluated before
    // Record tests for logging, so a non-null pointer must lead to four readable bytes even when
    // logging is off.
    Record(GfxDeviceCall::ImmediateBegin, topology, channels != nullptr ? *static_cast<const uint32_t*>(channels) : 0u);
    GfxThreadableDevice::ImmediateBegin(topology, channels);
}

void NullGfxDevice::ImmediateEnd()
{
    Record(GfxDeviceCall::ImmediateEnd);
    GfxThreadableDevice::ImmediateEnd();
}

// Compute and procedural draws.

void NullGfxDevice::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    Record(GfxDeviceCall::SetComputeBufferData, buffer, size);
    if (m_LogEnabled && data != nullptr)
        AppendBytes(m_Log.back().arguments, data, size);
}

void NullGfxDevice::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    Record(GfxDeviceCall::GetComputeBufferData, buffer, size);
    // The buffer holds zeros.
    if (destination != nullptr)
        std::memset(destination, 0, size);
}

void NullGfxDevice::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value)
{
    Record(GfxDeviceCall::SetComputeBufferCounterValue, buffer, value);
}

void NullGfxDevice::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset)
{
    Record(GfxDeviceCall::CopyComputeBufferCount, source, destination, destinationOffset);
}

void NullGfxDevice::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    Record(GfxDeviceCall::SetRandomWriteTargetTexture, index, texture);
}

void NullGfxDevice::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    Record(GfxDeviceCall::SetRandomWriteTargetBuffer, index, buffer);
}

void NullGfxDevice::ClearRandomWriteTargets()
{
    Record(GfxDeviceCall::ClearRandomWriteTargets);
}

ComputeProgram* NullGfxDevice::CreateComputeProgram(const uint8_t* code, size_t size)
{
    Record(GfxDeviceCall::CreateComputeProgram, size);
    if (m_LogEnabled && code != nullptr)
        AppendBytes(m_Log.back().arguments, code, size);
    // There is no compute program to hand out, so callers have to cope with null. The code's size
    // and bytes are logged before that.
    return nullptr;
}

void NullGfxDevice::DestroyComputeProgram(ComputeProgram*& program)
{
    // The pointer is logged before it is cleared. Since creation returns null there is nothing to
    // free, but the caller's variable is still reset through the reference.
    Record(GfxDeviceCall::DestroyComputeProgram, program);
    program = nullptr;
}

void NullGfxDevice::ResolveComputeProgramResources(ComputeProgram* program, const void*, const void*, const void*, bool flag)
{
    Record(GfxDeviceCall::ResolveComputeProgramResources, program, flag);
}

void NullGfxDevice::CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ComputeBufferID* outIDs)
{
    Record(GfxDeviceCall::CreateComputeConstantBuffers, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Identifiers come from a running counter with logging on or off: with the counter at 5, a
        // request for two returns 5 and 6 and leaves it at 7. Destroying buffers does not give
        // their identifiers back. The sizes are read only for the log.
        outIDs[i] = m_NextConstantBuffer++;
        if (m_LogEnabled)
        {
            AppendArgument(m_Log.back().arguments, sizes[i]);
            AppendArgument(m_Log.back().arguments, outIDs[i]);
        }
    }
}

void NullGfxDevice::DestroyComputeConstantBuffers(uint32_t count, const ComputeBufferID* ids)
{
    Record(GfxDeviceCall::DestroyComputeConstantBuffers, count);
    if (m_LogEnabled)
    {
        for (uint32_t i = 0; i < count; ++i)
            AppendArgument(m_Log.back().arguments, ids[i]);
    }
}

void NullGfxDevice::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    Record(GfxDeviceCall::CreateComputeBuffer, buffer, count, stride, flags);
}

void NullGfxDevice::DestroyComputeBuffer(ComputeBufferID buffer)
{
    Record(GfxDeviceCall::DestroyComputeBuffer, buffer);
}

// After the fixed arguments the entry holds four values for each buffer, in the order identifier,
// size, offset and bind point, and then the data block. All buffers are listed whatever the dirty
// mask says. The arrays are read only while logging.
void NullGfxDevice::UpdateComputeConstantBuffers(uint32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask, size_t size,
                                                 const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                 const int32_t* bindPoints)
{
    Record(GfxDeviceCall::UpdateComputeConstantBuffers, count, dirtyMask, size);
    if (!m_LogEnabled)
        return;
    // This reference points into the last log entry, so nothing in this function may record
    // another call while it is in use: the push could move the entries.
    std::vector<uint8_t>& bytes = m_Log.back().arguments;
    for (uint32_t i = 0; i < count; ++i)
    {
        AppendArgument(bytes, buffers[i]);
        AppendArgument(bytes, sizes[i]);
        AppendArgument(bytes, offsets[i]);
        AppendArgument(bytes, bindPoints[i]);
    }
    if (data != nullptr)
        AppendBytes(bytes, data, size);
}

void NullGfxDevice::UpdateComputeResources(const void*, const void*, const void*, const void*)
{
    Record(GfxDeviceCall::UpdateComputeResources);
}

void NullGfxDevice::PrepareComputeResource(ComputeProgram* program)
{
    Record(GfxDeviceCall::PrepareComputeResource, program);
}

void NullGfxDevice::DispatchComputeProgram(ComputeProgram* program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    Record(GfxDeviceCall::DispatchComputeProgram, program, groupsX, groupsY, groupsZ);
}

void NullGfxDevice::DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID arguments, uint32_t offset)
{
    Record(GfxDeviceCall::DispatchComputeProgramIndirect, program, arguments, offset);
}

// Procedural draws, direct or indirect, are counted and logged but do not touch m_Stats, unlike
// DrawBuffers.
void NullGfxDevice::DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    Record(GfxDeviceCall::DrawProcedural, topology, vertexCount, instanceCount);
}

void NullGfxDevice::DrawProceduralIndirect(int32_t topology, ComputeBufferID arguments, uint32_t offset)
{
    Record(GfxDeviceCall::DrawProceduralIndirect, topology, arguments, offset);
}

void NullGfxDevice::DrawProceduralIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount,
                                          int32_t fifth)
{
    Record(GfxDeviceCall::DrawProceduralIndexed, topology, indexBuffer, indexCount, instanceCount, fifth);
}

void NullGfxDevice::DrawProceduralIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, ComputeBufferID arguments, uint32_t offset)
{
    Record(GfxDeviceCall::DrawProceduralIndexedIndirect, topology, indexBuffer, arguments, offset);
}

// Matches the form of a device factory, which is why it takes a number it does not use. Builds
// with asserts get the thread-checking wrapper around the same device.
GfxDevice* CreateNullGfxDevice(int32_t)
{
#if KORVA_ASSERTS_ENABLED
    return KORVA_NEW(ThreadCheckedGfxDevice<NullGfxDevice>, MemLabel::GfxDevice);
#else
    return KORVA_NEW(NullGfxDevice, MemLabel::GfxDevice);
#endif
}

NullGfxDevice* InitializeNullGfxDevice()
{
    // The override is in place only for this one initialisation. Clearing it straight after lets a
    // later InitializeGfxDevice choose its device in the usual way.
    SetGfxDeviceFactoryOverride(&CreateNullGfxDevice);
    GfxDevice* device = InitializeGfxDevice(0);
    SetGfxDeviceFactoryOverride(nullptr);
    // The cast is unchecked and relies on the factory above having made the device, plain or
    // wrapped. A null result stays null.
    return static_cast<NullGfxDevice*>(device);
}
