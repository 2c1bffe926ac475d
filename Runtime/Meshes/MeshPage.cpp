/*
 * Answers mesh and sprite service calls by turning the Object it is handed into a real Mesh or
 * Sprite and forwarding the call. AsMesh and AsSprite do the type test; when they give null, a
 * member falls back to the base MeshServices answer, does nothing, or returns an empty result. The
 * page keeps no state of its own here, so changes live in the objects. Vertex data leaves in two
 * ways: copied into a new managed array, or through a view that points straight into the mesh's
 * shared data.
 */
#include "Runtime/Meshes/MeshPage.h"

#include <cstring>

#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Scripting/ScriptingLayer.h"

namespace
{
// The channel members tell the mesh only whether the format equals this value, so 0 and 1 look
// alike to it. When reading, the full format still picks the element class and size.
constexpr int32_t kMeshPageColor32Format = 2;
} // namespace

Mesh* AsMesh(Object& object)
{
    // The record's range test, not a cast: the object may be any Object a script holds.
    return object.IsDerivedFrom(Mesh::GetClassRecordStatic()) ? static_cast<Mesh*>(&object) : nullptr;
}

Object* MeshPage::ConstructMesh(MemoryLabel label, ObjectCreationMode mode)
{
    return ProduceObject<Mesh>(label, mode);
}

void MeshPage::MeshClear(Object& object, bool keepVertexLayout)
{
    if (Mesh* mesh = AsMesh(object))
        mesh->Clear(keepVertexLayout);
}

bool MeshPage::MeshGetIsReadable(Object& object)
{
    Mesh* mesh = AsMesh(object);
    return mesh != nullptr ? mesh->GetIsReadable() : MeshServices::MeshGetIsReadable(object);
}

int32_t MeshPage::MeshGetSubMeshCount(Object& object)
{
    Mesh* mesh = AsMesh(object);
    return mesh != nullptr ? mesh->GetSubMeshCount() : MeshServices::MeshGetSubMeshCount(object);
}

void MeshPage::MeshRecalculateBounds(Object& object)
{
    if (Mesh* mesh = AsMesh(object))
        mesh->RecalculateBounds();
}

void MeshPage::MeshSetChannel(Object& object, int32_t channel, int32_t format, int32_t dimension, const void* data, int32_t count)
{
    Mesh* mesh = AsMesh(object);
    // The count is tested while still signed: cast to size_t, -1 would turn into a huge element
    // count.
    if (mesh == nullptr || count < 0)
        return;
    mesh->SetArrayForChannel(channel, format == kMeshPageColor32Format, dimension, data, static_cast<size_t>(count));
}

// Allocates the managed array first and lets the mesh write the channel straight into its
// elements, one per vertex. Null means another kind of object, a request with no element class or
// size, or a failed allocation or read.
ScriptingArrayPtr MeshPage::MeshGetChannel(Object& object, int32_t channel, int32_t format, int32_t dimension)
{
    Mesh* mesh = AsMesh(object);
    ScriptingClassPtr elementClass = ChannelElementClass(channel, format, dimension);
    const uint32_t elementSize = ChannelElementSize(channel, format, dimension);
    if (mesh == nullptr || elementClass == nullptr || elementSize == 0)
        return nullptr;
    const int32_t count = static_cast<int32_t>(mesh->GetVertexData().GetVertexCount());
    ScriptingArrayPtr array = scripting_array_new(elementClass, elementSize, count);
    // A mesh with no vertices gives an array of length 0, not null, and returns before the address
    // of an element 0 that does not exist is taken.
    if (array == nullptr || count == 0)
        return array;
    void* elements = GetScriptingArrayElementPtr(array, 0, elementSize);
    // A colour always comes with four components, whatever the dimension asked.
    const int32_t readDimension = channel == kShaderChannelColor ? 4 : dimension;
    if (!mesh->GetChannel(channel, format == kMeshPageColor32Format, readDimension, elements))
        return nullptr;
    return array;
}

MeshVertexLayout MeshPage::MeshGetVertexLayout(Object& object)
{
    MeshVertexLayout layout;
    if (Mesh* mesh = AsMesh(object))
    {
        for (int32_t channel = 0; channel < MeshVertexLayout::kChannelCount; ++channel)
            layout.dimensions[channel] = mesh->GetVertexData().GetChannel(channel).dimension;
    }
    return layout;
}

namespace
{
// The view holds one reference on the shared data it points into. A few
// submeshes fit in the view itself: a canvas renderer takes a view at every
// mesh it is given, so most views then cost one allocation.
class SharedMeshDataView final : public MeshDataView
{
public:
    // Takes over the reference that comes with the data and adds none; the destructor gives it
    // back. The pointers filled here lead into that data, so they are good only while the view
    // exists.
    explicit SharedMeshDataView(SharedMeshData* data) : m_Data(data), m_MoreSubMeshes(MemLabel::Geometry)
    {
        const VertexData& vertices = data->vertexData;
        vertexCount = vertices.GetVertexCount();
        for (int32_t channel = 0; channel < kChannelCount; ++channel)
        {
            if (!vertices.HasChannel(channel))
                continue;
            channels[channel].data = vertices.GetChannelPointer(channel);
            channels[channel].stride = vertices.GetChannelStride(channel);
            channels[channel].format = vertices.GetChannel(channel).format;
            channels[channel].dimension = vertices.GetChannel(channel).dimension;
        }
        indices = data->GetIndices();
        indexCount = data->GetIndexCount();
        const size_t count = data->subMeshes.size();
        SubMeshRange* ranges = m_FewSubMeshes;
        // Up to 4 submeshes stay in the inline array; 5 make m_MoreSubMeshes allocate room for 5.
        // The resize leaves the entries unset, which works because the loop below writes each one.
        // data() is read after the resize, since that may move the storage.
        if (count > kFewSubMeshes)
        {
            m_MoreSubMeshes.resize_uninitialized(count);
            ranges = m_MoreSubMeshes.data();
        }
        for (size_t i = 0; i < count; ++i)
        {
            const SubMesh& source = data->subMeshes[i];
            ranges[i] = {source.firstByte, source.indexCount, source.firstVertex, source.vertexCount};
        }
        // With few submeshes this points into the view itself, so the view must stay at its
        // address; with more, m_MoreSubMeshes must not be resized again.
        subMeshes = ranges;
        subMeshCount = static_cast<uint32_t>(count);
    }
    ~SharedMeshDataView() override { SharedMeshData::ReleaseOrKeep(m_Data); }

private:
    static constexpr size_t kFewSubMeshes = 4;
    SharedMeshData* m_Data;
    SubMeshRange m_FewSubMeshes[kFewSubMeshes];
    dynamic_array<SubMeshRange> m_MoreSubMeshes;
};
} // namespace

MeshDataView* MeshPage::MeshAcquireDataView(Object& object)
{
    Mesh* mesh = AsMesh(object);
    if (mesh == nullptr)
        return nullptr;
    // The acquired reference passes to the view, so destroying the view is what releases it. The
    // constructor sees only the shared data, so the bounds are filled in from the mesh afterwards.
    auto* view = new SharedMeshDataView(mesh->AcquireSharedMeshData());
    view->bounds = mesh->GetLocalAABB();
    return view;
}

const char* MeshPage::MeshGetName(Object& object)
{
    Mesh* mesh = AsMesh(object);
    return mesh != nullptr ? mesh->GetName() : "";
}

void MeshPage::MeshGetIndices(Object& object, dynamic_array<uint32_t>& out, int32_t submesh)
{
    if (Mesh* mesh = AsMesh(object))
        mesh->GetIndices(out, submesh);
    else
        MeshServices::MeshGetIndices(object, out, submesh);
}

void MeshPage::MeshSetIndices(Object& object, int32_t submesh, int32_t topology, const uint32_t* indices, int32_t count,
                              bool calculateBounds)
{
    Mesh* mesh = AsMesh(object);
    if (mesh == nullptr || count < 0)
        return;
    // Only -1 together with triangles goes this way. Submesh -1 with another topology, or
    // triangles for submesh 0, goes to SetTriangles, which takes the submesh after the indices.
    if (submesh == -1 && topology == kPrimitiveTriangles)
        mesh->SetTrianglesFromArray(submesh, indices, static_cast<uint32_t>(count), calculateBounds);
    else
        mesh->SetTriangles(indices, static_cast<uint32_t>(count), submesh, topology, calculateBounds);
}

void MeshPage::InitializeStaticVertexFormats()
{
    // Called before the cache exists, this does nothing and records nothing, so the call has to be
    // made again later.
    if (GetVertexFormatCache() != nullptr)
        StaticVertexFormat::InitializeAll();
}

ScriptingArrayPtr CreateScriptingIntArray(const dynamic_array<uint32_t>& values, ScriptingClassPtr int32Class)
{
    constexpr uint32_t kElementSize = sizeof(uint32_t);
    ScriptingArrayPtr array = scripting_array_new(int32Class, kElementSize, static_cast<int32_t>(values.size()));
    // The bits are copied unchanged, so 0xFFFFFFFF reads as -1 in a signed element. The class must
    // therefore have 4-byte elements. An empty list skips the copy, as there is no element 0 to
    // point at.
    if (array != nullptr && !values.empty())
        std::memcpy(GetScriptingArrayElementPtr(array, 0, kElementSize), values.data(), values.size() * kElementSize);
    return array;
}

// ---- Sprites ----

namespace
{
Sprite* AsSprite(Object& object)
{
    return object.IsDerivedFrom(Sprite::GetClassRecordStatic()) ? static_cast<Sprite*>(&object) : nullptr;
}

SpriteVector4 ToSpriteVector4(const Vector4f& value)
{
    return SpriteVector4{value.x, value.y, value.z, value.w};
}
} // namespace

SpriteRenderDataInfo MeshPage::SpriteGetRenderData(Object& object)
{
    Sprite* sprite = AsSprite(object);
    if (sprite == nullptr)
        return MeshServices::SpriteGetRenderData(object);
    const SpriteRenderData& data = sprite->GetRenderData();
    SpriteRenderDataInfo info;
    info.texture = data.texture.instanceID;
    info.alphaTexture = data.alphaTexture.instanceID;
    info.textureRect = data.textureRect;
    // Just the packed and rectangle-packing bits pass; whatever else settingsRaw holds is dropped
    // here.
    info.packingFlags = data.settingsRaw & (SpriteRenderDataInfo::kPacked | SpriteRenderDataInfo::kRectanglePacking);
    return info;
}

bool MeshPage::SpriteGetPacked(Object& object)
{
    Sprite* sprite = AsSprite(object);
    return sprite != nullptr ? sprite->GetPacked() : MeshServices::SpriteGetPacked(object);
}

SpriteVector4 MeshPage::GetSpriteInnerUV(Object& object)
{
    Sprite* sprite = AsSprite(object);
    // The leading :: reaches the free function. Without it the name would find this member, which
    // takes an Object& and so would accept the sprite as well.
    return sprite != nullptr ? ToSpriteVector4(::GetSpriteInnerUV(*sprite)) : MeshServices::GetSpriteInnerUV(object);
}

SpriteVector4 MeshPage::GetSpriteOuterUV(Object& object)
{
    Sprite* sprite = AsSprite(object);
    return sprite != nullptr ? ToSpriteVector4(::GetSpriteOuterUV(*sprite)) : MeshServices::GetSpriteOuterUV(object);
}

SpriteVector4 MeshPage::GetSpritePadding(Object& object)
{
    Sprite* sprite = AsSprite(object);
    return sprite != nullptr ? ToSpriteVector4(::GetSpritePadding(*sprite)) : MeshServices::GetSpritePadding(object);
}

Rectf MeshPage::SpriteGetRect(Object& object)
{
    Sprite* sprite = AsSprite(object);
    return sprite != nullptr ? sprite->GetRect() : MeshServices::SpriteGetRect(object);
}

float MeshPage::SpriteGetPixelsPerUnit(Object& object)
{
    Sprite* sprite = AsSprite(object);
    return sprite != nullptr ? sprite->GetPixelsToUnits() : MeshServices::SpriteGetPixelsPerUnit(object);
}

SpriteVector4 MeshPage::SpriteGetBorder(Object& object)
{
    Sprite* sprite = AsSprite(object);
    return sprite != nullptr ? ToSpriteVector4(sprite->GetBorder()) : MeshServices::SpriteGetBorder(object);
}
