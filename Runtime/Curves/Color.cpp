/*
 * Turns a colour name or a hexadecimal "#" form into four bytes. ParseHtmlColor looks up text
 * without "#" in the name table; otherwise it checks length and digits, widens the short forms to
 * digit pairs and converts the pairs.
 */
#include "Runtime/Curves/Color.h"

#include "Runtime/Strings/NumberConversion.h"
#include "Runtime/Strings/StringUtility.h"

#include <cstring>

namespace
{
struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

// Searched in this order; the first match wins.
constexpr NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},           {"cyan", {0, 255, 255, 255}},    {"blue", {0, 0, 255, 255}},       {"darkblue", {0, 0, 160, 255}},
    {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},  {"yellow", {255, 255, 0, 255}},   {"lime", {0, 255, 0, 255}},
    {"fuchsia", {255, 0, 255, 255}},     {"white", {255, 255, 255, 255}}, {"silver", {192, 192, 192, 255}}, {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},           {"orange", {255, 165, 0, 255}},  {"brown", {165, 42, 42, 255}},    {"maroon", {128, 0, 0, 255}},
    {"green", {0, 128, 0, 255}},         {"olive", {128, 128, 0, 255}},   {"navy", {0, 0, 128, 255}},       {"teal", {0, 128, 128, 255}},
    {"aqua", {0, 255, 255, 255}},        {"magenta", {255, 0, 255, 255}},
};

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
} // namespace

bool ParseHtmlColor(const char* text, ColorRGBA32& out)
{
    out = ColorRGBA32(255, 255, 255, 255);
    if (text == nullptr)
        return false;

    if (text[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            if (StrICmp(text, named.name) == 0)
            {
                out = named.color;
                return true;
            }
        }
        return false;
    }

    const size_t length = std::strlen(text);
    // The length counts the "#". This also bounds the digits at eight; lengths 3, 6 and 8 pass
    // here but are rejected below.
    if (length < 2 || length > 9)
        return false;
    // All digits are checked before the conversion, so out still holds white on rejection.
    for (size_t i = 1; i < length; ++i)
    {
        if (!IsHexDigit(text[i]))
            return false;
    }

    char pairs[8];
    const char* hex = text + 1;
    size_t byteCount = 0;
    if (length == 4 || length == 5)
    {
        // Single digits stand for themselves twice: "F" is "FF".
        byteCount = length - 1;
        // "#F80" becomes "FF8800", that is 255, 136, 0. Four digits fill pairs exactly, with no
        // terminating zero, so byteCount carries the length.
        for (size_t i = 0; i < byteCount; ++i)
            pairs[2 * i] = pairs[2 * i + 1] = text[1 + i];
        hex = pairs;
    }
    else if (length == 7 || length == 9)
        byteCount = (length - 1) / 2;
    else
        return false;

    // The forms without alpha convert three bytes, and the fourth stays at 255, opaque.
    unsigned char bytes[4] = {255, 255, 255, 255};
    HexStringToBytes(hex, byteCount, bytes);
    out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}
