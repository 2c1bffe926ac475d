#pragma once

#include <cstdint>

#include "Runtime/Geometry/Rectf.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "Runtime/Utilities/UTF16String.h"

namespace TextRendering
{
class Font;

// The text module as the rest of the engine reaches it (GetITextRendering):
// laid-out texts from the cache, their cursor queries, the flush and the
// width count. Fonts given here are never null. Main thread.
class ITextRendering
{
public:
    virtual ~ITextRendering() = default;

    virtual TextMeshGeneratorCacheEntry& GetTextMeshGenerator(const UTF16String& text, Font& font, const TextMeshSettings& settings) = 0;
    virtual Vector2f GetCursorPosition(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect, int32_t index) = 0;
    virtual int32_t GetCursorIndexAtPosition(const TextMeshGeneratorCacheEntry& entry, const Rectf& rect, const Vector2f& point) = 0;
    virtual void FlushTextMeshGenerators() = 0;
    virtual int32_t CountCharactersWithinWidth(Font& font, const UTF16String& text, int32_t size, int32_t style, float width) = 0;
};

// The module's start and end, on the engine's init and clean-up lists.
void CreateTextRenderingModule();
void DestroyTextRenderingModule();
} // namespace TextRendering
