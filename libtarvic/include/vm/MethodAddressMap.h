#pragma once

// Native code addresses to methods: the method address table alone, or
// narrowed by a symbol map ("SymbolMap-64": a 32-bit little-endian record
// count, then packed 12-byte records {64-bit start offset from the load
// address, 32-bit length}, sorted by start). Runtime::MethodFromNativeAddress
// loads the map once and asks here.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvic::vm
{
struct MethodAddressEntry;

struct SymbolMap
{
    static constexpr size_t kRecordSize = 12;

    const uint8_t* records = nullptr; // unaligned
    int32_t count = 0;                // 0 or less: no map
};

class MethodAddressMap
{
public:
    // False, the map left empty, when the bytes are shorter than the count
    // says.
    static bool ReadSymbolMap(const void* data, size_t size, SymbolMap& map);
    // Maps the whole file for the life of the process; false when it cannot
    // be opened, mapped or read.
    static bool MapSymbolFile(const std::string& path, SymbolMap& map);
    // The method-definition index of the code at the address, -1 for none.
    static int32_t FindMethodIndex(const MethodAddressEntry* table, size_t count, const SymbolMap& map, uint64_t slide, uint64_t address);
};
} // namespace tarvic::vm
