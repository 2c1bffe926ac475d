#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Strings/EngineString.h"

class Mesh;

namespace TextRendering
{
class Font;
}

namespace TextRenderingPrivate
{
// 3D text: a hidden mesh of the text, filled from the layout cache whenever
// the text is applied and handed to the game object's MeshRenderer, whose
// empty first material slot gets the font's material. It draws nothing by
// itself. A font size of 0 is the font's own; no font is the built-in one.
// Main thread only.
class TextMesh : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(TextMesh, Korva::Component)

public:
    static constexpr int32_t kClassID = ClassID::kTextMesh;
    static const char* GetTypeString() { return "TextMesh"; }

    TextMesh(MemoryLabel label, ObjectCreationMode mode);
    ~TextMesh() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    void ResetToDefaults() override;
    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void CleanupBeforeDestroy() override;

    const EngineString& GetText() const { return m_Text; }
    // A different text is stored and applied, whether the game object is
    // active or not.
    void SetText(const EngineString& text);
    // Rebuilds the mesh from the current fields and gives it to the renderer.
    void ApplyToMesh();
    // Gives an active game object's MeshRenderer the mesh, and an empty first
    // material slot the font's material.
    void SetupMeshRenderer();
    // Made at first use.
    Mesh* GetMesh();
    TextRendering::Font* GetFont() const;
    void SetFont(InstanceID font) { m_Font.SetInstanceID(font); }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    int32_t GetFontStyle() const { return m_FontStyle; }
    void SetFontStyle(int32_t style) { m_FontStyle = style; }
    int16_t GetAnchor() const { return m_Anchor; }
    void SetAnchor(int16_t anchor) { m_Anchor = anchor; }
    int16_t GetAlignment() const { return m_Alignment; }
    void SetAlignment(int16_t alignment) { m_Alignment = alignment; }
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float size) { m_CharacterSize = size; }
    float GetLineSpacing() const { return m_LineSpacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    float GetOffsetZ() const { return m_OffsetZ; }
    bool GetRichText() const { return m_RichText; }
    void SetRichText(bool richText) { m_RichText = richText; }

    // Stored form (version 3): the Component part, then "m_Text" (aligned),
    // "m_OffsetZ", "m_CharacterSize", "m_LineSpacing", "m_Anchor",
    // "m_Alignment", "m_TabSize", "m_FontSize", "m_FontStyle", "m_RichText"
    // (aligned), "m_Font", "m_Color".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    struct FontReference
    {
        PPtr<Object>* reference;
        static const char* GetTypeString() { return "PPtr<Font>"; }
        template <class TransferFunction> void Transfer(TransferFunction& transfer)
        {
            InstanceID id = reference->GetInstanceID();
            transfer.TransferPPtr(id);
            reference->SetInstanceID(id);
        }
    };

    EngineString m_Text;
    PPtr<Object> m_Font;
    float m_OffsetZ;
    int16_t m_Alignment;
    int16_t m_Anchor;
    float m_CharacterSize;
    float m_LineSpacing;
    float m_TabSize;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    ColorRGBA32 m_Color;
    bool m_RichText;
    // Not stored. Held by identifier: destroying every object of a scene may
    // take the mesh before the component.
    InstanceID m_Mesh = 0;
};

template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    FontReference font{&m_Font};
    transfer.Transfer(font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}
} // namespace TextRenderingPrivate
