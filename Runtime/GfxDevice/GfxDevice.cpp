/*
 * Implements the API-neutral half of a graphics device, with default answers for the operations a
 * back end does not override. Transform setters store the caller's matrices and derive the device
 * projection and the products, some at once and some on the next read, behind dirty bits. Render
 * surfaces are allocated and filled in here, then handed to platform hooks that do the native
 * work. Live buffers sit in two circular lists that register and unregister calls maintain.
 * Texture and compute buffer IDs, the native texture map and the upload hooks are process-wide,
 * and the map has to be created before registrations have any effect. Scratch buffers must be
 * released through CleanupSharedResources while the back end is still alive, because the base
 * destructor does not delete them.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/PluginCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

namespace
{
// Process-wide; ids are never reused.
std::atomic<uint32_t> s_TextureIDCounter{10};
// CreateComputeBufferID returns the old value plus one, so the first ID is 1 and 0 stays free to
// mean no buffer.
std::atomic<uint32_t> s_ComputeBufferIDCounter{0};

// Open addressing: ID 0 marks empty buckets and the largest ID erased ones.
using NativeTextureMap = google::dense_hash_map<TextureID, intptr_t>;
// dense_hash_map must not be given its empty or deleted key as an ordinary key, so the register,
// erase and find functions all turn away 0 and this value first.
constexpr TextureID kNativeTextureDeletedKey = 0xFFFFFFFFu;
// Null outside the span between CreateNativeTextureRegistry and DestroyNativeTextureRegistry;
// lookups then answer 0 and registrations are dropped.
NativeTextureMap* s_NativeTextures = nullptr;

// The record exists once the init/clean-up registry ran; before that (a device
// made by a test alone) the defaults answer.
const GraphicsCaps& ReadGraphicsCaps()
{
    // Static, so the reference returned below outlives the call.
    static const GraphicsCaps s_DefaultGraphicsCaps;
    const GraphicsCaps* caps = GetGraphicsCaps();
    return caps != nullptr ? *caps : s_DefaultGraphicsCaps;
}

// The bytes of one scratch element: an opaque white colour for kind 0.
const uint8_t kScratchElements[2][GfxDevice::kScratchVertexStride] = {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}};

// Makes the sentinel of a circular list. A head that points to itself is an empty list, so linking
// and unlinking need no null checks on neighbours. The Vertex kind is only a filler: both lists
// get the same sort of head.
GfxBuffer* MakeListHead()
{
    GfxBuffer* head = KORVA_NEW(GfxBuffer, MemLabel::GfxDevice, GfxBuffer::Kind::Vertex);
    head->m_Prev = head;
    head->m_Next = head;
    return head;
}

// The buffer must be linked, since both neighbours are dereferenced without a check. Unlinking
// does not need to know which list the buffer is in.
void Unlink(GfxBuffer* buffer)
{
    buffer->m_Prev->m_Next = buffer->m_Next;
    buffer->m_Next->m_Prev = buffer->m_Prev;
    // Null links are the mark of an unlinked buffer, which IsLinkedInto tests before it walks a
    // list.
    buffer->m_Prev = nullptr;
    buffer->m_Next = nullptr;
}

// Rounds up to a power of two: 0 and 1 give 1, 5 gives 8, and 8 stays 8. The value must not exceed
// 0x80000000, because the next shift would drop the bit and the loop would not end. The one caller
// passes a positive int32_t, which stays below that.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

// The device whose projection conventions apply: the executing one when set.
GfxDevice& ProjectionDevice(GfxDevice& self)
{
    // Falls back to the calling device when no executing device is set.
    GfxDevice* real = GetRealGfxDeviceIfSet();
    return real != nullptr ? *real : self;
}
} // namespace

// Walks the list from the head, so the cost grows with the number of live buffers. The head itself
// does not count as a member, and an unlinked buffer is rejected without a walk.
bool GfxBuffer::IsLinkedInto(const GfxBuffer* head) const
{
    if (m_Next == nullptr || head == nullptr)
        return false;
    for (const GfxBuffer* node = head->m_Next; node != head; node = node->m_Next)
    {
        if (node == this)
            return true;
    }
    return false;
}

// Puts the cached state into a known start condition and builds the helper objects that each
// device owns.
GfxDevice::GfxDevice()
{
    std::memset(m_BuiltinVectors, 0, sizeof(m_BuiltinVectors));
    for (int32_t i = 0; i < 8; ++i)
        m_BuiltinVectors[kBuiltinVectorLightPosition0 + i].x = 1.0f;
    // The cast to void tells the compiler that clearing a class type bytewise is intended.
    std::memset(static_cast<void*>(m_BuiltinMatrices), 0, sizeof(m_BuiltinMatrices));
    for (BuiltinTexture& texture : m_BuiltinTextures)
        texture = {0, 0, 1, 0, -1};
    // Zero, not identity, until the first SetViewMatrix or SetWorldMatrix.
    std::memset(static_cast<void*>(&m_WorldMatrix), 0, sizeof(m_WorldMatrix));
    std::memset(static_cast<void*>(&m_ProjectionMatrix), 0, sizeof(m_ProjectionMatrix));
    std::memset(static_cast<void*>(&m_WorldViewMatrix), 0, sizeof(m_WorldViewMatrix));
    // Every per-draw table pointer starts at the default table, so lookups have something to read
    // before another table is chosen.
    for (const BuiltinPerDrawMatrixParam*& table : m_PerDrawMatrixParams)
        table = m_DefaultPerDrawMatrixParams;
    m_LiveBuffers[0] = MakeListHead();
    m_LiveBuffers[1] = MakeListHead();
    // The state receives a device whose derived part is not built yet, so a virtual call made on
    // it at this point would reach the base version.
    m_Immediate = CreateImmediateState(*this);
    m_DynamicGeometry = CreateDynamicGeometryState();
}

// Runs after the back end's own destructor, so no derived override can be reached from here any
// more. Geometry jobs are synced first, before the objects that dynamic geometry uses are
// released.
GfxDevice::~GfxDevice()
{
    GfxDevice::SyncAllGeometryJobs();
    // The back ends release it while their buffers still exist; this is the
    // last resort.
    KORVA_DELETE(m_DynamicVBO.exchange(nullptr), MemLabel::GfxDevice);
    DestroyDynamicGeometryState(m_DynamicGeometry);
    m_DynamicGeometry = nullptr;
    // Already null when CleanupSharedResources has run, so the state is not destroyed a second
    // time.
    DestroyImmediateState(m_Immediate);
    m_Immediate = nullptr;
    // Buffers still linked belong to the back end; they only leave the lists.
    for (GfxBuffer* head : m_LiveBuffers)
    {
        // Each pass removes the first node and the next one moves up, until the head points to
        // itself again.
        while (head->m_Next != head)
            Unlink(head->m_Next);
        head->m_Prev = head->m_Next = nullptr;
        KORVA_DELETE(head, MemLabel::GfxDevice);
    }
}

// Destruction and state reset.

void GfxDevice::InvalidateState()
{
    m_UserBackfaceMode = 0;
    m_ForceCullMode = -1;
    ResetImmediateVertex(m_Immediate);
}

// State is dropped on both sides of a plug-in callback: the callback may change native state
// directly, so values cached before it no longer describe the device.
void GfxDevice::BeginPluginEvent()
{
    InvalidateState();
}

void GfxDevice::EndPluginEvent()
{
    InvalidateState();
}

int32_t GfxDevice::GetApiLevel()
{
    return 0;
}

void GfxDevice::SetActiveGraphicsTier(int32_t tier)
{
    // Without a capability record the tier is dropped, as the default record is const and shared.
    if (GraphicsCaps* caps = GetGraphicsCaps())
        caps->activeTier = tier;
}

void GfxDevice::SetFrameResourceCount(int32_t count)
{
    m_FrameResourceCount = count;
}

// Render state.

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    // The early exit is needed for correctness, not just speed: ApplyInvertProjection negates in
    // place, so applying the same value twice would undo the flip.
    if (static_cast<uint8_t>(invert) == m_InvertProjectionMatrix)
        return;
    ApplyInvertProjection(invert);
    UpdateViewProjectionMatrix();
}

// Toggles the vertical flip of the device projection that is already stored. Call it only when the
// flag really changes, and refresh the view-projection product afterwards, as
// SetInvertProjectionMatrix does.
void GfxDevice::ApplyInvertProjection(bool invert)
{
    m_InvertProjectionMatrix = invert ? 1 : 0;
    m_BuiltinVectors[kBuiltinVectorProjectionParams].x = invert ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinMatrices[kBuiltinMatrixProjection];
    // Matrices are column-major, so an element is column * 4 + row: 5 and 13 are row 1 of columns
    // 1 and 3. A stored 1.5 becomes -1.5, and a second toggle brings it back.
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::BlendBarrier()
{
}

void GfxDevice::SetStencilRefBits(int32_t bits)
{
    m_StencilRefBits = bits;
}

// Transforms.

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    // Bit 2 of the type carries the odd negative scale flag: type 4 gives (4 >> 2) & 1 = 1, while
    // type 3 gives 0.
    SetOddNegativeScale(((transformType >> 2) & 1) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldMatrix = matrix;
    // The world-view product is not computed here. GetWorldViewMatrix does it on demand, so
    // several world changes without a read cost no multiplication.
    m_TransformDirty |= kWorldDirty;
}

// Sets the view and its inverse, and resets the world matrix to identity. A world matrix must
// therefore be set after the view, or it is lost.
void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    // The world bit is set too, because the world matrix is replaced below.
    m_TransformDirty |= kWorldDirty | kViewDirty;
    m_BuiltinMatrices[kBuiltinMatrixView] = matrix;
    // A near-singular view gives the zero matrix.
    InvertMatrix4x4_General3D(matrix, m_BuiltinMatrices[kBuiltinMatrixInverseView]);
    m_WorldMatrix.SetIdentity();
    // Computed at once from the device projection, which already includes the flip and depth range
    // conversion. A projection set later needs UpdateViewProjectionMatrix.
    MultiplyMatrices4x4(&m_BuiltinMatrices[kBuiltinMatrixProjection], &matrix, &m_BuiltinMatrices[kBuiltinMatrixViewProjection]);
}

// Keeps two versions: the caller's matrix unchanged for GetProjectionMatrix, and one converted to
// the clip space of the device in the built-in table. The view-projection product is left alone;
// SetViewMatrix or UpdateViewProjectionMatrix brings it up to date.
void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinMatrices[kBuiltinMatrixProjection] = matrix;
    m_ProjectionMatrix = matrix;
    // The conversion works in place, so the built-in entry has to hold the raw matrix before this
    // call. The executing device converts, but the result stays in this one.
    ProjectionDevice(*this).CalculateDeviceProjectionMatrix(m_BuiltinMatrices[kBuiltinMatrixProjection],
                                                            ReadGraphicsCaps().usesOpenGLConventions, m_InvertProjectionMatrix != 0);
    m_TransformDirty |= kProjectionDirty;
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    MultiplyMatrices4x4(&m_BuiltinMatrices[kBuiltinMatrixProjection], &m_BuiltinMatrices[kBuiltinMatrixView],
                        &m_BuiltinMatrices[kBuiltinMatrixViewProjection]);
}

// Returns a reference to the cached product, which is rebuilt only when the world or view changed
// since the last read. The reference keeps its address, but its contents change with a later
// rebuild.
const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if ((m_TransformDirty & (kWorldDirty | kViewDirty)) != 0)
    {
        MultiplyMatrices4x4(&m_BuiltinMatrices[kBuiltinMatrixView], &m_WorldMatrix, &m_WorldViewMatrix);
        // The projection bit is left set, since this product does not depend on the projection.
        m_TransformDirty &= ~static_cast<uint32_t>(kWorldDirty | kViewDirty);
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix()
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix()
{
    return m_BuiltinMatrices[kBuiltinMatrixView];
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix()
{
    return m_ProjectionMatrix;
}

// Returns the converted matrix, with flip and depth range applied, unlike GetProjectionMatrix,
// which returns what the caller passed in.
const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix()
{
    return m_BuiltinMatrices[kBuiltinMatrixProjection];
}

// Converts an OpenGL-style projection in place. It must see a raw matrix, as converting twice
// would scale depth twice. With OpenGL clip space the matrix stays as it is, and invertY is not
// looked at.
void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLClipSpace, bool invertY)
{
    if (usesOpenGLClipSpace)
        return;
    if (invertY)
    {
        // Negating all of row 1 negates clip-space y and leaves x, z and w alone.
        for (int32_t column = 0; column < 4; ++column)
            m[column * 4 + 1] = -m[column * 4 + 1];
    }
    // Maps depth from -w..w to 0..w with z' = 0.5z + 0.5w: for w = 1, z = -1 gives 0 and z = 1
    // gives 1. The negative scale reverses this, so -1 gives 1 and 1 gives 0.
    const float scale = ReadGraphicsCaps().usesReversedZBuffer ? -0.5f : 0.5f;
    for (int32_t column = 0; column < 4; ++column)
    {
        float& z = m[column * 4 + 2];
        // Combining the z row with the w row in the matrix has the same effect as remapping z
        // after each vertex transform.
        z = scale * z + 0.5f * m[column * 4 + 3];
    }
}

// Programs and constants.

void GfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    // Shared properties take the copying path by default, so sharing is an optimisation that a
    // back end can choose to add.
    SetShaderPropertiesCopied(properties);
}

GpuProgram* GfxDevice::CreateGpuProgram(int32_t programType, const char* source, size_t size, GpuProgramCreationOutput& output)
{
    return CreateGpuProgramForType(programType, source, size, output);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::UpdateConstantBuffer(int32_t, size_t, const void*)
{
}

// Buffers, geometry jobs and batching.

GfxBuffer* GfxDevice::CreateIndexBuffer()
{
    return nullptr;
}

// The default creates nothing. Callers have to accept null, as GetScratchVertexBuffer does.
GfxBuffer* GfxDevice::CreateVertexBuffer()
{
    return nullptr;
}

void GfxDevice::UpdateBuffer(GfxBuffer*, int32_t, int32_t, size_t, const void*, uint32_t)
{
}

// Null means there is no memory to write into, so callers must check before filling it.
void* GfxDevice::BeginBufferWrite(GfxBuffer*, size_t, size_t)
{
    return nullptr;
}

void GfxDevice::EndBufferWrite(GfxBuffer*, size_t)
{
}

void GfxDevice::DeleteBuffer(GfxBuffer*)
{
}

VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelLayout&)
{
    return nullptr;
}

void GfxDevice::DrawBuffers(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t, VertexDeclaration*, uint32_t)
{
}

void GfxDevice::NotifyApplyPass(const void*)
{
    ++m_Stats.setPassCalls;
}

void GfxDevice::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Release();
}

void GfxDevice::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Release();
}

void GfxDevice::ReleaseThreadSharedObject(ThreadSharedObject* object)
{
    if (object != nullptr)
        object->Release();
}

GpuSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer()
{
    return nullptr;
}

void GfxDevice::DeleteGPUSkinPoseBuffer(GpuSkinPoseBuffer*)
{
}

void GfxDevice::UpdateSkinPoseBuffer(GpuSkinPoseBuffer*, const Matrix4x4f*, int32_t)
{
}

void GfxDevice::SkinOnGPU(const VertexStreamSource&, GfxBuffer*, GpuSkinPoseBuffer*, GfxBuffer*, int32_t, int32_t, uint32_t, bool)
{
}

// Render surfaces.

RenderSurfaceHandle GfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth,
                                                        int32_t dimension, int32_t colorFormat, uint32_t createFlags)
{
    // The record comes back zeroed, so fields not set here start at 0. The common fields are
    // filled in before the platform hook runs, so the hook can rely on them.
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = depth;
    surface->samples = samples;
    surface->flags = createFlags;
    surface->dimension = dimension;
    surface->backBuffer = 0;
    // A failed creation still returns a record, with the failure bit added to the caller's flags.
    // Callers must test that bit rather than the handle, and still destroy the surface.
    if (!CreateColorRenderSurfacePlatform(surface, colorFormat))
        surface->flags |= kSurfaceCreateFailed;
    return surface;
}

RenderSurfaceHandle GfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples,
                                                        int32_t dimension, int32_t depthFormat, uint32_t createFlags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->depth = dimension == 5 ? 2 : 1;
    surface->samples = samples;
    surface->flags = createFlags;
    surface->dimension = dimension;
    surface->backBuffer = 0;
    if (!CreateDepthRenderSurfacePlatform(surface, depthFormat))
        surface->flags |= kSurfaceCreateFailed;
    return surface;
}

// Destroys a surface and clears the caller's handle. Null handles and back buffer records are
// ignored, and for these the handle keeps its value.
void GfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    (IsGfxDevice() ? GetGfxDevice() : *this).SyncAsyncJobs();
    // Native objects go first, because the platform hook still needs the record that the next call
    // frees.
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle)
{
}

void GfxDevice::ResetActiveSurfaceStates()
{
}

void GfxDevice::ResetSurfaceState(RenderSurfaceHandle)
{
}

int32_t GfxDevice::GetActiveRenderSurfaceWidth()
{
    // Size queries look at colour target 0 only and report 0 when nothing is bound there.
    RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int32_t GfxDevice::GetActiveRenderSurfaceHeight()
{
    RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

// Points the device's back buffer records at new surfaces. The records are reused, so handles
// given out earlier stay valid and show the new contents. A null argument leaves its record
// untouched.
void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The device's own records are made on first use, of the back end's size.
    if (color != nullptr)
    {
        if (m_BackBufferColor == nullptr)
            m_BackBufferColor = AllocRenderSurface(true);
        AliasRenderSurfacePlatform(m_BackBufferColor, color);
        // Set after the copy, which overwrites the whole record. The mark is what keeps
        // DestroyRenderSurface from freeing it.
        m_BackBufferColor->backBuffer = 1;
    }
    if (depth != nullptr)
    {
        if (m_BackBufferDepth == nullptr)
            m_BackBufferDepth = AllocRenderSurface(false);
        AliasRenderSurfacePlatform(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = 1;
    }
}

// The size comes from the back end, which may append fields of its own, but is never below the
// base record. No constructor runs: the memory is zeroed instead, and DeallocRenderSurface
// likewise frees it without a destructor.
RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool colorSurface)
{
    const size_t size = std::max(RenderSurfaceStructMemorySize(colorSurface), sizeof(RenderSurfaceBase));
    auto* surface = static_cast<RenderSurfaceBase*>(KORVA_MALLOC_ALIGNED(MemLabel::GfxDevice, size, 16));
    std::memset(static_cast<void*>(surface), 0, size);
    surface->samples = 1;
    // Must match the kind asked for, because aliasing later picks the copy size from this flag.
    surface->colorSurface = colorSurface ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    KORVA_FREE(MemLabel::GfxDevice, surface);
}

// A bytewise copy, so pointers inside the record end up shared by both surfaces. The destination
// must have been allocated for the same kind as the source, or the copy could run past its end.
void GfxDevice::AliasRenderSurfacePlatform(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    std::memcpy(static_cast<void*>(destination), source, RenderSurfaceStructMemorySize(source->colorSurface != 0));
}

void GfxDevice::RebindRenderSurfaceTexture(RenderSurfaceBase*, TextureID)
{
}

// Both sides may equal the limit: with a maximum of 4096, 4096 by 4096 passes and 4097 by 16 does
// not.
bool GfxDevice::IsRenderTargetSizeSupported(int32_t width, int32_t height)
{
    const int32_t maximum = ReadGraphicsCaps().maxRenderTextureSize;
    return width <= maximum && height <= maximum;
}

RenderSurfaceBase* GfxDevice::CreateAliasedRenderSurface(TextureID texture, RenderSurfaceBase* source)
{
    RenderSurfaceBase* surface = AllocRenderSurface(source->colorSurface != 0);
    AliasRenderSurfacePlatform(surface, source);
    // Saved before it is overwritten, so the rebind hook can tell which texture the copied record
    // was attached to.
    const TextureID previous = surface->textureID;
    surface->textureID = texture;
    RebindRenderSurfaceTexture(surface, previous);
    return surface;
}

void GfxDevice::SetRenderTargets(const RenderTargetSetup& setup)
{
    // The face, mip level and slice are recorded before the back end binds the targets, so the
    // cached values are already current while it runs.
    m_ActiveCubeFace = setup.cubemapFace;
    m_ActiveMipLevel = setup.mipLevel;
    m_ActiveDepthSlice = setup.depthSlice;
    SetRenderTargetsImpl(setup);
}

// Textures.

TextureID GfxDevice::CreateTextureID()
{
    // The counter starts at 10 and the old value plus one is returned, so the first ID is 11.
    // Relaxed order is enough because only uniqueness matters, not the order of other memory
    // accesses.
    return s_TextureIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::FreeTextureID(TextureID)
{
}

// Registering a texture again replaces its native handle.
void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int32_t)
{
    if (s_NativeTextures != nullptr && texture != 0 && texture != kNativeTextureDeletedKey)
        (*s_NativeTextures)[texture] = nativeTexture;
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    EraseNativeTexture(texture);
}

void GfxDevice::UploadTexture2DArray(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)
{
}

void GfxDevice::UploadTextureCubeArray(TextureID, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t)
{
}

void GfxDevice::GenerateMips(RenderSurfaceHandle)
{
}

void GfxDevice::CopyTexture(TextureID, TextureID)
{
}

void GfxDevice::CopyTextureElement(TextureID, int32_t, int32_t, int32_t, TextureID, int32_t, int32_t, int32_t)
{
}

void GfxDevice::CopyTextureRegion(TextureID, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, TextureID, int32_t, int32_t,
                                  int32_t, int32_t, int32_t)
{
}

RectInt GfxDevice::CreateSparseTexture(TextureID, int32_t, int32_t, int32_t, int32_t, int32_t)
{
    // The default tile is 1 by 1 rather than empty, so dividing by the tile size stays valid.
    RectInt tile;
    tile.width = 1;
    tile.height = 1;
    return tile;
}

void GfxDevice::UploadSparseTextureTile(TextureID, int32_t, int32_t, int32_t, const uint8_t*, size_t, int32_t)
{
}

// Frames, fences and threads.

void GfxDevice::ClearVertexDeclarationCache()
{
}

void GfxDevice::PresentFrameWithFlags(uint32_t)
{
    PresentFrame();
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::ReservedPassThrough()
{
}

void GfxDevice::Flush()
{
}

// Pairs with WaitOnCPUFence, which returns at once by default, so callers can insert and wait
// without asking whether the device queues work.
uint32_t GfxDevice::InsertCPUFence()
{
    return 0;
}

uint32_t GfxDevice::GetNextCPUFence()
{
    return 0;
}

void GfxDevice::WaitOnCPUFence(uint32_t)
{
}

void GfxDevice::AcquireThreadOwnership()
{
}

void GfxDevice::ReleaseThreadOwnership()
{
}

// Read-back, state reset and statistics.

void GfxDevice::ReservedNoOp()
{
}

void GfxDevice::ResetDeviceState(bool)
{
}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetFrame();
}

// Opens a timed section that EndFrameStats closes; its start time is kept in the statistics.
void GfxDevice::BeginFrameStats()
{
    m_Stats.timingActive = 1;
    m_Stats.frameStartTime = GetGfxDeviceTime();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.timingActive = 0;
    // Adds to the total, so several sections between resets sum up: 0.25 and then 0.5 give 0.75.
    // The cast applies to the difference, not to the two clock values.
    m_Stats.mainThreadFrameTime += static_cast<float>(GetGfxDeviceTime() - m_Stats.frameStartTime);
}

// There is one slot for saved counters, so saves do not nest: a second save replaces the first.
void GfxDevice::SaveStats()
{
    m_SavedStats.CopyCountersFrom(m_Stats);
}

void GfxDevice::RestoreStats()
{
    m_Stats.CopyCountersFrom(m_SavedStats);
}

void GfxDevice::SynchronizeStats()
{
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

void GfxDevice::SetTextureName(TextureID, const char*)
{
}

void GfxDevice::SetRenderSurfaceName(RenderSurfaceBase*, const char*)
{
}

void GfxDevice::SetBufferName(GfxBuffer*, const char*)
{
}

void GfxDevice::SetGpuProgramName(GpuProgram*, const char*)
{
}

void GfxDevice::SetBatchKind(int32_t)
{
}

void GfxDevice::SubmitCommands()
{
}

int32_t GfxDevice::GetDefaultRTFormat()
{
    return 0;
}

int32_t GfxDevice::GetDefaultHDRRTFormat()
{
    return 2;
}

// Native access and plug-ins.

void* GfxDevice::GetNativeGfxDevice()
{
    return nullptr;
}

void* GfxDevice::GetNativeTexturePointer(TextureID)
{
    return nullptr;
}

void* GfxDevice::GetNativeVertexBufferPointer(GfxBuffer*)
{
    return nullptr;
}

void* GfxDevice::GetNativeIndexBufferPointer(GfxBuffer*)
{
    return nullptr;
}

void* GfxDevice::GetNativeComputeBufferPointer(ComputeBufferID)
{
    return nullptr;
}

RenderSurfaceBase* GfxDevice::GetRealRenderSurface(RenderSurfaceBase* surface)
{
    return surface;
}

// Plug-ins are only told about events once a global device exists.
void GfxDevice::BroadcastPluginEvent(int32_t eventID)
{
    if (IsGfxDevice())
        InvokeStaticPluginRenderEvents(eventID);
}

// A null callback skips the call, but the cached state is still dropped as for a real event.
void GfxDevice::IssuePluginEvent(GfxPluginCallback callback, int32_t eventID)
{
    BeginPluginEvent();
    if (callback != nullptr)
        callback(eventID);
    EndPluginEvent();
}

// Compute and procedural draws: no rendering code issues them.

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return s_ComputeBufferIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::FreeComputeBufferID(ComputeBufferID)
{
}

void GfxDevice::SetComputeBufferData(ComputeBufferID, const void*, size_t)
{
}

void GfxDevice::GetComputeBufferData(ComputeBufferID, void*, size_t)
{
}

void GfxDevice::SetComputeBufferCounterValue(ComputeBufferID, uint32_t)
{
}

void GfxDevice::CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t)
{
}

void GfxDevice::SetRandomWriteTargetTexture(int32_t, TextureID)
{
}

void GfxDevice::SetRandomWriteTargetBuffer(int32_t, ComputeBufferID)
{
}

void GfxDevice::ClearRandomWriteTargets()
{
}

bool GfxDevice::HasActiveRandomWriteTarget()
{
    return false;
}

ComputeProgram* GfxDevice::CreateComputeProgram(const uint8_t*, size_t)
{
    return nullptr;
}

void GfxDevice::DestroyComputeProgram(ComputeProgram*&)
{
}

void GfxDevice::ResolveComputeProgramResources(ComputeProgram*, const void*, const void*, const void*, bool)
{
}

void GfxDevice::CreateComputeConstantBuffers(uint32_t, const uint32_t*, ComputeBufferID*)
{
}

void GfxDevice::DestroyComputeConstantBuffers(uint32_t, const ComputeBufferID*)
{
}

void GfxDevice::CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t)
{
}

void GfxDevice::DestroyComputeBuffer(ComputeBufferID)
{
}

void GfxDevice::SetComputeUniform(ComputeProgram*, const void*, size_t, const void*)
{
}

void GfxDevice::UpdateComputeConstantBuffers(uint32_t, const ComputeBufferID*, uint32_t, size_t, const uint8_t*, const uint32_t*,
                                             const uint32_t*, const int32_t*)
{
}

void GfxDevice::UpdateComputeResources(const void*, const void*, const void*, const void*)
{
}

void GfxDevice::PrepareComputeResource(ComputeProgram*)
{
}

void GfxDevice::DispatchComputeProgram(ComputeProgram*, uint32_t, uint32_t, uint32_t)
{
}

void GfxDevice::DispatchComputeProgramIndirect(ComputeProgram*, ComputeBufferID, uint32_t)
{
}

void GfxDevice::DrawProcedural(int32_t, int32_t, int32_t)
{
}

void GfxDevice::DrawProceduralIndirect(int32_t, ComputeBufferID, uint32_t)
{
}

void GfxDevice::DrawProceduralIndexed(int32_t, GfxBuffer*, int32_t, int32_t, int32_t)
{
}

void GfxDevice::DrawProceduralIndexedIndirect(int32_t, GfxBuffer*, ComputeBufferID, uint32_t)
{
}

// Display, stereo and frame-end queries.

void GfxDevice::SetStereoTarget(int32_t)
{
}

void GfxDevice::SetStereoMode(int32_t, float)
{
}

void GfxDevice::NotifyExtensionModule(int32_t, int32_t)
{
    // No extension module is installed in this system.
}

bool GfxDevice::ReservedQueryFlag()
{
    return true;
}

uint64_t GfxDevice::GetDeviceKeyValue()
{
    return 0;
}

void* GfxDevice::ReservedQueryPointer()
{
    return nullptr;
}

void GfxDevice::SetActiveDisplay(int32_t, GfxDisplaySurfaces*)
{
}

namespace
{
AsyncUploadHooks s_AsyncUploadHooks;
} // namespace

// Replaces both hooks together for all devices. A null hook turns its step into a no-op.
void SetAsyncUploadHooks(const AsyncUploadHooks& hooks)
{
    s_AsyncUploadHooks = hooks;
}

void GfxDevice::AsyncResourceUpload(int32_t timeSliceMs, int32_t bufferSizeMB, uint32_t waitTextureID)
{
    if (s_AsyncUploadHooks.upload != nullptr)
        s_AsyncUploadHooks.upload(*this, timeSliceMs, bufferSizeMB, waitTextureID);
}

// Reports success with or without a hook. The unnamed argument is not passed on.
bool GfxDevice::SyncAsyncResourceUpload(uint64_t fence, void* request, int32_t, int32_t bufferSizeMB)
{
    if (s_AsyncUploadHooks.sync != nullptr)
        s_AsyncUploadHooks.sync(*this, fence, request, bufferSizeMB);
    return true;
}

bool GfxDevice::WantsAsyncJobSyncAtFrameEnd()
{
    return false;
}

bool GfxDevice::IsFrameEndInRenderStep()
{
    return true;
}

// Copies transforms, built-in values, culling, depth bias and stereo state from another device.
// Owned objects are left out: buffers, back buffer records and immediate and dynamic geometry
// state stay with their device. Statistics are not copied either.
void GfxDevice::CopyStateFrom(const GfxDevice& other)
{
    m_WorldMatrix = other.m_WorldMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldViewMatrix = other.m_WorldViewMatrix;
    // The dirty bits travel with the cached world-view matrix; without them a stale product could
    // be taken as current.
    m_TransformDirty = other.m_TransformDirty;
    std::memcpy(m_BuiltinVectors, other.m_BuiltinVectors, sizeof(m_BuiltinVectors));
    std::memcpy(static_cast<void*>(m_BuiltinMatrices), other.m_BuiltinMatrices, sizeof(m_BuiltinMatrices));
    std::memcpy(m_BuiltinTextures, other.m_BuiltinTextures, sizeof(m_BuiltinTextures));
    m_InsideFrame = other.m_InsideFrame;
    m_ActiveCubeFace = other.m_ActiveCubeFace;
    // The mip level stays.
    m_ActiveDepthSlice = other.m_ActiveDepthSlice;
    m_StereoEye = other.m_StereoEye;
    m_StereoMode = other.m_StereoMode;
    m_InvertProjectionMatrix = other.m_InvertProjectionMatrix;
    m_UserBackfaceMode = other.m_UserBackfaceMode;
    m_ForceCullMode = other.m_ForceCullMode;
    m_GlobalDepthBias = other.m_GlobalDepthBias;
    m_GlobalSlopeDepthBias = other.m_GlobalSlopeDepthBias;
}

// The default runs the work on the calling thread, in order, so every argument is complete on
// return. With a count of 0 only the fence runs. Otherwise the callback must not be null.
void GfxDevice::ExecuteAsync(int32_t count, GfxAsyncCallback callback, GfxAsyncArgument** arguments, void* userData, GfxAsyncFence fence)
{
    // The fence comes before the first callback, so whatever it waits for is finished when the
    // work starts.
    if (fence != nullptr)
        fence();
    for (int32_t i = 0; i < count; ++i)
    {
        // Set before the callback, which gets the device through its argument.
        arguments[i]->device = this;
        callback(arguments[i], userData);
        // Signalled only after the callback has returned; the loop does not touch the argument
        // again.
        arguments[i]->Complete();
    }
}

// Non-virtual operations.

void GfxDevice::RegisterGfxBuffer(GfxBuffer* buffer)
{
    // The kind is used as the index, so its values must be 0 or 1, one for each list.
    GfxBuffer* head = m_LiveBuffers[static_cast<int32_t>(buffer->GetKind())];
    if (buffer->IsLinkedInto(head))
        return;
    if (buffer->IsLinked())
        Unlink(buffer);
    // The new node is linked up before the head changes, since the head still holds the way to the
    // old first node. With head and A in the list, inserting B gives head, B, A.
    buffer->m_Next = head->m_Next;
    buffer->m_Prev = head;
    head->m_Next->m_Prev = buffer;
    head->m_Next = buffer;
}

// Also accepts a buffer that is not linked, so it can be called more than once.
void GfxDevice::UnregisterGfxBuffer(GfxBuffer* buffer)
{
    if (buffer->IsLinked())
        Unlink(buffer);
    // A buffer about to be deleted must not be handed out again as scratch.
    for (GfxBuffer*& scratch : m_ScratchVertexBuffers)
    {
        if (scratch == buffer)
            scratch = nullptr;
    }
}

// Returns a shared buffer that holds at least the wanted number of identical elements, creating or
// growing it when needed. Null means a kind other than 0 or 1, or a device that cannot create
// vertex buffers.
GfxBuffer* GfxDevice::GetScratchVertexBuffer(int32_t kind, int32_t minimumElements)
{
    if (kind < 0 || kind > 1)
        return nullptr;
    // A reference to the slot, so a buffer created below is remembered for later calls.
    GfxBuffer*& buffer = m_ScratchVertexBuffers[kind];
    if (buffer == nullptr)
        buffer = CreateVertexBuffer();
    if (buffer == nullptr)
        return nullptr;
    // Zero and negative requests count as one element, which also makes the cast to unsigned
    // valid.
    const uint32_t wanted = static_cast<uint32_t>(std::max(minimumElements, 1));
    // The division rounds down, so a partial element at the end does not count.
    if (buffer->GetBufferSize() / kScratchVertexStride >= wanted)
        return buffer;
    // Rounding up limits how often growing requests upload again: asking for 5 makes 8 elements,
    // and later requests for 6 to 8 return above.
    const uint32_t elements = NextPowerOfTwo(wanted);
    // Widened before the multiplication, so a large element count does not wrap in 32 bits where
    // size_t is wider.
    const size_t size = static_cast<size_t>(elements) * kScratchVertexStride;
    auto* data = static_cast<uint8_t*>(KORVA_MALLOC(MemLabel::TempAlloc, size));
    // All elements are rewritten, not just the new ones, since the upload replaces the buffer from
    // offset 0.
    for (uint32_t i = 0; i < elements; ++i)
        std::memcpy(data + static_cast<size_t>(i) * kScratchVertexStride, kScratchElements[kind], kScratchVertexStride);
    UpdateBuffer(buffer, 0, 1, size, data, 0);
    // Freed straight after the upload call, so UpdateBuffer must be done with the data, or have
    // copied it, when it returns.
    KORVA_FREE(MemLabel::TempAlloc, data);
    return buffer;
}

// To be called while the back end is still alive: from the base destructor, DeleteBuffer would
// reach the empty base version and the scratch buffers would not be released.
void GfxDevice::CleanupSharedResources()
{
    DestroyImmediateState(m_Immediate);
    m_Immediate = nullptr;
    for (GfxBuffer*& buffer : m_ScratchVertexBuffers)
    {
        if (buffer != nullptr)
            DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

// GfxThreadableDevice.

void GfxThreadableDevice::SetShadersMainThread(const GfxShaderStages&, const ShaderPropertySheet*, const uint8_t*)
{
    // Only reports the misuse; no shader state changes.
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::OnDeviceCreated(bool)
{
}

// Registries and helpers.

void CreateNativeTextureRegistry()
{
    // A repeated call keeps the existing map and its entries.
    if (s_NativeTextures == nullptr)
    {
        s_NativeTextures = KORVA_NEW(NativeTextureMap, MemLabel::GfxDevice);
        // dense_hash_map needs its empty key before the first insertion and its deleted key before
        // the first erase, so both are set right after construction.
        s_NativeTextures->set_empty_key(0);
        s_NativeTextures->set_deleted_key(kNativeTextureDeletedKey);
    }
}

// Returns true only when an entry was really removed. The reserved keys are turned away before
// they reach the map.
bool EraseNativeTexture(TextureID texture)
{
    if (s_NativeTextures == nullptr || texture == 0 || texture == kNativeTextureDeletedKey)
        return false;
    return s_NativeTextures->erase(texture) != 0;
}

void DestroyNativeTextureRegistry()
{
    KORVA_DELETE(s_NativeTextures, MemLabel::GfxDevice);
    // Cleared so that later lookups see no registry, and a new one can be created.
    s_NativeTextures = nullptr;
}

// Returns 0 for an unknown texture, which looks the same as a texture registered with handle 0.
intptr_t FindNativeTexture(TextureID texture)
{
    if (s_NativeTextures == nullptr || texture == 0 || texture == kNativeTextureDeletedKey)
        return 0;
    const auto found = s_NativeTextures->find(texture);
    return found != s_NativeTextures->end() ? found->second : 0;
}

// Mirrors a rectangle vertically within a target. For height 100, y = 10 and height = 30 give
// edges 90 and 60, so the result has y = 60 and height 30.
RectInt FlipRectY(const RectInt& rect, int32_t targetHeight)
{
    const int32_t a = targetHeight - rect.y;
    const int32_t b = a - rect.height;
    RectInt result = rect;
    // Taking the smaller edge also handles a negative height, which comes out positive. Edges
    // below zero are clipped: y = 80 and height = 30 in a target of 100 give edges 20 and -10, so
    // the result has y = 0 and height 20.
    result.y = std::max(std::min(a, b), 0);
    result.height = std::max(std::max(a, b) - result.y, 0);
    return result;
}

// After this the next IDs are 11 and 1 again, so nothing may still be using IDs handed out
// earlier.
void ResetGfxDeviceIDCountersForTests()
{
    s_TextureIDCounter.store(10);
    s_ComputeBufferIDCounter.store(0);
}
