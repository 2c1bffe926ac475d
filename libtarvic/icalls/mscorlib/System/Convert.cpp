/*
 * Decodes base64 text into a new managed byte array in two passes. The first counts white space,
 * locates the padding and works out the exact length, so the array is allocated once. The second
 * looks each character up in a table built at compile time and packs four 6-bit values into three
 * bytes. The order matters: the first pass also limits the character codes, which keeps the table
 * lookups of the second in bounds.
 */
#include "libtarvic/icalls/mscorlib/System/Convert.h"

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/include/vm/String.h"

namespace tarvic::icalls::mscorlib::System
{
namespace
{
constexpr uint8_t kInvalid = 0xFF;

// The value of each character up to "z"; "=" counts as 0.
constexpr auto kValues = []
{
    struct Table
    {
        // Codes 0 to 122, where 122 is "z".
        uint8_t values[123];
    } table{};
    // Filled before the real entries are set, because a zero left in place would read as the value
    // of "A".
    for (uint8_t& value : table.values)
        value = kInvalid;
    for (int i = 0; i < 26; ++i)
    {
        table.values['A' + i] = static_cast<uint8_t>(i);
        table.values['a' + i] = static_cast<uint8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i)
        table.values['0' + i] = static_cast<uint8_t>(52 + i);
    table.values[uint8_t('+')] = 62;
    table.values[uint8_t('/')] = 63;
    table.values[uint8_t('=')] = 0;
    return table;
}();

bool IsWhiteSpace(char16_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

[[noreturn]] void RaiseFormat(const char* message)
{
    vm::Exception::Raise(vm::Exception::GetFormatException(message));
}
} // namespace

TarvicArray* Convert::FromBase64String(System_String* text, bool allowWhitespaceOnly)
{
    if (text == nullptr)
        vm::Exception::Raise(vm::Exception::GetArgumentNullException("s"));
    return Base64ToByteArray(vm::String::GetChars(detail::Str(text)), vm::String::GetLength(detail::Str(text)), allowWhitespaceOnly);
}

TarvicArray* Convert::Base64ToByteArray(char16_t* chars, int32_t count, bool allowWhitespaceOnly)
{
    int32_t whiteSpace = 0;
    int32_t firstPad = -1;     // the position of the first "=" among the significant characters
    char16_t last[2] = {0, 0}; // the second-last and last significant characters
    for (int32_t i = 0; i < count; ++i)
    {
        const char16_t c = chars[i];
        // The table ends at "z", so after this test each character can be used as an index without
        // another check.
        if (c > 'z')
            RaiseFormat("Invalid character found.");
        if (IsWhiteSpace(c))
        {
            ++whiteSpace;
            continue;
        }
        // Counted without white space, so that it can be compared with the number of significant
        // characters below.
        if (c == '=' && firstPad < 0)
            firstPad = i - whiteSpace;
        last[0] = last[1];
        last[1] = c;
    }
    // Empty text also ends here, since 0 == 0. Without the flag, both empty and blank text fail
    // the length test that follows.
    if (whiteSpace == count && allowWhitespaceOnly)
        return vm::Array::New(vm::g_CoreClasses.byteClass, 0);
    const int32_t significant = count - whiteSpace;
    if (significant <= 0 || significant % 4 != 0)
        RaiseFormat("Invalid length.");
    // A "=" before the last two characters would shorten its group and leave
    // bytes of the array unwritten.
    if (firstPad >= 0 && firstPad < significant - 2)
        RaiseFormat("Invalid format.");

    // Three bytes per group of four, less one for each "=" at the end: "TWE=" gives 3 - 1 = 2
    // bytes and "TQ==" gives 1.
    const int32_t length = significant / 4 * 3 - (last[0] == '=' ? 1 : 0) - (last[1] == '=' ? 1 : 0);
    TarvicArray* result = vm::Array::New(vm::g_CoreClasses.byteClass, length);
    uint8_t* out = vm::Array::GetFirstElementAddress(result);
    // Shared by both loops: the fast one stops before the last group, and the general one carries
    // on from there because that group may hold padding.
    int32_t i = 0;
    if (whiteSpace == 0)
    {
        // No white space: every group but the last is four plain characters.
        // Invalid characters map to 0xFF, so one test of bit 7 covers all four.
        for (; i + 4 < count; i += 4)
        {
            const uint8_t a = kValues.values[chars[i]], b = kValues.values[chars[i + 1]];
            const uint8_t c = kValues.values[chars[i + 2]], d = kValues.values[chars[i + 3]];
            if (((a | b | c | d) & 0x80) != 0)
                RaiseFormat("Invalid character found.");
            // For "TWFu" the values are 19, 22, 5 and 46. They give 76 | 1 = 77, then 96 | 1 = 97,
            // then 64 | 46 = 110; the casts drop the bits shifted past the byte.
            out[0] = static_cast<uint8_t>((a << 2) | (b >> 4));
            out[1] = static_cast<uint8_t>((b << 4) | (c >> 2));
            out[2] = static_cast<uint8_t>((c << 6) | d);
            out += 3;
        }
    }
    uint8_t values[4];
    char16_t group[4];
    int32_t filled = 0;
    for (; i < count; ++i)
    {
        const char16_t c = chars[i];
        if (IsWhiteSpace(c))
            continue;
        const uint8_t value = kValues.values[c];
        if (value == kInvalid)
            RaiseFormat("Invalid character found.");
        // The character is kept beside its value because "=" and "A" both map to 0 and could not
        // be told apart later.
        group[filled] = c;
        values[filled] = value;
        if (++filled < 4)
            continue;
        filled = 0;
        *out++ = static_cast<uint8_t>((values[0] << 2) | (values[1] >> 4));
        // Each "=" leaves out one byte, matching what was subtracted from the length, so the
        // writes end exactly at the end of the array.
        if (group[2] != '=')
            *out++ = static_cast<uint8_t>((values[1] << 4) | (values[2] >> 2));
        if (group[3] != '=')
            *out++ = static_cast<uint8_t>((values[2] << 6) | values[3]);
    }
    return result;
}
} // namespace tarvic::icalls::mscorlib::System
