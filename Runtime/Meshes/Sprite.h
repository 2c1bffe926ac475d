#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Meshes/SpriteOutline.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Tags/NamedObject.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

class Sprite;
class Texture2D;

namespace SpriteDetail
{
struct Texture2DName
{
    static constexpr const char* kTypeName = "PPtr<Texture2D>";
};
} // namespace SpriteDetail

// One vertex of a sprite's mesh: position in sprite units, then the texture
// coordinate derived at awake (20 bytes, what the sprite kernels read).
struct SpriteVertex
{
    Vector3f pos = Vector3f(0.0f, 0.0f, 0.0f);
    Vector2f uv = Vector2f(0.0f, 0.0f);

    static const char* GetTypeString() { return "SpriteVertex"; }
    // Version 2 stores the position only; a version 1 vertex also has "uv".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(SpriteVertex) == 20);

// A sprite's mesh arrays, counted so that render jobs keep drawing them while
// the main thread replaces them: a holder with count above 1 never writes.
class SharedSpriteRenderData : public ThreadSharedObject
{
public:
    SharedSpriteRenderData();
    ~SharedSpriteRenderData() override;

    // Allocated and freed under "Sprites", 16-byte aligned; Release frees it.
    static void* operator new(size_t size);
    static void operator delete(void* pointer);

    dynamic_array<SpriteVertex> vertices;
    // A triangle list of 16-bit indices into vertices.
    dynamic_array<uint16_t> indices;
};

// How a sprite lies in its (atlas) texture. settingsRaw bit 0 packed, bit 1
// rectangle packing, bits 2-5 the packing rotation, the rest carried.
struct SpriteRenderData
{
    enum Rotation : uint32_t
    {
        kRotationNone = 0,
        kRotationFlipHorizontal = 1,
        kRotationFlipVertical = 2,
        kRotationRotate180 = 3,
        kRotationRotate90 = 4,
    };

    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    StoredReference<SpriteDetail::Texture2DName> texture;
    StoredReference<SpriteDetail::Texture2DName> alphaTexture;
    SharedSpriteRenderData* shared;
    Rectf textureRect;
    Vector2f textureRectOffset;
    uint32_t settingsRaw;
    // pixel x = pos.x * x + y, pixel y = pos.y * z + w.
    Vector4f uvTransform;
    // Texture coordinates must be derived again; not stored.
    bool dirty;

    // The shared data, a new empty one when none is held.
    SharedSpriteRenderData& GetShared();
    void ReleaseShared();
    bool IsDirty() const { return dirty; }
    bool IsPacked() const { return (settingsRaw & 1u) != 0; }
    uint32_t GetRotation() const { return (settingsRaw >> 2) & 0xFu; }

    // Derives the texture coordinates when dirty (or forced) and the texture
    // is alive; a texture of device size 0 leaves them and the flag.
    void RefreshUVs(const Sprite& owner, bool force, const Vector2f& pivot, const Rectf& rect);
    // W and H are the texture's device size; rotations above 4 change nothing.
    static void CalculateUVs(dynamic_array<SpriteVertex>& vertices, float width, float height, const Vector2f& pivot, const Rectf& rect,
                             const Vector4f& uvTransform, const Rectf& textureRect, const Vector2f& textureRectOffset, uint32_t rotation);

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The doubly linked list of the sprite renderers showing a sprite; the
// renderer owns its node and the sprite its head.
struct SpriteRendererListNode
{
    SpriteRendererListNode* prev = nullptr;
    SpriteRendererListNode* next = nullptr;
    // The renderer, and what forgets its cached sprite when the sprite goes.
    void* owner = nullptr;
    void (*clearCachedSprite)(void* owner) = nullptr;

    bool IsLinked() const { return prev != nullptr; }
    // Takes the node out of whatever list holds it.
    void Unlink();
};

// A rectangle of a Texture2D with a ready triangle mesh in sprite-local
// units; texture coordinates are derived at awake from the positions, the
// texture's device size and uvTransform (packing flips and rotation
// included). Main thread; render jobs hold the shared mesh arrays.
class Sprite : public NamedObject
{
public:
    using Super = NamedObject;
    // Shared with the stand-in, as Texture2D's record is.
    static inline ClassRecord& s_ClassRecord = ObjectStandIns::Sprite::s_ClassRecord;
    static const ClassRecord& GetClassRecordStatic() { return s_ClassRecord; }
    const ClassRecord& GetClassRecord() const override { return s_ClassRecord; }

    static constexpr int32_t kClassID = ClassID::kSprite;
    static const char* GetTypeString() { return "Sprite"; }
    // Sprite meshes whose vertices 16-bit indices cannot all reach are refused.
    static constexpr uint32_t kMaxVertexCount = 65535;

    Sprite(MemoryLabel label, ObjectCreationMode mode);
    ~Sprite() override;

    // The transfers.
    static void InitializeClass();
    static void PostInitializeClass() {}
    static void CleanupClass();

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    // Every renderer showing the sprite forgets it.
    void CleanupBeforeDestroy() override;

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    bool GetPacked() const { return m_RD.IsPacked(); }
    // Copy-on-write: a shared record is replaced by the sprite's own copy.
    static void UnshareRenderData(SpriteRenderData& data);

    // Local bounds about the offset point, centred at -m_Offset / ppu, 0.2
    // deep; zero-size (with one error) for a pixels-per-unit that is not a
    // positive finite number.
    AABB GetBounds(const Vector2f& offset, bool flipX, bool flipY) const;
    // Every live sprite's render data marked dirty (after a texture reload).
    static void MarkAllRenderDataDirty();

    // Refuses, with one error, a mesh that a 16-bit index draw cannot read
    // within its vertices; the sprite then keeps no mesh.
    void ValidateLoadedMesh();

    const Rectf& GetRect() const { return m_Rect; }
    void SetRect(const Rectf& rect) { m_Rect = rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    void SetOffset(const Vector2f& offset) { m_Offset = offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    void SetBorder(const Vector4f& border) { m_Border = border; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetPivot(const Vector2f& pivot) { m_Pivot = pivot; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    void SetPixelsToUnits(float ppu) { m_PixelsToUnits = ppu; }
    uint32_t GetExtrude() const { return m_Extrude; }
    void SetExtrude(uint32_t extrude) { m_Extrude = extrude; }
    bool GetIsPolygon() const { return m_IsPolygon; }
    void SetIsPolygon(bool polygon) { m_IsPolygon = polygon; }

    // The outline for a 2D polygon collider, in sprite units about the pivot:
    // a polygon sprite's mesh boundary, else traced from its texture's alpha
    // (a negative extrusion takes m_Extrude).
    void GenerateOutline(int alphaTolerance, bool holeDetection, SpriteOutlinePaths& paths, int extrusion, float detail);

    // The renderers whose cached sprite this is.
    void AddRenderer(SpriteRendererListNode& node);
    bool HasRenderers() const { return m_Renderers.next != &m_Renderers; }

    // Stored form: the NamedObject part, "m_Rect" (version 2), "m_Offset",
    // "m_Border", "m_PixelsToUnits", "m_Pivot", "m_Extrude", "m_IsPolygon"
    // (aligned), "m_RD" (aligned).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    Vector2f m_Pivot;
    SpriteRenderData m_RD;
    float m_PixelsToUnits;
    uint32_t m_Extrude;
    bool m_IsPolygon;
    // The list head: next and prev point at itself when empty.
    SpriteRendererListNode m_Renderers;
};

// The left, bottom, right and top pixels of the rect that textureRect leaves out.
Vector4f GetSpritePadding(const Sprite& sprite);
// textureRect in texture coordinates; (0, 0, 1, 1) without a live texture.
Vector4f GetSpriteOuterUV(const Sprite& sprite);
// The outer rectangle shrunk by the border, corrected by the padding.
Vector4f GetSpriteInnerUV(const Sprite& sprite);

namespace SpriteDetail
{
// "Rectf" at node version 2, as the sprite stores its rectangles.
struct StoredRect
{
    Rectf& rect;
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(rect.x, "x");
        transfer.Transfer(rect.y, "y");
        transfer.Transfer(rect.width, "width");
        transfer.Transfer(rect.height, "height");
    }
};
constexpr uint32_t kHideInEditor = 0x200000;
} // namespace SpriteDetail

template <class TransferFunction> void SpriteVertex::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(pos, "pos", SpriteDetail::kHideInEditor);
    if constexpr (requires { transfer.IsVersion(1); })
    {
        if (transfer.IsVersion(1))
            transfer.Transfer(uv, "uv");
    }
}

template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    if constexpr (TransferFunction::kIsReading || TransferFunction::kIsWriting)
    {
        // A job may hold the arrays: read into, and write from, the sprite's own copy.
        Sprite::UnshareRenderData(*this);
        SharedSpriteRenderData& data = GetShared();
        transfer.Transfer(data.vertices, "vertices");
        transfer.Transfer(data.indices, "indices");
    }
    else
    {
        SharedSpriteRenderData& data = GetShared();
        transfer.Transfer(data.vertices, "vertices");
        transfer.Transfer(data.indices, "indices");
    }
    transfer.Align();
    SpriteDetail::StoredRect rect{textureRect};
    transfer.Transfer(rect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", SpriteDetail::kHideInEditor);
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform", SpriteDetail::kHideInEditor);
}

template <class TransferFunction> void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    SpriteDetail::StoredRect rect{m_Rect};
    transfer.Transfer(rect, "m_Rect");
    transfer.Transfer(m_Offset, "m_Offset", SpriteDetail::kHideInEditor);
    transfer.Transfer(m_Border, "m_Border", SpriteDetail::kHideInEditor);
    transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
    transfer.Transfer(m_Pivot, "m_Pivot", SpriteDetail::kHideInEditor);
    transfer.Transfer(m_Extrude, "m_Extrude");
    transfer.Transfer(m_IsPolygon, "m_IsPolygon");
    transfer.Align();
    transfer.Transfer(m_RD, "m_RD");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        ValidateLoadedMesh();
}
