// The fuzz entry of the manifest-resource file reader: every entry it gives
// lies inside the bytes, a damaged file gives none, and the entries written
// again read back the same.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "libtarvic/icalls/mscorlib/System.Reflection/ManifestResources.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

using tarvic::icalls::mscorlib::ManifestResourceEntry;
using tarvic::icalls::mscorlib::ReadManifestResources;
using tarvic::icalls::mscorlib::WriteManifestResources;

KORVA_FUZZ_ENTRY(ManifestResourceFuzzer)(const uint8_t* data, size_t size)
{
    static const bool s_Silenced = []
    {
        SilenceEngineConsole();
        return true;
    }();
    (void)s_Silenced;
    // Exactly the bytes given, as a mapped file would end.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size == 0 ? 1 : size]);
    std::copy(data, data + size, bytes.get());
    std::vector<ManifestResourceEntry> entries;
    const bool read = ReadManifestResources(bytes.get(), size, entries);
    KORVA_FUZZ_CHECK(read || entries.empty(), "a damaged file keeps no entries");
    std::vector<std::pair<std::string, std::string>> resources;
    for (const ManifestResourceEntry& entry : entries)
    {
        KORVA_FUZZ_CHECK(uint64_t(entry.offset) + entry.size <= size, "an entry's data lies inside the file");
        resources.emplace_back(entry.name, std::string(reinterpret_cast<const char*>(bytes.get()) + entry.offset, entry.size));
    }
    if (!read)
        return 0;
    const std::vector<uint8_t> written = WriteManifestResources(resources);
    std::vector<ManifestResourceEntry> again;
    KORVA_FUZZ_CHECK(ReadManifestResources(written.data(), written.size(), again), "a written file reads back");
    KORVA_FUZZ_CHECK(again.size() == entries.size(), "the same number of entries");
    for (size_t i = 0; i < again.size(); ++i)
        KORVA_FUZZ_CHECK(again[i].name == entries[i].name && again[i].size == entries[i].size, "the same names and sizes");
    return 0;
}
