#pragma once

// Maps "global-metadata.dat" for the life of the process. The file comes from
// outside the executable, so before anything reads it the header must fit and
// every table must lie inside the file; otherwise, or when the file cannot be
// opened or mapped, the runtime logs one fatal line and exits with status 1.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarvic::vm
{
class MetadataLoader
{
public:
    // Maps <data directory>/Metadata/<file name>; returns the first byte. Never
    // returns on failure: "Fatal error in the managed runtime: <path>: <reason>".
    static const void* LoadMetadataFile(const char* fileName);

    // The same for a whole path (the dump tool reads files anywhere).
    static const void* LoadMetadataFileAt(const std::string& path);

    // The data directory LoadMetadataFile looks in. Until the runtime's own
    // directory settings exist, the embedding sets it here.
    static void SetDataDirectory(const std::string& directory);
    static const std::string& GetDataDirectory();

    // Why a mapped file cannot be read, or an empty text when it can: the
    // header fits and every table's offset + size lies inside the file.
    static std::string CheckBounds(const void* data, size_t size);

    // Size and path of the last mapping LoadMetadataFile made, 0 and empty before.
    static size_t GetMappedSize();
    static const std::string& GetLoadedPath();
};

// A read-only private mapping of a whole file, released on destruction unless
// released to the process with Keep. Stands in for the operating-system
// layer's file mapping until that exists.
class MetadataFileMapping
{
public:
    MetadataFileMapping() = default;
    MetadataFileMapping(const MetadataFileMapping&) = delete;
    MetadataFileMapping& operator=(const MetadataFileMapping&) = delete;
    ~MetadataFileMapping();

    // False with a reason ("cannot be opened", "cannot be mapped") on failure.
    bool Map(const std::string& path, std::string& reason);
    void Unmap();
    // Leaves the mapping in place for the life of the process.
    void Keep() { m_Kept = true; }

    const void* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    void* m_Data = nullptr;
    size_t m_Size = 0;
    bool m_Kept = false;
};
} // namespace tarvic::vm
