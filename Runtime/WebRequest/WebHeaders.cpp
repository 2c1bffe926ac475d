/*
 * Turns raw response header text into a map whose keys ignore ASCII case, and writes such a map
 * back as text. ParseHeaderLines cuts the text into fields, and AddHeaderField decides whether a
 * repeated name is joined or replaced.
 */
#include "Runtime/WebRequest/WebHeaders.h"

#include <cstring>
#include <utility>

namespace
{
// Filled at compile time: 'Q' (81) maps to 'q' (113), and bytes outside 'A' to 'Z' map to
// themselves whatever the locale.
struct HeaderFoldTable
{
    unsigned char folded[256];
    constexpr HeaderFoldTable() : folded()
    {
        for (int i = 0; i < 256; ++i)
            folded[i] = static_cast<unsigned char>((i >= 'A' && i <= 'Z') ? i + ('a' - 'A') : i);
    }
};
constexpr HeaderFoldTable kHeaderFold;

unsigned char FoldHeaderByte(char c)
{
    // The cast matters where char is signed: a byte above 127 would otherwise be a negative index.
    return kHeaderFold.folded[static_cast<unsigned char>(c)];
}

bool IsHeaderSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}
} // namespace

bool HeaderNameLess::operator()(const EngineString& a, const EngineString& b) const
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i)
    {
        const unsigned char x = FoldHeaderByte(a[i]);
        const unsigned char y = FoldHeaderByte(b[i]);
        if (x != y)
            return x < y;
    }
    // Reached when the shared part is equal: "Content" sorts before "Content-Type". For "ACCEPT"
    // and "accept" neither is less, so the map treats them as one key.
    return a.size() < b.size();
}

namespace
{
// The parse's own strings move into the map: one copy of each field.
void AddHeaderField(WWWHeaderMap& map, EngineString&& name, EngineString&& value, bool replace)
{
    // When the name exists, try_emplace leaves its arguments unmoved, so the value is still whole
    // for the lines below.
    auto [found, inserted] = map.try_emplace(std::move(name), std::move(value));
    if (inserted)
        return;
    if (replace)
        found->second = std::move(value);
    else
    {
        found->second += ',';
        found->second += value;
    }
}
} // namespace

void AddResponseHeader(WWWHeaderMap& map, const EngineString& name, const EngineString& value, bool replace)
{
    AddHeaderField(map, EngineString(name), EngineString(value), replace);
}

void ParseResponseHeaderText(WWWHeaderMap& map, const char* text)
{
    if (text == nullptr)
        return;
    const size_t length = std::strlen(text);
    bool blank = true;
    for (size_t i = 0; i < length && blank; ++i)
        blank = IsHeaderSpace(text[i]);
    if (!blank)
        ParseHeaderLines(map, text, length);
}

void ParseHeaderLines(WWWHeaderMap& map, const char* text, size_t length)
{
    size_t position = 0;
    while (position < length)
    {
        // The name starts after the last line break met before the colon.
        size_t start = position;
        // In "HTTP/1.1 200 OK\r\nServer: x" the scan passes the line end before it meets a colon,
        // so start moves there, the status line is dropped and the name is "Server".
        size_t colon = position;
        while (colon < length && text[colon] != ':')
        {
            if (IsLineBreak(text[colon]))
                start = colon;
            ++colon;
        }
        // Text left over without a colon is no field and ends the parse.
        if (colon >= length)
            return;
        while (start < colon && IsLineBreak(text[start]))
            ++start;
        size_t lineEnd = colon + 1;
        while (lineEnd < length && !IsLineBreak(text[lineEnd]))
            ++lineEnd;
        // Only leading white space is skipped; a value keeps its trailing spaces, and any further
        // colons.
        size_t valueStart = colon + 1;
        while (valueStart < lineEnd && IsHeaderSpace(text[valueStart]))
            ++valueStart;
        EngineString name(text + start, colon - start);
        // "A: 1" then "A: 2" gives "1,2", while "A: 1" then "A:" leaves "".
        if (valueStart < lineEnd)
            AddHeaderField(map, std::move(name), EngineString(text + valueStart, lineEnd - valueStart), false);
        else
            AddHeaderField(map, std::move(name), EngineString(), true);
        position = lineEnd;
        while (position < length && IsLineBreak(text[position]))
            ++position;
    }
}

EngineString FormatHeaderText(const WWWHeaderMap& map)
{
    EngineString text;
    for (const auto& [name, value] : map)
    {
        text += name;
        text += ": ";
        text += value;
        text += "\r\n";
    }
    return text;
}
