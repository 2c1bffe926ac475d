// The device information sources: the version without its driver, the bit
// sets from the graphics capabilities and the shell's facts, and the install
// mode names.

#include <gtest/gtest.h>

#include "Runtime/Analytics/DeviceInfoSources.h"
#include "Runtime/Analytics/Tests/AnalyticsTestSupport.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
using AnalyticsTestSupport::TestShell;

// Checks the device sources in two ways: plain functions get their inputs as arguments, while the
// GetConnect functions read shared state. That state is the TestShell object for system facts and
// the GraphicsCapsHolder record for graphics facts. One of them must therefore exist before such a
// function is called, and a test changes its fields between calls to see the result follow.
TEST(DeviceInfo, VersionWithoutTheDriver)
{
    struct Row
    {
        const char* version;
        const char* driver;
        const char* expected;
    };
    // The driver is cut off only as a suffix that follows a space: "xDriver" has no space and
    // "Driver and more" has it in front, so both stay whole. One occurrence goes at most, so "ab
    // Driver Driver" keeps its first. An empty driver leaves the version as it is.
    const Row rows[] = {
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6", "OpenGL ES 3.2"},
        {"Name Driver", "Driver", "Name"},
        {"Driver and more", "Driver", "Driver and more"},
        {"xDriver", "Driver", "xDriver"},
        {"ab Driver Driver", "Driver", "ab Driver"},
        {"Name Driver", "", "Name Driver"},
        {"Name", "Other", "Name"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RemoveDriverFromVersion(row.version, row.driver), row.expected) << row.version;
}

TEST(DeviceInfo, InstallModesAndSensorBits)
{
    // Indexed by mode. Both ends, 0 and 6, map to an empty name, as does the out-of-range -1
    // below.
    const char* const names[] = {"", "store", "dev_release", "adhoc", "enterprise", "editor", ""};
    for (int32_t mode = 0; mode <= 6; ++mode)
        EXPECT_STREQ(InstallModeName(mode), names[mode]) << mode;
    EXPECT_STREQ(InstallModeName(-1), "");

    // With every flag false the result is still 6, so bits 1 and 2 don't depend on the flags. All
    // seven bits together make 127. A model that merely contains "iPhone" adds nothing to the 6.
    EXPECT_EQ(SensorBits(false, false, false, "iPad4,1", false), 6);
    EXPECT_EQ(SensorBits(true, true, true, "iPhone9,1", true), 127);
    EXPECT_EQ(SensorBits(false, false, false, "MyiPhone", false), 6);

    TestShell shell;
    shell.gyroscope = false;
    shell.multiTouch = false;
    shell.deviceModel = "x86_64";
    EXPECT_EQ(GetConnectSensorBits(), 6);
    // The same shell yields "" and then "store", so the mode has to be read afresh on each call.
    shell.installMode = 6;
    EXPECT_EQ(GetConnectInstallMode(), "");
    shell.installMode = 1;
    EXPECT_EQ(GetConnectInstallMode(), "store");
    // From here on the expected values are the shell's own defaults. The hardware report tests
    // rely on several of them too, such as the device id and "Linux 9.0".
    EXPECT_EQ(GetConnectDeviceId(), "6F9619FF-8B86-4011-B42D-00C04FC964FF");
    EXPECT_EQ(GetConnectOperatingSystem(), "Linux 9.0");
    EXPECT_EQ(GetConnectPlatformName(), "iPhonePlayer");
    EXPECT_EQ(GetConnectPlatformId(), 8);
    EXPECT_EQ(GetConnectProcessorFrequency(), 0);
    EXPECT_EQ(GetConnectVRDeviceName(), "");
    EXPECT_EQ(GetConnectVRDeviceModel(), "");
}

// The capabilities record for one test.
class DeviceInfoCaps : public ::testing::Test
{
protected:
    // Clears both format tables, so a format bit seen in a test comes from that test. The loops
    // take references because a copy would leave the record unchanged.
    DeviceInfoCaps()
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Caps = GetGraphicsCaps();
        for (bool& format : m_Caps->supportsTextureFormat)
            format = false;
        for (bool& format : m_Caps->supportsRenderTextureFormat)
            format = false;
    }
    // Drops the shared record, so flags set by one test don't reach the next through
    // CreateIfMissing.
    ~DeviceInfoCaps() override { GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder()); }

    // Borrowed from the holder, which destroys it in the destructor above.
    GraphicsCaps* m_Caps = nullptr;
};

TEST_F(DeviceInfoCaps, TextureAndRenderTargetBits)
{
    // Bit 0 is set even when no format is supported.
    EXPECT_EQ(GetConnectGfxTextureBits(), 1);
    EXPECT_EQ(GetConnectGfxRenderTargetBits(), 1);
    // A format's index is not its bit number: 12, 18 and 47 together give bits 1, 5 and 9, which
    // with bit 0 makes 547.
    m_Caps->supportsTextureFormat[12] = true;
    m_Caps->supportsTextureFormat[18] = true;
    m_Caps->supportsTextureFormat[47] = true;
    EXPECT_EQ(GetConnectGfxTextureBits(), 1 | 2 | (1 << 9) | (1 << 5));
    m_Caps->supportsRenderTextureFormat[3] = true;
    m_Caps->supportsRenderTextureFormat[13] = true;
    EXPECT_EQ(GetConnectGfxRenderTargetBits(), 1 | 4 | (1 << 7));
}

TEST_F(DeviceInfoCaps, GraphicsAndDeviceFlags)
{
    m_Caps->npotTextureSupport = 0;
    m_Caps->hasNativeShadowMap = false;
    m_Caps->hasRenderToCubemap = false;
    m_Caps->hasSRGBReadWrite = false;
    m_Caps->hasGPUSkinning = false;
    m_Caps->hasTiledGPU = false;
    // Taken as a baseline because capabilities not set above may contribute bits of their own. The
    // later check then states just what is added.
    const int32_t base = GetConnectGfxFlags();
    EXPECT_EQ(base & 3, 1);
    EXPECT_NE(base & (1 << 14), 0);
    EXPECT_EQ(base & (1 << 15), 0);
    m_Caps->npotTextureSupport = 2;
    m_Caps->hasRenderToCubemap = true;
    m_Caps->hasCubeArrayTextures = true;
    // The low two bits go from 1 to 3 as npotTextureSupport goes from 0 to 2.
    EXPECT_EQ(GetConnectGfxFlags(), base | 2 | (1 << 3) | (1 << 13));
    // Bit 31 is set, so the signed result is negative and is compared as unsigned. The tiled GPU
    // below adds bit 25.
    EXPECT_EQ(static_cast<uint32_t>(GetConnectDeviceFlags()), 0xC0000840u);
    m_Caps->hasTiledGPU = true;
    EXPECT_EQ(static_cast<uint32_t>(GetConnectDeviceFlags()), 0xC2000840u);
    // The fraction is cut off, not rounded: 511.9 gives 511.
    m_Caps->videoMemoryMB = 511.9f;
    EXPECT_EQ(GetConnectVideoMemory(), 511);
    m_Caps->fixedVersionString = "OpenGL ES 3.2 Mesa 22.3.6";
    m_Caps->driverVersionString = "Mesa 22.3.6";
    EXPECT_EQ(GetConnectGfxVersion(), "OpenGL ES 3.2");
}
} // namespace
