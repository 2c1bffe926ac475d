#pragma once

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <vector>

#include "Runtime/AssetBundleLoad/Fuzz/BundleFiles.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "tools/TestSupport/GameObjectTestSupport.h"

// What the bundle load tests share: the engine classes for the whole run, the
// CRC of a bundle's data by an independent implementation, and a clean world.

class BundleEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        StartBundleClasses();
        RegisterDefaultTypeConverters();
    }
    void TearDown() override
    {
        ClearTypeConverters();
        StopBundleClasses();
    }
};

inline uint32_t ZlibCRC(const std::vector<uint8_t>& bytes)
{
    return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

inline void DestroyAllObjects()
{
    dynamic_array<Object*> alive(MemLabel::BaseObject);
    Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
    DestroyTellingGameObjectsFirst(alive);
}
