#include "Runtime/GfxDevice/PluginInterfaceRegistry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/PluginCallbacks.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
std::vector<std::string> s_DeviceEvents;
template <int N> void DeviceEventCallback(int32_t eventType)
{
    s_DeviceEvents.push_back(std::to_string(N) + ":" + std::to_string(eventType));
}

class PluginInterfaceRegistryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CreatePluginInterfaceRegistry();
        RegisterGraphicsPluginInterface();
        s_DeviceEvents.clear();
        m_Graphics = static_cast<GraphicsPluginInterface*>(GetPluginInterfaceRegistry()->GetInterface(kGraphicsPluginInterfaceGUID));
    }
    void TearDown() override
    {
        while (!GetGlobalCallbacks().graphicsDeviceEvent.IsEmpty())
        {
            const uint32_t before = GetGlobalCallbacks().graphicsDeviceEvent.GetCount();
            m_Graphics->UnregisterDeviceEventCallback(&DeviceEventCallback<1>);
            m_Graphics->UnregisterDeviceEventCallback(&DeviceEventCallback<2>);
            if (GetGlobalCallbacks().graphicsDeviceEvent.GetCount() == before)
                break;
        }
        DestroyPluginInterfaceRegistry();
    }

    GraphicsPluginInterface* m_Graphics = nullptr;
};
} // namespace

TEST_F(PluginInterfaceRegistryTest, GraphicsInterfaceReportsTheAnnouncedRenderer)
{
    ASSERT_NE(m_Graphics, nullptr);
    EXPECT_EQ(m_Graphics->GetRenderer(), 4) << "no device has announced itself";
    SendGraphicsDeviceEvent(nullptr, 16, 0);
    EXPECT_EQ(m_Graphics->GetRenderer(), 16);
    SendGraphicsDeviceEvent(nullptr, 8, 1);
    EXPECT_EQ(m_Graphics->GetRenderer(), 16) << "a shutdown keeps it";
}

TEST_F(PluginInterfaceRegistryTest, FirstRegistrationIsKeptAndIdentifiersOrderByHighHalf)
{
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    int first = 0;
    int second = 0;
    int lowOnly = 0;
    const PluginInterfaceGUID id = {0x10, 0x20};
    registry->RegisterInterface(id, &first);
    registry->RegisterInterface(id, &second);
    registry->RegisterInterface({0x10, 0x21}, &lowOnly);
    EXPECT_EQ(registry->GetInterface(id), &first);
    EXPECT_EQ(registry->GetInterface({0x10, 0x21}), &lowOnly);
    EXPECT_EQ(registry->GetInterface({0x11, 0x20}), nullptr);
    EXPECT_EQ(registry->GetInterface({0x20, 0x10}), nullptr);

    struct Case
    {
        PluginInterfaceGUID a;
        PluginInterfaceGUID b;
        bool less;
    };
    const Case cases[] = {
        {{1, ~0ull}, {2, 0}, true}, {{2, 0}, {1, ~0ull}, false}, {{~0ull, 0}, {1, 0}, false},
        {{5, 1}, {5, 2}, true},     {{5, 2}, {5, 2}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a < c.b, c.less) << c.a.high << "." << c.a.low;
}

TEST_F(PluginInterfaceRegistryTest, DeviceEventCallbacksRunOncePerRegistration)
{
    m_Graphics->RegisterDeviceEventCallback(&DeviceEventCallback<1>);
    m_Graphics->RegisterDeviceEventCallback(&DeviceEventCallback<2>);
    m_Graphics->RegisterDeviceEventCallback(&DeviceEventCallback<1>);
    SendGraphicsDeviceEvent(nullptr, 11, 0);
    EXPECT_EQ(s_DeviceEvents, (std::vector<std::string>{"1:0", "2:0", "1:0"}));

    s_DeviceEvents.clear();
    m_Graphics->UnregisterDeviceEventCallback(&DeviceEventCallback<1>);
    SendGraphicsDeviceEvent(nullptr, 11, 1);
    EXPECT_EQ(s_DeviceEvents, (std::vector<std::string>{"2:1", "1:1"})) << "only the first entry went";
}

TEST_F(PluginInterfaceRegistryTest, SixtyFifthCallbackIsRefused)
{
    LogCapture log;
    for (int i = 0; i < 64; ++i)
        m_Graphics->RegisterDeviceEventCallback(&DeviceEventCallback<1>);
    EXPECT_EQ(LogCapture::Count("Callback registration failed. Increase kMaxCallback."), 0);
    m_Graphics->RegisterDeviceEventCallback(&DeviceEventCallback<2>);
    EXPECT_EQ(LogCapture::Count("Callback registration failed. Increase kMaxCallback."), 1);
    SendGraphicsDeviceEvent(nullptr, 11, 1);
    EXPECT_EQ(s_DeviceEvents.size(), 64u);
    EXPECT_EQ(s_DeviceEvents.back(), "1:1");
}
