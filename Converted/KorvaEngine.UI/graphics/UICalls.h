#pragma once

// The one by-name call of the UI graphics' bodies: a method of a class that
// generic code or an instance of a shared generic type reaches, called
// through its erased entry with that method's own record.

#include <cstdint>

#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/MetadataCache.h"

namespace ui_graphics
{
template <typename R, typename... A> R Call(TarvicClass* klass, const char* name, int32_t arguments, void* target, A... args)
{
    const TarvicMethodInfo* called = tarvic::vm::Class::GetMethodFromName(klass, name, arguments);
    return tarvic::vm::CallEntry<R>(tarvic::vm::MetadataCache::GetObjectEntry(called), target, called, args...);
}
} // namespace ui_graphics
