#pragma once

// Native bodies of RuntimeHelpers' internal calls.

#include <cstdint>

struct System_Array;

namespace tarvic::icalls::mscorlib::System::Runtime::CompilerServices
{
struct RuntimeHelpers
{
    // The byte offset of a string's first unit: the header, then the length.
    static int32_t GetOffsetToStringData();
    // Copies the initial data of the field (its record) over the whole of an
    // array of reference-free elements.
    static void InitializeArray(System_Array* array, void* fldHandle);
};
} // namespace tarvic::icalls::mscorlib::System::Runtime::CompilerServices
