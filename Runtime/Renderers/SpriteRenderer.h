#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Renderers/Renderer.h"

namespace RendererDetail
{
struct SpriteName
{
    static constexpr const char* kTypeName = "PPtr<Sprite>";
};
} // namespace RendererDetail

// The sprite renderer's stored settings, before sprites draw: the sprite it
// shows (always null this wave, as sprites are not built), the tint that
// scripts fade the game's pieces with, and the two mirror flags. Its renderer
// settings start with shadows and probes off. Main thread only.
class SpriteRenderer : public Renderer
{
    KORVA_DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)

public:
    static constexpr int32_t kClassID = ClassID::kSpriteRenderer;
    static const char* GetTypeString() { return "SpriteRenderer"; }

    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    InstanceID GetSprite() const { return m_Sprite.instanceID; }
    void SetSprite(InstanceID sprite) { m_Sprite.instanceID = sprite; }
    // Read and written as they are; nothing else follows a change.
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    bool GetFlipX() const { return m_FlipX; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipY(bool flip) { m_FlipY = flip; }

    // Stored form: the Renderer part, then "m_Sprite", "m_Color" (aligned),
    // "m_FlipX", "m_FlipY" (aligned).
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    StoredReference<RendererDetail::SpriteName> m_Sprite;
    ColorRGBAf m_Color;
    // Adjacent, m_FlipX first, as the drawing code reads them as one 16-bit value.
    bool m_FlipX;
    bool m_FlipY;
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
