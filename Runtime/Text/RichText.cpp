/*
 * Finds markup tags in UTF-16 text and turns them into a list of spans with formats, which
 * TextFormatStack then applies one by one. ParseRichTextTag scans for names, reads their values
 * through a shared position that each helper moves forward, and finally has the nesting validated.
 * The result is all or nothing: one crossed, unclosed or stray tag empties the list. Names are
 * known by their index in one table, which also serves the attributes inside a quad.
 */
#include "Runtime/Text/RichText.h"

#include <cstdio>

#include "Runtime/Strings/NumberConversion.h"

namespace TextRendering
{
namespace
{
// In matching order; the kind bit of each (0 for the quad attributes, which
// are no tags of their own).
struct RichTextTagName
{
    const char* name;
    int32_t kind;
};
// The order matters: the index constants below and the field array in ParseQuadAttributes rely on
// it, so a new name means updating them as well.
constexpr RichTextTagName kRichTextTagNames[] = {
    {"b", RichTextTag::kBold},
    {"i", RichTextTag::kItalic},
    {"color", RichTextTag::kColor},
    {"size", RichTextTag::kSize},
    {"material", RichTextTag::kMaterial},
    {"quad", RichTextTag::kQuad},
    {"x", 0},
    {"y", 0},
    {"width", 0},
    {"height", 0},
};
constexpr int32_t kRichTextColorName = 2;
constexpr int32_t kRichTextSizeName = 3;
constexpr int32_t kRichTextMaterialName = 4;
constexpr int32_t kRichTextQuadName = 5;
constexpr int32_t kRichTextFirstQuadAttribute = 6;

char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// The length of the name when it matches at position, else -1.
int32_t MatchRichTextName(RichTextView text, int32_t position, const char* name)
{
    // Only the text's side is lowered, so the names in the table must be lower case.
    int32_t at = position;
    for (const char* c = name; *c != '\0'; ++c, ++at)
    {
        if (at >= text.length || LowerAscii(text.text[at]) != static_cast<char16_t>(*c))
            return -1;
    }
    return at - position;
}

// A value that does not parse as a colour gives opaque white, and the tag still counts.
ColorRGBA32 ParseRichTextColor(const std::string& value)
{
    ColorRGBA32 color;
    return ParseHtmlColor(value.c_str(), color) ? color : ColorRGBA32(255, 255, 255, 255);
}
} // namespace

// Returns the index in the name table, or -1 with position unchanged. On a match position is left
// on the character after the name: for "</b>" at 0 the name starts at 2, closing is true and
// position becomes 3.
int32_t ParseRichTextTagName(RichTextView text, int32_t& position, bool& closing)
{
    if (position < 0 || position + 1 >= text.length || text.text[position] != u'<')
        return -1;
    closing = text.text[position + 1] == u'/';
    const int32_t nameStart = position + (closing ? 2 : 1);
    for (int32_t index = 0; index < static_cast<int32_t>(std::size(kRichTextTagNames)); ++index)
    {
        const int32_t length = MatchRichTextName(text, nameStart, kRichTextTagNames[index].name);
        // A name needs a character after it, so a text that ends in "<b" holds no tag there.
        if (length < 0 || nameStart + length >= text.length)
            continue;
        const char16_t after = text.text[nameStart + length];
        // A closing tag takes no value, and only a quad may have a space after its name.
        if ((after == u'=' && !closing) || after == u'>' || (after == u' ' && index == kRichTextQuadName))
        {
            position = nameStart + length;
            return index;
        }
    }
    return -1;
}

int32_t ParseRichTextAttributeName(RichTextView text, int32_t& position)
{
    for (int32_t index = 0; index < static_cast<int32_t>(std::size(kRichTextTagNames)); ++index)
    {
        const int32_t length = MatchRichTextName(text, position, kRichTextTagNames[index].name);
        if (length >= 0 && position + length < text.length && text.text[position + length] == u'=')
        {
            position += length;
            return index;
        }
    }
    return -1;
}

// Expects position on the '=' and returns an empty value otherwise. Stops on the '>', on a space
// when asked, or at the end of the text, and leaves that character for the caller.
std::string ParseRichTextTagValue(RichTextView text, int32_t& position, bool spaceEndsValue)
{
    std::string value;
    if (position >= text.length || text.text[position] != u'=')
        return value;
    ++position;
    // Only the low byte of each unit is kept, so U+0172 reads as 0x72, the letter r.
    while (position < text.length && text.text[position] != u'>' && !(spaceEndsValue && text.text[position] == u' '))
        value.push_back(static_cast<char>(text.text[position++] & 0xFF));
    // Matching quotes are removed only around at least one character: 'blue' with its quotes has 6
    // characters and yields the middle 4, while an empty pair stays as it is.
    if (value.size() >= 3 && value.front() == value.back() && (value.front() == '\'' || value.front() == '"'))
        value = value.substr(1, value.size() - 2);
    return value;
}

void ParseQuadAttributes(RichTextView text, int32_t& position, RichTextTag& tag)
{
    while (position < text.length && text.text[position] != u'>')
    {
        const int32_t name = ParseRichTextAttributeName(text, position);
        if (name < 0)
        {
            // Steps over spaces and unknown characters one at a time. It also moves past the '='
            // after a name that no branch below handles, such as b, so the loop cannot hang.
            ++position;
            continue;
        }
        if (name == kRichTextColorName)
        {
            tag.flags |= RichTextTag::kColor;
            tag.format.color = ParseRichTextColor(ParseRichTextTagValue(text, position, true));
        }
        else if (name == kRichTextSizeName || name == kRichTextMaterialName)
        {
            const int32_t value = StringToInt(ParseRichTextTagValue(text, position, true).c_str());
            tag.flags |= name == kRichTextSizeName ? RichTextTag::kSize : RichTextTag::kMaterial;
            (name == kRichTextSizeName ? tag.format.size : tag.format.material) = value;
        }
        else if (name >= kRichTextFirstQuadAttribute)
        {
            // In the table's order from x onwards: width has index 8 and so picks entry 8 - 6 = 2.
            // Without a readable number the field keeps its earlier value.
            float* const fields[] = {&tag.format.quadX, &tag.format.quadY, &tag.format.quadWidth, &tag.format.quadHeight};
            float value = 0.0f;
            if (std::sscanf(ParseRichTextTagValue(text, position, true).c_str(), "%f", &value) == 1)
                *fields[name - kRichTextFirstQuadAttribute] = value;
        }
    }
}

// Keeps a stack of the open tags' flags, and each closing tag must equal the top one apart from
// the closing bit. In "<b><i>x</b></i>" the bold close meets italic on top and fails. An empty
// list is valid.
bool ValidateRichTextTags(const RichTextTagList& tags)
{
    dynamic_array<int32_t> open(MemLabel::DynamicArray);
    for (const RichTextTag& tag : tags)
    {
        if ((tag.flags & RichTextTag::kClosing) == 0)
        {
            open.push_back(tag.flags);
            continue;
        }
        if (open.empty() || open.back() != (tag.flags & ~RichTextTag::kClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}

void ParseRichTextTag(RichTextView text, RichTextTagList& tags)
{
    tags.clear();
    int32_t position = 0;
    while (position < text.length)
    {
        const int32_t start = position;
        bool closing = false;
        const int32_t name = ParseRichTextTagName(text, position, closing);
        if (name < 0)
        {
            // Moves on by one character only, so in "<<b>" the second bracket still starts a tag.
            ++position;
            continue;
        }
        RichTextTag tag;
        tag.start = start;
        // A quad attribute used as a tag, such as "<x>", has kind 0 and is marked closing. No open
        // tag carries flags of 0, so validation then rejects the whole list.
        tag.flags = kRichTextTagNames[name].kind | (closing || kRichTextTagNames[name].kind == 0 ? RichTextTag::kClosing : 0);
        if (!closing)
        {
            if (name == kRichTextColorName)
                tag.format.color = ParseRichTextColor(ParseRichTextTagValue(text, position, false));
            else if (name == kRichTextSizeName)
                tag.format.size = StringToInt(ParseRichTextTagValue(text, position, false).c_str());
            else if (name == kRichTextMaterialName)
                tag.format.material = StringToInt(ParseRichTextTagValue(text, position, false).c_str());
            else if (name == kRichTextQuadName)
                ParseQuadAttributes(text, position, tag);
        }
        // A value cut off by the end of the text leaves position at text.length; stepping back
        // keeps the span inside: "<size=20" gets last 7 and length 8. For a whole "<b>" at 0, last
        // is 2 and length 3.
        const int32_t last = position < text.length ? position : text.length - 1;
        tag.length = last - start + 1;
        tags.push_back(tag);
        if (name == kRichTextQuadName && !closing)
        {
            // A quad encloses no text, so it is closed at once by a zero-length copy. The copy
            // keeps the attribute flags, as validation compares all of them. A written "</quad>"
            // therefore finds no open quad and fails.
            RichTextTag implicitClose = tag;
            implicitClose.length = 0;
            implicitClose.flags |= RichTextTag::kClosing;
            tags.push_back(implicitClose);
        }
        position = last + 1;
    }
    if (!ValidateRichTextTags(tags))
        tags.clear();
}

// The base format is the text's own and is never popped, so back() in ApplyTag has an entry to
// read.
TextFormatStack::TextFormatStack(ColorRGBA32 color, int32_t size, int32_t style) : m_Formats(MemLabel::DynamicArray)
{
    TextFormat base;
    base.style = style;
    base.color = color;
    base.size = size;
    m_Formats.push_back(base);
}

void TextFormatStack::ApplyTag(const RichTextTag& tag)
{
    if ((tag.flags & RichTextTag::kClosing) != 0)
    {
        // The base entry stays, whatever the list holds.
        if (m_Formats.size() > 1)
            m_Formats.pop_back();
        return;
    }
    // Starts from a copy of the current format, so nested tags add up and a close restores what
    // was there before: bold gives style 1, italic inside it 3, and closing the italic 1 again.
    // Size, colour and material replace the inherited value.
    TextFormat format = m_Formats.back();
    if ((tag.flags & RichTextTag::kBold) != 0)
        format.style |= 1;
    if ((tag.flags & RichTextTag::kItalic) != 0)
        format.style |= 2;
    if ((tag.flags & RichTextTag::kColor) != 0)
        format.color = tag.format.color;
    if ((tag.flags & RichTextTag::kSize) != 0)
        format.size = tag.format.size;
    if ((tag.flags & RichTextTag::kMaterial) != 0)
        format.material = tag.format.material;
    if ((tag.flags & RichTextTag::kQuad) != 0)
    {
        format.quadX = tag.format.quadX;
        format.quadY = tag.format.quadY;
        format.quadWidth = tag.format.quadWidth;
        format.quadHeight = tag.format.quadHeight;
    }
    m_Formats.push_back(format);
}
} // namespace TextRendering
