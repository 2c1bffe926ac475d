/*
 * Parses and builds the manifest-resource file. Reading makes a single pass with two cursors, one
 * walking the entry table and the other adding up where each resource's data lies, so an entry
 * stores an offset into the caller's buffer and not a copy of the data. The first failed bounds
 * check goes through one helper that empties the result, logs and gives false, so a caller never
 * sees a partial list. Writing makes two passes over the resources, names first and data second,
 * in the same order that reading relies on.
 */
#include "libtarvic/icalls/mscorlib/System.Reflection/ManifestResources.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "libtarvic/include/utils/StringUtils.h"

namespace tarvic::icalls::mscorlib
{
namespace
{
// Advances position only on success. The test subtracts instead of computing position + 4, so it
// can't wrap; with size 10 and position 7 just 3 bytes remain and it gives false.
bool ReadUInt32(const uint8_t* data, size_t size, uint64_t& position, uint32_t& value)
{
    if (position > size || size - position < 4)
        return false;
    value = uint32_t(data[position]) | uint32_t(data[position + 1]) << 8 | uint32_t(data[position + 2]) << 16 |
            uint32_t(data[position + 3]) << 24;
    position += 4;
    return true;
}

void AppendUInt32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

bool Damaged(std::vector<ManifestResourceEntry>& entries, const char* what)
{
    entries.clear();
    ErrorString(utils::StringUtils::Printf("The manifest-resource file is damaged: %s; it has no resources", what).c_str());
    return false;
}
} // namespace

bool ReadManifestResources(const uint8_t* data, size_t size, std::vector<ManifestResourceEntry>& entries)
{
    entries.clear();
    uint64_t position = 0;
    uint32_t headerSize = 0;
    uint32_t count = 0;
    if (!ReadUInt32(data, size, position, headerSize) || !ReadUInt32(data, size, position, count))
        return Damaged(entries, "the header is cut short");
    // Widened before adding, so a header size near the 32-bit limit can't wrap to a small start
    // and pass the next check.
    const uint64_t dataStart = 4 + uint64_t(headerSize);
    if (dataStart > size)
        return Damaged(entries, "the header size runs past the end");
    uint64_t offset = dataStart;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t dataSize = 0;
        uint32_t nameLength = 0;
        if (!ReadUInt32(data, size, position, dataSize) || !ReadUInt32(data, size, position, nameLength))
            return Damaged(entries, "an entry is cut short");
        if (nameLength > size - position)
            return Damaged(entries, "a name runs past the end");
        // offset never exceeds size here: dataStart was checked, and each pass adds a dataSize
        // that fitted. The subtraction therefore can't underflow.
        if (dataSize > size - offset)
            return Damaged(entries, "a resource runs past the end");
        entries.push_back(
            ManifestResourceEntry{std::string(reinterpret_cast<const char*>(data + position), nameLength), uint32_t(offset), dataSize});
        position += nameLength;
        offset += dataSize;
    }
    return true;
}

std::vector<uint8_t> WriteManifestResources(const std::vector<std::pair<std::string, std::string>>& resources)
{
    // Starts at 4 for the count, which the header size includes though it leaves out its own
    // field. One resource named "ab" gives 4 + 8 + 2 = 14, so its data starts at offset 18.
    uint32_t headerSize = 4;
    for (const auto& resource : resources)
        headerSize += uint32_t(8 + resource.first.size());
    std::vector<uint8_t> out;
    AppendUInt32(out, headerSize);
    AppendUInt32(out, uint32_t(resources.size()));
    for (const auto& [name, bytes] : resources)
    {
        AppendUInt32(out, uint32_t(bytes.size()));
        AppendUInt32(out, uint32_t(name.size()));
        for (char c : name)
            out.push_back(uint8_t(c));
    }
    for (const auto& resource : resources)
        for (char c : resource.second)
            out.push_back(uint8_t(c));
    return out;
}
} // namespace tarvic::icalls::mscorlib
