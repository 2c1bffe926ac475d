#pragma once

#include <cstddef>

// The system heap's block-size query and the page calls of the debug allocator,
// as the engine's platform offers them.

// Usable size of a block that the glibc heap handed out; the caller must know that
// the pointer is the start of such a live block (glibc cannot tell foreign
// pointers apart and treats them as undefined).
size_t malloc_size(const void* block);

namespace SystemMemory
{
enum PageAccess
{
    kPageNoAccess,
    kPageReadOnly,
    kPageReadWrite,
};

size_t GetPageSize();

// Private anonymous read-write pages, placed at the hint when that range is free;
// null when the system refuses.
void* MapPages(void* hint, size_t length);
void UnmapPages(void* address, size_t length);
bool ProtectPages(void* address, size_t length, PageAccess access);
// Tells the system that the pages' contents are no longer needed.
void DiscardPages(void* address, size_t length);
} // namespace SystemMemory
