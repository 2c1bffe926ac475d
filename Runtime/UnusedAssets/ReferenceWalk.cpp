#include "Runtime/UnusedAssets/ReferenceWalk.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/UnusedAssets/Internal/InstanceIDHashTable.h"

namespace
{
// Class identifier -> walk. Built at start-up; class identifiers are never -1 or -2.
using WalkTable = UnusedAssetsDetail::InstanceIDHashTable<-1, -2>;

// Freed when its last walk is unregistered: a static's destructor runs after
// the engine's allocators are down, when a freed block is never given back.
struct WalkRegistry
{
    WalkTable index{MemLabel::GarbageCollector};
    dynamic_array<ReferenceWalkFunction> functions{MemLabel::GarbageCollector};
    size_t registered = 0;
};

WalkRegistry* s_Registry = nullptr;

ReferenceWalkFunction FindOwn(int32_t classID)
{
    if (s_Registry == nullptr)
        return nullptr;
    const int32_t* index = s_Registry->index.Find(classID);
    return index != nullptr ? s_Registry->functions[static_cast<size_t>(*index)] : nullptr;
}
} // namespace

void RegisterReferenceWalk(int32_t classID, ReferenceWalkFunction function)
{
    if (WalkTable::IsReserved(classID))
        return;
    if (s_Registry == nullptr)
    {
        if (function == nullptr)
            return;
        s_Registry = KORVA_NEW(WalkRegistry, MemLabel::GarbageCollector);
    }
    dynamic_array<ReferenceWalkFunction>& functions = s_Registry->functions;
    if (int32_t* index = s_Registry->index.Find(classID))
    {
        ReferenceWalkFunction& slot = functions[static_cast<size_t>(*index)];
        s_Registry->registered += size_t(function != nullptr) - size_t(slot != nullptr);
        slot = function;
    }
    else if (function != nullptr && s_Registry->index.Insert(classID, static_cast<int32_t>(functions.size())) != nullptr)
    {
        functions.push_back(function);
        ++s_Registry->registered;
    }
    if (s_Registry->registered == 0)
    {
        KORVA_DELETE(s_Registry, MemLabel::GarbageCollector);
        s_Registry = nullptr;
    }
}

void UnregisterReferenceWalk(int32_t classID)
{
    RegisterReferenceWalk(classID, nullptr);
}

ReferenceWalkFunction FindReferenceWalk(const ClassRecord& record)
{
    // The lookup of the nearest base with a walk, as a virtual function would
    // resolve it: a class's own walk, else the reference remap of its
    // registered transfers, which every class with a Transfer template has.
    for (const ClassRecord* current = &record; current != nullptr; current = current->base)
    {
        if (ReferenceWalkFunction function = FindOwn(current->classID))
            return function;
        const ObjectTransferFunctions* transfers = FindObjectTransferFunctions(current->classID);
        if (transfers != nullptr && transfers->remapPPtrs != nullptr)
            return transfers->remapPPtrs;
    }
    return nullptr;
}

void TransferRemapPPtrs(Object& object, PPtrRemapTransfer& transfer)
{
    if (ReferenceWalkFunction function = FindReferenceWalk(object.GetClassRecord()))
        function(object, transfer);
}
