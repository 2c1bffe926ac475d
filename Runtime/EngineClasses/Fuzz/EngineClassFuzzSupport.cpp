#include "Runtime/EngineClasses/Fuzz/EngineClassFuzzSupport.h"

#include <algorithm>
#include <cstdarg>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Tags/TagManager.h"

KORVA_IMPLEMENT_OBJECT_CLASS(FuzzBehaviour)

namespace
{
bool s_Started = false;
std::vector<const ClassRecord*> s_Classes;

// Hostile bytes are expected: their reports stay off the console.
bool QuietConsole(LogType, const char*, va_list)
{
    return false;
}

void RegisterFuzzBehaviour(ClassRegistry& registry, void*)
{
    ClassRegistration registration;
    registration.record.base = &Behaviour::GetClassRecordStatic();
    registration.record.factory = &ProduceObject<FuzzBehaviour>;
    registration.record.className = "FuzzBehaviour";
    registration.record.classID = kFuzzBehaviourClassID;
    registration.record.size = sizeof(FuzzBehaviour);
    registration.staticRecord = &FuzzBehaviour::s_ClassRecord;
    registry.RegisterClass(registration);
}
} // namespace

void StartEngineClassFuzzing()
{
    if (s_Started)
        return;
    s_Started = true;
    SetConsolePrintHook(&QuietConsole);
    InitializeEngineClasses(&RegisterFuzzBehaviour, nullptr);
    RegisterDefaultTypeConverters();
    RegisterObjectTransferFunctions(kFuzzBehaviourClassID, ObjectTransfersOf<FuzzBehaviour>::Get());
    RegisterObjectTransferFunctions(TagManager::kClassID, ObjectTransfersOf<TagManager>::Get());
    RegisterGameManagerTransferFunctions();

    dynamic_array<const ClassRecord*> all(MemLabel::TempAlloc);
    FindAllDerivedClasses(Object::GetClassRecordStatic(), all, true);
    for (const ClassRecord* record : all)
    {
        if (FindObjectTransferFunctions(record->classID) == nullptr)
            continue;
        // Stand-ins below a real class are listed but cannot be made.
        Object* probe = ProduceUnregisteredObject(*record);
        if (probe == nullptr)
            continue;
        DestructAndFreeObject(probe);
        s_Classes.push_back(record);
    }
    std::sort(s_Classes.begin(), s_Classes.end(), [](const ClassRecord* a, const ClassRecord* b) { return a->classID < b->classID; });
}

void StopEngineClassFuzzing()
{
    if (!s_Started)
        return;
    s_Classes.clear();
    UnregisterGameManagerTransferFunctions();
    UnregisterObjectTransferFunctions(TagManager::kClassID);
    UnregisterObjectTransferFunctions(kFuzzBehaviourClassID);
    ClearTypeConverters();
    CleanupEngineClasses();
    SetConsolePrintHook(nullptr);
    s_Started = false;
}

const std::vector<const ClassRecord*>& FuzzedEngineClasses()
{
    return s_Classes;
}

Object* ProduceUnregisteredObject(const ClassRecord& record)
{
    // An identifier no object of the process is given: the fuzzed object is never registered.
    constexpr InstanceID kUnregisteredInstanceID = 0x7FFFFFF0;
    return CreateObjectFromClassRecord(&record, kUnregisteredInstanceID, MemLabel::BaseObject, kCreateObjectFromNonMainThread);
}
