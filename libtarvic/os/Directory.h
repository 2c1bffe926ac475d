#pragma once

#include <set>
#include <string>
#include <vector>

namespace tarvic::os
{
class Directory
{
public:
    static std::string GetCurrent(int* error);
    static bool Create(const std::string& path, int* error);
    // "dir/pattern": the full paths of the entries of dir whose names match the
    // wildcard pattern and whose attributes under the mask equal attributes,
    // sorted by name, never "." or "..". A pattern ending in ".*" also finds
    // names without an extension.
    static std::vector<std::string> GetFileSystemEntries(const std::string& pathWithPattern, int attributes, int attributeMask, int* error);
};
} // namespace tarvic::os
