#pragma once

#include <cstdint>

#include "Runtime/Curves/Color.h"
#include "Runtime/GameObject/Component.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Strings/EngineString.h"

namespace TextRenderingPrivate
{
// A text mesh's stored settings, before text rendering exists: no mesh is
// made. A font size of 0 is the font's own. Main thread only.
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

    const EngineString& GetText() const { return m_Text; }
    void SetText(const EngineString& text) { m_Text = text; }
    int32_t GetFontSize() const { return m_FontSize; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }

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
