/*
 * Turns scene renderers that show a sprite into render nodes and keeps the state those nodes are
 * built from. A sprite id is resolved to a cached pointer, the renderer's list node is linked into
 * that sprite so the pointer can be cleared from there, and the sprite's textures go into the
 * renderer's property sheet. Changes mark transform and bounds dirty; the main-thread prepare
 * recomputes them, while the job prepare defers such renderers. A finished node holds a mesh
 * pointer, copies of tint and flips, and the callbacks that draw and release it. Animation enters
 * through SetSprite.
 */
#include "Runtime/Renderers/SpriteRenderer.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Renderers/PendingReferences.h"
#include "Runtime/Renderers/SpriteNodeDraws.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

KORVA_IMPLEMENT_OBJECT_CLASS(SpriteRenderer)

namespace
{
// Owned here: made by InitializeClass when there is an animation interface, deleted by
// CleanupClass, null otherwise.
SpriteRendererAnimationBinding* s_SpriteBinding = nullptr;

Sprite* ResolveSprite(InstanceID id)
{
    // Id 0 means no sprite and is answered without a lookup; other ids may still resolve to null,
    // so callers check the result.
    return id != 0 ? static_cast<Sprite*>(PPtr<Sprite>(id)) : nullptr;
}

void ClearSpriteRendererCache(void* owner)
{
    static_cast<SpriteRenderer*>(owner)->ClearCachedSprite();
}

uint32_t SpriteWorldScaleKind(const Transform& transform)
{
    const TransformAccess access = transform.GetHierarchyAccess();
    // A transform outside a hierarchy reports kind 0.
    return access.hierarchy != nullptr ? access.hierarchy->GetWorldScaleKind(access.index) : 0u;
}
} // namespace

SpriteRenderer::SpriteRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kSpriteRendererType), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_FlipX(false), m_FlipY(false), m_CachedSprite(nullptr)
{
    // Owner and callback are set before the node can be linked, because the callback gets nothing
    // but the owner pointer to find its renderer.
    m_ListNode.owner = this;
    m_ListNode.clearCachedSprite = &ClearSpriteRendererCache;
    // Shadow casting starts off, and Prepare leaves renderers that don't cast out of a
    // casters-only fill.
    SetCastShadows(0);
    SetReceiveShadows(false);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
}

SpriteRenderer::~SpriteRenderer()
{
    // CleanupBeforeDestroy unlinks too; doing it here as well keeps a sprite's list from pointing
    // into freed memory when that step didn't run.
    m_ListNode.Unlink();
    ReleaseSharedData();
}

void SpriteRenderer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<SpriteRenderer>::Get());
    if (IAnimation* animation = GetIAnimation())
    {
        s_SpriteBinding = KORVA_NEW(SpriteRendererAnimationBinding, MemLabel::Animation);
        animation->RegisterCustomBinding(kClassID, kSpriteRendererBinding, s_SpriteBinding);
    }
    // The first callback may update renderers in place, the second runs in jobs and defers those
    // that need it.
    RegisterRenderNodeTypeCallbacks(kRendererSprite, &SpriteRenderer::PrepareRenderNodes, &SpriteRenderer::PrepareRenderNodesJob);
}

void SpriteRenderer::CleanupClass()
{
    // Undoes InitializeClass in reverse order, so no nodes are prepared through this class once
    // its other registrations go.
    RegisterRenderNodeTypeCallbacks(kRendererSprite, nullptr, nullptr);
    if (s_SpriteBinding != nullptr)
        KORVA_DELETE(s_SpriteBinding, MemLabel::Animation);
    s_SpriteBinding = nullptr;
    UnregisterObjectTransferFunctions(kClassID);
}

void SpriteRenderer::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeAfterLoad(mode);
    SetBoundsDirty();
    UpdateSpriteProperties();
    UpdateCachedSprite();
}

void SpriteRenderer::CleanupBeforeDestroy()
{
    // The node leaves the sprite's list before the pointer is dropped, so the sprite can't call
    // back into a renderer that is being torn down.
    m_ListNode.Unlink();
    m_CachedSprite = nullptr;
    Renderer::CleanupBeforeDestroy();
}

void SpriteRenderer::ResetAndNotify()
{
    // One slot, since FillRenderNode refuses two or more. Without graphics settings the slot holds
    // id 0.
    SetMaterialCount(1);
    const GraphicsSettings* settings = GetGraphicsSettings();
    SetMaterialPPtr(0, settings != nullptr ? settings->GetSpritesDefaultMaterial(0) : 0);
}

void SpriteRenderer::SetSprite(InstanceID sprite)
{
    // An equal id costs just this compare, which matters when an animation writes the same sprite
    // repeatedly.
    if (sprite == m_Sprite.instanceID)
        return;
    // Stored first: both updates below resolve the sprite from this id, not from the parameter.
    m_Sprite.instanceID = sprite;
    SetBoundsDirty();
    UpdateSpriteProperties();
    UpdateCachedSprite();
}

void SpriteRenderer::UpdateCachedSprite()
{
    Sprite* sprite = ResolveSprite(m_Sprite.instanceID);
    // Compares resolved objects, not ids, so a sprite that resolves differently under the same id
    // is picked up. When unchanged, the list node stays linked where it is.
    if (sprite == m_CachedSprite)
        return;
    m_CachedSprite = sprite;
    m_TransformDirty = true;
    SetBoundsDirty();
    // The renderer has a single list node, so it must leave the old sprite's list before it joins
    // the new one.
    m_ListNode.Unlink();
    if (sprite != nullptr)
        sprite->AddRenderer(m_ListNode);
}

void SetSpriteTextureProperties(ShaderPropertySheet& sheet, const SpriteRenderData& data)
{
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    FastPropertyName texelSize;
    texelSize.Init("_MainTex_TexelSize");
    sheet.ReserveProperties(4);
    const Texture2D* texture = PPtr<Texture2D>(data.texture.instanceID);
    // An unresolved texture is written as ID 0, so the sheet doesn't keep the previous sprite's
    // texture.
    sheet.SetTextureWithID(mainTex.index, texture != nullptr ? static_cast<int32_t>(texture->GetTextureID()) : 0, 2, 0);
    ShaderVector4f size = {0.0f, 0.0f, 0.0f, 0.0f};
    if (texture != nullptr)
    {
        const Vector2f texel = texture->GetTexelSize();
        // The texel size goes in x and y, the data width and height in z and w: a 256 by 128
        // texture puts 256 and 128 there. Without a texture all four are zero.
        size = {texel.x, texel.y, static_cast<float>(texture->GetDataWidth()), static_cast<float>(texture->GetDataHeight())};
    }
    sheet.SetVector(texelSize.index, size, 0);
    if (data.alphaTexture.instanceID != 0)
    {
        FastPropertyName alphaTex;
        alphaTex.Init("_AlphaTex");
        const Texture2D* alpha = PPtr<Texture2D>(data.alphaTexture.instanceID);
        sheet.SetTextureWithID(alphaTex.index, alpha != nullptr ? static_cast<int32_t>(alpha->GetTextureID()) : 0, 2, 0);
    }
}

void SpriteRenderer::UpdateSpriteProperties()
{
    Sprite* sprite = ResolveSprite(m_Sprite.instanceID);
    if (sprite == nullptr)
        return;
    ShaderPropertySheet& sheet = GetUniquePropertySheet();
    SetSpriteTextureProperties(sheet, sprite->GetRenderData());
    // Hashed after the last write, because nodes take the sheet's hashes along with its texture.
    sheet.ComputeHash();
    // Tests the resolved texture, not its id: an id that doesn't resolve turns the keyword off,
    // although the sheet then has an _AlphaTex entry with ID 0.
    const bool hasAlpha = static_cast<Texture2D*>(PPtr<Texture2D>(sprite->GetRenderData().alphaTexture.instanceID)) != nullptr;
    // On the material itself: renderers sharing it see the last update.
    for (int32_t i = 0; i < GetMaterialCount(); ++i)
    {
        Material* material = PPtr<Material>(GetMaterial(i));
        if (material == nullptr)
            continue;
        if (hasAlpha)
            material->EnableKeyword("ETC1_EXTERNAL_ALPHA");
        else
            material->DisableKeyword("ETC1_EXTERNAL_ALPHA");
    }
}

// Brings matrix, scale type and bounds up to date. The dirty flags are read but not cleared;
// Prepare clears them after the call.
void SpriteRenderer::UpdateTransformInfo()
{
    const Transform* transform = GetTransformForRendering();
    if (m_TransformDirty)
    {
        if (transform != nullptr)
        {
            // The low three bits of the scale kind are replaced and the higher ones kept: a kind
            // of binary 1010 becomes 1000 combined with the non-uniform flag.
            m_WorldMatrix = transform->GetLocalToWorldMatrix();
            // Always non-uniformly scaled, never mirrored: flips are in the vertices.
            m_TransformType = static_cast<int32_t>((SpriteWorldScaleKind(*transform) & ~7u) | kTransformScaleNonUniform);
        }
        else
        {
            m_WorldMatrix.SetIdentity();
            m_TransformType = kTransformScaleNonUniform;
        }
    }
    // Local bounds come before world bounds, which are derived from them. After a mere move the
    // local box is reused and just transformed again.
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABBSlow(m_LocalBounds, m_WorldMatrix, m_WorldBounds);
}

void SpriteRenderer::UpdateLocalAABB()
{
    m_LocalBounds = GetSpriteBounds();
}

AABB SpriteRenderer::GetSpriteBounds() const
{
    // The flips are passed in because they are baked into the vertices and absent from the world
    // matrix, so the box has to account for them itself.
    if (Sprite* sprite = ResolveSprite(m_Sprite.instanceID))
        return sprite->GetBounds(Vector2f(0.0f, 0.0f), m_FlipX, m_FlipY);
    // Without a sprite the box is a point at the local origin, which the world matrix carries to
    // the renderer's position.
    return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
}

// Returns the mesh without taking a reference. Null stands for no sprite as well as for a mesh
// without vertices or indices, so such a renderer can still get a node, but one with no mesh.
SharedSpriteRenderData* SpriteRenderer::PeekSharedRenderData() const
{
    if (m_CachedSprite == nullptr)
        return nullptr;
    SharedSpriteRenderData& shared = m_CachedSprite->GetRenderData().GetShared();
    if (shared.vertices.empty() || shared.indices.empty())
        return nullptr;
    return &shared;
}

// As PeekSharedRenderData, but the caller owns one reference on a non-null result and has to hand
// it on or release it.
SharedSpriteRenderData* SpriteRenderer::AcquireSharedRenderData() const
{
    SharedSpriteRenderData* shared = PeekSharedRenderData();
    if (shared != nullptr)
        shared->AddRef();
    return shared;
}

// Takes over the caller's reference on the mesh and adds none itself. Tint and flips are copied,
// so later changes to the renderer don't reach a node already filled.
void SpriteRenderer::FillNodeData(RenderNode& node, SpriteNodeData& data, SharedSpriteRenderData* shared) const
{
    data.shared = shared;
    data.flipX = m_FlipX;
    data.flipY = m_FlipY;
    data.color = m_Color;
    node.perClassData = &data;
    node.singleDraw = &DrawSpriteRenderNode;
    node.customSingleDraw = nullptr;
    node.batchDraw = &DrawSpriteRenderNodesBatched;
    node.cleanup = &ReleaseSpriteRenderNode;
}

uint32_t SpriteRenderer::FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request)
{
    if (GetMaterialCount() >= 2)
    {
        const GameObject* gameObject = GetOwnerGameObject();
        LogMessage(Format("%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the SpriteRenderer's "
                          "material list.",
                          gameObject != nullptr ? gameObject->GetName() : "")
                       .c_str(),
                   0, __FILE__, __LINE__, kLogModeWarning, GetInstanceID());
        // The value -1 tells the caller that no node was made; the failures below use it too.
        return uint32_t(-1);
    }
    if (m_CachedSprite == nullptr)
        return uint32_t(-1);
    const uint32_t index = BaseRenderer::FillRenderNode(nodes, request);
    if (index == uint32_t(-1))
        return index;
    RenderNode& node = nodes[index];
    void* record = AllocateRenderNodeData(*request.chunk, sizeof(SpriteNodeData));
    if (record == nullptr)
    {
        // The base class has already filled this node, so what it holds is given back before the
        // node is abandoned.
        DropNodeHoldings(node);
        return uint32_t(-1);
    }
    // The mesh reference is taken after the allocation succeeded, which leaves the failure path
    // above no mesh to release.
    FillNodeData(node, *new (record) SpriteNodeData(), AcquireSharedRenderData());
    return index;
}

namespace
{
// A node reads its renderer, then what the renderer points at: its game
// object (the layer) and its own property sheet (the sprite's texture, whose
// reference and hashes the node takes), objects spread over the heap. The
// renderer some nodes ahead is fetched, and what a fetched one points at.
void PrefetchSpriteRenderers(const RenderNodeFillContext& context)
{
    // At position 10 the renderer at 18 is fetched, along with what the one at 14 points at. That
    // one was itself fetched four steps earlier, so reading its pointers should not stall.
    constexpr uint32_t kRenderersAhead = 8;
    constexpr uint32_t kTargetsAhead = 4;
    // Keeps the index inside the range: with end 20, position 11 still fetches 19, and position 12
    // fetches nothing.
    if (context.position + kRenderersAhead < context.end)
    {
        const auto* ahead =
            reinterpret_cast<const char*>(context.list.nodes[context.visibleIndices[context.position + kRenderersAhead]].renderer);
        for (size_t offset = 0; offset < sizeof(BaseRenderer); offset += 64)
            __builtin_prefetch(ahead + offset);
    }
    if (context.position + kTargetsAhead < context.end)
    {
        const BaseRenderer* ahead = context.list.nodes[context.visibleIndices[context.position + kTargetsAhead]].renderer;
        // The range may go on with renderers of other types, so the type is checked before the
        // cast.
        if (ahead->GetRendererType() == kRendererSprite)
        {
            const auto* renderer = static_cast<const Renderer*>(ahead);
            __builtin_prefetch(renderer);
            if (const auto* sheet = reinterpret_cast<const char*>(renderer->GetPropertySheet()))
            {
                __builtin_prefetch(sheet);
                __builtin_prefetch(sheet + 128);
            }
            if (const auto* owner = reinterpret_cast<const char*>(renderer->GetGameObjectPtr()))
            {
                __builtin_prefetch(owner);
                __builtin_prefetch(owner + 64);
            }
        }
    }
}
} // namespace

// Fills nodes from context.position up to the first renderer of another type, or to the end. The
// position counts scene nodes consumed and outputIndex nodes produced: with four sprites of which
// the second has no sprite set, the position advances by four and the output by three.
template <bool kMainThread> void SpriteRenderer::Prepare(RenderNodeFillContext& context)
{
    // Collects mesh references over the whole call, in place of the AddRef per node that
    // FillRenderNode makes.
    PendingReferences<SharedSpriteRenderData> references;
    const bool castersOnly = (GetRenderNodeFillFlags(context) & kRenderNodeShadowCastersOnly) != 0;
    while (context.position < context.end)
    {
        PrefetchSpriteRenderers(context);
        const SceneNode& sceneNode = context.list.nodes[context.visibleIndices[context.position]];
        BaseRenderer* base = sceneNode.renderer;
        // The position stays on the foreign renderer, so the caller can carry on from there.
        if (base->GetRendererType() != kRendererSprite)
            return;
        auto& renderer = static_cast<SpriteRenderer&>(*static_cast<Renderer*>(base));
        Sprite* sprite = renderer.m_CachedSprite;
        if (sprite == nullptr || (castersOnly && !renderer.CastsShadows()))
        {
            ++context.position;
            continue;
        }
        if constexpr (kMainThread)
        {
            if (renderer.m_TransformDirty || renderer.m_BoundsDirty)
            {
                renderer.UpdateTransformInfo();
                // Cleared after the update, which needs both flags to know what to recompute.
                renderer.m_TransformDirty = false;
                renderer.m_BoundsDirty = false;
            }
        }
        else
        {
            // A job doesn't update shared objects, so anything dirty is left to be handled later.
            // The sprite's render data is tested too, before PeekSharedRenderData asks it for the
            // mesh.
            if (sprite->GetRenderData().IsDirty() || renderer.m_TransformDirty || renderer.m_BoundsDirty)
            {
                // This branch doesn't advance the position itself and relies on DeferNode for it;
                // otherwise the loop would meet the same renderer again.
                RenderNodeQueue::DeferNode(context);
                continue;
            }
        }
        // The slot is claimed only when outputIndex advances at the end, so a node given up
        // halfway is overwritten by the next one.
        RenderNode& node = context.nodes[context.outputIndex];
        BaseRenderer::FillRenderNodeBase(renderer, node, GetRenderNodeLODFade(context, sceneNode), sceneNode.layer);
        RenderNode::ResetLighting(node);
        // On failure the position is again left to the callee, unlike in the allocation failure
        // below, which advances it here.
        if (!FillPreparedNodeMaterials(renderer, context, node, kMainThread))
            continue;
        RenderNode::ClearClassData(node);
        void* record = AllocateRenderNodeData(*context.chunk, sizeof(SpriteNodeData));
        if (record == nullptr)
        {
            // The slot will be reused, so what the node took so far must be given back first.
            DropNodeHoldings(node);
            ++context.position;
            continue;
        }
        renderer.FillNodeData(node, *new (record) SpriteNodeData(), references.Take(renderer.PeekSharedRenderData()));
        node.callbackFlags = 1;
        ++context.outputIndex;
        ++context.position;
    }
}

void SpriteRenderer::PrepareRenderNodes(RenderNodeFillContext& context, void* /*typeData*/)
{
    Prepare<true>(context);
}

void SpriteRenderer::PrepareRenderNodesJob(RenderNodeFillContext& context, void* /*typeData*/)
{
    Prepare<false>(context);
}

// ---- Animation binding ----

void SpriteRendererAnimationBinding::SetPPtrValue(const AnimationBindingRecord& bound, int32_t instanceID) const
{
    // The class check guards the cast; a missing target or one of another class is ignored.
    if (bound.targetObject != nullptr && bound.targetObject->IsDerivedFrom(SpriteRenderer::GetClassRecordStatic()))
        static_cast<SpriteRenderer*>(bound.targetObject)->SetSprite(instanceID);
}

int32_t SpriteRendererAnimationBinding::GetPPtrValue(const AnimationBindingRecord& bound) const
{
    if (bound.targetObject != nullptr && bound.targetObject->IsDerivedFrom(SpriteRenderer::GetClassRecordStatic()))
        return static_cast<SpriteRenderer*>(bound.targetObject)->GetSprite();
    // Zero is also what a renderer without a sprite returns, so callers can't tell the two cases
    // apart.
    return 0;
}

int32_t SpriteRendererAnimationBinding::BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const
{
    // Null is tested before strcmp, which would read through it. The name must match exactly and
    // bit 0 of the flags must be set, or nothing is bound.
    if (attributeName == nullptr || std::strcmp(attributeName, "m_Sprite") != 0 || (flags & 0x1u) == 0)
        return 0;
    // With a single attribute the id is always 0, and the getter and setter above don't look at
    // it.
    out.attributeID = 0;
    return 1;
}
