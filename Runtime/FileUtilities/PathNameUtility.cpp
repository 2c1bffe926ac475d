/*
 * Cuts and joins path text by scanning for separator bytes. Inputs arrive as views and each result
 * is a fresh copy made by ToEngineString, apart from the two converters, which edit in place, and
 * SkipPathPrefix, which returns a pointer into its input. RebasePath converts copies of its
 * arguments first and then joins through AppendPathName, so both follow the same slash rule.
 */
#include "Runtime/FileUtilities/PathNameUtility.h"

#include <cstring>

#include "Runtime/Strings/StringUtility.h"

namespace
{
// Copies by pointer and length, because a view need not end in a NUL.
EngineString ToEngineString(std::string_view text)
{
    return EngineString(text.data(), text.size());
}

bool IsSeparator(char c, std::string_view separators)
{
    return separators.find(c) != std::string_view::npos;
}
} // namespace

EngineString AppendPathName(std::string_view path, std::string_view name)
{
    if (path.empty())
        return ToEngineString(name);
    if (name.empty())
        return ToEngineString(path);

    EngineString result = ToEngineString(path);
    // Both ends exist here, as the early returns took the empty inputs. 'a/' with '/b' loses the
    // name's slash, 'a' with 'b' gains one, and a slash on one side alone is already right.
    const bool pathSlash = path.back() == '/';
    const bool nameSlash = name.front() == '/';
    if (pathSlash && nameSlash)
        name.remove_prefix(1);
    else if (!pathSlash && !nameSlash)
        result += '/';
    result.append(name.data(), name.size());
    return result;
}

EngineString AppendPathNameExtension(std::string_view name, std::string_view extension)
{
    EngineString result = ToEngineString(name);
    if (!extension.empty())
    {
        result += '.';
        result.append(extension.data(), extension.size());
    }
    return result;
}

EngineString GetPathNameExtension(std::string_view path)
{
    // i is one past the byte looked at, so the unsigned counter stops at 0 without wrapping, and
    // it is also where the extension starts: in 'a/b.' the dot is found with i = 4, which leaves
    // an empty extension.
    for (size_t i = path.size(); i > 0; --i)
    {
        const char c = path[i - 1];
        if (c == '/')
            break;
        if (c == '.')
            return ToEngineString(path.substr(i));
    }
    return EngineString();
}

EngineString DeletePathNameExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: 'dir.d/file' has its dot at 3 and its slash
    // at 5, so it is returned whole.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return ToEngineString(path);
    return ToEngineString(path.substr(0, dot));
}

EngineString GetLastPathNameComponent(std::string_view path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ToEngineString(path);
    // After a trailing slash, slash + 1 equals the size, which substr accepts and answers with an
    // empty view.
    return ToEngineString(path.substr(slash + 1));
}

EngineString DeleteLastPathNameComponent(std::string_view path, std::string_view separators)
{
    // Walk back over trailing separators, the last component, then the separators
    // in front of it; what is left is the parent.
    size_t end = path.size();
    // For 'a/b/c/' end goes from 6 to 5 here, to 4 past the component and to 3 past the slash
    // before it, which leaves 'a/b'.
    while (end > 0 && IsSeparator(path[end - 1], separators))
        --end;
    if (end == 0)
        return EngineString();
    while (end > 0 && !IsSeparator(path[end - 1], separators))
        --end;
    if (end == 0)
        return EngineString();
    while (end > 0 && IsSeparator(path[end - 1], separators))
        --end;
    // Nothing but separators stood before the component, so the parent is the root. It is always
    // written as one '/', whichever separators were passed.
    if (end == 0)
        return EngineString("/");
    return ToEngineString(path.substr(0, end));
}

EngineString GetPathAfterFirstComponent(std::string_view path)
{
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return EngineString();
    return ToEngineString(path.substr(slash + 1));
}

EngineString DeleteLeadingSlash(std::string_view path)
{
    // The second byte is checked because '//x' would still begin with a slash after losing one.
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return ToEngineString(path.substr(1));
    return ToEngineString(path);
}

PathComponentList SplitPathNameComponents(const char* text, size_t length, char separator)
{
    PathComponentList parts;
    size_t start = 0;
    // The extra round at i == length closes the last piece. That test comes first in the
    // condition, so text[length] is never read.
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                parts.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return parts;
}

char* ConvertSeparatorsToSlashes(char* path)
{
    for (; *path != '\0'; ++path)
    {
        if (*path == '\\')
            *path = '/';
    }
    return path;
}

void ConvertBackslashesToSlashes(EngineString& path)
{
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
}

const char* SkipPathPrefix(const char* path, const char* pattern, size_t patternLength, bool exact)
{
    const char* rest = nullptr;
    if (exact)
    {
        // strncmp stops at the NUL of a path shorter than the pattern, so such a path simply does
        // not match.
        if (strncmp(path, pattern, patternLength) == 0)
            rest = path + patternLength;
    }
    else
    {
        const std::string_view haystack(path);
        const size_t found = haystack.find(std::string_view(pattern, patternLength));
        if (found != std::string_view::npos)
            rest = path + found + patternLength;
    }
    if (rest == nullptr)
        return path;
    while (*rest == '/')
        ++rest;
    return rest;
}

EngineString RebasePath(std::string_view path, std::string_view oldBase, std::string_view newBase)
{
    EngineString convertedPath = ToEngineString(path);
    EngineString convertedOld = ToEngineString(oldBase);
    EngineString convertedNew = ToEngineString(newBase);
    // The conversion is done on copies, so a path that does not match can still be returned with
    // its own backslashes.
    ConvertBackslashesToSlashes(convertedPath);
    ConvertBackslashesToSlashes(convertedOld);
    ConvertBackslashesToSlashes(convertedNew);

    // Cutting the old base's length off a path that lies elsewhere would name an
    // unrelated file, so such a path is left alone.
    if (convertedPath.compare(0, convertedOld.size(), convertedOld) != 0)
        return ToEngineString(path);
    // The old base may end with a slash or not: '/old/base/file.txt' leaves '/file.txt' or
    // 'file.txt', and joined to '/new' both give '/new/file.txt'.
    return AppendPathName(convertedNew, std::string_view(convertedPath).substr(convertedOld.size()));
}

EngineString CompleteScenePath(std::string_view name)
{
    constexpr std::string_view kAssetsFolder = "Assets/";
    constexpr std::string_view kSceneExtension = ".korva";
    // Sizes are compared first, so StrNICmp gets two texts of at least the length it is told, and
    // empty views, whose data may be null, never reach it.
    const auto equalIgnoringCase = [](std::string_view a, std::string_view b)
    { return a.size() == b.size() && (a.empty() || StrNICmp(a.data(), b.data(), a.size()) == 0); };
    EngineString path;
    if (name.size() < kAssetsFolder.size() || !equalIgnoringCase(name.substr(0, kAssetsFolder.size()), kAssetsFolder))
        path.append(kAssetsFolder);
    path.append(name);
    // The size test must come before the subtraction, which would wrap around for a name shorter
    // than the extension.
    if (name.size() < kSceneExtension.size() || !equalIgnoringCase(name.substr(name.size() - kSceneExtension.size()), kSceneExtension))
        path.append(kSceneExtension);
    return path;
}
