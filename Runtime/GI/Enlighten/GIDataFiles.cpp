/*
 * Finds, opens and reads the precomputed GI files, turning a hash and a kind into a loaded object.
 * The loaders differ only in their extension and in a small read function; LoadGIFile does the
 * naming, opening, reporting and storing for them. Kinds parsed here check their sizes against the
 * bytes left in the file before they allocate, and they free a partly built object themselves. The
 * free functions undo what the loaders stored, and WriteGIFixtureFolder writes files under the
 * same names and extensions that the loaders look for.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/GIFixtureBuilder.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/FileUtilities/PathNameUtility.h"
#include "Runtime/GI/Enlighten/KorvaGeoStream.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr int32_t kRunningPlatform = -1;
constexpr int32_t kAllSections = -1;
constexpr int32_t kSystemCoreSections = 4;
// FileAccessor::Open flags of a GI file.
constexpr uint32_t kGIFileOpenFlags = 3;

bool StartsWith(const char* text, const char* prefix)
{
    // substr clamps to the text's length, so a text shorter than the prefix compares unequal
    // instead of failing.
    return std::string_view(text).substr(0, std::string_view(prefix).size()) == prefix;
}

bool OpenUnder(FileAccessor& file, const char* base, const char* relativePath)
{
    // The base decides whether the joined path is absolute, so only a relative base sends the
    // result through PathToAbsolute.
    EngineString path = AppendPathName(base, relativePath);
    if (!IsAbsolutePath(base))
        path = PathToAbsolute(path.c_str());
    return file.Open(path.c_str(), kFileOpenRead, kGIFileOpenFlags);
}

// The extension of a kind, with the running platform's tag for the kinds built
// per processor family.
EngineString Extension(const char* kind, bool perPlatform)
{
    return perPlatform ? AppendPathNameExtension(kind, Geo::GetPlatformTag(kRunningPlatform)) : EngineString(kind);
}

// Bytes of the file after the stream's position.
uint64_t BytesLeft(FileAccessor& file, const KorvaGeoStream& stream)
{
    // A position at or past the end gives 0; a plain subtraction would wrap to a huge unsigned
    // number and let a bad size pass the checks built on this.
    const uint64_t size = file.Size();
    return stream.GetPosition() < size ? size - stream.GetPosition() : 0;
}

// The steps every loader shares: name, open, read through a stream, report.
template <class T, class Read> bool LoadGIFile(T*& out, const char* folder, const Hash128& hash, const EngineString& extension, Read read)
{
    // The read function returns a finished object or null, and on null it must already have freed
    // whatever it made, because nothing here knows how to free a T. Since out is assigned only at
    // the end, a caller's pointer keeps its old value on failure. The relative path, not the full
    // one, goes into the message.
    const EngineString relative = GetGIFilePath(hash, extension.c_str());
    FileAccessor file;
    if (!OpenGIFile(file, folder, relative.c_str(), false))
        return false;
    // Declared after the file, so it is destroyed first and does not outlive the file it reads
    // from.
    KorvaGeoStream stream(file);
    T* object = read(stream, file);
    if (object == nullptr)
    {
        ErrorString(Format("Failed reading from: '%s'.\n", relative.c_str()));
        return false;
    }
    out = object;
    return true;
}

// One element of that size read whole.
bool ReadValue(KorvaGeoStream& stream, void* value, size_t size)
{
    // Asking for one element of the full size makes a partial read count as 0, hence as a failure.
    return stream.Read(value, size, 1) == 1;
}
} // namespace

EngineString GetGIFilePath(const Hash128& hash, const char* extension)
{
    // The leading two digits become the folder and are repeated in the file name: a hash starting
    // with "3f" is found at "3f/3f…" plus the extension. WriteGIFixtureFolder uses this too, so a
    // change here moves both reading and writing.
    const EngineString digits = Hash128ToString(hash);
    return AppendPathNameExtension(AppendPathName(std::string_view(digits).substr(0, 2), digits), extension);
}

bool OpenGIFile(FileAccessor& file, const char* baseFolder, const char* relativePath, bool quiet)
{
    if (OpenUnder(file, baseFolder, relativePath))
        return true;
    // The base folder is tried first, so a file present in both places is taken from there. For
    // the base "archive:/a/b/c" the second place is "archive:/a/Lightmaps", with the same relative
    // path below it. Only when both fail is the error logged.
    if (StartsWith(baseFolder, "archive:/"))
    {
        const EngineString lightmaps = AppendPathName(DeleteLastPathNameComponent(DeleteLastPathNameComponent(baseFolder)), "Lightmaps");
        if (OpenUnder(file, lightmaps.c_str(), relativePath))
            return true;
    }
    if (!quiet)
        ErrorString(Format("Failed opening GI file: '%s'.\n", relativePath));
    return false;
}

bool LoadInputWorkspace(Enlighten::InputWorkspace*& out, const char* folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, Extension("iws", true),
                      [](KorvaGeoStream& stream, FileAccessor&) { return Enlighten::ReadInputWorkspace(stream, kAllSections); });
}

bool LoadVisibilityData(Enlighten::VisibilityData*& out, const char* folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, Extension("vis", false),
                      [](KorvaGeoStream& stream, FileAccessor& file) -> Enlighten::VisibilityData*
                      {
                          // The file is a 4-byte length followed by that many bytes. A file of 104
                          // bytes can therefore state a length of at most 100.
                          uint32_t length = 0;
                          // The length must fit the file before anything is allocated.
                          if (!ReadValue(stream, &length, 4) || length > BytesLeft(file, stream))
                              return nullptr;
                          // A length of 0 still gets a 16-byte block, so SetupVisibilityData is
                          // given a real address and decides itself whether empty data is
                          // acceptable.
                          void* block = Geo::GeoAlignedMalloc(length == 0 ? 16 : length, 16, "VisibilityData");
                          if (block == nullptr)
                              return nullptr;
                          if (length > 0)
                              stream.Read(block, 1, length);
                          // The result of the block read is not looked at above; IsOk is what
                          // catches a read that failed, and it must be asked before the bytes are
                          // interpreted. If setup gives null the block is still ours and is freed
                          // here. On success it stays allocated, since the data was set up in it,
                          // and goes later through FreeVisibilityData.
                          Enlighten::VisibilityData* data = stream.IsOk() ? Enlighten::SetupVisibilityData(block, length) : nullptr;
                          if (data == nullptr)
                              Geo::GeoAlignedFree(block, "VisibilityData");
                          return data;
                      });
}

bool LoadClusterAlbedoWorkspace(Enlighten::ClusterAlbedoWorkspaceMaterialData*& out, const char* folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, Extension("caw", false),
                      [](KorvaGeoStream& stream, FileAccessor&) { return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(stream); });
}

bool LoadRadSystemCore(Enlighten::RadSystemCore*& out, const char* folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, Extension("rsc", true),
                      [](KorvaGeoStream& stream, FileAccessor&) { return Enlighten::ReadRadSystemCore(stream, kSystemCoreSections); });
}

bool LoadRGBXTexture(Geo::GeoRGBXTexture*& out, const char* folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, Extension("rgb", false),
                      [](KorvaGeoStream& stream, FileAccessor&) -> Geo::GeoRGBXTexture*
                      {
                          Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
                          if (texture != nullptr && !texture->ReadFromStream(stream, -1))
                          {
                              // A texture that was created but could not be read is released here,
                              // because LoadGIFile sees only the null.
                              texture->Release();
                              texture = nullptr;
                          }
                          return texture;
                      });
}

bool LoadGITexelMap(GITexelMap*& out, const char* folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, Extension("ecm", false),
                      [](KorvaGeoStream& stream, FileAccessor& file) -> GITexelMap*
                      {
                          // The layout is width, height, then one 32-bit value per texel. The
                          // failure paths below can all use FreeGITexelMap because the fields
                          // start out null and zero, so a map without texels can be freed as well.
                          GITexelMap* map = KORVA_NEW(GITexelMap, MemLabel::GI);
                          if (!ReadValue(stream, &map->m_Width, 4) || !ReadValue(stream, &map->m_Height, 4))
                          {
                              FreeGITexelMap(map);
                              return nullptr;
                          }
                          // A negative side fails: its product would pass as an area.
                          if (map->m_Width < 0 || map->m_Height < 0)
                          {
                              FreeGITexelMap(map);
                              return nullptr;
                          }
                          // Both sides are widened before the product. In 32 bits, 65536 × 65536
                          // would wrap to 0 and pass for an empty map.
                          const uint64_t area = uint64_t(map->m_Width) * uint64_t(map->m_Height);
                          // An empty map is a success: the object is returned with its texels left
                          // null, so users must check the area before they read them.
                          if (area == 0)
                              return map;
                          // Compares in whole texels of 4 bytes. A 10 × 10 map needs 400 bytes;
                          // with 399 left the division gives 99, which is less than 100, and the
                          // load fails.
                          if (area > BytesLeft(file, stream) / 4)
                          {
                              FreeGITexelMap(map);
                              return nullptr;
                          }
                          map->m_Texels = static_cast<uint32_t*>(KORVA_MALLOC_ALIGNED(MemLabel::GI, area * 4, 16));
                          // A short read leaves part of the array unset, so anything but the full
                          // area discards the map.
                          if (map->m_Texels == nullptr || stream.Read(map->m_Texels, 4, area) != area)
                          {
                              FreeGITexelMap(map);
                              return nullptr;
                          }
                          return map;
                      });
}

bool LoadRadProbeSetCore(Enlighten::RadProbeSetCore*& out, const char* folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, Extension("rpc", true),
                      [](KorvaGeoStream& stream, FileAccessor&) { return Enlighten::ReadRadProbeSetCore(stream, kAllSections); });
}

bool LoadProbeSetPositions(ProbeSetPositions*& out, const char* folder, const Hash128& hash)
{
    return LoadGIFile(out, folder, hash, Extension("pos", false),
                      [](KorvaGeoStream& stream, FileAccessor& file) -> ProbeSetPositions*
                      {
                          ProbeSetPositions* positions = Geo::GeoNew<ProbeSetPositions>("ProbeSetPositions");
                          if (positions == nullptr)
                              return nullptr;
                          // Counts positions, not bytes: each is four floats, 16 bytes, so a count
                          // of 3 needs 48 bytes left after it. The product is formed in 64 bits so
                          // that a large count cannot wrap below the limit. A count of 0 skips the
                          // array and yields an empty set.
                          uint32_t count = 0;
                          // The count must fit the file before the array grows.
                          bool read = ReadValue(stream, &count, 4) && uint64_t(count) * sizeof(ProbeSetPosition) <= BytesLeft(file, stream);
                          if (read && count > 0)
                              read = positions->resize_uninitialized(count) &&
                                     stream.Read(positions->data(), sizeof(ProbeSetPosition), count) == count;
                          if (!read)
                          {
                              // Covers a bad count, a failed resize and a short read alike; the
                              // array object exists in each case.
                              FreeProbeSetPositions(positions);
                              return nullptr;
                          }
                          return positions;
                      });
}

void FreeGITexelMap(GITexelMap* map)
{
    if (map == nullptr)
        return;
    KORVA_FREE(MemLabel::GI, map->m_Texels);
    KORVA_DELETE(map, MemLabel::GI);
}

void FreeProbeSetPositions(ProbeSetPositions* positions)
{
    if (positions != nullptr)
        positions->clear();
    Geo::GeoDelete(positions, "ProbeSetPositions ptr");
}

// Frees the six fields the file loaders fill. The render buffers and material workspaces made
// after the system was added are neither freed nor cleared here; their owner has to release them
// separately. The pointers are nulled because the record may stay in its map after this, where a
// stale pointer would look like loaded data.
void FreeLoadedGIData(RadiosityData& data)
{
    Enlighten::FreeInputWorkspace(data.m_InputWorkspace);
    Enlighten::FreeVisibilityData(data.m_VisibilityData);
    Enlighten::FreeRadSystemCore(data.m_SystemCore);
    Enlighten::FreeClusterAlbedoWorkspaceMaterialData(data.m_MaterialData);
    if (data.m_AlbedoTexture != nullptr)
        data.m_AlbedoTexture->Release();
    FreeGITexelMap(data.m_TexelMap);
    data.m_InputWorkspace = nullptr;
    data.m_VisibilityData = nullptr;
    data.m_SystemCore = nullptr;
    data.m_MaterialData = nullptr;
    data.m_AlbedoTexture = nullptr;
    data.m_TexelMap = nullptr;
}

void FreeLoadedGIData(ProbeSetData& data)
{
    Enlighten::FreeRadProbeSetCore(data.m_ProbeSetCore);
    FreeProbeSetPositions(data.m_Positions);
    data.m_ProbeSetCore = nullptr;
    data.m_Positions = nullptr;
}

bool WriteGIFixtureFolder(const char* folder, const Hash128& systemHash, const Hash128& probeSetHash, const Enlighten::FixtureFiles& files)
{
    // Holds references to the hash and the bytes, so the table is valid only while the arguments
    // of the call are.
    struct File
    {
        const Hash128& hash;
        EngineString extension;
        const std::vector<uint8_t>& bytes;
    };
    // Kinds and platform flags must match those in the loaders above: writing "iws" without the
    // tag, for example, would give a name LoadInputWorkspace does not look for.
    const File all[] = {
        {systemHash, Extension("iws", true), files.inputWorkspace}, {systemHash, Extension("vis", false), files.visibility},
        {systemHash, Extension("caw", false), files.materialData},  {systemHash, Extension("rsc", true), files.systemCore},
        {systemHash, Extension("rgb", false), files.albedo},        {systemHash, Extension("ecm", false), files.texelMap},
        {probeSetHash, Extension("rpc", true), files.probeSetCore}, {probeSetHash, Extension("pos", false), files.probePositions},
    };
    for (const File& file : all)
    {
        // The folder is created per file because its name comes from the hash, and the two hashes
        // usually start with different digits. The first failure ends the loop and leaves the
        // files already written in place.
        const EngineString path = AppendPathName(folder, GetGIFilePath(file.hash, file.extension.c_str()));
        if (!CreateDirectoryRecursive(DeleteLastPathNameComponent(path).c_str()) ||
            !WriteBytesToFile(file.bytes.data(), file.bytes.size(), path.c_str()))
            return false;
    }
    return true;
}
