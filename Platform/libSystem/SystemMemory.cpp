/*
 * Wraps the glibc heap's size query and the kernel's page calls, turning their failure values into
 * null or false where a result is returned.
 */
#include "Platform/libSystem/SystemMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

size_t malloc_size(const void* block)
{
    if (block == nullptr)
        return 0;
    return malloc_usable_size(const_cast<void*>(block));
}

namespace SystemMemory
{
size_t GetPageSize()
{
    static const size_t s_PageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return s_PageSize;
}

void* MapPages(void* hint, size_t length)
{
    void* p = mmap(hint, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    return p == MAP_FAILED ? nullptr : p;
}

void UnmapPages(void* address, size_t length)
{
    munmap(address, length);
}

bool ProtectPages(void* address, size_t length, PageAccess access)
{
    // Any value other than the two below leaves the pages without access.
    int protection = PROT_NONE;
    if (access == kPageReadOnly)
        protection = PROT_READ;
    else if (access == kPageReadWrite)
        protection = PROT_READ | PROT_WRITE;
    return mprotect(address, length, protection) == 0;
}

void DiscardPages(void* address, size_t length)
{
    // The range stays mapped; private anonymous pages read as zero when next touched.
    madvise(address, length, MADV_DONTNEED);
}
} // namespace SystemMemory
