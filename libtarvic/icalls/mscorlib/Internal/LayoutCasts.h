#pragma once

// The generated stubs name managed strings and objects by their layout
// structs; the runtime works on its own records. Both are the same bytes.

struct System_Object;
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

// Any layout struct of a reference type as the runtime's object, and back.
template <typename Layout> TarvicObject* ObjectOf(Layout* object)
{
    return reinterpret_cast<TarvicObject*>(object);
}

template <typename Layout> Layout* LayoutOf(TarvicObject* object)
{
    return reinterpret_cast<Layout*>(object);
}
} // namespace tarvic::icalls::mscorlib::detail
