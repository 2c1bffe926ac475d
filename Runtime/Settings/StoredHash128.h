#pragma once

#include <cstdint>

#include "Runtime/Hashing/Hash128.h"

namespace StoredSettings
{
// A Hash128 as its sixteen bytes "bytes[0]" to "bytes[15]": the two words' bytes,
// least significant first, whatever the host's byte order.
struct Hash128Bytes
{
    static const char* GetTypeString() { return "Hash128"; }

    Hash128 value;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]", "bytes[4]",  "bytes[5]",
                                               "bytes[6]",  "bytes[7]",  "bytes[8]",  "bytes[9]", "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
        {
            uint64_t& word = value.u64[i >> 3];
            const int shift = (i & 7) * 8;
            uint8_t byte = static_cast<uint8_t>(word >> shift);
            transfer.Transfer(byte, kNames[i]);
            if constexpr (TransferFunction::kIsReading)
                word = (word & ~(uint64_t(0xFF) << shift)) | (uint64_t(byte) << shift);
        }
    }
};
} // namespace StoredSettings
