#pragma once

// Calls through the entries that virtual slots, bound delegates and the
// object-entry tables hold. Such an entry takes its target, every reference,
// every by-reference argument and a reference result as void*: code shared
// for System.Object and the code of a class of its own then have one function
// type, and a caller passing a System_String* reaches either through it.

#include <type_traits>

#include "libtarvic/include/vm/MethodRecords.h"

namespace tarvic::vm
{
template <typename T> using ErasedType = std::conditional_t<std::is_pointer_v<T> || std::is_null_pointer_v<T>, void*, T>;

template <typename T> inline ErasedType<T> Erase(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return const_cast<void*>(static_cast<const volatile void*>(value));
    else if constexpr (std::is_null_pointer_v<T>)
        return nullptr;
    else
        return value;
}

// The entry called with the caller's own types; a pointer result comes back
// as R.
template <typename R, typename... A> inline R CallEntry(TarvicMethodPointer entry, void* target, const TarvicMethodInfo* method, A... args)
{
    using Function = ErasedType<R> (*)(void*, ErasedType<A>..., const TarvicMethodInfo*);
    const auto function = reinterpret_cast<Function>(entry);
    if constexpr (std::is_pointer_v<R>)
        return static_cast<R>(function(target, Erase(args)..., method));
    else
        return function(target, Erase(args)..., method);
}
} // namespace tarvic::vm
