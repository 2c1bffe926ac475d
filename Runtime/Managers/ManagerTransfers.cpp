/*
 * Gives the classes derived from GameManager a set of transfer functions that read no fields and
 * describe a type tree with nothing but its root. Registration skips classes that already have
 * transfers and records the identifiers of the others, so that unregistration takes back exactly
 * those. The pointer to that record also serves as the flag that registration has taken place.
 */
#include "Runtime/Managers/ManagerTransfers.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

namespace
{
// The classes given transfers here, so that only those are taken back.
dynamic_array<int32_t>* s_RegisteredClassIDs = nullptr;

void NoFieldsRead(Object&, StreamReadTransfer&)
{
}

void NoFieldsReadSwapped(Object&, StreamReadSwappedTransfer&)
{
}

void NoFieldsConvertingRead(Object& object, ConvertingReadTransfer& transfer)
{
    // A zero result means that the root was not entered, so there is no matching EndTransfer.
    if (transfer.BeginTransfer("Base", object.GetClassRecord().className, nullptr, true) == 0)
        return;
    transfer.EndTransfer();
}

void NoFieldsTypeTree(Object& object, TypeTree& tree, uint32_t transferFlags)
{
    tree.Reset();
    const ClassRecord& record = object.GetClassRecord();
    // The record's size is used when it is positive; otherwise the size of Object stands in for
    // it.
    TypeTreeBuildTransfer transfer(tree, transferFlags, &object, record.size > 0 ? static_cast<size_t>(record.size) : sizeof(Object));
    transfer.BeginTransfer("Base", record.className, nullptr, kNoTransferMetaFlags);
    transfer.EndTransfer();
}
} // namespace

void RegisterGameManagerTransferFunctions()
{
    const ClassRecord* gameManager = FindClassByName("GameManager");
    // A second call does nothing until the functions are unregistered, so a class registered in
    // between gets no transfers from it.
    if (gameManager == nullptr || s_RegisteredClassIDs != nullptr)
        return;
    s_RegisteredClassIDs = KORVA_NEW(dynamic_array<int32_t>, MemLabel::Manager, MemLabel::Manager);
    dynamic_array<const ClassRecord*> classes(MemLabel::TempAlloc);
    FindAllDerivedClasses(*gameManager, classes, true);

    ObjectTransferFunctions functions;
    // One set serves all the classes, because the functions take the class name from the object
    // they are given.
    functions.streamRead = &NoFieldsRead;
    functions.streamReadSwapped = &NoFieldsReadSwapped;
    functions.convertingRead = &NoFieldsConvertingRead;
    functions.generateTypeTree = &NoFieldsTypeTree;
    for (const ClassRecord* record : classes)
    {
        // Not recorded either, so unregistering leaves the class's own transfers in place.
        if (FindObjectTransferFunctions(record->classID) != nullptr)
            continue;
        RegisterObjectTransferFunctions(record->classID, functions);
        s_RegisteredClassIDs->push_back(record->classID);
    }
}

void UnregisterGameManagerTransferFunctions()
{
    if (s_RegisteredClassIDs == nullptr)
        return;
    for (int32_t classID : *s_RegisteredClassIDs)
        UnregisterObjectTransferFunctions(classID);
    KORVA_DELETE(s_RegisteredClassIDs, MemLabel::Manager);
    // Null again, so that a later registration can start afresh.
    s_RegisteredClassIDs = nullptr;
}
