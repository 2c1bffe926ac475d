// The hardware report and the statistics ping: the form escaping, the fields
// in order with every value escaped, "StatsDone" guarding the report, and the
// advertising id only while tracking is on.

#include <gtest/gtest.h>

#include "Runtime/Analytics/CloudEndpoints.h"
#include "Runtime/Analytics/HardwareReport.h"
#include "Runtime/Analytics/Tests/AnalyticsTestSupport.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
using AnalyticsTestSupport::RecordingTransport;
using AnalyticsTestSupport::TestShell;
using namespace KorvaEngine::Connect;

// Runs the form builders and the senders against process-wide state: the player settings in the
// manager table, the cloud endpoints and a shell with known facts. Builders are checked by their
// text, senders by what the recording transport holds and by the "StatsDone" preference. The
// fixture installs this state before each test and takes it down afterwards, so a test can
// withdraw one condition and see the sending stop. The form escaping and the building of endpoints
// from a base URL need none of it and run without the fixture.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment());

class HardwareReport : public ::testing::Test
{
protected:
    // Sets up what a send needs: permission in the settings and a statistics URL. With either one
    // withdrawn, both senders post nothing. The other endpoints keep their defaults.
    HardwareReport()
    {
        m_Settings = NewTestObject<PlayerSettings>();
        m_Settings->submitAnalytics = true;
        SetGameManagerInTable(PlayerSettings::kManagerTableIndex, m_Settings);
        CloudEndpoints endpoints;
        endpoints.statisticsUrl = "https://127.0.0.1:9/HWStatsUpdate.cgi";
        SetCloudEndpoints(endpoints);
    }
    ~HardwareReport() override
    {
        SetCloudEndpoints(CloudEndpoints());
        // The table holds a raw pointer, so the slot is emptied before the object is destroyed.
        // The other order would leave the table pointing at a dead object.
        SetGameManagerInTable(PlayerSettings::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Settings);
    }

    // As members, the shell and the transport are built before the constructor body and outlive
    // the destructor body, so both are present through setup and teardown.
    TestShell m_Shell;
    RecordingTransport m_Transport;
    PlayerSettings* m_Settings = nullptr;
};

TEST(HardwareReportForm, EscapesFormValues)
{
    struct Row
    {
        const char* text;
        const char* expected;
    };
    // A space becomes "+", so a real "+" has to become "%2b" to stay distinct. Escaping works byte
    // by byte with lower-case digits: the two UTF-8 bytes of one accented letter give "%c3%a9".
    // Letters, digits and "-", "_", "." and "~" pass unchanged, while control bytes such as tab
    // and 0x7f are escaped.
    const Row rows[] = {
        {"a b&c/\xc3\xa9", "a+b%26c%2f%c3%a9"},
        {"plain-Text_1.2~", "plain-Text_1.2~"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {"\t\x7f", "%09%7f"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UrlEscapeFormValue(row.text), row.expected) << row.text;
}

TEST_F(HardwareReport, FieldsInOrderWithEveryValueEscaped)
{
    // Unescaped, this value would end the model field at "&" and start a field named x.
    m_Shell.deviceModel = "Model&x=1";
    const EngineString userId = "0123456789abcdef0123456789abcdef";
    const std::string form = BuildHardwareReportForm(kDefaultHardwareReportSalt, &userId).c_str();
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(form.rfind("os=Linux+9.0&cpu=x86_64&gfxname=", 0), 0u) << form;
    EXPECT_NE(form.find("&model=Model%26x%3d1&korva=5.5.1p1&build="), std::string::npos) << form;
    EXPECT_NE(form.find("&cpucount=4&cpufreq=0&ram=2048&"), std::string::npos) << form;
    EXPECT_NE(form.find("&uuid=6F9619FF-8B86-4011-B42D-00C04FC964FF&"), std::string::npos) << form;
    EXPECT_NE(form.find("&korvaId=0123456789abcdef0123456789abcdef&vrDeviceName=&vrDeviceModel="), std::string::npos) << form;
    // These two fields are left out altogether when there is nothing to report, unlike the VR
    // fields above, which stay in the form with empty values.
    EXPECT_EQ(form.find("&gfxapi="), std::string::npos) << "no graphics device";
    EXPECT_EQ(form.find("&projectId="), std::string::npos) << "no cloud project id";

    // The leading "&" ties each entry to the start of a field name, so "&flags=" can't match
    // inside "&gfxflags=".
    const std::vector<std::string> order = {
        "os=",         "&cpu=",         "&gfxname=",  "&gfxvendor=",      "&gfxversion=", "&gfxdriver=",    "&gfxshader=",    "&gfxtex=",
        "&gfxrt=",     "&gfxflags=",    "&cpucount=", "&cpufreq=",        "&ram=",        "&vram=",         "&screen=",       "&dpi=",
        "&platform=8", "&lang=English", "&sensors=",  "&flags=",          "&hash=",       "&appId=",        "&debug=",        "&uuid=",
        "&model=",     "&korva=",       "&build=",    "&localProjectId=", "&korvaId=",    "&vrDeviceName=", "&vrDeviceModel="};
    // Each search starts behind the previous match, so a field that comes too early in the form is
    // not found and the test stops there.
    size_t position = 0;
    for (const std::string& field : order)
    {
        const size_t found = form.find(field, position);
        ASSERT_NE(found, std::string::npos) << field << " in " << form;
        position = found + field.size();
    }

    // The hash is 32 lower-case hexadecimal digits and follows the salt.
    const size_t hash = form.find("&hash=") + 6;
    const std::string digest = form.substr(hash, 32);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
    // The separator directly after 32 characters shows that the digest is no longer than that.
    EXPECT_EQ(form[hash + 32], '&');
    // A null user id drops the korvaId field entirely.
    const std::string otherSalt = BuildHardwareReportForm("another salt of twenty-eight", nullptr).c_str();
    EXPECT_NE(otherSalt.substr(otherSalt.find("&hash=") + 6, 32), digest);
    EXPECT_EQ(otherSalt.find("&korvaId="), std::string::npos);
}

TEST_F(HardwareReport, StatsDoneGuardsTheReport)
{
    // One sender serves the whole test. It refuses while the preference is "yes" and sends once
    // that turns to "no", so the refusal isn't remembered in the object.
    HardwareReportSender sender;
    m_Shell.stringPrefs["StatsDone"] = "yes";
    EXPECT_FALSE(sender.SendHardwareReport());
    EXPECT_TRUE(m_Transport.posted.empty());

    m_Shell.stringPrefs["StatsDone"] = "no";
    EXPECT_TRUE(sender.SendHardwareReport());
    // The successful send itself stores "yes", which is what makes the next call return false. The
    // single recorded post confirms that the second call sent nothing.
    EXPECT_EQ(m_Shell.stringPrefs["StatsDone"], "yes");
    EXPECT_FALSE(sender.SendHardwareReport());
    ASSERT_EQ(m_Transport.posted.size(), 1u);
    EXPECT_EQ(m_Transport.posted[0].url, "https://127.0.0.1:9/HWStatsUpdate.cgi");
    // at() throws if the header is missing, where operator[] would insert an empty one.
    EXPECT_EQ(m_Transport.posted[0].headers.at("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(m_Transport.posted[0].body.rfind("os=", 0), 0u);
}

TEST_F(HardwareReport, NothingWithoutEndpointOrPermission)
{
    HardwareReportSender sender;
    // Each condition is withdrawn alone: first the permission with the endpoint in place, then the
    // endpoint with the permission restored.
    m_Settings->submitAnalytics = false;
    EXPECT_FALSE(sender.SendHardwareReport());
    EXPECT_EQ(SendStatisticsPing(nullptr, "", false), nullptr);
    m_Settings->submitAnalytics = true;
    SetCloudEndpoints(CloudEndpoints());
    EXPECT_FALSE(sender.SendHardwareReport());
    EXPECT_EQ(SendStatisticsPing(nullptr, "", false), nullptr);
    // This check carries the proof for the ping, because SendStatisticsPing can return null even
    // when it has posted, as PingFields shows.
    EXPECT_TRUE(m_Transport.posted.empty());
    // count() looks without inserting. operator[] would create the key and spoil the check.
    EXPECT_EQ(m_Shell.stringPrefs.count("StatsDone"), 0u) << "a run without an endpoint leaves the report for later";
}

TEST_F(HardwareReport, PingFields)
{
    struct Row
    {
        const char* advertisingId;
        bool tracking;
        const char* deviceId;
        const char* expected;
    };
    // The advertising id is used when tracking is on and the id isn't empty; then the device id is
    // left out. Otherwise the device id goes out as uuid, escaped, so "DEV&1" becomes "DEV%261".
    // With both empty, neither field appears.
    const Row rows[] = {
        {"", false, "", "&korva=5.5.1p1&os=Linux+9.0"},
        {"AD-1", true, "DEV-1", "&korva=5.5.1p1&os=Linux+9.0&idfa=AD-1"},
        {"AD-1", false, "DEV-1", "&korva=5.5.1p1&os=Linux+9.0&uuid=DEV-1"},
        {"", true, "DEV&1", "&korva=5.5.1p1&os=Linux+9.0&uuid=DEV%261"},
    };
    for (const Row& row : rows)
    {
        // The builder takes the device id from the shell, not as an argument, so it has to be set
        // before the call.
        m_Shell.vendorIdentifier = row.deviceId;
        EXPECT_EQ(BuildStatisticsPingForm(row.advertisingId, row.tracking, nullptr), row.expected) << row.expected;
    }
    const EngineString userId = "abc";
    // The user id goes in front of the other fields, and the form starts with "&" with or without
    // it.
    EXPECT_EQ(BuildStatisticsPingForm("", false, &userId).rfind("&korvaId=abc&korva=", 0), 0u);

    m_Shell.vendorIdentifier = "DEV-1";
    // The null result doesn't mean failure here: the post is recorded, with the same body as the
    // third row above.
    EXPECT_EQ(SendStatisticsPing(nullptr, "AD-1", false), nullptr);
    ASSERT_EQ(m_Transport.posted.size(), 1u);
    EXPECT_EQ(m_Transport.posted[0].body, "&korva=5.5.1p1&os=Linux+9.0&uuid=DEV-1");
}
} // namespace

namespace
{
TEST(CloudEndpointsBase, OneBaseForEveryEndpoint)
{
    using KorvaEngine::Connect::CloudEndpoints;
    CloudEndpoints endpoints;
    // Plain http is accepted for this loopback base, and both event URLs come out the same.
    ASSERT_TRUE(KorvaEngine::Connect::MakeCloudEndpoints("http://127.0.0.1:8080", endpoints));
    EXPECT_EQ(endpoints.configRootUrl, "http://127.0.0.1:8080");
    EXPECT_EQ(endpoints.eventsUrl, "http://127.0.0.1:8080/v1/events");
    EXPECT_EQ(endpoints.newEventsUrl, "http://127.0.0.1:8080/v1/events");
    EXPECT_EQ(endpoints.statisticsUrl, "http://127.0.0.1:8080/HWStatsUpdate.cgi");
    // Refused are an empty text, plain http to another host, a different scheme even on loopback,
    // and text that is no URL.
    for (const char* refused : {"", "http://example.com", "ftp://127.0.0.1", "not a url"})
    {
        // A new object for each text shows that a refusal leaves the output empty.
        CloudEndpoints untouched;
        EXPECT_FALSE(KorvaEngine::Connect::MakeCloudEndpoints(refused, untouched)) << refused;
        EXPECT_TRUE(untouched.configRootUrl.empty()) << refused;
    }
    // The same kind of outside host that was refused with http is accepted with https.
    EXPECT_TRUE(KorvaEngine::Connect::MakeCloudEndpoints("https://cloud.example.com", endpoints));
}
} // namespace
