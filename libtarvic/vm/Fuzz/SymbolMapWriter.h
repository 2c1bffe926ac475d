#pragma once

// Writes symbol maps in the form the method lookup reads: the record count,
// then packed {start, length} records, little-endian. The runtime writes none
// of its own; the tests and the fuzz seeds use this.

#include <cstdint>
#include <vector>

namespace tarvic::vm::testing
{
struct SymbolMapEntry
{
    uint64_t start;
    uint32_t length;
};

inline void AppendLittleEndian(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The count written is the number of entries unless one is given.
inline std::vector<uint8_t> WriteSymbolMap(const std::vector<SymbolMapEntry>& entries, int64_t count = -1)
{
    std::vector<uint8_t> out;
    AppendLittleEndian(out, uint32_t(count < 0 ? int64_t(entries.size()) : count), 4);
    for (const SymbolMapEntry& entry : entries)
    {
        AppendLittleEndian(out, entry.start, 8);
        AppendLittleEndian(out, entry.length, 4);
    }
    return out;
}
} // namespace tarvic::vm::testing
