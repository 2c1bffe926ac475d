#include "utils/PathUtils.h"

namespace tarvic::utils
{
std::string PathUtils::Basename(std::string_view path)
{
    if (path.empty())
        return ".";
    const size_t separator = path.rfind('/');
    if (separator == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(separator + 1));
}

std::string PathUtils::DirectoryName(std::string_view path)
{
    if (path.empty())
        return std::string();
    const size_t separator = path.rfind('/');
    if (separator == 0)
        return "/";
    if (separator == std::string_view::npos)
        return ".";
    return std::string(path.substr(0, separator));
}

std::string PathUtils::Combine(std::string_view a, std::string_view b)
{
    std::string result;
    result.reserve(a.size() + 1 + b.size());
    result.append(a);
    result.push_back('/');
    result.append(b);
    return result;
}

std::string CollapseWildcards(std::string_view pattern)
{
    std::string result;
    result.reserve(pattern.size());
    for (const char c : pattern)
    {
        if (c == '*' && !result.empty() && result.back() == '*')
            continue;
        result.push_back(c);
    }
    return result;
}

bool MatchWildcard(std::string_view name, std::string_view pattern)
{
    // Trying the rest of the pattern against every suffix after a "*" gives the
    // same answer as resuming from the latest "*" only: an earlier star can
    // absorb nothing that the latest one cannot. This keeps the walk linear in
    // the product of the lengths instead of exponential.
    size_t n = 0;
    size_t p = 0;
    size_t starPattern = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && pattern[p] == '*')
        {
            starPattern = p++;
            starName = n;
        }
        else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n]))
        {
            ++p;
            ++n;
        }
        else if (starPattern != std::string_view::npos)
        {
            p = starPattern + 1;
            n = ++starName;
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
} // namespace tarvic::utils
