#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Services/Animation.h"

class ShaderPropertySheet;
struct RenderNodeFillContext;

namespace RendererDetail
{
struct SpriteName
{
    static constexpr const char* kTypeName = "PPtr<Sprite>";
};
} // namespace RendererDetail

// What a sprite node carries to drawing: a counted reference to the sprite's
// mesh arrays (null for a sprite without vertices or indices), the two flips
// and the tint in sRGB.
struct SpriteNodeData
{
    SharedSpriteRenderData* shared;
    bool flipX;
    bool flipY;
    ColorRGBAf color;
};

// The binding kind of the sprite renderer's sprite curve.
constexpr int32_t kSpriteRendererBinding = 23;

// Draws one sprite at its game object's transform, tinted (scripts fade the
// game's pieces through the colour) and mirrored on x and y. It follows its
// sprite through the sprite's renderer list, pushes the sprite's textures
// into its own property sheet and prepares render nodes of renderer type 3
// in jobs, deferring to the main thread what needs the main thread. Main
// thread, but for the job preparation.
class SpriteRenderer : public Renderer
{
    KORVA_DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)

public:
    static constexpr int32_t kClassID = ClassID::kSpriteRenderer;
    static const char* GetTypeString() { return "SpriteRenderer"; }

    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    // The transfers, the animation binding (with an animation module) and the
    // preparation pair of renderer type 3; the clean-up undoes them.
    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;
    void ResetToDefaults() override {}
    // One material: the graphics settings' sprite default material.
    void ResetAndNotify() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    // -1 with a warning for two materials or more, -1 without a sprite; the
    // draw flags stay 0.
    uint32_t FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request) override;

    InstanceID GetSprite() const { return m_Sprite.instanceID; }
    // A change updates the bounds, the texture properties and the cached sprite.
    void SetSprite(InstanceID sprite);
    void UpdateCachedSprite();
    // Called by the sprite as it goes; the list node is the sprite's to unlink.
    void ClearCachedSprite() { m_CachedSprite = nullptr; }
    Sprite* GetCachedSprite() const { return m_CachedSprite; }
    void UpdateSpriteProperties();
    AABB GetSpriteBounds() const;
    // One more reference to the cached sprite's arrays, null without a sprite
    // or without vertices or indices.
    SharedSpriteRenderData* AcquireSharedRenderData() const;
    // The same arrays without taking the reference.
    SharedSpriteRenderData* PeekSharedRenderData() const;
    bool IsLinkedToSprite() const { return m_ListNode.IsLinked(); }
    bool HasDirtyTransformOrBounds() const { return m_TransformDirty || m_BoundsDirty; }
    void ClearDirtyFlags()
    {
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }

    // Read and written as they are; nothing else follows a change.
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    bool GetFlipX() const { return m_FlipX; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipY(bool flip) { m_FlipY = flip; }

    static void PrepareRenderNodes(RenderNodeFillContext& context, void* typeData);
    static void PrepareRenderNodesJob(RenderNodeFillContext& context, void* typeData);

    // Stored form: the Renderer part, then "m_Sprite", "m_Color" (aligned),
    // "m_FlipX", "m_FlipY" (aligned).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    template <bool kMainThread> static void Prepare(RenderNodeFillContext& context);
    // The node's record with the shared arrays given (their reference taken
    // by the caller).
    void FillNodeData(RenderNode& node, SpriteNodeData& data, SharedSpriteRenderData* shared) const;

    StoredReference<RendererDetail::SpriteName> m_Sprite;
    ColorRGBAf m_Color;
    // Adjacent, m_FlipX first, as the drawing code reads them as one 16-bit value.
    bool m_FlipX;
    bool m_FlipY;
    Sprite* m_CachedSprite;
    SpriteRendererListNode m_ListNode;
};

// The sprite's texture as "_MainTex" with its "_MainTex_TexelSize", and its
// alpha texture as "_AlphaTex" when it has one.
void SetSpriteTextureProperties(ShaderPropertySheet& sheet, const SpriteRenderData& data);

// "m_Sprite" of reference curves switches the renderer's sprite.
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const AnimationBindingRecord&) const override { return 0.0f; }
    void SetFloatValue(const AnimationBindingRecord&, float) const override {}
    void SetPPtrValue(const AnimationBindingRecord& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const AnimationBindingRecord& bound) const override;
    int32_t BindAttribute(const char* attributeName, uint32_t flags, AnimationBindingRecord& out) const override;
    // Sprite (213).
    int32_t GetValueType(const AnimationBindingRecord&) const override { return ClassID::kSprite; }
    const char* GetAttributeNameForText(const char*) const override { return ""; }
    const char* GetAttributeName() const override { return ""; }
};

template <class TransferFunction> void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    transfer.Align();
}
