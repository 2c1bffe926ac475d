#pragma once

#include <cstddef>

// The LZMA SDK's allocator callbacks over the label File. Allocations may fail
// without the out-of-memory report; the SDK turns a failure into an error. Also
// used by the tools' encoder.
void* LzmaAllocateWithLabel(void* allocator, size_t size);
void LzmaFreeWithLabel(void* allocator, void* address);
