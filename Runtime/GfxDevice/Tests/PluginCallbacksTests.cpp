#include "Runtime/GfxDevice/PluginCallbacks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

// The audio module owns the real definition; the list only hands pointers through.
struct AudioEffectDefinition
{
    int id;
};

namespace
{
std::vector<std::string> s_Events;
AudioEffectDefinition s_Definitions[4] = {{10}, {11}, {12}, {13}};
int s_DeviceTag = 0;

std::string DeviceName(void* device)
{
    return device == &s_DeviceTag ? "device" : device == nullptr ? "none" : "?";
}

template <int N> void DeviceEvent(void* device, int32_t rendererType, int32_t eventType)
{
    s_Events.push_back("plugin" + std::to_string(N) + " device " + DeviceName(device) + " " + std::to_string(rendererType) + " " +
                       std::to_string(eventType));
}

template <int N> void RenderEvent(int32_t eventID)
{
    s_Events.push_back("plugin" + std::to_string(N) + " render " + std::to_string(eventID));
}

template <int N> int32_t AudioEffects(AudioEffectDefinition** definitions)
{
    *definitions = &s_Definitions[N];
    return N + 1;
}

class FakeDevice final : public IPluginEventDevice
{
public:
    void BeginPluginEvent() override { s_Events.push_back("begin"); }
    void EndPluginEvent() override { s_Events.push_back("end"); }
};
FakeDevice s_Device;
bool s_DeviceExists = true;

PluginCallbackServices FakeServices()
{
    PluginCallbackServices services;
    services.invokeGraphicsDeviceEvent = [](int32_t eventType) { s_Events.push_back("callbacks " + std::to_string(eventType)); };
    services.getPluginEventDevice = []() -> IPluginEventDevice* { return s_DeviceExists ? &s_Device : nullptr; };
    return services;
}

class PluginCallbacksTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Events.clear();
        s_DeviceExists = true;
        SetPluginCallbackServices(FakeServices());
    }
    void TearDown() override
    {
        CleanupStaticPluginList();
        SetPluginCallbackServices({});
    }

    // Plug-in 0 has every callback, plug-in 1 none, plug-in 2 all but audio effects.
    static void RegisterThreePlugins()
    {
        RegisterStaticPlugin({&AudioEffects<0>, &DeviceEvent<0>, &RenderEvent<0>});
        RegisterStaticPlugin({});
        RegisterStaticPlugin({nullptr, &DeviceEvent<2>, &RenderEvent<2>});
    }
};
} // namespace

TEST_F(PluginCallbacksTest, EmptyListStillRecordsTheRendererAndTellsTheCallbacks)
{
    SendGraphicsDeviceEvent(nullptr, 16, 0);
    EXPECT_EQ(GetPluginRendererType(), 16);
    SendGraphicsDeviceEvent(nullptr, 11, 1);
    EXPECT_EQ(GetPluginRendererType(), 16) << "a shutdown keeps the last initialised renderer";
    InvokeStaticPluginRenderEvents(3);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"callbacks 0", "callbacks 1"})) << "no device calls without plug-ins";
}

TEST_F(PluginCallbacksTest, DeviceEventsReachTheCallbacksThenThePluginsInOrder)
{
    RegisterThreePlugins();
    SendGraphicsDeviceEvent(&s_DeviceTag, 11, 0);
    SendGraphicsDeviceEvent(nullptr, 11, 1);
    const std::vector<std::string> expected = {"callbacks 0", "plugin0 device device 11 0", "plugin2 device device 11 0",
                                               "callbacks 1", "plugin0 device none 11 1",   "plugin2 device none 11 1"};
    EXPECT_EQ(s_Events, expected);
    EXPECT_EQ(GetPluginRendererType(), 11);
}

TEST_F(PluginCallbacksTest, RenderEventsAreBracketedByTheDeviceForEachPluginThatHasOne)
{
    RegisterThreePlugins();
    InvokeStaticPluginRenderEvents(7);
    EXPECT_EQ(s_Events, (std::vector<std::string>{"begin", "plugin0 render 7", "end", "begin", "plugin2 render 7", "end"}));

    s_Events.clear();
    s_DeviceExists = false;
    InvokeStaticPluginRenderEvents(8);
    SetPluginCallbackServices({});
    InvokeStaticPluginRenderEvents(9);
    EXPECT_TRUE(s_Events.empty()) << "nothing runs without a graphics device";
}

TEST_F(PluginCallbacksTest, AudioEffectDefinitionsByIndex)
{
    RegisterThreePlugins();
    ASSERT_EQ(GetStaticPluginCount(), 3);
    struct Case
    {
        int32_t index;
        int32_t expectedCount;
        const AudioEffectDefinition* expectedDefinitions;
    };
    const Case cases[] = {
        {0, 1, &s_Definitions[0]},                  // the plug-in's own count and array
        {1, 0, nullptr},                            // no audio-effect function
        {2, 0, nullptr},           {3, 0, nullptr}, // past the end
        {-1, 0, nullptr},          {1000, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        AudioEffectDefinition* definitions = nullptr;
        EXPECT_EQ(GetStaticPluginAudioEffectDefinitions(c.index, &definitions), c.expectedCount);
        EXPECT_EQ(definitions, c.expectedDefinitions);
    }

    // The list is freed at clean-up and starts anew with the next registration.
    CleanupStaticPluginList();
    EXPECT_EQ(GetStaticPluginCount(), 0);
    AudioEffectDefinition* definitions = nullptr;
    EXPECT_EQ(GetStaticPluginAudioEffectDefinitions(0, &definitions), 0);
    RegisterStaticPlugin({&AudioEffects<3>, nullptr, nullptr});
    EXPECT_EQ(GetStaticPluginCount(), 1);
    EXPECT_EQ(GetStaticPluginAudioEffectDefinitions(0, &definitions), 4);
    EXPECT_EQ(definitions, &s_Definitions[3]);
}
