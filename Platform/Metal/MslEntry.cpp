/*
 * Keeps a process-wide map from source hash and entry name to a compiled body, and holds one mutex
 * for each insert and lookup.
 */
#include "Platform/Metal/MslEntry.h"

#include <map>
#include <mutex>
#include <utility>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace
{
struct MslRegistry
{
    std::mutex mutex;
    std::map<std::pair<uint64_t, std::string>, const MslEntryBody*> bodies;
};

MslRegistry& Registry()
{
    // Built on first use, so a registration made during another file's static initialisation finds
    // it ready.
    static MslRegistry registry;
    return registry;
}
} // namespace

uint64_t MslSourceHash(const std::string& source)
{
    return XXH64(source.data(), source.size(), 0);
}

void RegisterMslEntry(uint64_t sourceHash, const char* name, const MslEntryBody* body)
{
    MslRegistry& registry = Registry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    registry.bodies.emplace(std::make_pair(sourceHash, std::string(name)), body);
}

const MslEntryBody* FindMslEntry(uint64_t sourceHash, const std::string& name)
{
    MslRegistry& registry = Registry();
    const std::lock_guard<std::mutex> lock(registry.mutex);
    // Both parts must match: the same entry name under another source hash is a miss.
    const auto found = registry.bodies.find(std::make_pair(sourceHash, name));
    return found != registry.bodies.end() ? found->second : nullptr;
}
