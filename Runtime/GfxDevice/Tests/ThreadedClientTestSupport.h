#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/ThreadCheckedGfxDevice.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

// What the threaded client's tests share: clients over null devices that the
// factory override makes (with their command log on, checked against their
// owning thread), the bytes a recording level received, and the process state
// they need.
namespace ThreadedClientTestSupport
{
// The device the factory made last, and what makes it; tests may swap the
// maker for a null device of their own kind.
inline NullGfxDevice*& LastNullDevice()
{
    static NullGfxDevice* s_Last = nullptr;
    return s_Last;
}
inline std::function<NullGfxDevice*()>& NullDeviceMaker()
{
    static std::function<NullGfxDevice*()> s_Maker;
    return s_Maker;
}
inline GfxDevice* MakeLoggingNullDevice(int32_t)
{
    NullGfxDevice* device = NullDeviceMaker() ? NullDeviceMaker()() : KORVA_NEW(ThreadCheckedGfxDevice<NullGfxDevice>, MemLabel::GfxDevice);
    device->SetCommandLogEnabled(true);
    LastNullDevice() = device;
    return device;
}

// A client over a new null device: flags 0 without, 1 with a render thread.
inline GfxDeviceClient* MakeNullClient(uint32_t flags, uint32_t ringSize = GfxDeviceClient::kRingSize)
{
    SetGfxDeviceFactoryOverride(&MakeLoggingNullDevice);
    auto* client = static_cast<GfxDeviceClient*>(CreateClientGfxDeviceWithRing(kGfxRendererNull, flags, ringSize));
    SetGfxDeviceFactoryOverride(nullptr);
    return client;
}
inline void DestroyClient(GfxDeviceClient*& client)
{
    KORVA_DELETE(client, MemLabel::GfxDevice);
    client = nullptr;
}

// What the open recording level holds.
inline std::vector<uint8_t> RecordedBytes(GfxDeviceClient& client)
{
    ThreadedStreamBuffer& stream = client.GetRecordingStreamForTests();
    const auto* first = static_cast<const uint8_t*>(stream.GetBuffer());
    return first != nullptr ? std::vector<uint8_t>(first, first + stream.GetCurrentSize()) : std::vector<uint8_t>();
}
template <class T> T ReadAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// The calls of a log, one name each.
inline std::vector<std::string> CallNames(const std::vector<GfxCommandLogRecord>& log)
{
    std::vector<std::string> names;
    for (const GfxCommandLogRecord& record : log)
        names.push_back(GetGfxDeviceCallName(record.call));
    return names;
}

// The capability record, the property names and fresh id counters and
// dynamic-geometry frames for each test.
class ThreadedClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        FastPropertyName::InitializeRegistry();
        ResetGfxDeviceIDCountersForTests();
        ResetDynamicVBOFramesForTests();
        NullDeviceMaker() = nullptr;
    }
    void TearDown() override
    {
        NullDeviceMaker() = nullptr;
        LastNullDevice() = nullptr;
        ResetDynamicVBOFramesForTests();
        FastPropertyName::CleanupRegistry();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }
};
} // namespace ThreadedClientTestSupport
