#pragma once

// Images: classes by namespace and name through a per-image index built on
// first use (nested types are reached through their enclosing class), the
// image's types, and the caches of manifest-resource data.

#include <cstdint>
#include <string>
#include <vector>

struct TarvicClass;
struct TarvicImage;

namespace tarvic::vm
{
// The key of a resource-data record: its image, name and a value carried
// with the name.
struct ResourceDataKey
{
    const TarvicImage* image;
    std::string name;
    uint32_t value;
};

class Image
{
public:
    static const char* GetName(const TarvicImage* image);
    static const TarvicImage* GetCorlib();
    static TarvicClass* ClassFromName(const TarvicImage* image, const char* namespaze, const char* name);
    // Appends every type definition's class in index order, except "<Module>".
    static void GetTypes(const TarvicImage* image, std::vector<TarvicClass*>& types);

    static void CacheMemoryMappedResourceFile(const void* key, void* mapping);
    static void* GetCachedMemoryMappedResourceFile(const void* key);
    static void CacheResourceData(const ResourceDataKey& key, void* data);
    static void* GetCachedResourceData(const TarvicImage* image, const std::string& name);
    // Unmaps every cached mapping and empties both caches (shutdown).
    static void ClearCachedResourceData();
};

// The hash of the name index: H(namespace) x 486187739 + H(name).
uint64_t ImageNameHash(const char* namespaze, const char* name);
} // namespace tarvic::vm
