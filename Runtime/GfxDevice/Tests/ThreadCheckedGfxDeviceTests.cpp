// The thread check made from the call list: every call runs the device's own
// body on the owning thread, stops the program naming the call on any other,
// follows an ownership take, and lets the calls meant for any thread through.
#include "Runtime/GfxDevice/ThreadCheckedGfxDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
using CheckedNullDevice = ThreadCheckedGfxDevice<NullGfxDevice>;

void OnOtherThread(const std::function<void()>& work)
{
    std::thread thread(work);
    thread.join();
}

// One call of each kind of the list: abstract, base, shared, and one that only
// threadable devices have.
struct CheckedCall
{
    GfxDeviceCall call;
    std::function<void(GfxDevice&)> make;
};
const CheckedCall kCheckedCalls[] = {
    {GfxDeviceCall::Clear, [](GfxDevice& device) { device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0); }},
    {GfxDeviceCall::PresentFrameWithFlags, [](GfxDevice& device) { device.PresentFrameWithFlags(0); }},
    {GfxDeviceCall::GetWorldMatrix, [](GfxDevice& device) { device.GetWorldMatrix(); }},
    {GfxDeviceCall::SetShadersThreadable,
     [](GfxDevice& device) { static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(GfxShaderStages{}); }},
};

std::string ReportOf(GfxDeviceCall call)
{
    return std::string("GfxDevice::") + GetGfxDeviceCallName(call) + " called on a thread that does not own the device";
}

TEST(ThreadCheckedGfxDevice, OwnerThreadCallsRunTheDevicesOwnBodies)
{
    CheckedNullDevice device;
    for (const CheckedCall& checked : kCheckedCalls)
        checked.make(device);
    EXPECT_EQ(device.GetCallCount(GfxDeviceCall::Clear), 1);
    EXPECT_EQ(device.GetPresentCount(), 1);
    EXPECT_EQ(device.GetCallCount(GfxDeviceCall::SetShadersThreadable), 1);
}

TEST(ThreadCheckedGfxDeviceDeathTest, ACallFromAnotherThreadStopsNamingTheCall)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const CheckedCall& checked : kCheckedCalls)
    {
        EXPECT_DEATH(
            {
                CheckedNullDevice device;
                OnOtherThread([&] { checked.make(device); });
            },
            ReportOf(checked.call))
            << GetGfxDeviceCallName(checked.call);
    }
}

TEST(ThreadCheckedGfxDeviceDeathTest, TakingOwnershipMovesTheCheckToTheTaker)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            CheckedNullDevice device;
            device.ReleaseThreadOwnership();
            OnOtherThread(
                [&]
                {
                    device.AcquireThreadOwnership();
                    device.BeginFrame();
                    device.EndFrame();
                });
            device.BeginFrame();
        },
        ReportOf(GfxDeviceCall::BeginFrame));
}

TEST(ThreadCheckedGfxDevice, ValidityDynamicGeometryAndDeclarationsAnswerAnyThread)
{
    CheckedNullDevice device;
    OnOtherThread(
        [&]
        {
            EXPECT_TRUE(device.IsValidState());
            // The loading thread makes textures, each with a new ID.
            EXPECT_NE(device.CreateTextureID(), device.CreateTextureID());
            EXPECT_NE(device.GetDynamicVBO(), nullptr);
            EXPECT_NE(device.GetVertexDeclaration(VertexChannelLayout{}), nullptr);
        });
    device.ReleaseDynamicVBO();
}

#if KORVA_ASSERTS_ENABLED
TEST(ThreadCheckedGfxDevice, TheNullFactoryChecksItsDevicesInBuildsWithAsserts)
{
    GfxDevice* device = CreateNullGfxDevice(kGfxRendererNull);
    EXPECT_NE(dynamic_cast<CheckedNullDevice*>(device), nullptr);
    KORVA_DELETE(device, MemLabel::GfxDevice);
}
#endif
} // namespace
