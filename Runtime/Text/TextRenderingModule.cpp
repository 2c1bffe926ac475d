// The text module's line of the engine module list: the text page (fonts,
// the 3D text's setter, UI text population), and the text rendering module
// that engine start creates: the layout cache behind ITextRendering, its
// expiry in the frame loop and its flushes.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassImplementation.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Text/ITextRendering.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextModule.h"

namespace
{
// Casting the pointer instead of the reference turns a wrong type into null rather than an
// exception.
TextRendering::Font* AsFont(Object& object)
{
    return dynamic_cast<TextRendering::Font*>(&object);
}

// Lets callers that know only Object reach the font members. An object that is not a font gives 0
// or null instead of an error.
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
        // The cast is unchecked, so callers may pass only glyph data obtained from
        // GetFontGlyphData.
        return static_cast<TextRendering::FontContent&>(glyphs).m_Owner->HasCharacter(static_cast<uint32_t>(character));
    }
    void SetTextMeshText(TextRenderingPrivate::TextMesh& textMesh, const EngineString& text) override { textMesh.SetText(text); }
    void PopulateText(TextGeneratorRecord& record, const EngineString& text, FontGlyphData* glyphs, ColorRGBA32 color,
                      const TextGenerationSettings& settings, uint32_t& errors) override
    {
        // A null glyphs pointer stays null through the cast and is passed on as such.
        TextRendering::NativeTextGenerator::Populate(record, text, static_cast<TextRendering::FontContent*>(glyphs), color, settings,
                                                     errors);
    }
};

FontTextPage s_FontTextPage;

// Holds no state of its own: each call is forwarded to the shared cache, to the entry or to the
// font's content. Entries therefore do not depend on the lifetime of this object.
class TextRenderingModule : public TextRendering::ITextRendering
{
public:
    TextRendering::TextMeshGeneratorCacheEntry& GetTextMeshGenerator(const UTF16String& text, TextRendering::Font& font,
                                                                     const TextRendering::TextMeshSettings& settings) override
    {
        // The font arrives as a reference, so the fallback to the built-in font for null is not
        // used on this path.
        return TextRendering::GetTextMeshGenerator(text, &font, settings);
    }
    Vector2f GetCursorPosition(const TextRendering::TextMeshGeneratorCacheEntry& entry, const Rectf& rect, int32_t index) override
    {
        return entry.GetCursorPosition(rect, index);
    }
    int32_t GetCursorIndexAtPosition(const TextRendering::TextMeshGeneratorCacheEntry& entry, const Rectf& rect,
                                     const Vector2f& point) override
    {
        return entry.GetCursorIndexAtPosition(rect, point);
    }
    void FlushTextMeshGenerators() override { TextRendering::FlushTextMeshGenerators(); }
    int32_t CountCharactersWithinWidth(TextRendering::Font& font, const UTF16String& text, int32_t size, int32_t style,
                                       float width) override
    {
        // Only the pointer type changes; the length counts UTF-16 units, not bytes.
        return TextRendering::CountCharactersWithinWidth(font.GetContent(), reinterpret_cast<const char16_t*>(text.GetData()),
                                                         text.GetLength(), size, style, width);
    }
};

// Owned here and lent to SetITextRendering. Null means that the module has not been created or is
// already destroyed.
TextRenderingModule* s_Module = nullptr;

// A lookup does not check whether an entry's mesh still exists, and only Build() makes one.
// Entries whose meshes went with a scene would keep matching without a mesh, so all are dropped
// and rebuilt on demand. The parameters are there only to fit the callback's signature.
void FlushAfterSceneLoad(SceneHandle, LoadedObjectQueue&, int32_t)
{
    TextRendering::FlushTextMeshGenerators();
}

// Gives the reserved list a function whose address can be registered and later removed.
void NothingToDo()
{
}

// Registration is idempotent: an engine started twice in one process keeps one
// entry per list.
template <class Array, class Function> void RegisterOnce(Array& array, Function function)
{
    // On the first registration there is nothing to remove, so Unregister has to accept a function
    // it does not hold.
    array.Unregister(function);
    array.Register(function);
}
} // namespace

namespace TextRendering
{
// Runs from the engine's initialise list. It may run again without a clean-up between: the
// existing module is kept and the hooks are simply set anew.
void CreateTextRenderingModule()
{
    if (s_Module == nullptr)
        s_Module = KORVA_NEW(TextRenderingModule, MemLabel::Font);
    SetITextRendering(s_Module);
    // A single slot rather than a list, so assigning it replaces whatever hook was there.
    GetPlayerLoopCallbacks().textRenderingHook = &GarbageCollectTextMeshGenerators;
    RegisterOnce(GetGlobalCallbacks().sceneLoaded, &FlushAfterSceneLoad);
    RegisterOnce(GetGfxDeviceResourceRebuildCallbacks(), &RebuildAllDynamicFonts);
    // Drops the entries together with their meshes when device resources are released; later
    // requests lay their texts out again.
    RegisterOnce(GetGfxDeviceResourceReleaseCallbacks(), &FlushTextMeshGenerators);
}

// Undoes the creation but leaves the frame hook and the callbacks in place until
// RemoveTextRenderingModule. The collection and the flush can still be called then, as they work
// on the cache alone and do nothing when it is empty.
void DestroyTextRenderingModule()
{
    if (s_Module != nullptr)
        KORVA_DELETE(s_Module, MemLabel::Font);
    s_Module = nullptr;
    SetITextRendering(nullptr);
    FlushTextMeshGenerators();
}
} // namespace TextRendering

void RegisterTextClassImplementations()
{
    using TextRendering::Font;
    using TextRenderingPrivate::TextMesh;
    SetClassImplementation(TextMesh::kClassID, "TextMesh",
                           MakeClassImplementation<TextMesh>({&TextMesh::InitializeClass, nullptr, &TextMesh::CleanupClass}));
    SetClassImplementation(Font::kClassID, "Font", MakeClassImplementation<Font>({&Font::InitializeClass, nullptr, &Font::CleanupClass}));
}

// Only installs the text page and records callbacks. The module itself is made later, when the
// initialise list runs.
void RegisterTextRenderingModule()
{
    // A text provider installed before start-up (a test's fake) keeps its place.
    if (IsDefaultTextServices())
        SetTextServices(&s_FontTextPage);
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    RegisterOnce(callbacks.initialize, &TextRendering::CreateTextRenderingModule);
    RegisterOnce(callbacks.reserved, &NothingToDo);
    RegisterOnce(callbacks.cleanup, &TextRendering::DestroyTextRenderingModule);
}

// Takes back the registrations of both RegisterTextRenderingModule and CreateTextRenderingModule.
// It does not delete the module: that is left to the clean-up callback, which has to run before it
// is unregistered here.
void RemoveTextRenderingModule()
{
    ModuleCallbacks& callbacks = GetModuleCallbacks();
    callbacks.initialize.Unregister(&TextRendering::CreateTextRenderingModule);
    callbacks.reserved.Unregister(&NothingToDo);
    callbacks.cleanup.Unregister(&TextRendering::DestroyTextRenderingModule);
    // Cleared only while it still points to this cache's collector, so a hook that someone else
    // installed survives.
    if (GetPlayerLoopCallbacks().textRenderingHook == &TextRendering::GarbageCollectTextMeshGenerators)
        GetPlayerLoopCallbacks().textRenderingHook = nullptr;
    GetGlobalCallbacks().sceneLoaded.Unregister(&FlushAfterSceneLoad);
    GetGfxDeviceResourceRebuildCallbacks().Unregister(&TextRendering::RebuildAllDynamicFonts);
    GetGfxDeviceResourceReleaseCallbacks().Unregister(&TextRendering::FlushTextMeshGenerators);
    // Compared by address, so another provider that took the place is left alone.
    if (&GetTextServices() == &s_FontTextPage)
        SetTextServices(nullptr);
}
