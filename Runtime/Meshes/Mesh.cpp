/*
 * Owns a mesh's CPU data and its device buffers and prepares both for draws. Each half is a
 * reference-counted record that render work may hold, so writers first take a copy of their own
 * through the Unshare methods and readers keep the old one. Edits set dirty bits; UploadMeshData
 * sends the marked parts and clears the bits, and GetMeshBuffers runs it when needed before
 * SetupMeshBuffers gathers the streams and the vertex declaration. Reduced bone weights, skin
 * buffers and collision meshes are derived from the same data, and are dropped or marked as it
 * changes. Users and listeners are told through intrusive lists.
 */
#include "Runtime/Meshes/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Utilities/HandleAllocator.h"

KORVA_IMPLEMENT_OBJECT_CLASS(Mesh)

namespace
{
// Kept for the process's life, as the LOD managers' handles are: a static
// table would be destroyed after the memory manager has stopped freeing, and
// its storage lost.
HandleAllocator* s_MeshHandles = nullptr;

HandleAllocator& MeshHandles()
{
    if (s_MeshHandles == nullptr)
        s_MeshHandles = new HandleAllocator(MemLabel::VertexData);
    return *s_MeshHandles;
}

void SendMeshMessage(Object& receiver, const MessageIdentifier& message, Mesh* mesh)
{
    MessageData data;
    if (mesh != nullptr)
        data.SetData(static_cast<Object*>(mesh), &Mesh::GetClassRecordStatic());
    const MessageHandler& handler = GetMessageHandler();
    const uint32_t classIndex = receiver.GetRuntimeTypeIndex();
    // Support is asked for first, so a receiver whose class does not handle the message is passed
    // over.
    if (handler.IsSupported(classIndex, static_cast<uint32_t>(message.messageIndex)))
        handler.HandleMessage(&receiver, static_cast<int32_t>(classIndex), message.messageIndex, data);
}

bool IsTriangulatedTopology(int32_t topology)
{
    // These topologies can need a triangle list in place of their own indices: quads when
    // tessellation is off, strips when it is on, as RangeOfSubMesh decides.
    return topology == kPrimitiveTriangleStrip || topology == kPrimitiveQuads;
}

DrawBuffersRange RangeOfSubMesh(const SubMesh& subMesh, bool tessellationActive)
{
    DrawBuffersRange range = {};
    const bool useCopy =
        (subMesh.topology == kPrimitiveQuads && !tessellationActive) || (subMesh.topology == kPrimitiveTriangleStrip && tessellationActive);
    if (useCopy)
    {
        range.topology = kPrimitiveTriangles;
        // The range's firstIndex receives a byte offset, in both branches. The triangulated one
        // points behind the original indices and is set when the indices are uploaded.
        range.firstIndex = subMesh.triangulatedFirstByte;
        range.indexCount = subMesh.triangulatedIndexCount;
    }
    else
    {
        range.topology = subMesh.topology;
        range.firstIndex = subMesh.firstByte;
        range.indexCount = subMesh.indexCount;
    }
    // The triangle copy refers to the same vertices, so one vertex range serves both forms.
    range.firstVertex = subMesh.firstVertex;
    range.vertexCount = subMesh.vertexCount;
    return range;
}

template <class T> void CopyArray(dynamic_array<T>& to, const dynamic_array<T>& from)
{
    to.assign(from.begin(), from.end());
}

void GrowMinMax(Vector3f& min, Vector3f& max, const Vector3f& p)
{
    min = Vector3f(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = Vector3f(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

// The position of each index (every vertex for no index list) widened into
// min and max; false when no position was visited.
bool GrowBounds(const VertexData& vertices, const uint16_t* indices, uint32_t count, Vector3f& min, Vector3f& max)
{
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    const uint8_t* base = vertices.GetChannelPointer(kShaderChannelVertex);
    // The loop below copies three floats per vertex, so a half-float or two-component position
    // channel is refused.
    if (base == nullptr || position.format != kChannelFormatFloat || position.dimension < 3)
        return false;
    const uint32_t stride = vertices.GetChannelStride(kShaderChannelVertex);
    const uint32_t vertexCount = vertices.GetVertexCount();
    // Two loops rather than a test of the index list per vertex.
    Vector3f lo = min;
    Vector3f hi = max;
    const auto grow = [&](uint32_t vertex)
    {
        Vector3f p;
        // Copied bytewise because vertex data is raw bytes with an arbitrary stride.
        std::memcpy(&p, base + static_cast<size_t>(vertex) * stride, sizeof(p));
        GrowMinMax(lo, hi, p);
    };
    bool any = false;
    if (indices == nullptr)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            grow(v);
        any = vertexCount != 0;
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            // An index past the last vertex is skipped, since its position would be read from
            // beyond the vertex data.
            if (indices[i] >= vertexCount)
                continue;
            grow(indices[i]);
            any = true;
        }
    }
    min = lo;
    max = hi;
    return any;
}

AABB BoundsFromMinMax(const Vector3f& min, const Vector3f& max)
{
    AABB box;
    // For a min of (0, 0, 0) and a max of (2, 4, 0), the centre is (1, 2, 0) and the extent, half
    // the size, is also (1, 2, 0).
    box.m_Center = (min + max) * 0.5f;
    box.m_Extent = (max - min) * 0.5f;
    return box;
}

// The submesh's indices inside the index buffer; 0 when its range lies outside.
uint32_t SubMeshIndexCountInside(const SharedMeshData& data, const SubMesh& subMesh)
{
    // The sum is made in 64 bits because a large offset and count would wrap in 32 and seem to
    // fit. An offset of 12 with 6 indices needs a buffer of at least 24 bytes.
    const uint64_t first = subMesh.firstByte;
    const uint64_t end = first + static_cast<uint64_t>(subMesh.indexCount) * 2;
    return end <= data.indexBuffer.size() ? subMesh.indexCount : 0;
}
} // namespace

// ---- Lists ----

void MeshListNode::Unlink()
{
    // Both links are null outside a list, so a repeated Unlink does nothing.
    if (m_Next == nullptr)
        return;
    m_Prev->m_Next = m_Next;
    m_Next->m_Prev = m_Prev;
    m_Prev = nullptr;
    m_Next = nullptr;
}

MeshList::MeshList()
{
    // The head links to itself when the list is empty, which spares insertion and removal any
    // special case at the ends.
    m_Head.m_Prev = &m_Head;
    m_Head.m_Next = &m_Head;
}

MeshList::~MeshList()
{
    UnlinkAll();
    // The head is no member of any list.
    m_Head.m_Prev = nullptr;
    m_Head.m_Next = nullptr;
}

void MeshList::PushBack(MeshListNode& node)
{
    // A node is on one list at a time; pushing it moves it here from wherever it was, or to the
    // end if it was already here.
    node.Unlink();
    node.m_Prev = m_Head.m_Prev;
    node.m_Next = &m_Head;
    m_Head.m_Prev->m_Next = &node;
    m_Head.m_Prev = &node;
}

void MeshList::UnlinkAll()
{
    // Relies on ForEach going on after the node it is visiting has been unlinked.
    ForEach([](MeshListNode& node) { node.Unlink(); });
}

void ListenerList::Send(Notification notification, Mesh& mesh)
{
    m_List.ForEach(
        [&](MeshListNode& node)
        {
            // The cast holds because this list takes listeners; a node of another type must not be
            // pushed onto it.
            MeshListener& listener = static_cast<MeshListener&>(node);
            if (notification == kDestroyed)
                listener.OnMeshDestroyed(mesh);
            else
                listener.OnMeshChanged(mesh);
        });
}

void ListenerList::SendDestroyedAndClear(Mesh& mesh)
{
    m_List.ForEach(
        [&](MeshListNode& node)
        {
            // Unlinked before the call, so a listener may delete itself or join another mesh's
            // list from inside OnMeshDestroyed.
            node.Unlink();
            static_cast<MeshListener&>(node).OnMeshDestroyed(mesh);
        });
}

// ---- Shared data ----

SharedMeshData::SharedMeshData()
{
    // A new record starts with one default submesh, and ReleaseOrKeep restores the same state when
    // it empties a record.
    subMeshes.push_back(SubMesh());
}

SharedMeshData::~SharedMeshData() = default;

namespace
{
// One slot that owns one reference to the record in it. Records go in and out by atomic exchange,
// so two threads cannot take the same one.
std::atomic<SharedMeshData*> s_KeptSharedData{nullptr};

// Larger storage is not worth holding on to between clears.
constexpr size_t kKeptIndexBytes = 16384;
} // namespace

void SharedMeshData::ReleaseOrKeep(SharedMeshData* data)
{
    // The round trip is an acquiring step on the count, so that every other
    // holder's use of the record happens before it is emptied here.
    data->AddRef();
    data->Release();
    // A record that others still hold must not be emptied, and one with a large index buffer is
    // not worth parking; both are simply released. In either case the caller's reference is used
    // up.
    if (data->GetRefCount() != 1 || data->indexBuffer.capacity() > kKeptIndexBytes)
    {
        data->Release();
        return;
    }
    VertexData empty;
    // The old vertex storage moves into the local and is freed with it at the end of the function.
    data->vertexData.Swap(empty);
    data->indexBuffer.clear();
    data->subMeshes.clear();
    data->subMeshes.push_back(SubMesh());
    data->bindPose.clear();
    data->skin.clear();
    data->skin2Cache.clear();
    data->skin1Cache.clear();
    data->shapeVertices.clear();
    data->shapes.clear();
    data->shapeChannels.clear();
    data->shapeFullWeights.clear();
    data->shapeChannelCount = 0;
    // The caller's reference passes to the slot. A record parked there earlier comes out in the
    // exchange and loses the slot's reference.
    if (SharedMeshData* previous = s_KeptSharedData.exchange(data, std::memory_order_acq_rel))
        previous->Release();
}

SharedMeshData* SharedMeshData::TakeKept()
{
    // The slot's reference passes to the caller, who must release it; the result is null when
    // nothing is parked.
    return s_KeptSharedData.exchange(nullptr, std::memory_order_acq_rel);
}

SharedMeshData* SharedMeshData::Clone() const
{
    SharedMeshData* copy = new SharedMeshData();
    // The copy is built aside with the source's channels and swapped in, leaving the new record's
    // empty vertex data to the local.
    VertexData vertices(vertexData, vertexData.GetChannelMask());
    copy->vertexData.Swap(vertices);
    CopyArray(copy->indexBuffer, indexBuffer);
    CopyArray(copy->subMeshes, subMeshes);
    CopyArray(copy->bindPose, bindPose);
    CopyArray(copy->skin, skin);
    CopyArray(copy->skin2Cache, skin2Cache);
    CopyArray(copy->skin1Cache, skin1Cache);
    CopyArray(copy->shapeVertices, shapeVertices);
    CopyArray(copy->shapes, shapes);
    copy->shapeChannels = shapeChannels;
    CopyArray(copy->shapeFullWeights, shapeFullWeights);
    copy->shapeChannelCount = shapeChannelCount;
    return copy;
}

// ---- Collision data ----

void MeshCollisionData::Bake(Mesh& mesh)
{
    IPhysics& physics = GetIPhysicsForLoading();
    const Matrix4x4f& identity = Matrix4x4f::identity;
    // Usage bit 4 asks for a triangle mesh and bit 2 for a convex one. A mesh that is already
    // baked is kept, so another call fills in just what is missing.
    if ((mesh.GetMeshUsageFlags() & 4) != 0 && triangleMesh == nullptr)
        triangleMesh = physics.CreatePhysicsMeshFromMesh(mesh, false, false, identity, 0, 0.0f);
    if ((mesh.GetMeshUsageFlags() & 2) != 0 && convexMesh == nullptr)
        convexMesh = physics.CreatePhysicsMeshFromMesh(mesh, true, false, identity, 0, 0.0f);
}

void MeshCollisionData::SetDirty()
{
    // With nothing baked there is nothing to go stale, and the next bake will read the current
    // data anyway.
    if (triangleMesh != nullptr || convexMesh != nullptr)
        dirty = true;
}

void MeshCollisionData::Release()
{
    if (triangleMesh == nullptr && convexMesh == nullptr)
        return;
    IPhysics& physics = GetIPhysicsForLoading();
    if (triangleMesh != nullptr)
        physics.ReleaseKitTriangleMesh(triangleMesh);
    if (convexMesh != nullptr)
        physics.ReleaseKitConvexMesh(convexMesh);
    // Nulling both makes another Release return at once, as happens when the destructor follows
    // CleanupBeforeDestroy.
    triangleMesh = nullptr;
    convexMesh = nullptr;
}

// ---- Mesh ----

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SharedData(new SharedMeshData()), m_RenderingData(new SharedMeshRenderingData())
{
}

Mesh::~Mesh()
{
    m_CollisionData.Release();
    // CleanupBeforeDestroy releases both records and nulls them, so these references are left just
    // for a mesh that was destroyed without it.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    if (m_RenderingData != nullptr)
        m_RenderingData->Release();
}

void Mesh::CleanupBeforeDestroy()
{
    m_Users.ForEach(
        [this](MeshListNode& node)
        {
            // The user leaves the list before its owner hears of the deletion, so the handler can
            // give the user another mesh without upsetting this walk.
            node.Unlink();
            if (Object* owner = static_cast<MeshUser&>(node).GetOwner())
                SendMeshMessage(*owner, kOnDidModifyMeshDelete, this);
        });
    m_Listeners.SendDestroyedAndClear(*this);
    m_CollisionData.Release();
    if (m_RenderingData != nullptr && IsGfxDevice())
    {
        // ReleaseAll empties the record, so a record that others still hold is first replaced by a
        // copy of the mesh's own.
        UnshareRenderingData();
        m_RenderingData->ReleaseAll();
    }
    ReleaseSkinVertexBuffers();
    m_MeshFlags |= kVertexDataDirty | kIndexDataDirty;
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    if (m_RenderingData != nullptr)
        m_RenderingData->Release();
    m_SharedData = nullptr;
    m_RenderingData = nullptr;
    // Handle 0 means none was assigned, as for a mesh that never went through AwakeAfterLoad.
    if (m_MeshHandle != 0)
        MeshHandles().Free(m_MeshHandle);
    m_MeshHandle = 0;
    Super::CleanupBeforeDestroy();
}

void Mesh::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // The order matters from here on: loaded data is validated before anything reads it, caches of
    // the previous contents are dropped, and formats are converted before the upload so that the
    // buffers hold what the device can read.
    ValidateLoadedData();
    ClearSkinCaches();
    m_DerivedCache.clear();
    m_MaxBoneIndex = -1;
    ReleaseSkinVertexBuffers();
    FormatVerticesForDevice();
    if ((m_MeshFlags & (kVertexDataDirty | kIndexDataDirty)) != 0 && IsGfxDevice())
        UploadMeshData();
    // After the upload a mesh that is not readable gives up its CPU copy, except for the parts it
    // is told to keep. A skinned mesh keeps everything. The record is unshared first so that other
    // holders do not lose their data.
    if (!m_IsReadable && m_SharedData->skin.empty())
    {
        UnshareMeshData();
        if (!m_KeepVertices)
            m_SharedData->vertexData.Deallocate();
        // Assigning a fresh array gives the storage back, which clearing alone need not do.
        if (!m_KeepIndices)
            m_SharedData->indexBuffer = dynamic_array<uint8_t>(MemLabel::VertexData);
    }
    if (m_MeshHandle == 0)
        m_MeshHandle = MeshHandles().Allocate();
}

void Mesh::AwakeAfterLoadThreaded()
{
    m_CollisionData.Bake(*this);
}

void Mesh::UnshareMeshData()
{
    // A count of 1 means this mesh is the sole holder and may write in place. Otherwise
    // m_SharedData changes to a copy, so references and pointers into the old record must be
    // fetched again after this call.
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = m_SharedData->Clone();
    m_SharedData->Release();
    m_SharedData = copy;
}

SharedMeshData* Mesh::AcquireSharedMeshData()
{
    m_SharedData->AddRef();
    return m_SharedData;
}

void Mesh::UnshareRenderingData()
{
    if (m_RenderingData->GetRefCount() == 1)
        return;
    SharedMeshRenderingData* copy = m_RenderingData->Clone();
    m_RenderingData->Release();
    m_RenderingData = copy;
}

MeshRenderData Mesh::PeekRenderData(const Mesh* additional) const
{
    // Takes no references, so the result holds only while both meshes keep their present records.
    // Use AcquireRenderData for anything that outlives that, and pair it with ReleaseRenderData.
    MeshRenderData data;
    data.sharedData = m_SharedData;
    data.renderingData = m_RenderingData;
    if (additional != nullptr)
    {
        data.additionalSharedData = additional->m_SharedData;
        data.additionalRenderingData = additional->m_RenderingData;
    }
    return data;
}

MeshRenderData Mesh::AcquireRenderData(const Mesh* additional)
{
    MeshRenderData data = PeekRenderData(additional);
    for (ThreadSharedObject* object :
         {static_cast<ThreadSharedObject*>(data.sharedData), static_cast<ThreadSharedObject*>(data.renderingData),
          static_cast<ThreadSharedObject*>(data.additionalSharedData), static_cast<ThreadSharedObject*>(data.additionalRenderingData)})
    {
        if (object != nullptr)
            object->AddRef();
    }
    return data;
}

void Mesh::ReleaseRenderData(MeshRenderData& data)
{
    // The list also covers the replacement and extra streams, which AcquireRenderData does not
    // set: whoever stores one of them here hands over a reference with it.
    for (ThreadSharedObject* object :
         {static_cast<ThreadSharedObject*>(data.sharedData), static_cast<ThreadSharedObject*>(data.additionalSharedData),
          static_cast<ThreadSharedObject*>(data.renderingData), static_cast<ThreadSharedObject*>(data.additionalRenderingData),
          static_cast<ThreadSharedObject*>(data.stream0Replacement), static_cast<ThreadSharedObject*>(data.extraStream)})
    {
        if (object != nullptr)
            object->Release();
    }
    // Cleared so that releasing the same value again finds null pointers and does nothing.
    data = MeshRenderData();
}

void Mesh::SetUploadModeBit(bool set)
{
    m_MeshFlags = static_cast<uint8_t>(set ? (m_MeshFlags | kUploadModeBit) : (m_MeshFlags & ~kUploadModeBit));
}

void Mesh::SetVertexAndIndexDirty(uint32_t vertexChannelsChanged, bool indicesChanged)
{
    if (vertexChannelsChanged != 0)
        m_MeshFlags |= kVertexDataDirty;
    if (indicesChanged)
        m_MeshFlags |= kIndexDataDirty;
    // Bit 0 is the position channel. Moved positions or new indices change the shape, so collision
    // and derived data go stale; a change of colours alone, mask 4, just marks the vertices for
    // upload.
    if ((vertexChannelsChanged & 1u) != 0 || indicesChanged)
    {
        m_CollisionData.SetDirty();
        m_DerivedCache.clear();
    }
    NotifyUsers(kOnDidModifyMesh);
}

void Mesh::NotifyUsers(const MessageIdentifier& message)
{
    m_Users.ForEach(
        [&](MeshListNode& node)
        {
            if (Object* owner = static_cast<MeshUser&>(node).GetOwner())
                SendMeshMessage(*owner, message, this);
        });
}

void Mesh::StreamMasksForChange(uint32_t out[kMaxVertexStreams]) const
{
    // Skinning and blend shapes rewrite positions, normals and tangents, so these channels, bits
    // 0, 1 and 7 (0x83), share stream 0. Colours and texture coordinates, bits 2 to 6 (0x7C), stay
    // apart in stream 1.
    if (!m_SharedData->skin.empty() || m_SharedData->shapeChannelCount != 0)
    {
        out[0] = 0x83;
        out[1] = 0x7C;
        out[2] = 0;
        out[3] = 0;
        return;
    }
    m_SharedData->vertexData.GetStreamMasks(out);
    // Stream 0 takes every channel that no other stream claims, including absent ones, so a
    // channel added later has a place.
    out[0] = kShaderChannelsAll & ~(out[1] | out[2] | out[3]);
}

// ---- Device data ----

void Mesh::UploadMeshData()
{
    SharedMeshData& current = *m_SharedData;
    if ((m_MeshFlags & kIndexDataDirty) != 0 && current.indexBuffer.size() >= 2)
    {
        bool triangulate = false;
        // This scan has to come before the reference is taken below: with that extra reference the
        // count is at least 2, and unsharing would copy the record each time.
        for (const SubMesh& subMesh : current.subMeshes)
            triangulate = triangulate || IsTriangulatedTopology(subMesh.topology);
        if (triangulate)
        {
            // The copies' ranges are written into the submeshes, which render work
            // may be reading: those readers keep the data they hold.
            UnshareMeshData();
        }
    }

    // Fetched again because the unshare above may have replaced the record that current refers to.
    // The added reference keeps the data alive until the device releases it at the end.
    SharedMeshData* data = AcquireSharedMeshData();
    UnshareRenderingData();
    GfxDevice& device = GetGfxDevice();
    SharedMeshRenderingData& rendering = *m_RenderingData;
    const int32_t usage = (m_MeshFlags & kUploadUsageBit) != 0 ? 1 : 0;
    const int32_t mode = (m_MeshFlags & kUploadModeBit) != 0 ? 1 : 0;

    if ((m_MeshFlags & kVertexDataDirty) != 0)
    {
        ReleaseSkinVertexBuffers();
        const VertexData& vertices = data->vertexData;
        for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        {
            const StreamInfo& stream = vertices.GetStream(s);
            // A stream that no longer has channels or vertices gives up its buffer, so
            // SetupMeshBuffers does not bind leftovers of an earlier layout.
            if (stream.channelMask == 0 || vertices.GetVertexCount() == 0)
            {
                rendering.ReleaseVertexStream(s);
                continue;
            }
            // A mesh whose CPU copy went keeps what it uploaded.
            if (vertices.GetData() == nullptr)
                continue;
            SharedMeshRenderingData::Stream& target = rendering.vertexStreams[s];
            // Named once, when made: a label per upload costs the driver a call.
            if (target.buffer == nullptr)
            {
                target.buffer = device.CreateVertexBuffer();
                device.SetBufferName(target.buffer, GetName());
            }
            // Each stream is uploaded on its own from its offset in the common storage: a stride
            // of 24 bytes and 100 vertices make 2400 bytes.
            const size_t size = static_cast<size_t>(stream.stride) * vertices.GetVertexCount();
            device.UpdateBuffer(target.buffer, usage, mode, size, vertices.GetData() + stream.offset, 0);
            target.stride = stream.stride;
        }
        VertexFormatCache* cache = GetVertexFormatCache();
        // Without a format cache the format stays null, and SetupMeshBuffers then reports that
        // there is nothing to draw.
        rendering.vertexFormat = cache != nullptr ? cache->GetVertexFormat(vertices.GetChannels()) : nullptr;
    }

    if ((m_MeshFlags & kIndexDataDirty) != 0)
    {
        // Fewer than two bytes cannot hold a single 16-bit index.
        if (data->indexBuffer.size() < 2)
            rendering.ReleaseIndexBuffer();
        else
        {
            if (rendering.indexBuffer == nullptr)
                rendering.CreateIndexBuffer();
            bool triangulate = false;
            for (const SubMesh& subMesh : data->subMeshes)
                triangulate = triangulate || IsTriangulatedTopology(subMesh.topology);
            if (triangulate)
            {
                // The triangles are appended to a temporary copy, so the CPU index buffer keeps
                // the original indices alone. Since they come last, the byte offsets of the
                // original submeshes remain valid in the device buffer.
                dynamic_array<uint16_t> indices(MemLabel::TempAlloc);
                indices.assign(data->GetIndices(), data->GetIndices() + data->GetIndexCount());
                AppendTriangulatedSubMeshes(data->subMeshes, indices);
                device.UpdateBuffer(rendering.indexBuffer, usage, mode, indices.size() * sizeof(uint16_t), indices.data(), 0);
            }
            else
            {
                device.UpdateBuffer(rendering.indexBuffer, usage, mode, data->indexBuffer.size(), data->indexBuffer.data(), 1);
            }
        }
    }

    // Gives back the reference taken at the start, through the device rather than by a direct
    // Release.
    device.ReleaseSharedMeshData(data);
    m_MeshFlags &= static_cast<uint8_t>(~(kVertexDataDirty | kIndexDataDirty));
    ReleaseSkinVertexBuffers();
}

bool Mesh::GetMeshBuffers(MeshBuffers& buffers, uint32_t requestedChannels, const Mesh* additional, uint32_t flags)
{
    // Dirty data can be sent only if the CPU copy was kept. The additional mesh is not uploaded
    // here, so its buffers must already be current.
    if ((m_IsReadable || m_KeepVertices) && (m_MeshFlags & (kVertexDataDirty | kIndexDataDirty)) != 0)
        UploadMeshData();
    MeshRenderData data;
    data.sharedData = m_SharedData;
    data.renderingData = m_RenderingData;
    if (additional != nullptr)
    {
        data.additionalSharedData = additional->m_SharedData;
        data.additionalRenderingData = additional->m_RenderingData;
    }
    return SetupMeshBuffers(data, requestedChannels, buffers, flags, false);
}

DrawBuffersRange Mesh::GetSubMeshIndexRange(int32_t subMesh, bool tessellationActive) const
{
    return RangeOfSubMesh(GetSubMesh(subMesh), tessellationActive);
}

const uint16_t* Mesh::GetSubMeshIndexPointer(int32_t subMesh) const
{
    const SharedMeshData& data = *m_SharedData;
    if (subMesh < 0 || subMesh >= GetSubMeshCount() || data.indexBuffer.empty())
        return nullptr;
    const SubMesh& range = GetSubMesh(subMesh);
    // This checks where the range starts, not where it ends. Callers that read the whole range
    // first limit the count with SubMeshIndexCountInside.
    if (range.firstByte >= data.indexBuffer.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(data.indexBuffer.data() + range.firstByte);
}

GfxBuffer* Mesh::GetSkinVertexBuffer(int32_t bonesPerVertex)
{
    // The slots for 4, 2 and 1 bones are 0, 1 and 2; any other count has no buffer.
    const int32_t slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 1 ? 2 : -1;
    if (slot < 0)
        return nullptr;
    if (m_SkinBuffers[slot] != nullptr)
        return m_SkinBuffers[slot];
    const void* weights = GetBoneWeights(bonesPerVertex);
    if (weights == nullptr)
        return nullptr;
    MeshBuffers buffers;
    // This call may upload the mesh, which deletes the skin buffers in all slots, so the new
    // buffer is made and stored after it.
    if (!GetMeshBuffers(buffers, GetVertexData().GetChannelMask(), nullptr, 0) || buffers.indexBuffer == nullptr)
        return nullptr;
    static const size_t kBytesPerVertex[3] = {sizeof(BoneInfluence), sizeof(BoneInfluence2), sizeof(int32_t)};
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateVertexBuffer();
    // One entry per vertex, in the layout GetBoneWeights returned: four or two weights with their
    // bones, or a bare bone index.
    device.UpdateBuffer(buffer, 0, 0, kBytesPerVertex[slot] * m_SharedData->skin.size(), weights, 0);
    m_SkinBuffers[slot] = buffer;
    return buffer;
}

void Mesh::ReleaseSkinVertexBuffers()
{
    for (GfxBuffer*& buffer : m_SkinBuffers)
    {
        // With no device left the pointers are just forgotten, so a later request starts afresh.
        if (buffer != nullptr && IsGfxDevice())
            GetGfxDevice().DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

void Mesh::FormatVerticesForDevice()
{
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool hasHalf = caps != nullptr && caps->hasHalfFloatVertexFormat;
    const VertexData& vertices = GetVertexData();
    ChannelFormat formats[kShaderChannelCount];
    vertices.GetChannelFormats(formats);
    uint32_t reformat = 0;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if (!vertices.HasChannel(channel))
            continue;
        // OpenGL ES reads signed bytes; only half floats depend on the device.
        if (formats[channel].format == kChannelFormatFloat16 && !hasHalf)
        {
            formats[channel].format = kChannelFormatFloat;
            // A normal becomes three floats whatever dimension its half-float form had; the other
            // channels keep theirs.
            if (channel == kShaderChannelNormal)
                formats[channel].dimension = 3;
            reformat |= 1u << channel;
        }
    }
    // When the device reads every format present, the vertices are not touched and no new layout
    // is built.
    if (reformat == 0)
        return;
    uint32_t masks[kMaxVertexStreams];
    StreamMasksForChange(masks);
    ResizeVerticesWithFormats(vertices.GetVertexCount(), vertices.GetChannelMask(), reformat, formats, masks);
}

// ---- Bounds, submeshes, skin ----

void Mesh::RecalculateBounds()
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const VertexData& vertices = data.vertexData;
    // Starting from the reversed extremes, the first point sets both corners. If no point is found
    // they stay reversed, so the result is replaced by a default box.
    Vector3f min(FLT_MAX, FLT_MAX, FLT_MAX);
    Vector3f max(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    bool any = GrowBounds(vertices, nullptr, 0, min, max);
    const uint8_t* positions = vertices.GetChannelPointer(kShaderChannelVertex);
    if (any && positions != nullptr)
    {
        const uint32_t stride = vertices.GetChannelStride(kShaderChannelVertex);
        for (const BlendShapeVertex& shape : data.shapeVertices)
        {
            if (shape.index >= vertices.GetVertexCount())
                continue;
            Vector3f p;
            std::memcpy(&p, positions + static_cast<size_t>(shape.index) * stride, sizeof(p));
            // Each offset is added to its base position at full weight and by itself: a base x of
            // 1 with an offset of 0.5 widens the box to 1.5. Offsets of several shapes on one
            // vertex are not summed.
            p = p + shape.vertex;
            GrowMinMax(min, max, p);
        }
    }
    m_LocalAABB = any ? BoundsFromMinMax(min, max) : AABB();
    // The submesh boxes come from their indexed vertices alone; the blend shape offsets above
    // widen just the mesh's own box.
    for (int32_t i = 0; i < GetSubMeshCount(); ++i)
        UpdateSubMeshBounds(i);
    NotifyUsers(kOnDidModifyMeshBounds);
    m_Listeners.Send(ListenerList::kChanged, *this);
}

void Mesh::RecalculateSubMeshBounds(int32_t subMesh)
{
    // An index out of range is ignored without a notification. Otherwise the submesh's box is the
    // one that changes, and m_LocalAABB stays as it was.
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
        return;
    UnshareMeshData();
    UpdateSubMeshBounds(subMesh);
    NotifyUsers(kOnDidModifyMeshBounds);
    m_Listeners.Send(ListenerList::kChanged, *this);
}

void Mesh::UpdateSubMeshBounds(int32_t subMesh)
{
    // Writes straight into the record, so callers unshare the data and check the submesh index
    // first.
    SharedMeshData& data = *m_SharedData;
    SubMesh& range = data.subMeshes[static_cast<size_t>(subMesh)];
    Vector3f min(FLT_MAX, FLT_MAX, FLT_MAX);
    Vector3f max(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    const uint32_t count = SubMeshIndexCountInside(data, range);
    // A range that runs past the index buffer counts as empty and gets a default box.
    const bool found = count != 0 && GrowBounds(data.vertexData, GetSubMeshIndexPointer(subMesh), count, min, max);
    range.localAABB = found ? BoundsFromMinMax(min, max) : AABB();
}

void Mesh::RecalculateSubMeshVertexRange(int32_t subMesh)
{
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
        return;
    UnshareMeshData();
    SubMesh& range = m_SharedData->subMeshes[static_cast<size_t>(subMesh)];
    const uint32_t count = SubMeshIndexCountInside(*m_SharedData, range);
    const uint16_t* indices = GetSubMeshIndexPointer(subMesh);
    if (count == 0 || indices == nullptr)
    {
        range.firstVertex = 0;
        range.vertexCount = 0;
        return;
    }
    // Indices 4, 9 and 6 give firstVertex 4 and vertexCount 6: the range spans the lowest to the
    // highest index, unused vertices between them included.
    const auto [lowest, highest] = std::minmax_element(indices, indices + count);
    range.firstVertex = *lowest;
    range.vertexCount = static_cast<uint32_t>(*highest - *lowest) + 1;
}

void Mesh::ClearSkinCaches()
{
    m_SharedData->skin2Cache.clear();
    m_SharedData->skin1Cache.clear();
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, size_t count)
{
    UnshareMeshData();
    m_SharedData->bindPose.assign(poses, poses + count);
}

void Mesh::SetBoneWeights(const BoneInfluence* weights, size_t count)
{
    UnshareMeshData();
    m_SharedData->skin.assign(weights, weights + count);
    ClearSkinCaches();
    // Makes VerifyBoneIndices scan the new weights instead of trusting the previous result.
    m_MaxBoneIndex = -1;
    SetVertexAndIndexDirty(kVertexDataDirty, false);
}

void Mesh::SetBlendShapes(const BlendShapeVertex* vertices, size_t count, uint32_t channelCount)
{
    UnshareMeshData();
    m_SharedData->shapeVertices.assign(vertices, vertices + count);
    m_SharedData->shapeChannelCount = channelCount;
}

bool Mesh::VerifyBoneIndices(int32_t boneCount)
{
    // The result of the scan is cached: -1 means not scanned yet, -2 that a negative index was
    // found, and anything else is the highest index. It does not depend on boneCount, so different
    // counts can be tested against one scan.
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex == -1)
    {
        int32_t highest = 0;
        for (const BoneInfluence& influence : m_SharedData->skin)
        {
            for (int32_t index : influence.boneIndex)
            {
                if (index < 0)
                {
                    m_MaxBoneIndex = -2;
                    return false;
                }
                highest = std::max(highest, index);
            }
        }
        m_MaxBoneIndex = highest;
    }
    // A highest index of 5 needs at least 6 bones. An empty skin counts as 0, so it still needs
    // one.
    return m_MaxBoneIndex < boneCount;
}

const void* Mesh::GetBoneWeights(int32_t bonesPerVertex)
{
    SharedMeshData& data = *m_SharedData;
    if (data.skin.empty())
        return nullptr;
    switch (bonesPerVertex)
    {
    case 4:
        return data.skin.data();
    case 2:
        if (data.skin2Cache.empty())
        {
            data.skin2Cache.resize(data.skin.size());
            for (size_t i = 0; i < data.skin.size(); ++i)
            {
                const BoneInfluence& from = data.skin[i];
                // The first two influences are taken as they stand and rescaled to a sum of 1:
                // weights 0.6 and 0.2 become 0.75 and 0.25. A sum of 0 leaves both at 0 instead of
                // dividing by it.
                const float sum = from.weight[0] + from.weight[1];
                const float scale = sum > 0.0f ? 1.0f / sum : 0.0f;
                data.skin2Cache[i] = {{from.weight[0] * scale, from.weight[1] * scale}, {from.boneIndex[0], from.boneIndex[1]}};
            }
        }
        return data.skin2Cache.data();
    case 1:
        // One bone carries the whole weight, so its index is enough. Like the two-bone form, this
        // is built on first use and stays until ClearSkinCaches, which must follow a change of the
        // skin.
        if (data.skin1Cache.empty())
        {
            data.skin1Cache.resize(data.skin.size());
            for (size_t i = 0; i < data.skin.size(); ++i)
                data.skin1Cache[i] = data.skin[i].boneIndex[0];
        }
        return data.skin1Cache.data();
    default:
        return nullptr;
    }
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    // Copying a mesh onto itself would assign each array from its own storage.
    if (&source == this)
        return;
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const SharedMeshData& from = *source.m_SharedData;
    VertexData copy(from.vertexData, from.vertexData.GetChannelMask());
    data.vertexData.Swap(copy);
    CopyArray(data.indexBuffer, from.indexBuffer);
    CopyArray(data.subMeshes, from.subMeshes);
    CopyArray(data.skin, from.skin);

    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(matrix, inverse);
    Matrix4x4f normalMatrix = inverse;
    // Normals need the inverse transpose to stay perpendicular to the surface. Under a scale of 2
    // along x their x shrinks to a half, whereas tangents lie in the surface and follow the matrix
    // itself.
    normalMatrix.Transpose();
    VertexData& vertices = data.vertexData;
    const uint32_t count = vertices.GetVertexCount();
    const auto transformChannel = [&](int32_t channel, auto transform)
    {
        const ChannelInfo& info = vertices.GetChannel(channel);
        uint8_t* base = vertices.GetChannelPointer(channel);
        // Channels in other formats are left as copied, without the transform.
        if (base == nullptr || info.format != kChannelFormatFloat || info.dimension < 3)
            return;
        const uint32_t stride = vertices.GetChannelStride(channel);
        for (uint32_t v = 0; v < count; ++v)
        {
            Vector3f value;
            std::memcpy(&value, base + static_cast<size_t>(v) * stride, sizeof(value));
            value = transform(value);
            // Just the first three components are written back, so the fourth one of a tangent,
            // its handedness, is kept.
            std::memcpy(base + static_cast<size_t>(v) * stride, &value, sizeof(value));
        }
    };
    const auto renormalised = [](const Vector3f& value)
    {
        const float length = Magnitude(value);
        // A vector with almost no length has no direction to keep and becomes zero, which avoids
        // dividing by a value near 0.
        return length > 0.00001f ? value / length : Vector3f(0, 0, 0);
    };
    transformChannel(kShaderChannelVertex, [&](const Vector3f& p) { return matrix.MultiplyPoint3(p); });
    transformChannel(kShaderChannelNormal, [&](const Vector3f& n) { return renormalised(normalMatrix.MultiplyVector3(n)); });
    transformChannel(kShaderChannelTangent, [&](const Vector3f& t) { return renormalised(matrix.MultiplyVector3(t)); });

    // The flag describes the byte order of the colours just copied, so it is taken from the source
    // while the other flags stay.
    m_MeshFlags = static_cast<uint8_t>((m_MeshFlags & ~kColorsInDeviceOrder) | (source.m_MeshFlags & kColorsInDeviceOrder));
    m_LocalAABB = source.m_LocalAABB;
    m_CollisionData.SetDirty();
    ClearSkinCaches();
    SetVertexAndIndexDirty(vertices.GetChannelMask() | 1u, true);
}

void Mesh::SwapIndexBytes()
{
    UnshareMeshData();
    uint8_t* bytes = m_SharedData->indexBuffer.data();
    // Turns each 16-bit index around in place, 0x1234 to 0x3412; a lone last byte is left as it
    // is.
    for (size_t i = 0; i + 1 < m_SharedData->indexBuffer.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

StrideIterator Mesh::GetChannelIterator(const Mesh& mesh, int32_t channel, uint8_t format, uint8_t minimumDimension)
{
    const VertexData& vertices = mesh.GetVertexData();
    if (channel < 0 || channel >= kShaderChannelCount)
        return {nullptr, 0};
    const ChannelInfo& info = vertices.GetChannel(channel);
    // A mismatch gives a null iterator, so a caller can read the returned elements as the
    // requested format without converting. The pointer must be tested before use.
    if (info.format != format || info.dimension < minimumDimension)
        return {nullptr, 0};
    const StrideIterator it = vertices.MakeChannelIterator(channel, 0);
    return it.pointer != nullptr ? it : StrideIterator{nullptr, 0};
}

// ---- Draws ----

bool SetupMeshBuffers(const MeshRenderData& data, uint32_t requestedChannels, MeshBuffers& buffers, uint32_t flags, bool useExtraStream)
{
    // Reset first, so a failed setup leaves no streams of an earlier mesh behind.
    buffers = MeshBuffers();
    const SharedMeshRenderingData* rendering = data.renderingData;
    if (rendering == nullptr || rendering->vertexFormat == nullptr || data.sharedData == nullptr ||
        data.sharedData->vertexData.GetVertexCount() == 0)
        return false;
    const bool defaults = (flags & kMeshSetupNoIndexAndDefaults) == 0;
    if (defaults)
        buffers.indexBuffer = rendering->indexBuffer;
    for (const SharedMeshRenderingData::Stream& stream : rendering->vertexStreams)
    {
        // Streams fill the slots from 0 up, so the first empty one ends the list.
        if (stream.buffer == nullptr)
            break;
        buffers.vertexStreams[buffers.vertexStreamCount++] = {stream.buffer, stream.stride};
    }
    // The buffer is exchanged but the stride is kept, so the replacement must have the layout of
    // stream 0.
    if (data.stream0Replacement != nullptr && buffers.vertexStreamCount > 0)
        buffers.vertexStreams[0].buffer = data.stream0Replacement->GetBuffer();

    uint32_t available = rendering->vertexFormat->GetAvailableChannels();
    uint32_t requested = requestedChannels;
    VertexFormat* second = nullptr;
    const SharedMeshRenderingData* additional = data.additionalRenderingData;
    if (additional != nullptr && additional->vertexFormat != nullptr)
    {
        // The additional mesh's streams follow the mesh's own, as many as fit. When it has a
        // vertex format, the extra stream is not considered.
        for (const SharedMeshRenderingData::Stream& stream : additional->vertexStreams)
        {
            if (stream.buffer == nullptr || buffers.vertexStreamCount >= MeshBuffers::kMaxStreams)
                break;
            buffers.vertexStreams[buffers.vertexStreamCount++] = {stream.buffer, stream.stride};
        }
        available |= additional->vertexFormat->GetAvailableChannels();
        second = additional->vertexFormat;
    }
    else if (useExtraStream && data.extraStream != nullptr && buffers.vertexStreamCount > 0 &&
             buffers.vertexStreamCount < kMaxVertexStreams)
    {
        // The extra stream supplies normals at the stride of stream 0. Normals are added to the
        // request as well, because a caller that did not ask for them would otherwise get a
        // declaration without them.
        buffers.vertexStreams[buffers.vertexStreamCount++] = {data.extraStream->GetBuffer(), buffers.vertexStreams[0].stride};
        requested |= 1u << kShaderChannelNormal;
        available |= 1u << kShaderChannelNormal;
        second = StaticVertexFormats::Get(1u << kShaderChannelNormal).GetVertexFormat();
    }
    // Works from the union of channels gathered above, so it has to come after both the additional
    // mesh and the extra stream.
    if (defaults)
        AddDefaultStreamsToMeshBuffers(GetGfxDevice(), buffers, data.sharedData->vertexData.GetVertexCount(), requested, available);
    buffers.vertexDeclaration = rendering->vertexFormat->GetVertexDeclaration(requested, second);
    return buffers.indexBuffer != nullptr || buffers.vertexStreamCount > 0;
}

bool SetupSubMeshDraw(const MeshRenderData& data, uint32_t requestedChannels, int32_t subMeshIndex, MeshBuffers& buffers,
                      DrawBuffersRange& range, uint32_t flags)
{
    range = DrawBuffersRange();
    if (!SetupMeshBuffers(data, requestedChannels, buffers, flags, false))
        return false;
    const dynamic_array<SubMesh>& subMeshes = data.sharedData->subMeshes;
    if (subMeshes.empty())
        return false;
    // Clamped to the existing submeshes: of three, -1 draws the first and 7 the last.
    const size_t index = std::min<size_t>(static_cast<size_t>(std::max(subMeshIndex, 0)), subMeshes.size() - 1);
    GfxDevice& device = GetGfxDevice();
    // Read from the shaders active now, so they must be set before this call for the right index
    // form to be chosen.
    const bool tessellation = device.IsShaderActive(ShaderStage::Hull) || device.IsShaderActive(ShaderStage::Domain);
    range = RangeOfSubMesh(subMeshes[index], tessellation);
    return true;
}

void AppendTriangulatedSubMeshes(dynamic_array<SubMesh>& subMeshes, dynamic_array<uint16_t>& indices)
{
    const size_t originalCount = indices.size();
    for (SubMesh& subMesh : subMeshes)
    {
        if (!IsTriangulatedTopology(subMesh.topology))
            continue;
        const size_t first = subMesh.firstByte / 2;
        // Checked against the length before anything was appended, so a range cannot reach into
        // another submesh's triangles. A range that does not fit gets an empty copy.
        const size_t count = first + subMesh.indexCount <= originalCount ? subMesh.indexCount : 0;
        const size_t start = indices.size();
        subMesh.triangulatedFirstByte = static_cast<uint32_t>(start * 2);
        if (subMesh.topology == kPrimitiveTriangleStrip)
        {
            // Written as i + 2 < count because count - 2 would wrap for fewer than two indices.
            // Five indices give up to three triangles.
            for (size_t i = 0; i + 2 < count; ++i)
            {
                // The values are copied out first because push_back may move the storage they are
                // in.
                const uint16_t p = indices[first + i];
                const uint16_t q = indices[first + i + 1];
                const uint16_t r = indices[first + i + 2];
                // Strips repeat indices to join separate pieces. These triangles have no area and
                // are dropped, while i still counts them so that the winding below stays right.
                if (p == q || q == r || p == r)
                    continue;
                // Winding alternates along a strip, so odd triangles swap their first two indices:
                // strip a, b, c, d gives a, b, c and then c, b, d.
                const uint16_t triangle[3] = {(i & 1) == 0 ? p : q, (i & 1) == 0 ? q : p, r};
                for (uint16_t index : triangle)
                    indices.push_back(index);
            }
        }
        else
        {
            // Indices left over after the last full quad are ignored: 10 indices make two quads
            // and so 12 new indices.
            for (size_t quad = 0; quad + 1 <= count / 4; ++quad)
            {
                const size_t at = first + quad * 4;
                const uint16_t q[4] = {indices[at], indices[at + 1], indices[at + 2], indices[at + 3]};
                // Splits the quad along its first diagonal, 0, 1, 2 and 0, 2, 3, which keeps the
                // winding.
                for (uint16_t index : {q[0], q[1], q[2], q[0], q[2], q[3]})
                    indices.push_back(index);
            }
        }
        subMesh.triangulatedIndexCount = static_cast<uint32_t>(indices.size() - start);
    }
}

const char* GetShaderChannelName(int32_t channel)
{
    // The names stand in channel order, so an entry must move with its channel number. A channel
    // out of range gives an empty string, not null.
    static const char* const kNames[kShaderChannelCount] = {"vertices", "normals", "colors", "uv", "uv2", "uv3", "uv4", "tangents"};
    return channel >= 0 && channel < kShaderChannelCount ? kNames[channel] : "";
}
