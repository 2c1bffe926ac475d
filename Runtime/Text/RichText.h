#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Curves/Color.h"

namespace TextRendering
{
// The format in force at a character: style bits (1 bold, 2 italic), colour,
// size (0: the base size), material index and an inline quad's rectangle.
struct TextFormat
{
    int32_t style = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t size = 0;
    int32_t material = 0;
    float quadX = 0.0f;
    float quadY = 0.0f;
    float quadWidth = 1.0f;
    float quadHeight = 1.0f;
};

// One tag of marked-up text. The markup stays in the text: start is the index
// of its "<" and length counts through its ">" (or the last character read).
// flags holds the kind bit, kClosing for a closing tag, and for a quad the
// bits of the attributes it set.
struct RichTextTag
{
    static constexpr int32_t kBold = 1;
    static constexpr int32_t kItalic = 2;
    static constexpr int32_t kColor = 4;
    static constexpr int32_t kSize = 8;
    static constexpr int32_t kMaterial = 16;
    static constexpr int32_t kQuad = 32;
    static constexpr int32_t kClosing = 0x8000;

    int32_t start = 0;
    int32_t length = 0;
    TextFormat format;
    int32_t flags = kClosing;
};

using RichTextTagList = dynamic_array<RichTextTag>;

// UTF-16 text as the parse reads it.
struct RichTextView
{
    const char16_t* text;
    int32_t length;
};

// Fills the list with the tags of the text, in text order; leaves it empty when
// the tags do not nest.
void ParseRichTextTag(RichTextView text, RichTextTagList& tags);
// The index of the tag name at the "<" at position (-1 for none), moving
// position past the name on a match.
int32_t ParseRichTextTagName(RichTextView text, int32_t& position, bool& closing);
// The index of a name followed by "=" at position (-1 for none), moving
// position to the "=".
int32_t ParseRichTextAttributeName(RichTextView text, int32_t& position);
// The value after "=" at position, each code unit's low byte, quotes dropped;
// position stops at the ending character.
std::string ParseRichTextTagValue(RichTextView text, int32_t& position, bool spaceEndsValue);
void ParseQuadAttributes(RichTextView text, int32_t& position, RichTextTag& tag);
bool ValidateRichTextTags(const RichTextTagList& tags);

// The formats in force while walking marked-up text: the base entry at the
// bottom, the format in force on top.
class TextFormatStack
{
public:
    TextFormatStack(ColorRGBA32 color, int32_t size, int32_t style);

    // Pops for a closing tag, else pushes a copy of the top changed by the tag.
    void ApplyTag(const RichTextTag& tag);
    const TextFormat& Top() const { return m_Formats.back(); }
    size_t Depth() const { return m_Formats.size(); }

private:
    dynamic_array<TextFormat> m_Formats;
};
} // namespace TextRendering
