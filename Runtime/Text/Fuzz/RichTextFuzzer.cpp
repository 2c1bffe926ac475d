// UTF-16 text (byte pairs, low byte first) through the rich-text parse and
// validation, and a format-stack walk over every tag the parse kept.

#include <cstdint>
#include <vector>

#include "Runtime/Text/RichText.h"
#include "tools/FuzzSupport/FuzzEntry.h"

KORVA_FUZZ_ENTRY(RichTextFuzzer)(const uint8_t* data, size_t size)
{
    std::vector<char16_t> text(size / 2);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const TextRendering::RichTextView view{text.data(), static_cast<int32_t>(text.size())};
    TextRendering::RichTextTagList tags(MemLabel::DynamicArray);
    TextRendering::ParseRichTextTag(view, tags);
    TextRendering::ValidateRichTextTags(tags);
    TextRendering::TextFormatStack stack(ColorRGBA32(255, 255, 255, 255), 16, 0);
    for (const TextRendering::RichTextTag& tag : tags)
    {
        if (tag.start < 0 || tag.length < 0 || tag.start + tag.length > view.length)
            __builtin_trap();
        stack.ApplyTag(tag);
    }
    if (stack.Depth() != 1)
        __builtin_trap();
    return 0;
}
