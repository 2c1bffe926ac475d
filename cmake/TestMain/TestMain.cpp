// The main of every test executable. An executable holds the test programs of
// one module, and CTest runs each program as its own entry:
//   <executable> --korva-program=NAME [GoogleTest flags]
// runs the tests defined in NAME's source files, with only the global
// environments those files registered. Without --korva-program every test runs
// with every environment.
#include "cmake/TestMain/TestEnvironment.h"
#include "cmake/TestMain/TestPrograms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{
struct RegisteredEnvironment
{
    ::testing::Environment* environment;
    std::string file;
};

// Filled by static initialisers, before main.
bool s_EnvironmentsInstalled = false;
std::vector<RegisteredEnvironment>& Registered()
{
    static std::vector<RegisteredEnvironment> s_Registered;
    return s_Registered;
}

// The environments handed to GoogleTest, which owns them from then on.
std::set<::testing::Environment*>& Installed()
{
    static std::set<::testing::Environment*> s_Installed;
    return s_Installed;
}

std::string NormalPath(const char* path)
{
    return std::filesystem::path(path).lexically_normal().string();
}

// --gtest_<name>... in any spelling GoogleTest accepts (-, --, /; _ or -).
bool IsGoogleTestFlag(std::string_view argument, std::string_view name)
{
    while (!argument.empty() && (argument.front() == '-' || argument.front() == '/'))
        argument.remove_prefix(1);
    if (argument.size() < 6 || argument.substr(0, 5) != "gtest" || (argument[5] != '_' && argument[5] != '-'))
        return false;
    argument.remove_prefix(6);
    if (argument.size() < name.size())
        return false;
    for (size_t i = 0; i < name.size(); ++i)
    {
        const char c = argument[i] == '-' ? '_' : argument[i];
        if (c != name[i])
            return false;
    }
    return argument.size() == name.size() || argument[name.size()] == '=';
}

// Removes --korva-program=NAME from the arguments; nullptr when there is none.
const char* TakeProgramArgument(int& argc, char** argv)
{
    constexpr std::string_view kPrefix = "--korva-program=";
    const char* name = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::string_view(argv[i]).substr(0, kPrefix.size()) == kPrefix)
            name = argv[i] + kPrefix.size();
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return name;
}

const TestProgramFiles* FindProgram(std::string_view name)
{
    for (const TestProgramFiles* program = g_TestPrograms; program->name != nullptr; ++program)
    {
        if (name == program->name)
            return program;
    }
    return nullptr;
}

// Every test defined in one of the files, as an exact filter.
std::string FilterOfFiles(const std::set<std::string>& files, size_t& count)
{
    std::string filter;
    count = 0;
    const ::testing::UnitTest& unitTest = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unitTest.total_test_suite_count(); ++s)
    {
        const ::testing::TestSuite& suite = *unitTest.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t)
        {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            if (files.count(NormalPath(test.file())) == 0)
                continue;
            if (!filter.empty())
                filter += ':';
            filter += std::string(test.test_suite_name()) + "." + test.name();
            ++count;
        }
    }
    return filter;
}
} // namespace

::testing::Environment* RegisterTestEnvironment(::testing::Environment* environment, const char* file)
{
    // Once main has installed the environments, one registered later is added
    // the way GoogleTest would have added it, once.
    if (s_EnvironmentsInstalled)
    {
        if (Installed().insert(environment).second)
            ::testing::AddGlobalTestEnvironment(environment);
        return environment;
    }
    Registered().push_back({environment, NormalPath(file)});
    return environment;
}

int main(int argc, char** argv)
{
    // A filter from outside, or a death test's child (re-run with its own
    // filter), keeps the filter it was given.
    bool filterGiven = std::getenv("GTEST_FILTER") != nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (IsGoogleTestFlag(argv[i], "filter") || IsGoogleTestFlag(argv[i], "internal_run_death_test"))
            filterGiven = true;
    }
    // GoogleTest keeps the arguments it saw for its death tests' children, so
    // --korva-program is still there for it and reaches them.
    ::testing::InitGoogleTest(&argc, argv);
    const char* programName = TakeProgramArgument(argc, argv);

    std::set<std::string> files;
    if (programName != nullptr)
    {
        const TestProgramFiles* program = FindProgram(programName);
        if (program == nullptr)
        {
            std::fprintf(stderr, "%s: no test program '%s' here; this executable holds:", argv[0], programName);
            for (const TestProgramFiles* known = g_TestPrograms; known->name != nullptr; ++known)
                std::fprintf(stderr, " %s", known->name);
            std::fprintf(stderr, "\n");
            return 1;
        }
        for (const char* const* file = program->files; *file != nullptr; ++file)
            files.insert(NormalPath(*file));
        if (!filterGiven)
        {
            size_t count = 0;
            const std::string filter = FilterOfFiles(files, count);
            // A program whose files define no test would pass without running
            // anything: a wrong file list must fail instead.
            if (count == 0)
            {
                std::fprintf(stderr, "%s: test program '%s' has no tests in its files\n", argv[0], programName);
                return 1;
            }
            GTEST_FLAG_SET(filter, filter);
        }
    }

    // The others stay registered, unused: a helper may still hand one over
    // while the tests run.
    for (const RegisteredEnvironment& registered : Registered())
    {
        if (programName != nullptr && files.count(registered.file) == 0)
            continue;
        if (Installed().insert(registered.environment).second)
            ::testing::AddGlobalTestEnvironment(registered.environment);
    }
    s_EnvironmentsInstalled = true;

    return RUN_ALL_TESTS();
}
