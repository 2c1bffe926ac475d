/*
 * Finds an image's classes by namespace and name, and holds caches for mapped resource files and
 * resource data. The first name lookup in an image builds its index under ImageLock and publishes
 * it; later lookups read it without a lock. The resource caches are shared by all images under a
 * mutex of their own, and ClearCachedResourceData empties both together.
 */
#include "libtarvic/include/vm/Image.h"

#include <cstring>
#include <map>

#include "Runtime/Threads/LockRank.h"
#include "libtarvic/include/vm/ClassRecords.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/GlobalMetadataFile.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/MetadataFile.h"
#include "libtarvic/os/FastMutex.h"
#include "libtarvic/os/MemoryMappedFile.h"
#include "libtarvic/vm/Internal/TaggedKey.h"

namespace tarvic::vm
{
namespace
{
// Keys point into the metadata string table.
struct NameKey
{
    // A key used only for a lookup borrows the caller's strings, which need to last just for that
    // call. Keys stored in the index need text that lives as long as the index.
    const char* namespaze;
    const char* name;
};

struct NameKeyHash
{
    uint64_t operator()(const NameKey& key) const { return ImageNameHash(key.namespaze, key.name); }
};

struct NameKeyEqual
{
    bool operator()(const NameKey& a, const NameKey& b) const
    {
        return std::strcmp(a.namespaze, b.namespaze) == 0 && std::strcmp(a.name, b.name) == 0;
    }
};

using ImageNameIndex = TaggedDenseMap<NameKey, int32_t, NameKeyHash, NameKeyEqual>;

// Two running values over the characters at even and odd positions, taken a
// pair at a time so the two chains run side by side.
uint64_t TextHash(const char* text)
{
    // The cast to signed char gives the same hash whether plain char is signed or not: byte 0xE9
    // counts as -23 everywhere.
    auto byte = [](char c) { return uint64_t(int64_t(static_cast<signed char>(c))); };
    uint64_t even = 5381;
    uint64_t odd = 5381;
    // text[0] is tested first, so text[1] is never read past the terminator. For "abc" the loop
    // takes "ab", and the "c" left over goes into the even value below.
    for (; text[0] != '\0' && text[1] != '\0'; text += 2)
    {
        even = (even * 33) ^ byte(text[0]);
        odd = (odd * 33) ^ byte(text[1]);
    }
    if (text[0] != '\0')
        even = (even * 33) ^ byte(text[0]);
    return even + odd * 1566083941u;
}

os::FastMutex& ImageLock()
{
    static os::FastMutex s_Lock(LockRank::kImage);
    return s_Lock;
}

struct ResourceRecord
{
    ResourceDataKey key;
    void* data;
};

struct ResourceCaches
{
    std::map<const void*, void*> mappings;
    std::vector<ResourceRecord> records;
};

os::FastMutex& ResourceCacheLock()
{
    static os::FastMutex s_Lock(LockRank::kResourceCache);
    return s_Lock;
}

ResourceCaches& Resources()
{
    static ResourceCaches* s_Caches = new ResourceCaches();
    return *s_Caches;
}

// Returns the image's index and builds it on the first call. The index is kept in the image
// record, so the const is cast away to store it.
const ImageNameIndex& NameIndexOf(const TarvicImage* image)
{
    auto* mutableImage = const_cast<TarvicImage*>(image);
    if (auto* index = static_cast<const ImageNameIndex*>(LoadPublished(mutableImage->nameToClassIndex)))
        return *index;
    os::FastAutoLock lock(&ImageLock());
    // Another thread may have built the index while this one waited for the lock; building it
    // again would replace an index already in use.
    if (auto* index = static_cast<const ImageNameIndex*>(LoadPublished(mutableImage->nameToClassIndex)))
        return *index;
    auto* index = new ImageNameIndex();
    PrepareTaggedContainer(*index);
    const MetadataFile& file = MetadataCache::File();
    for (uint32_t i = 0; i < image->typeCount; ++i)
    {
        const int32_t typeIndex = image->typeStart + int32_t(i);
        const TarvicTypeDefinition* definition = file.TypeDefinition(typeIndex);
        // Nested types are left out, as their name alone does not identify them without the outer
        // type. ClassFromName therefore does not find them.
        if (definition->declaringTypeIndex != -1)
            continue;
        const NameKey key{file.String(definition->namespaceIndex), file.String(definition->nameIndex)};
        // Stores the type's index and not its class, so making the index builds no classes.
        index->insert(std::make_pair(ImageNameIndex::key_type::Of(key), typeIndex));
    }
    // Comes after the last insert, because readers that see the pointer search the map without a
    // lock.
    Publish(mutableImage->nameToClassIndex, static_cast<void*>(index));
    return *index;
}
} // namespace

uint64_t ImageNameHash(const char* namespaze, const char* name)
{
    // Multiplying only the namespace part keeps a swapped namespace and name from giving the same
    // sum. Overflow simply wraps.
    return TextHash(namespaze) * 486187739u + TextHash(name);
}

const char* Image::GetName(const TarvicImage* image)
{
    return image->name;
}

const TarvicImage* Image::GetCorlib()
{
    return g_CoreClasses.corlib;
}

// Gives null for a null image or an unknown name. Both strings are read character by character, so
// neither may be null.
TarvicClass* Image::ClassFromName(const TarvicImage* image, const char* namespaze, const char* name)
{
    if (image == nullptr)
        return nullptr;
    const ImageNameIndex& index = NameIndexOf(image);
    auto it = index.find(ImageNameIndex::key_type::Of(NameKey{namespaze, name}));
    return it == index.end() ? nullptr : MetadataCache::ClassFromTypeDefinitionIndex(it->second);
}

// Appends to what the vector already holds. Nested types are included here, while "<Module>", the
// pseudo-type for global members, is skipped.
void Image::GetTypes(const TarvicImage* image, std::vector<TarvicClass*>& types)
{
    for (uint32_t i = 0; i < image->typeCount; ++i)
    {
        TarvicClass* klass = MetadataCache::ClassFromTypeDefinitionIndex(image->typeStart + int32_t(i));
        if (klass != nullptr && std::strcmp(klass->name, "<Module>") != 0)
            types.push_back(klass);
    }
}

// The cache takes charge of the mapping: ClearCachedResourceData unmaps it, so the caller must not
// do so while it is cached.
void Image::CacheMemoryMappedResourceFile(const void* key, void* mapping)
{
    os::FastAutoLock lock(&ResourceCacheLock());
    Resources().mappings[key] = mapping;
}

void* Image::GetCachedMemoryMappedResourceFile(const void* key)
{
    os::FastAutoLock lock(&ResourceCacheLock());
    auto it = Resources().mappings.find(key);
    return it == Resources().mappings.end() ? nullptr : it->second;
}

void Image::CacheResourceData(const ResourceDataKey& key, void* data)
{
    os::FastAutoLock lock(&ResourceCacheLock());
    Resources().records.push_back(ResourceRecord{key, data});
}

// Matches the image by address and the name by text. Records are searched in the order they were
// added, so the earliest wins if a key was cached twice.
void* Image::GetCachedResourceData(const TarvicImage* image, const std::string& name)
{
    os::FastAutoLock lock(&ResourceCacheLock());
    for (const ResourceRecord& record : Resources().records)
        if (record.key.image == image && record.key.name == name)
            return record.data;
    return nullptr;
}

void Image::ClearCachedResourceData()
{
    os::FastAutoLock lock(&ResourceCacheLock());
    ResourceCaches& caches = Resources();
    // Mappings are released before their entries are dropped. Pointers handed out earlier by
    // GetCachedMemoryMappedResourceFile must not be used after this. For resource data only the
    // records go; the data itself is left alone.
    for (const auto& [key, mapping] : caches.mappings)
        os::MemoryMappedFile::Unmap(mapping);
    caches.mappings.clear();
    caches.records.clear();
}
} // namespace tarvic::vm
