#pragma once

// Memory the engine keeps on purpose until the process ends, where the
// sanitizer build's leak check cannot see who holds it: records held by
// managed objects (collector memory is not scanned) and freed by finalizers
// that need not run before exit, tables registered once at start. The check
// leaves it out of its report, so that a run without leaks of its own ends
// without one. Without the sanitizer these do nothing.

#include "Runtime/Allocator/HeapPoison.h"

#if defined(KORVA_HEAP_POISONING)
#include <sanitizer/lsan_interface.h>
#endif

namespace LeakCheck
{
// The block holding p, and what it points to, count as reachable.
inline void KeepForProcessLife(const void* p)
{
#if defined(KORVA_HEAP_POISONING)
    if (p != nullptr)
        __lsan_ignore_object(p);
#else
    (void)p;
#endif
}

// Every block this thread allocates while the scope lives counts as reachable.
// Without the sanitizer the scope does nothing, so its variables look unused.
class [[gnu::unused]] ScopedKeepForProcessLife
{
public:
#if defined(KORVA_HEAP_POISONING)
    ScopedKeepForProcessLife()
    {
        __lsan_disable();
    }
    ~ScopedKeepForProcessLife()
    {
        __lsan_enable();
    }
#else
    ScopedKeepForProcessLife() = default;
#endif
    ScopedKeepForProcessLife(const ScopedKeepForProcessLife&) = delete;
    ScopedKeepForProcessLife& operator=(const ScopedKeepForProcessLife&) = delete;
};
} // namespace LeakCheck
