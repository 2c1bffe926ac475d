/*
 * Turns property names into 32-bit ids and back, through one sorted map shared by the process. A
 * name found in a built-in table gets a tagged index, while others are numbered in order and
 * listed so that the id indexes its text. Lookups share a spin lock and insertion holds it
 * exclusively. Until InitializeRegistry runs, requests wait in a queue that it then resolves.
 */
#include "Runtime/Shaders/Core/FastPropertyName.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/Hashing/CRC32.h"
#include "Runtime/Shaders/Core/ReadWriteSpinLock.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
struct PropertyNameLess
{
    // Compares text, not addresses, so a caller's string finds the registry's own copy; the
    // resulting order decides which name FindByHash keeps.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using PropertyNameMap =
    std::map<const char*, int32_t, PropertyNameLess, stl_allocator<std::pair<const char* const, int32_t>, MemLabel::Shader>>;

struct PropertyNameRegistry
{
    PropertyNameMap names;
    // Entry i is the text of ordinary id i, pointing at the same copy the map holds as its key.
    dynamic_array<const char*> ordinaryNames{MemLabel::DynamicArray};
    int32_t nextOrdinaryID = 0;
};

struct PendingPropertyName
{
    FastPropertyName* target;
    const char* name;
};

// Made and freed on the main thread at start-up and shutdown only.
PropertyNameRegistry* s_PropertyNameRegistry = nullptr;
ReadWriteSpinLock s_PropertyNameLock;

// Requests made before the registry exists. Made on first use, as static
// initialisers of other files queue into it in no fixed order; growable.
dynamic_array<PendingPropertyName>& PendingPropertyNames()
{
    static dynamic_array<PendingPropertyName> s_Pending(MemLabel::Shader);
    return s_Pending;
}

// Gives the tagged id of a built-in name: vector index 5 becomes 0x40000005. A name present in
// several tables takes the first match, vectors before matrices before textures.
int32_t FindBuiltinPropertyID(const char* name, bool& found)
{
    int32_t index = 0;
    found = true;
    if (FindBuiltinVector(name, index))
        return static_cast<int32_t>(FastPropertyName::kVectorTag | static_cast<uint32_t>(index));
    if (FindBuiltinMatrix(name, index))
        return static_cast<int32_t>(FastPropertyName::kMatrixTag | static_cast<uint32_t>(index));
    if (FindBuiltinTexture(name, index))
        return static_cast<int32_t>(FastPropertyName::kTextureTag | static_cast<uint32_t>(index));
    found = false;
    return FastPropertyName::kNone;
}

const InitCleanupRegistration s_PropertyNameRegistration([](void*) { FastPropertyName::InitializeRegistry(); },
                                                         [](void*) { FastPropertyName::CleanupRegistry(); });
} // namespace

void FastPropertyName::Init(const char* name)
{
    // No text names no property.
    if (name == nullptr)
    {
        index = kNone;
        return;
    }
    PropertyNameRegistry* registry = s_PropertyNameRegistry;
    if (registry == nullptr)
    {
        // The list is not emptied and InitializeRegistry walks it whole, so target and text must
        // stay valid for later calls too.
        PendingPropertyNames().push_back({this, name});
        return;
    }
    if (std::strcmp(name, kNoninitName) == 0)
    {
        index = kNone;
        return;
    }
    {
        ReadSpinLockScope lock(s_PropertyNameLock);
        const auto it = registry->names.find(name);
        if (it != registry->names.end())
        {
            index = it->second;
            return;
        }
    }

    bool builtin = false;
    const int32_t builtinID = FindBuiltinPropertyID(name, builtin);
    // Copied outside the lock, so the write section only inserts.
    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(KORVA_MALLOC(MemLabel::Shader, length));
    std::memcpy(copy, name, length);

    s_PropertyNameLock.WriteLock();
    // Another thread may have added the name between the two locks. Without this second look the
    // insertion would be refused, the copy leaked and an id used up.
    const auto it = registry->names.find(name);
    if (it != registry->names.end())
    {
        index = it->second;
        s_PropertyNameLock.WriteUnlock();
        KORVA_FREE(MemLabel::Shader, copy);
        return;
    }
    // A built-in uses up no number: after ordinary ids 0 and 1, registering one leaves 2 for the
    // next ordinary name.
    const int32_t id = builtin ? builtinID : registry->nextOrdinaryID++;
    registry->names.emplace(copy, id);
    if (!builtin)
        registry->ordinaryNames.push_back(copy);
    index = id;
    s_PropertyNameLock.WriteUnlock();
}

const char* FastPropertyName::GetName(int32_t id)
{
    // Tested before the tags, as -1 has both top bits set and would pass for a texture index.
    if (id == kNone)
        return kNoninitName;
    const uint32_t bits = static_cast<uint32_t>(id);
    const int32_t tableIndex = static_cast<int32_t>(bits & kIndexMask);
    switch (bits & kTagMask)
    {
    case kMatrixTag:
        return GetBuiltinMatrixParamName(tableIndex);
    case kTextureTag:
        return GetBuiltinTexEnvParamName(tableIndex);
    case kVectorTag:
        return GetBuiltinVectorParamName(tableIndex);
    default:
        break;
    }
    PropertyNameRegistry* registry = s_PropertyNameRegistry;
    if (registry == nullptr)
        return kNoninitName;
    // The lock guards against a push reallocating the list during the read; the text itself stays
    // put until clean-up, so it can be returned after unlocking.
    ReadSpinLockScope lock(s_PropertyNameLock);
    if (static_cast<size_t>(id) < registry->ordinaryNames.size())
        return registry->ordinaryNames[static_cast<size_t>(id)];
    return kNoninitName;
}

uint32_t FastPropertyName::HashName(const char* name)
{
    if (name == nullptr)
        return 0;
    return CRC32End(UpdateCRC32(CRC32Begin(), name, std::strlen(name))) & 0x0FFFFFFFu;
}

void FastPropertyName::FindByHash(uint32_t hash)
{
    index = kNone;
    PropertyNameRegistry* registry = s_PropertyNameRegistry;
    if (registry == nullptr)
        return;
    ReadSpinLockScope lock(s_PropertyNameLock);
    // The walk goes on past a match: among colliding names the last one wins.
    for (const auto& entry : registry->names)
    {
        // Hashes are not stored, so a call hashes the registered names one by one under the read
        // lock.
        if (HashName(entry.first) == hash)
            index = entry.second;
    }
}

bool FastPropertyName::CompareNames(int32_t a, int32_t b)
{
    return std::strcmp(GetName(a), GetName(b)) < 0;
}

void FastPropertyName::InitializeRegistry()
{
    // Done before the queue is resolved, since Init looks names up in the built-in tables.
    InitBuiltinShaderParamNames();
    if (s_PropertyNameRegistry == nullptr)
        s_PropertyNameRegistry = KORVA_NEW(PropertyNameRegistry, MemLabel::Shader);
    // The list is kept: a registry made again after a clean-up resolves every
    // queued constant again.
    dynamic_array<PendingPropertyName>& pending = PendingPropertyNames();
    for (size_t i = 0; i < pending.size(); ++i)
        pending[i].target->Init(pending[i].name);
}

void FastPropertyName::CleanupRegistry()
{
    if (PropertyNameRegistry* registry = s_PropertyNameRegistry)
    {
        s_PropertyNameRegistry = nullptr;
        // The map's keys own the text and ordinaryNames only points at it, so freeing here covers
        // both. Ids already handed out are not reset, and a new registry numbers from 0 again.
        for (const auto& entry : registry->names)
            KORVA_FREE(MemLabel::Shader, const_cast<char*>(entry.first));
        KORVA_DELETE(registry, MemLabel::Shader);
    }
    CleanupBuiltinShaderParamNames();
}

bool FastPropertyName::IsRegistryInitialized()
{
    return s_PropertyNameRegistry != nullptr;
}

int32_t FastPropertyName::GetNextOrdinaryID()
{
    return s_PropertyNameRegistry != nullptr ? s_PropertyNameRegistry->nextOrdinaryID : 0;
}
