/*
 * Keeps the bytes in memory: write appends to the end of data, read copies from position onwards
 * and moves it, so a freshly cooked object can be read at once.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "Platform/PhysX/PhysX.h"

// Bytes the kit writes into and reads back, for the tests and benchmarks.
struct KitBytes : physx::PxOutputStream, physx::PxInputStream
{
    physx::PxU32 write(const void* src, physx::PxU32 count) override
    {
        const char* bytes = static_cast<const char*>(src);
        data.insert(data.end(), bytes, bytes + count);
        return count;
    }
    physx::PxU32 read(void* dest, physx::PxU32 count) override
    {
        // With 10 bytes left, a request for 12 copies 10 and returns 10.
        const physx::PxU32 take = std::min<physx::PxU32>(count, static_cast<physx::PxU32>(data.size() - position));
        std::memcpy(dest, data.data() + position, take);
        position += take;
        return take;
    }
    std::vector<char> data;
    size_t position = 0;
};
