// Base64 decoding, the character tables, the runtime's display name and the
// domain calls on the started runtime.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/icalls/mscorlib/Mono/Runtime.h"
#include "libtarvic/icalls/mscorlib/System/AppDomain.h"
#include "libtarvic/icalls/mscorlib/System/Char.h"
#include "libtarvic/icalls/mscorlib/System/Convert.h"
#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntime.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Domain.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"

using namespace tarvic::icalls::testing;
namespace System = tarvic::icalls::mscorlib::System;
using tarvic::icalls::mscorlib::detail::As;
using tarvic::icalls::mscorlib::detail::Obj;

namespace
{
class CorlibRuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartCorlibRuntime(); }
    void TearDown() override { StopCorlibRuntime(); }
};

[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new CorlibRuntimeEnvironment);
} // namespace

TEST(Base64Test, DecodesOrRaisesEveryRow)
{
    const struct
    {
        const char* text;
        bool allowWhitespaceOnly;
        std::vector<uint8_t> bytes;
        const char* error;
    } cases[] = {
        {"QQ==", false, {'A'}, ""},
        {"QUI=", false, {'A', 'B'}, ""},
        {"QUJD", false, {'A', 'B', 'C'}, ""},
        {"QUJDRA==", false, {'A', 'B', 'C', 'D'}, ""},
        {"+/9z", false, {0xFB, 0xFF, 0x73}, ""},
        {"QUJDQUJDQQ==", false, {'A', 'B', 'C', 'A', 'B', 'C', 'A'}, ""},
        {" QU\r\nJD\t\v\f ", false, {'A', 'B', 'C'}, ""},
        {"Q U I =", false, {'A', 'B'}, ""},
        {"   ", true, {}, ""},
        {"", true, {}, ""},
        {"   ", false, {}, "Invalid length."},
        {"", false, {}, "Invalid length."},
        {"QQ", false, {}, "Invalid length."},
        {"QUJDR", false, {}, "Invalid length."},
        {"Q===", false, {}, "Invalid format."},
        {"QQ==QUJD", false, {}, "Invalid format."},
        {"Q=JD", false, {}, "Invalid format."},
        {"QU!D", false, {}, "Invalid character found."},
        {"QU!DQUJD", false, {}, "Invalid character found."},
        {"QUJD QU!D", false, {}, "Invalid character found."},
        // Above "z": refused in the first pass, before the length is checked.
        {"QU{", false, {}, "Invalid character found."},
        {"QUJ\xC3\xA9", false, {}, "Invalid character found."},
        // "!" below "z" passes the first pass: the length is checked first.
        {"Q!", false, {}, "Invalid length."},
    };
    for (const auto& c : cases)
    {
        TarvicArray* result = nullptr;
        std::string className;
        const std::string message =
            RaisedMessage([&] { result = System::Convert::FromBase64String(ManagedString(c.text), c.allowWhitespaceOnly); }, &className);
        EXPECT_EQ(message, c.error) << '"' << c.text << '"';
        if (*c.error != 0)
            EXPECT_EQ(className, "System.FormatException") << c.text;
        else if (result != nullptr)
            EXPECT_EQ(Bytes(result), c.bytes) << '"' << c.text << '"';
        else
            ADD_FAILURE() << "no array for \"" << c.text << '"';
    }
}

TEST(CharTablesTest, CategoriesNumbersAndCaseOfKnownCharacters)
{
    uint8_t* category = nullptr;
    uint8_t* numeric = nullptr;
    double* values = nullptr;
    uint16_t *lowerLow = nullptr, *lowerHigh = nullptr, *upperLow = nullptr, *upperHigh = nullptr;
    System::Char::GetDataTablePointers(&category, &numeric, &values, &lowerLow, &lowerHigh, &upperLow, &upperHigh);

    const struct
    {
        char16_t c;
        int category;
    } categories[] = {{u'A', 0},       {u'a', 1},      {u'0', 8},       {u' ', 11},     {u'.', 24},
                      {u'\u01C5', 2},  {u'\u0300', 5}, {u'\u00BD', 10}, {u'\u4E00', 4}, {char16_t(0xD800), 16},
                      {u'\uE000', 17}, {u'\u0378', 29}};
    for (const auto& c : categories)
        EXPECT_EQ(category[c.c], c.category) << std::hex << int(c.c);

    EXPECT_EQ(numeric[u'0'], 0);
    EXPECT_EQ(numeric[u'9'], 9);
    EXPECT_EQ(values[numeric[u'\u0669']], 9.0); // Arabic-Indic nine
    EXPECT_EQ(values[numeric[u'\u00BD']], 0.5);
    EXPECT_EQ(values[numeric[u'\u2167']], 8.0); // Roman numeral eight
    EXPECT_EQ(values[numeric[u'A']], -1.0);
    EXPECT_EQ(numeric[u'A'], numeric[u'a']);

    const struct
    {
        char16_t c, lower, upper;
    } cases[] = {{u'A', u'a', u'A'},
                 {u'a', u'a', u'A'},
                 {u'\u00C0', u'\u00E0', u'\u00C0'},
                 {u'\u03A3', u'\u03C3', u'\u03A3'},
                 {u'\u00FF', u'\u00FF', u'\u0178'},
                 {u'\u24B6', u'\u24D0', u'\u24B6'},
                 {u'\u24D0', u'\u24D0', u'\u24B6'}};
    for (const auto& c : cases)
    {
        if (c.c < 0x24D0)
        {
            EXPECT_EQ(lowerLow[c.c], c.lower) << std::hex << int(c.c);
        }
        EXPECT_EQ(upperLow[c.c], c.upper) << std::hex << int(c.c);
    }
    EXPECT_EQ(lowerHigh[0xFF21 - 0xFF21], 0xFF41);
    EXPECT_EQ(upperHigh[0xFF41 - 0xFF21], 0xFF21);
    EXPECT_EQ(upperHigh[0xFFFF - 0xFF21], 0xFFFF);
}

TEST(RuntimeCallsTest, DisplayNameDomainAndAssemblies)
{
    // The library and this test may be compiled on different days, so only the form of the build date is compared.
    EXPECT_TRUE(std::regex_match(ToUtf8(tarvic::icalls::mscorlib::Mono::Runtime::GetDisplayName()),
                                 std::regex(R"(TARVIC \((Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4}\))")))
        << ToUtf8(tarvic::icalls::mscorlib::Mono::Runtime::GetDisplayName());

    System_AppDomain* domain = System::AppDomain::GetCurrentDomain();
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(System::AppDomain::GetCurrentDomain(), domain);
    EXPECT_EQ(ToUtf8(System::AppDomain::GetFriendlyName(domain)), "TARVIC Root Domain");
    EXPECT_EQ(System::AppDomain::InternalGetContext(),
              reinterpret_cast<System_Runtime_Remoting_Contexts_Context*>(tarvic::vm::Domain::ContextGet()));
    EXPECT_EQ(System::AppDomain::InternalGetDefaultContext(),
              reinterpret_cast<System_Runtime_Remoting_Contexts_Context*>(tarvic::vm::Domain::ContextGet()));

    std::string className;
    EXPECT_EQ(RaisedMessage([] { System::AppDomain::InternalGetProcessGuid(nullptr); }, &className),
              "libtarvic/icalls/mscorlib/System/AppDomain(111) : Unsupported internal call for TARVIC:AppDomain::InternalGetProcessGuid - "
              "\"This icall is only used in System.Runtime.Remoting.RemotingConfiguraiton.ProcessId.\"");
    EXPECT_EQ(className, "System.NotSupportedException");
    EXPECT_EQ(RaisedMessage([] { System::AppDomain::InternalSetContext(nullptr); }),
              "libtarvic/icalls/mscorlib/System/AppDomain(133) : Unsupported internal call for TARVIC:AppDomain::InternalSetContext - "
              "\"This icall is only used in the System.Runtime.Remoting namespace.\"");

    TarvicObject* corlib = tarvic::vm::Reflection::GetAssemblyObject(tarvic::vm::Assembly::GetLoadedAssembly("mscorlib"));
    ASSERT_NE(corlib, nullptr);
    const struct
    {
        const char* reference;
        bool found;
    } references[] = {
        {"mscorlib", true}, {"mscorlib, Version=9.8.7.6, Culture=neutral, PublicKeyToken=null", true},
        {"Corlib", true},   {"NoSuchAssembly", false},
        {"", false},
    };
    for (const auto& r : references)
    {
        System_Reflection_Assembly* assembly = System::AppDomain::LoadAssembly(domain, ManagedString(r.reference), false);
        EXPECT_EQ(assembly != nullptr, r.found) << r.reference;
    }
    EXPECT_EQ(Obj(System::AppDomain::LoadAssembly(domain, ManagedString("mscorlib, Version=1.0.0.0"), false)), corlib);

    TarvicObject* versionType = tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(tarvic::vm::g_CoreClasses.versionClass));
    TarvicObject* version = System::CreateInstanceOfType(versionType);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(tarvic::vm::Object::GetClass(version), tarvic::vm::g_CoreClasses.versionClass);
    EXPECT_EQ(System::CreateInstanceOfType(nullptr), nullptr);
}
