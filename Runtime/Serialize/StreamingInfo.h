#pragma once

#include <cstdint>

#include "Runtime/Strings/EngineString.h"

// A reference to data kept outside an object, in a streamed resource file.
// Stored as u32 offset, u32 size and the path as a string.
struct StreamingInfo
{
    static const char* GetTypeString() { return "StreamingInfo"; }

    uint32_t offset = 0;
    uint32_t size = 0;
    EngineString path;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(offset, "offset");
        transfer.Transfer(size, "size");
        transfer.Transfer(path, "path");
    }
};
