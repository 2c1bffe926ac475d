#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Strings/EngineString.h"

namespace TextRenderingPrivate
{
class TextMesh;
}

// ---- Records -------------------------------------------------------------------

struct UIVector4
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// The UI library's vertex, 60 bytes, in the managed struct's layout.
struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    UIVector4 tangent;
};
static_assert(sizeof(UIVertex) == 60, "the managed UIVertex layout");

// One laid-out character: where the cursor stands before it, and its width.
struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth = 0.0f;
};
static_assert(sizeof(UICharInfo) == 12, "the managed UICharInfo layout");

struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0.0f;
};
static_assert(sizeof(UILineInfo) == 12, "the managed UILineInfo layout");

// The output of a managed text generator, which owns it; population fills it.
struct TextGeneratorRecord
{
    dynamic_array<UIVertex> vertices{MemLabel::DynamicArray};
    dynamic_array<UICharInfo> characters{MemLabel::DynamicArray};
    dynamic_array<UILineInfo> lines{MemLabel::DynamicArray};
    // Non-zero after a successful population.
    int32_t valid = 0;
    Vector2f extents;
};

// The layout settings of one population, in the managed argument order.
struct TextGenerationSettings
{
    int32_t fontSize = 0;
    float lineSpacing = 0.0f;
    float scaleFactor = 0.0f;
    int32_t fontStyle = 0;
    bool richText = false;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 0;
    int32_t resizeTextMaxSize = 0;
    int32_t verticalOverflow = 0;
    int32_t horizontalOverflow = 0;
    bool updateBounds = false;
    int32_t textAnchor = 0;
    Vector2f generationExtents;
    Vector2f pivot;
    bool generateOutOfBounds = false;
    bool alignByGeometry = false;
};

// A font's glyph data, owned by the text module; the internal calls read its
// mode word.
struct FontGlyphData
{
    static constexpr int32_t kDynamicMode = -2;
    int32_t mode = 0;
};

// What the internal calls of fonts, text meshes and the text generator, and
// the engine's shutdown, need of the text module. The module installs its own
// at start-up; the defaults stand for a player without it: no glyphs, nothing
// laid out. Engine objects of classes not built yet come as Object. Main
// thread.
class TextServices
{
public:
    virtual ~TextServices() = default;

    // ---- Fonts, text meshes and the text generator ----

    // The font's material reference; 0 for none.
    virtual InstanceID GetFontMaterial(Object& /*font*/) { return 0; }
    virtual FontGlyphData* GetFontGlyphData(Object& /*font*/) { return nullptr; }
    virtual int32_t GetFontSize(Object& /*font*/) { return 0; }
    virtual bool HasCharacter(FontGlyphData& /*glyphs*/, int32_t /*character*/) { return false; }
    virtual void SetTextMeshText(TextRenderingPrivate::TextMesh& /*textMesh*/, const EngineString& /*text*/) {}
    // Lays the text out into the record's vertices, characters and lines and
    // sets its valid flag and extents; error flags through errors.
    virtual void PopulateText(TextGeneratorRecord& /*record*/, const EngineString& /*text*/, FontGlyphData* /*glyphs*/,
                              ColorRGBA32 /*color*/, const TextGenerationSettings& /*settings*/, uint32_t& errors)
    {
        errors = 0;
    }

    // ---- Shutdown ----

    // Text rendering releases its font resources at shutdown.
    virtual void ReleaseFontResources() {}
};

// The installed TextServices or the default; null restores the default; the
// default answers as an engine without the provider. Main thread.
TextServices& GetTextServices();
void SetTextServices(TextServices* services);
bool IsDefaultTextServices();

// The text module's interface to the core, defined with the module.
namespace TextRendering
{
class ITextRendering;
}

// Null until the module installs it; core code skips the feature meanwhile.
// Main thread.
TextRendering::ITextRendering* GetITextRendering();
void SetITextRendering(TextRendering::ITextRendering* module);
