#pragma once

#include <cstdint>
#include <map>
#include <type_traits>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GI/Enlighten/GIGuidSet.h"
#include "Runtime/Hashing/Hash128.h"
#include "Runtime/Strings/EngineString.h"

class FileAccessor;
namespace Geo
{
class GeoRGBXTexture;
}
namespace Enlighten
{
struct InputWorkspace;
struct VisibilityData;
struct ClusterAlbedoWorkspaceMaterialData;
struct RadSystemCore;
struct RadProbeSetCore;
struct FixtureFiles;
} // namespace Enlighten

// The precomputed GI data files of a scene, one per kind for every system and
// probe set, named by the 128-bit hash of the system or probe set, and the
// records they load into. Main thread.

// A chart index per texel ("ecm"), created and freed under the label GI.
struct GITexelMap
{
    uint32_t* m_Texels = nullptr; // width × height, 16-byte aligned; null when empty
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};

struct alignas(16) ProbeSetPosition
{
    float x, y, z, w;
};

// One position per probe ("pos"). The array object is allocated through the
// kit's allocator (tag "ProbeSetPositions", freed as "ProbeSetPositions ptr").
using ProbeSetPositions = dynamic_array<ProbeSetPosition>;

// What one system's files load into; every pointer null until loaded.
struct RadiosityData
{
    Enlighten::InputWorkspace* m_InputWorkspace = nullptr;
    Enlighten::VisibilityData* m_VisibilityData = nullptr;
    Enlighten::RadSystemCore* m_SystemCore = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* m_MaterialData = nullptr;
    Geo::GeoRGBXTexture* m_AlbedoTexture = nullptr;
    GITexelMap* m_TexelMap = nullptr;
    // Made once the system is added (albedo and emission renders, material
    // workspaces).
    void* m_AlbedoTextureData = nullptr;
    void* m_EmissiveTextureData = nullptr;
    void* m_DynamicMaterialWorkspace = nullptr;
    void* m_AlbedoBuffer = nullptr;
    void* m_EmissiveBuffer = nullptr;
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* m_ProbeSetCore = nullptr;
    ProbeSetPositions* m_Positions = nullptr;
};

struct GIHashLess
{
    bool operator()(const Hash128& a, const Hash128& b) const { return GIGuidLess(a, b); }
};

using RadiosityDataMap = std::map<Hash128, RadiosityData, GIHashLess, stl_allocator<std::pair<const Hash128, RadiosityData>, MemLabel::GI>>;
using ProbeSetDataMap = std::map<Hash128, ProbeSetData, GIHashLess, stl_allocator<std::pair<const Hash128, ProbeSetData>, MemLabel::GI>>;

// "<first two hex digits>/<32 hex digits>.<extension>".
EngineString GetGIFilePath(const Hash128& hash, const char* extension);

// Opens the file for reading under the base folder (made absolute when it is
// not); a base below "archive:/" falls back to its parent's parent joined with
// "Lightmaps". Unless quiet, a failure logs "Failed opening GI file: '%s'.\n"
// with the relative path.
bool OpenGIFile(FileAccessor& file, const char* baseFolder, const char* relativePath, bool quiet);

// Each loads the hash's file of its kind under the GI data folder. True with
// the new object in out; false, with the failure logged and nothing stored,
// when the file cannot be opened or read.
bool LoadInputWorkspace(Enlighten::InputWorkspace*& out, const char* folder, const Hash128& hash);
bool LoadVisibilityData(Enlighten::VisibilityData*& out, const char* folder, const Hash128& hash);
bool LoadClusterAlbedoWorkspace(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const char* folder, const Hash128& hash);
bool LoadRadSystemCore(Enlighten::RadSystemCore*& out, const char* folder, const Hash128& hash);
bool LoadRGBXTexture(Geo::GeoRGBXTexture*& out, const char* folder, const Hash128& hash);
bool LoadGITexelMap(GITexelMap*& out, const char* folder, const Hash128& hash);
bool LoadRadProbeSetCore(Enlighten::RadProbeSetCore*& out, const char* folder, const Hash128& hash);
bool LoadProbeSetPositions(ProbeSetPositions*& out, const char* folder, const Hash128& hash);

void FreeGITexelMap(GITexelMap* map);
void FreeProbeSetPositions(ProbeSetPositions* positions);

// Loads one kind into the hash's record (made with every field empty when the
// map has none); false, with the map untouched, when the loader fails.
template <auto Field, auto Loader, class Map> bool StoreGIDataField(const char* folder, const Hash128& hash, Map& records)
{
    std::remove_reference_t<decltype(typename Map::mapped_type{}.*Field)> object = nullptr;
    if (!Loader(object, folder, hash))
        return false;
    records[hash].*Field = object;
    return true;
}

template <auto Field, auto Loader> bool StoreRadiosityDataField(const char* folder, const Hash128& hash, RadiosityDataMap& records)
{
    return StoreGIDataField<Field, Loader>(folder, hash, records);
}

template <auto Field, auto Loader> bool StoreProbeSetDataField(const char* folder, const Hash128& hash, ProbeSetDataMap& records)
{
    return StoreGIDataField<Field, Loader>(folder, hash, records);
}

// Frees what the loaders stored in a record and empties those fields.
void FreeLoadedGIData(RadiosityData& data);
void FreeLoadedGIData(ProbeSetData& data);

// Writes a system's and a probe set's fixture files under the folder by the
// engine's names; false when a file cannot be written.
bool WriteGIFixtureFolder(const char* folder, const Hash128& systemHash, const Hash128& probeSetHash, const Enlighten::FixtureFiles& files);
