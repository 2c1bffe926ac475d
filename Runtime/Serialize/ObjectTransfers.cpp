#include "Runtime/Serialize/ObjectTransfers.h"

#include <map>

#include "Runtime/Objects/ClassRecord.h"

namespace
{
// A node map: an entry handed out by a lookup does not move when other classes
// register or unregister.
using TransferFunctionTable = std::map<int32_t, ObjectTransferFunctions>;

TransferFunctionTable& GetTransferFunctionTable()
{
    static TransferFunctionTable s_Table;
    return s_Table;
}

bool CanCopy(const ObjectTransferFunctions& functions)
{
    return functions.streamWrite != nullptr && functions.streamRead != nullptr;
}
} // namespace

void RegisterObjectTransferFunctions(int32_t classID, const ObjectTransferFunctions& functions)
{
    GetTransferFunctionTable()[classID] = functions;
}

void UnregisterObjectTransferFunctions(int32_t classID)
{
    GetTransferFunctionTable().erase(classID);
}

const ObjectTransferFunctions* FindObjectTransferFunctions(int32_t classID)
{
    const TransferFunctionTable& table = GetTransferFunctionTable();
    auto it = table.find(classID);
    return it != table.end() ? &it->second : nullptr;
}

const ObjectTransferFunctions* FindObjectTransferFunctions(const ClassRecord& record)
{
    // An entry that only reads files (a class with no fields to copy) does not
    // hide a base that can copy.
    for (const ClassRecord* type = &record; type != nullptr; type = type->base)
    {
        const ObjectTransferFunctions* functions = FindObjectTransferFunctions(type->classID);
        if (functions != nullptr && CanCopy(*functions))
            return functions;
    }
    return nullptr;
}
