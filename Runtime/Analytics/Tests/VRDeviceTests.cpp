// The VR device interface: registered under its identifier, descriptions
// kept only for devices the build settings list, a later one of the same name
// last, and the name read within the block.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Analytics/VRDeviceInterface.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Settings/BuildSettings.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment());

// The tag fills the whole block before the name goes over its front, so the last byte still tells
// apart two descriptions with the same name. The name plus its NUL must fit the 688 bytes, and it
// must stay below 687 characters for the tag to survive at index 687.
VRDeviceDescription Description(const std::string& name, unsigned char tag)
{
    VRDeviceDescription description;
    std::memset(description.bytes, tag, sizeof(description.bytes));
    std::memcpy(description.bytes, name.c_str(), name.size() + 1);
    return description;
}

std::string NameOf(const VRDeviceDescription& description)
{
    // The bounded length keeps the read inside the block even when no NUL is there.
    return std::string(reinterpret_cast<const char*>(description.bytes), strnlen(reinterpret_cast<const char*>(description.bytes), 688));
}

class VRDevice : public ::testing::Test
{
protected:
    VRDevice()
    {
        m_Settings = NewTestObject<BuildSettings>();
        // RegisterDevice gets the enabled names through the settings manager, so each test edits
        // m_Settings to choose what is accepted.
        SetGameManagerInTable(BuildSettings::kManagerTableIndex, m_Settings);
        ClearRegisteredVRDevices();
    }
    ~VRDevice() override
    {
        // The kept descriptions are static and outlive the fixture. The manager slot is emptied
        // before the settings object goes, so the table never points at a destroyed object.
        ClearRegisteredVRDevices();
        SetGameManagerInTable(BuildSettings::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Settings);
    }
    std::vector<std::string> Kept() const
    {
        std::vector<std::string> names;
        // Gives "name/tag" in stored order, such as "VISOR/1", so one comparison checks order,
        // spelling and which duplicate survived.
        for (const VRDeviceDescription& description : GetRegisteredVRDevices())
            names.push_back(NameOf(description) + "/" + std::to_string(description.bytes[687]));
        return names;
    }

    BuildSettings* m_Settings = nullptr;
};

TEST_F(VRDevice, ListedNamesAreKeptAndReplacedAtTheEnd)
{
    m_Settings->enabledVRDevices = {"Visor", "lens", "Split[X]"};
    const KorvaVRDeviceInterface& vr = GetKorvaVRDeviceInterface();
    const VRDeviceDescription visor = Description("VISOR", 1);
    const VRDeviceDescription lens = Description("lens", 2);
    const VRDeviceDescription unlisted = Description("goggles", 3);
    const VRDeviceDescription again = Description("visor", 4);
    // Only A to Z fold: "[" and "{" stay apart.
    const VRDeviceDescription bracket = Description("split{x}", 5);
    vr.RegisterDevice(&visor);
    vr.RegisterDevice(&lens);
    vr.RegisterDevice(&unlisted);
    vr.RegisterDevice(&bracket);
    EXPECT_EQ(Kept(), (std::vector<std::string>{"VISOR/1", "lens/2"}));
    // "visor" equals the kept "VISOR" once folded: entry 0 is dropped, "lens" moves to the front
    // and the new block is appended with its own spelling.
    vr.RegisterDevice(&again);
    EXPECT_EQ(Kept(), (std::vector<std::string>{"lens/2", "visor/4"}));
    vr.RegisterDevice(nullptr);
    EXPECT_EQ(Kept().size(), 2u);
    EXPECT_EQ(vr.QueryVRModule(), 0);
}

TEST_F(VRDevice, AnEmptyListRefusesAll)
{
    const VRDeviceDescription visor = Description("Visor", 1);
    GetKorvaVRDeviceInterface().RegisterDevice(&visor);
    EXPECT_TRUE(Kept().empty());
}

TEST_F(VRDevice, ANameWithoutItsNulIsReadWithinTheBlock)
{
    // The block holds 688 letters and no NUL, so the name is cut to 687 and matches this listed
    // one, while the stored copy keeps all 688 bytes.
    const std::string longName(687, 'v');
    m_Settings->enabledVRDevices = {EngineString(longName.c_str())};
    VRDeviceDescription description;
    std::memset(description.bytes, 'V', sizeof(description.bytes));
    GetKorvaVRDeviceInterface().RegisterDevice(&description);
    // Stops the test here on a wrong count, because the next line indexes the first entry.
    ASSERT_EQ(GetRegisteredVRDevices().size(), 1u);
    EXPECT_EQ(std::memcmp(GetRegisteredVRDevices()[0].bytes, description.bytes, 688), 0);
}

int32_t FakeVRModuleQuery()
{
    return 7;
}

TEST_F(VRDevice, RegisteredUnderItsIdentifierAndForwardsTheModuleQuery)
{
    RegisterKorvaVRDeviceInterface();
    PluginInterfaceRegistry* registry = GetPluginInterfaceRegistry();
    ASSERT_NE(registry, nullptr);
    auto* vr = static_cast<KorvaVRDeviceInterface*>(registry->GetInterface({0x3C1FEEFF22F14E65ULL, 0x80CCBA4F19682DF3ULL}));
    ASSERT_EQ(vr, &GetKorvaVRDeviceInterface());
    EXPECT_EQ(vr->QueryVRModule(), 0);
    SetVRModuleQuery(&FakeVRModuleQuery);
    EXPECT_EQ(vr->QueryVRModule(), 7);
    // The fixture does not reset the query, and other tests expect 0 from it.
    SetVRModuleQuery(nullptr);
}
} // namespace
