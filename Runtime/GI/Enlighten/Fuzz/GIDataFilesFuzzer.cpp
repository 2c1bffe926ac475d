// The GI data file loaders: a kind byte, then the bytes as that kind's file in
// a folder of its own, read by the kind's loader (the kit's readers for the
// kit's blocks). Nothing may crash, and no kit allocation may exceed what the
// bytes could hold.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "Platform/Enlighten/GeoCore.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/Fuzz/GIDataFileKinds.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/Tests/GIFixtureScene.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
// Refuses any block larger than the input could describe: a reader copies at
// most the bytes it holds, plus its fixed records.
class BoundedAllocator : public Geo::AnsiAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* tag) override
    {
        KORVA_FUZZ_CHECK(size <= m_Limit, "a kit allocation beyond what the bytes can hold");
        return Geo::AnsiAllocator::Allocate(size, alignment, tag);
    }
    size_t m_Limit = 0;
};

const std::string& Folder()
{
    static const std::string folder = MakeFuzzFolder("gidata");
    return folder;
}
} // namespace

KORVA_FUZZ_ENTRY(GIDataFilesFuzzer)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (GetFileSystem() == nullptr)
        CreateFileSystem();
    SilenceEngineConsole();
    const GIDataFileKind& kind = kGIDataFileKinds[data[0] % kGIDataFileKindCount];
    const Hash128 hash = kind.probeSet ? GIFixtureProbeSetHash() : GIFixtureSystemHash();
    const std::string folder = Folder();
    const std::string relative = GetGIFilePath(hash, kind.extension).c_str();
    mkdir((folder + "/" + relative.substr(0, 2)).c_str(), 0700);
    if (!WriteWholeFile(folder + "/" + relative, data + 1, size - 1))
        abort();

    BoundedAllocator allocator;
    allocator.m_Limit = size + 256;
    Geo::SetMemoryAllocator(&allocator);
    RadiosityDataMap systems;
    ProbeSetDataMap probeSets;
    bool loaded = false;
    switch (data[0] % kGIDataFileKindCount)
    {
    case 0:
        loaded = StoreRadiosityDataField<&RadiosityData::m_InputWorkspace, LoadInputWorkspace>(folder.c_str(), hash, systems);
        break;
    case 1:
        loaded = StoreRadiosityDataField<&RadiosityData::m_VisibilityData, LoadVisibilityData>(folder.c_str(), hash, systems);
        break;
    case 2:
        loaded = StoreRadiosityDataField<&RadiosityData::m_MaterialData, LoadClusterAlbedoWorkspace>(folder.c_str(), hash, systems);
        break;
    case 3:
        loaded = StoreRadiosityDataField<&RadiosityData::m_SystemCore, LoadRadSystemCore>(folder.c_str(), hash, systems);
        break;
    case 4:
        loaded = StoreRadiosityDataField<&RadiosityData::m_AlbedoTexture, LoadRGBXTexture>(folder.c_str(), hash, systems);
        break;
    case 5:
        loaded = StoreRadiosityDataField<&RadiosityData::m_TexelMap, LoadGITexelMap>(folder.c_str(), hash, systems);
        break;
    case 6:
        loaded = StoreProbeSetDataField<&ProbeSetData::m_ProbeSetCore, LoadRadProbeSetCore>(folder.c_str(), hash, probeSets);
        break;
    default:
        loaded = StoreProbeSetDataField<&ProbeSetData::m_Positions, LoadProbeSetPositions>(folder.c_str(), hash, probeSets);
        break;
    }
    KORVA_FUZZ_CHECK(loaded == (systems.size() + probeSets.size() == 1), "a record exactly when the load worked");
    for (auto& [key, record] : systems)
        FreeLoadedGIData(record);
    for (auto& [key, record] : probeSets)
        FreeLoadedGIData(record);
    Geo::SetMemoryAllocator(nullptr);
    RestoreEngineConsole();
    return 0;
}
