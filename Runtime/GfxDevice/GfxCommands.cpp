/*
 * Turns the command list into runtime tables and moves the untyped data that may follow a command.
 * A lookup goes through an index built at compile time to the entry with the name and marks; an
 * unlisted code yields false, null or zero. The byte and array helpers round alike when writing
 * and reading, so both sides must pass equal sizes and alignments.
 */
#include "Runtime/GfxDevice/GfxCommands.h"

namespace
{
struct GfxCommandEntry
{
    uint32_t code;
    const char* name;
    uint32_t marks;
};

#define KORVA_GFX_COMMAND_ENTRY(code, name, units, marks) {code, #name, KORVA_GFX_MARKS_##marks},
const GfxCommandEntry kGfxCommandEntries[] = {KORVA_GFX_COMMANDS(KORVA_GFX_COMMAND_ENTRY)};
#undef KORVA_GFX_COMMAND_ENTRY
#define KORVA_GFX_COMMAND_LISTED_CODE(code, name, units, marks) code,
constexpr uint32_t kGfxCommandCodes[] = {KORVA_GFX_COMMANDS(KORVA_GFX_COMMAND_LISTED_CODE)};
#undef KORVA_GFX_COMMAND_LISTED_CODE

constexpr size_t kGfxCommandCount = sizeof(kGfxCommandCodes) / sizeof(kGfxCommandCodes[0]);

// The list's entries by code, so that a lookup is one index.
struct GfxCommandIndex
{
    int16_t entries[kGfxCommandLast - kGfxCommandFirst + 1];
    constexpr GfxCommandIndex() : entries()
    {
        // Marks the codes the list leaves out; zero would send them to the first entry.
        for (int16_t& entry : entries)
            entry = -1;
        // Codes and entries expand from the same list, so one position serves both: 10081 stands
        // second, hence slot 80 holds 1.
        for (size_t i = 0; i < kGfxCommandCount; ++i)
            entries[kGfxCommandCodes[i] - kGfxCommandFirst] = static_cast<int16_t>(i);
    }
};
constexpr GfxCommandIndex kGfxCommandIndex;

const GfxCommandEntry* FindGfxCommand(uint32_t code)
{
    // Comes before the subtraction, which would wrap for a smaller code.
    if (code < kGfxCommandFirst || code > kGfxCommandLast)
        return nullptr;
    const int16_t entry = kGfxCommandIndex.entries[code - kGfxCommandFirst];
    return entry >= 0 ? &kGfxCommandEntries[entry] : nullptr;
}
} // namespace

bool IsGfxCommandCode(uint32_t code)
{
    return FindGfxCommand(code) != nullptr;
}

const char* GetGfxCommandName(uint32_t code)
{
    const GfxCommandEntry* entry = FindGfxCommand(code);
    return entry != nullptr ? entry->name : nullptr;
}

uint32_t GetGfxCommandMarks(uint32_t code)
{
    const GfxCommandEntry* entry = FindGfxCommand(code);
    return entry != nullptr ? entry->marks : 0;
}

const uint32_t* GetGfxCommandCodes(size_t& count)
{
    count = kGfxCommandCount;
    return kGfxCommandCodes;
}

void WriteGfxBytes(ThreadedStreamBuffer& stream, const void* data, size_t size)
{
    const uint32_t reserved = static_cast<uint32_t>((size + 3) & ~size_t(3));
    auto* destination = static_cast<uint8_t*>(stream.GetWriteDataPointer(reserved, 4));
    if (destination == nullptr)
        return;
    // data may be null when size is 0, and memcpy must not receive it even then.
    if (size != 0)
        std::memcpy(destination, data, size);
    // Five bytes reserve eight, and the last three are cleared here.
    std::memset(destination + size, 0, reserved - size);
}

const void* ReadGfxBytes(ThreadedStreamBuffer& stream, size_t size)
{
    return stream.GetReadDataPointer(static_cast<uint32_t>((size + 3) & ~size_t(3)), 4);
}

// The caller fills the array; the rounding bytes are not cleared.
void* ReserveGfxArray(ThreadedStreamBuffer& stream, size_t bytes, uint32_t alignment)
{
    return stream.GetWriteDataPointer(static_cast<uint32_t>((bytes + 3) & ~size_t(3)), alignment);
}

const void* ReadGfxArray(ThreadedStreamBuffer& stream, size_t bytes, uint32_t alignment)
{
    return stream.GetReadDataPointer(static_cast<uint32_t>((bytes + 3) & ~size_t(3)), alignment);
}
