// RegisterAllInternalCalls against the checked-in list of the engine's
// internal-call names: every name registered exactly once, nothing else
// registered, and each found again under the full signature of its managed
// declaration, the way a converted stub resolves it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "libtarvic/include/tarvic-api.h"
#include "libtarvic/include/vm/InternalCalls.h"
#include "libtarvic/include/vm/Method.h"
#include "libtarvic/include/vm/MethodRecords.h"
#include "libtarvic/include/vm/Type.h"

// The generated registration of the EngineScripts program.
void RegisterAllInternalCalls();

namespace
{
// Each registration while the test records, name and body.
bool s_RecordRegistrations = false;
// Kept as a list in call order, because a map would swallow the repeated registrations that the
// test has to report.
std::vector<std::pair<std::string, ScriptingMethodPointer>> s_Registrations;

// The method implementation bit of an internal call.
constexpr uint16_t kRegistrationInternalCallImplFlag = 0x1000;
} // namespace

extern "C" void __real__Z27scripting_add_internal_callPKcPFvvE(const char* name, ScriptingMethodPointer function);
// This relies on the linker's wrap option: calls to the mangled symbol land here, and the __real_
// name reaches the wrapped function. The parameter types are part of the mangled name, so both
// declarations must follow any change to that function's signature.
extern "C" void __wrap__Z27scripting_add_internal_callPKcPFvvE(const char* name, ScriptingMethodPointer function)
{
    if (s_RecordRegistrations)
        s_Registrations.emplace_back(name, function);
    // Forwarded whether recording or not, since the test later resolves the same names through the
    // runtime's own table.
    __real__Z27scripting_add_internal_callPKcPFvvE(name, function);
}

namespace
{
// A list file that cannot be opened gives an empty vector and no error here; the count check in
// the test then stops the run.
std::vector<std::string> ReadNameList()
{
    std::vector<std::string> names;
    std::ifstream file(INTERNAL_CALL_NAMES_FILE);
    for (std::string line; std::getline(file, line);)
    {
        // A blank line would otherwise count as a name.
        if (!line.empty())
            names.push_back(line);
    }
    return names;
}

// "Namespace.Class::Method(Param.Type,...)" of the one internal call of that
// name in the engine assembly's class; empty when there is none.
std::string FullSignatureOf(const std::string& name)
{
    // KorvaEngine.Sprites.DataUtility::Internal_GetMinSize splits at the colons, then at the last
    // dot of the class part, giving the namespace KorvaEngine.Sprites and the class DataUtility.
    const size_t colons = name.find("::");
    const std::string className = name.substr(0, colons);
    const std::string methodName = name.substr(colons + 2);
    const size_t dot = className.rfind('.');
    ScriptingClassPtr klass = behaviour_testing::Manager().GetScriptingClass("KorvaEngine.dll", className.substr(0, dot).c_str(),
                                                                             className.substr(dot + 1).c_str());
    if (klass == nullptr)
        return {};
    std::string signature;
    // Null starts the walk; the runtime keeps its position here between calls, and a null method
    // ends the loop.
    void* iterator = nullptr;
    while (const TarvicMethodInfo* method = tarvic_class_get_methods(klass, &iterator))
    {
        if (methodName != tarvic::vm::Method::GetName(method) || (method->iflags & kRegistrationInternalCallImplFlag) == 0)
            continue;
        // The listed name has no parameter types, so two internal overloads cannot be told apart.
        // The leading angle bracket lets the test recognise this text as a failure.
        if (!signature.empty())
            return "<more than one internal call named " + name + ">";
        signature = tarvic::vm::Method::GetFullName(method) + "(";
        for (uint8_t i = 0; i < tarvic::vm::Method::GetParamCount(method); ++i)
        {
            if (i > 0)
                signature += ",";
            signature += tarvic::vm::Type::GetName(tarvic::vm::Method::GetParam(method, i), tarvic::vm::TypeNameFormat::FullName);
        }
        signature += ")";
    }
    return signature;
}

std::string Listed(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += "\n  " + name;
    return text;
}

TEST(InternalCallRegistration, RegistersExactlyTheListedNamesOnceEachUnderTheirFullSignatures)
{
    const std::vector<std::string> listed = ReadNameList();
    // Stops before the comparison, so a missing or shortened list is not reported as hundreds of
    // unexpected names.
    ASSERT_EQ(542u, listed.size());
    const std::set<std::string> expected(listed.begin(), listed.end());
    ASSERT_EQ(listed.size(), expected.size()) << "the list names each call once";

    s_Registrations.clear();
    s_RecordRegistrations = true;
    RegisterAllInternalCalls();
    s_RecordRegistrations = false;

    std::map<std::string, int> counts;
    std::map<std::string, ScriptingMethodPointer> bodies;
    for (const auto& [name, body] : s_Registrations)
    {
        ++counts[name];
        // The last body wins for a repeated name; the repeat itself shows in the counts.
        bodies[name] = body;
    }
    std::vector<std::string> missing, unexpected, repeated, unresolved;
    for (const std::string& name : listed)
    {
        if (counts.count(name) == 0)
            missing.push_back(name);
    }
    // Walks the registered names, so a missing one is not also reported as unresolved.
    for (const auto& [name, count] : counts)
    {
        if (expected.count(name) == 0)
            unexpected.push_back(name);
        if (count != 1)
            repeated.push_back(name + " (" + std::to_string(count) + " times)");
        // Tested before resolving, because a null body would equal the null of a failed lookup and
        // pass.
        if (bodies[name] == nullptr)
        {
            unresolved.push_back(name + ": registered without a body");
            continue;
        }
        const std::string signature = FullSignatureOf(name);
        const auto resolved = reinterpret_cast<ScriptingMethodPointer>(tarvic::vm::InternalCalls::Resolve(signature.c_str()));
        if (signature.empty() || signature.front() == '<' || resolved != bodies[name])
            unresolved.push_back(name + ": " + (signature.empty() ? "no managed internal call of that name" : signature));
    }
    // These are expectations, not assertions, so one run prints all four lists.
    EXPECT_TRUE(missing.empty()) << missing.size() << " listed names not registered:" << Listed(missing);
    EXPECT_TRUE(unexpected.empty()) << unexpected.size() << " registered names not listed:" << Listed(unexpected);
    EXPECT_TRUE(repeated.empty()) << "registered more than once:" << Listed(repeated);
    EXPECT_TRUE(unresolved.empty()) << "not found again under the full signature:" << Listed(unresolved);
}
} // namespace
