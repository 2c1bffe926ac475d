/*
 * Answers method lookups by name from a hash map and searches the class hierarchy only on a miss.
 * Create and Destroy own the map and tie Clear to the world-unloading callback; the lookup reads
 * and fills it between those two calls. A lookup that finds no map still works, by searching
 * directly.
 */
#include "Runtime/Mono/LazyScriptMethodCache.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include <sparsehash/dense_hash_map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Hashing/MurmurHash2.h"
#include "Runtime/Allocator/LabelledHashAllocator.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
constexpr uint32_t kLazyMethodNameSeed = 0xD00DD00Du;
constexpr uint32_t kLazyMethodKeySeed = 0x1A21CAC4u;

// The four trailing bytes are always zero and are hashed with the rest.
struct LazyScriptMethodKey
{
    ScriptingClassPtr klass;
    uint32_t nameHash;
    uint32_t zero;
};
// Padding bytes would be hashed but not compared, so equal keys could land in different buckets;
// the fixed size rules padding out.
static_assert(sizeof(LazyScriptMethodKey) == 16, "the key is hashed as its 16 bytes");

struct LazyScriptMethodKeyHash
{
    size_t operator()(const LazyScriptMethodKey& key) const { return MurmurHash2(&key, sizeof(key), kLazyMethodKeySeed); }
};

struct LazyScriptMethodKeyEqual
{
    bool operator()(const LazyScriptMethodKey& a, const LazyScriptMethodKey& b) const
    {
        return a.klass == b.klass && a.nameHash == b.nameHash && a.zero == b.zero;
    }
};

using LazyScriptMethodMap =
    google::dense_hash_map<LazyScriptMethodKey, ScriptingMethodPtr, LazyScriptMethodKeyHash, LazyScriptMethodKeyEqual,
                           LabelledHashAllocator<std::pair<const LazyScriptMethodKey, ScriptingMethodPtr>, MemLabel::LazyScriptCache>>;

LazyScriptMethodMap* s_LazyScriptMethods = nullptr;

InitCleanupRegistration s_LazyScriptMethodsRegistration(&LazyScriptMethodCache::Create, &LazyScriptMethodCache::Destroy);
} // namespace

namespace LazyScriptMethodCache
{
void Create(void*)
{
    if (s_LazyScriptMethods != nullptr)
        return;
    s_LazyScriptMethods = KORVA_NEW(LazyScriptMethodMap, MemLabel::LazyScriptCache);
    // dense_hash_map needs the empty key before its first insert, and neither reserved key may
    // ever be inserted. Both have a null class, which the lookup rejects before it builds a key.
    s_LazyScriptMethods->set_empty_key(LazyScriptMethodKey{nullptr, 0, 0});
    s_LazyScriptMethods->set_deleted_key(LazyScriptMethodKey{nullptr, 1, 0});
    GetGlobalCallbacks().worldUnloading.Register(&Clear);
}

void Destroy(void*)
{
    if (s_LazyScriptMethods == nullptr)
        return;
    // Must come before the delete, so that no unload callback stays registered for a map that is
    // gone.
    GetGlobalCallbacks().worldUnloading.Unregister(&Clear);
    KORVA_DELETE(s_LazyScriptMethods, MemLabel::LazyScriptCache);
    s_LazyScriptMethods = nullptr;
}

void Clear()
{
    if (s_LazyScriptMethods != nullptr)
        s_LazyScriptMethods->clear();
}

size_t GetEntryCount()
{
    return s_LazyScriptMethods != nullptr ? s_LazyScriptMethods->size() : 0;
}
} // namespace LazyScriptMethodCache

ScriptingMethodPtr FindScriptMethodByNameCached(ScriptingClassPtr klass, const char* methodName)
{
    if (klass == nullptr || methodName == nullptr)
        return ScriptingMethodPtr();
    if (s_LazyScriptMethods == nullptr)
        return FindScriptingMethodInHierarchy(klass, methodName, kScriptingSearchInstanceOnly);
    const auto nameLength = static_cast<uint32_t>(std::strlen(methodName));
    // The zero member is set explicitly because it is hashed and compared like the others.
    const LazyScriptMethodKey key{klass, MurmurHash2(methodName, nameLength, kLazyMethodNameSeed), 0};
    auto found = s_LazyScriptMethods->find(key);
    if (found != s_LazyScriptMethods->end())
        return found->second;
    const ScriptingMethodPtr method = FindScriptingMethodInHierarchy(klass, methodName, kScriptingSearchInstanceOnly);
    // A method that was not found is stored as well, so the next call for that name returns the
    // empty method without a search.
    s_LazyScriptMethods->insert(std::make_pair(key, method));
    return method;
}
