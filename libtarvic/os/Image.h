#pragma once

#include <cstdint>

namespace tarvic::os
{
class Image
{
public:
    // The load bias of the image that holds the converted code: one whose name
    // contains "UserAssembly.dylib" when loaded, else the main executable
    // (converted code is linked into it here), else 0.
    static uintptr_t GetImageBase();
};
} // namespace tarvic::os
