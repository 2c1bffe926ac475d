#pragma once

// Native bodies of GCHandle's and Marshal's internal calls.

#include <cstdint>

struct System_Array;
struct System_Object;

namespace tarvic::icalls::mscorlib::System::Runtime::InteropServices
{
struct GCHandle
{
    static System_Object* GetTarget(int32_t handle);
    static void FreeHandle(int32_t handle);
    // A pinned handle (type 3) is refused for an object that is not
    // blittable: strings, booleans and chars pass, arrays by their element.
    static int32_t GetTargetHandle(System_Object* obj, int32_t handle, int32_t type);
};

struct Marshal
{
    // Copies length elements from source to the array from startIndex on; a
    // range outside the array raises ArgumentOutOfRangeException and copies
    // nothing.
    static void CopyToManagedArray(void* source, int32_t startIndex, System_Array* destination, int32_t length);
    static uint8_t ReadByte(void* ptr, int32_t ofs);
    static void WriteByte(void* ptr, int32_t ofs, uint8_t val);
};
} // namespace tarvic::icalls::mscorlib::System::Runtime::InteropServices
