#pragma once

// The one by-name call of the UI library's bodies, for the callees that
// neither a method usage (TV_METHOD, or TV_GENERIC_METHOD in code of a
// generic type) nor a virtual slot names: called through its erased entry
// with that method's own record. The lookups are
// remembered per thread in a small open-addressed table: the names are
// literals, so their addresses identify them, and a method record is no
// managed object the collector would need to see. The entry is remembered
// beside the record: finding it for shared generic code interns the shared
// form of the instance's arguments, a hashed lookup under the class lock.
// What is remembered holds for one metadata generation: a runtime started
// again may put other records at the same addresses.

#include <array>
#include <cstdint>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "libtarvic/include/vm/MetadataCache.h"

namespace ui_graphics
{
struct Called
{
    const TarvicMethodInfo* method;
    TarvicMethodPointer entry;
};

inline Called FindCalled(TarvicClass* klass, const char* name, int32_t arguments)
{
    struct Remembered
    {
        TarvicClass* klass = nullptr;
        const char* name = nullptr;
        int32_t arguments = -1;
        uint32_t generation = 0;
        Called called{nullptr, nullptr};
    };
    // Open addressing over a short probe: call sites are few, and two that
    // shared one slot would each pay the full lookup on every call.
    constexpr size_t kRememberedCount = 1024;
    constexpr size_t kProbes = 8;
    thread_local std::array<Remembered, kRememberedCount> remembered;
    uint64_t key = (reinterpret_cast<uintptr_t>(klass) ^ (reinterpret_cast<uintptr_t>(name) << 1) ^ uint64_t(uint32_t(arguments)));
    key *= 0x9E3779B97F4A7C15ull;
    const size_t home = size_t(key >> 54);
    const uint32_t generation = tarvic::vm::MetadataGeneration();
    for (size_t probe = 0; probe < kProbes; ++probe)
    {
        Remembered& slot = remembered[(home + probe) % kRememberedCount];
        const bool current = slot.generation == generation;
        if (current && slot.klass == klass && slot.name == name && slot.arguments == arguments)
            return slot.called;
        if (!current || slot.klass == nullptr || probe + 1 == kProbes)
        {
            const TarvicMethodInfo* method = tarvic::vm::Class::GetMethodFromName(klass, name, arguments);
            slot = {klass, name, arguments, generation, {method, tarvic::vm::MetadataCache::GetObjectEntry(method)}};
            return slot.called;
        }
    }
    return {nullptr, nullptr};
}

template <typename R, typename... A> R Call(TarvicClass* klass, const char* name, int32_t arguments, void* target, A... args)
{
    const Called called = FindCalled(klass, name, arguments);
    return tarvic::vm::CallEntry<R>(called.entry, target, called.method, args...);
}
} // namespace ui_graphics
