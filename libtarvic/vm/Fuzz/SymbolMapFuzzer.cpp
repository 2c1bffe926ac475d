// The fuzz entry of the symbol-map reader: the bytes as a symbol map, then
// lookups of addresses around every record it holds against a small method
// address table. A map that reads must never send a lookup past its bytes.

#include <cstdint>
#include <cstring>

#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MethodAddressMap.h"
#include "tools/FuzzSupport/FuzzEntry.h"

using tarvic::vm::MethodAddressEntry;
using tarvic::vm::MethodAddressMap;
using tarvic::vm::SymbolMap;

KORVA_FUZZ_ENTRY(SymbolMapFuzzer)(const uint8_t* data, size_t size)
{
    constexpr uint64_t kSlide = 0x400000;
    static const MethodAddressEntry kTable[] = {{kSlide + 0x10, 1}, {kSlide + 0x40, 2}, {kSlide + 0x100, 3}};
    SymbolMap map;
    if (!MethodAddressMap::ReadSymbolMap(data, size, map))
        return 0;
    for (int32_t i = 0; i < map.count && i < 64; ++i)
    {
        uint64_t start = 0;
        uint32_t length = 0;
        std::memcpy(&start, map.records + size_t(i) * SymbolMap::kRecordSize, sizeof(start));
        std::memcpy(&length, map.records + size_t(i) * SymbolMap::kRecordSize + sizeof(start), sizeof(length));
        for (const uint64_t offset : {start, start + length / 2, start + length, start - 1})
            MethodAddressMap::FindMethodIndex(kTable, 3, map, kSlide, kSlide + offset);
    }
    MethodAddressMap::FindMethodIndex(kTable, 3, map, kSlide, kSlide - 1);
    return 0;
}
