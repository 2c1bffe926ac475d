#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/Geometry/MeshBuffers.h"
#include "Runtime/GfxDevice/Geometry/SharedGfxBuffer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class ConvertingReadTransfer;
class Mesh;
struct ColorRGBA32;
struct MessageIdentifier;
struct PhysicsKitMesh;

// One index range of a mesh with its topology, vertex range and bounds; the
// first two fields give the triangle-list copy of a strip or quad submesh that
// the upload appends to the device's index buffer.
struct SubMesh
{
    uint32_t triangulatedFirstByte = 0;
    uint32_t triangulatedIndexCount = 0;
    AABB localAABB = {};
    // Byte offset in the index buffer, always even.
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    // Version 2; a version 1 submesh's "isTriStrip" gives the topology.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BoneInfluence
{
    static const char* GetTypeString() { return "BoneInfluence"; }
    float weight[4];
    int32_t boneIndex[4];
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

// A blend shape's offset of one vertex.
struct BlendShapeVertex
{
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One frame of a blend channel: a run of "vertices".
struct MeshBlendShape
{
    static const char* GetTypeString() { return "MeshBlendShape"; }
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A named blend channel: frameCount frames from frameIndex in the shapes and
// full weights.
struct MeshBlendShapeChannel
{
    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The CPU payload of a mesh, shared by reference with render jobs and the
// render thread: nobody changes it while its count is above 1 (the mesh
// unshares first).
class SharedMeshData : public ThreadSharedObject
{
public:
    SharedMeshData();
    ~SharedMeshData() override;

    // A copy with every channel, array and submesh, count 1.
    SharedMeshData* Clone() const;

    // One emptied record kept for the next mesh clear that must start afresh
    // (its old data still read elsewhere), so that a mesh refilled every
    // frame and handed on each time does not allocate its record, submesh
    // and index storage anew. A holder of a reference gives it up through
    // ReleaseOrKeep: when it was the last one the record is emptied and kept
    // (in place of an earlier one), else it is released. Any thread. The kept
    // record lasts the process's life, as the mesh handles do.
    static void ReleaseOrKeep(SharedMeshData* data);
    // The kept record with count 1, as a new one is but for the capacity of
    // its arrays; null when none is kept.
    static SharedMeshData* TakeKept();

    VertexData vertexData;
    // 16-bit indices.
    dynamic_array<uint8_t> indexBuffer{MemLabel::VertexData};
    dynamic_array<SubMesh> subMeshes{MemLabel::Geometry};
    dynamic_array<Matrix4x4f> bindPose{MemLabel::Geometry};
    dynamic_array<BoneInfluence> skin{MemLabel::VertexData};
    dynamic_array<BoneInfluence2> skin2Cache{MemLabel::VertexData};
    dynamic_array<int32_t> skin1Cache{MemLabel::VertexData};
    dynamic_array<BlendShapeVertex> shapeVertices{MemLabel::Geometry};
    dynamic_array<MeshBlendShape> shapes{MemLabel::Geometry};
    std::vector<MeshBlendShapeChannel> shapeChannels;
    dynamic_array<float> shapeFullWeights{MemLabel::Geometry};
    uint32_t shapeChannelCount = 0;

    uint32_t GetIndexCount() const { return static_cast<uint32_t>(indexBuffer.size() / 2); }
    const uint16_t* GetIndices() const { return reinterpret_cast<const uint16_t*>(indexBuffer.data()); }
    uint16_t* GetIndices() { return reinterpret_cast<uint16_t*>(indexBuffer.data()); }
};

// What a draw of a mesh holds: references to the shared data of the mesh and of
// the additional-streams mesh, each counted once, and two optional buffers that
// mesh renderers leave null (a replacement for stream 0's buffer and an extra
// stream). Safe to read on jobs and the render thread.
struct MeshRenderData
{
    SharedMeshData* sharedData = nullptr;
    SharedMeshData* additionalSharedData = nullptr;
    SharedMeshRenderingData* renderingData = nullptr;
    SharedMeshRenderingData* additionalRenderingData = nullptr;
    int32_t rendererInstanceID = 0;
    SharedGfxBuffer* stream0Replacement = nullptr;
    SharedGfxBuffer* extraStream = nullptr;
};

// Flags of SetupMeshBuffers and SetupSubMeshDraw.
constexpr uint32_t kMeshSetupNoIndexAndDefaults = 1;

// The draw buffers of the record: the index buffer, the uploaded streams (the
// additional mesh's after them), the device's default streams for requested
// channels the geometry lacks, and the declaration. Reads only the counted
// data. False, everything cleared, without a format or vertices.
bool SetupMeshBuffers(const MeshRenderData& data, uint32_t requestedChannels, MeshBuffers& buffers, uint32_t flags, bool useExtraStream);
// SetupMeshBuffers, and the draw range of the submesh (clamped to the last):
// a quad submesh draws its triangle copy unless hull or domain programs are
// bound, a strip submesh draws it only when they are. False for a mesh with
// no submesh.
bool SetupSubMeshDraw(const MeshRenderData& data, uint32_t requestedChannels, int32_t subMeshIndex, MeshBuffers& buffers,
                      DrawBuffersRange& range, uint32_t flags);
// For each strip or quad submesh, appends its triangle list to the indices and
// records the range in the submesh.
void AppendTriangulatedSubMeshes(dynamic_array<SubMesh>& subMeshes, dynamic_array<uint16_t>& indices);

// A link in one of a mesh's intrusive lists; unlinks itself when destroyed.
class MeshListNode
{
public:
    MeshListNode() = default;
    MeshListNode(const MeshListNode&) = delete;
    MeshListNode& operator=(const MeshListNode&) = delete;
    virtual ~MeshListNode() { Unlink(); }

    bool IsLinked() const { return m_Next != nullptr; }
    void Unlink();

private:
    friend class MeshList;
    MeshListNode* m_Prev = nullptr;
    MeshListNode* m_Next = nullptr;
};

class MeshList
{
public:
    MeshList();
    ~MeshList();
    MeshList(const MeshList&) = delete;
    MeshList& operator=(const MeshList&) = delete;

    void PushBack(MeshListNode& node);
    bool IsEmpty() const { return m_Head.m_Next == &m_Head; }
    // Calls the function on every node, which may unlink itself meanwhile.
    template <class Function> void ForEach(Function function);
    void UnlinkAll();

private:
    MeshListNode m_Head;
};

template <class Function> void MeshList::ForEach(Function function)
{
    for (MeshListNode* node = m_Head.m_Next; node != &m_Head;)
    {
        MeshListNode* next = node->m_Next;
        function(*node);
        node = next;
    }
}

// A user of a mesh (a renderer): it receives "OnDidModifyMesh",
// "OnDidModifyMeshBounds" and "OnDidModifyMeshDelete".
class MeshUser : public MeshListNode
{
public:
    explicit MeshUser(Object* owner) : m_Owner(owner) {}
    Object* GetOwner() const { return m_Owner; }

private:
    Object* m_Owner;
};

// A listener of a mesh (the canvas): told when the mesh goes and when its
// bounds change.
class MeshListener : public MeshListNode
{
public:
    virtual void OnMeshDestroyed(Mesh& mesh) = 0;
    virtual void OnMeshChanged(Mesh& mesh) = 0;
};

class ListenerList
{
public:
    enum Notification
    {
        kDestroyed,
        kChanged,
    };

    void Add(MeshListener& listener) { m_List.PushBack(listener); }
    bool IsEmpty() const { return m_List.IsEmpty(); }
    void Send(Notification notification, Mesh& mesh);
    void SendDestroyedAndClear(Mesh& mesh);

private:
    MeshList m_List;
};

// The mesh's baked collision meshes, made and released by the physics module.
struct MeshCollisionData
{
    PhysicsKitMesh* triangleMesh = nullptr;
    PhysicsKitMesh* convexMesh = nullptr;
    bool dirty = false;

    // Bakes each mesh the usage flags ask for (bit 2 triangle, bit 1 convex)
    // that is missing. From the loading thread too.
    void Bake(Mesh& mesh);
    void SetDirty();
    void Release();
};

// The geometry asset: vertices, 16-bit indices in submeshes, skin and bind
// poses in a copy-on-write SharedMeshData, and its device buffers in a
// SharedMeshRenderingData filled lazily before a draw. Main thread; render
// work reads the shared data through references taken here.
class Mesh : public NamedObject
{
    KORVA_DECLARE_OBJECT_CLASS(Mesh, NamedObject)

public:
    static constexpr int32_t kClassID = ClassID::kMesh;
    static constexpr uint32_t kMaxVertexCount = 65535;

    // meshFlags bits.
    static constexpr uint8_t kVertexDataDirty = 1;
    static constexpr uint8_t kIndexDataDirty = 2;
    static constexpr uint8_t kUploadUsageBit = 4;
    static constexpr uint8_t kUploadModeBit = 8;
    static constexpr uint8_t kColorsInDeviceOrder = 16;

    // SetIndices options.
    static constexpr uint32_t kIndices16Bit = 1;
    static constexpr uint32_t kIndicesMarkCollisionDirty = 4;
    static constexpr uint32_t kIndicesKeepBounds = 0x20;

    Mesh(MemoryLabel label, ObjectCreationMode mode);
    ~Mesh() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;

    // The class has no class callbacks: start-up registers its transfers.
    static const char* GetTypeString() { return "Mesh"; }
    static void RegisterTransfers();
    static void UnregisterTransfers();
    // The stored form, version 8: the named object's "m_Name", submeshes, blend
    // shapes, bind poses and bone hashes, the four flag bytes, then the index
    // buffer, skin and vertex data (empty when compressed, unless cloning),
    // "m_CompressedMesh", bounds, usage flags and two baked collision arrays.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    bool GetKeepIndices() const { return m_KeepIndices; }
    const dynamic_array<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(const uint32_t* hashes, size_t count) { m_BoneNameHashes.assign(hashes, hashes + count); }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    // Replaces the blend-shape frames, channels and full weights.
    void SetBlendShapeData(const dynamic_array<MeshBlendShape>& shapes, const std::vector<MeshBlendShapeChannel>& channels,
                           const dynamic_array<float>& fullWeights);
    // Checks what a file or caller handed in against the vertex and index
    // data: submesh ranges past the index buffer get no indices, submeshes
    // naming a vertex past the count draw nothing, blend-shape entries past
    // their arrays are left out. One error naming the mesh per case.
    void ValidateLoadedData();
    void AwakeAfterLoadThreaded() override;
    bool IgnoreInDependencyTracking() const override { return true; }

    // ---- Shared data ----

    const SharedMeshData& GetSharedData() const { return *m_SharedData; }
    SharedMeshRenderingData& GetRenderingData() const { return *m_RenderingData; }
    const VertexData& GetVertexData() const { return m_SharedData->vertexData; }
    void UnshareMeshData();
    // The data made private first, for the mesh's own readers and writers.
    SharedMeshData& GetWritableSharedData()
    {
        UnshareMeshData();
        return *m_SharedData;
    }
    // One more reference to the current data; release it with Release().
    SharedMeshData* AcquireSharedMeshData();
    void UnshareRenderingData();
    // The record a draw holds: one reference each, released by ReleaseRenderData.
    MeshRenderData AcquireRenderData(const Mesh* additional = nullptr);
    // The same record without its references, for a holder that counts them
    // first and adds them itself.
    MeshRenderData PeekRenderData(const Mesh* additional = nullptr) const;
    static void ReleaseRenderData(MeshRenderData& data);

    // ---- Dirty state, users and listeners ----

    uint8_t GetMeshFlags() const { return m_MeshFlags; }
    void SetUploadModeBit(bool set);
    // Uploads pass the usage bit to the device: set for meshes rebuilt often.
    void SetUploadUsageBit(bool set)
    {
        m_MeshFlags = static_cast<uint8_t>(set ? (m_MeshFlags | kUploadUsageBit) : (m_MeshFlags & ~kUploadUsageBit));
    }
    void SetVertexAndIndexDirty(uint32_t vertexChannelsChanged, bool indicesChanged);
    void AddUser(MeshUser& user) { m_Users.PushBack(user); }
    ListenerList& GetListeners() { return m_Listeners; }
    bool IsCollisionDataDirty() const { return m_CollisionData.dirty; }
    const MeshCollisionData& GetCollisionData() const { return m_CollisionData; }

    // ---- Device data ----

    void UploadMeshData();
    // Uploads first when readable (or keeping its vertices) and dirty; then the
    // buffers of the mesh itself, as SetupMeshBuffers gives them.
    bool GetMeshBuffers(MeshBuffers& buffers, uint32_t requestedChannels, const Mesh* additional, uint32_t flags);
    DrawBuffersRange GetSubMeshIndexRange(int32_t subMesh, bool tessellationActive) const;
    const uint16_t* GetSubMeshIndexPointer(int32_t subMesh) const;
    // A device vertex buffer of the skin for 1, 2 or 4 bones per vertex, made
    // once; null without skin data for that count or without an index buffer.
    GfxBuffer* GetSkinVertexBuffer(int32_t bonesPerVertex);
    void ReleaseSkinVertexBuffers();
    void FormatVerticesForDevice();

    // ---- Bounds, submeshes, skin ----

    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    // Bounds the caller computed, kept until the next recalculation.
    void SetLocalAABB(const AABB& bounds) { m_LocalAABB = bounds; }
    void RecalculateBounds();
    void RecalculateSubMeshBounds(int32_t subMesh);
    void RecalculateSubMeshVertexRange(int32_t subMesh);
    int32_t GetSubMeshCount() const { return static_cast<int32_t>(m_SharedData->subMeshes.size()); }
    const SubMesh& GetSubMesh(int32_t subMesh) const { return m_SharedData->subMeshes[static_cast<size_t>(subMesh)]; }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    uint32_t GetMeshHandle() const { return m_MeshHandle; }

    void SetBindPoses(const Matrix4x4f* poses, size_t count);
    void SetBoneWeights(const BoneInfluence* weights, size_t count);
    bool VerifyBoneIndices(int32_t boneCount);
    const void* GetBoneWeights(int32_t bonesPerVertex);
    // The derived per-mesh cache that position and index changes empty.
    const dynamic_array<uint32_t>& GetDerivedCache() const { return m_DerivedCache; }
    void SetBlendShapes(const BlendShapeVertex* vertices, size_t count, uint32_t channelCount);

    // Makes this mesh a copy of source with positions, normals and tangents
    // transformed by the matrix.
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);
    void SwapIndexBytes();
    // The iterator of the mesh's channel at vertex 0 when its format is the
    // given one with at least the given dimension, else null with stride 0.
    static StrideIterator GetChannelIterator(const Mesh& mesh, int32_t channel, uint8_t format, uint8_t minimumDimension);

    // ---- Editing ----

    void SetVertices(const Vector3f* positions, size_t count);
    void SetNormals(const Vector3f* normals, size_t count);
    void SetTangents(const float* tangents, size_t count);
    void SetColors32(const ColorRGBA32* colors, size_t count);
    void SetColors(const float* colors, size_t count);
    void SetUv(int32_t set, const float* values, int32_t dimension, size_t count);
    // Channel 0 to 7 from count elements (dimension floats, or four bytes for
    // 32-bit colours); another channel does nothing.
    void SetArrayForChannel(int32_t channel, bool isColor32, int32_t dimension, const void* data, size_t count);
    // count elements of dimension floats (or four bytes for 32-bit colours);
    // a missing channel reads as zeros. False for a dimension without a vector.
    bool GetChannel(int32_t channel, bool isColor32, int32_t dimension, void* out) const;
    void GetColors(float* out) const;
    void GetColors32(ColorRGBA32* out) const;
    void ExtractVertices(Vector3f* out) const;

    void EnsureChannel(int32_t channel);
    void SetChannelFormat(int32_t channel, uint8_t format, uint8_t dimension);
    void RemoveChannel(int32_t channel);
    void ResizeVertices(uint32_t count, uint32_t channels);
    void ResizeVerticesWithFormats(uint32_t count, uint32_t channels, uint32_t reformatChannels,
                                   const ChannelFormat formats[kShaderChannelCount], const uint32_t streamMasks[kMaxVertexStreams]);

    bool SetIndices(const void* indices, uint32_t count, int32_t subMesh, int32_t topology, uint32_t options);
    bool SetTriangles(const uint32_t* indices, uint32_t count, int32_t subMesh, int32_t topology, bool calculateBounds);
    // Submesh -1 makes the mesh one submesh first and sets submesh 0.
    bool SetTrianglesFromArray(int32_t subMesh, const uint32_t* indices, uint32_t count, bool calculateBounds);
    // Empty on an out-of-range submesh, with "Failed getting indices. Submesh
    // index is out of bounds.".
    void GetIndices(dynamic_array<uint32_t>& out, int32_t subMesh) const;
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);
    void Clear(bool keepVertexLayout);

private:
    friend class CompressedMesh;
    template <class TransferFunction> void TransferVertexPayload(TransferFunction& transfer, bool compressed);
    // Version 5 and older: the separate "m_Vertices" to "m_Colors" arrays.
    void ReadLegacyVertexArrays(ConvertingReadTransfer& transfer);
    // Convex bytes first, then triangle bytes; empty arrays make nothing.
    void HandBakedCollisionToPhysics(const dynamic_array<uint8_t>& convex, const dynamic_array<uint8_t>& triangles);
    void StreamMasksForChange(uint32_t out[kMaxVertexStreams]) const;
    void NotifyUsers(const MessageIdentifier& message);
    // The submesh's bounds from its indices, without unsharing or telling anyone.
    void UpdateSubMeshBounds(int32_t subMesh);
    void ClearSkinCaches();
    bool SetChannelValues(int32_t channel, uint8_t format, uint8_t dimension, const void* data, size_t count);

    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderingData;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_MeshFlags = kVertexDataDirty | kIndexDataDirty;
    AABB m_LocalAABB = {};
    dynamic_array<uint32_t> m_BoneNameHashes{MemLabel::Geometry};
    dynamic_array<uint32_t> m_DerivedCache{MemLabel::Geometry};
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndex = -1;
    // For 4, 2 and 1 bones per vertex.
    GfxBuffer* m_SkinBuffers[3] = {};
    MeshCollisionData m_CollisionData;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshHandle = 0;
    MeshList m_Users;
    ListenerList m_Listeners;
};

// The channel names messages give: "vertices" to "tangents".
const char* GetShaderChannelName(int32_t channel);
