#pragma once

// The text forms the event records, the event system, raycasters and input
// modules print: values as labelled lines, numbers with two decimals,
// vectors as (x, y), an object as its own text or "Null".

#include <cstdio>
#include <string>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace ui_events
{
inline std::string ManagedText(System_String* text)
{
    return text != nullptr ? tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(text)) : std::string();
}

// The object's own ToString (the slot's method record given), through its
// virtual slot.
inline std::string ObjectText(void* object, const TarvicMethodInfo* toString)
{
    if (object == nullptr)
        return "Null";
    return ManagedText(korva_api::CallVirtual<System_String*>(object, toString));
}

inline std::string NumberText(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", double(value));
    return text;
}

inline std::string VectorText(const float* values, int count)
{
    std::string text = "(";
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? ", " : "") + NumberText(values[i]);
    return text + ")";
}

inline const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

inline System_String* NewManagedText(const std::string& text)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(text.c_str()));
}
} // namespace ui_events
