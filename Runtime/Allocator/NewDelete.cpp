// The global operator new and delete, routed through the memory manager under the
// label NewDelete. Compiled into every executable as object code so that the
// linker never picks the system's versions.
#include <cstdlib>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// The throwing forms must not return null: the out-of-memory report has been made
// by then, and nothing can go on.
void* NewOrAbort(size_t size, size_t alignment, const char* file)
{
    // The file argument carries a fixed tag naming the operator instead of a source path, so the
    // line is 0.
    void* p = MallocWithLabel(size, alignment, MemLabel::NewDelete, kAllocateOptionsNone, file, 0);
    // Ends the process instead of throwing std::bad_alloc, so callers of the throwing forms cannot
    // recover with a catch.
    if (p == nullptr)
        abort();
    return p;
}
} // namespace

void* operator new(size_t size)
{
    // Operator new must return a non-null pointer even for an empty request, so zero bytes are
    // asked for as 4.
    return NewOrAbort(size == 0 ? 4 : size, 16, "Overloaded New");
}
void* operator new[](size_t size)
{
    return NewOrAbort(size == 0 ? 4 : size, 16, "Overloaded New[]");
}

// Skips NewOrAbort: a failure comes back as null, and the new expression then yields null without
// running the constructor. A zero size is passed on unchanged.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return MallocWithLabel(size, 16, MemLabel::NewDelete, kAllocateOptionsNone, "Overloaded New", 0);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return MallocWithLabel(size, 16, MemLabel::NewDelete, kAllocateOptionsNone, "Overloaded New[]", 0);
}

// The compiler picks the align_val_t forms for types aligned beyond the default for new. A 64-byte
// alignment is passed on as 64.
void* operator new(size_t size, std::align_val_t alignment)
{
    return NewOrAbort(size == 0 ? 4 : size, static_cast<size_t>(alignment), "Overloaded New");
}
void* operator new[](size_t size, std::align_val_t alignment)
{
    return NewOrAbort(size == 0 ? 4 : size, static_cast<size_t>(alignment), "Overloaded New[]");
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return MallocWithLabel(size, static_cast<size_t>(alignment), MemLabel::NewDelete, kAllocateOptionsNone, "Overloaded New", 0);
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return MallocWithLabel(size, static_cast<size_t>(alignment), MemLabel::NewDelete, kAllocateOptionsNone, "Overloaded New[]", 0);
}

// Every form of new here allocates under NewDelete and every form of delete frees under it, since
// a block must be freed with its own label. Change the label in all of them together.
void operator delete(void* p) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
void operator delete[](void* p) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
// The size is ignored, so it does not matter that an empty request was made as 4 bytes.
void operator delete(void* p, size_t) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
void operator delete[](void* p, size_t) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
// A new expression calls this form itself when the constructor throws after a nothrow allocation.
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
// Freeing needs only the pointer and the label, so over-aligned blocks take the same path as
// ordinary ones.
void operator delete(void* p, std::align_val_t) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
// Counterpart of the aligned nothrow new, likewise reached when a constructor throws.
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabel(p, MemLabel::NewDelete);
}
