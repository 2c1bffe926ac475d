#pragma once

#include <cstddef>

// The bundle stream load's fuzz entry: a four-byte pattern, then the bytes of the
// download. Bit 0 of the first pattern byte converts on the converter's worker,
// bit 1 asks for a cache folder, bit 2 keeps cached bundles uncompressed and bit 3
// expects a CRC of 1 (so the written archive is read back and refused); the other
// three bytes seed the sizes of the pieces the download is fed in.
constexpr size_t kBundleStreamPatternSize = 4;

enum BundleStreamPatternBits : unsigned
{
    kBundleStreamThreaded = 1,
    kBundleStreamCached = 2,
    kBundleStreamUncompressed = 4,
    kBundleStreamWrongCRC = 8,
};
