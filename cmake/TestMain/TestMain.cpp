// The main of every test executable. An executable holds the test programs of
// one module, and CTest runs each program as its own entry:
//   <executable> --korva-program=NAME [GoogleTest flags]
// runs the tests defined in NAME's source files (those of them a --gtest_filter
// selects, when one is given), with only the global environments those files
// registered. Without --korva-program every test runs with every environment.
#include "cmake/TestMain/TestEnvironment.h"
#include "cmake/TestMain/TestPrograms.h"

#include <cstdio>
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

// Set once main has handed the environments to GoogleTest.
bool s_EnvironmentsInstalled = false;

// Filled by static initialisers, before main.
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

// A file as the compiler named it, which may be relative to the directory it
// compiled in, as one absolute path.
std::string NormalPath(const char* path)
{
    std::filesystem::path file(path);
    if (file.is_relative())
        file = std::filesystem::path(KORVA_TEST_COMPILE_DIR) / file;
    return file.lexically_normal().string();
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

// One pattern of a GoogleTest filter, with its '*' and '?' wildcards.
bool MatchesPattern(std::string_view pattern, std::string_view name)
{
    size_t p = 0;
    size_t n = 0;
    size_t star = std::string_view::npos;
    size_t resume = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n]))
        {
            ++p;
            ++n;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            star = p++;
            resume = n;
        }
        else if (star != std::string_view::npos)
        {
            p = star + 1;
            n = ++resume;
        }
        else
        {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool MatchesAnyPattern(std::string_view patterns, std::string_view name)
{
    for (;;)
    {
        const size_t colon = patterns.find(':');
        if (MatchesPattern(patterns.substr(0, colon), name))
            return true;
        if (colon == std::string_view::npos)
            return false;
        patterns.remove_prefix(colon + 1);
    }
}

// GoogleTest's filter: positive patterns, then '-' and the negative ones.
bool MatchesFilter(std::string_view filter, std::string_view name)
{
    const size_t dash = filter.find('-');
    std::string_view positive = filter.substr(0, dash);
    if (positive.empty())
        positive = "*";
    return MatchesAnyPattern(positive, name) && (dash == std::string_view::npos || !MatchesAnyPattern(filter.substr(dash + 1), name));
}

// The tests defined in one of the files, as an exact filter of those the given
// filter also selects; their count, before that filter, in count.
std::string FilterOfFiles(const std::set<std::string>& files, const std::string& given, size_t& count)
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
            ++count;
            const std::string name = std::string(test.test_suite_name()) + "." + test.name();
            if (!MatchesFilter(given, name))
                continue;
            if (!filter.empty())
                filter += ':';
            filter += name;
        }
    }
    // Nothing selected: a filter that matches no test.
    return filter.empty() ? "-*" : filter;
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
    // A death test's child is re-run with the one test it runs as its filter,
    // which stands.
    bool deathTestChild = false;
    for (int i = 1; i < argc; ++i)
    {
        if (IsGoogleTestFlag(argv[i], "internal_run_death_test"))
            deathTestChild = true;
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
        if (!deathTestChild)
        {
            // The program's own tests, narrowed by a filter given on the command
            // line or in GTEST_FILTER.
            size_t count = 0;
            const std::string filter = FilterOfFiles(files, GTEST_FLAG_GET(filter), count);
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

    // The environments of the program's files, in registration order. The
    // others stay registered, unused: a helper may still hand one over while
    // the tests run.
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
