/*
 * Turns a native code address into a method definition index, or -1 when none fits. A symbol map
 * is first checked and laid over raw bytes, from memory or a mapped file; the search then uses it
 * to find the function's start, or falls back on the address table alone. Both ways use binary
 * searches, so the table must be sorted by address and the map's records by where they end. The
 * map only points into its bytes, which must outlive it.
 */
#include "libtarvic/include/vm/MethodAddressMap.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataLoader.h"

namespace tarvic::vm
{
namespace
{
struct SymbolRecord
{
    uint64_t start;
    uint32_t length;
};

SymbolRecord RecordAt(const SymbolMap& map, int32_t index)
{
    const uint8_t* bytes = map.records + size_t(index) * SymbolMap::kRecordSize;
    SymbolRecord record;
    // Records follow a four-byte count and may be unaligned, so each field is copied out. Copying
    // the whole struct would also take in its padding.
    std::memcpy(&record.start, bytes, sizeof(record.start));
    std::memcpy(&record.length, bytes + sizeof(record.start), sizeof(record.length));
    return record;
}

} // namespace

bool MethodAddressMap::ReadSymbolMap(const void* data, size_t size, SymbolMap& map)
{
    // Resetting first means a failed read leaves no earlier records behind.
    map = SymbolMap();
    int32_t count = 0;
    if (data == nullptr || size < sizeof(count))
        return false;
    std::memcpy(&count, data, sizeof(count));
    // The count comes from the file: never trust it past the bytes there are.
    if (count > 0 && uint64_t(count) > (size - sizeof(count)) / SymbolMap::kRecordSize)
        return false;
    map.records = static_cast<const uint8_t*>(data) + sizeof(count);
    // A negative count gets this far and is stored; FindMethodIndex treats it like an empty map.
    map.count = count;
    return true;
}

bool MethodAddressMap::MapSymbolFile(const std::string& path, SymbolMap& map)
{
    MetadataFileMapping mapping;
    std::string reason;
    if (!mapping.Map(path, reason))
        return false;
    if (!ReadSymbolMap(mapping.Data(), mapping.Size(), map))
    {
        ErrorString((path + ": the symbol map is shorter than its record count; it is ignored").c_str());
        return false;
    }
    mapping.Keep();
    return true;
}

int32_t MethodAddressMap::FindMethodIndex(const MethodAddressEntry* table, size_t count, const SymbolMap& map, uint64_t slide,
                                          uint64_t address)
{
    // This also keeps address - slide below from wrapping around.
    if (address < slide)
        return -1;
    const MethodAddressEntry* end = table + count;
    if (map.count <= 0)
    {
        // Finds the first entry above the address; the one before it holds the method. With starts
        // 0x100, 0x200 and 0x300, address 0x250 stops at 0x300 and yields the method at 0x200,
        // while 0x50 stops at the first entry and yields -1.
        const MethodAddressEntry* above =
            std::upper_bound(table, end, address, [](uint64_t value, const MethodAddressEntry& entry) { return value < entry.address; });
        // The last entry has no end to compare with, so an address past its
        // start is not taken for it.
        if (above == table || above == end)
            return -1;
        return (above - 1)->methodDefinitionIndex;
    }

    const uint64_t offset = address - slide;
    int32_t low = 0;
    int32_t high = map.count;
    while (low < high)
    {
        const int32_t middle = low + (high - low) / 2;
        const SymbolRecord record = RecordAt(map, middle);
        // Looks for the first record that ends after the offset. Ends are exclusive: a record at
        // 0x10 of length 0x10 is passed over for offset 0x20.
        if (record.start + record.length > offset)
            high = middle;
        else
            low = middle + 1;
    }
    if (low == map.count)
        return -1;
    const SymbolRecord record = RecordAt(map, low);
    const uint64_t distance = record.start > offset ? record.start - offset : offset - record.start;
    if (distance > record.length)
        return -1;
    const uint64_t start = slide + record.start;
    const MethodAddressEntry* entry =
        std::lower_bound(table, end, start, [](const MethodAddressEntry& candidate, uint64_t value) { return candidate.address < value; });
    // The symbol's start must equal a table address exactly, so a function outside the method
    // table gives -1 rather than its neighbour's index.
    return entry != end && entry->address == start ? entry->methodDefinitionIndex : -1;
}

} // namespace tarvic::vm
