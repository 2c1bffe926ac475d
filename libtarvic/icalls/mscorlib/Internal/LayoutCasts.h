#pragma once

// The generated stubs name managed strings and objects by their layout
// structs; the runtime works on its own records. Both are the same bytes.

struct System_String;
struct TarvicObject;
struct TarvicString;

namespace tarvic::icalls::mscorlib::detail
{
inline System_String* Str(TarvicString* text)
{
    return reinterpret_cast<System_String*>(text);
}

inline TarvicString* Str(System_String* text)
{
    return reinterpret_cast<TarvicString*>(text);
}

// Managed objects seen as the layout structs the generated stubs name, and back.
template <typename T> T* As(TarvicObject* object)
{
    return reinterpret_cast<T*>(object);
}

inline TarvicObject* Obj(const void* object)
{
    return reinterpret_cast<TarvicObject*>(const_cast<void*>(object));
}
} // namespace tarvic::icalls::mscorlib::detail
