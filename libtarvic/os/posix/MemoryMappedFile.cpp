/*
 * Maps files read-only into memory and remembers the length of each view by its address, because
 * munmap needs a length that the caller of Unmap may not have. One lock guards the record.
 */
#include "os/MemoryMappedFile.h"

#include <sys/mman.h>

#include <map>

#include "Runtime/Threads/LockRank.h"
#include "os/FastMutex.h"
#include "os/File.h"

namespace tarvic::os
{
namespace
{
struct MappedViews
{
    FastMutex mutex{LockRank::kMappedViews};
    std::map<void*, size_t> lengths;
};

MappedViews& GetMappedViews()
{
    static MappedViews* const s_Views = new MappedViews();
    return *s_Views;
}
[[maybe_unused]] MappedViews& s_MappedViewsAtStart = GetMappedViews();
} // namespace

void* MemoryMappedFile::Map(FileHandle* file, size_t length, size_t offset)
{
    MappedViews& views = GetMappedViews();
    FastAutoLock lock(&views.mutex);
    // A length of 0 asks for the whole file. An empty file yields null, since mmap rejects a zero
    // length.
    if (length == 0)
    {
        int error = 0;
        const int64_t fileLength = File::GetLength(file, &error);
        if (error != kErrorCodeSuccess || fileLength <= 0)
            return nullptr;
        length = static_cast<size_t>(fileLength);
    }
    // The offset must be a multiple of the page size, or the mapping fails. The view stays valid
    // after the file is closed.
    void* address = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file->fd, static_cast<off_t>(offset));
    if (address == MAP_FAILED)
        return nullptr;
    views.lengths[address] = length;
    return address;
}

void MemoryMappedFile::Unmap(void* address, size_t length)
{
    MappedViews& views = GetMappedViews();
    FastAutoLock lock(&views.mutex);
    if (length == 0)
    {
        const auto found = views.lengths.find(address);
        // An unknown address leaves the length at 0, and nothing is unmapped.
        length = found != views.lengths.end() ? found->second : 0;
    }
    if (length != 0)
        munmap(address, length);
}
} // namespace tarvic::os
