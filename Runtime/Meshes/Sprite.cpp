/*
 * Keeps a sprite's counted mesh arrays, derives their texture coordinates, and works out its
 * bounds and texture rectangles. Loading checks the mesh, then AwakeAfterLoad derives the
 * coordinates if the render data is dirty; a texture reload sets that flag again through a hook
 * installed by InitializeClass. Code that changes the arrays calls UnshareRenderData first,
 * because render jobs may still hold them. Renderers hang on a circular list whose head lies in
 * the sprite, and CleanupBeforeDestroy must empty it before the destructor runs.
 */
#include "Runtime/Meshes/Sprite.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
void LogSpriteError(const Sprite& sprite, const char* what)
{
    LogMessage(Format("Sprite '%s': %s", sprite.GetName(), what).c_str(), 0, __FILE__, __LINE__, kLogModeError, sprite.GetInstanceID());
}

// The caller holds the record's first reference and gives it up with Release, not with delete.
SharedSpriteRenderData* NewSharedSpriteRenderData()
{
    return new SharedSpriteRenderData();
}
} // namespace

// ---- Shared data ----

SharedSpriteRenderData::SharedSpriteRenderData() : vertices(MemLabel::DynamicArray), indices(MemLabel::DynamicArray)
{
}

SharedSpriteRenderData::~SharedSpriteRenderData() = default;

void* SharedSpriteRenderData::operator new(size_t size)
{
    // The label must stay the same as in operator delete, which returns the block under it.
    return KORVA_MALLOC_ALIGNED(MemLabel::Sprites, size, 16);
}

void SharedSpriteRenderData::operator delete(void* pointer)
{
    KORVA_FREE(MemLabel::Sprites, pointer);
}

// ---- Render data ----

SpriteRenderData::SpriteRenderData()
    : shared(NewSharedSpriteRenderData()), textureRect(), textureRectOffset(0.0f, 0.0f), settingsRaw(0),
      uvTransform(1.0f, 0.0f, 1.0f, 0.0f), dirty(true)
{
}

SpriteRenderData::~SpriteRenderData()
{
    ReleaseShared();
}

// Creates the record on demand, so it also works after ReleaseShared. It does not unshare: a
// caller that means to write goes through UnshareRenderData first.
SharedSpriteRenderData& SpriteRenderData::GetShared()
{
    if (shared == nullptr)
        shared = NewSharedSpriteRenderData();
    return *shared;
}

void SpriteRenderData::ReleaseShared()
{
    if (shared != nullptr)
        shared->Release();
    // Clearing the pointer makes a second call harmless. That happens on each destruction, as
    // ~Sprite releases the record and the destructor of m_RD calls this again.
    shared = nullptr;
}

void SpriteRenderData::RefreshUVs(const Sprite& owner, bool force, const Vector2f& pivot, const Rectf& rect)
{
    if (!dirty && !force)
        return;
    // Looks the texture up by instance ID. Without a live one the dirty flag stays set, so a later
    // call tries again.
    Texture2D* tex = PPtr<Texture2D>(texture.instanceID);
    if (tex == nullptr)
        return;
    const int32_t width = tex->GetGPUWidth();
    const int32_t height = tex->GetGPUHeight();
    // A texture without a device size would give non-finite coordinates.
    if (width <= 0 || height <= 0)
    {
        LogSpriteError(owner, "its texture has no device size; texture coordinates are left as they are");
        return;
    }
    // Jobs may be drawing from these arrays. With a count of 2 the sprite moves to a copy of its
    // own, and the job keeps the old coordinates until it lets go.
    Sprite::UnshareRenderData(*this);
    CalculateUVs(GetShared().vertices, static_cast<float>(width), static_cast<float>(height), pivot, rect, uvTransform, textureRect,
                 textureRectOffset, GetRotation());
    dirty = false;
}

void SpriteRenderData::CalculateUVs(dynamic_array<SpriteVertex>& vertices, float width, float height, const Vector2f& pivot,
                                    const Rectf& rect, const Vector4f& uvT, const Rectf& textureRect, const Vector2f& textureRectOffset,
                                    uint32_t rotation)
{
    // The stored rotation has four bits, so values from 5 to 15 can arrive; they leave the
    // vertices untouched.
    if (rotation > kRotationRotate90)
        return;
    // Finds the pixel edges of the trimmed image, which the flips mirror within. uvT.y is the
    // pixel at position 0, the pivot; stepping back by the pivot's share of the width reaches the
    // rect's edge, and the offset skips the trimmed margin. With offset 4, uvT.y 132, width 64 and
    // pivot 0.5, left is 4 + 132 - 32 = 104; a textureRect 50 wide puts right at 154.
    const float left = textureRectOffset.x + uvT.y - rect.width * pivot.x;
    const float right = left + textureRect.width;
    const float bottom = textureRectOffset.y + uvT.w - rect.height * pivot.y;
    const float top = bottom + textureRect.height;
    for (SpriteVertex& vertex : vertices)
    {
        // Position to pixel, then to a fraction of the texture: position 0.1 with scale 100 and
        // origin 132 is pixel 142, and in a texture 256 wide 142 / 256 is about 0.555.
        const float su = (vertex.pos.x * uvT.x + uvT.y) / width;
        const float sv = (vertex.pos.y * uvT.z + uvT.w) / height;
        switch (rotation)
        {
        case kRotationNone:
            vertex.uv = Vector2f(su, sv);
            break;
        case kRotationFlipHorizontal:
            // Mirrors between the two edges: with 104 and 154, pixel 142 becomes 104 + 154 - 142 =
            // 116, as far from the right edge as 142 was from the left.
            vertex.uv = Vector2f(left / width + (right / width - su), sv);
            break;
        case kRotationFlipVertical:
            vertex.uv = Vector2f(su, bottom / height + (top / height - sv));
            break;
        case kRotationRotate180:
            vertex.uv = Vector2f(left / width + (right / width - su), bottom / height + (top / height - sv));
            break;
        // Only kRotationRotate90 gets here, since larger values returned above. The position's
        // axes change places: y drives u and x drives v.
        default:
            vertex.uv = Vector2f((vertex.pos.y * uvT.x + uvT.y) / width, (vertex.pos.x * uvT.z + uvT.w) / height);
            break;
        }
    }
}

// ---- Renderer list ----

void SpriteRendererListNode::Unlink()
{
    if (!IsLinked())
        return;
    // A linked node has two neighbours, the head standing in at either end, so first and last need
    // no case of their own. The cleared pointers make a repeated call do nothing.
    prev->next = next;
    next->prev = prev;
    prev = nullptr;
    next = nullptr;
}

// ---- Sprite ----

Sprite::Sprite(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Rect(), m_Offset(0.0f, 0.0f), m_Border(0.0f, 0.0f, 0.0f, 0.0f), m_Pivot(0.0f, 0.0f),
      m_PixelsToUnits(100.0f), m_Extrude(0), m_IsPolygon(false)
{
    // An empty list is a head that points at itself, which spares AddRenderer and Unlink any null
    // checks on neighbours.
    m_Renderers.prev = &m_Renderers;
    m_Renderers.next = &m_Renderers;
}

Sprite::~Sprite()
{
    // The renderers were told in CleanupBeforeDestroy; their nodes are theirs.
    m_Renderers.prev = &m_Renderers;
    m_Renderers.next = &m_Renderers;
    m_RD.ReleaseShared();
}

void Sprite::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<Sprite>::Get());
    // Reloaded textures may have another device size.
    TextureReloadHooks hooks = GetTextureReloadHooks();
    // The hook table is copied, changed in this one entry and set back, so the other hooks stay as
    // they were.
    hooks.markAllSpriteRenderDataDirty = &Sprite::MarkAllRenderDataDirty;
    SetTextureReloadHooks(hooks);
}

void Sprite::CleanupClass()
{
    TextureReloadHooks hooks = GetTextureReloadHooks();
    hooks.markAllSpriteRenderDataDirty = nullptr;
    SetTextureReloadHooks(hooks);
    UnregisterObjectTransferFunctions(kClassID);
}

void Sprite::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Super::AwakeAfterLoad(mode);
    // New render data starts dirty, so the first awake derives the coordinates. It needs the pivot
    // and rect, which are in place once the transfer is done.
    m_RD.RefreshUVs(*this, false, m_Pivot, m_Rect);
}

void Sprite::AddRenderer(SpriteRendererListNode& node)
{
    // A node sits in one list at a time. Leaving the old one first lets a renderer switch sprites,
    // or be added twice, without breaking either list.
    node.Unlink();
    node.prev = m_Renderers.prev;
    node.next = &m_Renderers;
    // The old tail must be linked before the head's prev is overwritten on the next line. In an
    // empty list the tail is the head itself, so this sets its next.
    m_Renderers.prev->next = &node;
    m_Renderers.prev = &node;
}

void Sprite::UnshareRenderData(SpriteRenderData& data)
{
    SharedSpriteRenderData* old = data.shared;
    // A count of 1 means the sprite is the only holder and may write in place; with no record
    // there is nothing to copy.
    if (old == nullptr || old->GetRefCount() == 1)
        return;
    SharedSpriteRenderData* copy = NewSharedSpriteRenderData();
    // The label is set before assign, so that the copy's storage is allocated under it.
    copy->vertices.set_memory_label(old->vertices.get_memory_label());
    copy->vertices.assign(old->vertices.begin(), old->vertices.end());
    copy->indices.set_memory_label(old->indices.get_memory_label());
    copy->indices.assign(old->indices.begin(), old->indices.end());
    data.shared = copy;
    // Released last: the sprite's reference keeps the old arrays alive during the copy, even if a
    // job drops its own meanwhile.
    old->Release();
}

AABB Sprite::GetBounds(const Vector2f& offset, bool flipX, bool flipY) const
{
    const float ppu = m_PixelsToUnits;
    // The finite test is needed besides the comparison, because NaN <= 0 is false and would pass.
    if (!std::isfinite(ppu) || ppu <= 0.0f)
    {
        // Culling cannot take non-finite bounds.
        LogSpriteError(*this, "its pixels per unit is not a positive number; its bounds are empty");
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    }
    // A rect 200 wide at 100 pixels per unit with m_Offset.x 20 and no extra offset runs from -1.2
    // to 0.8.
    float left = -(m_Rect.width / ppu) * 0.5f - m_Offset.x / ppu + offset.x;
    float right = (m_Rect.width / ppu) * 0.5f - m_Offset.x / ppu + offset.x;
    float bottom = -(m_Rect.height / ppu) * 0.5f - m_Offset.y / ppu + offset.y;
    float top = (m_Rect.height / ppu) * 0.5f - m_Offset.y / ppu + offset.y;
    if (flipX)
    {
        // Mirrors about x = 0, the added offset included: -1.2 to 0.8 becomes -0.8 to 1.2. The old
        // left is saved because the next line overwrites it.
        const float oldLeft = left;
        left = -right;
        right = -oldLeft;
    }
    if (flipY)
    {
        const float oldBottom = bottom;
        bottom = -top;
        top = -oldBottom;
    }
    // A rect of negative width would put left beyond right; sorting the edges keeps the extents
    // from going negative.
    const float minX = std::min(left, right);
    const float maxX = std::max(left, right);
    const float minY = std::min(bottom, top);
    const float maxY = std::max(bottom, top);
    return AABB(Vector3f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f), Vector3f((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0.1f));
}

void Sprite::MarkAllRenderDataDirty()
{
    dynamic_array<Object*> sprites(MemLabel::TempAlloc);
    Object::FindObjectsOfType(GetClassRecordStatic(), sprites, false);
    // Only sets the flag; the coordinates are derived by the next RefreshUVs on each sprite.
    for (Object* object : sprites)
        static_cast<Sprite*>(object)->m_RD.dirty = true;
}

void Sprite::ValidateLoadedMesh()
{
    SharedSpriteRenderData& data = m_RD.GetShared();
    const size_t vertexCount = data.vertices.size();
    const char* refusal = nullptr;
    // The chain stops at the first failure, so one message at most is logged. With 4 vertices,
    // index 3 passes and index 4 is refused; a mesh with neither vertices nor indices passes.
    if (vertexCount > kMaxVertexCount)
        refusal = "its mesh has more than 65535 vertices; it keeps no mesh";
    else if (data.indices.size() % 3 != 0)
        refusal = "its index count is not a multiple of 3; it keeps no mesh";
    else if (std::any_of(data.indices.begin(), data.indices.end(), [&](uint16_t index) { return index >= vertexCount; }))
        refusal = "an index reaches past its vertices; it keeps no mesh";
    if (refusal == nullptr)
        return;
    LogSpriteError(*this, refusal);
    UnshareRenderData(m_RD);
    // The record is fetched anew, because unsharing may have replaced and released the one data
    // refers to.
    m_RD.GetShared().vertices.clear();
    m_RD.GetShared().indices.clear();
}

void Sprite::CleanupBeforeDestroy()
{
    SpriteRendererListNode* node = m_Renderers.next;
    while (node != &m_Renderers)
    {
        // The next node is read first, since the callback gets the owner and this node's links are
        // cleared below.
        SpriteRendererListNode* next = node->next;
        if (node->clearCachedSprite != nullptr)
            node->clearCachedSprite(node->owner);
        // With its links cleared, the renderer's later Unlink does nothing instead of writing into
        // a destroyed sprite.
        node->prev = nullptr;
        node->next = nullptr;
        node = next;
    }
    m_Renderers.prev = &m_Renderers;
    m_Renderers.next = &m_Renderers;
    Super::CleanupBeforeDestroy();
}

// ---- UV rectangles ----

Vector4f GetSpritePadding(const Sprite& sprite)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    const Rectf& rect = sprite.GetRect();
    // With a rect 64 wide, offset 4 and a textureRect 50 wide, the left padding is 4 and the right
    // is 64 - 54 = 10.
    return Vector4f(rd.textureRectOffset.x, rd.textureRectOffset.y, rect.width - (rd.textureRectOffset.x + rd.textureRect.width),
                    rect.height - (rd.textureRectOffset.y + rd.textureRect.height));
}

Vector4f GetSpriteOuterUV(const Sprite& sprite)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    Texture2D* texture = PPtr<Texture2D>(rd.texture.instanceID);
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Vector2f texel = texture->GetTexelSize();
    const Rectf& r = rd.textureRect;
    // Texel size turns pixels into texture coordinates: at 1/256 per pixel, an edge at pixel 104
    // lies at 0.40625.
    return Vector4f(texel.x * r.x, texel.y * r.y, texel.x * (r.x + r.width), texel.y * (r.y + r.height));
}

Vector4f GetSpriteInnerUV(const Sprite& sprite)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    Texture2D* texture = PPtr<Texture2D>(rd.texture.instanceID);
    if (texture == nullptr)
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Vector2f texel = texture->GetTexelSize();
    const Vector4f padding = GetSpritePadding(sprite);
    const Vector4f& border = sprite.GetBorder();
    const Rectf& r = rd.textureRect;
    // Borders are measured from the full rect, but textureRect has already lost the padding, so
    // only the difference is cut. A left border of 12 with padding 4 moves the edge 8 pixels in,
    // from 104 to 112.
    return Vector4f(texel.x * (r.x + border.x - padding.x), texel.y * (r.y + border.y - padding.y),
                    texel.x * (r.x + r.width - (border.z - padding.z)), texel.y * (r.y + r.height - (border.w - padding.w)));
}
