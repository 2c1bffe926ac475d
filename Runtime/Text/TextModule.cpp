// The text module's line of the engine module list: the font members of the
// text page. Layout, the cache and text meshes come with the text module's
// interface.

#include "Runtime/Text/TextModule.h"

#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"

namespace
{
TextRendering::Font* AsFont(Object& object)
{
    return dynamic_cast<TextRendering::Font*>(&object);
}

class FontTextPage : public TextServices
{
public:
    InstanceID GetFontMaterial(Object& font) override
    {
        TextRendering::Font* found = AsFont(font);
        return found != nullptr ? found->GetMaterial() : 0;
    }
    FontGlyphData* GetFontGlyphData(Object& font) override
    {
        TextRendering::Font* found = AsFont(font);
        return found != nullptr ? &found->GetContent() : nullptr;
    }
    int32_t GetFontSize(Object& font) override
    {
        TextRendering::Font* found = AsFont(font);
        return found != nullptr ? found->GetFontSize() : 0;
    }
    // The glyph data this page hands out is always a font's content.
    bool HasCharacter(FontGlyphData& glyphs, int32_t character) override
    {
        return static_cast<TextRendering::FontContent&>(glyphs).m_Owner->HasCharacter(static_cast<uint32_t>(character));
    }
};

FontTextPage s_FontTextPage;
} // namespace

void RegisterTextClassImplementations()
{
    using TextRendering::Font;
    using TextRenderingPrivate::TextMesh;
    SetClassImplementation(TextMesh::kClassID, "TextMesh",
                           MakeClassImplementation<TextMesh>({&TextMesh::InitializeClass, nullptr, &TextMesh::CleanupClass}));
    SetClassImplementation(Font::kClassID, "Font", MakeClassImplementation<Font>({&Font::InitializeClass, nullptr, &Font::CleanupClass}));
}

void RegisterTextModule()
{
    // A text provider installed before start-up (a test's fake) keeps its place.
    if (IsDefaultTextServices())
        SetTextServices(&s_FontTextPage);
}

void RemoveTextModule()
{
    if (&GetTextServices() == &s_FontTextPage)
        SetTextServices(nullptr);
}
