#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Curves/Color.h"
#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Utilities/UTF16String.h"

class Mesh;
class StaticVertexFormat;

namespace TextRendering
{
class TextMeshGenerator;

// The settings a laid-out text is cached under.
struct TextMeshSettings
{
    // 0 to 8; 9 matches any anchor and alignment.
    int32_t anchor = 0;
    // 0 left, 1 centre, 2 right; 3 takes the anchor's column.
    int32_t alignment = 0;
    bool richText = true;
    bool snapToPixels = false;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    // 0: no wrapping.
    float wrapWidth = 0.0f;
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    float glyphScale = 1.0f;
};

// One laid-out text: its settings, a hidden mesh of its quads (one submesh per
// material), its rectangle and cursor positions in layout space. Owned by the
// cache; valid for the rest of the frame it was returned in.
class TextMeshGeneratorCacheEntry
{
public:
    TextMeshGeneratorCacheEntry(const UTF16String& text, InstanceID font, const TextMeshSettings& settings);
    ~TextMeshGeneratorCacheEntry();
    TextMeshGeneratorCacheEntry(const TextMeshGeneratorCacheEntry&) = delete;
    TextMeshGeneratorCacheEntry& operator=(const TextMeshGeneratorCacheEntry&) = delete;

    // Lays the text out and fills the mesh; a font that cannot be found gives
    // an empty mesh and an empty rectangle.
    void Build();
    void FillMesh(const TextMeshGenerator& generator, const dynamic_array<UIVertex>& vertices);

    // Where the text's layout origin sits inside a GUI rectangle.
    Vector2f GetAnchorOffset(const Rectf& rect) const;
    Vector2f GetCursorPosition(const Rectf& rect, int32_t index) const;
    int32_t GetCursorIndexAtPosition(const Rectf& rect, const Vector2f& point) const;

    bool Matches(const UTF16String& text, InstanceID font, const TextMeshSettings& settings) const;

    // Null once destroyed from outside (every object of a scene going).
    Mesh* GetMesh() const;
    const Rectf& GetTextRect() const { return m_TextRect; }
    const TextMeshSettings& GetSettings() const { return m_Settings; }
    InstanceID GetFont() const { return m_Font; }
    const UTF16String& GetText() const { return m_Text; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    int32_t m_LastUsedFrame = 0;

private:
    Mesh* EnsureMesh();

    InstanceID m_Mesh = 0;
    InstanceID m_Font;
    Rectf m_TextRect;
    TextMeshSettings m_Settings;
    UTF16String m_Text;
    dynamic_array<Vector2f> m_CursorPositions{MemLabel::DynamicArray};
};

namespace TextMeshCacheDetail
{
// The request the last lookup came with (its bytes, the font's identifier and
// kind) and the entry it returned, tried first and in the caller: a text
// asked for every frame with the same settings finds itself with a block
// compare of the settings and one of the text. Bytes that differ (padding,
// -0) only send the lookup the long way. Cleared with its entry.
struct LastRequest
{
    TextMeshGeneratorCacheEntry* hit = nullptr;
    InstanceID font = 0;
    bool dynamic = false;
    TextMeshSettings settings;
};
extern LastRequest g_LastRequest;

// The lookup past the last request: the settings as the entries hold them,
// the list, and a new entry on a miss.
TextMeshGeneratorCacheEntry& FindOrBuildTextMeshGenerator(const UTF16String& text, Font* font, const TextMeshSettings& request);

// The settings' bytes, padding included, compared as words.
inline bool SameRequestBytes(const TextMeshSettings& a, const TextMeshSettings& b)
{
    static_assert(sizeof(TextMeshSettings) % sizeof(uint64_t) == 0);
    uint64_t differ = 0;
    for (size_t offset = 0; offset < sizeof(TextMeshSettings); offset += sizeof(uint64_t))
    {
        uint64_t x, y;
        std::memcpy(&x, reinterpret_cast<const unsigned char*>(&a) + offset, sizeof(x));
        std::memcpy(&y, reinterpret_cast<const unsigned char*>(&b) + offset, sizeof(y));
        differ |= x ^ y;
    }
    return differ == 0;
}

inline bool SameText(const UTF16String& a, const UTF16String& b)
{
    return a.GetLength() == b.GetLength() &&
           (a.GetLength() == 0 || std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetLength()) * sizeof(UTF16Char)) == 0);
}

// The time manager's frame count, 0 without one.
inline int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}
} // namespace TextMeshCacheDetail

// The entry of the text with these settings, made and built on a miss; a null
// font is the built-in "Arial.ttf". A font that is not dynamic takes no size
// or style ("Font size and style overrides are only supported for dynamic
// fonts." once per new entry); sizes are capped at 500. Main thread.
inline TextMeshGeneratorCacheEntry& GetTextMeshGenerator(const UTF16String& text, Font* font, const TextMeshSettings& settings)
{
    using namespace TextMeshCacheDetail;
    TextMeshGeneratorCacheEntry* last = g_LastRequest.hit;
    if (last != nullptr && font != nullptr && font->GetInstanceID() == g_LastRequest.font &&
        SameRequestBytes(settings, g_LastRequest.settings) && font->IsDynamic() == g_LastRequest.dynamic && SameText(last->GetText(), text))
    {
        last->m_LastUsedFrame = CurrentFrame();
        return *last;
    }
    return FindOrBuildTextMeshGenerator(text, font, settings);
}
// Destroys entries not returned for more than five frames; once a frame.
void GarbageCollectTextMeshGenerators();
void FlushTextMeshGenerators();
// How many entries the cache holds.
size_t GetTextMeshGeneratorCount();
// Position, colour and uv0 (channel mask 13), for drawing entry meshes.
StaticVertexFormat& GetTextMeshVertexFormat();

// A hidden mesh made by code, never saved (hide flags 61).
Mesh* CreateHiddenTextMesh();
// The built-in font, looked up until found and then remembered; null without one.
Font* GetBuiltinTextFont();
} // namespace TextRendering
