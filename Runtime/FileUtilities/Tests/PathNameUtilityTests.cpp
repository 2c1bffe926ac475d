/*
 * Checks the path text functions with tables of inputs and expected results. Functions that take
 * one text share a single table through function pointers, and the others have a case struct of
 * their own inside the test. Results pass through S, so they are compared and printed as standard
 * strings, and most failure messages name the input because many rows share one expectation.
 */
#include "Runtime/FileUtilities/PathNameUtility.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace
{
// Takes the size from the string, so a stray NUL inside a result would show up as a difference.
std::string S(const EngineString& s)
{
    return std::string(s.data(), s.size());
}

// One row per (function, input, expected); the function is named for the failure message.
struct UnaryCase
{
    const char* function;
    EngineString (*apply)(std::string_view);
    const char* input;
    const char* expected;
};

// A function pointer does not carry default arguments, so the one-argument call needs a function
// of its own to fit UnaryCase.
EngineString DeleteLastDefault(std::string_view path)
{
    return DeleteLastPathNameComponent(path);
}
// The separators form a set of bytes, not a sequence. Naming '/' twice must therefore give the
// same results as naming it once.
EngineString DeleteLastTwoSlashes(std::string_view path)
{
    return DeleteLastPathNameComponent(path, "//");
}

TEST(PathNameUtility, SingleArgumentFunctions)
{
    // Some rows mark close distinctions. '.a' has the extension 'a', as a leading dot counts like
    // any other. '///' gives an empty parent because the trailing separators use up the whole
    // text, while '//abc' gives '/' because a component was removed first.
    const UnaryCase cases[] = {
        {"GetPathNameExtension", &GetPathNameExtension, "dir.d/file", ""},
        {"GetPathNameExtension", &GetPathNameExtension, "file.tar.gz", "gz"},
        {"GetPathNameExtension", &GetPathNameExtension, ".a", "a"},
        {"GetPathNameExtension", &GetPathNameExtension, "a/b.", ""},
        {"GetPathNameExtension", &GetPathNameExtension, "", ""},
        {"DeletePathNameExtension", &DeletePathNameExtension, "dir.d/file", "dir.d/file"},
        {"DeletePathNameExtension", &DeletePathNameExtension, "a/b.c", "a/b"},
        {"DeletePathNameExtension", &DeletePathNameExtension, "a.b.c", "a.b"},
        {"DeletePathNameExtension", &DeletePathNameExtension, "noext", "noext"},
        {"GetLastPathNameComponent", &GetLastPathNameComponent, "a/b/c", "c"},
        {"GetLastPathNameComponent", &GetLastPathNameComponent, "abc", "abc"},
        {"GetLastPathNameComponent", &GetLastPathNameComponent, "a/b/", ""},
        {"DeleteLastPathNameComponent", &DeleteLastDefault, "/", ""},
        {"DeleteLastPathNameComponent", &DeleteLastDefault, "", ""},
        {"DeleteLastPathNameComponent", &DeleteLastDefault, "/abc", "/"},
        {"DeleteLastPathNameComponent", &DeleteLastDefault, "//abc", "/"},
        {"DeleteLastPathNameComponent", &DeleteLastDefault, "abc", ""},
        {"DeleteLastPathNameComponent", &DeleteLastDefault, "a/b/c/", "a/b"},
        {"DeleteLastPathNameComponent", &DeleteLastDefault, "a//b", "a"},
        {"DeleteLastPathNameComponent", &DeleteLastDefault, "///", ""},
        {"DeleteLastPathNameComponent //", &DeleteLastTwoSlashes, "a/b/c/", "a/b"},
        {"DeleteLastPathNameComponent //", &DeleteLastTwoSlashes, "/abc", "/"},
        {"GetPathAfterFirstComponent", &GetPathAfterFirstComponent, "a/b/c", "b/c"},
        {"GetPathAfterFirstComponent", &GetPathAfterFirstComponent, "/a", "a"},
        {"GetPathAfterFirstComponent", &GetPathAfterFirstComponent, "abc", ""},
        {"DeleteLeadingSlash", &DeleteLeadingSlash, "/x", "x"},
        {"DeleteLeadingSlash", &DeleteLeadingSlash, "//x", "//x"},
        {"DeleteLeadingSlash", &DeleteLeadingSlash, "/", "/"},
        {"DeleteLeadingSlash", &DeleteLeadingSlash, "x/", "x/"},
    };
    for (const UnaryCase& c : cases)
        EXPECT_EQ(S(c.apply(c.input)), c.expected) << c.function << "('" << c.input << "')";
}

TEST(PathNameUtility, JoiningFunctions)
{
    struct Case
    {
        const char* a;
        const char* b;
        const char* joined;
        const char* withExtension;
    };
    // The columns are the two inputs, the joined path and the name with extension. 'a/' with '//b'
    // loses one slash of three and gives 'a//b'. The extension function looks at no slashes, so
    // 'a/' with '/b' becomes 'a/./b'.
    const Case cases[] = {
        {"a/", "/b", "a/b", "a/./b"}, {"a", "b", "a/b", "a.b"},   {"", "b", "b", ".b"},          {"a", "", "a", "a"},
        {"a/", "b", "a/b", "a/.b"},   {"a", "/b", "a/b", "a./b"}, {"a//", "b", "a//b", "a//.b"}, {"a/", "//b", "a//b", "a/.//b"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(S(AppendPathName(c.a, c.b)), c.joined) << "AppendPathName('" << c.a << "', '" << c.b << "')";
        EXPECT_EQ(S(AppendPathNameExtension(c.a, c.b)), c.withExtension) << "AppendPathNameExtension('" << c.a << "', '" << c.b << "')";
    }
}

TEST(PathNameUtility, SplitKeepsOnlyNonEmptyPieces)
{
    struct Case
    {
        const char* text;
        size_t length;
        char separator;
        std::vector<std::string> parts;
    };
    // In 'a/b//c/' the doubled and the trailing slash enclose pieces of length zero, which are
    // dropped. With ':' as separator a slash is an ordinary byte, so 'b/c' stays in one piece.
    const Case cases[] = {
        {"a/b//c/", 7, '/', {"a", "b", "c"}}, {"//", 2, '/', {}}, {"", 0, '/', {}}, {"a:b/c", 5, ':', {"a", "b/c"}},
        {"abc/def", 5, '/', {"abc", "d"}}, // the length bounds the text
    };
    for (const Case& c : cases)
    {
        PathComponentList parts = SplitPathNameComponents(c.text, c.length, c.separator);
        std::vector<std::string> got;
        for (const EngineString& part : parts)
            got.push_back(S(part));
        EXPECT_EQ(got, c.parts) << c.text;
    }
}

TEST(PathNameUtility, SeparatorConverters)
{
    // An array and not a pointer to a literal, because the converter writes into it. With the
    // escapes resolved it holds 8 characters, three of them backslashes, two of those side by
    // side.
    char text[] = "a\\b/c\\\\d";
    char* end = ConvertSeparatorsToSlashes(text);
    EXPECT_STREQ(text, "a/b/c//d");
    EXPECT_EQ(end, text + strlen(text));
    EXPECT_EQ(*end, '\0');

    EngineString path("\\x\\y");
    ConvertBackslashesToSlashes(path);
    EXPECT_EQ(S(path), "/x/y");
}

TEST(PathNameUtility, SkipPathPrefix)
{
    struct Case
    {
        const char* path;
        const char* pattern;
        bool exact;
        const char* rest;
    };
    // In '/a/b/a/c' the pattern 'a/' is found at 1, so the rest starts at 1 + 2 = 3 and the later
    // match is ignored. In 'Assets//x/y' both slashes after the pattern are skipped.
    const Case cases[] = {
        {"Assets//x/y", "Assets", true, "x/y"},
        {"Assets/x", "Other", true, "Assets/x"},
        {"/root/Assets/x", "Assets", true, "/root/Assets/x"}, // exact: only at the start
        {"/root/Assets/x", "Assets", false, "x"},
        {"/a/b/a/c", "a/", false, "b/a/c"}, // the first occurrence
        {"/root/none", "Assets", false, "/root/none"},
        {"Assets", "Assets", true, ""},
    };
    for (const Case& c : cases)
    {
        const char* rest = SkipPathPrefix(c.path, c.pattern, strlen(c.pattern), c.exact);
        EXPECT_STREQ(rest, c.rest) << c.path << " / " << c.pattern;
        EXPECT_GE(rest, c.path) << "points into the path";
        // The upper bound is inclusive: when the pattern is the whole path, the result points at
        // the terminating NUL.
        EXPECT_LE(rest, c.path + strlen(c.path));
    }
}

TEST(PathNameUtility, RebasePath)
{
    struct Case
    {
        const char* path;
        const char* oldBase;
        const char* newBase;
        const char* rebased;
    };
    // The second row mixes separators and ends both bases with one: the rest is 'file.txt', and
    // 'C:/new/' already supplies the slash. An empty rest gives the new base alone. An empty old
    // base matches every path, so the whole path is joined to the new base.
    const Case cases[] = {
        {"/old/base/file.txt", "/old/base", "/new", "/new/file.txt"},
        {"\\old\\base\\file.txt", "/old/base/", "C:\\new\\", "C:/new/file.txt"},
        {"/old/base", "/old/base", "/new", "/new"},
        {"/elsewhere/file.txt", "/old/base", "/new", "/elsewhere/file.txt"}, // not under the old base: unchanged
        {"/o", "/old/base", "/new", "/o"},                                   // shorter than the base
        {"relative/x", "", "/new", "/new/relative/x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(RebasePath(c.path, c.oldBase, c.newBase)), c.rebased) << c.path;
}
TEST(PathNameUtility, CompleteScenePath)
{
    // Parts already present keep their own case, as in 'assets/Level1.KORVA'. 'Levels/' is as long
    // as 'Assets/' but differs, so the folder is still added. An empty name receives both parts.
    const std::pair<const char*, const char*> cases[] = {
        {"Level1", "Assets/Level1.korva"},
        {"assets/Level1.KORVA", "assets/Level1.KORVA"},
        {"Assets/Level1", "Assets/Level1.korva"},
        {"Levels/Level1.korva", "Assets/Levels/Level1.korva"},
        {"", "Assets/.korva"},
    };
    for (const auto& [name, completed] : cases)
        EXPECT_EQ(S(CompleteScenePath(name)), completed) << name;
}
} // namespace
