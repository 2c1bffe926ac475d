#pragma once

// The coding of an input of the input field's edit entry, shared by the entry
// and its seed writer. Four setting bytes: line type (mod 3), validation
// (mod 6), character limit (mod 9, 0 unlimited), flags (1 read-only, 2
// password input). Then steps, each an opcode byte (mod 5) and its operands,
// numbers little-endian:
//   0 text: a count byte and that many UTF-16 units, assigned through the setter;
//   1 key: key code (2 bytes), modifiers (1), character (2), through KeyPressed;
//   2 keyboard: a count byte, that many units, a byte (1 done, 2 cancelled):
//     the keyboard's text, then a late update;
//   3 caret: anchor and focus (2 bytes each, signed) through their setters;
//   4 queued key: as 1, queued as a GUI event for the event loop.
// A truncated step ends the input.

#include <cstdint>
#include <string>
#include <vector>

namespace input_field_fuzz
{
enum Op : uint8_t
{
    kText = 0,
    kKey = 1,
    kKeyboard = 2,
    kCaret = 3,
    kQueuedKey = 4,
    kOpCount = 5,
};

inline void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t(value >> 8));
}

inline void PutUnits(std::vector<uint8_t>& out, const std::u16string& text)
{
    const size_t count = text.size() < 255 ? text.size() : 255;
    out.push_back(uint8_t(count));
    for (size_t i = 0; i < count; ++i)
        Put16(out, text[i]);
}

inline std::vector<uint8_t> Settings(uint8_t lineType, uint8_t validation, uint8_t limit, uint8_t flags)
{
    return {lineType, validation, limit, flags};
}

inline void PutText(std::vector<uint8_t>& out, const std::u16string& text)
{
    out.push_back(kText);
    PutUnits(out, text);
}

inline void PutKey(std::vector<uint8_t>& out, uint16_t keyCode, uint8_t modifiers, char16_t character, bool queued = false)
{
    out.push_back(queued ? kQueuedKey : kKey);
    Put16(out, keyCode);
    out.push_back(modifiers);
    Put16(out, character);
}

inline void PutKeyboard(std::vector<uint8_t>& out, const std::u16string& text, bool done, bool canceled)
{
    out.push_back(kKeyboard);
    PutUnits(out, text);
    out.push_back(uint8_t((done ? 1 : 0) | (canceled ? 2 : 0)));
}

inline void PutCaret(std::vector<uint8_t>& out, int16_t anchor, int16_t focus)
{
    out.push_back(kCaret);
    Put16(out, uint16_t(anchor));
    Put16(out, uint16_t(focus));
}
} // namespace input_field_fuzz
