/*
 * Maps a metadata file read-only, checks that its header and tables fit inside it, and returns a
 * raw pointer to the mapped bytes. Loading by name prefixes the data directory, so that directory
 * has to be set first. A failed mapping or bounds check ends in a fatal error built from the path
 * and the reason, not in an error return. The path and size of the latest successful load stay in
 * file-local state for the getters.
 */
#include "libtarvic/include/vm/MetadataLoader.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Logging/LogAssert.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/vm/Internal/FatalError.h"

namespace tarvic::vm
{
namespace
{
// The function-local static is built on first call, so use during static initialization elsewhere
// is fine.
std::string& DataDirectory()
{
    static std::string s_Directory;
    return s_Directory;
}

size_t s_MappedSize = 0;

std::string& LoadedPath()
{
    static std::string s_Path;
    return s_Path;
}

[[noreturn]] void Fatal(const std::string& path, const std::string& reason)
{
    FatalError((path + ": " + reason).c_str());
}
} // namespace

MetadataFileMapping::~MetadataFileMapping()
{
    if (!m_Kept)
        Unmap();
}

bool MetadataFileMapping::Map(const std::string& path, std::string& reason)
{
    Unmap();
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        reason = "cannot be opened";
        return false;
    }
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(descriptor);
        reason = "cannot be mapped";
        return false;
    }
    const size_t size = size_t(info.st_size);
    // mmap rejects a zero length, so an empty file yields null data with size 0 and still counts
    // as mapped; CheckBounds then turns it down.
    void* data = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    // The mapping stays valid after its descriptor is closed.
    const bool closed = ::close(descriptor) == 0;
    if (size != 0 && data == MAP_FAILED)
    {
        reason = "cannot be mapped";
        return false;
    }
    if (!closed)
    {
        // A handle that does not close leaves the mapping unreliable: drop it.
        if (data != nullptr)
            ::munmap(data, size);
        reason = "cannot be mapped";
        return false;
    }
    m_Data = data;
    m_Size = size;
    return true;
}

void MetadataFileMapping::Unmap()
{
    if (m_Data != nullptr)
        ::munmap(m_Data, m_Size);
    m_Data = nullptr;
    m_Size = 0;
    m_Kept = false;
}

std::string MetadataLoader::CheckBounds(const void* data, size_t size)
{
    if (data == nullptr || size < kMetadataHeaderSize)
        return "shorter than its " + std::to_string(kMetadataHeaderSize) + "-byte header";
    const auto* header = static_cast<const TarvicGlobalMetadataHeader*>(data);
    for (uint32_t t = 0; t < kMetadataTableCount; ++t)
    {
        // The sum is taken in 64 bits: offset 0xFFFFFFF0 plus size 0x20 gives 0x100000010, where
        // 32 bits would wrap to 0x10 and pass.
        const uint64_t end = uint64_t(header->tables[t].offset) + uint64_t(header->tables[t].size);
        // A table may end exactly at the end of the file.
        if (end > size)
            return "table at header offset " + std::to_string(HeaderOffsetOf(MetadataTable(t))) + " lies outside the file";
    }
    return "";
}

const void* MetadataLoader::LoadMetadataFileAt(const std::string& path)
{
    // The mapping stays for the life of the process.
    MetadataFileMapping mapping;
    std::string reason;
    if (!mapping.Map(path, reason))
        Fatal(path, reason);
    reason = CheckBounds(mapping.Data(), mapping.Size());
    if (!reason.empty())
        Fatal(path, reason);
    // Without this, the destructor would unmap the bytes behind the returned pointer.
    mapping.Keep();
    s_MappedSize = mapping.Size();
    LoadedPath() = path;
    return mapping.Data();
}

const void* MetadataLoader::LoadMetadataFile(const char* fileName)
{
    return LoadMetadataFileAt(DataDirectory() + "/Metadata/" + fileName);
}

void MetadataLoader::SetDataDirectory(const std::string& directory)
{
    DataDirectory() = directory;
}

const std::string& MetadataLoader::GetDataDirectory()
{
    return DataDirectory();
}

const std::string& MetadataLoader::GetLoadedPath()
{
    return LoadedPath();
}

size_t MetadataLoader::GetMappedSize()
{
    // Zero until a load has succeeded.
    return s_MappedSize;
}
} // namespace tarvic::vm
