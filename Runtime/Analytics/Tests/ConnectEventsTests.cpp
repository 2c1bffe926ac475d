// The connect events and the session header as exact JSON texts, each in
// both envelopes, on a fixed clock and the fixed facts of the test shell
// (no graphics device, no screen manager, no settings loaded).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Analytics/ConnectEvents.h"
#include "Runtime/Analytics/Tests/AnalyticsTestSupport.h"
#include "Runtime/Hashing/SpookyHash.h"

namespace
{
using namespace KorvaEngine::Connect;
using AnalyticsTestSupport::TestShell;

// Needs 41 bits, so a timestamp cut to 32 bits would show in the expected texts. The same constant
// feeds the events and both text builders.
constexpr int64_t kTimestamp = 1700000000123;

// The hash of the identifying texts, computed here from the bytes.
int32_t ExpectedHash(const std::string& text)
{
    // Both words go in as seeds and come back as the two halves of the hash, so they must be set
    // before the call.
    uint64_t first = 0x12345678;
    uint64_t second = 0x12345678;
    SpookyHash::Hash128(text.data(), text.size(), &first, &second);
    // Keeps the low 32 bits of the first half and reads them as signed, the form the JSON uses.
    return static_cast<int32_t>(static_cast<uint32_t>(first));
}

// The flat envelope. Members are glued on right after the timestamp, so they must be empty or
// start with a comma.
std::string Version0(const char* type, const std::string& members)
{
    return std::string("{\"type\":\"") + type + "\",\"ts\":" + std::to_string(kTimestamp) + members + "}";
}
// The nested envelope: ts and the members move into msg, and the type gains a prefix and a
// version, so appStart becomes connect.appStart.v1. The prefix is the text handed to ToJson as its
// third argument.
std::string Version1(const char* type, const std::string& members)
{
    return std::string("{\"type\":\"connect.") + type + ".v1\",\"msg\":{\"ts\":" + std::to_string(kTimestamp) + members + "}}";
}

TEST(ConnectEvents, ExactTextsInBothEnvelopes)
{
    TestShell shell;
    // Must be set before FillDetails, which takes app_ver and the hash input from the shell.
    shell.bundleVersion = "1.0";
    // System, bundle version, engine version and debug digit without separators: "Linux 9.0" +
    // "1.0" + "5.5.1p1" + "0". The VR texts are empty and add nothing.
    const std::string hashText = "Linux 9.01.05.5.1p10";
    const int32_t hash = ExpectedHash(hashText);
    // This bundle version's hash has bit 31 set: written negative.
    ASSERT_LT(hash, 0);

    auto install = std::make_unique<AppInstallEvent>();
    install->korva_ver = "5.5.1p1";
    install->app_ver = "1.2";
    // app_ver stays unset, and the expected text then lacks the member altogether.
    auto update = std::make_unique<AppUpdateEvent>();
    update->korva_ver = "5.5.1p1";
    // Argument order differs from the JSON order: the second argument, 0, comes out last as
    // local_time_offset.
    auto running = std::make_unique<AppRunningEvent>(61, 0, 30, 2);
    auto full = std::make_unique<DeviceInfoEvent>();
    full->FillDetails();
    // This form writes adsid and ads_tracking only; the os_ver filled next must not appear.
    auto ads = std::make_unique<DeviceInfoEvent>("ads-1", true);
    ads->os_ver = "filled but not written";

    // Member order counts, since whole texts are compared. Empty gfx texts are still written,
    // while the VR members are absent because none are set.
    const std::string fullMembers =
        R"(,"os_ver":"Linux 9.0","app_ver":"1.0","engine_ver":"5.5.1p1","debug_build":false,"device_info_hash":)" + std::to_string(hash) +
        R"(,"make":"iPhonePlayer","model":"iPhone9,1","cpu":"x86_64","cpu_count":4,"cpu_freq":0,"ram":2048,"vram":0,)"
        R"("screen":"0 x 0","dpi":0,"platformid":8,"lang":"English","sensors":55,"flags":-1073739712,)"
        R"("deviceid":"6F9619FF-8B86-4011-B42D-00C04FC964FF","app_name":"com.example.game","app_install_mode":"dev_release",)"
        R"("app_install_store":"test-store","app_build_ver":"","gfx_name":"","gfx_vendor":"","gfx_ver":"","gfx_driver":"",)"
        R"("gfx_shader":0,"gfx_api":0,"gfx_tex":1,"gfx_rt":1,"gfx_flags":16385)";
    // The event pointer is borrowed; the locals above own the objects and outlive the table.
    struct Row
    {
        const char* name;
        CloudServiceEvent* event;
        const char* type;
        std::string members;
        uint32_t flags;
    };
    AppStartEvent start;
    AppStopEvent stop;
    const Row rows[] = {
        {"install", install.get(), "appInstall", R"(,"korva_ver":"5.5.1p1","app_ver":"1.2")", 1},
        {"update, engine only", update.get(), "appUpdate", R"(,"korva_ver":"5.5.1p1")", 1},
        {"start", &start, "appStart", "", 1},
        {"stop", &stop, "appStop", "", 1},
        {"running", running.get(), "appRunning", R"(,"duration":61,"play_duration":30,"user_duration":2,"local_time_offset":0)", 0},
        {"device, full", full.get(), "deviceInfo", fullMembers, 2},
        {"device, advertising", ads.get(), "deviceInfo", R"(,"adsid":"ads-1","ads_tracking":true)", 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.event->SetTimestamp(kTimestamp);
        EXPECT_EQ(row.event->GetFlags(), row.flags);
        // One string serves both calls, so ToJson has to replace its content rather than append.
        EngineString text;
        row.event->ToJson(text, 0, "connect");
        EXPECT_EQ(std::string(text.c_str()), Version0(row.type, row.members));
        row.event->ToJson(text, 1, "connect");
        EXPECT_EQ(std::string(text.c_str()), Version1(row.type, row.members));
    }
    // The field is unsigned and the JSON number signed, but the 32 bits are the same.
    EXPECT_EQ(full->device_info_hash, static_cast<uint32_t>(hash));
}

TEST(ConnectEvents, HashWithBit31IsWrittenNegativeAndVRDevicesAsAnArray)
{
    TestShell shell;
    DeviceInfoEvent event;
    // 2147483649 as unsigned; less 2^32 it is written as -2147483647.
    event.device_info_hash = 0x80000001u;
    event.vr_devices = {"Visor", "lens"};
    event.vr_device_name = "VisorOne";
    EngineString text;
    // Envelope 0 never shows the prefix, so null is enough here.
    event.ToJson(text, 0, nullptr);
    EXPECT_NE(std::string(text.c_str())
                  .find(R"("debug_build":false,"vr_device_name":"VisorOne","vr_devices":["Visor","lens"],)"
                        R"("device_info_hash":-2147483647,)"),
              std::string::npos)
        << text.c_str();
    // With empty VR texts the hashed text ends in the digit alone.
    EXPECT_EQ(DeviceInfoEvent::ComputeHash("a", "b", "c", true, "", ""), static_cast<uint32_t>(ExpectedHash("abc1")));
}

TEST(ConnectEvents, HeaderHasSixMembersOrSevenWithTheDebugDevice)
{
    ConnectCommonHeader header;
    header.appid = "app-key";
    // The quote must come out escaped, or it would end the JSON string early.
    header.userid = "user\"1";
    // This is -(2^53 + 1), which a double can't hold: a detour through floating point would print
    // ...992.
    header.sessionid = -9007199254740993;
    header.sdk_ver = "5.5.1p1";
    header.platform = "iPhonePlayer";
    header.platformid = 8;
    // The closing brace is left off so that the later cases can append their members.
    const std::string six = R"({"appid":"app-key","userid":"user\"1","sessionid":-9007199254740993,"platform":"iPhonePlayer",)"
                            R"("platformid":8,"sdk_ver":"5.5.1p1")";
    EngineString text;
    header.ToJson(text);
    EXPECT_EQ(std::string(text.c_str()), six + "}");
    // While false the member is left out, not written as false.
    header.debug_device = true;
    header.ToJson(text);
    EXPECT_EQ(std::string(text.c_str()), six + R"(,"debug_device":true})");
    // Both texts are written only when filled, and after debug_device.
    header.localprojectid = "00000001000000020000000300000004";
    header.deviceid = "6F9619FF";
    header.ToJson(text);
    EXPECT_EQ(std::string(text.c_str()), six + R"(,"debug_device":true,"localprojectid":"00000001000000020000000300000004",)"
                                               R"("deviceid":"6F9619FF"})");
}
} // namespace
