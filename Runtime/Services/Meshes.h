#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryLabel.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"

// What the internal calls of the mesh, sprite and renderer classes need of
// meshes, sprites and renderers, until their modules install their own. The
// defaults stand for a player without them: nothing made, nothing readable,
// no channels, no submeshes, zero values, nothing changed. Meshes and sprites
// come as Object (the sprite class is not built yet; the mesh page checks the
// class of what it is given). Main thread.

// A mesh's vertex layout: the dimension of each of the eight channels, 0 for
// an absent one.
struct MeshVertexLayout
{
    static constexpr int kChannelCount = 8;
    uint8_t dimensions[kChannelCount] = {};
};

// What the sprite calls read of a sprite's render data.
struct SpriteRenderDataInfo
{
    static constexpr uint32_t kPacked = 1;
    static constexpr uint32_t kRectanglePacking = 2;

    // The texture the sprite is drawn from and its associated alpha texture;
    // 0 for none. Loaded when first asked for.
    InstanceID texture = 0;
    InstanceID alphaTexture = 0;
    Rectf textureRect;
    uint32_t packingFlags = 0;
};

// Four floats as scripts get them (a managed Vector4).
struct SpriteVector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// A counted, read-only view of one mesh's shared data, for readers on worker
// threads: the eight channels (null data for an absent one; data points at
// vertex 0's element, stride bytes apart), the 16-bit index data, the
// submeshes and the mesh bounds. It keeps the mesh's data alive while counted;
// Release the reference taken for you. Immutable once made.
class MeshDataView : public ThreadSharedObject
{
public:
    static constexpr int kChannelCount = 8;
    struct Channel
    {
        const uint8_t* data = nullptr;
        uint32_t stride = 0;
        uint8_t format = 0;
        uint8_t dimension = 0;
    };
    // Plain, so that arrays of it can stay uninitialised; {} zeroes it.
    struct SubMeshRange
    {
        uint32_t firstByte;
        uint32_t indexCount;
        uint32_t firstVertex;
        uint32_t vertexCount;
    };

    Channel channels[kChannelCount];
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    const SubMeshRange* subMeshes = nullptr;
    uint32_t subMeshCount = 0;
    AABB bounds = {};

protected:
    MeshDataView() = default;
};

class MeshServices
{
public:
    virtual ~MeshServices() = default;

    // ---- Meshes -------------------------------------------------------------------

    // Storage under the label and a default mesh in it, not yet registered: the
    // caller gives it its instance identifier and defaults. Null when none can
    // be made.
    virtual Object* ConstructMesh(MemoryLabel /*label*/, ObjectCreationMode /*mode*/) { return nullptr; }
    // Clears vertices, indices and submeshes.
    virtual void MeshClear(Object& /*mesh*/, bool /*keepVertexLayout*/) {}
    virtual bool MeshGetIsReadable(Object& /*mesh*/) { return false; }
    virtual int32_t MeshGetSubMeshCount(Object& /*mesh*/) { return 0; }
    virtual void MeshRecalculateBounds(Object& /*mesh*/) {}

    // Sets channel 0 to 7 from count elements at data (null for none) through
    // the mesh's channel setters, with their own size messages; another
    // channel is ignored. Elements are as ChannelElementSize gives them.
    virtual void MeshSetChannel(Object& /*mesh*/, int32_t /*channel*/, int32_t /*format*/, int32_t /*dimension*/, const void* /*data*/,
                                int32_t /*count*/)
    {
    }
    // A new managed array of ChannelElementClass with one element per vertex;
    // null for an unsupported dimension.
    virtual ScriptingArrayPtr MeshGetChannel(Object& /*mesh*/, int32_t /*channel*/, int32_t /*format*/, int32_t /*dimension*/)
    {
        return nullptr;
    }
    virtual MeshVertexLayout MeshGetVertexLayout(Object& /*mesh*/) { return MeshVertexLayout(); }
    // A view of the mesh's shared data with one reference for the caller; null
    // without one.
    virtual MeshDataView* MeshAcquireDataView(Object& /*mesh*/) { return nullptr; }
    // The mesh's name, for messages.
    virtual const char* MeshGetName(Object& /*mesh*/) { return ""; }

    // Copies the submesh's indices into out; a submesh out of range logs
    // "Failed getting indices. Submesh index is out of bounds." and copies none.
    virtual void MeshGetIndices(Object& /*mesh*/, dynamic_array<uint32_t>& /*out*/, int32_t /*submesh*/) {}
    // Sets count indices of the submesh with the topology (0 triangles); for
    // submesh -1 the submesh count first becomes 1 and submesh 0 is set.
    virtual void MeshSetIndices(Object& /*mesh*/, int32_t /*submesh*/, int32_t /*topology*/, const uint32_t* /*indices*/, int32_t /*count*/,
                                bool /*calculateBounds*/)
    {
    }

    // The element of a channel as scripts exchange it: channel 2 in format 2 is
    // a 32-bit colour whatever the dimension, channel 2 in another format a
    // colour of four floats, any other channel a vector of dimension floats
    // (2 to 4; other dimensions have no class and no size).
    static ScriptingClassPtr ChannelElementClass(int32_t channel, int32_t format, int32_t dimension);
    static uint32_t ChannelElementSize(int32_t channel, int32_t format, int32_t dimension);

    // ---- Sprites and sprite renderers --------------------------------------------

    virtual SpriteRenderDataInfo SpriteGetRenderData(Object& /*sprite*/) { return SpriteRenderDataInfo(); }
    virtual bool SpriteGetPacked(Object& /*sprite*/) { return false; }
    virtual SpriteVector4 GetSpriteInnerUV(Object& /*sprite*/) { return SpriteVector4(); }
    virtual SpriteVector4 GetSpriteOuterUV(Object& /*sprite*/) { return SpriteVector4(); }
    virtual SpriteVector4 GetSpritePadding(Object& /*sprite*/) { return SpriteVector4(); }
    // Stored fields: the rectangle in the texture (pixels), the pixels per unit
    // and the border (left, bottom, right, top).
    virtual Rectf SpriteGetRect(Object& /*sprite*/) { return Rectf(); }
    virtual float SpriteGetPixelsPerUnit(Object& /*sprite*/) { return 0.0f; }
    virtual SpriteVector4 SpriteGetBorder(Object& /*sprite*/) { return SpriteVector4(); }
    // A renderer comes as Object here and below: the page answers for any
    // object a script holds, one of another kind with the defaults.
    virtual ColorRGBAf SpriteRendererGetColor(Object& /*renderer*/) { return ColorRGBAf(); }
    // Writes the field; nobody is told.
    virtual void SpriteRendererSetColor(Object& /*renderer*/, const ColorRGBAf& /*color*/) {}
    // The physics outline of the sprite of the game object's sprite renderer
    // (alpha tolerance 200, holes found, no extrusion, detail 0.25), in sprite
    // units about its pivot, into paths (cleared first); false without such a
    // renderer and sprite.
    virtual bool SpriteRendererGetPhysicsOutline(Object& /*gameObject*/, dynamic_array<dynamic_array<Vector2f>>& /*paths*/)
    {
        return false;
    }

    // ---- Renderers ----------------------------------------------------------------

    virtual int32_t RendererGetSortingLayerID(Object& /*renderer*/) { return 0; }
    virtual int16_t RendererGetSortingOrder(Object& /*renderer*/) { return 0; }
    // The world bounds of the game object's renderer; false without a renderer
    // or bounds.
    virtual bool RendererGetWorldBounds(Object& /*gameObject*/, AABB& /*bounds*/) { return false; }

    // ---- Mesh renderers that show generated meshes (the 3D text) ----

    // The game object's MeshRenderer; null without one.
    virtual Object* FindMeshRenderer(Object& /*gameObject*/) { return nullptr; }
    // Stores the mesh reference and updates the renderer.
    virtual void MeshRendererSetSharedMesh(Object& /*renderer*/, InstanceID /*mesh*/) {}
    virtual int32_t RendererGetMaterialCount(Object& /*renderer*/) { return 0; }
    virtual InstanceID RendererGetMaterial(Object& /*renderer*/, int32_t /*index*/) { return 0; }
    // Sets an existing slot; another index changes nothing.
    virtual void RendererSetMaterial(Object& /*renderer*/, int32_t /*index*/, InstanceID /*material*/) {}

    // ---- Frame loop and start-up ----

    virtual void UpdateMeshes() {}
    virtual void InitializeStaticVertexFormats() {}
};

// The installed MeshServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
MeshServices& GetMeshServices();
void SetMeshServices(MeshServices* services);
bool IsDefaultMeshServices();
