#include "Runtime/UnusedAssets/ReferenceWalk.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/UnusedAssets/Internal/InstanceIDHashTable.h"

namespace
{
// Class identifier -> walk. Built at start-up; class identifiers are never -1 or -2.
using WalkTable = UnusedAssetsDetail::InstanceIDHashTable<-1, -2>;

WalkTable& GetWalkIndex()
{
    static WalkTable s_Index(MemLabel::GarbageCollector);
    return s_Index;
}

dynamic_array<ReferenceWalkFunction>& GetWalkFunctions()
{
    static dynamic_array<ReferenceWalkFunction> s_Functions(MemLabel::GarbageCollector);
    return s_Functions;
}

ReferenceWalkFunction FindOwn(int32_t classID)
{
    const int32_t* index = GetWalkIndex().Find(classID);
    return index != nullptr ? GetWalkFunctions()[static_cast<size_t>(*index)] : nullptr;
}
} // namespace

void RegisterReferenceWalk(int32_t classID, ReferenceWalkFunction function)
{
    if (WalkTable::IsReserved(classID))
        return;
    dynamic_array<ReferenceWalkFunction>& functions = GetWalkFunctions();
    if (int32_t* index = GetWalkIndex().Find(classID))
    {
        functions[static_cast<size_t>(*index)] = function;
        return;
    }
    if (function == nullptr)
        return;
    if (GetWalkIndex().Insert(classID, static_cast<int32_t>(functions.size())) != nullptr)
        functions.push_back(function);
}

void UnregisterReferenceWalk(int32_t classID)
{
    RegisterReferenceWalk(classID, nullptr);
}

ReferenceWalkFunction FindReferenceWalk(const ClassRecord& record)
{
    // The lookup of the nearest base that registered a walk, as a virtual
    // function would resolve it.
    for (const ClassRecord* current = &record; current != nullptr; current = current->base)
    {
        if (ReferenceWalkFunction function = FindOwn(current->classID))
            return function;
    }
    return nullptr;
}

void TransferRemapPPtrs(Object& object, PPtrRemapTransfer& transfer)
{
    if (ReferenceWalkFunction function = FindReferenceWalk(object.GetClassRecord()))
        function(object, transfer);
}
