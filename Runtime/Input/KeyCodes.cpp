/*
 * Holds the fixed name of every key code in a table computed at compile time and answers lookups
 * in both directions. Code to name is an index into that table. Name to code is a binary search in
 * a sorted heap map whose entries are views into the same table. The map exists only between
 * BuildKeyNameMap and FreeKeyNameMap; outside that span each name reads as code 0, while code to
 * name keeps working.
 */
#include "Runtime/Input/KeyCodes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "Runtime/Allocator/DynamicArray.h"

namespace
{
// Long enough for "joystick 11 button 19" and its terminator.
constexpr size_t kMaxKeyNameLength = 24;
using KeyName = std::array<char, kMaxKeyNameLength>;
using KeyNameTable = std::array<KeyName, kKeyCodeCount>;

// The table is built in a constant expression, so a text too long for the array stops compilation
// instead of running into the next name.
constexpr void SetName(KeyName& name, const char* text)
{
    size_t i = 0;
    for (; text[i] != '\0'; ++i)
        name[i] = text[i];
    name[i] = '\0';
}

// Appends a decimal number below 100 at position at; the new end.
constexpr size_t AppendNumber(KeyName& name, size_t at, int number)
{
    // 19 gives '1' then '9'; 7 skips this step and gives '7' alone, so numbers carry no leading
    // zero.
    if (number >= 10)
        name[at++] = static_cast<char>('0' + number / 10);
    name[at++] = static_cast<char>('0' + number % 10);
    name[at] = '\0';
    return at;
}

// Returns the position of the terminator, which the next append overwrites.
constexpr size_t AppendText(KeyName& name, size_t at, const char* text)
{
    for (size_t i = 0; text[i] != '\0'; ++i)
        name[at++] = text[i];
    name[at] = '\0';
    return at;
}

// With "[", 4 and "]" the prefix ends at 1, the digit at 2, and the name is "[4]".
constexpr void SetNumbered(KeyName& name, const char* prefix, int number, const char* suffix = "")
{
    const size_t end = AppendNumber(name, AppendText(name, 0, prefix), number);
    AppendText(name, end, suffix);
}

// Codes that none of the blocks below reach, such as 0 or 297 to 299, keep the empty name.
constexpr KeyNameTable MakeKeyNameTable()
{
    KeyNameTable table{};
    for (KeyName& name : table)
        name[0] = '\0';
    SetName(table[8], "backspace");
    SetName(table[9], "tab");
    SetName(table[12], "clear");
    SetName(table[13], "return");
    SetName(table[19], "pause");
    SetName(table[27], "escape");
    SetName(table[32], "space");
    // Punctuation, digits and the at sign; the percent sign has no name.
    for (int code = 33; code <= 64; ++code)
    {
        if (code != 37)
        {
            table[code][0] = static_cast<char>(code);
            table[code][1] = '\0';
        }
    }
    // '[' to 'z'. The capitals, 65 to 90, stay nameless, so "A" finds no code.
    for (int code = 91; code <= 122; ++code)
    {
        table[code][0] = static_cast<char>(code);
        table[code][1] = '\0';
    }
    SetName(table[127], "delete");
    for (int code = 160; code <= 255; ++code)
        SetNumbered(table[code], "world ", code - 160);
    for (int digit = 0; digit <= 9; ++digit)
        SetNumbered(table[256 + digit], "[", digit, "]");
    const char* const keypad[] = {"[.]",  "[/]",   "[*]",  "[-]",    "[+]",  "enter", "equals",  "up",
                                  "down", "right", "left", "insert", "home", "end",   "page up", "page down"};
    // The position in the list fixes the code: "enter" at index 5 is 271, and "page down" ends the
    // block at 281, just before "f1".
    for (int i = 0; i < 16; ++i)
        SetName(table[266 + i], keypad[i]);
    for (int f = 1; f <= 15; ++f)
        SetNumbered(table[281 + f], "f", f);
    const char* const modifiers[] = {"numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
                                     "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
                                     "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
                                     "break",       "menu",      "power",       "euro",        "undo"};
    // Codes 300 to 322, directly below the pointer buttons; an entry inserted in the middle would
    // shift the codes of all later ones.
    for (int i = 0; i < 23; ++i)
        SetName(table[300 + i], modifiers[i]);
    for (int button = 0; button <= 6; ++button)
        SetNumbered(table[kMouseButtonKeyCode + button], "mouse ", button);
    for (int button = 0; button < 20; ++button)
        SetNumbered(table[330 + button], "joystick button ", button);
    for (int joystick = 1; joystick <= 11; ++joystick)
    {
        for (int button = 0; button < 20; ++button)
        {
            // Joystick 1 button 0 is 350; joystick 11 button 19 is 350 + 200 + 19 = 569, the last
            // code.
            KeyName& name = table[350 + 20 * (joystick - 1) + button];
            const size_t end = AppendNumber(name, AppendText(name, 0, "joystick "), joystick);
            AppendNumber(name, AppendText(name, end, " button "), button);
        }
    }
    return table;
}

constexpr KeyNameTable kKeyNames = MakeKeyNameTable();

// The map from name to code: sorted by name (bytes, then length), each name
// once with the highest code that has it, searched by lower bound.
struct KeyNameEntry
{
    // A view into kKeyNames, which lives as long as the program; the entry owns no text.
    std::string_view name;
    int32_t code;
};

dynamic_array<KeyNameEntry>* s_KeyNameMap = nullptr;
} // namespace

const char* KeyCodeToName(int32_t code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return "";
    return kKeyNames[static_cast<size_t>(code)].data();
}

int32_t KeyNameToCode(std::string_view name)
{
    // The empty name must be caught before the search: the map has an entry for it, with code 299.
    if (name.empty() || s_KeyNameMap == nullptr)
        return 0;
    const auto found = std::lower_bound(s_KeyNameMap->begin(), s_KeyNameMap->end(), name,
                                        [](const KeyNameEntry& entry, std::string_view key) { return entry.name < key; });
    // The lower bound is the first name not less than the key, so it can be a different, later
    // name; only equality counts as a hit.
    return found != s_KeyNameMap->end() && found->name == name ? found->code : 0;
}

void BuildKeyNameMap()
{
    if (s_KeyNameMap != nullptr)
        return;
    s_KeyNameMap = KORVA_NEW(dynamic_array<KeyNameEntry>, MemLabel::Input, MemLabel::Input);
    s_KeyNameMap->reserve(kKeyCodeCount);
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        s_KeyNameMap->push_back(KeyNameEntry{std::string_view(kKeyNames[static_cast<size_t>(code)].data()), code});
    // A repeated name keeps its highest code, as successive map stores would;
    // only the empty name repeats.
    std::stable_sort(s_KeyNameMap->begin(), s_KeyNameMap->end(),
                     [](const KeyNameEntry& a, const KeyNameEntry& b) { return a.name < b.name; });
    // Compacts in place. The stable sort left equal names in ascending code order, so overwriting
    // the kept entry leaves the highest code. The write position never passes the read position.
    size_t kept = 0;
    for (size_t i = 0; i < s_KeyNameMap->size(); ++i)
    {
        const KeyNameEntry& entry = (*s_KeyNameMap)[i];
        if (kept > 0 && (*s_KeyNameMap)[kept - 1].name == entry.name)
            (*s_KeyNameMap)[kept - 1] = entry;
        else
            (*s_KeyNameMap)[kept++] = entry;
    }
    s_KeyNameMap->resize(kept);
}

void FreeKeyNameMap()
{
    if (s_KeyNameMap == nullptr)
        return;
    KORVA_DELETE(s_KeyNameMap, MemLabel::Input);
    // Makes later lookups return 0 and lets a later build start afresh.
    s_KeyNameMap = nullptr;
}
