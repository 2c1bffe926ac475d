/*
 * Multiplies the system's page count by its page size, once, under the thread-safe initialisation
 * of a function-local static.
 */
#include "Runtime/Utilities/PhysicalMemory.h"

#include <unistd.h>

namespace
{
uint32_t QueryPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened to 64 bits before multiplying: 4194304 pages of 4096 bytes give 16384 MB.
    return static_cast<uint32_t>(static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / (1024u * 1024u));
}
} // namespace

uint32_t GetPhysicalMemoryMB()
{
    static const uint32_t s_PhysicalMemoryMB = QueryPhysicalMemoryMB();
    return s_PhysicalMemoryMB;
}
